#!/usr/bin/env python3
"""An independent check of written exchange (IN4) files.

    in4lint.py FILE...            check each file; exit 1 and list the faults
    in4lint.py --arrow X Y H DCUT CUTIN GRADUS DECIMALS
                                  print the arrow point 5 m from (X, Y) as the
                                  file writes it ("X Y")

Checked: every line ends with CR LF and is Windows-1251 text; each line is a
header (first line only), a comment, a block opener, a code line or a point
line; the blocks come in the file's order; the list codes fed by several
records have one "|" count across all their items; the point lines' N run
and final commas follow the block's kind.
"""
import math
import re
import sys

OPENERS = ("BL,", "SR,", "CL,", "NB,")
CODE = re.compile(r'^([A-Z]{2})=(?:"((?:[^"\\]|\\.)*)"|(-?[0-9]+(?:\.[0-9]+)?)),$')
NUM = r"-?[0-9]+\.[0-9]+"
POINT = re.compile(
    r'^N=([0-9]+),NP="([^"]*)",X=(' + NUM + r"),Y=(" + NUM + r"),H=(" + NUM + r"),MX=0\.00,MY=0\.00,MH=0\.00(,?)$"
)
HEADER = re.compile(r"^##.*#.*#$")
# List codes fed by one record each, with their item counts.
LISTS = {"AU": 9, "PP": 3, "EV": 7, "LM": 7, "LS": 6, "LE": 13, "SL": 10, "MO": 4}
PART_CODES = ("LM", "LS", "LE", "SL")


def split_items(value):
    """Items of a list value: cut at commas not escaped inside the text."""
    items, cur, i = [], "", 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            cur += value[i : i + 2]
            i += 2
            continue
        if c == ",":
            items.append(cur)
            cur = ""
        else:
            cur += c
        i += 1
    items.append(cur)
    return items


def check_points(kind, block, faults, land_n):
    """The N run and commas of one block's point lines; returns the next land-use N."""
    lines = block["points"]
    if not lines:
        return land_n
    where = "block %s at line %d" % (kind, block["line"])
    for k, (lineno, n, np, comma) in enumerate(lines):
        last = k == len(lines) - 1
        if kind == "NB":
            expected = k + 1
            # A neighbour block may end with its contour's first arrow again (N=1, a letter).
            if last and k > 0 and n == 1 and not np.isdigit():
                expected = 1
        elif kind == "LAND":
            expected = land_n + k
        else:
            expected = k + 1
        if n != expected:
            faults.append("line %d: N=%d, expected %d in %s" % (lineno, n, expected, where))
        if not last and not comma:
            faults.append("line %d: point line without its final comma in %s" % (lineno, where))
        if last and comma and kind != "NB":
            faults.append("line %d: the block's last point line ends with a comma in %s" % (lineno, where))
    return land_n + len(lines) if kind == "LAND" else land_n


def lint(path):
    faults = []
    data = open(path, "rb").read()
    if data and not data.endswith(b"\r\n"):
        faults.append("the file does not end with CR LF")
    if re.search(rb"(?<!\r)\n", data) or re.search(rb"\r(?!\n)", data):
        faults.append("a line ends with something else than CR LF")
    text = data.decode("cp1251")
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    blocks = []
    order = []
    for i, line in enumerate(lines, 1):
        if i == 1 and line.startswith("##"):
            if not HEADER.match(line):
                faults.append("line 1: malformed header")
            continue
        if line.startswith("# "):
            continue
        if line in OPENERS:
            blocks.append({"tag": line[:2], "line": i, "codes": {}, "points": []})
            order.append(line[:2])
            continue
        m = POINT.match(line)
        if m:
            if not blocks:
                faults.append("line %d: point line before any block" % i)
                continue
            blocks[-1]["points"].append((i, int(m.group(1)), m.group(2), m.group(6) == ","))
            continue
        m = CODE.match(line)
        if m:
            if not blocks:
                faults.append("line %d: code line before any block" % i)
                continue
            if blocks[-1]["points"]:
                faults.append("line %d: code line after the block's point lines" % i)
            value = m.group(2) if m.group(2) is not None else m.group(3)
            blocks[-1]["codes"][m.group(1)] = (i, value, m.group(2) is not None)
            continue
        faults.append("line %d: not a line of the format: %r" % (i, line))

    if order[:2] != ["BL", "SR"]:
        faults.append("the file does not begin with BL and SR")
    seen_nb = False
    for tag in order[2:]:
        if tag == "NB":
            seen_nb = True
        elif seen_nb:
            faults.append("a %s block after the neighbour blocks" % tag)
        if tag in ("BL", "SR"):
            faults.append("a second %s block" % tag)

    land_n = 1
    for block in blocks:
        for code, (lineno, value, quoted) in block["codes"].items():
            if code in LISTS and quoted:
                items = split_items(value)
                if len(items) != LISTS[code]:
                    faults.append("line %d: %s has %d items, not %d" % (lineno, code, len(items), LISTS[code]))
                bars = {item.count("|") for item in items if item != "-"}
                if len(bars) > 1:
                    faults.append("line %d: the items of %s differ in their \"|\" count" % (lineno, code))
        kind = block["tag"]
        if kind == "CL":
            kind = "PART" if any(c in block["codes"] for c in PART_CODES) else "LAND"
        land_n = check_points(kind, block, faults, land_n)
    return faults


def arrow(x, y, h, dcut, cutin, gradus, decimals):
    a = (dcut + 180 + cutin) + (gradus + 180)
    if a > 360:
        a -= 360
    elif a < 0:
        a += 360
    r = math.radians(a)
    ax = x + 5 * math.cos(r)
    ay = y + 5 * math.sin(r)
    return "%.*f %.*f" % (decimals, ax, decimals, ay)


def main(argv):
    if len(argv) > 1 and argv[1] == "--arrow":
        v = [float(s) for s in argv[2:8]]
        print(arrow(*v, int(argv[8])))
        return 0
    bad = 0
    for path in argv[1:]:
        for fault in lint(path):
            print("%s: %s" % (path, fault))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
