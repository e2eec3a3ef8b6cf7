#!/usr/bin/env python3
"""Makes a PNG input found by the fuzz build behave the same in the regular build.

The fuzz build's decoder checks neither the chunk CRCs nor the zlib stream's Adler-32, so a
crashing input it finds may stop at a checksum in the regular build. This rewrites, in
place, the Adler-32 at the end of the first run of IDAT chunks (when that stream ends
where deflate says it does) and then the CRC of every complete chunk.

    tests/fuzz/fix_checksums.py crash-file [more files...]
"""
import struct
import sys
import zlib


def chunks(data):
    """(offset, length, type) of each chunk that lies wholly inside the data."""
    pos = 8
    while pos + 12 <= len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        if length > 0x7FFFFFFF or pos + 12 + length > len(data):
            break
        yield pos, length, bytes(data[pos + 4:pos + 8])
        pos += 12 + length


def fix_adler(data):
    pieces = []  # (file offset of the body, length) of the first consecutive IDAT run
    for pos, length, kind in chunks(data):
        if kind == b"IDAT":
            pieces.append((pos + 8, length))
        elif pieces:
            break
    stream = b"".join(bytes(data[o:o + n]) for o, n in pieces)
    if len(stream) < 6:
        return False
    inflater = zlib.decompressobj(-15)
    try:
        raw = inflater.decompress(stream[2:])
    except zlib.error:
        return False
    end = len(stream) - len(inflater.unused_data)  # just past the deflate data
    if not inflater.eof or end + 4 > len(stream):
        return False
    trailer = struct.pack(">I", zlib.adler32(raw))
    for i in range(4):  # the trailer may straddle IDAT chunks
        at = end + i
        for offset, length in pieces:
            if at < length:
                data[offset + at] = trailer[i]
                break
            at -= length
    return True


def fix_crcs(data):
    count = 0
    for pos, length, _ in chunks(data):
        crc = zlib.crc32(bytes(data[pos + 4:pos + 8 + length]))
        data[pos + 8 + length:pos + 12 + length] = struct.pack(">I", crc)
        count += 1
    return count


def main(paths):
    for path in paths:
        with open(path, "rb") as f:
            data = bytearray(f.read())
        adler = fix_adler(data)
        count = fix_crcs(data)
        with open(path, "wb") as f:
            f.write(data)
        print(f"{path}: {count} chunk CRCs written, Adler-32 {'written' if adler else 'left as it was'}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
