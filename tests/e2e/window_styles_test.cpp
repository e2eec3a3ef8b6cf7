// The measuring window's styles, its layering and topmost state, and the hidden
// application window that owns it and holds the program's one taskbar entry.
#include <gtest/gtest.h>

#include <vector>

#include "driver/options.h"
#include "driver/process.h"
#include "driver/program_test.h"
#include "driver/windows.h"

namespace orv::e2e {
namespace {

using WindowStyles = ProgramTest;

TEST_F(WindowStyles, HasACaptionAndSizingFrameButNoSystemMenuOrButtons) {
    const LONG style = GetWindowLongW(form, GWL_STYLE);
    const struct {
        const char* name;
        LONG bits;
        bool wanted;
    } cases[] = {
        {"WS_CAPTION", WS_CAPTION, true},         {"WS_THICKFRAME", WS_THICKFRAME, true},
        {"WS_SYSMENU", WS_SYSMENU, false},        {"WS_MINIMIZEBOX", WS_MINIMIZEBOX, false},
        {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX, false}, {"WS_CHILD", WS_CHILD, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ((style & c.bits) == c.bits, c.wanted) << c.name << " in style 0x" << std::hex << style;
}

TEST_F(WindowStyles, IsTopmostAndLayeredWithConstantAlpha) {
    const LONG ex = GetWindowLongW(form, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOPMOST) << "exstyle 0x" << std::hex << ex;
    EXPECT_TRUE(ex & WS_EX_LAYERED) << "exstyle 0x" << std::hex << ex;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(form, &key, &alpha, &flags))
        << "no layered attributes set, error " << GetLastError();
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    // Alpha 0 would make the window invisible; any other constant alpha is a setting.
    EXPECT_GT(alpha, 0);
}

TEST_F(WindowStyles, IsOwnedByTheHiddenApplicationWindow) {
    HWND owner = GetWindow(form, GW_OWNER);
    ASSERT_NE(owner, nullptr) << "the measuring window has no owner";
    EXPECT_EQ(class_name(owner), "TApplication");
    EXPECT_EQ(window_text(owner), "Orvanthelix");
    DWORD owner_pid = 0;
    GetWindowThreadProcessId(owner, &owner_pid);
    EXPECT_EQ(owner_pid, program.pid());
    EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr) << "the application window is itself owned";
    // Hidden to the eye: it takes no room on the screen.
    const SIZE size = outer_size(owner);
    EXPECT_TRUE(!IsWindowVisible(owner) || size.cx <= 1 || size.cy <= 1 || IsIconic(owner))
        << "the application window shows as " << size.cx << "x" << size.cy;
}

// The shell gives a taskbar button to a visible top-level window that is either
// unowned and not a tool window, or has WS_EX_APPWINDOW.
bool gets_taskbar_button(HWND h) {
    if (!IsWindowVisible(h)) return false;
    const LONG ex = GetWindowLongW(h, GWL_EXSTYLE);
    if (ex & WS_EX_APPWINDOW) return true;
    return GetWindow(h, GW_OWNER) == nullptr && !(ex & WS_EX_TOOLWINDOW);
}

TEST_F(WindowStyles, TheApplicationWindowIsTheOnlyTaskbarEntry) {
    std::vector<HWND> buttons;
    for (HWND h : top_level_windows(program.pid()))
        if (gets_taskbar_button(h)) buttons.push_back(h);
    ASSERT_EQ(buttons.size(), 1u) << "windows with a taskbar button";
    EXPECT_EQ(class_name(buttons[0]), "TApplication");
    EXPECT_EQ(buttons[0], GetWindow(form, GW_OWNER));
}

}  // namespace
}  // namespace orv::e2e
