// The program's windows examined from inside its own process under Wine, for what another
// process cannot see: the exact WM_GETMINMAXINFO answer, the panel's system menu, the
// label's font at the screen's density, and changes of density sent as the system sends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit2.h"
#include "size_text.h"

// After the program's headers: their constants share names with the system header's macros.
#include <windows.h>
#include <commctrl.h>

#include "driver/windows.h"
#include "panel_layout.h"

namespace {

using orv::e2e::client_size;
using orv::e2e::outer_size;
using orv::e2e::screen_density;
using orv::test::PanelLayout;
using orv::test::PanelLayoutAt;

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

// The panel previews its slider's keys: a handler that sets the key to 0 swallows it, so
// the native slider never moves; any other key reaches it.
TEST_F(Program, AKeyHandlerThatZeroesTheKeyKeepsItFromTheSlider) {
    const HWND slider = FindWindowExA(FindOwnWindow("TForm2"), nullptr, TRACKBAR_CLASSA, nullptr);
    ASSERT_NE(slider, nullptr);
    const LRESULT before = SendMessageA(slider, TBM_GETPOS, 0, 0);
    Form2->OnKeyDown = [](TObject*, Word& key, TShiftState) {
        if (key == VK_RIGHT) key = 0;
    };
    SendMessageA(slider, WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), before);
    SendMessageA(slider, WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), before - 1);
    Form2->OnKeyDown = nullptr;
    SendMessageA(slider, WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), before);
    EXPECT_EQ(Form1->AlphaBlendValue, before) << "the measuring window's opacity follows the slider";
}

TEST_F(Program, ThePanelIsCreatedBeforeTheMeasuringWindowIsShown) {
    EXPECT_NE(Form2, nullptr);
    EXPECT_TRUE(IsWindowVisible(FindOwnWindow("TForm2")));
    EXPECT_FALSE(IsWindowVisible(FindOwnWindow("TForm1"))) << "the measuring window appears when the loop starts";
    EXPECT_EQ(Form2->Label1->Caption(), "960/540 px") << "the design caption is never shown";
}

LONG FontHeight(HWND control) {
    LOGFONTA font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    return handle && GetObjectA(handle, sizeof font, &font) ? font.lfHeight : 0;
}

// Sends WM_DPICHANGED as the system does when a window reaches a monitor of `ppi`.
void SendDensityChange(HWND h, int ppi, RECT suggested) {
    SendMessageA(h, WM_DPICHANGED, MAKEWPARAM(ppi, ppi), reinterpret_cast<LPARAM>(&suggested));
}

class PanelAtScreenDensity : public Program {
protected:
    void SetUp() override {
        layout = PanelLayoutAt(screen_density());
        ASSERT_NE(layout, nullptr) << "no expected layout at " << screen_density() << " ppi";
        panel = FindOwnWindow("TForm2");
        ASSERT_NE(panel, nullptr);
        label = FindWindowExA(panel, nullptr, "Static", nullptr);
        slider = FindWindowExA(panel, nullptr, TRACKBAR_CLASSA, nullptr);
        ASSERT_TRUE(label && slider);
    }
    void ExpectLayout(const PanelLayout& want) {
        const SIZE client = client_size(panel);
        EXPECT_EQ(client.cx, want.client_width);
        EXPECT_EQ(client.cy, want.client_height);
        EXPECT_EQ(client_size(slider).cy, want.slider.height);
        EXPECT_EQ(FontHeight(label), want.font_height);
    }
    const PanelLayout* layout = nullptr;
    HWND panel = nullptr, label = nullptr, slider = nullptr;
};

TEST_F(PanelAtScreenDensity, TheLabelsFontIsScaledToTheDensity) {
    EXPECT_EQ(FontHeight(label), layout->font_height);
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "Tahoma");
    EXPECT_EQ(font.lfWeight, FW_BOLD);
}

TEST_F(PanelAtScreenDensity, AChangeOfDensityRescalesThePanelInPlaceAndBack) {
    const PanelLayout& other = *PanelLayoutAt(layout->ppi == 144 ? 96 : 144);
    RECT placed{};
    GetWindowRect(panel, &placed);
    SendDensityChange(panel, other.ppi, {placed.left + 500, placed.top + 10, placed.left + 900, placed.top + 300});
    SCOPED_TRACE("at " + std::to_string(other.ppi) + " ppi");
    ExpectLayout(other);
    RECT moved{};
    GetWindowRect(panel, &moved);
    EXPECT_EQ(moved.left, placed.left) << "the panel keeps its top-left corner";
    EXPECT_EQ(moved.top, placed.top);

    SendDensityChange(panel, layout->ppi, placed);
    SCOPED_TRACE("back at " + std::to_string(layout->ppi) + " ppi");
    ExpectLayout(*layout);
    RECT back{};
    GetWindowRect(panel, &back);
    EXPECT_TRUE(EqualRect(&back, &placed));
}

TEST_F(PanelAtScreenDensity, AChangeOfDensityKeepsTheMeasuringWindowsSizeInDevicePixels) {
    const HWND form = FindOwnWindow("TForm1");
    ASSERT_NE(form, nullptr);
    const SIZE size = outer_size(form);
    const int other = layout->ppi == 144 ? 96 : 144;
    // The system proposes a place on the other monitor, at a size scaled by the density;
    // the form takes the place at its own size, which lies on the screen there.
    SendDensityChange(form, other, {900, 100, 900 + size.cx * 3 / 2, 100 + size.cy * 3 / 2});
    RECT r{};
    GetWindowRect(form, &r);
    EXPECT_EQ(r.left, 900);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(outer_size(form).cx, size.cx) << "the outer size is the measurement";
    EXPECT_EQ(outer_size(form).cy, size.cy);
    const std::string size_text = orv::size_text(size.cx, size.cy);
    char title[64] = {};
    GetWindowTextA(form, title, sizeof title);
    EXPECT_EQ(std::string(title), "Orvanthelix: " + size_text);
    EXPECT_EQ(Form2->Label1->Caption(), size_text);
    SendDensityChange(form, layout->ppi, {480, 250, 480 + size.cx, 250 + size.cy});
}

}  // namespace
