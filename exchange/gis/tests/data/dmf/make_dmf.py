#!/usr/bin/env python3
"""Makes the DMF map file fixtures of the exchange tests.

Run from this folder: python3 make_dmf.py. Little-endian throughout; the
80-bit extended values are packed by hand (mantissa with its explicit integer
bit, then sign and 15-bit exponent).
"""
import math
import struct
import zlib

SIGNATURE = b"GeoSystem DMF, Version 1.10    \x1a"
assert len(SIGNATURE) == 32


def ext80(v):
    if v == 0:
        return bytes(10)
    sign = 0x8000 if v < 0 else 0
    m, e = math.frexp(abs(v))  # abs(v) = m * 2**e, 0.5 <= m < 1
    mantissa = int(m * (1 << 64))
    return struct.pack("<QH", mantissa, sign | (e + 16382))


def cp(text):
    return text.encode("cp1251")


def layer(kind, code, name, font="Arial", pen=0x0000FF, width=2, brush=0x00FF00, size=10, style=1):
    n, f, third = cp(name), cp(font), b"x"
    body = struct.pack("<ii8xiii4xi", kind, code, pen, width, brush, size)
    body += bytes([0, style, 0, len(n)]) + n + bytes([len(f)]) + f
    body += bytes(13) + bytes([len(third)]) + third + bytes(12)
    return struct.pack("<i", len(body)) + body


def section(records, n, k):
    head = struct.pack("<iii", n, 0, k) + bytes(5)
    body = head + b"".join(records)
    return struct.pack("<i", len(body)) + body


def parameters(items):
    out = struct.pack("<ii", 0, len(items))
    for b in items:
        out += struct.pack("<i", len(b)) + b
    return out


def obj(code, points, name=b"", count=None, extra=b""):
    n = len(name)
    body = bytes(6) + struct.pack("<i", len(points) if count is None else count) + bytes(8)
    body += struct.pack("<i", code) + bytes(28) + struct.pack("<i", n) + name
    for x, y, z in points:
        body += bytes(4) + ext80(x) + ext80(y) + ext80(z)
    body += extra
    return struct.pack("<i", len(body)) + body


def header(count, compressed=False):
    sig = bytearray(SIGNATURE)
    if compressed:
        sig[28] = ord("C")
    h = bytes(sig) + bytes(46 - 32) + struct.pack("<i", count)
    return h + bytes(946 - len(h))


def layers():
    # The first four entries are never matched, even by a code objects use.
    fill = [layer(0x01000001, 10 + i, "Служебный %d" % i) for i in range(4)]
    return fill + [
        layer(0x01000001, 20, "  Пашня  "),
        layer(0x02000000, 30, "Колодец", font="Times New Roman", size=12, style=3),
        layer(0x03000005, 40, "Граница"),
        layer(0x04000000, 50, "Линия"),
        layer(0x05000001, 60, "Прочее"),
    ]


def objects():
    return [
        obj(20, [(1234.5, 678.25, 1.5), (0, 5, 0), (0, 0, 0), (-1, -2, 3)]),
        obj(30, [(100, 200, 0)], name=b"AB" + cp("Колодец 1") + b"\x05rest\x00junk"),
        obj(10, [(1, 1, 0)]),
        obj(40, [(10, 20, 0), (30, 40, 0)], extra=b"padding"),
        obj(50, [(5, 6, 7)]),
        obj(60, [(8, 9, 0)]),
        obj(20, []),
        obj(99, [(1, 2, 3)]),
    ]


def body(objs, layer_list=None, k=1):
    ls = layers() if layer_list is None else layer_list
    return (section(ls, len(ls), k) + section([layer(0, 1, "свойство")], 1, 1)
            + parameters([b"one", b"", b"three"]) + b"".join(objs))


def compressed(plain_body_after_sig):
    return zlib.compress(plain_body_after_sig, 9)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


def main():
    objs = objects()
    plain = header(len(objs)) + body(objs)
    write("plain.dmf", plain)
    packed = header(len(objs), compressed=True)[:32] + compressed(plain[32:])
    write("packed.dmf", packed)
    write("truncated.dmf", packed[: len(packed) - 20])
    write("empty.dmf", header(0) + body([]))
    # K = 3 of 9 entries: seven layer records are read.
    write("fewlayers.dmf", header(len(objs)) + body(objs, k=3))
    long_name = b"N" * 300
    write("longname.dmf", header(1) + body([obj(30, [(1, 2, 3)], name=long_name)]))
    write("badpoints.dmf", header(1) + body([obj(20, [(1, 2, 3)], count=0x10000000)]))


if __name__ == "__main__":
    main()
