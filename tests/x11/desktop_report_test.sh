#!/usr/bin/env bash
# --desktop-report on a private desktop (scripts/desktop.sh, whose ORV_WM, ORV_TASKBAR and
# ORV_COMPOSITOR the test names): exit code 0, nothing on standard error, every line a
# "key: value", and the lines in which window managers differ as this one's are.
#   desktop_report_test.sh PROGRAM
set -u
program=$1
failures=0
fail() { echo "desktop_report_test: $*" >&2; failures=$((failures + 1)); }
err=$(mktemp)
out=$("$program" --desktop-report 2>"$err"); status=$?
[ "$status" = 0 ] || fail "exited with $status, not 0"
[ -s "$err" ] && fail "wrote to standard error: $(cat "$err")"
rm -f "$err"
while IFS= read -r line; do
  [[ $line =~ ^[A-Za-z0-9\ \']+:\ .+$ ]] || fail "'$line' is not a 'key: value' line"
done <<<"$out"
expect() {  # expect LINE: the report has it as a whole line
  grep -qxF -- "$1" <<<"$out" || fail "no line '$1' in:"$'\n'"$out"
}
expect_match() {  # expect_match REGEX: a whole line of the report matches it
  grep -qxE -- "$1" <<<"$out" || fail "no line like '$1' in:"$'\n'"$out"
}

expect "screen: 1920x1080+0+0"
expect "monitor 1: 1920x1080+0+0, scale 1"
expect "Xwayland: no"
expect "placed through an IPC: no"
expect "compositor: $([ "${ORV_COMPOSITOR:-0}" = 1 ] && echo yes || echo no)"
case ${ORV_WM:-openbox} in
  openbox)
    expect "window manager: Openbox"
    expect "moves by request: yes"
    expect "sizes by request: yes"
    expect "position is the window's own: no"
    expect "work area: 1920x1040+0+0"  # the taskbar's 40 pixels at the bottom
    expect_match "frame extents: left [1-9][0-9]*, right [1-9][0-9]*, top [1-9][0-9]*, bottom [1-9][0-9]*" ;;
  i3)
    expect "window manager: i3"
    expect "moves by request: yes"
    expect "sizes by request: no"  # its own resize stops at 75 x 50
    expect "position is the window's own: yes"
    expect "work area: 1920x1040+0+0"  # found through the bar's strut in the window tree
    expect_match "frame extents: (left [0-9]+, right [0-9]+, top [0-9]+, bottom [0-9]+|none told)" ;;
  *) fail "no expectations for ${ORV_WM}" ;;
esac
expect "minimise button is the function: no"

[ $failures -eq 0 ] && echo "desktop_report_test: every line held"
exit $((failures > 0))
