// The window contract (tests/platform/contract) against the Win32 windows, in this
// process under Wine: the user's clicks go through the system's input queue.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/contract/window_contract.h"
#include "platform/win32/win32_window.h"

namespace orvane::contract {
namespace {

// Delivers this thread's messages until the condition holds or the limit passes.
template <class Condition>
bool pumpUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

void pressKey(WORD key) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

void clickAt(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

// Passes every event on, counting the presses on the window's bare background.
class BackgroundPresses : public WindowEventSink {
public:
    explicit BackgroundPresses(WindowEventSink& next) : next_(next) {}
    void onWindowEvent(const WindowEvent& event) override {
        if (event.kind == WindowEventKind::MouseDown && event.control.empty()) ++count;
        next_.onWindowEvent(event);
    }
    int count = 0;

private:
    WindowEventSink& next_;
};

class Win32Backend : public Backend {
public:
    Outcome<std::unique_ptr<NativeWindow>> create(const WindowLayout& layout, WindowEventSink& events) override {
        layout_ = &layout;
        presses_ = std::make_unique<BackgroundPresses>(events);
        auto created = win32::createWin32Window(layout, *presses_);
        if (!created) return created;
        (void)created.value()->show();
        const HWND form = reinterpret_cast<HWND>(created.value()->handle());
        pumpUntil([&] { return IsWindowVisible(form) != FALSE; });
        return created;
    }
    bool hasUser() const override { return true; }

    // Input is handled in the order it comes: once a press on the background that
    // follows the click has arrived, whatever the click caused has been reported.
    void click(NativeWindow& window, std::string_view control) override {
        const HWND form = reinterpret_cast<HWND>(window.handle());
        RECT r;
        GetWindowRect(controlOf(window, control), &r);
        clickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        POINT background{2, 2};
        ClientToScreen(form, &background);
        const int before = presses_->count;
        clickAt(background);
        EXPECT_TRUE(pumpUntil([&] { return presses_->count > before; })) << "the click never arrived";
    }

    // The list takes the focus (a disabled one cannot) and the keys go through the
    // system's input queue; the press on the background after them tells they arrived.
    void pick(NativeWindow& window, std::string_view control, int index) override {
        const HWND form = reinterpret_cast<HWND>(window.handle());
        SetForegroundWindow(form);
        SetFocus(controlOf(window, control));
        const int from = window.chosenIndex(control);
        for (int step = from; step != index; step += index > from ? 1 : -1)
            pressKey(index > from ? VK_DOWN : VK_UP);
        POINT background{2, 2};
        ClientToScreen(form, &background);
        const int before = presses_->count;
        clickAt(background);
        EXPECT_TRUE(pumpUntil([&] { return presses_->count > before; })) << "the keys never arrived";
    }

    std::optional<PixelRect> place(NativeWindow& window, std::string_view control) override {
        RECT r;
        GetWindowRect(controlOf(window, control), &r);
        MapWindowPoints(nullptr, reinterpret_cast<HWND>(window.handle()), reinterpret_cast<POINT*>(&r), 2);
        return PixelRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    }

private:
    HWND controlOf(NativeWindow& window, std::string_view control) const {
        const auto row = rowNamed(*layout_, control);
        EXPECT_TRUE(row.has_value()) << control;
        return GetDlgItem(reinterpret_cast<HWND>(window.handle()), win32::kFirstControlId + static_cast<int>(*row));
    }

    const WindowLayout* layout_ = nullptr;
    std::unique_ptr<BackgroundPresses> presses_;
};

}  // namespace

std::unique_ptr<Backend> makeContractBackend() { return std::make_unique<Win32Backend>(); }

}  // namespace orvane::contract
