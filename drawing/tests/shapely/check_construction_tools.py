#!/usr/bin/env python3
"""Checks the area correction and the centre line, as written by
vlm_drawing_shapely_tools, against python3-shapely:

- the corrected 20 m square, rounded as stored, has the typed area within
  what the rounding of its two moved vertices explains, after fewer than 50
  passes;
- the centre line of a 100 m by 10 m strip along an axis, walked either way
  round, with the vertices of its long sides staggered or opposite, is S,
  one midpoint per inner place (sixteen or eight) and E; each midpoint lies
  inside the strip and 5 m from both long sides (1e-6), and the line runs
  from S to E without turning back;
- the same strip turned by every whole degree, at real coordinates stored
  in millimetres: S, every midpoint and E, each midpoint inside the strip
  and 5 m from the exact long sides (within 2 mm: the vertices and the
  feet are rounded to the millimetre), the line always going forward along
  the turned axis.

Usage: check_construction_tools.py <vlm_drawing_shapely_tools>. Exits 77
(skipped) when shapely is missing.
"""
import json
import os
import subprocess
import sys
import tempfile

try:
    from shapely.geometry import LineString, Point, Polygon
except ImportError:
    print("python3-shapely is missing for %s: skipped (scripts/setup.sh installs it)" % sys.executable)
    sys.exit(77)


def main():
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "tools.json")
        subprocess.run([sys.argv[1], out], check=True)
        with open(out, encoding="utf-8") as f:
            cases = json.load(f)
    failures = []
    for case in cases["areas"]:
        area = Polygon(case["ring"]).area
        # Two vertices moved by at most half a millimetre each on 20 m sides.
        if abs(area - case["target"]) > 2 * 20 * 0.0005 + 1e-6 or case["passes"] >= 50:
            failures.append("area %s: %s after %s passes" % (case["target"], area, case["passes"]))
    for n, case in enumerate(cases["strips"]):
        polygon = Polygon(case["polygon"])
        line = case["line"]
        if len(line) != case["midpoints"] + 2:
            failures.append("strip %d: %d points, not %d" % (n, len(line), case["midpoints"] + 2))
            continue
        north = [p[1] for p in line]
        step = 1 if north[-1] > north[0] else -1
        if any((b - a) * step <= 0 for a, b in zip(north, north[1:])):
            failures.append("strip %d: the line turns back: %s" % (n, line))
        west = LineString([(0, 0), (0, 100)])
        east = LineString([(10, 0), (10, 100)])
        for p in line[1:-1]:
            pt = Point(p)
            if not polygon.contains(pt):
                failures.append("strip %d: %s outside" % (n, p))
            if abs(pt.distance(west) - 5) > 1e-6 or abs(pt.distance(east) - 5) > 1e-6:
                failures.append("strip %d: %s not 5 m from the long sides" % (n, p))
    turned_failures = {}
    for case in cases["turned"]:
        tag = "turned %d° %s" % (case["degrees"], "staggered" if case["staggered"] else "opposite")
        wrong = []
        polygon = Polygon(case["polygon"])
        line = case["line"]
        if len(line) != case["midpoints"] + 2:
            wrong.append("%d points, not %d" % (len(line), case["midpoints"] + 2))
        ax, ay = case["axis"]
        along = [p[0] * ax + p[1] * ay for p in line]
        if any(b <= a for a, b in zip(along, along[1:])):
            wrong.append("the line turns back")
        sides = [LineString(s) for s in case["sides"]]
        for p in line[1:-1]:
            pt = Point(p)
            if not polygon.buffer(0.002).contains(pt):
                wrong.append("%s outside" % p)
            for side in sides:
                if abs(pt.distance(side) - 5) > 0.002:
                    wrong.append("%s %.4f m from a long side" % (p, pt.distance(side)))
        if wrong:
            turned_failures[tag] = wrong
    for tag, wrong in sorted(turned_failures.items())[:20]:
        failures.append("%s: %s" % (tag, "; ".join(wrong[:3])))
    if turned_failures:
        failures.append("%d of %d turned strips wrong" % (len(turned_failures), len(cases["turned"])))
    for f in failures:
        print(f)
    print("construction tools: %d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
