#!/usr/bin/env python3
# Reads a label index file with the standard struct module and prints one
# line per record: kind, owner, vertex, font size, scale, colour, angle,
# values 1 to 16, text and face.
import struct
import sys

FMT = "<50s16dd8i50s"
SIZE = struct.calcsize(FMT)

data = open(sys.argv[1], "rb").read()
if len(data) % SIZE:
    sys.exit("length %d is not a multiple of %d" % (len(data), SIZE))
for k in range(len(data) // SIZE):
    f = struct.unpack_from(FMT, data, k * SIZE)
    text = f[0].decode("cp1251").strip(" ")
    values = f[1:17]
    angle = f[17]
    owner, first, second, vertex, kind, size, scale, colour = f[18:26]
    face = f[26].decode("cp1251").strip(" ")
    print("%d|%d|%d|%d|%d|%d|%d|%d|%g|%s|%s|%s" % (
        kind, owner, first, second, vertex, size, scale, colour, angle,
        " ".join("%g" % v for v in values), text, face))
