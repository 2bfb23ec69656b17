#!/usr/bin/python3
"""Makes the Місто program folders of the tests beside this script:

  MISTO/    go.bat, DATA/attrib/*.DBF (python3-dbf, code page 866) and
            DATA/New_Metr/1.obj, 1.bin, 2.obj, 2.bin (struct); folder and
            file names in mixed case, as a copy from a case-blind disk.
  NOCOLUMN/ the same tables, ST.DBF without its column PU_A.

Object records are 60 bytes: a name (length byte and 32 characters), one
unused byte, min Y, min X, max Y, max X (centimetres), the first vertex
pair's index, 6 unused bytes. Vertex pairs are two int32: Y then X; M is
-2147483647.
"""
import os
import shutil
import struct

import dbf

HERE = os.path.dirname(os.path.abspath(__file__))
M = -2147483647

# Pass 1: legal entities.
A1 = [
    # G, ST_A, Q, M, D1, F2, N3, W0, W2, W3, B, H, H2, JU_A, K, D1_A, O, N0, P
    dict(G="12", ST_A="S1", Q=0.25, M=0.2, D1=0.05, F2=0.01, N3=120.5, W0="первая", W2="", W3="третья",
         B="ООО Звезда", H="12.05.2003", H2="12.05.2013", JU_A="J1", K="  12   34  5", D1_A="D1",
         O="ЯЯ 123", N0="77", P="01.06.03"),
    dict(G="3а", ST_A="", Q=1.5, M=0, D1=0, F2=0, N3=0, W0="", W2="", W3="",
         B="ЧП Колос", H="20.01.2004", H2="", JU_A="j1", K="12345678901234", D1_A="d1",
         O="", N0="", P=""),
    dict(G="", ST_A="s2", Q=2, M=0, D1=0, F2=0, N3=0, W0="", W2="", W3="",
         B="ГП Лес", H="20.01.2004", H2="", JU_A="J2", K="1 2", D1_A="D1",
         O="ЯЯ 123", N0="", P=""),
    dict(G="7", ST_A="", Q=3, M=0, D1=0, F2=0, N3=0, W0="", W2="", W3="",
         B="ФХ Нива", H="", H2="", JU_A="", K="", D1_A="", O="", N0="", P=""),
]
# Pass 2: natural persons.
A2 = [
    dict(G="5", ST_A="S3", Q=0.1, M=0, D1=0, F2=0, N3=10, D4=1000, W0="", W2="вторая", W3="",
         B1="Петренко", B2="Иван", B3="Петрович", B4="Вишнёвым РО", H="1.1.03", K="5", D1_A="D1",
         O="", N0="", P=""),
    dict(G="6", ST_A="S1", Q=0.12, M=0, D1=0, F2=0, N3=11, D4=1100, W0="", W2="", W3="",
         B1="  Коваль   Мария Ивановна ", B2="", B3="", B4="", H="12.05.2003", K="12 34 5",
         D1_A="D1", O="яя123", N0="", P=""),
]
JU = [dict(A="J1", B="ООО \"Звезда\"", C="с. Вишнёвое", D="22-33", E="12345678"),
      dict(A="J2", B="ГП \"Лес\"", C="", D="", E="87654321")]
ST = [dict(A="S1", B="ул. Шевченко", PU_A="P1"), dict(A="S2", B="ул. Лесная", PU_A="P9"),
      dict(A="S3", B="пер. Садовый", PU_A="P2")]
PU = [dict(A="P1", B="с. Вишнёвое", IKN=""), dict(A="P2", B="с. Дубовое", IKN="22334455")]
DC = [dict(A="D1", B="О передаче в собственность")]

A1_SPEC = ("G C(10); ST_A C(6); Q N(10,4); M N(10,4); D1 N(10,4); F2 N(10,4); N3 N(12,2); W0 C(40); "
           "W2 C(40); W3 C(40); B C(60); H C(10); H2 C(10); JU_A C(6); K C(20); D1_A C(6); O C(20); "
           "N0 C(20); P C(10)")
A2_SPEC = ("G C(10); ST_A C(6); Q N(10,4); M N(10,4); D1 N(10,4); F2 N(10,4); N3 N(12,2); D4 N(12,2); "
           "W0 C(40); W2 C(40); W3 C(40); B1 C(60); B2 C(30); B3 C(30); B4 C(40); H C(10); K C(20); "
           "D1_A C(6); O C(20); N0 C(20); P C(10)")
SPECS = {
    "A1": (A1_SPEC, A1), "A2": (A2_SPEC, A2),
    "JU": ("A C(6); B C(60); C C(60); D C(20); E C(12)", JU),
    "ST": ("A C(6); B C(40); PU_A C(6)", ST),
    "PU": ("A C(6); B C(40); IKN C(12)", PU),
    "DC": ("A C(6); B C(60)", DC),
}
UNREAD = ["DO", "EX", "FN", "FZ", "AR", "C2", "CO", "GL", "LC", "LG", "MI", "OT", "PR", "SO"]


def table(folder, name, spec, rows):
    t = dbf.Table(os.path.join(folder, name + ".DBF"), spec, codepage="cp866", dbf_type="db3")
    t.open(dbf.READ_WRITE)
    for row in rows:
        t.append({k.lower(): v for k, v in row.items()})
    t.close()


def square(x0, y0, side):
    """A closed ring of four corners, in centimetres, as (y, x) pairs."""
    ring = [(y0, x0), (y0 + side, x0), (y0 + side, x0 + side), (y0, x0 + side)]
    return ring + [ring[0]]


def geometry(folder, pass_no, contours):
    """contours: lists of (y, x) pairs and marker pairs, ended by (M, M)
    here; one object record per contour, its first index given or the
    contour's own start."""
    pairs, records = [], []
    for c in contours:
        first = c.get("first", len(pairs))
        pairs.extend(c["pairs"])
        ys = [p[0] for p in c["pairs"] if M not in p] or [0]
        xs = [p[1] for p in c["pairs"] if M not in p] or [0]
        records.append(struct.pack("<B32sx5i6x", 0, b"", min(ys), min(xs), max(ys), max(xs), first))
    with open(os.path.join(folder, f"{pass_no}.obj"), "wb") as f:
        f.write(b"".join(records))
    with open(os.path.join(folder, f"{pass_no}.bin"), "wb") as f:
        f.write(b"".join(struct.pack("<2i", y, x) for y, x in pairs))


def make(root, drop_pu_a=False):
    shutil.rmtree(root, ignore_errors=True)
    attrib = os.path.join(root, "DATA", "attrib")
    metr = os.path.join(root, "DATA", "New_Metr")
    os.makedirs(attrib)
    os.makedirs(metr)
    with open(os.path.join(root, "go.bat"), "w") as f:
        f.write("misto.exe\r\n")
    for name, (spec, rows) in SPECS.items():
        if drop_pu_a and name == "ST":
            spec, rows = "A C(6); B C(40)", [dict(A=r["A"], B=r["B"]) for r in rows]
        table(attrib, name, spec, rows)
    for name in UNREAD:
        table(attrib, name, "A C(6)", [])
    # JU.DBF names no code page (language driver 0): read as 866 all the same.
    with open(os.path.join(attrib, "JU.DBF"), "r+b") as f:
        f.seek(29)
        f.write(b"\0")

    # Pass 1: a square; a square reached through a negative jump; two rings
    # each closed by its own first pair; a jump cycle.
    s1 = square(500000, 300000, 1000)
    s2 = square(510000, 310000, 2000)
    r1, r2 = square(520000, 320000, 500), square(530000, 330000, 500)
    p1 = [{"pairs": s1 + [(M, M)]}]
    start2 = len(s1) + 1
    # Two vertices, a jump backwards written negative past a filler pair,
    # then the rest of the square.
    tail_at = start2 + 4
    p1.append({"pairs": s2[:2] + [(M, -tail_at), (111, 222)] + s2[2:] + [(M, M)]})
    p1.append({"pairs": r1 + r2 + [(M, M)]})
    start4 = start2 + 2 + 2 + 3 + 1 + len(r1) + len(r2) + 1
    p1.append({"pairs": [(540000, 340000), (540100, 340000), (M, start4)]})
    geometry(metr, 1, p1)
    # Pass 2: a triangle each.
    p2 = [{"pairs": [(600000, 400000), (600100, 400000), (600000, 400100), (600000, 400000), (M, M)]},
          {"pairs": [(610000, 410000), (610100, 410000), (610000, 410100), (610000, 410000), (M, M)]}]
    geometry(metr, 2, p2)


if __name__ == "__main__":
    make(os.path.join(HERE, "MISTO"))
    make(os.path.join(HERE, "NOCOLUMN"), drop_pu_a=True)
