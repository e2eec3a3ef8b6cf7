#!/usr/bin/python3
# Drives a Wayland compositor's own pointer for tests in the sessions of wayland-desktop.sh,
# where XTEST moves only XWayland's pointer and the compositor's frames, moves and resizes
# follow its own:
#   compositor-input.py mutter|kwin
# reads one request a line on standard input and answers each with "ok" once the compositor
# has taken it, or "error: WHY":
#   move X Y      the pointer to X,Y on the screen
#   press N       X button N (1 left, 2 middle, 3 right) down
#   release N     and up
#   click N       down and up at once, as a quick click; the compositor takes both before
#                 it can hear from any X client in between
# mutter takes input through a remote desktop session; absolute motion is given within a
# screen cast of the primary monitor that belongs to that session. KWin takes it through its
# fake-input Wayland protocol (offered to any client with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1),
# spoken here on the Wayland socket itself, which needs no library for so few requests.
import os
import socket
import struct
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

    def click(self, number):
        self.button(number, True)
        self.button(number, False)


class WaylandConnection:
    """The Wayland wire protocol, as far as binding a global and sending requests goes."""
    DISPLAY = 1  # the wl_display object

    def __init__(self):
        runtime, name = os.environ.get("XDG_RUNTIME_DIR", ""), os.environ.get("WAYLAND_DISPLAY", "")
        if not name:
            raise ConnectionError("WAYLAND_DISPLAY is not set")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(name if name.startswith("/") else os.path.join(runtime, name))
        self.next_id = 2
        self.received = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def send(self, obj, opcode, args=b""):
        self.sock.sendall(struct.pack("<II", obj, (8 + len(args)) << 16 | opcode) + args)

    def events(self):
        """Reads what the compositor has sent until a sync's answer: (object, opcode, body)."""
        callback = self.new_id()
        self.send(self.DISPLAY, 0, struct.pack("<I", callback))  # wl_display.sync
        while True:
            while len(self.received) < 8 or len(self.received) < struct.unpack_from("<I", self.received, 4)[0] >> 16:
                more = self.sock.recv(65536)
                if not more:
                    raise ConnectionError("the compositor closed the connection")
                self.received += more
            obj, size_opcode = struct.unpack_from("<II", self.received)
            size = size_opcode >> 16
            body, self.received = self.received[8:size], self.received[size:]
            if obj == self.DISPLAY and size_opcode & 0xFFFF == 0:  # wl_display.error
                code = struct.unpack_from("<I", body, 4)[0]
                message = body[12:].rstrip(b"\0").decode()
                raise ConnectionError(f"Wayland error {code}: {message}")
            if obj == callback:
                return
            yield obj, size_opcode & 0xFFFF, body

    def bind(self, interface, version):
        registry = self.new_id()
        self.send(self.DISPLAY, 1, struct.pack("<I", registry))  # wl_display.get_registry
        offered = None
        for obj, opcode, body in list(self.events()):
            if obj == registry and opcode == 0:  # wl_registry.global: name, interface, version
                name, length = struct.unpack_from("<II", body)
                if body[8:8 + length - 1].decode() == interface:
                    offered = (name, struct.unpack_from("<I", body, 8 + length + (-length % 4))[0])
        if offered is None:
            raise ConnectionError(f"the compositor offers no {interface}")
        bound = self.new_id()
        self.send(registry, 0, struct.pack("<I", offered[0]) + self.string(interface) +
                  struct.pack("<II", min(version, offered[1]), bound))  # wl_registry.bind
        return bound

    def roundtrip(self):
        for _ in self.events():
            pass


class KWinPointer:
    AUTHENTICATE, BUTTON, MOTION_ABSOLUTE = 0, 2, 9  # org_kde_kwin_fake_input requests

    def __init__(self):
        self.wayland = WaylandConnection()
        self.input = self.wayland.bind("org_kde_kwin_fake_input", 4)
        self.wayland.send(self.input, self.AUTHENTICATE,
                          self.wayland.string("orvanthelix tests") + self.wayland.string("driving the pointer"))
        self.wayland.roundtrip()

    def move(self, x, y):
        self.wayland.send(self.input, self.MOTION_ABSOLUTE, struct.pack("<ii", x * 256, y * 256))
        self.wayland.roundtrip()

    def send_button(self, number, down):
        self.wayland.send(self.input, self.BUTTON, struct.pack("<II", BUTTON_CODES[number], 1 if down else 0))

    def button(self, number, down):
        self.send_button(number, down)
        self.wayland.roundtrip()

    def click(self, number):
        self.send_button(number, True)
        self.send_button(number, False)
        self.wayland.roundtrip()


def serve(pointer, requests, answers):
    for line in requests:
        words = line.split()
        try:
            if len(words) == 3 and words[0] == "move":
                pointer.move(int(words[1]), int(words[2]))
            elif len(words) == 2 and words[0] in ("press", "release") and int(words[1]) in BUTTON_CODES:
                pointer.button(int(words[1]), words[0] == "press")
            elif len(words) == 2 and words[0] == "click" and int(words[1]) in BUTTON_CODES:
                pointer.click(int(words[1]))
            else:
                raise ValueError(f"not a request: {line.strip()!r}")
            answers.write("ok\n")
        except (ValueError, GLib.Error, OSError) as e:
            answers.write(f"error: {e}\n")
        answers.flush()


def main(argv):
    pointers = {"mutter": MutterPointer, "kwin": KWinPointer}
    if len(argv) != 2 or argv[1] not in pointers:
        print("usage: compositor-input.py mutter|kwin", file=sys.stderr)
        return 2
    try:
        pointer = pointers[argv[1]]()
    except (GLib.Error, OSError) as e:
        print(f"compositor-input: {argv[1]}: {e}", file=sys.stderr)
        return 1
    serve(pointer, sys.stdin, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
