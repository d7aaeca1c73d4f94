#!/usr/bin/env python3
"""frame-not-black.py <frame.png> [least share]: exit 0 when at least the given share of
the captured frame's pixels (default 0.01) is not black, 1 otherwise (or when the file is
no 8-bit, non-interlaced RGB or RGBA PNG). Prints the share found."""
import struct
import sys
import zlib


def read_rows(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, header, idat = 8, None, b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("not an 8-bit non-interlaced RGB or RGBA PNG")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    least = float(sys.argv[2]) if len(sys.argv) == 3 else 0.01
    try:
        width, height, channels, rows = read_rows(sys.argv[1])
    except (OSError, ValueError, zlib.error) as error:
        print(f"frame-not-black: {sys.argv[1]}: {error}", file=sys.stderr)
        return 1
    lit = sum(1 for row in rows for x in range(0, width * channels, channels) if max(row[x:x + 3]) > 8)
    share = lit / float(width * height)
    print(f"frame-not-black: {sys.argv[1]}: {share:.3f} of {width}x{height} pixels not black")
    return 0 if share >= least else 1


if __name__ == "__main__":
    sys.exit(main())
