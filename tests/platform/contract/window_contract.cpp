// The cases every backend's windows answer alike: what a click does on enabled and
// disabled controls, option buttons selecting one per frame, a control name the
// layout does not have, where an auto-sized label stands once its text changes, and a
// drop-down list's items and choice.

#include "window_contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::contract {
namespace {

using enum ControlKind;

// The four items both drop-down lists start with. The choice and pick cases index into this array
// (0 to 3), and the pick test reads the expected text straight from it, so those tables must
// change with it.
constexpr std::string_view kListItems[] = {"一つ目", "二つ目", "三つ目", "四つ目"};

// A window with one control for each case: the program's own windows lack some of
// them (a disabled check box, two groups of option buttons).
constexpr ControlLayout kControls[] = {
    {.name = "cmdOn", .kind = PushButton, .container = "", .caption = "押す", .rect = {120, 120, 1200, 375}, .tabIndex = 0},
    {.name = "cmdOff", .kind = PushButton, .container = "", .caption = "押せない", .rect = {1440, 120, 1200, 375}, .enabled = false,
     .tabIndex = 1},
    {.name = "chkOn", .kind = CheckBox, .container = "", .caption = "印", .rect = {120, 600, 1800, 300}, .tabIndex = 2},
    {.name = "chkOff", .kind = CheckBox, .container = "", .caption = "印なし", .rect = {2040, 600, 1800, 300}, .enabled = false,
     .tabIndex = 3},
    {.name = "fraA", .kind = Frame, .container = "", .caption = "A", .rect = {120, 1020, 2160, 1020}},
    {.name = "optA1", .kind = OptionButton, .container = "fraA", .caption = "A1", .rect = {120, 240, 1800, 300},
     .checked = true, .tabIndex = 4},
    {.name = "optA2", .kind = OptionButton, .container = "fraA", .caption = "A2", .rect = {120, 600, 1800, 300},
     .tabIndex = 5},
    {.name = "fraB", .kind = Frame, .container = "", .caption = "B", .rect = {2400, 1020, 2160, 1020}},
    {.name = "optB1", .kind = OptionButton, .container = "fraB", .caption = "B1", .rect = {120, 240, 1800, 300},
     .checked = true, .tabIndex = 6},
    {.name = "optB2", .kind = OptionButton, .container = "fraB", .caption = "B2", .rect = {120, 600, 1800, 300},
     .enabled = false, .tabIndex = 7},
    {.name = "lblLeft", .kind = Label, .container = "", .caption = "左", .rect = {120, 2220, 1800, 240}, .autoSize = true},
    {.name = "lblCentre", .kind = Label, .container = "", .caption = "中央", .rect = {2400, 2220, 1800, 240},
     .align = TextAlign::Centre, .autoSize = true},
    {.name = "cboList", .kind = DropDownList, .container = "", .caption = "", .rect = {120, 2580, 2160, 330},
     .tabIndex = 8, .items = kListItems},
    {.name = "cboOff", .kind = DropDownList, .container = "", .caption = "", .rect = {2400, 2580, 2160, 330},
     .enabled = false, .tabIndex = 9, .items = kListItems},
};

// Client size and control rectangles are in layout units. The label test divides them by 15 to get
// pixels. The caption is what window->text("") must still return after a bad control name.
const WindowLayout kLayout{
    .name = "frmContract",
    .caption = "契約",
    .clientWidth = 4800,
    .clientHeight = 3120,
    .border = Border::FixedSingle,
    .showInTaskbar = true,
    .fixedPosition = std::nullopt,
    .defaultButton = "",
    .cancelButton = "",
    .initialFocus = "cmdOn",
    .controls = kControls,
};

// What the window reports, kept beyond the event itself.
struct Heard {
    WindowEventKind kind;
    std::string control;
};

// Keeps every event in the order it arrives. clicks() keeps only the Click events' control names,
// in order, for comparison with ClickCase.clicks. The pick test scans heard itself for
// ChoiceChanged events.
class Recorder : public WindowEventSink {
public:
    void onWindowEvent(const WindowEvent& event) override { heard.push_back({event.kind, std::string(event.control)}); }
    std::vector<std::string> clicks() const {
        std::vector<std::string> names;
        for (const Heard& h : heard)
            if (h.kind == WindowEventKind::Click) names.push_back(h.control);
        return names;
    }
    std::vector<Heard> heard;
};

// Each test starts from a fresh window made from kLayout, with the Recorder as its sink. The
// members are destroyed in reverse order: the window goes before the recorder it reports to and
// before the backend that made it.
class WindowContract : public testing::Test {
protected:
    void SetUp() override {
        backend = makeContractBackend();
        auto created = backend->create(kLayout, events);
        // ASSERT ends SetUp when creation fails. The failure's reason is printed, and window stays
        // null for TearDown.
        ASSERT_TRUE(created.ok()) << created.failure().reason;
        window = std::move(created).value();
    }
    void TearDown() override {
        // Skipped when SetUp never got a window. The outcome of close is discarded.
        if (window) (void)window->close();
    }

    std::unique_ptr<Backend> backend;
    Recorder events;
    std::unique_ptr<NativeWindow> window;
};

// Turns a case label into a test name GoogleTest accepts, replacing each byte that is not a letter
// or digit with '_'. For example, "option the program selects, without a click" becomes
// "option_the_program_selects__without_a_click". The cast to unsigned char keeps isalnum defined
// for non-ASCII bytes.
std::string rowName(const std::string& label) {
    std::string name;
    for (char c : label) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// --- clicks

struct Step {
    // UserClicks goes through the backend, as a user would. The other three call the window
    // directly, so their cases check that the program's own changes are heard as no click.
    enum Kind { UserClicks, ProgramEnables, ProgramDisables, ProgramChecks } kind;
    const char* control;
};

// checked must list names in kControls order (chkOn, then optA1, then optB1), because the test
// collects them by walking kControls from the top.
struct ClickCase {
    const char* label;
    std::vector<Step> steps;
    std::vector<std::string> clicks;    // what the window's reactions hear, in order
    std::vector<std::string> checked;   // of the check boxes and option buttons, these and no others
    friend std::ostream& operator<<(std::ostream& out, const ClickCase& c) { return out << c.label; }
};

// For example, in "check box toggles back" two clicks are heard, both on chkOn. It ends unchecked,
// so only the two option buttons that start checked remain.
const ClickCase kClickCases[] = {
    {"enabled button", {{Step::UserClicks, "cmdOn"}}, {"cmdOn"}, {"optA1", "optB1"}},
    {"button disabled in the layout", {{Step::UserClicks, "cmdOff"}}, {}, {"optA1", "optB1"}},
    {"button the program disabled", {{Step::ProgramDisables, "cmdOn"}, {Step::UserClicks, "cmdOn"}}, {},
     {"optA1", "optB1"}},
    {"button the program enabled", {{Step::ProgramEnables, "cmdOff"}, {Step::UserClicks, "cmdOff"}}, {"cmdOff"},
     {"optA1", "optB1"}},
    {"check box toggles", {{Step::UserClicks, "chkOn"}}, {"chkOn"}, {"chkOn", "optA1", "optB1"}},
    {"check box toggles back", {{Step::UserClicks, "chkOn"}, {Step::UserClicks, "chkOn"}}, {"chkOn", "chkOn"},
     {"optA1", "optB1"}},
    {"disabled check box stays", {{Step::UserClicks, "chkOff"}}, {}, {"optA1", "optB1"}},
    {"option selects one of its frame only", {{Step::UserClicks, "optA2"}}, {"optA2"}, {"optA2", "optB1"}},
    {"disabled option stays", {{Step::UserClicks, "optB2"}}, {}, {"optA1", "optB1"}},
    {"label takes no click", {{Step::UserClicks, "lblLeft"}}, {}, {"optA1", "optB1"}},
    {"option the program selects, without a click", {{Step::ProgramChecks, "optA2"}}, {}, {"optA2", "optB1"}},
    {"option the program selects in the other frame", {{Step::ProgramChecks, "optB2"}}, {}, {"optA1", "optB2"}},
};

class WindowContractClicks : public WindowContract, public testing::WithParamInterface<ClickCase> {};

// Steps run in order. On a backend with no user, the first UserClicks skips the rest of the test,
// including the checks below.
TEST_P(WindowContractClicks, FollowTheToolkitsRules) {
    const ClickCase& c = GetParam();
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::UserClicks:
            if (!backend->hasUser()) GTEST_SKIP() << "no one can click a window that is shown nowhere";
            backend->click(*window, step.control);
            break;
        case Step::ProgramEnables: window->setEnabled(step.control, true); break;
        case Step::ProgramDisables: window->setEnabled(step.control, false); break;
        case Step::ProgramChecks: window->setChecked(step.control, true); break;
        }
    }
    // Compares order as well as count, so a click reported twice or out of turn fails.
    EXPECT_EQ(events.clicks(), c.clicks);
    std::vector<std::string> checked;
    // Reads every check box and option button, not only those the case touched, so a click that
    // changes another control also fails.
    for (const ControlLayout& row : kControls)
        if ((row.kind == CheckBox || row.kind == OptionButton) && window->isChecked(row.name))
            checked.emplace_back(row.name);
    EXPECT_EQ(checked, c.checked);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowContractClicks, testing::ValuesIn(kClickCases),
                         [](const auto& row) { return rowName(row.param.label); });

// --- a name the layout does not have: a mistake in the program, never ignored

struct Operation {
    const char* label;
    // Calls one NativeWindow member with the given control name. Any result is discarded, since
    // only the exception matters.
    std::function<void(NativeWindow&, std::string_view)> call;
    friend std::ostream& operator<<(std::ostream& out, const Operation& o) { return out << o.label; }
};

// Covers readers and setters alike, so each way a control is named is tried with a bad name.
const Operation kOperations[] = {
    {"text", [](NativeWindow& w, std::string_view n) { (void)w.text(n); }},
    {"setText", [](NativeWindow& w, std::string_view n) { w.setText(n, "x"); }},
    {"isEnabled", [](NativeWindow& w, std::string_view n) { (void)w.isEnabled(n); }},
    {"setEnabled", [](NativeWindow& w, std::string_view n) { w.setEnabled(n, false); }},
    {"isChecked", [](NativeWindow& w, std::string_view n) { (void)w.isChecked(n); }},
    {"setChecked", [](NativeWindow& w, std::string_view n) { w.setChecked(n, true); }},
    {"isUnderlined", [](NativeWindow& w, std::string_view n) { (void)w.isUnderlined(n); }},
    {"setUnderlined", [](NativeWindow& w, std::string_view n) { w.setUnderlined(n, true); }},
    {"items", [](NativeWindow& w, std::string_view n) { (void)w.items(n); }},
    {"chosenIndex", [](NativeWindow& w, std::string_view n) { (void)w.chosenIndex(n); }},
    {"choose", [](NativeWindow& w, std::string_view n) { w.choose(n, 1); }},
};

class WindowContractUnknownName : public WindowContract, public testing::WithParamInterface<Operation> {};

TEST_P(WindowContractUnknownName, ThrowsOutOfRange) {
    // "cmdNone" is in no layout row, and "frmContract" names the window rather than a control.
    // Both must throw out_of_range.
    EXPECT_THROW(GetParam().call(*window, "cmdNone"), std::out_of_range);
    // The window's own name is no control's either.
    EXPECT_THROW(GetParam().call(*window, kLayout.name), std::out_of_range);
    // Nothing of the window changed on the way.
    EXPECT_EQ(window->text(""), "契約");
    EXPECT_TRUE(window->isEnabled("cmdOn"));
    EXPECT_TRUE(window->isChecked("optA1"));
    EXPECT_EQ(window->chosenIndex("cboList"), 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, WindowContractUnknownName, testing::ValuesIn(kOperations),
                         [](const auto& row) { return std::string(row.param.label); });

// --- an auto-sized label once its text changes

struct LabelCase {
    const char* label;
    const char* control;
    const char* text;
    friend std::ostream& operator<<(std::ostream& out, const LabelCase& c) { return out << c.label; }
};

const LabelCase kLabelCases[] = {
    {"left_longer", "lblLeft", "ﾊﾞｰｼﾞｮﾝ 12.345.6789 とても長い版の名前"},
    {"left_shorter", "lblLeft", "1"},
    {"centred_longer", "lblCentre", "ﾊﾞｰｼﾞｮﾝ 12.345.6789 とても長い版の名前"},
    {"centred_shorter", "lblCentre", "1"},
};

class WindowContractLabel : public WindowContract, public testing::WithParamInterface<LabelCase> {};

// A left-aligned label keeps its left edge, a centred one its centre.
TEST_P(WindowContractLabel, StaysAnchoredAsItsTextChanges) {
    const LabelCase& c = GetParam();
    // The text reads back unchanged even on a backend that draws nothing.
    window->setText(c.control, c.text);
    EXPECT_EQ(window->text(c.control), c.text);
    const auto placed = backend->place(*window, c.control);
    // The fake platform's backend returns nothing here, so its run stops after the text check.
    if (!placed) GTEST_SKIP() << "this backend draws nothing";
    // Dereferenced without an end check: every label case names a control in kControls.
    const ControlLayout& row = *std::find_if(std::begin(kControls), std::end(kControls),
                                             [&](const ControlLayout& r) { return r.name == c.control; });
    // Layout units to pixels at 15 each. For example, lblLeft's {120, 2220, 1800, 240} becomes {8,
    // 148, 120, 16}.
    const PixelRect table{row.rect.left / 15, row.rect.top / 15, row.rect.width / 15, row.rect.height / 15};
    // The short text is the single byte "1", and any longer text counts as long.
    const bool longer = std::string_view(c.text).size() > 1;
    // Sized to the text: the long one overflows the table's width, the short one does not fill it.
    EXPECT_EQ(placed->width > table.width, longer) << placed->width;
    EXPECT_EQ(placed->top, table.top);
    if (row.align == TextAlign::Centre) {
        // Compares doubled centres so that nothing is halved. lblCentre's table gives 2*160 + 120
        // = 440, and a drawn label at left 100 with width 240 also gives 440. The tolerance of 2
        // lets the true centre be off by one pixel.
        EXPECT_LE(std::abs((2 * placed->left + placed->width) - (2 * table.left + table.width)), 2)
            << "centre moved: " << placed->left << " + " << placed->width;
    } else {
        // A left-aligned label's left edge must not move at all.
        EXPECT_EQ(placed->left, table.left);
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, WindowContractLabel, testing::ValuesIn(kLabelCases),
                         [](const auto& row) { return std::string(row.param.label); });

// --- a drop-down list

std::vector<std::string> layoutItems() { return {std::begin(kListItems), std::end(kListItems)}; }

// Checked on a fresh window: the first item is chosen with no call from the program. A disabled
// list still holds its items.
TEST_F(WindowContract, AListShowsItsItemsWithTheFirstChosen) {
    EXPECT_EQ(window->items("cboList"), layoutItems());
    EXPECT_EQ(window->chosenIndex("cboList"), 0);
    EXPECT_EQ(window->text("cboList"), "一つ目");
    EXPECT_EQ(window->items("cboOff"), layoutItems());
    EXPECT_FALSE(window->isEnabled("cboOff"));
}

struct ChoiceCase {
    const char* label;
    int index;   // chosen by the program
    int chosen;  // then chosen
    const char* text;
    friend std::ostream& operator<<(std::ostream& out, const ChoiceCase& c) { return out << c.label; }
};

// An index past the last item, or -1, leaves nothing chosen: chosenIndex reads -1 and the text is
// empty. The items stay as they were.
const ChoiceCase kChoiceCases[] = {
    {"first", 0, 0, "一つ目"},
    {"third", 2, 2, "三つ目"},
    {"last", 3, 3, "四つ目"},
    {"past_the_last_chooses_none", 4, -1, ""},
    {"minus_one_chooses_none", -1, -1, ""},
};

class WindowContractChoice : public WindowContract, public testing::WithParamInterface<ChoiceCase> {};

// The program's choice is in place at once and is reported to no one.
TEST_P(WindowContractChoice, ByTheProgramIsQuiet) {
    const ChoiceCase& c = GetParam();
    // Checking heard, not only clicks, means a ChoiceChanged from the program's own choice also
    // fails.
    window->choose("cboList", c.index);
    EXPECT_EQ(window->chosenIndex("cboList"), c.chosen);
    EXPECT_EQ(window->text("cboList"), c.text);
    EXPECT_EQ(window->items("cboList"), layoutItems());
    EXPECT_TRUE(events.heard.empty());
}

INSTANTIATE_TEST_SUITE_P(Indexes, WindowContractChoice, testing::ValuesIn(kChoiceCases),
                         [](const auto& row) { return std::string(row.param.label); });

struct PickCase {
    const char* label;
    const char* control;
    int from;     // chosen by the program first
    int to;       // the user moves there with the arrow keys
    int chosen;   // what is chosen afterwards
    friend std::ostream& operator<<(std::ostream& out, const PickCase& c) { return out << c.label; }
};

// In the disabled case, the program can still choose item 1. The user's keys then change nothing,
// so item 1 stays chosen and, since from equals chosen, no change may be heard.
const PickCase kPickCases[] = {
    {"down_one", "cboList", 0, 1, 1},
    {"down_to_the_last", "cboList", 0, 3, 3},
    {"up_to_the_first", "cboList", 2, 0, 0},
    {"the_chosen_one_again", "cboList", 2, 2, 2},
    {"a_disabled_list_stays", "cboOff", 1, 3, 1},
};

class WindowContractPick : public WindowContract, public testing::WithParamInterface<PickCase> {};

// Every change the user makes is heard, named by the list; no change, nothing heard.
TEST_P(WindowContractPick, TheUsersChoiceIsHeardWhenItChanges) {
    const PickCase& c = GetParam();
    if (!backend->hasUser()) GTEST_SKIP() << "no one can choose in a window that is shown nowhere";
    // The program's choice is quiet, as the choice test requires, so any ChoiceChanged heard below
    // comes from the pick.
    window->choose(c.control, c.from);
    backend->pick(*window, c.control, c.to);
    EXPECT_EQ(window->chosenIndex(c.control), c.chosen);
    // Safe to index: every case's chosen lies between 0 and 3.
    EXPECT_EQ(window->text(c.control), kListItems[c.chosen]);
    int changes = 0;
    for (const Heard& h : events.heard) {
        if (h.kind != WindowEventKind::ChoiceChanged) continue;
        ++changes;
        EXPECT_EQ(h.control, c.control);
    }
    // Only whether a change is heard must match, not how many. Moving by arrow keys from 0 to 3
    // may report each item passed on the way.
    EXPECT_EQ(changes > 0, c.chosen != c.from) << changes << " changes heard";
    // Choosing with the keys is never heard as a click.
    EXPECT_TRUE(events.clicks().empty());
}

// Case labels are already valid test names, so they are used as they stand.
INSTANTIATE_TEST_SUITE_P(Keys, WindowContractPick, testing::ValuesIn(kPickCases),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane::contract
