#!/usr/bin/env python3
"""Checks the verdicts of RingCheck, as printed by vlm_exchange_ring_cases,
against python3-shapely: a ring is faulty when shapely's LinearRing of its
places (repeated neighbours merged) is not simple or its polygon has no area;
a ring of fewer than three distinct places is faulty with no area.

Usage: check_rings.py <vlm_exchange_ring_cases>. Exits 77 (skipped) when
shapely is missing.
"""
import json
import subprocess
import sys

try:
    from shapely.geometry import LinearRing, Polygon
except ImportError:
    print("python3-shapely is missing for %s: skipped (scripts/setup.sh installs it)" % sys.executable)
    sys.exit(77)


def places(ring):
    out = []
    for p in ring:
        if not out or out[-1] != p:
            out.append(p)
    while len(out) > 1 and out[0] == out[-1]:
        out.pop()
    return out


def theirs(ring):
    p = places(ring)
    if len(set(map(tuple, p))) < 3:
        return "zero"
    polygon = Polygon(p)
    if 2 * polygon.area <= 1e-12 * max(polygon.bounds[2] - polygon.bounds[0], 1e-300) * max(
            polygon.bounds[3] - polygon.bounds[1], 1e-300):
        return "zero"
    return "none" if LinearRing(p).is_simple else "crossing"


def main():
    out = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    cases = [json.loads(line) for line in out.splitlines() if line.strip()]
    failures = []
    kinds = {}
    for case in cases:
        expected = theirs(case["ring"])
        kinds[expected] = kinds.get(expected, 0) + 1
        if case["fault"] != expected:
            failures.append("%s: ours %s, shapely %s" % (case["ring"], case["fault"], expected))
    for f in failures[:20]:
        print(f)
    print("%d rings (%s), %d differ" % (len(cases), ", ".join("%s %d" % kv for kv in sorted(kinds.items())),
                                        len(failures)))
    # Every kind must be among the cases, or the check proves little.
    if len(kinds) < 3:
        print("the cases hold only %s" % sorted(kinds))
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
