#!/usr/bin/python3
"""Checks the Місто folders against make_misto.py: every table read back by
python3-dbfread in code page 866, the object and vertex files by struct."""
import os
import struct
import sys

import dbfread

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_misto as made  # noqa: E402


def rows(path):
    return [{k: (v.strip() if isinstance(v, str) else v) for k, v in r.items()}
            for r in dbfread.DBF(path, encoding="cp866")]


def main():
    bad = []
    attrib = os.path.join(made.HERE, "MISTO", "DATA", "attrib")
    for name, (_, expected) in made.SPECS.items():
        want = [{k: (v.strip() if isinstance(v, str) else v) for k, v in r.items()} for r in expected]
        if rows(os.path.join(attrib, name + ".DBF")) != want:
            bad.append(name)
    metr = os.path.join(made.HERE, "MISTO", "DATA", "New_Metr")
    for n, count in ((1, len(made.A1)), (2, len(made.A2))):
        with open(os.path.join(metr, f"{n}.obj"), "rb") as f:
            data = f.read()
        if len(data) != 60 * count:
            bad.append(f"{n}.obj")
        with open(os.path.join(metr, f"{n}.bin"), "rb") as f:
            pairs = f.read()
        firsts = [struct.unpack_from("<i", data, 60 * i + 50)[0] for i in range(count)]
        if any(i * 8 >= len(pairs) for i in firsts):
            bad.append(f"{n}.bin")
    nocolumn = os.path.join(made.HERE, "NOCOLUMN", "DATA", "attrib", "ST.DBF")
    if "PU_A" in dbfread.DBF(nocolumn, encoding="cp866").field_names:
        bad.append("NOCOLUMN/ST")
    for b in bad:
        print("differs:", b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
