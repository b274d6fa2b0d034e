// Helps scripts/screenshots-windows.sh: waits for a window of orvane.exe and prints
// its frame rectangle ("x y width height", screen pixels) so that the script can cut
// it out of a screenshot of Wine's desktop.
//   screenshot_helper.exe settings   the settings window
//   screenshot_helper.exe about      presses "バージョン" first, then the version window
#include <windows.h>

#include <cstdio>
#include <string>

#include "windows/frmOrvane_layout.h"

namespace {

HWND waitFor(const wchar_t* caption) {
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (HWND window = FindWindowW(L"OrvaneWindow", caption); window && IsWindowVisible(window)) return window;
        Sleep(50);
    }
    return nullptr;
}

int rowOf(std::string_view name) {
    for (size_t row = 0; row < orvane::kfrmOrvaneLayout.controls.size(); ++row)
        if (orvane::kfrmOrvaneLayout.controls[row].name == name) return static_cast<int>(row);
    return -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring which = argc > 1 ? argv[1] : L"settings";
    HWND settings = waitFor(L"PDF作成Orvane");
    if (!settings) return 1;
    HWND shown = settings;
    if (which == L"about") {
        int id = 100 + rowOf("Command3");  // the renderer's ids: 100 + row of the layout table
        PostMessageW(settings, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(settings, id)));
        shown = waitFor(L"PDF作成Orvaneのﾊﾞｰｼﾞｮﾝ情報");
        if (!shown) return 1;
    }
    SetForegroundWindow(shown);
    Sleep(500);  // let it paint
    RECT rect;
    GetWindowRect(shown, &rect);
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return 0;
}
