#!/usr/bin/env python3
"""Times scipy's spsolve on the normal equations of a traverse network (the
parametric model of geodesy_bench: every angle and side, the fixed points
known), built from the network's JSON the benchmark writes. Only the solve
is timed, best of five. Prints "spsolve_ms=<ms> unknowns=<n>".

Usage: geodesy_bench_spsolve.py <network.json>
"""
import json
import math
import sys
import time

import numpy as np
import scipy.sparse
import scipy.sparse.linalg

RHO = 206264.80624709636


def main():
    with open(sys.argv[1]) as fh:
        net = json.load(fh)
    fixed = {p["name"]: (p["x"], p["y"]) for p in net["fixed"]}
    # Approximate coordinates: the traverses propagated from their known starts.
    coords = dict(fixed)
    for trav in net["traverses"]:
        obs = trav["observations"]
        names = [o["name"] for o in obs]
        d = None
        for i, o in enumerate(obs):
            if i == 0:
                d = o["dcut"]
                if names[1] in coords and names[0] in coords:
                    a, b = coords[names[0]], coords[names[1]]
                    d = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
                continue
            if names[i] not in coords and names[i - 1] in coords:
                p = coords[names[i - 1]]
                length = obs[i - 1]["l"]
                coords[names[i]] = (p[0] + length * math.cos(math.radians(d)), p[1] + length * math.sin(math.radians(d)))
            d = d + 180 - o["lcut"]
    unknown = sorted(n for n in coords if n not in fixed)
    index = {n: i for i, n in enumerate(unknown)}
    rows, cols, vals, wts = [], [], [], []
    r = 0

    def xy(name):
        return coords[name], index.get(name, -1)

    s_angle = net["serror"] / RHO
    for trav in net["traverses"]:
        obs = trav["observations"]
        names = [o["name"] for o in obs]
        for i in range(len(obs) - 1):
            if obs[i]["l"] and names[i] in coords and names[i + 1] in coords:
                (a, ia), (b, ib) = xy(names[i]), xy(names[i + 1])
                dx, dy = b[0] - a[0], b[1] - a[1]
                dist = math.hypot(dx, dy) or 1.0
                for i_, gx, gy in ((ia, -dx / dist, -dy / dist), (ib, dx / dist, dy / dist)):
                    if i_ >= 0:
                        rows += [r, r]
                        cols += [2 * i_, 2 * i_ + 1]
                        vals += [gx, gy]
                wts.append(1 / (obs[i]["l"] / net["merror"]) ** 2)
                r += 1
        for i in range(1, len(obs) - 1):
            if not all(n in coords for n in names[i - 1:i + 2]):
                continue
            (p, ip), (a, ia), (b, ib) = xy(names[i - 1]), xy(names[i]), xy(names[i + 1])
            px, py = p[0] - a[0], p[1] - a[1]
            dx, dy = b[0] - a[0], b[1] - a[1]
            p2 = px * px + py * py or 1.0
            d2 = dx * dx + dy * dy or 1.0
            for i_, gx, gy in ((ip, -py / p2, px / p2), (ib, dy / d2, -dx / d2),
                               (ia, py / p2 - dy / d2, -px / p2 + dx / d2)):
                if i_ >= 0:
                    rows += [r, r]
                    cols += [2 * i_, 2 * i_ + 1]
                    vals += [gx, gy]
            wts.append(1 / s_angle ** 2)
            r += 1
    A = scipy.sparse.csr_matrix((vals, (rows, cols)), shape=(r, 2 * len(unknown)))
    P = scipy.sparse.diags(wts)
    N = (A.T @ P @ A).tocsc()
    rhs = A.T @ (P @ np.ones(r))
    best = 1e18
    for _ in range(5):
        t = time.perf_counter()
        scipy.sparse.linalg.spsolve(N, rhs)
        best = min(best, (time.perf_counter() - t) * 1000)
    print("spsolve_ms=%.3f unknowns=%d" % (best, 2 * len(unknown)))


if __name__ == "__main__":
    main()
