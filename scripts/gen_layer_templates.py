#!/usr/bin/env python3
"""Writes the empty layer templates of the map window:
resources/Default/{point,polyline,polygon,image}.{shp,shx,dbf}.

Each is a shapefile triple without records: the 100-byte header (file code
9994, length 50 words, version 1000, the shape type, a zero box) in the
geometry and the index file, and a dBASE III table with the two fields the
map window keeps, "ID" (N 10) and "DATEEDIT" (D 8), in code page 1251.
"""
import os
import struct
import sys

TEMPLATES = {"point": 1, "polyline": 3, "polygon": 5, "image": 10}


def header(shape_type):
    return (struct.pack(">7i", 9994, 0, 0, 0, 0, 0, 50) + struct.pack("<2i", 1000, shape_type)
            + struct.pack("<8d", 0, 0, 0, 0, 0, 0, 0, 0))


def dbf():
    fields = [(b"ID", b"N", 10, 0), (b"DATEEDIT", b"D", 8, 0)]
    header_len = 32 + 32 * len(fields) + 1
    record_len = 1 + sum(f[2] for f in fields)
    out = struct.pack("<BBBBIHH20x", 3, 126, 1, 1, 0, header_len, record_len)
    out = out[:29] + bytes([0xC9]) + out[30:]
    for name, kind, width, dec in fields:
        out += name.ljust(11, b"\0") + kind + b"\0\0\0\0" + bytes([width, dec]) + b"\0" * 14
    return out + b"\r" + b"\x1a"


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Default")
    os.makedirs(root, exist_ok=True)
    for name, shape_type in TEMPLATES.items():
        for ext in ("shp", "shx"):
            with open(os.path.join(root, f"{name}.{ext}"), "wb") as f:
                f.write(header(shape_type))
        with open(os.path.join(root, f"{name}.dbf"), "wb") as f:
            f.write(dbf())
    return 0


if __name__ == "__main__":
    sys.exit(main())
