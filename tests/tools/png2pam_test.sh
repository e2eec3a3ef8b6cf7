#!/usr/bin/env bash
# png2pam as a user runs it: a PAM on standard output for a good file, and for a bad one
# a "png2pam: FILE: message" line on standard error with exit code 1 and no output.
set -u
tool=$1 suite=$2
fails=0
check() { if [ "$2" != "$3" ]; then echo "FAIL: $1: got [$2], expected [$3]"; fails=$((fails + 1)); fi; }
out=$(mktemp -d); trap 'rm -rf "$out"' EXIT

"$tool" "$suite/basn3p02.png" >"$out/good.pam" 2>"$out/good.err"; check "exit code, good file" $? 0
check "header" "$(head -c 67 "$out/good.pam" | tr '\n' ' ')" "P7 WIDTH 32 HEIGHT 32 DEPTH 4 MAXVAL 255 TUPLTYPE RGB_ALPHA ENDHDR "
check "size" "$(stat -c %s "$out/good.pam")" $((67 + 32 * 32 * 4))
check "stderr, good file" "$(cat "$out/good.err")" ""

"$tool" "$suite/xcsn0g01.png" >"$out/bad.pam" 2>"$out/bad.err"; check "exit code, bad file" $? 1
check "stderr, bad file" "$(cat "$out/bad.err")" "png2pam: $suite/xcsn0g01.png: chunk 'IDAT' at offset 49: CRC mismatch"
check "stdout, bad file" "$(stat -c %s "$out/bad.pam")" 0

"$tool" "$out/missing.png" 2>"$out/missing.err"; check "exit code, missing file" $? 1
check "stderr, missing file" "$(cat "$out/missing.err")" "png2pam: $out/missing.png: cannot open: No such file or directory"

[ $fails -eq 0 ] && echo "png2pam: all checks passed"
exit $((fails > 0))
