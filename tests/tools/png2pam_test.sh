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

# The same picture behind an ancillary chunk longer than one read, and through a pipe, whose
# size is not known in advance: the file is read in pieces either way.
python3 - "$suite/basn3p02.png" "$out/long.png" <<'PY'
import sys, struct, zlib
png = open(sys.argv[1], 'rb').read()
body = bytes(600 * 1024)
chunk = struct.pack('>I', len(body)) + b'prVt' + body + struct.pack('>I', zlib.crc32(b'prVt' + body))
open(sys.argv[2], 'wb').write(png[:33] + chunk + png[33:])
PY
"$tool" "$out/long.png" >"$out/long.pam"; check "exit code, long file" $? 0
check "output, long file" "$(cmp "$out/good.pam" "$out/long.pam" && echo same)" same
cat "$out/long.png" | "$tool" /dev/stdin >"$out/piped.pam"; check "exit code, piped file" $? 0
check "output, piped file" "$(cmp "$out/good.pam" "$out/piped.pam" && echo same)" same

"$tool" "$suite/xcsn0g01.png" >"$out/bad.pam" 2>"$out/bad.err"; check "exit code, bad file" $? 1
check "stderr, bad file" "$(cat "$out/bad.err")" "png2pam: $suite/xcsn0g01.png: chunk 'IDAT' at offset 49: CRC mismatch"
check "stdout, bad file" "$(stat -c %s "$out/bad.pam")" 0

"$tool" "$out/missing.png" 2>"$out/missing.err"; check "exit code, missing file" $? 1
check "stderr, missing file" "$(cat "$out/missing.err")" "png2pam: $out/missing.png: cannot open: No such file or directory"

[ $fails -eq 0 ] && echo "png2pam: all checks passed"
exit $((fails > 0))
