// A small clipboard manager of the freedesktop protocol, for desktops whose window manager
// keeps no clipboard itself (openbox): it owns CLIPBOARD_MANAGER, and when a program about
// to end asks it to convert SAVE_TARGETS, it reads each target the program lists (or that
// TARGETS names, where it lists none) from the CLIPBOARD owner, answers the program, then
// owns CLIPBOARD itself and serves what it saved, until it is killed. It writes nothing
// unless it fails: then a line on standard error and exit code 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/properties.h"

namespace {

using orv::x11::Property;
using orv::x11::read_property;

constexpr std::chrono::milliseconds kConversionTimeout{2000};

class Manager {
public:
    explicit Manager(Display* d) : d_(d) {
        window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d_, window_, PropertyChangeMask);
        clipboard_ = atom("CLIPBOARD");
        manager_ = atom("CLIPBOARD_MANAGER");
        save_targets_ = atom("SAVE_TARGETS");
        targets_ = atom("TARGETS");
        incoming_ = atom("ORV_MANAGER_INCOMING");
    }

    bool TakeManagerSelection() {
        XSetSelectionOwner(d_, manager_, window_, CurrentTime);
        return XGetSelectionOwner(d_, manager_) == window_;
    }

    void Run() {
        for (;;) {
            XEvent e;
            XNextEvent(d_, &e);
            if (e.type == SelectionRequest) Answer(e.xselectionrequest);
        }
    }

private:
    Atom atom(const char* name) const { return XInternAtom(d_, name, False); }

    // CLIPBOARD converted to `target` by its owner into our window, waited for.
    std::optional<Property> Fetch(Atom target, Time time) {
        XConvertSelection(d_, clipboard_, target, incoming_, window_, time);
        XFlush(d_);
        const auto deadline = std::chrono::steady_clock::now() + kConversionTimeout;
        for (;;) {
            while (XPending(d_) > 0) {
                XEvent e;
                XNextEvent(d_, &e);
                if (e.type == SelectionNotify && e.xselection.target == target)
                    return e.xselection.property == None ? std::nullopt : read_property(d_, window_, incoming_, true);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{ConnectionNumber(d_), POLLIN, 0};
            poll(&p, 1, int(left.count()) + 1);
        }
    }

    static std::vector<Atom> Atoms(const std::optional<Property>& p) {
        std::vector<Atom> atoms;
        if (p)
            for (long item : p->longs()) atoms.push_back(Atom(item));
        return atoms;
    }

    void Save(const XSelectionRequestEvent& r) {
        std::vector<Atom> wanted = Atoms(r.property != None ? read_property(d_, r.requestor, r.property, true) : std::nullopt);
        if (wanted.empty()) wanted = Atoms(Fetch(targets_, r.time));
        saved_.clear();
        for (Atom target : wanted)
            if (target != targets_ && target != save_targets_)
                if (std::optional<Property> p = Fetch(target, r.time)) saved_[target] = *p;
        XSetSelectionOwner(d_, clipboard_, window_, CurrentTime);
    }

    void Write(const XSelectionRequestEvent& r, Atom property, const Property& p) {
        XChangeProperty(d_, r.requestor, property, p.type, p.format, PropModeReplace, p.data.data(), int(p.count));
    }

    void Answer(const XSelectionRequestEvent& r) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        const Atom property = r.property != None ? r.property : r.target;
        if (r.selection == manager_ && r.target == save_targets_) {
            Save(r);
            reply.property = property;
        } else if (r.selection == clipboard_ && r.target == targets_) {
            std::vector<long> targets{long(targets_)};
            for (const auto& [target, s] : saved_) targets.push_back(long(target));
            XChangeProperty(d_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets.data()), int(targets.size()));
            reply.property = property;
        } else if (const auto it = saved_.find(r.target); r.selection == clipboard_ && it != saved_.end()) {
            Write(r, property, it->second);
            reply.property = property;
        }
        XSendEvent(d_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(d_);
    }

    Display* d_;
    Window window_ = 0;
    Atom clipboard_, manager_, save_targets_, targets_, incoming_;
    std::map<Atom, Property> saved_;
};

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "orv_clipboard_manager: cannot open the display\n");
        return 1;
    }
    Manager manager(d);
    if (!manager.TakeManagerSelection()) {
        std::fprintf(stderr, "orv_clipboard_manager: cannot own CLIPBOARD_MANAGER\n");
        return 1;
    }
    manager.Run();
}
