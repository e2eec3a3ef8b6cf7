// Loads the program's resources back from its own executable the way Windows uses
// them and checks each one: the icon sizes, the manifest (with the architecture and the
// screen-density awareness it declares) and the version block (the project's version).
// Prints what is wrong and exits 1, or exits 0 when everything is in place.
#ifndef UNICODE
#define UNICODE  // the RT_* resource types as wide strings
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "orv_version.h"

namespace {

// Counts the problems reported so far. The checks go on after a failure where they can, so one run
// shows as many faults as possible, and main turns the count into the exit status.
int failures = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "resource_probe: %s\n", what.c_str());
    ++failures;
}

// For messages only: each UTF-16 unit outside ASCII becomes one question mark. The string must not
// be null and must end in a zero.
std::string narrow(const wchar_t* s) {
    std::string out;
    for (; *s; ++s) out.push_back(*s < 128 ? static_cast<char>(*s) : '?');
    return out;
}

// The icon group as the resource compiler stored it (GRPICONDIR / GRPICONDIRENTRY).
#pragma pack(push, 2)
struct GroupEntry {
    // One byte each, so a side of 256 pixels is stored as 0.
    BYTE width, height, colors, reserved;
    WORD planes, bit_count;
    DWORD bytes;
    // Packing to 2 keeps the entry at its stored 14 bytes. Default alignment would round it up to
    // 16, and every entry after the first would be read from the wrong offset.
    WORD id;
};
// Takes 6 bytes, with the entries directly behind it.
struct GroupHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

// Returns null when the resource cannot be found or loaded, and then leaves *size alone, so
// callers start it at 0. The bytes belong to the module: they stay valid while it is loaded and
// must not be freed.
const void* resource_bytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return nullptr;
    *size = SizeofResource(module, found);
    return LockResource(loaded);
}

// Looks at the icon twice: first the stored directory, for the exact list of images, then through
// LoadImage, to see that Windows can make an icon of each size from it.
void check_icon(HMODULE self) {
    // The directory must list its images in this order, since entry i is compared with sizes[i].
    const int sizes[] = {16, 32, 48, 64, 128};

    DWORD size = 0;
    const auto* group = static_cast<const BYTE*>(resource_bytes(self, L"MAINICON", RT_GROUP_ICON, &size));
    if (!group || size < sizeof(GroupHeader)) {
        fail("no icon group named MAINICON");
        return;
    }
    GroupHeader header;
    std::memcpy(&header, group, sizeof header);
    // The size is checked before any entry is read: five images need 6 + 5 * 14 = 76 bytes.
    if (header.count != std::size(sizes) || size < sizeof header + header.count * sizeof(GroupEntry)) {
        fail("MAINICON holds " + std::to_string(header.count) + " images, expected 5");
    } else {
        for (WORD i = 0; i < header.count; ++i) {
            GroupEntry entry;
            std::memcpy(&entry, group + sizeof header + i * sizeof entry, sizeof entry);
            // The 256 matters only for the message, as no expected size is 256. The height is
            // compared with the raw width, so both sides of that test use the stored form.
            const int width = entry.width == 0 ? 256 : entry.width;
            if (width != sizes[i] || entry.height != entry.width || entry.bit_count != 32) {
                fail("MAINICON image " + std::to_string(i) + " is " + std::to_string(width) + "x" +
                     std::to_string(entry.height) + " at " + std::to_string(entry.bit_count) +
                     " bpp, expected " + std::to_string(sizes[i]) + " square at 32 bpp");
            }
        }
    }

    for (int s : sizes) {
        auto icon = static_cast<HICON>(LoadImageW(self, L"MAINICON", IMAGE_ICON, s, s, LR_DEFAULTCOLOR));
        if (!icon) {
            fail("LoadImage could not load MAINICON at " + std::to_string(s) + " pixels");
            continue;
        }
        ICONINFO info{};
        BITMAP bitmap{};
        // GetIconInfo hands out copies of the icon's bitmaps that the caller must delete. A black
        // and white icon has no colour bitmap, which counts as a failure here.
        if (!GetIconInfo(icon, &info) || !info.hbmColor || !GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
            fail("MAINICON at " + std::to_string(s) + " pixels has no colour bitmap");
        } else if (bitmap.bmWidth != s || bitmap.bmHeight != s) {
            fail("MAINICON loaded at " + std::to_string(s) + " pixels is " + std::to_string(bitmap.bmWidth) + "x" +
                 std::to_string(bitmap.bmHeight));
        }
        // info starts zeroed, so these tests also hold when GetIconInfo failed. The icon was
        // loaded without LR_SHARED and therefore has to be destroyed as well.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

void check_manifest(HMODULE self) {
    DWORD size = 0;
    // Type 24 is RT_MANIFEST, and id 1 is where Windows looks for an executable's manifest when it
    // starts the process.
    const void* data = resource_bytes(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24), &size);
    if (!data) {
        fail("no manifest (resource type 24, id 1)");
        return;
    }
    // The resource has no terminating zero to rely on, so its size bounds the text. The searches
    // below are plain text matches: spacing, quotes and letter case in the manifest all count.
    const std::string_view text(static_cast<const char*>(data), size);
    const std::size_t controls = text.find("name=\"Microsoft.Windows.Common-Controls\"");
    const std::size_t dependency_end = text.find("</dependentAssembly>", controls);
    if (controls == text.npos || dependency_end == text.npos ||
        text.substr(controls, dependency_end - controls).find("version=\"6.0.0.0\"") == text.npos) {
        fail("manifest does not depend on Common-Controls 6.0.0.0");
    }
#ifdef _WIN64
    constexpr std::string_view architecture = "processorArchitecture=\"amd64\"";
#else
    constexpr std::string_view architecture = "processorArchitecture=\"x86\"";
#endif
    // Stops at the end of the first assemblyIdentity element, so that an architecture named by a
    // later dependency does not count.
    const std::size_t identity_end = text.find("/>", text.find("<assemblyIdentity"));
    if (text.substr(0, identity_end).find(architecture) == text.npos) {
        fail("the manifest's assembly identity does not say " + std::string(architecture));
    }
    // With asInvoker the program runs with the rights of whoever starts it and asks for no
    // elevation.
    if (text.find("level=\"asInvoker\"") == text.npos) fail("manifest does not request asInvoker");
    // Device pixels on every monitor: per-monitor v2 first, with the older declarations.
    if (text.find(">PerMonitorV2, PerMonitor</dpiAwareness>") == text.npos)
        fail("the manifest does not declare per-monitor v2 awareness, falling back to per-monitor");
    // Windows versions that do not know dpiAwareness read this older element. Both searches begin
    // at the closing bracket of the opening tag, so a namespace attribute inside the tag makes no
    // difference.
    if (text.find(">true/pm</dpiAware>") == text.npos)
        fail("the manifest does not declare per-monitor (system-aware before Windows 8.1) awareness");
}

// The version functions work on a file rather than a loaded module, so the probe looks up its own
// path first.
void check_version(HMODULE self) {
    wchar_t path[MAX_PATH];
    if (!GetModuleFileNameW(self, path, MAX_PATH)) {
        fail("cannot find the probe's own file name");
        return;
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    // The string is only a byte buffer. VerQueryValueW returns pointers into it, so block must
    // outlive fixed, translation and value, and must not be resized after this.
    std::string block(size, '\0');
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data())) {
        fail("no version information");
        return;
    }

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed) {
        fail("no VS_FIXEDFILEINFO");
    } else {
        if (fixed->dwSignature != 0xFEEF04BD) fail("VS_FIXEDFILEINFO has a bad signature");
        constexpr DWORD numbers[] = {ORV_VERSION_NUMBERS};
        // Each DWORD holds two version numbers, the first in the upper 16 bits: 1, 2, 3, 4 would
        // give 0x00010002 and 0x00030004. A number above 65535 would not fit its half.
        constexpr DWORD high = numbers[0] << 16 | numbers[1], low = numbers[2] << 16 | numbers[3];
        if (fixed->dwFileVersionMS != high || fixed->dwFileVersionLS != low) fail("file version is not " ORV_VERSION_QUAD);
        if (fixed->dwProductVersionMS != high || fixed->dwProductVersionLS != low) {
            fail("product version is not " ORV_VERSION_QUAD);
        }
        if (fixed->dwFileType != VFT_APP) fail("file type is not VFT_APP");
        if (fixed->dwFileOS != VOS__WINDOWS32) fail("file OS is not VOS__WINDOWS32");
    }

    WORD* translation = nullptr;
    // The value is a list of language and code page pairs, and its length is in bytes. Exactly 4
    // bytes means one pair, and testing that first keeps the two reads within the value.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length != 2 * sizeof(WORD) || translation[0] != 0x0409 || translation[1] != 0x04E4) {
        fail("translation is not 0409/04E4 alone");
    }

    for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
        // The string table is named after the same pair, written as eight hex digits, so this path
        // has to change together with the translation check above.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
        wchar_t* value = nullptr;
        if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value) {
            fail(narrow(name) + " missing from StringFileInfo 040904E4");
        } else if (std::wstring_view(value) != L"" ORV_VERSION_QUAD) {
            fail(narrow(name) + " is \"" + narrow(value) + "\", expected \"" ORV_VERSION_QUAD "\"");
        }
    }
}

}  // namespace

int main() {
    // A null name gives the handle of the running executable itself, without adding a reference,
    // so there is nothing to release.
    HMODULE self = GetModuleHandleW(nullptr);
    check_icon(self);
    check_manifest(self);
    check_version(self);
    if (failures == 0) std::puts("resource_probe: icon, manifest and version block are all in place");
    return failures == 0 ? 0 : 1;
}
