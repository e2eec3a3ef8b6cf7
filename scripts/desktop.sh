#!/usr/bin/env bash
# A private desktop for tests and benchmarks: its own Xvfb display, openbox, a window
# whose strut plays the taskbar and, when asked, a compositor. Run as a command, it starts
# the desktop, runs COMMAND on it, tears everything down and returns the command's exit
# code (125 when the desktop itself could not be made):
#   desktop.sh COMMAND...
#   ORV_SCREEN      screen size, WxH                      (default 1920x1080)
#   ORV_TASKBAR     edge:thickness, or "none"              (default bottom:40)
#   ORV_COMPOSITOR  1 to run picom (xrender), so that window opacity shows on the screen
# Sourced, it only defines orv_desktop_start (exports DISPLAY) and orv_desktop_stop, for a
# script that has work of its own to do before the desktop goes (see wine-desktop.sh).

orv_desktop_pids=()
orv_desktop_work=

# Messages carry the name of the script that was run, sourced or not.
orv_die() { local me=${0##*/}; echo "${me%.sh}: $*" >&2; exit 125; }
orv_wait_for() {  # orv_wait_for SECONDS COMMAND...: polls until the command succeeds
  local until=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do [ $SECONDS -lt $until ] || return 1; sleep 0.1; done
}

orv_start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp -noreset 3>"$orv_desktop_work/display" 2>/dev/null &
  orv_desktop_pids+=($!)
  orv_wait_for 10 test -s "$orv_desktop_work/display" || orv_die "Xvfb did not start"
  export DISPLAY=:$(head -1 "$orv_desktop_work/display")
}

orv_start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  orv_desktop_pids+=($!)
  orv_wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || orv_die "openbox did not start"
}

orv_start_compositor() {
  picom --backend xrender --no-fading-openclose >/dev/null 2>&1 &
  orv_desktop_pids+=($!)
  # picom owns the compositing selection through a window named after itself.
  orv_wait_for 10 xwininfo -name picom || orv_die "picom did not start"
}

# orv_start_taskbar WIDTH HEIGHT EDGE:THICKNESS: a window along one edge whose strut
# openbox takes out of the work area; returns once the work area shows it.
orv_start_taskbar() {
  local width=$1 height=$2 edge=${3%:*} size=${3#*:} geometry strut area bar
  case $edge in
    bottom) geometry=${width}x${size}+0+$((height - size)); strut="0,0,0,$size,0,0,0,0,0,0,0,$((width - 1))"
            area="0, 0, $width, $((height - size))" ;;
    top)    geometry=${width}x${size}+0+0; strut="0,0,$size,0,0,0,0,0,0,$((width - 1)),0,0"
            area="0, $size, $width, $((height - size))" ;;
    left)   geometry=${size}x${height}+0+0; strut="$size,0,0,0,0,$((height - 1)),0,0,0,0,0,0"
            area="$size, 0, $((width - size)), $height" ;;
    right)  geometry=${size}x${height}+$((width - size))+0; strut="0,$size,0,0,0,0,0,$((height - 1)),0,0,0,0"
            area="0, 0, $((width - size)), $height" ;;
    *) orv_die "ORV_TASKBAR edge must be bottom, top, left or right, not '$edge'" ;;
  esac
  xclock -name orv-taskbar -geometry "$geometry" >/dev/null 2>&1 &
  orv_desktop_pids+=($!)
  orv_wait_for 10 sh -c 'xwininfo -name orv-taskbar >/dev/null' || orv_die "the taskbar window did not appear"
  bar=$(xwininfo -name orv-taskbar | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  # Set again until the window manager has the new work area: on a loaded machine a strut
  # set while openbox is still taking the window in can go unnoticed.
  local tries
  for tries in 1 2 3 4 5; do
    xprop -id "$bar" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "$strut"
    orv_wait_for 3 sh -c "xprop -root _NET_WORKAREA | grep -q '= $area'" && return 0
  done
  orv_die "the work area did not become $area"
}

orv_desktop_start() {
  local screen=${ORV_SCREEN:-1920x1080} taskbar=${ORV_TASKBAR:-bottom:40}
  orv_desktop_work=$(mktemp -d)
  orv_start_xvfb "${screen%x*}" "${screen#*x}"
  orv_start_openbox
  if [ "${ORV_COMPOSITOR:-0}" = 1 ]; then orv_start_compositor; fi
  if [ "$taskbar" != none ]; then orv_start_taskbar "${screen%x*}" "${screen#*x}" "$taskbar"; fi
}

orv_desktop_stop() {
  local p
  for p in "${orv_desktop_pids[@]}"; do kill "$p" 2>/dev/null; done
  # Waited for, so that no server of this desktop outlives the run.
  for p in "${orv_desktop_pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -z "$orv_desktop_work" ] || rm -rf "$orv_desktop_work"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  [ $# -gt 0 ] || { echo "usage: desktop.sh COMMAND..." >&2; exit 2; }
  trap orv_desktop_stop EXIT
  orv_desktop_start
  "$@"
fi
