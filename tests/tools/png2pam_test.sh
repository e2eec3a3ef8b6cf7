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

# Pictures over the decoder's limits: the refusal names the limit and what the picture
# needs of it, in units the reader can check. RGBA at 16384 x 4096 is exactly the buffer
# limit's 268,435,456 bytes, but its row data (a filter byte on each row) is more.
python3 - "$out" <<'PY'
import sys, struct, zlib
def chunk(name, body):
    return struct.pack('>I', len(body)) + name + body + struct.pack('>I', zlib.crc32(name + body))
for name, width, height in (('rows', 16384, 4096), ('wide', 16385, 1), ('high', 1, 16385)):
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(b'\0' * 64)) + chunk(b'IEND', b'')
    open(f'{sys.argv[1]}/{name}.png', 'wb').write(png)
PY
for limit in "rows:image size 16384 x 4096 needs 268,439,552 bytes of row data (each row with its filter byte), over the limit of 268,435,456 bytes for one buffer" \
             "wide:image size 16385 x 1 is 16,385 pixels wide, over the limit of 16,384 pixels" \
             "high:image size 1 x 16385 is 16,385 pixels high, over the limit of 16,384 pixels"; do
  name=${limit%%:*}
  "$tool" "$out/$name.png" >"$out/$name.pam" 2>"$out/$name.err"; check "exit code, $name over the limit" $? 1
  check "stderr, $name over the limit" "$(cat "$out/$name.err")" "png2pam: $out/$name.png: ${limit#*:}"
  check "stdout, $name over the limit" "$(stat -c %s "$out/$name.pam")" 0
done

"$tool" "$out/missing.png" 2>"$out/missing.err"; check "exit code, missing file" $? 1
check "stderr, missing file" "$(cat "$out/missing.err")" "png2pam: $out/missing.png: cannot open: No such file or directory"

[ $fails -eq 0 ] && echo "png2pam: all checks passed"
exit $((fails > 0))
