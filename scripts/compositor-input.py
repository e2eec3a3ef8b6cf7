#!/usr/bin/python3
# Drives a Wayland compositor's own pointer for tests in the sessions of wayland-desktop.sh,
# where XTEST moves only XWayland's pointer and the compositor's frames, moves and resizes
# follow its own:
#   compositor-input.py mutter
# reads one request a line on standard input and answers each with "ok" once the compositor
# has taken it, or "error: WHY":
#   move X Y      the pointer to X,Y on the screen
#   press N       X button N (1 left, 2 middle, 3 right) down
#   release N     and up
# mutter takes input through a remote desktop session; absolute motion is given within a
# screen cast of the primary monitor that belongs to that session.
import sys

from gi.repository import Gio, GLib

TIMEOUT_MS = 10000
# X button numbers as the Linux input codes the compositor takes (BTN_LEFT, ...).
BUTTON_CODES = {1: 0x110, 2: 0x112, 3: 0x111}


class MutterPointer:
    REMOTE = "org.gnome.Mutter.RemoteDesktop"
    CAST = "org.gnome.Mutter.ScreenCast"

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.session = self.call(self.REMOTE, "/org/gnome/Mutter/RemoteDesktop", self.REMOTE, "CreateSession",
                                 None, "(o)")[0]
        session_id = self.call(self.REMOTE, self.session, "org.freedesktop.DBus.Properties", "Get",
                               GLib.Variant("(ss)", (self.REMOTE + ".Session", "SessionId")), "(v)")[0]
        cast = self.call(self.CAST, "/org/gnome/Mutter/ScreenCast", self.CAST, "CreateSession",
                         GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)),
                         "(o)")[0]
        self.stream = self.call(self.CAST, cast, self.CAST + ".Session", "RecordMonitor",
                                GLib.Variant("(sa{sv})", ("", {})), "(o)")[0]
        self.remote("Start", None)

    def call(self, name, path, interface, method, args, reply):
        return self.bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                                  Gio.DBusCallFlags.NONE, TIMEOUT_MS, None).unpack()

    def remote(self, method, args):
        self.call(self.REMOTE, self.session, self.REMOTE + ".Session", method, args, None)

    def move(self, x, y):
        self.remote("NotifyPointerMotionAbsolute", GLib.Variant("(sdd)", (self.stream, float(x), float(y))))

    def button(self, number, down):
        self.remote("NotifyPointerButton", GLib.Variant("(ib)", (BUTTON_CODES[number], down)))


def serve(pointer, requests, answers):
    for line in requests:
        words = line.split()
        try:
            if len(words) == 3 and words[0] == "move":
                pointer.move(int(words[1]), int(words[2]))
            elif len(words) == 2 and words[0] in ("press", "release") and int(words[1]) in BUTTON_CODES:
                pointer.button(int(words[1]), words[0] == "press")
            else:
                raise ValueError(f"not a request: {line.strip()!r}")
            answers.write("ok\n")
        except (ValueError, GLib.Error) as e:
            answers.write(f"error: {e}\n")
        answers.flush()


def main(argv):
    if len(argv) != 2 or argv[1] != "mutter":
        print("usage: compositor-input.py mutter", file=sys.stderr)
        return 2
    try:
        pointer = MutterPointer()
    except GLib.Error as e:
        print(f"compositor-input: mutter: {e}", file=sys.stderr)
        return 1
    serve(pointer, sys.stdin, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
