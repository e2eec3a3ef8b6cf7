// A window manager that lists _NET_WM_MOVERESIZE and carries out none of it, for the tests
// on a desktop without a real one: it names itself through _NET_SUPPORTING_WM_CHECK, lists
// the request in _NET_SUPPORTED, tells every new top-level window that it has no frame
// (_NET_FRAME_EXTENTS of zeros), and runs the command it is given meanwhile; it ends with the
// command's exit code, taking its names off the root.
//   refusing_manager COMMAND [ARGUMENTS...]
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void set_window(Display* d, Window on, Atom name, Window value) {
    XChangeProperty(d, on, name, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
}

// Lists the request on the root and names itself there, as a window manager does.
Window claim(Display* d) {
    const Window root = DefaultRootWindow(d);
    const Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom check_atom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    set_window(d, check, check_atom, check);
    const char name[] = "refusing-manager";
    XChangeProperty(d, check, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(name), int(std::strlen(name)));
    const Atom supported[] = {XInternAtom(d, "_NET_WM_MOVERESIZE", False), check_atom};
    XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 2);
    set_window(d, root, check_atom, check);
    XSync(d, False);
    return check;
}

void withdraw(Display* d, Window check) {
    const Window root = DefaultRootWindow(d);
    XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False));
    XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False));
    XDestroyWindow(d, check);
    XSync(d, False);
}

// Zero extents on each window made on the root, as a window manager that frames nothing.
void answer_new_windows(Display* d) {
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != CreateNotify) continue;
        const long none[4] = {0, 0, 0, 0};
        XChangeProperty(d, e.xcreatewindow.window, extents, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(none), 4);
    }
    XFlush(d);
}

// A window gone before its extents were set is no fault of anyone's.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// Runs the command, answering new windows until it ends; its exit code.
int run(Display* d, char** command) {
    const pid_t child = fork();
    if (child < 0) {
        std::perror("refusing_manager: fork");
        return 1;
    }
    if (child == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    int status = 0;
    for (;;) {
        answer_new_windows(d);
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) return 1;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, 50);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    XSetErrorHandler(ignore_error);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    const Window check = claim(d);
    const int result = run(d, argv + 1);
    withdraw(d, check);
    XCloseDisplay(d);
    return result;
}
