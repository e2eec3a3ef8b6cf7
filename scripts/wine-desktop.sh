#!/usr/bin/env bash
# Runs one command, normally a Windows program under Wine, on a private desktop: its own
# Xvfb display, openbox, a window whose strut plays the taskbar and, when asked, a
# compositor. The Wine session is ended afterwards, because Wine caches the work area for
# the life of its wineserver.
#   wine-desktop.sh [--arch=win32|win64] COMMAND...   (default win32)
#   ORV_SCREEN      screen size, WxH                      (default 1920x1080)
#   ORV_TASKBAR     edge:thickness, or "none"              (default bottom:40)
#   ORV_COMPOSITOR  1 to run picom (xrender), so that window opacity shows on the screen
#   ORV_PPI         the screen density Wine reports, in pixels per inch (default 96)
#   WINEPREFIX      the Wine prefix, made here when missing (default build/ARCH/wineprefix)
# A .exe given as the command is run with the Wine of that architecture; the command's
# exit code is returned.
set -u
here=$(cd "$(dirname "$0")" && pwd)
arch=win32
case ${1:-} in --arch=*) arch=${1#--arch=}; shift ;; esac
screen=${ORV_SCREEN:-1920x1080}
taskbar=${ORV_TASKBAR:-bottom:40}
# shellcheck source=host.sh
. "$here/host.sh"
orv_use_wine "$arch" "$here/../build/$arch" || exit 125
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
pids=()
cleanup() {
  wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

die() { echo "wine-desktop: $*" >&2; exit 125; }
wait_for() {  # wait_for SECONDS COMMAND...: polls until the command succeeds
  local until=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do [ $SECONDS -lt $until ] || return 1; sleep 0.1; done
}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  ( flock 9; [ -f "$WINEPREFIX/system.reg" ] || { DISPLAY= "$ORV_WINE" wineboot -i >/dev/null 2>&1; wineserver -w; } ) 9>"$WINEPREFIX.lock" \
    || die "cannot make the Wine prefix $WINEPREFIX"
fi

# The density lives in the prefix's registry; it is set before every run that needs
# another one than the prefix has, so a run that was killed leaves nothing behind.
ppi=${ORV_PPI:-96}
[[ $ppi =~ ^[1-9][0-9]*$ ]] || die "ORV_PPI must be a positive number of pixels per inch, not '$ppi'"
prefix_ppi=$(sed -n '/^\[Control Panel\\\\Desktop\]/,/^\[/ s/^"LogPixels"=dword:\([0-9a-f]*\)$/\1/p' \
             "$WINEPREFIX/user.reg")
if [ $((16#${prefix_ppi:-60})) != "$ppi" ]; then
  DISPLAY= "$ORV_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$ppi" /f >/dev/null 2>&1 &&
    wineserver -w || die "cannot set the density of $WINEPREFIX to $ppi"
fi

width=${screen%x*} height=${screen#*x}
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
wait_for 10 test -s "$work/display" || die "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || die "openbox did not start"

if [ "${ORV_COMPOSITOR:-0}" = 1 ]; then
  picom --backend xrender --no-fading-openclose >/dev/null 2>&1 &
  pids+=($!)
  # picom owns the compositing selection through a window named after itself.
  wait_for 10 xwininfo -name picom || die "picom did not start"
fi

if [ "$taskbar" != none ]; then
  edge=${taskbar%:*} size=${taskbar#*:}
  case $edge in
    bottom) geometry=${width}x${size}+0+$((height - size)); strut="0,0,0,$size,0,0,0,0,0,0,0,$((width - 1))"
            area="0, 0, $width, $((height - size))" ;;
    top)    geometry=${width}x${size}+0+0; strut="0,0,$size,0,0,0,0,0,0,$((width - 1)),0,0"
            area="0, $size, $width, $((height - size))" ;;
    left)   geometry=${size}x${height}+0+0; strut="$size,0,0,0,0,$((height - 1)),0,0,0,0,0,0"
            area="$size, 0, $((width - size)), $height" ;;
    right)  geometry=${size}x${height}+$((width - size))+0; strut="0,$size,0,0,0,0,0,$((height - 1)),0,0,0,0"
            area="0, 0, $((width - size)), $height" ;;
    *) die "ORV_TASKBAR edge must be bottom, top, left or right, not '$edge'" ;;
  esac
  xclock -name orv-taskbar -geometry "$geometry" >/dev/null 2>&1 &
  pids+=($!)
  wait_for 10 sh -c 'xwininfo -name orv-taskbar >/dev/null' || die "the taskbar window did not appear"
  bar=$(xwininfo -name orv-taskbar | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  xprop -id "$bar" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "$strut"
  wait_for 10 sh -c "xprop -root _NET_WORKAREA | grep -q '= $area'" || die "the work area did not become $area"
fi

if [[ $1 == *.exe ]]; then "$ORV_WINE" "$@"; else "$@"; fi
