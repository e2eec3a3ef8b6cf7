#!/usr/bin/env bash
# The native program's command line, run without a display: --help and --version are
# answered on standard output with exit code 0 before any window is opened, wherever they
# stand; an answer that cannot be written is an error; --desktop-report says there is no
# display and exits with 1; any other argument is ignored, so the program goes on to start
# and, with no display, fails exactly as it does without one.
#   command_line_test.sh PROGRAM VERSION
set -u
program=$1 version=$2
failures=0
fail() { echo "command_line_test: $*" >&2; failures=$((failures + 1)); }
run() {  # run ARGS...: sets out, err and status from the program run without a display
  local e; e=$(mktemp)
  out=$(env -u DISPLAY "$program" "$@" 2>"$e"); status=$?
  err=$(cat "$e"); rm -f "$e"
}

# ARGS | exit code | standard output's first line
cases=(
  "--version|0|orvanthelix $version"
  "--help|0|Usage: orvanthelix [--help | --version | --desktop-report]"
  "somefile --version|0|orvanthelix $version"
  "--help --version|0|Usage: orvanthelix [--help | --version | --desktop-report]"
)
for c in "${cases[@]}"; do
  IFS='|' read -r args code first <<<"$c"
  # shellcheck disable=SC2086  # the arguments are split on purpose
  run $args
  [ "$status" = "$code" ] || fail "'$args' exited with $status, not $code (stderr: $err)"
  [ "${out%%$'\n'*}" = "$first" ] || fail "'$args' printed '${out%%$'\n'*}' first, not '$first'"
  [ -z "$err" ] || fail "'$args' wrote to standard error: $err"
done
run --help
[[ $out == *"--version "*"show the version and exit"* ]] || fail "--help does not describe --version: $out"
[[ $out == *"--desktop-report "*"for a bug report"* ]] || fail "--help does not describe --desktop-report: $out"

err=$(env -u DISPLAY "$program" --version 2>&1 >/dev/full); status=$?
[ "$status" = 1 ] || fail "--version into a full device exited with $status, not 1"
[[ $err == *"cannot write to standard output"* ]] || fail "--version into a full device said '$err'"

run; plain_status=$status plain_err=$err
run --desktop-report
[ "$status" = 1 ] && [ -z "$out" ] && [[ $err == *"cannot open display"* ]] ||
  fail "--desktop-report without a display: exit $status, stdout '$out', stderr '$err'"
[ "$plain_status" = 1 ] || fail "without a display the program exited with $plain_status, not 1"
for args in "--bogus" "-h" "--version=2"; do
  run $args
  [ "$status" = "$plain_status" ] && [ "$err" = "$plain_err" ] && [ -z "$out" ] ||
    fail "'$args' was not ignored: exit $status, stdout '$out', stderr '$err'"
done

[ $failures -eq 0 ] && echo "command_line_test: every case held"
exit $((failures > 0))
