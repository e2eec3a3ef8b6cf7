#!/usr/bin/env bash
# A private Wayland session for tests: a headless compositor (mutter or KWin) with XWayland,
# on a session bus, runtime folder and configuration of its own, so that a native X11
# program meets the desktop a GNOME or KDE user of a Wayland session gives it. Runs COMMAND
# with DISPLAY set to XWayland, tears the session down and returns the command's exit code
# (125 when the session itself could not be made):
#   wayland-desktop.sh [mutter|kwin] COMMAND...
#   ORV_COMPOSITOR_SESSION  mutter or kwin, when not given as the first argument (default mutter)
#   ORV_SCREEN              the virtual monitor, WxH                  (default 1920x1080)
# COMMAND also finds ORV_COMPOSITOR_SESSION; ORV_SCREENSHOT_COMMAND, a command that writes a
# PNG of the whole screen as the compositor shows it to the path given after it (X11 cannot
# read a rootless XWayland screen); and ORV_POINTER_COMMAND, a command that drives the
# compositor's own pointer (see compositor-input.py). Its output is shown once it has ended.
set -u
here=$(cd "$(dirname "$0")" && pwd)
self="$here/$(basename "$0")"
me=wayland-desktop
die() { echo "$me: $*" >&2; exit 125; }
wait_for() {  # wait_for SECONDS COMMAND...: polls until the command succeeds
  local until=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do [ $SECONDS -lt $until ] || return 1; sleep 0.1; done
}

# The third stage, started by the compositor once XWayland is up: waits for the window
# manager, runs COMMAND and leaves its exit code where the first stage finds it.
in_session() {
  wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { echo "$me: no window manager on XWayland ($DISPLAY)" >"$ORV_SESSION_WORK/output"; return; }
  "$@" >"$ORV_SESSION_WORK/output" 2>&1 </dev/null
  echo $? >"$ORV_SESSION_WORK/status"
}

# The screen cast's transport for mutter's screenshots, on this session's bus and folder.
start_pipewire() {
  pipewire >"$ORV_SESSION_WORK/pipewire.log" 2>&1 &
  session_pids+=($!)
  wait_for 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || { echo "$me: pipewire did not start" >&2; return 1; }
  wireplumber >"$ORV_SESSION_WORK/wireplumber.log" 2>&1 &
  session_pids+=($!)
}

# The second stage, on the private bus: the compositor, which runs the third stage and
# ends with it.
in_bus() {
  local compositor=$1 width=${ORV_SCREEN%x*} height=${ORV_SCREEN#*x} socket=orv-wayland-$$ p
  shift
  local session_command="$ORV_SESSION_WORK/session"
  { printf '#!/bin/bash\nexec %q --in-session' "$self"; printf ' %q' "$@"; echo; } >"$session_command"
  chmod +x "$session_command"
  local tools
  tools=$(printf %q "$here")  # the commands are read by a shell
  export ORV_SCREENSHOT_COMMAND="$tools/compositor-screenshot.py $compositor"
  session_pids=()
  case $compositor in
    mutter)
      start_pipewire || return
      export ORV_POINTER_COMMAND="$tools/compositor-input.py mutter"
      GSETTINGS_BACKEND=memory mutter --wayland --headless --virtual-monitor "${width}x${height}" \
        --wayland-display "$socket" -- "$session_command" ;;
    kwin)
      # Debian's binary carries a file capability that a container cannot grant, and then
      # cannot be executed at all; a plain copy has none and runs.
      cp "$(command -v kwin_wayland)" "$ORV_SESSION_WORK/kwin_wayland"
      export ORV_POINTER_COMMAND="$tools/compositor-input.py kwin"
      KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        "$ORV_SESSION_WORK/kwin_wayland" --virtual --xwayland --socket "$socket" --width "$width" --height "$height" \
        --no-lockscreen --no-global-shortcuts --exit-with-session "$session_command" ;;
  esac >"$ORV_SESSION_WORK/compositor.log" 2>&1
  for p in "${session_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${session_pids[@]}"; do wait "$p" 2>/dev/null; done
}

# mutter starts XWayland only where the X socket folder is writable by all, with the sticky
# bit, as a freshly booted system has it.
ensure_x11_socket_folder() {
  local folder=/tmp/.X11-unix
  if [ ! -d $folder ]; then mkdir -m 1777 $folder 2>/dev/null; fi
  if [ "$(stat -c %a $folder 2>/dev/null)" != 1777 ]; then
    chmod 1777 $folder 2>/dev/null || die "$folder must be mode 1777 for XWayland under mutter"
  fi
}

main() {
  local compositor=${ORV_COMPOSITOR_SESSION:-mutter}
  case ${1:-} in mutter|kwin) compositor=$1; shift ;; esac
  [ $# -gt 0 ] || { echo "usage: wayland-desktop.sh [mutter|kwin] COMMAND..." >&2; exit 2; }
  case $compositor in
    mutter) command -v mutter >/dev/null || die "mutter is not installed" ;;
    kwin) command -v kwin_wayland >/dev/null || die "kwin_wayland is not installed" ;;
    *) die "ORV_COMPOSITOR_SESSION must be mutter or kwin, not '$compositor'" ;;
  esac
  command -v Xwayland >/dev/null || die "Xwayland is not installed"
  export ORV_SCREEN=${ORV_SCREEN:-1920x1080}
  [[ $ORV_SCREEN =~ ^[0-9]+x[0-9]+$ ]] || die "ORV_SCREEN must be WxH, not '$ORV_SCREEN'"
  [ "$compositor" = kwin ] || ensure_x11_socket_folder

  ORV_SESSION_WORK=$(mktemp -d) || die "no temporary folder"
  trap 'rm -rf "$ORV_SESSION_WORK"' EXIT
  export ORV_SESSION_WORK ORV_COMPOSITOR_SESSION=$compositor
  export XDG_RUNTIME_DIR="$ORV_SESSION_WORK/runtime" XDG_CONFIG_HOME="$ORV_SESSION_WORK/config"
  export XDG_DATA_HOME="$ORV_SESSION_WORK/data" XDG_STATE_HOME="$ORV_SESSION_WORK/state"
  export XDG_CACHE_HOME="$ORV_SESSION_WORK/cache"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS

  dbus-run-session -- "$self" --in-bus "$compositor" "$@" 2>"$ORV_SESSION_WORK/bus.log"
  [ -f "$ORV_SESSION_WORK/output" ] && cat "$ORV_SESSION_WORK/output"
  if [ -f "$ORV_SESSION_WORK/status" ]; then exit "$(cat "$ORV_SESSION_WORK/status")"; fi
  echo "$me: the $compositor session did not run the command; its last messages:" >&2
  tail -n 15 "$ORV_SESSION_WORK/compositor.log" "$ORV_SESSION_WORK/bus.log" >&2 2>/dev/null
  exit 125
}

case ${1:-} in
  --in-session) shift; in_session "$@" ;;
  --in-bus) shift; in_bus "$@" ;;
  *) main "$@" ;;
esac
