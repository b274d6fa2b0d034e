/*
 * Helpers shared by the window tests of the program. A layout-table row is found by name, and its
 * live control by dialog id 100 plus that row. Table twips become pixels at the screen's DPI.
 * expectMatchesLayout reads back every control of a running window and compares its class, style,
 * text, place, size, enabled, check and tab-stop state with the table. SettingsSession starts the
 * program from a fresh sandbox and waits for its settings window, and storedValue reads
 * Setting.ini keys with GetPrivateProfileStringW. Run layout checks only after focus has settled,
 * because a focused push button is expected to carry the default style.
 */
#pragma once
// What the window tests of orvane.exe share: the layout tables read back from the
// running program's controls, and a settings window session started from a sandbox.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "driver.h"
#include "windows/frmAbout_layout.h"
#include "windows/frmOrvane_layout.h"

namespace ui {

using namespace driver;


// Row 0 of a table is id 100 and row 5 is id 105. A name that rowOf cannot find gives -1 and so id
// 99, after rowOf has already recorded the failure.
inline constexpr int kFirstControlId = 100;  // the renderer's ids: 100 + row of the layout table
inline const std::wstring kSettingsCaption = L"PDF作成Orvane";
inline const std::wstring kAboutCaption = L"PDF作成Orvaneのﾊﾞｰｼﾞｮﾝ情報";
inline const std::wstring kWindowClass = L"OrvaneWindow";

// Read from the screen's device context on every call, so conversions follow the DPI the test
// process sees. The DC is released before the value is returned.
inline int systemDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// A twip is 1/1440 inch, so MulDiv scales by DPI/1440 and rounds: 300 twips is 20 pixels at 96 DPI
// and 25 at 120 DPI.
inline int pixels(int twips) { return MulDiv(twips, systemDpi(), 1440); }

// Linear search that returns the first row with that name. A missing name adds a non-fatal failure
// and returns -1, so the test goes on.
inline int rowOf(const orvane::WindowLayout& layout, std::string_view name) {
    for (size_t row = 0; row < layout.controls.size(); ++row)
        if (layout.controls[row].name == name) return static_cast<int>(row);
    ADD_FAILURE() << "no control " << name;
    return -1;
}

inline HWND control(HWND window, const orvane::WindowLayout& layout, std::string_view name) {
    return GetDlgItem(window, kFirstControlId + rowOf(layout, name));
}

// Only BST_CHECKED counts, so an unchecked or indeterminate button reads as false.
inline bool checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// GetWindowRect gives screen coordinates. Mapping from the desktop (null) into the parent converts
// both corners, which is why the RECT is passed as two POINTs. The result is compared with
// absoluteTwips, which measures from the window's client origin.
inline RECT rectInParent(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Table rectangles are relative to their container frame. This adds each enclosing frame's left
// and top, up the chain, until a row has no container; width and height stay as given. For
// example, a check box at (120, 240) in a frame at (600, 1200) becomes (720, 1440).
inline orvane::TwipRect absoluteTwips(const orvane::WindowLayout& layout, const orvane::ControlLayout& row) {
    orvane::TwipRect rect = row.rect;
    for (std::string_view container = row.container; !container.empty();) {
        const orvane::ControlLayout& frame = layout.controls[static_cast<size_t>(rowOf(layout, container))];
        rect.left += frame.rect.left;
        rect.top += frame.rect.top;
        container = frame.container;
    }
    return rect;
}

// Every control of the table: its class and kind, text, place, size and state.
// The focused push button reads as the default one, as in any dialog.
inline void expectMatchesLayout(HWND window, const orvane::WindowLayout& layout, HWND focus,
                         const std::map<std::string_view, std::string>& textsSetOnLoad = {}) {
    RECT client;
    GetClientRect(window, &client);
    // The client area, not the outer frame, must match the table's size once it is converted to
    // pixels.
    EXPECT_EQ(client.right, pixels(layout.clientWidth));
    EXPECT_EQ(client.bottom, pixels(layout.clientHeight));
    LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) << "a fixed frame";
    EXPECT_TRUE(style & WS_SYSMENU) << "the close box stays";

    for (const orvane::ControlLayout& row : layout.controls) {
        SCOPED_TRACE(std::string(row.name));
        HWND child = control(window, layout, row.name);
        ASSERT_TRUE(child);
        LONG childStyle = GetWindowLongW(child, GWL_STYLE);
        std::wstring kind = className(child);
        switch (row.kind) {
            case orvane::ControlKind::Label: EXPECT_EQ(kind, L"Static"); break;
            case orvane::ControlKind::TextBox: EXPECT_EQ(kind, L"Edit"); break;
            case orvane::ControlKind::Frame:
                EXPECT_EQ(kind, L"Button");
                EXPECT_EQ(childStyle & BS_TYPEMASK, BS_GROUPBOX);
                break;
            case orvane::ControlKind::OptionButton:
                EXPECT_EQ(kind, L"Button");
                EXPECT_EQ(childStyle & BS_TYPEMASK, BS_AUTORADIOBUTTON);
                break;
            case orvane::ControlKind::CheckBox:
                EXPECT_EQ(kind, L"Button");
                EXPECT_EQ(childStyle & BS_TYPEMASK, BS_AUTOCHECKBOX);
                break;
            case orvane::ControlKind::DropDownList:
                EXPECT_EQ(kind, L"ComboBox");
                // Combo box types sit in the low two style bits, so masking with 3 isolates
                // simple, drop-down or drop-down list.
                EXPECT_EQ(childStyle & 0x3, CBS_DROPDOWNLIST);
                EXPECT_EQ(SendMessageW(child, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(row.items.size()));
                break;
            case orvane::ControlKind::PushButton:
                EXPECT_EQ(kind, L"Button");
                // A push button must have the default style if the table names it as default or if
                // it holds focus. Every other push button must be plain, so a button that keeps
                // the default style after losing focus fails here.
                EXPECT_EQ(childStyle & BS_TYPEMASK, row.name == layout.defaultButton || child == focus
                                                        ? BS_DEFPUSHBUTTON
                                                        : BS_PUSHBUTTON);
                break;
        }
        // Controls filled in at load time are compared with the given text instead of the table
        // caption. The rest must show their caption unchanged.
        auto loaded = textsSetOnLoad.find(row.name);
        EXPECT_EQ(utf8(windowText(child)), loaded != textsSetOnLoad.end() ? loaded->second : std::string(row.caption));

        orvane::TwipRect twips = absoluteTwips(layout, row);
        RECT actual = rectInParent(child);
        // Doubling both sides avoids halving. A table left of 100 px and a width of 60 give 260,
        // and an actual span of 112..148 also sums to 260. The tolerance of 2 lets the centre
        // drift by one pixel.
        if (row.autoSize && row.align == orvane::TextAlign::Centre) {
            // Sized to its text around the centre the table gives it, as on every platform.
            EXPECT_LE(std::abs((actual.left + actual.right) - (2 * pixels(twips.left) + pixels(twips.width))), 2)
                << row.name << " left its centre";
        } else {
            EXPECT_EQ(actual.left, pixels(twips.left));
        }
        EXPECT_EQ(actual.top, pixels(twips.top));
        // The drop-down list keeps the table's width, but its closed height comes from the font,
        // so only an upper bound is checked.
        if (row.kind == orvane::ControlKind::DropDownList) {
            // The closed list takes the height its font gives it, within the table's.
            EXPECT_EQ(actual.right - actual.left, pixels(twips.width));
            EXPECT_LE(actual.bottom - actual.top, pixels(twips.height));
        } else if (row.autoSize) {
            // Sized to its text: the whole caption is visible on one line.
            EXPECT_GT(actual.right - actual.left, 0);
            EXPECT_LE(actual.bottom - actual.top, pixels(twips.height) + 4);
        } else {
            EXPECT_EQ(actual.right - actual.left, pixels(twips.width));
            EXPECT_EQ(actual.bottom - actual.top, pixels(twips.height));
        }
        EXPECT_EQ(IsWindowEnabled(child) != FALSE, row.enabled);
        if (row.kind == orvane::ControlKind::OptionButton || row.kind == orvane::ControlKind::CheckBox) {
            EXPECT_EQ(checked(child), row.checked);
        }
        // A control is a tab stop exactly when the table gives it a tab index of 0 or more. An
        // option button must also be the checked one.
        EXPECT_EQ((childStyle & WS_TABSTOP) != 0,
                  row.tabIndex >= 0 && (row.kind != orvane::ControlKind::OptionButton || row.checked))
            << "tab stops: the focusable controls, and of the option buttons the selected one";
    }
}

// Fields are initialised in declaration order, and the constructor needs that order: the program
// starts from the sandbox, and the window wait uses the program's id.
struct SettingsSession {
    Sandbox sandbox;
    Program program;
    HWND window;

    // window is null if no settings window appears, so tests assert on it first.
    explicit SettingsSession(const std::wstring& name)
        : sandbox(name), program(Program::start(sandbox, L"")), window(waitForWindow(program.id(), kWindowClass.c_str(), kSettingsCaption)) {}

    // Looks names up in the settings window's table only; use control() with another table for the
    // version window.
    HWND operator[](std::string_view name) const { return control(window, orvane::kfrmOrvaneLayout, name); }

    // Presses Command3 and waits for a window of the program's class with the version caption. The
    // handle is null if none appears.
    HWND openAbout() {
        click((*this)["Command3"]);
        return waitForWindow(program.id(), kWindowClass.c_str(), kAboutCaption);
    }
};

// A Setting.ini key as the program will read it back.
inline std::wstring storedValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    // An unset key reads as "<absent>", which tells a missing key apart from an empty value.
    // Values longer than 1023 characters are cut to fit the buffer.
    wchar_t value[1024] = {};
    GetPrivateProfileStringW(section, key, L"<absent>", value, 1024, file.c_str());
    return value;
}

inline std::wstring storedValue(const Sandbox& sandbox, const wchar_t* section, const wchar_t* key) {
    return storedValue(sandbox.settingsFile(), section, key);
}

}  // namespace ui
