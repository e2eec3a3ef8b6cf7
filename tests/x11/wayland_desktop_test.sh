#!/usr/bin/env bash
# scripts/wayland-desktop.sh as a command, under one compositor: the command runs on
# XWayland at the size asked for, its exit code comes back, the session's screenshot
# command writes a PNG of the whole screen, the compositor is gone afterwards, and a bad
# compositor or size is refused with code 125 and a message naming it.
#   wayland_desktop_test.sh PATH/TO/wayland-desktop.sh mutter|kwin
set -u
session=$1 compositor=$2
failures=0
fail() { echo "wayland_desktop_test: $compositor: $*" >&2; failures=$((failures + 1)); }

# The command notes its display, the screen's size, the compositor (the parent of the
# stage that runs it) and the size of the screenshot's PNG (from its header).
seen=$(mktemp) shot=$(mktemp --suffix=.png)
ORV_SCREEN=1280x720 "$session" "$compositor" sh -c '
  size=$(xdpyinfo | sed -n "s/.*dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p")
  $ORV_SCREENSHOT_COMMAND "$2" || exit 4
  png=$(od -An -tx1 -j12 -N12 "$2" | tr -d " \n")
  server=$(ps -o ppid= -p $PPID)
  echo "$DISPLAY $size $server $(ps -o comm= -p $server) $png" >"$1"
  exit 3' sh "$seen" "$shot"
status=$?
[ $status -eq 3 ] || fail "the command's exit code 3 came back as $status"
read -r display size server name png <"$seen"
rm -f "$seen" "$shot"
[ -n "${display:-}" ] || fail "the command was run without a DISPLAY"
[ "${size:-}" = 1280x720 ] || fail "XWayland's screen is ${size:-unknown}, not 1280x720"
# IHDR, then the width and height as 32-bit big-endian numbers: 1280 and 720.
[ "${png:-}" = 4948445200000500000002d0 ] || fail "the screenshot is not a 1280x720 PNG (header ${png:-none})"
case ${name:-} in mutter|kwin_wayland) ;; *) fail "the command's stage was started by '${name:-nothing}', not the compositor" ;; esac
if [ -n "${server:-}" ] && kill -0 "$server" 2>/dev/null; then fail "the compositor (pid $server) outlived the run"; fi

message=$(ORV_COMPOSITOR_SESSION=weston "$session" true 2>&1)
status=$?
[ $status -eq 125 ] || fail "ORV_COMPOSITOR_SESSION=weston gave exit code $status, not 125"
[[ $message == *"ORV_COMPOSITOR_SESSION"*"weston"* ]] || fail "ORV_COMPOSITOR_SESSION=weston gave the message '$message'"
message=$(ORV_SCREEN=wide "$session" "$compositor" true 2>&1)
status=$?
[ $status -eq 125 ] || fail "ORV_SCREEN=wide gave exit code $status, not 125"
[[ $message == *"ORV_SCREEN"*"wide"* ]] || fail "ORV_SCREEN=wide gave the message '$message'"

[ $failures -eq 0 ] && echo "wayland_desktop_test: $compositor: every check held"
