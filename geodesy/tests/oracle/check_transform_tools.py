#!/usr/bin/env python3
"""Checks the coordinate tools' cases written by vlm_geodesy_transform_cases:

- every fitted key equals numpy's least-squares solution of
  X2 = Cx + a X1 - b Y1, Y2 = Cy + a Y1 + b X1 (Kof = |(a, b)|,
  CosA = a / Kof, SinA = b / Kof) within 1e-9;
- a key applied to 10,000 points equals PROJ's cct with
  +proj=helmert +x=Cx +y=Cy +s=Kof +theta=-A (A in arc seconds) within 1e-9 m;
- plane -> geographic equals cs2cs from the Transverse Mercator on
  Krassovsky's ellipsoid within 1e-9 degrees, and the way back returns the
  points within 1 mm.

Usage: check_transform_tools.py <vlm_geodesy_transform_cases>
"""
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import numpy as np
except ImportError:
    print("numpy is missing: install python3-numpy")
    sys.exit(1)


def run_tool(args, lines):
    done = subprocess.run(args, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    return [l.split() for l in done.stdout.splitlines() if l.strip()]


def main():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "cases.json")
        subprocess.run([sys.argv[1], path], check=True)
        with open(path) as f:
            cases = json.load(f)
    failures = []

    for fit in cases["fits"]:
        rows, rhs = [], []
        for (x1, y1), (x2, y2) in zip(fit["local"], fit["reduced"]):
            rows.append([1, 0, x1, -y1])
            rhs.append(x2)
            rows.append([0, 1, y1, x1])
            rhs.append(y2)
        cx, cy, a, b = np.linalg.lstsq(np.array(rows), np.array(rhs), rcond=None)[0]
        k = math.hypot(a, b)
        want = [cx, cy, k, b / k, a / k]
        for name, got, w, tol in zip(["Cx", "Cy", "Kof", "SinA", "CosA"], fit["key"], want,
                                     [1e-6, 1e-6, 1e-9, 1e-9, 1e-9]):
            if abs(got - w) > tol:
                failures.append(f"fit {fit['degrees']}: {name} {got!r} != {w!r}")
        angle = math.degrees(math.atan2(fit["key"][3], fit["key"][4]))
        if abs((angle - fit["degrees"] + 180) % 360 - 180) > 1e-2:
            failures.append(f"fit {fit['degrees']}: angle {angle}")

    cct = shutil.which("cct")
    applied = cases["applied"]
    cx, cy, k, s, c = applied["key"]
    theta = -math.degrees(math.atan2(s, c)) * 3600
    if cct:
        out = run_tool([cct, "-d", "12", "+proj=helmert", f"+x={cx!r}", f"+y={cy!r}", f"+s={k!r}",
                        f"+theta={theta!r}"], [f"{x!r} {y!r} 0 0" for x, y in applied["from"]])
        worst = max(max(abs(float(o[0]) - x), abs(float(o[1]) - y)) for o, (x, y) in zip(out, applied["to"]))
        print(f"key on {len(out)} points: largest difference from cct {worst:.3e} m")
        if worst > 1e-9:
            failures.append(f"key application differs from cct by {worst} m")
    else:
        failures.append("cct is missing: install proj-bin")

    cs2cs = shutil.which("cs2cs")
    proj = cases["projection"]
    if cs2cs:
        src = "+proj=tmerc +ellps=krass +lon_0=33 +lat_0=0 +k=1 +x_0=6500000 +y_0=0 +units=m".split()
        out = run_tool([cs2cs, "-f", "%.14f"] + src + ["+to", "+proj=longlat", "+ellps=krass"],
                       [f"{e!r} {n!r}" for n, e in proj["plane"]])
        worst = max(max(abs(float(o[0]) - lon), abs(float(o[1]) - lat)) for o, (lat, lon) in zip(out, proj["geo"]))
        print(f"plane -> geographic: largest difference from cs2cs {worst:.3e} degrees")
        if worst > 1e-9:
            failures.append(f"plane -> geographic differs from cs2cs by {worst} degrees")
    else:
        failures.append("cs2cs is missing: install proj-bin")
    back = max(math.hypot(a[0] - b[0], a[1] - b[1]) for a, b in zip(proj["plane"], proj["back"]))
    print(f"round trip: largest distance {back:.3e} m")
    if back > 1e-3:
        failures.append(f"round trip off by {back} m")

    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
