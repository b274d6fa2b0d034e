// The owner of the Windows backend's handles, under Wine on real handles: an event
// handle closed when its owner goes, handed on by a move that leaves the source
// empty, handed over unclosed by release, closed by reset; and for each kind of
// handle, the value that means "none" (NULL or INVALID_HANDLE_VALUE) seen as empty
// and never passed to the closer.
#include <gtest/gtest.h>

#include <windows.h>

#include <utility>

#include "platform/win32/win32_handle.h"

namespace {

using orvane::win32::UniqueFile;
using orvane::win32::UniqueFind;
using orvane::win32::UniqueHandle;
using orvane::win32::UniqueRegKey;

HANDLE newEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

// Whether the handle still names an open object of this process.
bool isOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != 0;
}

TEST(OwnedHandle, ClosesTheHandleWhenItGoes) {
    HANDLE event = newEvent();
    ASSERT_NE(event, nullptr);
    {
        const UniqueHandle owner(event);
        EXPECT_TRUE(owner);
        EXPECT_EQ(owner.get(), event);
        EXPECT_TRUE(isOpen(event));
    }
    EXPECT_FALSE(isOpen(event));
}

TEST(OwnedHandle, MoveLeavesTheSourceEmptyAndTheHandleOpen) {
    HANDLE event = newEvent();
    UniqueHandle source(event);
    UniqueHandle target(std::move(source));
    EXPECT_FALSE(source);  // NOLINT(bugprone-use-after-move): the moved-from state is what is checked
    EXPECT_EQ(source.get(), nullptr);
    EXPECT_EQ(target.get(), event);
    EXPECT_TRUE(isOpen(event));
    target.reset();
    EXPECT_FALSE(isOpen(event));
}

TEST(OwnedHandle, MoveAssignmentClosesTheHandleItReplaces) {
    HANDLE replaced = newEvent();
    HANDLE moved = newEvent();
    UniqueHandle target(replaced);
    UniqueHandle source(moved);
    target = std::move(source);
    EXPECT_FALSE(isOpen(replaced));
    EXPECT_TRUE(isOpen(moved));
    EXPECT_FALSE(source);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(target.get(), moved);
}

TEST(OwnedHandle, ReleaseHandsTheHandleOverUnclosed) {
    HANDLE event = newEvent();
    HANDLE released = nullptr;
    {
        UniqueHandle owner(event);
        released = owner.release();
        EXPECT_FALSE(owner);
    }
    EXPECT_EQ(released, event);
    EXPECT_TRUE(isOpen(event));
    CloseHandle(event);
}

TEST(OwnedHandle, ResetClosesTheOldHandleAndKeepsTheNewOne) {
    HANDLE first = newEvent();
    HANDLE second = newEvent();
    UniqueHandle owner(first);
    owner.reset(second);
    EXPECT_FALSE(isOpen(first));
    EXPECT_TRUE(isOpen(second));
    EXPECT_EQ(owner.get(), second);
}

// A file and a find handle fail with INVALID_HANDLE_VALUE: their owners must take it
// for "none", and a NULL-valued kind must take NULL so.
TEST(OwnedHandle, EachKindKnowsItsValueForNone) {
    const UniqueFile defaultFile;
    EXPECT_EQ(defaultFile.get(), INVALID_HANDLE_VALUE);
    const UniqueFile missingFile(CreateFileW(L"C:\\no-such-folder\\no-such-file.ps", GENERIC_READ, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_EQ(missingFile.get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(missingFile);

    WIN32_FIND_DATAW entry;
    const UniqueFind noMatch(FindFirstFileW(L"C:\\no-such-folder\\*", &entry));
    EXPECT_EQ(noMatch.get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(noMatch);

    const UniqueHandle defaultHandle;
    EXPECT_EQ(defaultHandle.get(), nullptr);
    EXPECT_FALSE(defaultHandle);
    EXPECT_FALSE(UniqueRegKey());
}

TEST(OwnedHandle, ClosesAFileItOpened) {
    wchar_t folder[MAX_PATH + 1];
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, folder), 0u);
    wchar_t path[MAX_PATH];
    ASSERT_NE(GetTempFileNameW(folder, L"own", 0, path), 0u);
    HANDLE opened = INVALID_HANDLE_VALUE;
    {
        // Shared with nobody: while it is open, no second open succeeds.
        const UniqueFile file(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                          nullptr));
        ASSERT_TRUE(file);
        opened = file.get();
        EXPECT_TRUE(isOpen(opened));
    }
    EXPECT_FALSE(isOpen(opened));
    UniqueFile again(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(again);
    again.reset();
    DeleteFileW(path);
}

TEST(OwnedHandle, ClosesARegistryKeyItOpened) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &opened), ERROR_SUCCESS);
    { const UniqueRegKey key(opened); }
    DWORD subkeys = 0;
    EXPECT_EQ(RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE);
}

}  // namespace
