#!/usr/bin/python3
# The whole screen as a Wayland compositor shows it, written as a PNG, for tests in the
# sessions of wayland-desktop.sh, where X11 cannot read the rootless XWayland screen:
#   compositor-screenshot.py mutter|kwin OUT.png
# KWin hands out screenshots through its ScreenShot2 D-Bus interface (raw pixels through a
# pipe, allowed to any client with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1). mutter alone has
# no screenshot interface, only screen casts: one frame of a cast of the primary monitor is
# taken through PipeWire with GStreamer. The pointer is left out of both.
import os
import struct
import subprocess
import sys
import threading
import zlib

from gi.repository import Gio, GLib

TIMEOUT_MS = 10000


class Failure(Exception):
    pass


def write_png(path, width, height, rows):
    """Writes 8-bit RGB rows (bytes of width * 3 each) as a PNG."""
    def chunk(name, data):
        body = name + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 1)))
        out.write(chunk(b"IEND", b""))


# QImage formats KWin may send: where each pixel's red, green and blue bytes lie in its four.
QIMAGE_CHANNELS = {
    4: (2, 1, 0),   # RGB32: 0xffRRGGBB, little-endian
    5: (2, 1, 0),   # ARGB32
    6: (2, 1, 0),   # ARGB32_Premultiplied (the screen is opaque)
    16: (0, 1, 2),  # RGBX8888
    17: (0, 1, 2),  # RGBA8888
    18: (0, 1, 2),  # RGBA8888_Premultiplied
}


def rgb_rows(data, width, height, stride, channels):
    for y in range(height):
        pixels = data[y * stride:y * stride + width * 4]
        row = bytearray(width * 3)
        for i, c in enumerate(channels):
            row[i::3] = pixels[c::4]
        yield bytes(row)


def read_all(fd, into):
    with os.fdopen(fd, "rb") as pipe:
        into.append(pipe.read())


def kwin_screenshot(bus, path):
    read_end, write_end = os.pipe()
    received = []
    reader = threading.Thread(target=read_all, args=(read_end, received))
    reader.start()
    fds = Gio.UnixFDList.new()
    index = fds.append(write_end)
    os.close(write_end)
    try:
        reply, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
            GLib.Variant("(a{sv}h)", ({"include-cursor": GLib.Variant("b", False)}, index)),
            GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, TIMEOUT_MS, fds, None)
    finally:
        del fds  # closes KWin's end here, so that the reader sees the end of the data
        reader.join(TIMEOUT_MS / 1000)
    results = reply.unpack()[0]
    kind = results.get("type")
    if kind != "raw":
        raise Failure(f"KWin sent a screenshot of type {kind!r}, not raw pixels")
    width, height, stride, fmt = (results[k] for k in ("width", "height", "stride", "format"))
    if fmt not in QIMAGE_CHANNELS:
        raise Failure(f"KWin sent pixels in image format {fmt}, which this tool does not read")
    data = received[0] if received else b""
    if len(data) < stride * height:
        raise Failure(f"KWin sent {len(data)} bytes for a {width}x{height} screenshot of stride {stride}")
    write_png(path, width, height, rgb_rows(data, width, height, stride, QIMAGE_CHANNELS[fmt]))


def call(bus, path, interface, method, args, reply):
    return bus.call_sync("org.gnome.Mutter.ScreenCast", path, interface, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, TIMEOUT_MS,
                         None).unpack()


def pipewire_node_of_primary_monitor(bus):
    """Starts a cast of the primary monitor; its session and its PipeWire node."""
    cast = "org.gnome.Mutter.ScreenCast"
    session = call(bus, "/org/gnome/Mutter/ScreenCast", cast, "CreateSession", GLib.Variant("(a{sv})", ({},)),
                   "(o)")[0]
    # An empty connector names the primary monitor; cursor mode 0 leaves the pointer out.
    stream = call(bus, session, cast + ".Session", "RecordMonitor",
                  GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)})), "(o)")[0]
    loop = GLib.MainLoop()
    node = []

    def added(_bus, _sender, _path, _interface, _signal, params):
        node.append(params.unpack()[0])
        loop.quit()
    bus.signal_subscribe("org.gnome.Mutter.ScreenCast", cast + ".Stream", "PipeWireStreamAdded", stream, None,
                         Gio.DBusSignalFlags.NONE, added)
    call(bus, session, cast + ".Session", "Start", None, None)
    GLib.timeout_add(TIMEOUT_MS, loop.quit)
    loop.run()
    if not node:
        raise Failure("mutter started the screen cast but announced no PipeWire stream")
    return session, node[0]


def mutter_screenshot(bus, path):
    session, node = pipewire_node_of_primary_monitor(bus)
    try:
        gst = subprocess.run(
            ["gst-launch-1.0", "-q", "pipewiresrc", f"path={node}", "num-buffers=1", "!", "videoconvert", "!",
             "video/x-raw,format=RGB", "!", "pngenc", "!", "filesink", f"location={path}"],
            capture_output=True, text=True, timeout=TIMEOUT_MS / 1000)
    finally:
        call(bus, session, "org.gnome.Mutter.ScreenCast.Session", "Stop", None, None)
    if gst.returncode != 0 or not os.path.getsize(path):
        raise Failure(f"GStreamer took no frame from PipeWire node {node}: {gst.stderr.strip()}")


def main(argv):
    takers = {"kwin": kwin_screenshot, "mutter": mutter_screenshot}
    if len(argv) != 3 or argv[1] not in takers:
        print("usage: compositor-screenshot.py mutter|kwin OUT.png", file=sys.stderr)
        return 2
    try:
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        takers[argv[1]](bus, argv[2])
    except (Failure, GLib.Error, OSError, subprocess.TimeoutExpired) as e:
        print(f"compositor-screenshot: {argv[1]}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
