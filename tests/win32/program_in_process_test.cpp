// The program's windows examined from inside its own process under Wine, for what another
// process cannot see: the exact WM_GETMINMAXINFO answer and the panel's system menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Unit1.h"
#include "Unit2.h"

// After the program's headers: their constants share names with the system header's macros.
#include <windows.h>

namespace {

HWND FindOwnWindow(const char* window_class) {
    const HWND h = FindWindowA(window_class, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    return pid == GetCurrentProcessId() ? h : nullptr;
}

class Program : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Application->Initialize();
        Application->CreateForm(Form1);
    }
};

TEST_F(Program, GetMinMaxInfoLiftsOnlyTheMinimumTrackingSize) {
    const HWND form = FindOwnWindow("TForm1");
    ASSERT_NE(form, nullptr);
    // Distinct values everywhere, so that any change shows.
    const MINMAXINFO system{{1, 2}, {3, 4}, {5, 6}, {112, 27}, {9, 10}};
    MINMAXINFO answer = system;
    SendMessageA(form, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&answer));
    EXPECT_EQ(answer.ptMinTrackSize.x, 0);
    EXPECT_EQ(answer.ptMinTrackSize.y, 0);
    MINMAXINFO rest = answer;
    rest.ptMinTrackSize = system.ptMinTrackSize;
    EXPECT_EQ(std::memcmp(&rest, &system, sizeof rest), 0) << "nothing but the minimum tracking size may change";
}

TEST_F(Program, PanelSystemMenuHoldsOnlyMoveAndClose) {
    const HWND panel = FindOwnWindow("TForm2");
    ASSERT_NE(panel, nullptr);
    const HMENU menu = GetSystemMenu(panel, FALSE);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> commands;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT id = GetMenuItemID(menu, i);
        if (id != 0 && id != UINT(-1)) commands.push_back(id & 0xFFF0);
    }
    const auto has = [&](UINT c) { return std::find(commands.begin(), commands.end(), c) != commands.end(); };
    EXPECT_TRUE(has(SC_MOVE));
    EXPECT_TRUE(has(SC_CLOSE));
    for (UINT gone : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) EXPECT_FALSE(has(gone)) << std::hex << gone;
}

TEST_F(Program, ThePanelIsCreatedBeforeTheMeasuringWindowIsShown) {
    EXPECT_NE(Form2, nullptr);
    EXPECT_TRUE(IsWindowVisible(FindOwnWindow("TForm2")));
    EXPECT_FALSE(IsWindowVisible(FindOwnWindow("TForm1"))) << "the measuring window appears when the loop starts";
    EXPECT_EQ(Form2->Label1->Caption(), "960/540 px") << "the design caption is never shown";
}

}  // namespace
