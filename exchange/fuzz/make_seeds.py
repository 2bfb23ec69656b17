#!/usr/bin/python3
# Writes the point-file fuzz target's seeds: every fixture of the readers'
# tests behind the byte that picks its reader (the kinds in PointFiles::Kind
# order, then Sokkia, Trimble and TopCon).
import os

here = os.path.dirname(os.path.abspath(__file__))
data = os.path.join(here, "..", "points", "tests", "data", "points")
out = os.path.join(here, "seeds", "pointfiles")
kinds = ["XYZ", "PTS", "CSV", "ARE", "WOR", "DBF", "IN4", "I15", "GBD", "CAT", "USR", "ICS", "ART", "TXT"]
stations = {"station.ics": 14, "station.dat": 15, "station.txt": 16}
os.makedirs(out, exist_ok=True)
for name in sorted(os.listdir(data)):
    path = os.path.join(data, name)
    if not os.path.isfile(path) or name.endswith(".py"):
        continue
    picks = [kinds.index(name[-3:].upper())] if name[-3:].upper() in kinds else []
    if name in stations:
        picks.append(stations[name])
    for pick in picks:
        with open(path, "rb") as f, open(os.path.join(out, "%02d-%s" % (pick, name)), "wb") as g:
            g.write(bytes([pick]) + f.read())

# The Місто geometry files: the object file's length (4 bytes, little
# endian), the object file, then the vertex file.
import struct  # noqa: E402

data = os.path.join(here, "..", "surveys", "tests", "data", "misto", "MISTO", "DATA", "New_Metr")
out = os.path.join(here, "seeds", "misto")
os.makedirs(out, exist_ok=True)
for n in (1, 2):
    with open(os.path.join(data, "%d.obj" % n), "rb") as f:
        objects = f.read()
    with open(os.path.join(data, "%d.bin" % n), "rb") as f:
        vertices = f.read()
    with open(os.path.join(out, "pass%d" % n), "wb") as g:
        g.write(struct.pack("<I", len(objects)) + objects + vertices)
