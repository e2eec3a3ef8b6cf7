// X11 backend: the clipboard. The program owns the CLIPBOARD selection through an unmapped
// window of its own and serves its text to every client that asks (ICCCM): as UTF8_STRING,
// STRING (Latin-1) and TEXT, and the TARGETS, MULTIPLE and TIMESTAMP an owner must answer.
// Each request is answered at once, however malformed, and nothing waits for the client
// that made it. At the close, where a clipboard manager owns CLIPBOARD_MANAGER, the text is
// handed to it with SAVE_TARGETS (the freedesktop clipboard manager protocol), waiting a
// short while for its answer, so that the text outlives the program. The owner's window
// exists from the first copy until the connection closes, made again at the next copy where
// another client destroyed it. Every wait has a deadline, whatever arrives meanwhile.
#include <poll.h>

#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The toolkit's headers before Xlib's, whose macros would clash with them.
#include "Backend.h"
#include "x11/x11_backend.h"
#include "x11/x11_selection.h"

#include <X11/Xatom.h>

namespace orv::backend {

namespace x11 {
namespace {

// How long the close waits for a clipboard manager to take the text.
constexpr std::chrono::milliseconds kHandOverTimeout{2000};
// How long a copy waits for the server's time; without it the ownership is taken "now".
constexpr std::chrono::milliseconds kServerTimeTimeout{1000};
// The most 32-bit items of a MULTIPLE request's list read: far more pairs than the targets
// there are to ask for.
constexpr long kMostMultipleItems = 256;

struct ClipboardAtoms {
    Atom clipboard, targets, multiple, timestamp, text, atom_pair, clipboard_manager, save_targets;
};

ClipboardAtoms InternClipboardAtoms(Display* display) {
    const char* names[] = {"CLIPBOARD", "TARGETS", "MULTIPLE", "TIMESTAMP", "TEXT", "ATOM_PAIR", "CLIPBOARD_MANAGER",
                           "SAVE_TARGETS"};
    Atom atoms[std::size(names)] = {};
    if (!XInternAtoms(display, const_cast<char**>(names), int(std::size(names)), False, atoms))
        throw Error("cannot intern the X atoms the clipboard needs");
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7]};
}

class ClipboardOwner final : public EventTarget {
public:
    ClipboardOwner();
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // Owns CLIPBOARD with `text`, or throws where the server gave it to no one.
    void Take(const std::string& text);
    // Hands the text to the clipboard manager, where one runs and the program still owns it.
    void HandOver();

    void Handle(const XEvent& event) override;
    void PaintIfNeeded() override {}
    void FollowDensity(int) override {}

private:
    // The window that owns the selection, made again where another client destroyed it.
    void MakeWindow();
    // The server's time now: the stamp of a zero-length change to a property of the window;
    // CurrentTime where none comes in time.
    Time ServerTime();
    // Waits until the server has sent something or `deadline` has passed; false once it has.
    bool AwaitServer(std::chrono::steady_clock::time_point deadline) const;
    void Answer(const XSelectionRequestEvent& request);
    // Writes the text, or what `target` asks about it, into `property` of the requestor's
    // window; false when refused. A MULTIPLE request's own pairs never ask for MULTIPLE.
    bool Convert(::Window requestor, Atom target, Atom property, bool within_multiple);
    bool ConvertMultiple(::Window requestor, Atom property);
    void Write(::Window requestor, Atom property, Atom type, int format, const void* data, int count);
    void WaitForManager();

    Display* display_;
    ClipboardAtoms atoms_;
    ::Window window_ = 0;
    std::string text_;
    Time owned_since_ = CurrentTime;
    bool owned_ = false;
};

ClipboardOwner* clipboard_owner = nullptr;  // from the first copy until the close

ClipboardOwner::ClipboardOwner() : display_(Connection()), atoms_(InternClipboardAtoms(display_)) { MakeWindow(); }

ClipboardOwner::~ClipboardOwner() {
    if (!window_) return;
    Unregister(window_);
    XDestroyWindow(display_, window_);
}

// Its destruction is heard (StructureNotifyMask): any client may destroy any window.
void ClipboardOwner::MakeWindow() {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask | StructureNotifyMask;
    ErrorTrap trap;
    window_ = XCreateWindow(display_, Root(), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    trap.Check("cannot create the window that holds the clipboard");
    Register(window_, *this);
}

// Waited for with a deadline, taking only the notice looked for, or the window's
// destruction, from the queue: the rest is the loop's.
Time ClipboardOwner::ServerTime() {
    XChangeProperty(display_, window_, atoms_.timestamp, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XFlush(display_);
    const auto deadline = std::chrono::steady_clock::now() + kServerTimeTimeout;
    const auto notice = [](Display*, XEvent* e, XPointer self) -> Bool {
        const auto* owner = reinterpret_cast<const ClipboardOwner*>(self);
        return e->xany.window == owner->window_ &&
               ((e->type == PropertyNotify && e->xproperty.atom == owner->atoms_.timestamp) || e->type == DestroyNotify);
    };
    do {
        XEvent event;
        if (XCheckIfEvent(display_, &event, notice, reinterpret_cast<XPointer>(this))) {
            if (event.type == PropertyNotify) return event.xproperty.time;
            Handle(event);
            return CurrentTime;
        }
    } while (AwaitServer(deadline));
    return CurrentTime;
}

bool ClipboardOwner::AwaitServer(std::chrono::steady_clock::time_point deadline) const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    poll(&connection, 1, int(left.count()) + 1);
    return true;
}

void ClipboardOwner::Take(const std::string& text) {
    if (!window_) MakeWindow();
    const Time time = ServerTime();
    if (!window_) MakeWindow();  // destroyed meanwhile
    XSetSelectionOwner(display_, atoms_.clipboard, window_, time);
    if (XGetSelectionOwner(display_, atoms_.clipboard) != window_)
        throw Error("cannot take the X clipboard (CLIPBOARD): the server gave it to no one");
    text_ = text;
    owned_since_ = time;
    owned_ = true;
}

void ClipboardOwner::Handle(const XEvent& event) {
    if (event.type == DestroyNotify && event.xdestroywindow.window == window_) {
        // Another client destroyed the window, and the server gave the selection up with it.
        Unregister(std::exchange(window_, 0));
        owned_ = false;
        text_.clear();
    } else if (event.type == SelectionRequest) {
        Answer(event.xselectionrequest);
    } else if (event.type == SelectionClear && event.xselectionclear.selection == atoms_.clipboard &&
               AtOrAfter(std::uint32_t(event.xselectionclear.time), std::uint32_t(owned_since_))) {
        owned_ = false;  // another client's now; a clear older than the ownership is for one before it
        text_.clear();
    }
}

// The answer goes to the requestor whatever becomes of the request; an obsolete client that
// names no property gets the target's name as its property, as ICCCM allows.
void ClipboardOwner::Answer(const XSelectionRequestEvent& request) {
    ErrorsNotWaitedFor gone(Expected::SelectionRequestorGone);
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display_;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    const Atom property = request.property != None ? request.property : request.target;
    const bool ours = owned_ && request.selection == atoms_.clipboard && request.owner == window_ &&
                      AtOrAfter(std::uint32_t(request.time), std::uint32_t(owned_since_));
    if (ours && Convert(request.requestor, request.target, property, false)) reply.property = property;
    XEvent event{};
    event.xselection = reply;
    XSendEvent(display_, request.requestor, False, NoEventMask, &event);
}

bool ClipboardOwner::Convert(::Window requestor, Atom target, Atom property, bool within_multiple) {
    const Atom utf8 = GetAtoms().utf8_string;
    const std::optional<std::string> latin1 = Latin1FromUtf8(text_);
    if (target == atoms_.targets) {
        const Atom targets[] = {atoms_.targets, atoms_.multiple, atoms_.timestamp, utf8, XA_STRING, atoms_.text};
        Write(requestor, property, XA_ATOM, 32, targets, int(std::size(targets)));
    } else if (target == atoms_.timestamp) {
        const long time = long(owned_since_);
        Write(requestor, property, XA_INTEGER, 32, &time, 1);
    } else if (target == utf8 || (target == atoms_.text && !latin1)) {
        Write(requestor, property, utf8, 8, text_.data(), int(text_.size()));
    } else if ((target == XA_STRING || target == atoms_.text) && latin1) {
        Write(requestor, property, XA_STRING, 8, latin1->data(), int(latin1->size()));
    } else if (target == atoms_.multiple && !within_multiple) {
        return ConvertMultiple(requestor, property);
    } else {
        return false;
    }
    return true;
}

// The requestor's property holds its pairs of target and property (ATOM_PAIR, or ATOM as
// some clients write it); each is converted, and the pairs go back with None for the
// refused ones.
bool ClipboardOwner::ConvertMultiple(::Window requestor, Atom property) {
    std::vector<long> pairs = GetLongs(requestor, property, atoms_.atom_pair, kMostMultipleItems);
    Atom type = atoms_.atom_pair;
    if (pairs.empty()) pairs = GetLongs(requestor, property, type = XA_ATOM, kMostMultipleItems);
    if (pairs.size() < 2) return false;
    const std::vector<long> answer = AnswerPairs(pairs, [&](long target, long pair_property) {
        return Convert(requestor, Atom(target), Atom(pair_property), true);
    });
    Write(requestor, property, type, 32, answer.data(), int(answer.size()));
    return true;
}

void ClipboardOwner::Write(::Window requestor, Atom property, Atom type, int format, const void* data, int count) {
    XChangeProperty(display_, requestor, property, type, format, PropModeReplace,
                    static_cast<const unsigned char*>(data), count);
}

// Where a clipboard manager runs, it is asked to save the text's targets; it asks for them
// in turn, and says when it is done, or the wait ends.
void ClipboardOwner::HandOver() {
    if (!owned_ || !window_ || XGetSelectionOwner(display_, atoms_.clipboard) != window_ ||
        XGetSelectionOwner(display_, atoms_.clipboard_manager) == None)
        return;
    const Time time = ServerTime();
    const Atom saved[] = {GetAtoms().utf8_string, XA_STRING, atoms_.text};
    XChangeProperty(display_, window_, atoms_.save_targets, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(saved), int(std::size(saved)));
    XConvertSelection(display_, atoms_.clipboard_manager, atoms_.save_targets, atoms_.save_targets, window_, time);
    WaitForManager();
}

// Only the clipboard's own events matter now: the forms are gone.
void ClipboardOwner::WaitForManager() {
    const auto deadline = std::chrono::steady_clock::now() + kHandOverTimeout;
    do {
        // The deadline holds however many events come: a flood of requests ends the wait too.
        while (XPending(display_) > 0 && std::chrono::steady_clock::now() < deadline) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.xany.window != window_) continue;
            if (event.type == SelectionNotify && event.xselection.selection == atoms_.clipboard_manager) return;
            Handle(event);
            if (!window_) return;
        }
    } while (AwaitServer(deadline));
}

}  // namespace

void CloseClipboard() {
    if (!clipboard_owner) return;
    Guarded([] { clipboard_owner->HandOver(); });
    delete std::exchange(clipboard_owner, nullptr);
}

}  // namespace x11

void SetClipboardText(const std::string& text) {
    if (!x11::clipboard_owner) x11::clipboard_owner = new x11::ClipboardOwner;
    x11::clipboard_owner->Take(text);
}

}  // namespace orv::backend
