#pragma once
// One owner for every handle the Windows backend opens: the owner closes it when it
// goes, on whatever path the function leaves by, so that no early return or failure
// forgets a close. Private to the Win32 backend.
//
// Each kind of handle has its traits: the value that means "no handle" and the call
// that closes one. Windows has two such values: NULL for most handles, and
// INVALID_HANDLE_VALUE for what CreateFileW and FindFirstFileW return. A handle kept
// under the wrong traits would pass its failure value to the closer, hence one alias
// per kind rather than a choice at each use.

// clang-format off: windows.h must come before the shell headers
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
// clang-format on

#include <utility>

namespace orvane::win32 {

template <typename Traits>
class Owned {
public:
    using Value = typename Traits::Value;

    Owned() noexcept = default;
    explicit Owned(Value value) noexcept : value_(value) {}
    ~Owned() { reset(); }

    Owned(Owned&& other) noexcept : value_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Value get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != Traits::none(); }

    // Hands the handle over unclosed; the owner is empty afterwards.
    [[nodiscard]] Value release() noexcept { return std::exchange(value_, Traits::none()); }

    // Closes the handle held, if any, and takes `value` in its place.
    void reset(Value value = Traits::none()) noexcept {
        const Value old = std::exchange(value_, value);
        if (old != Traits::none()) Traits::close(old);
    }

private:
    Value value_ = Traits::none();
};

// Processes, threads, events, jobs: NULL when there is none.
struct KernelHandleTraits {
    using Value = HANDLE;
    static Value none() noexcept { return nullptr; }
    static void close(Value handle) noexcept { CloseHandle(handle); }
};

// CreateFileW fails with INVALID_HANDLE_VALUE, not NULL.
struct FileHandleTraits {
    using Value = HANDLE;
    static Value none() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Value handle) noexcept { CloseHandle(handle); }
};

// FindFirstFileW fails with INVALID_HANDLE_VALUE, and its handle closes with FindClose.
struct FindHandleTraits {
    using Value = HANDLE;
    static Value none() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Value handle) noexcept { FindClose(handle); }
};

struct RegKeyTraits {
    using Value = HKEY;
    static Value none() noexcept { return nullptr; }
    static void close(Value key) noexcept { RegCloseKey(key); }
};

// The shell allocates item lists with the COM task allocator.
struct ItemListTraits {
    using Value = PIDLIST_ABSOLUTE;
    static Value none() noexcept { return nullptr; }
    static void close(Value items) noexcept { CoTaskMemFree(items); }
};

struct WindowTraits {
    using Value = HWND;
    static Value none() noexcept { return nullptr; }
    static void close(Value window) noexcept { DestroyWindow(window); }
};

struct FontTraits {
    using Value = HFONT;
    static Value none() noexcept { return nullptr; }
    static void close(Value font) noexcept { DeleteObject(font); }
};

// Memory from GlobalAlloc, until something (the clipboard) takes it over.
struct GlobalMemoryTraits {
    using Value = HGLOBAL;
    static Value none() noexcept { return nullptr; }
    static void close(Value memory) noexcept { GlobalFree(memory); }
};

// A wait RegisterWaitForSingleObject keeps in the thread pool: unregistered, and its
// callback finished if it ran, before the handle it watches may be closed.
struct RegisteredWaitTraits {
    using Value = HANDLE;
    static Value none() noexcept { return nullptr; }
    static void close(Value wait) noexcept { UnregisterWaitEx(wait, INVALID_HANDLE_VALUE); }
};

using UniqueHandle = Owned<KernelHandleTraits>;
using UniqueFile = Owned<FileHandleTraits>;
using UniqueFind = Owned<FindHandleTraits>;
using UniqueRegKey = Owned<RegKeyTraits>;
using UniqueItemList = Owned<ItemListTraits>;
using UniqueWindow = Owned<WindowTraits>;
using UniqueFont = Owned<FontTraits>;
using UniqueGlobal = Owned<GlobalMemoryTraits>;
using UniqueWait = Owned<RegisteredWaitTraits>;

// A device context from GetDC, released to the window it came from (nullptr: the
// screen): ReleaseDC needs the window as well, which no single handle carries.
class WindowDc {
public:
    explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// The clipboard, opened by the window given and closed again when this goes: while it
// is open no other program can read or change it.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) noexcept : open_(OpenClipboard(owner) != 0) {}
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;

    explicit operator bool() const noexcept { return open_; }

private:
    bool open_;
};

}  // namespace orvane::win32
