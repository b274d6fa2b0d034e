// What orvane.exe carries besides its code: the icon, the version information with
// the application title, and the manifest asking for visual styles and DPI awareness.
// (That the windows show the icon is seen on the screenshots: Wine does not answer
// WM_GETICON to another process.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"

namespace {

using namespace driver;

std::wstring versionString(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || !value) return {};
    return static_cast<const wchar_t*>(value);
}

TEST(Resources, VersionInformationNamesTheProgram) {
    std::wstring exe = orvaneExe();
    DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
    EXPECT_EQ(versionString(info, L"ProductName"), L"PDF作成Orvane");
    EXPECT_EQ(versionString(info, L"FileDescription"), L"PDF作成Orvane");
    EXPECT_EQ(versionString(info, L"ProductVersion"), L"1.5.6");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(5, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 6));
}

TEST(Resources, IconAndManifest) {
    HMODULE exe = LoadLibraryExW(orvaneExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(exe);
    auto* icon = static_cast<HICON>(LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
    EXPECT_TRUE(icon) << "the program's 32 x 32 icon";
    if (icon) DestroyIcon(icon);

    HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_TRUE(found);
    auto* bytes = static_cast<const char*>(LockResource(LoadResource(exe, found)));
    std::string manifest(bytes, SizeofResource(exe, found));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
    FreeLibrary(exe);
}

}  // namespace
