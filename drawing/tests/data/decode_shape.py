#!/usr/bin/env python3
"""Prints the parts and points of a parcel's shape blob, read from an SQLite
register file with the standard library only: little-endian 32-bit part
starts, then pairs of doubles (easting, northing)."""
import sqlite3
import struct
import sys


def main():
    path, key = sys.argv[1], int(sys.argv[2])
    con = sqlite3.connect(path)
    row = con.execute(
        "SELECT ObjParts, ObjPoints, Polygon FROM ObjShp WHERE ID_Object = ?", (key,)
    ).fetchone()
    if row is None:
        sys.exit("no shape row")
    parts, points, blob = row
    if len(blob) != 4 * parts + 16 * points:
        sys.exit("blob of %d bytes for %d parts and %d points" % (len(blob), parts, points))
    starts = struct.unpack_from("<%di" % parts, blob, 0)
    coords = struct.unpack_from("<%dd" % (2 * points), blob, 4 * parts)
    print("parts", *starts)
    for i in range(points):
        print("%.4f %.4f" % (coords[2 * i], coords[2 * i + 1]))


main()
