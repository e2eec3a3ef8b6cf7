#!/usr/bin/env bash
# scripts/desktop.sh as a command: the command's exit code comes back, a bad taskbar is
# refused with code 125 and a message naming it, and the display is gone afterwards.
#   desktop_test.sh PATH/TO/desktop.sh
set -u
desktop=$1
failures=0
fail() { echo "desktop_test: $*" >&2; failures=$((failures + 1)); }

# The command notes its display and the desktop's X server (a child of desktop.sh, as
# the command is), which must be gone once desktop.sh has returned.
seen=$(mktemp)
"$desktop" sh -c 'echo "$DISPLAY $(pgrep -P $PPID -x Xvfb)" >"$1"; xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null && exit 3' sh "$seen"
status=$?
[ $status -eq 3 ] || fail "the command's exit code 3 came back as $status"
read -r shown server <"$seen"
rm -f "$seen"
[ -n "${shown:-}" ] || fail "the command was run without a DISPLAY"
[ -n "${server:-}" ] || fail "no Xvfb was found beside the command"
if [ -n "${server:-}" ] && kill -0 "$server" 2>/dev/null; then fail "the X server of $shown outlived the run"; fi

message=$(ORV_TASKBAR=middle:3 "$desktop" true 2>&1)
status=$?
[ $status -eq 125 ] || fail "a bad ORV_TASKBAR gave exit code $status, not 125"
[[ $message == *"ORV_TASKBAR"*"middle"* ]] || fail "a bad ORV_TASKBAR gave the message '$message'"

[ $failures -eq 0 ] && echo "desktop_test: every check held"
