// The window tables checked for what their types cannot say: every control there,
// names unique, tab order complete and in the intended order, rectangles inside their
// containers, and the window properties that point at controls naming real ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "settings/pdf_kind.h"
#include "windows/frmAbout_layout.h"
#include "windows/frmOrvane_layout.h"
#include "windows/frmProgress_layout.h"
#include "windows/frmWaiting_layout.h"

namespace orvane {
namespace {

// Checks the static WindowLayout tables of frmOrvane, frmAbout, frmProgress and frmWaiting for
// rules their types do not enforce. Each table is a list of ControlLayout rows, each with a name,
// a kind, a tab index, an optional container frame and a TwipRect. LayoutCase pairs a table with
// its expected control names and tab order, and EnumCase pairs it with the window's control enum;
// parameterized suites run the same checks over every table. The last tests pin down frmOrvane:
// its option-button group, and the "PDFの種類" frame placed under the completion frame while the
// rectangles above it stay as they were.
struct LayoutCase {
    const char* label;
    const WindowLayout* layout;
    std::vector<std::string> controls;  // every control, in any order
    std::vector<std::string> tabOrder;  // the controls that take the focus, in order
};

// The tab orders list the focusable controls by ascending tabIndex, so any reordering in a layout
// must be repeated here.
const LayoutCase kLayouts[] = {
    {"frmOrvane", &kfrmOrvaneLayout,
     {"lblTitle", "fraOutPath", "optOutPathDefault", "optOutPath", "txtOutPath", "cmdOutPath", "optOutPathSelect",
      "Frame1", "chkClipBoard", "chkOpen", "chkPDFOpen", "chkPSKill", "fraKind", "cboKind", "lblKind", "Command3",
      "Label1", "Command1", "Command2"},
     {"Command1", "Command2", "optOutPathDefault", "optOutPath", "cmdOutPath", "txtOutPath", "optOutPathSelect",
      "Command3", "chkClipBoard", "chkOpen", "chkPDFOpen", "chkPSKill", "cboKind"}},
    {"frmAbout", &kfrmAboutLayout,
     {"lblVersion", "lblProgrammer", "lblEmailTitle", "lblEmailAddress", "lblWebTitle", "lblWebAddress", "cmdClose"},
     {"cmdClose"}},
    {"frmProgress", &kfrmProgressLayout,
     {"lblFile", "lblCount", "lblElapsed", "fraOutput", "lblOutput", "cmdCancel"},
     {"cmdCancel"}},    {"frmWaiting", &kfrmWaitingLayout, {"lblMessage", "lblPdf", "cmdCancel"}, {"cmdCancel"}},
};

class WindowLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WindowLayoutTest, HoldsEveryControlOnceByUniqueName) {
    const auto& c = GetParam();
    std::vector<std::string> names;
    for (const auto& control : c.layout->controls) names.emplace_back(control.name);
    std::set<std::string> unique(names.begin(), names.end());
    // A set drops duplicates, so a set smaller than the list means some name occurs more than
    // once.
    EXPECT_EQ(unique.size(), names.size()) << "a name occurs twice";
    // Comparing the sets also catches a row missing on either side, whatever the order.
    EXPECT_EQ(unique, std::set<std::string>(c.controls.begin(), c.controls.end()));
}

TEST_P(WindowLayoutTest, TabOrderIsCompleteAndInOrder) {
    const auto& c = GetParam();
    std::map<int, std::string> byIndex;
    for (const auto& control : c.layout->controls) {
        // Labels and frames never take the focus; every other kind counts as focusable.
        const bool focusable = control.kind != ControlKind::Label && control.kind != ControlKind::Frame;
        if (!focusable) {
            // A tabIndex of -1 keeps a control out of the tab order.
            EXPECT_EQ(control.tabIndex, -1) << control.name << " must never take the focus";
            continue;
        }
        // emplace returns false when the index is already in the map, which flags two controls
        // sharing one tab index.
        EXPECT_TRUE(byIndex.emplace(control.tabIndex, control.name).second) << "tab index used twice";
    }
    std::vector<std::string> order;
    int expectedIndex = 0;
    // std::map visits the indices in ascending order, so they must run 0, 1, 2 … with no gap. With
    // 0, 1 and 3, the third entry meets expectedIndex 2 and fails.
    for (const auto& [index, name] : byIndex) {
        EXPECT_EQ(index, expectedIndex++) << "gap in the tab order before " << name;
        order.push_back(name);
    }
    EXPECT_EQ(order, c.tabOrder);
}

TEST_P(WindowLayoutTest, EveryRectangleLiesInsideItsContainer) {
    const auto& c = GetParam();
    // The transparent comparator lets find take the container name in whatever string type the row
    // holds it.
    std::map<std::string, const ControlLayout*, std::less<>> frames;
    for (const auto& control : c.layout->controls) {
        if (control.kind == ControlKind::Frame) frames.emplace(std::string(control.name), &control);
    }
    for (const auto& control : c.layout->controls) {
        int width = c.layout->clientWidth;
        int height = c.layout->clientHeight;
        // A control inside a frame is measured against that frame's width and height, so its rect
        // is relative to the frame. Every other control is measured against the client area.
        if (!control.container.empty()) {
            const auto frame = frames.find(control.container);
            // Only frames may hold controls; a container that names anything else stops this case.
            ASSERT_NE(frame, frames.end()) << control.name << " sits in " << control.container << ", which is no frame";
            width = frame->second->rect.width;
            height = frame->second->rect.height;
        }
        const TwipRect& r = control.rect;
        EXPECT_GE(r.left, 0) << control.name;
        EXPECT_GE(r.top, 0) << control.name;
        EXPECT_GT(r.width, 0) << control.name;
        EXPECT_GT(r.height, 0) << control.name;
        // The right and bottom edges may touch the container's edge but must not pass it.
        EXPECT_LE(r.left + r.width, width) << control.name;
        EXPECT_LE(r.top + r.height, height) << control.name;
    }
}

TEST_P(WindowLayoutTest, WindowPropertiesNameControlsThatExist) {
    const auto& c = GetParam();
    // Searches the rows by name; it is linear, which is fine for a few dozen controls.
    const auto exists = [&](std::string_view name) {
        return std::any_of(c.layout->controls.begin(), c.layout->controls.end(),
                           [&](const ControlLayout& control) { return control.name == name; });
    };
    // The initial focus must name a control, while the default and cancel buttons may be left
    // empty.
    EXPECT_TRUE(exists(c.layout->initialFocus));
    EXPECT_TRUE(c.layout->defaultButton.empty() || exists(c.layout->defaultButton));
    EXPECT_TRUE(c.layout->cancelButton.empty() || exists(c.layout->cancelButton));
}

std::string LayoutName(const ::testing::TestParamInfo<LayoutCase>& param) { return param.param.label; }

INSTANTIATE_TEST_SUITE_P(Windows, WindowLayoutTest, ::testing::ValuesIn(kLayouts), LayoutName);

// Each window's reactions name its controls through its enum, the platforms through
// the layout names: each enumerator must stand for the row of its own name. The
// macro spells both from one token, so a row out of the enum's order shows here.
struct EnumRow {
    std::size_t index;
    std::string_view name;
};
// #control turns the same token into the name string, so an enumerator and its name cannot drift
// apart in the table.
#define ORVANE_ENUM_ROW(Enum, control) EnumRow{static_cast<std::size_t>(Enum::control), #control}

struct EnumCase {
    const char* label;
    const WindowLayout* layout;
    std::vector<EnumRow> rows;
};

// The check uses only each enumerator's value, never the position of a row in this list.
const EnumCase kEnums[] = {
    {"frmOrvane", &kfrmOrvaneLayout,
     {ORVANE_ENUM_ROW(OrvaneControl, lblTitle), ORVANE_ENUM_ROW(OrvaneControl, fraOutPath),
      ORVANE_ENUM_ROW(OrvaneControl, optOutPathDefault), ORVANE_ENUM_ROW(OrvaneControl, optOutPath),
      ORVANE_ENUM_ROW(OrvaneControl, txtOutPath), ORVANE_ENUM_ROW(OrvaneControl, cmdOutPath),
      ORVANE_ENUM_ROW(OrvaneControl, optOutPathSelect), ORVANE_ENUM_ROW(OrvaneControl, Frame1),
      ORVANE_ENUM_ROW(OrvaneControl, chkClipBoard), ORVANE_ENUM_ROW(OrvaneControl, chkOpen),
      ORVANE_ENUM_ROW(OrvaneControl, chkPDFOpen), ORVANE_ENUM_ROW(OrvaneControl, chkPSKill),
      ORVANE_ENUM_ROW(OrvaneControl, fraKind), ORVANE_ENUM_ROW(OrvaneControl, cboKind),
      ORVANE_ENUM_ROW(OrvaneControl, lblKind), ORVANE_ENUM_ROW(OrvaneControl, Command3), ORVANE_ENUM_ROW(OrvaneControl, Label1),
      ORVANE_ENUM_ROW(OrvaneControl, Command1), ORVANE_ENUM_ROW(OrvaneControl, Command2)}},
    {"frmAbout", &kfrmAboutLayout,
     {ORVANE_ENUM_ROW(AboutControl, lblVersion), ORVANE_ENUM_ROW(AboutControl, lblProgrammer),
      ORVANE_ENUM_ROW(AboutControl, lblEmailTitle), ORVANE_ENUM_ROW(AboutControl, lblEmailAddress),
      ORVANE_ENUM_ROW(AboutControl, lblWebTitle), ORVANE_ENUM_ROW(AboutControl, lblWebAddress),
      ORVANE_ENUM_ROW(AboutControl, cmdClose)}},
    {"frmProgress", &kfrmProgressLayout,
     {ORVANE_ENUM_ROW(ProgressControl, lblFile), ORVANE_ENUM_ROW(ProgressControl, lblCount),
      ORVANE_ENUM_ROW(ProgressControl, lblElapsed), ORVANE_ENUM_ROW(ProgressControl, fraOutput),
      ORVANE_ENUM_ROW(ProgressControl, lblOutput), ORVANE_ENUM_ROW(ProgressControl, cmdCancel)}},    {"frmWaiting", &kfrmWaitingLayout,
     {ORVANE_ENUM_ROW(WaitingControl, lblMessage), ORVANE_ENUM_ROW(WaitingControl, lblPdf),
      ORVANE_ENUM_ROW(WaitingControl, cmdCancel)}},
};
#undef ORVANE_ENUM_ROW

class WindowControlEnum : public ::testing::TestWithParam<EnumCase> {};

TEST_P(WindowControlEnum, EachEnumeratorNamesItsOwnRow) {
    const auto& c = GetParam();
    // The counts must match because the loop visits only enumerators, so a layout row with no
    // enumerator would otherwise go unnoticed.
    EXPECT_EQ(c.rows.size(), c.layout->controls.size()) << "every row has its enumerator";
    for (const EnumRow& row : c.rows) {
        // ASSERT stops before indexing past the end when an enumerator's value is too large.
        ASSERT_LT(row.index, c.layout->controls.size()) << row.name;
        EXPECT_EQ(c.layout->controls[row.index].name, row.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowControlEnum, ::testing::ValuesIn(kEnums),
                         [](const auto& param) { return std::string(param.param.label); });

TEST(WindowLayout, OptionButtonsFormOneGroupWithTheDefaultModeSelected) {
    std::vector<std::string> selected;
    std::set<std::string_view> containers;
    for (const auto& control : kfrmOrvaneLayout.controls) {
        if (control.kind != ControlKind::OptionButton) continue;
        containers.insert(control.container);
        if (control.checked) selected.emplace_back(control.name);
    }
    // One container means all the option buttons form a single group; a layout with no option
    // buttons would also fail here.
    EXPECT_EQ(containers.size(), 1u);
    // Exactly one button is checked, and it is the default output path.
    EXPECT_EQ(selected, std::vector<std::string>{"optOutPathDefault"});
}

// Indexes the rows with the result of rowNamed, so every name passed in must be a row of
// kfrmOrvaneLayout.
const ControlLayout& rowOf(std::string_view name) { return kfrmOrvaneLayout.controls[*rowNamed(kfrmOrvaneLayout, name)]; }

// "PDFの種類" lies between "完了時処理" and the bottom row, as wide; the window grew by
// its height, and only the bottom row moved, down by as much. The rectangles of
// everything above stay those of the window before the frame.
TEST(WindowLayout, TheKindFrameSitsUnderTheCompletionFrameAndPushesOnlyTheBottomRowDown) {
    const ControlLayout& kinds = rowOf("fraKind");
    const ControlLayout& completion = rowOf("Frame1");
    EXPECT_EQ(kinds.caption, "PDFの種類");
    EXPECT_EQ(kinds.rect.left, completion.rect.left);
    EXPECT_EQ(kinds.rect.width, completion.rect.width);
    // Frame1 ends at 2040 + 1095 = 3135, so fraKind must start lower than that.
    EXPECT_GT(kinds.rect.top, completion.rect.top + completion.rect.height);
    const int grown = kinds.rect.height;
    // 3780 is the client height without the frame, and it grows by exactly the frame's height.
    EXPECT_EQ(kfrmOrvaneLayout.clientHeight, 3780 + grown);

    struct Place {
        const char* name;
        TwipRect before;  // the window without the frame
        // 0 for everything above the new frame, and the frame's height for the bottom row.
        int movedDown;
    };
    // Children of a frame keep their rects too, because those are relative to their frame. For the
    // bottom row, Command3's top was 3300 and is now 3300 plus fraKind's height.
    const Place places[] = {
        {"lblTitle", {120, 60, 7575, 195}, 0},       {"fraOutPath", {240, 420, 7335, 1515}, 0},
        {"optOutPathDefault", {300, 240, 6915, 255}, 0}, {"optOutPath", {300, 540, 6915, 255}, 0},
        {"txtOutPath", {540, 780, 5895, 315}, 0},    {"cmdOutPath", {6480, 780, 795, 315}, 0},
        {"optOutPathSelect", {300, 1140, 6915, 255}, 0}, {"Frame1", {240, 2040, 7335, 1095}, 0},
        {"chkClipBoard", {240, 300, 2835, 255}, 0},  {"chkOpen", {240, 660, 3315, 255}, 0},
        {"chkPDFOpen", {3780, 300, 3315, 255}, 0},   {"chkPSKill", {3780, 600, 3435, 435}, 0},
        {"Command3", {240, 3300, 1095, 315}, grown}, {"Label1", {2280, 3360, 2865, 195}, grown},
        {"Command1", {5220, 3300, 1095, 315}, grown}, {"Command2", {6480, 3300, 1095, 315}, grown},
    };
    for (const Place& place : places) {
        const TwipRect& now = rowOf(place.name).rect;
        EXPECT_EQ(now.left, place.before.left) << place.name;
        EXPECT_EQ(now.top, place.before.top + place.movedDown) << place.name;
        EXPECT_EQ(now.width, place.before.width) << place.name;
        EXPECT_EQ(now.height, place.before.height) << place.name;
    }
    // The bottom row stays below the frame.
    EXPECT_GE(rowOf("Command1").rect.top, kinds.rect.top + kinds.rect.height);
}

// The list and, on a line of its own under it across the frame, the description.
TEST(WindowLayout, TheKindFrameHoldsTheListAndTheDescriptionUnderIt) {
    const ControlLayout& list = rowOf("cboKind");
    const ControlLayout& description = rowOf("lblKind");
    EXPECT_EQ(list.kind, ControlKind::DropDownList);
    EXPECT_EQ(list.container, "fraKind");
    // The items must match the kPdfKinds names one for one, in the same order.
    ASSERT_EQ(list.items.size(), kPdfKinds.size());
    for (std::size_t i = 0; i < kPdfKinds.size(); ++i) EXPECT_EQ(list.items[i], kPdfKinds[i].name);
    EXPECT_EQ(description.kind, ControlKind::Label);
    EXPECT_EQ(description.container, "fraKind");
    // The description starts at or below the bottom of the list, on a row of its own.
    EXPECT_GE(description.rect.top, list.rect.top + list.rect.height);
    EXPECT_EQ(description.rect.left, list.rect.left);
    // The description spans the frame: its width is at least the frame width minus twice its left
    // margin, so it ends no further from the right edge than it starts from the left.
    EXPECT_GE(description.rect.width, rowOf("fraKind").rect.width - 2 * description.rect.left);
}

}  // namespace
}  // namespace orvane
