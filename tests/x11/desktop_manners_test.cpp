// The native program's manners towards the desktop, read and driven through the X server
// as a window manager or a taskbar would: its host and process named on both windows, a
// ping answered, the panel's frame asked for through _MOTIF_WM_HINTS, a quick click on
// the ruler's title bar starting nothing, a live resize paced by the sync counter,
// minimising by the taskbar's request, and a change of the desktop's density while it runs.
#include <gtest/gtest.h>  // before Xlib, whose None would clash with it
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_client.h"
#include "driver/connection.h"
#include "driver/input.h"
#include "driver/process.h"
#include "driver/program.h"
#include "driver/properties.h"
#include "driver/screen.h"
#include "driver/windows.h"
#include "peer.h"
#include "expected_text.h"
#include "window_managers.h"

namespace orv::x11 {
namespace {

std::vector<std::string> atom_names(Connection& x, const std::vector<long>& atoms) {
    std::vector<std::string> names;
    for (long a : atoms) names.push_back(x.atom_name(Atom(a)));
    return names;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::int64_t> counter_value(Connection& x, XSyncCounter counter) {
    XSyncValue value;
    if (!XSyncQueryCounter(x.display(), counter, &value)) return std::nullopt;
    return std::int64_t(XSyncValueHigh32(value)) << 32 | std::int64_t(XSyncValueLow32(value));
}

class DesktopManners : public testing::Test, public ProgramOnDesktop {
protected:
    DesktopManners() : ProgramOnDesktop({program_path()}) {}
    void SetUp() override {
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        ASSERT_TRUE(XSyncQueryExtension(x.display(), &event_base, &error_base) &&
                    XSyncInitialize(x.display(), &major, &minor));
    }
    // On the screen: mapped and not minimised (mutter keeps minimised windows mapped, with
    // WM_STATE iconic and _NET_WM_STATE_HIDDEN).
    bool on_screen(Window w) {
        const std::vector<long> wm_state = longs(x, w, "WM_STATE");
        return viewable(x, w) && !(wm_state.size() > 0 && wm_state[0] == IconicState) &&
               !has(net_wm_state(x, w), "_NET_WM_STATE_HIDDEN");
    }
    bool both_on_screen(bool want) {
        return wait_until(x, [&] { return on_screen(panel) == want && on_screen(ruler) == want; }, 3000ms);
    }
};

TEST_F(DesktopManners, BothWindowsNameTheirHostAndProcessAndTheProtocolsTheySpeak) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    for (Window w : {ruler, panel}) {
        EXPECT_EQ(read_property(x, w, "WM_CLIENT_MACHINE").value_or(Property{}).text(), host) << hex(w);
        EXPECT_EQ(longs(x, w, "_NET_WM_PID"), std::vector<long>{program.pid()}) << hex(w);
        const std::vector<std::string> protocols = atom_names(x, longs(x, w, "WM_PROTOCOLS"));
        for (const char* p : {"WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_WM_SYNC_REQUEST"})
            EXPECT_TRUE(has(protocols, p)) << hex(w) << " lacks " << p;
        // The basic counter and the extended one, which is odd while a frame is drawn and
        // even once it is done: the window manager may still be having the first frames
        // drawn, so the counter need only come to rest even.
        const std::vector<long> counters = longs(x, w, "_NET_WM_SYNC_REQUEST_COUNTER");
        ASSERT_EQ(counters.size(), 2u) << hex(w);
        EXPECT_TRUE(counter_value(x, XSyncCounter(counters[0]))) << "the basic counter exists";
        std::optional<std::int64_t> frame;
        EXPECT_TRUE(wait_until(x, [&] { return (frame = counter_value(x, XSyncCounter(counters[1]))) && *frame % 2 == 0; },
                               3000ms))
            << "the extended counter " << (frame ? "stays odd with no frame being drawn" : "does not exist");
    }
}

TEST_F(DesktopManners, AnswersAPingOnEitherWindow) {
    RootListener root;
    long stamp = 4711;
    for (Window w : {ruler, panel}) EXPECT_TRUE(answers_ping(x, root, w, ++stamp)) << "no answer to the ping on " << hex(w);
}

// A grab of the keyboard (a window manager's move, a menu) takes the focus and gives it
// back: the slider keeps its focus look throughout, since nothing else changed.
TEST_F(DesktopManners, AKeyboardGrabLeavesTheSlidersFocusAlone) {
    activate(x, panel);
    const Rect p = geometry(x, panel);
    const Rect corner{p.x, p.y + 36, 1, 1};  // of the dotted rectangle round the slider
    const auto focus_drawn = [&] { return channel_distance(screenshot(x, corner).at(0, 0), 0x000000) <= 8; };
    {
        // Until the program has drawn the panel, the screen there may still show what was
        // there before (the panel of the last program a run of tests started, focus look and
        // all): a window laid over it and taken away leaves the program's own picture to read.
        const SolidWindow cover(x, p, 0xFF0000);  // made beneath every other window
        XRaiseWindow(x.display(), cover.id());
        ASSERT_TRUE(wait_until(x, [&] { return screenshot(x, corner).at(0, 0) == 0xFF0000u; }, 3000ms))
            << "the panel covered";
    }
    ASSERT_TRUE(wait_until(x, focus_drawn, 3000ms)) << "the slider's focus look before the grab";
    RootListener root;
    // Two answers in a row: the program has taken in what came before the first ping, and
    // the second comes after what it drew for that.
    long stamp = 815;
    const auto settled = [&] { return answers_ping(x, root, panel, ++stamp) && answers_ping(x, root, panel, ++stamp); };
    ASSERT_EQ(XGrabKeyboard(x.display(), x.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(focus_drawn()) << "while the keyboard is grabbed";
    XUngrabKeyboard(x.display(), CurrentTime);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(focus_drawn()) << "once the grab is over";
}

// The panel's dialog frame: title, border and close only; the ruler draws its own. Where
// the minimise button is the minimise function, the panel asks for no such function, and
// a taskbar's request minimises it all the same.
TEST_F(DesktopManners, ThePanelAsksForATitleABorderAndACloseButtonOnly) {
    const bool without_minimise = window_manager().minimise_button_is_the_function;
    // flags: functions and decorations; functions: move, minimise (the taskbar's) where it
    // is no button, close; decorations: border and title, no resize handles, window-menu
    // icon or other buttons.
    EXPECT_EQ(longs(x, panel, "_MOTIF_WM_HINTS"),
              (std::vector<long>{3, 4 | (without_minimise ? 0 : 8) | 32, 2 | 8, 0, 0}));
    EXPECT_EQ(longs(x, ruler, "_MOTIF_WM_HINTS"), (std::vector<long>{2, 0, 0, 0, 0}));
    // What the window manager then allows, where it says (awesome does not).
    if (has(atom_names(x, longs(x, x.root(), "_NET_SUPPORTED")), "_NET_WM_ALLOWED_ACTIONS")) {
        const std::vector<std::string> allowed = atom_names(x, longs(x, panel, "_NET_WM_ALLOWED_ACTIONS"));
        EXPECT_EQ(has(allowed, "_NET_WM_ACTION_MINIMIZE"), !without_minimise);
        EXPECT_TRUE(has(allowed, "_NET_WM_ACTION_CLOSE"));
        EXPECT_FALSE(has(allowed, "_NET_WM_ACTION_RESIZE")) << "a fixed frame";
    }
    if (without_minimise) {
        send_client_message(x, panel, "WM_CHANGE_STATE", {IconicState, 0, 0, 0, 0}, Recipient::WindowManager);
        EXPECT_TRUE(both_on_screen(false)) << "the taskbar minimises it all the same";
    }
}

// Pressed and released at once: the ruler does not follow the pointer afterwards,
// whether the program asked for no move (the button was up when it looked), cancelled the
// move it asked for (the button came up before the window manager took the pointer), or
// the window manager took the pointer in time and saw the release itself.
TEST_F(DesktopManners, AQuickClickOnTheTitleBarLeavesTheRulerWhereItIs) {
    RootListener root;
    const Rect start = geometry(x, ruler);
    input.move_pointer(start.x + 200, start.y + 12);
    input.press_button(Button1);
    input.release_button(Button1);
    XSync(x.display(), False);
    input.move_pointer(start.x + 350, start.y + 112);
    input.move_pointer(start.x + 400, start.y + 162);
    // Time for a window manager that kept the drag to move the window, which it must not.
    const bool followed = wait_until(x, [&] { return geometry(x, ruler) != start; }, 500ms);
    std::string asked;
    for (const XClientMessageEvent& e : root.heard("_NET_WM_MOVERESIZE", ruler))
        asked.append(" ").append(std::to_string(e.data.l[2]));
    EXPECT_FALSE(followed) << "the ruler followed the pointer to " << to_string(geometry(x, ruler))
                           << "; the program asked for the actions" << (asked.empty() ? " (none)" : asked);
    // A real drag still moves it.
    input.drag(start.x + 200, start.y + 12, start.x + 100, start.y + 2);
    EXPECT_TRUE(wait_until(x, [&] { return geometry(x, ruler).x == start.x - 100; }, 3000ms))
        << to_string(geometry(x, ruler));
}

// The window manager's sync requests during a drag of the frame are answered once drawn
// (where it paces live resizes so: openbox, mutter, KWin, xfwm4 and metacity do, icewm
// does not).
TEST_F(DesktopManners, TheSyncCounterFollowsALiveResize) {
    const XSyncCounter counter = XSyncCounter(longs(x, ruler, "_NET_WM_SYNC_REQUEST_COUNTER").at(0));
    const std::optional<std::int64_t> before = counter_value(x, counter);
    ASSERT_TRUE(before);
    const Rect start = geometry(x, ruler);
    input.drag(start.x + start.width - 2, start.y + start.height - 2, start.x + 500, start.y + 300);
    EXPECT_TRUE(wait_until(x, [&] { return geometry(x, ruler).width == 502; }, 3000ms))
        << to_string(geometry(x, ruler));
    std::optional<std::int64_t> after;
    EXPECT_TRUE(wait_until(x, [&] { return (after = counter_value(x, counter)) && *after > *before; }, 3000ms))
        << "the counter stayed at " << *before;

    // As the window manager asks: a request with a value, then a configure; the value
    // follows once the new size is drawn.
    send_wm_protocol(x, ruler, "_NET_WM_SYNC_REQUEST", CurrentTime, long(*after + 1000), 0);
    move_resize(x, ruler, {start.x, start.y, 400, 250});
    EXPECT_TRUE(wait_until(x, [&] { return counter_value(x, counter) == *after + 1000; }, 3000ms));
}

// The taskbar's request to minimise the panel takes both windows off the screen, and its
// request to activate the panel brings both back, the ruler above everything as before.
TEST_F(DesktopManners, MinimisingByTheTaskbarsRequestHidesBothAndActivatingShowsBoth) {
    send_client_message(x, panel, "WM_CHANGE_STATE", {IconicState, 0, 0, 0, 0}, Recipient::WindowManager);
    EXPECT_TRUE(both_on_screen(false));
    request_activation(x, panel);
    EXPECT_TRUE(both_on_screen(true));
    EXPECT_TRUE(wait_until(x, [&] { return has(net_wm_state(x, ruler), "_NET_WM_STATE_ABOVE"); }, 3000ms));
    EXPECT_TRUE(has(net_wm_state(x, ruler), "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(program.running());
}

// Xft.dpi rewritten while the program runs: the panel is laid out again from its
// definition for 144 pixels per inch and back; the ruler keeps its size and place.
TEST_F(DesktopManners, ADensityChangeLaysThePanelOutAgainAndLeavesTheRuler) {
    const Rect ruler_before = framed_geometry(x, ruler);
    const std::optional<std::string> title_before = title(x, ruler);
    const std::string readout = std::to_string(ruler_before.width) + "/" + std::to_string(ruler_before.height) + " px";
    set_resources(x, "Xft.antialias:\t1\nXft.dpi:\t144\n");
    const auto panel_client_is = [&](int width, int height) {
        return wait_until(x, [&] { const Rect g = geometry(x, panel); return g.width == width && g.height == height; },
                          3000ms);
    };
    EXPECT_TRUE(panel_client_is(512, 98))
        << "the panel's client area is " << to_string(geometry(x, panel));
    EXPECT_EQ(framed_geometry(x, ruler), ruler_before);
    EXPECT_EQ(title(x, ruler), title_before);
    // The label above the 44-pixel slider, in the definition's bold type at 144 ppi.
    const Rect label{0, 0, 512, 98 - 44};
    std::string differences;
    wait_until(x, [&] {
        const Rect g = geometry(x, panel);
        const Image shot = screenshot(x, {g.x, g.y, label.width, label.height});
        differences = label_differences(shot.pixels, shot.width, 0xF0F0F0, readout, "Tahoma", 32);
        return differences.empty();
    }, 3000ms);
    EXPECT_EQ(differences, "") << "the label against \"" << readout << "\" at 32 pixels";

    set_resources(x, "Xft.antialias:\t1\nXft.dpi:\t96\n");
    EXPECT_TRUE(panel_client_is(341, 65))
        << "back at 96 ppi the panel's client area is " << to_string(geometry(x, panel));
    EXPECT_EQ(framed_geometry(x, ruler), ruler_before);
}

}  // namespace
}  // namespace orv::x11
