#!/usr/bin/env bash
# Runs one command, normally a Windows program under Wine, on a private desktop: its own
# Xvfb display, openbox, a window whose strut plays the taskbar and, when asked, a
# compositor, all made by desktop.sh. The Wine session is ended afterwards, because Wine
# caches the work area for the life of its wineserver.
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
# shellcheck source=host.sh
. "$here/host.sh"
# shellcheck source=desktop.sh
. "$here/desktop.sh"
orv_use_wine "$arch" "$here/../build/$arch" || exit 125
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
# The Wine session ends while its display is still there, then the desktop goes.
cleanup() {
  wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1
  orv_desktop_stop
}
trap cleanup EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  ( flock 9; [ -f "$WINEPREFIX/system.reg" ] || { DISPLAY= "$ORV_WINE" wineboot -i >/dev/null 2>&1; wineserver -w; } ) 9>"$WINEPREFIX.lock" \
    || orv_die "cannot make the Wine prefix $WINEPREFIX"
fi

# The density lives in the prefix's registry; it is set before every run that needs
# another one than the prefix has, so a run that was killed leaves nothing behind.
ppi=${ORV_PPI:-96}
[[ $ppi =~ ^[1-9][0-9]*$ ]] || orv_die "ORV_PPI must be a positive number of pixels per inch, not '$ppi'"
prefix_ppi=$(sed -n '/^\[Control Panel\\\\Desktop\]/,/^\[/ s/^"LogPixels"=dword:\([0-9a-f]*\)$/\1/p' \
             "$WINEPREFIX/user.reg")
if [ $((16#${prefix_ppi:-60})) != "$ppi" ]; then
  DISPLAY= "$ORV_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$ppi" /f >/dev/null 2>&1 &&
    wineserver -w || orv_die "cannot set the density of $WINEPREFIX to $ppi"
fi

orv_desktop_start

if [[ $1 == *.exe ]]; then "$ORV_WINE" "$@"; else "$@"; fi
