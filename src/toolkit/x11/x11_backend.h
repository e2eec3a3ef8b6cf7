// Shared by the X11 backend's files: the display connection and its atoms, the desktop's
// profile (what the window manager does for the program), the windows the event loop hands
// events to, the text service for what the toolkit draws itself, and the resources the
// program embeds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// The toolkit's headers before Xlib's, whose macros (None, Bool, Status...) would clash.
#include "Backend.h"
#include "backend_guard.h"
#include "drawn/text_service.h"
#include "x11/x11_errors.h"
#include "x11/x11_profile.h"

#include <X11/Xlib.h>

namespace orv::backend::x11 {

// The atoms the backend speaks, interned once.
struct Atoms {
    Atom wm_protocols, wm_delete_window, wm_take_focus, wm_state, wm_change_state, utf8_string, resource_manager;
    Atom net_supported, net_wm_name, net_wm_icon, net_wm_state, net_wm_state_above, net_wm_state_skip_taskbar,
        net_wm_state_skip_pager, net_wm_state_hidden, net_wm_window_opacity, net_wm_moveresize, net_frame_extents,
        net_request_frame_extents, net_workarea, net_current_desktop, net_client_list, net_wm_strut,
        net_wm_strut_partial, net_active_window, net_supporting_wm_check, net_wm_pid, net_wm_ping, net_wm_sync_request,
        net_wm_sync_request_counter, net_wm_frame_drawn, motif_wm_hints;
};

// The connection, open from CreateApplicationWindow to CloseApplicationWindow; throws
// backend::Error outside that time.
Display* Connection();
const Atoms& GetAtoms();
::Window Root();
Bounds RootBounds();  // the X screen: at 0,0, as large as the server says
::Window GroupLeader();  // the application's unmapped window that every form belongs to

// Catches the errors of the requests sent while it lives, which are otherwise reported on
// standard error. Xlib hands out a new resource's id before the server has answered, so
// a creation is checked with Check, which waits for the server's answers and throws
// backend::Error naming `what` and the errors caught. The errors `expected` names are
// dropped. Closing waits for the answers too, and reports each error nobody checked.
class ErrorTrap {
public:
    explicit ErrorTrap(Expected expected = Expected::Nothing);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    void Check(const std::string& what);

private:
    Display* display_;
};

// Around requests sent at another client's rate (an answer to its request for the clipboard,
// the focus it offers): they go out at once, and an error the server sends back later for
// one of them is dropped where expected, else reported. No round trip waits for them.
class ErrorsNotWaitedFor {
public:
    explicit ErrorsNotWaitedFor(Expected expected);
    ~ErrorsNotWaitedFor();
    ErrorsNotWaitedFor(const ErrorsNotWaitedFor&) = delete;
    ErrorsNotWaitedFor& operator=(const ErrorsNotWaitedFor&) = delete;
};

// Asks the server, once, to send a held key's repeats as presses alone (Xkb's detectable
// auto-repeat) rather than as release-press pairs. Asked at the first key, not at start-up:
// Xlib's Xkb set-up costs memory (about 0.15 MB) that a program never typed at does not need.
void UseDetectableAutoRepeat();

// Where the event loop sends the events of one X window.
class EventTarget {
public:
    virtual void Handle(const XEvent& event) = 0;
    // Paints what was invalidated, once the queue is empty.
    virtual void PaintIfNeeded() = 0;
    // The desktop's density (Xft.dpi) changed while the program runs.
    virtual void FollowDensity(int pixels_per_inch) = 0;
    // An alarm this target started (StartAlarm) went off.
    virtual void AlarmWentOff(unsigned long /* alarm */) {}

protected:
    ~EventTarget() = default;
};
void Register(::Window window, EventTarget& target);
void Unregister(::Window window);

// A timer kept by the server: an XSync alarm on its clock (the SERVERTIME counter) that goes
// off once, `milliseconds` after the server takes the request in, and then tells `target`
// (EventTarget::AlarmWentOff). None (0) where the server has no such clock. The loop still
// only waits for events. Given back by StopAlarm, at once or after it went off.
unsigned long StartAlarm(std::uint32_t milliseconds, EventTarget& target);
void StopAlarm(unsigned long alarm);

// Hands the clipboard's text to a clipboard manager, where one runs, and gives back the
// clipboard's window (x11_clipboard.cpp); once the forms are gone, before the connection
// closes.
void CloseClipboard();

// WM_CLASS of every window of the program: its name, and its class as X resources name
// one (the name with its first letter in capitals).
const std::string& ResourceName();
const std::string& ResourceClass();

drawn::TextService& Text();
// This machine's name, for WM_CLIENT_MACHINE, asked once a connection.
const std::string& HostName();
// Whether the server has the XSync extension, with which live resizes are paced.
bool SyncAvailable();
// What the desktop can do (x11_profile.h), read when the connection opened and again
// whenever the window manager changed since.
const DesktopProfile& Profile();
// Whether sway has failed to answer on this connection (x11_sway.cpp), after which it is
// asked nothing more; false again on the next connection.
bool& SwayGaveUp();
// The program's icon as _NET_WM_ICON holds it, decoded from the embedded pictures once a
// connection.
const std::vector<long>& Icon();

// A client message about `window` to the window manager, through the root: every request,
// and the answer to its ping.
void SendToWindowManager(::Window window, Atom type, std::array<long, 5> data);

// Up to `most` 32-bit items of a property of `type`; empty when the window has none.
std::vector<long> GetLongs(::Window window, Atom property, Atom type, long most);
// Sets a CARDINAL[] or ATOM[] property, or removes it when `count` is 0.
void SetCardinals(::Window window, Atom property, const long* values, int count);
void SetAtoms(::Window window, Atom property, const Atom* values, int count);
// _MOTIF_WM_HINTS: the frame a window of `style` asks the window manager for (MotifHintsFor,
// as the desktop profile has it).
void SetFrameHints(::Window window, const WindowStyle& style);

// Data the program embeds (its form definitions and icon pictures), found by name.
struct EmbeddedResource {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

}  // namespace orv::backend::x11
