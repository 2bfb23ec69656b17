#!/usr/bin/env python3
"""Times scipy on the normal equations of a traverse network (the parametric
model of geodesy_bench: every angle and side, the fixed points known), built
from the network's JSON the benchmark writes: spsolve (SuperLU) and a banded
Cholesky (the unknowns put in reverse Cuthill-McKee order, the band laid out,
factored by cholesky_banded and solved by cho_solve_banded). Only the solves
are timed, the two in turn, best of five each. Prints "spsolve_ms=<ms>
cholesky_ms=<ms> bandwidth=<b> unknowns=<n>".

Usage: geodesy_bench_spsolve.py <network.json>
"""
import json
import math
import sys
import time

import numpy as np
import scipy.linalg
import scipy.sparse
import scipy.sparse.csgraph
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
    best_lu = best_chol = 1e18
    bandwidth = 0
    for _ in range(5):
        t = time.perf_counter()
        x_lu = scipy.sparse.linalg.spsolve(N, rhs)
        best_lu = min(best_lu, (time.perf_counter() - t) * 1000)
        t = time.perf_counter()
        x_chol, bandwidth = banded_cholesky_solve(N, rhs)
        best_chol = min(best_chol, (time.perf_counter() - t) * 1000)
    # The same solution, to the precision the normal equations allow.
    scale = max(1.0, float(np.abs(x_lu).max()))
    if np.abs(x_lu - x_chol).max() > 1e-7 * scale:
        sys.exit("the banded Cholesky and spsolve disagree: %g of %g" % (np.abs(x_lu - x_chol).max(), scale))
    print("spsolve_ms=%.3f cholesky_ms=%.3f bandwidth=%d unknowns=%d"
          % (best_lu, best_chol, bandwidth, 2 * len(unknown)))


def banded_cholesky_solve(N, rhs):
    """The solution of N x = rhs by a Cholesky factor of N's band, the
    unknowns first put in reverse Cuthill-McKee order; the band's width."""
    order = scipy.sparse.csgraph.reverse_cuthill_mckee(N.tocsr(), symmetric_mode=True)
    P = N[order][:, order].tocoo()
    lower = P.row >= P.col
    rows, cols, vals = P.row[lower], P.col[lower], P.data[lower]
    width = int((rows - cols).max()) if len(rows) else 0
    band = np.zeros((width + 1, N.shape[0]))
    band[rows - cols, cols] = vals
    factor = scipy.linalg.cholesky_banded(band, lower=True)
    x = np.empty_like(rhs)
    x[order] = scipy.linalg.cho_solve_banded((factor, True), rhs[order])
    return x, width


if __name__ == "__main__":
    main()
