#!/usr/bin/env bash
# A private desktop for tests and benchmarks: its own X display, a window manager, a window
# whose strut plays the taskbar and, when asked, a compositor. Run as a command, it starts
# the desktop, runs COMMAND on it, tears everything down and returns the command's exit
# code (125 when the desktop itself could not be made):
#   desktop.sh COMMAND...
#   ORV_SCREEN      screen size, WxH                      (default 1920x1080)
#   ORV_MONITORS    several monitors side by side, WxH,WxH...; the first is the primary
#                   (Xinerama's first head) and carries the taskbar. Replaces ORV_SCREEN.
#   ORV_TASKBAR     edge:thickness, or "none"              (default bottom:40)
#   ORV_WM          openbox, xfwm4, mutter, kwin, metacity, fluxbox, icewm, awesome, i3 or
#                   sway (default openbox), or none (then ORV_TASKBAR=none: nothing would
#                   take its strut in); mutter, kwin (kwin_x11), xfwm4, metacity and
#                   awesome run in a D-Bus session of their own, which would otherwise start
#                   one that outlives them. i3 and sway tile, and float the program's
#                   windows by the rule its README gives. sway is a Wayland compositor: it
#                   runs headless, as an unprivileged user when started by root, and the
#                   desktop's X server is its XWayland, which lets root in; its bar
#                   (swaybar) is the taskbar, along the top or the bottom only,
#                   SWAYSOCK names its IPC socket, and ORV_SCREENSHOT_COMMAND takes
#                   sway's screenshots (grim), since XWayland's root cannot be read.
#   ORV_COMPOSITOR  1 to run picom (xrender), so that window opacity shows on the screen
#                   (not with sway, which composites itself)
# One monitor is an Xvfb screen. Several are the screens of a Xephyr server with Xinerama,
# shown inside an Xvfb large enough for all of them: Xvfb's own screens would all lie at
# 0,0. Sourced, it only defines orv_desktop_start (exports DISPLAY) and orv_desktop_stop,
# for a script that has work of its own to do before the desktop goes (see wine-desktop.sh).

orv_desktop_pids=()
orv_desktop_wm=
orv_desktop_groups=()  # process groups, for a window manager with helpers of its own
orv_desktop_work=

# Messages carry the name of the script that was run, sourced or not.
orv_die() { local me=${0##*/}; echo "${me%.sh}: $*" >&2; exit 125; }
orv_wait_for() {  # orv_wait_for SECONDS COMMAND...: polls until the command succeeds
  local until=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do [ $SECONDS -lt $until ] || return 1; sleep 0.1; done
}

# orv_start_server NAME ARGS...: an X server (Xvfb or Xephyr) on a free display of its
# own choosing; exports DISPLAY once it takes connections.
orv_start_server() {
  local name=$1 file="$orv_desktop_work/display.$1"; shift
  "$name" -displayfd 3 "$@" -nolisten tcp -noreset 3>"$file" 2>/dev/null &
  orv_desktop_pids+=($!)
  orv_wait_for 10 test -s "$file" || orv_die "$name did not start"
  export DISPLAY=:$(head -1 "$file")
}

# orv_start_monitors WxH...: Xephyr's screens, left to right, inside an Xvfb that holds
# them all; Xinerama makes them one root, its first head the primary monitor.
orv_start_monitors() {
  local width=0 height=0 m screens=()
  for m in "$@"; do
    width=$((width + ${m%x*}))
    [ "${m#*x}" -le $height ] || height=${m#*x}
    screens+=(-screen "$m")
  done
  orv_start_server Xvfb -screen 0 "${width}x${height}x24"
  orv_start_server Xephyr +xinerama "${screens[@]}"
}

# The window that names the running window manager, once it has put it up (EWMH: the
# root's _NET_SUPPORTING_WM_CHECK names a window that names itself the same way).
orv_wm_check_window() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$id" ] && xprop -id "$id" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $id\$" && echo "$id"
}

# orv_tiling_rules LINES...: a tiling window manager's configuration, the lines given and
# then the rule with which the README has the program's windows float.
orv_tiling_rules() {
  printf '%s\n' "$@" 'for_window [class="^Orvanthelix$"] floating enable'
}

# orv_start_wm NAME: the window manager, in a home of the desktop's own so that no user
# settings are read and none are written; returns once it has named itself on the root.
orv_start_wm() {
  local home="$orv_desktop_work/home" command
  mkdir -p -m 700 "$home"
  case $1 in
    openbox)  command=(openbox --sm-disable) ;;
    xfwm4)    command=(dbus-run-session -- xfwm4 --compositor=off --sm-client-disable) ;;
    mutter)   command=(dbus-run-session -- mutter --x11 --replace) ;;
    kwin)     command=(dbus-run-session -- kwin_x11 --replace) ;;
    metacity) command=(dbus-run-session -- metacity --compositor=none) ;;
    # Both draw a taskbar of their own unless told not to; the desktop has its own.
    fluxbox)  # with the version of its settings, or it writes its own over them
              printf 'session.configVersion: 13\nsession.screen0.toolbar.visible: false\n' >"$home/fluxbox-init"
              command=(fluxbox -rc "$home/fluxbox-init") ;;
    icewm)    printf 'ShowTaskBar=0\n' >"$home/icewm-preferences"
              command=(icewm --config="$home/icewm-preferences") ;;
    # Its own configuration with the bar it puts along the top hidden, so that the
    # desktop's taskbar is the only one; its rules (title bars, placement) stay.
    awesome)  mkdir -p "$home/config/awesome"
              printf '%s\n' 'dofile("/etc/xdg/awesome/rc.lua")' 'for s in screen do s.mywibox.visible = false end' \
                >"$home/config/awesome/rc.lua"
              command=(dbus-run-session -- awesome) ;;
    # Without its first line i3 takes the file for an old one and converts it, dropping
    # the rule; no key bindings, no bar.
    i3)       orv_tiling_rules '# i3 config file (v4)' 'font pango:DejaVu Sans 8' >"$home/i3-config"
              command=(i3 -c "$home/i3-config") ;;
    *) orv_die "ORV_WM must be openbox, xfwm4, mutter, kwin, metacity, fluxbox, icewm, awesome, i3 or sway, not '$1'" ;;
  esac
  # A session of its own, so that its D-Bus daemon and any helper go with it; no
  # inherited descriptors, so that a pipe the caller reads closes when the command ends.
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home setsid "${command[@]}" >"$orv_desktop_work/wm.log" 2>&1 3>&- </dev/null &
  orv_desktop_groups+=($!)
  orv_wait_for 20 orv_wm_check_window || orv_die "$1 did not start (see what it said: $(tail -3 "$orv_desktop_work/wm.log"))"
}

# The unprivileged user sway runs as when the desktop is made by root: found, or made once.
# Desktops started side by side would each find no user and make it, and the second
# useradd fails: the look and the making are one step, under a lock of their own.
orv_sway_user=orv-desktop
orv_ensure_sway_user() {
  (
    flock 9
    id -u "$orv_sway_user" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$orv_sway_user"
  ) 9>"${TMPDIR:-/tmp}/orv-desktop-user.lock" || orv_die "cannot make the user $orv_sway_user, whom sway is to run as"
}

# orv_start_sway WxH EDGE:THICKNESS|none: sway on a headless output of that size, its bar
# along that edge; exports DISPLAY (its XWayland, once root's clients are let in) and
# SWAYSOCK, and returns once wlroots' window manager has named itself on the root.
orv_start_sway() {
  local size=$1 taskbar=$2 dir="$orv_desktop_work/sway" as_user=()
  mkdir -p -m 700 "$dir/run"
  {
    # The tests cannot click, so a request to activate a window gives it the focus.
    orv_tiling_rules 'xwayland enable' "output HEADLESS-1 resolution $size position 0 0" \
      'focus_on_window_activation focus'
    # XWayland starts at its first client: this one lets root in, then names the display.
    echo "exec sh -c 'xhost +si:localuser:root >/dev/null && echo \"\$DISPLAY\" >\"\$XDG_RUNTIME_DIR/display\"'"
    if [ "$taskbar" != none ]; then
      case ${taskbar%:*} in
        top|bottom) printf 'bar {\n  position %s\n  height %s\n}\n' "${taskbar%:*}" "${taskbar#*:}" ;;
        *) orv_die "sway's bar lies along the top or the bottom, not the ${taskbar%:*} (ORV_TASKBAR)" ;;
      esac
    fi
  } >"$dir/config"
  if [ "$(id -u)" = 0 ]; then  # sway refuses to run as root
    orv_ensure_sway_user
    chown -R "$orv_sway_user:" "$dir"
    chmod 711 "$orv_desktop_work"
    as_user=(setpriv --reuid="$orv_sway_user" --regid="$(id -g "$orv_sway_user")" --clear-groups --)
  fi
  setsid env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir/run" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway -c "$dir/config" >"$orv_desktop_work/wm.log" 2>&1 3>&- </dev/null &
  orv_desktop_groups+=($!)
  orv_wait_for 20 test -s "$dir/run/display" ||
    orv_die "sway did not start XWayland (see what it said: $(tail -3 "$orv_desktop_work/wm.log"))"
  export DISPLAY
  DISPLAY=$(head -1 "$dir/run/display")
  SWAYSOCK=$(find "$dir/run" -maxdepth 1 -name 'sway-ipc.*.sock' | head -1)
  [ -n "$SWAYSOCK" ] || orv_die "sway made no IPC socket"
  export SWAYSOCK
  # XWayland's root cannot be read: the screenshots are sway's own, taken by grim.
  local wayland
  wayland=$(find "$dir/run" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -1)
  [ -n "$wayland" ] || orv_die "sway made no Wayland socket"
  export ORV_SCREENSHOT_COMMAND="env XDG_RUNTIME_DIR=$dir/run WAYLAND_DISPLAY=$wayland grim"
  orv_wait_for 20 orv_wm_check_window || orv_die "sway's window manager did not name itself on the root"
}

orv_start_compositor() {
  picom --backend xrender --no-fading-openclose >/dev/null 2>&1 &
  orv_desktop_pids+=($!)
  # picom owns the compositing selection through a window named after itself.
  orv_wait_for 10 xwininfo -name picom || orv_die "picom did not start"
}

# orv_work_areas: every work area the window manager publishes for the first desktop, one
# "x y w h" a line: _NET_WORKAREA's first and the per-monitor _GTK_WORKAREAS_D0 (mutter,
# metacity). KWin publishes no _NET_WORKAREA until some window has a strut; i3 and sway
# publish none at all, and tell the rectangle of each workspace through their IPC.
orv_work_areas() {
  case $orv_desktop_wm in
    i3)   i3-msg -t get_workspaces 2>/dev/null | orv_workspace_rectangles ;;
    sway) swaymsg -r -t get_workspaces 2>/dev/null | orv_workspace_rectangles ;;
    *)    xprop -root _NET_WORKAREA _GTK_WORKAREAS_D0 2>/dev/null | awk -F' = ' '
            /^_NET_WORKAREA\(CARDINAL\)/ { n = split($2, v, ", "); if (n >= 4) print v[1], v[2], v[3], v[4] }
            /^_GTK_WORKAREAS_D0\(CARDINAL\)/ { n = split($2, v, ", "); for (i = 1; i + 3 <= n; i += 4) print v[i], v[i+1], v[i+2], v[i+3] }' ;;
  esac
}

# The visible workspaces' rectangles out of an IPC answer (JSON) of i3 or sway.
orv_workspace_rectangles() {
  python3 -c '
import json, sys
for w in json.load(sys.stdin):
    if w.get("visible"):
        r = w["rect"]
        print(r["x"], r["y"], r["width"], r["height"])' 2>/dev/null
}

# orv_work_area_is X Y W H: one monitor; every published work area is exactly that.
orv_work_area_is() {
  local areas
  areas=$(orv_work_areas)
  [ -n "$areas" ] && ! grep -qv "^$1 $2 $3 $4\$" <<<"$areas"
}

# orv_work_area_spares X Y W H: several monitors, where window managers publish one
# rectangle over all of them or one per monitor; each published area leaves the bar out.
orv_work_area_spares() {
  local areas
  areas=$(orv_work_areas)
  [ -n "$areas" ] && awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" '
    $1 < x + w && x < $1 + $3 && $2 < y + h && y < $2 + $4 { overlaps = 1 }
    END { exit overlaps }' <<<"$areas"
}

# orv_bar_in_place BAR X Y: the window manager has taken the bar in, strut and all, with
# its frame (_NET_FRAME_EXTENTS) at X,Y.
orv_bar_in_place() {
  local x y extents left right top bottom
  xprop -root _NET_CLIENT_LIST | grep -q "$(printf '%#x' "$1")" &&
    xprop -id "$1" _NET_WM_STRUT_PARTIAL | grep -q '=' || return 1
  x=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p')
  IFS=', ' read -r left right top bottom <<<"${extents:-0, 0, 0, 0}"
  [ $((x - left)) = "$2" ] && [ $((y - top)) = "$3" ]
}

# orv_start_taskbar ROOT_W ROOT_H MONITOR_W MONITOR_H EDGE:THICKNESS: a window along one
# edge of the primary monitor (at 0,0) whose strut the window manager takes out of the
# work area; returns once the work area shows it. Struts count from the root's edges.
orv_start_taskbar() {
  local rw=$1 rh=$2 mw=$3 mh=$4 edge=${5%:*} size=${5#*:} geometry strut bar
  case $edge in
    bottom) geometry=${mw}x${size}+0+$((mh - size)); strut="0,0,0,$((rh - mh + size)),0,0,0,0,0,0,0,$((mw - 1))" ;;
    top)    geometry=${mw}x${size}+0+0;              strut="0,0,$size,0,0,0,0,0,0,$((mw - 1)),0,0" ;;
    left)   geometry=${size}x${mh}+0+0;              strut="$size,0,0,0,0,$((mh - 1)),0,0,0,0,0,0" ;;
    right)  geometry=${size}x${mh}+$((mw - size))+0; strut="0,$((rw - mw + size)),0,0,0,0,0,$((mh - 1)),0,0,0,0" ;;
    *) orv_die "ORV_TASKBAR edge must be bottom, top, left or right, not '$edge'" ;;
  esac
  local bx=${geometry#*+} by=${geometry##*+} bw=${geometry%%x*} bh=${geometry#*x}
  bx=${bx%+*} bh=${bh%%+*}
  local taken=(orv_work_area_spares "$bx" "$by" "$bw" "$bh")
  if [ "$rw" = "$mw" ] && [ "$rh" = "$mh" ]; then
    case $edge in
      bottom) taken=(orv_work_area_is 0 0 "$mw" $((mh - size))) ;;
      top)    taken=(orv_work_area_is 0 "$size" "$mw" $((mh - size))) ;;
      left)   taken=(orv_work_area_is "$size" 0 $((mw - size)) "$mh") ;;
      right)  taken=(orv_work_area_is 0 0 $((mw - size)) "$mh") ;;
    esac
  fi
  xclock -name orv-taskbar -geometry "$geometry" >/dev/null 2>&1 &
  orv_desktop_pids+=($!)
  orv_wait_for 10 sh -c 'xwininfo -name orv-taskbar >/dev/null' || orv_die "the taskbar window did not appear"
  bar=$(xwininfo -name orv-taskbar | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  # awesome publishes no work area: the bar is ready once it is taken in, with its strut,
  # where it belongs (awesome places every new window itself, docks too).
  if [ "$orv_desktop_wm" = awesome ]; then taken=(orv_bar_in_place "$bar" "$bx" "$by"); fi
  # i3 keeps room only for a dock, and awesome draws a title bar on any other window; both
  # read the type when they take a window in: the window is taken out again, typed, and
  # mapped again below.
  if [ "$orv_desktop_wm" = i3 ] || [ "$orv_desktop_wm" = awesome ]; then
    xdotool windowunmap --sync "$bar"
    xprop -id "$bar" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DOCK
  fi
  # Set again until the window manager has the new work area: on a loaded machine a strut
  # set while the window manager is still taking the window in can go unnoticed, and a
  # window mapped while it is still starting can be dropped (openbox), so it is mapped
  # again until the window manager has taken it (WM_STATE).
  local tries
  for tries in 1 2 3 4 5; do
    orv_wait_for 2 sh -c "xprop -id $bar WM_STATE | grep -q 'window state: Normal'" || xdotool windowmap "$bar"
    xprop -id "$bar" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "$strut"
    # The older whole-edge strut, for window managers that know no other (fluxbox).
    xprop -id "$bar" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "$(cut -d, -f1-4 <<<"$strut")"
    orv_wait_for 3 "${taken[@]}" && return 0
    xdotool windowmove "$bar" "$bx" "$by"
  done
  orv_die "the work area did not take the taskbar $geometry in (it is: $(orv_work_areas | tr '\n' ';'))"
}

# orv_wait_for_sway_bar WxH EDGE:THICKNESS|none: until the workspace spares sway's bar.
orv_wait_for_sway_bar() {
  local w=${1%x*} h=${1#*x} size=${2#*:}
  case $2 in
    none)     orv_wait_for 10 orv_work_area_is 0 0 "$w" "$h" ;;
    top:*)    orv_wait_for 10 orv_work_area_is 0 "$size" "$w" $((h - size)) ;;
    bottom:*) orv_wait_for 10 orv_work_area_is 0 0 "$w" $((h - size)) ;;
  esac || orv_die "sway's workspace did not spare its bar $2 (it is: $(orv_work_areas | tr '\n' ';'))"
}

orv_desktop_start() {
  local taskbar=${ORV_TASKBAR:-bottom:40} wm=${ORV_WM:-openbox} monitors=() m
  orv_desktop_work=$(mktemp -d)
  orv_desktop_wm=$wm
  if [ "$wm" = sway ]; then
    [ -z "${ORV_MONITORS:-}" ] || orv_die "ORV_MONITORS cannot be used with ORV_WM=sway, which has one headless output"
    [ "${ORV_COMPOSITOR:-0}" != 1 ] || orv_die "ORV_COMPOSITOR cannot be used with ORV_WM=sway, which composites itself"
    orv_start_sway "${ORV_SCREEN:-1920x1080}" "$taskbar"
    orv_wait_for_sway_bar "${ORV_SCREEN:-1920x1080}" "$taskbar"
    return
  fi
  if [ -n "${ORV_MONITORS:-}" ]; then
    IFS=, read -ra monitors <<<"$ORV_MONITORS"
    for m in "${monitors[@]}"; do
      [[ $m =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || orv_die "ORV_MONITORS must be WxH,WxH..., and '$m' is not WxH"
    done
    # mutter sets Xephyr's screen to a mode of its own through RandR.
    [ "$wm" != mutter ] || orv_die "ORV_MONITORS cannot be used with ORV_WM=mutter, which resizes Xephyr's screen"
    orv_start_monitors "${monitors[@]}"
  else
    monitors=("${ORV_SCREEN:-1920x1080}")
    orv_start_server Xvfb -screen 0 "${monitors[0]}x24"
  fi
  if [ "$wm" = none ]; then
    [ "$taskbar" = none ] || orv_die "ORV_WM=none needs ORV_TASKBAR=none: without a window manager no work area leaves a taskbar out"
  else
    orv_start_wm "$wm"
  fi
  if [ "${ORV_COMPOSITOR:-0}" = 1 ]; then orv_start_compositor; fi
  if [ "$taskbar" != none ]; then
    local root
    root=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p' | head -1)
    orv_start_taskbar "${root%x*}" "${root#*x}" "${monitors[0]%x*}" "${monitors[0]#*x}" "$taskbar"
  fi
}

# orv_group_gone PGID: no live process is left in the group (the dead wait for a reaper).
orv_group_gone() { ! ps -o stat= -g "$1" 2>/dev/null | grep -qv '^Z'; }

orv_desktop_stop() {
  local p
  for p in "${orv_desktop_groups[@]}"; do kill -- "-$p" 2>/dev/null; done
  for p in "${orv_desktop_pids[@]}"; do kill "$p" 2>/dev/null; done
  # Waited for, so that no server or helper of this desktop outlives the run.
  for p in "${orv_desktop_groups[@]}"; do
    orv_wait_for 5 orv_group_gone "$p" || kill -KILL -- "-$p" 2>/dev/null
  done
  for p in "${orv_desktop_groups[@]}" "${orv_desktop_pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -z "$orv_desktop_work" ] || rm -rf "$orv_desktop_work"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  [ $# -gt 0 ] || { echo "usage: desktop.sh COMMAND..." >&2; exit 2; }
  trap orv_desktop_stop EXIT
  orv_desktop_start
  "$@"
fi
