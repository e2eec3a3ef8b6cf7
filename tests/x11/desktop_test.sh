#!/usr/bin/env bash
# scripts/desktop.sh as a command: the command's exit code comes back, bad settings are
# refused with code 125 and a message naming them, the display is gone afterwards; each
# window manager asked for is the one that runs, with the taskbar out of its work area;
# several monitors lie side by side, the first one primary.
#   desktop_test.sh PATH/TO/desktop.sh
set -u
desktop=$1
failures=0
fail() { echo "desktop_test: $*" >&2; failures=$((failures + 1)); }

# The command notes its display and the desktop's X servers (children of desktop.sh, as
# the command is), which must be gone once desktop.sh has returned.
seen=$(mktemp)
"$desktop" sh -c 'echo "$DISPLAY $(pgrep -d, -P $PPID -x "Xvfb|Xephyr")" >"$1"; xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null && exit 3' sh "$seen"
status=$?
[ $status -eq 3 ] || fail "the command's exit code 3 came back as $status"
read -r shown servers <"$seen"
[ -n "${shown:-}" ] || fail "the command was run without a DISPLAY"
[ -n "${servers:-}" ] || fail "no Xvfb was found beside the command"
gone() {  # gone WHAT PIDS: none of the comma-separated processes still runs (the dead wait for a reaper)
  local p
  for p in ${2//,/ }; do
    if ps -o stat= -p "$p" 2>/dev/null | grep -qv '^Z'; then fail "$1 $p outlived the run"; fi
  done
}
gone "the X server of $shown" "${servers:-}"

refused() {  # refused SETTING=VALUE WORDS...: code 125 and a message with each of the words
  local message status word
  message=$(env "$1" "$desktop" true 2>&1)
  status=$?
  [ $status -eq 125 ] || fail "$1 gave exit code $status, not 125"
  shift
  for word in "$@"; do [[ $message == *"$word"* ]] || fail "the refusal said '$message', without '$word'"; done
}
refused ORV_TASKBAR=middle:3 ORV_TASKBAR middle
refused ORV_WM=twm ORV_WM twm
refused ORV_MONITORS=1920x1080,wide ORV_MONITORS wide

# Each window manager, by the name it gives itself on the root, with the work area it
# publishes spared the taskbar, and gone with its helpers afterwards.
for wm in openbox:Openbox xfwm4:Xfwm4 mutter:Mutter kwin:KWin metacity:Metacity fluxbox:Fluxbox icewm:IceWM; do
  ORV_WM=${wm%%:*} "$desktop" sh -c '
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK | sed -n "s/.*window id # //p")
    xprop -id "$check" _NET_WM_NAME | sed -n "s/.*= \"\(.*\)\"/\1/p"
    xprop -root _NET_WORKAREA _GTK_WORKAREAS_D0 | sed -n "s/.*(CARDINAL) = \([0-9, ]*\)/\1/p" | cut -d, -f1-4
    # The window manager leads a session of its own beside the command.
    leader=$(ps -o pid=,sid= --ppid $PPID | awk "\$1 == \$2 { print \$1 }")
    pgrep -d, -g "$leader"
  ' >"$seen" 2>/dev/null
  status=$?
  mapfile -t said <"$seen"
  [ $status -eq 0 ] || fail "ORV_WM=${wm%%:*}: the desktop gave exit code $status"
  [[ ${said[0]:-} == "${wm#*:}"* ]] || fail "ORV_WM=${wm%%:*} ran a window manager named '${said[0]:-}'"
  areas=("${said[@]:1:${#said[@]}-2}")
  [ ${#areas[@]} -gt 0 ] || fail "ORV_WM=${wm%%:*} published no work area"
  for area in "${areas[@]}"; do
    [ "$area" = "0, 0, 1920, 1040" ] || fail "ORV_WM=${wm%%:*} published the work area $area, not 0, 0, 1920, 1040"
  done
  gone "a process of ORV_WM=${wm%%:*}" "${said[-1]:-}"
done

# Two monitors: Xinerama's heads side by side on one root, the first at 0,0, and both
# servers gone afterwards.
ORV_MONITORS=1920x1080,1600x900 "$desktop" sh -c '
  xdpyinfo | sed -n "s/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p"
  xdpyinfo -ext XINERAMA | sed -n "s/^ *head #[0-9]*: //p"
  pgrep -d, -P $PPID -x "Xvfb|Xephyr"' >"$seen"
mapfile -t said <"$seen"
[ "${said[*]:0:3}" = "3520x1080 1920x1080 @ 0,0 1600x900 @ 1920,0" ] ||
  fail "two monitors gave the root and heads '${said[*]:0:3}', not 3520x1080, 1920x1080 @ 0,0, 1600x900 @ 1920,0"
gone "an X server of the two monitors" "${said[3]:-}"

rm -f "$seen"
[ $failures -eq 0 ] && echo "desktop_test: every check held"
