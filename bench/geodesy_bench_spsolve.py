#!/usr/bin/env python3
"""scipy's side of geodesy_bench on a traverse network (the parametric model:
every angle and side, the fixed points known), read from the network's JSON
the benchmark writes.

Two computations, timed when the benchmark asks, so that they run in turn
with its own and warm as its own are:
  "whole": the whole adjustment from the observations in memory: approximate
      coordinates by the traverses, then Gauss-Newton steps (the design
      matrix linearised, the normal equations formed and solved by a banded
      Cholesky in reverse Cuthill-McKee order) until a step moves no point by
      0.1 mm, five steps at the most; prints "whole_ms=<ms> iterations=<n>".
  "solve": one solve of the adjusted network's normal equations: the
      reverse Cuthill-McKee order, the band laid out in memory kept from the
      previous solve, cholesky_banded and cho_solve_banded, both overwriting
      their input; prints "solve_ms=<ms> bandwidth=<b> unknowns=<n>".
"check" solves the same equations by spsolve and prints "agree=1" when both
solutions match. Reads one word a line from stdin; ends at its end.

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


def wrap(a):
    return (a + np.pi) % (2 * np.pi) - np.pi


class Network:
    def __init__(self, net):
        self.net = net
        self.band = None

    def approximate(self):
        """Approximate coordinates: the traverses propagated from their known
        starts; the unknown points' names in order."""
        net = self.net
        fixed = {p["name"]: (p["x"], p["y"]) for p in net["fixed"]}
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
                    coords[names[i]] = (p[0] + length * math.cos(math.radians(d)),
                                        p[1] + length * math.sin(math.radians(d)))
                d = d + 180 - o["lcut"]
        return fixed, coords

    def observations(self, fixed, coords):
        """The observations as arrays over the points (fixed ones first):
        sides (a, b, value, weight) and angles to the right (from, at, to,
        value, weight); the unknown of each point (-1 for a fixed one)."""
        net = self.net
        names = list(fixed) + sorted(n for n in coords if n not in fixed)
        index = {n: i for i, n in enumerate(names)}
        nfixed = len(fixed)
        xy = np.array([coords[n] for n in names], dtype=float)
        unknown = np.arange(len(names)) - nfixed
        unknown[:nfixed] = -1
        s_angle = net["serror"] / RHO
        sides, angles = [], []
        for trav in net["traverses"]:
            obs = trav["observations"]
            tnames = [o["name"] for o in obs]
            for i in range(len(obs) - 1):
                if obs[i]["l"] and tnames[i] in index and tnames[i + 1] in index:
                    sides.append((index[tnames[i]], index[tnames[i + 1]], obs[i]["l"],
                                  1 / (obs[i]["l"] / net["merror"]) ** 2))
            for i in range(1, len(obs) - 1):
                if all(n in index for n in tnames[i - 1:i + 2]):
                    angles.append((index[tnames[i - 1]], index[tnames[i]], index[tnames[i + 1]],
                                   math.radians(obs[i]["lcut"]), 1 / s_angle ** 2))
        return xy, unknown, np.array(sides), np.array(angles)

    def whole(self):
        fixed, coords = self.approximate()
        xy, unknown, sides, angles = self.observations(fixed, coords)
        sa, sb = sides[:, 0].astype(int), sides[:, 1].astype(int)
        af, aa, at = (angles[:, k].astype(int) for k in range(3))
        weights = np.concatenate([sides[:, 3], angles[:, 4]])
        ns, na = len(sides), len(angles)
        rows = np.concatenate([np.repeat(np.arange(ns), 4), np.repeat(np.arange(ns, ns + na), 6)])
        # Each row's points, two columns (X and Y) each: a side's a and b, an
        # angle's from, to and at.
        points = np.concatenate([np.stack([sa, sa, sb, sb], axis=1).ravel(),
                                 np.stack([af, af, at, at, aa, aa], axis=1).ravel()])
        axis = np.concatenate([np.tile([0, 1, 0, 1], ns), np.tile([0, 1, 0, 1, 0, 1], na)])
        cols = 2 * unknown[points] + axis
        known = unknown[points] >= 0
        rows, cols = rows[known], cols[known]
        dim = 2 * int(unknown.max() + 1)
        order = None
        iterations = 0
        for _ in range(5):
            d = xy[sb] - xy[sa]
            dist = np.hypot(d[:, 0], d[:, 1])
            fs = sides[:, 2] - dist
            gs = np.stack([-d[:, 0] / dist, -d[:, 1] / dist, d[:, 0] / dist, d[:, 1] / dist], axis=1)
            p = xy[af] - xy[aa]
            q = xy[at] - xy[aa]
            p2 = (p * p).sum(axis=1)
            q2 = (q * q).sum(axis=1)
            computed = np.arctan2(p[:, 1], p[:, 0]) - np.arctan2(q[:, 1], q[:, 0])
            fa = wrap(angles[:, 3] - computed)
            ga = np.stack([-p[:, 1] / p2, p[:, 0] / p2, q[:, 1] / q2, -q[:, 0] / q2,
                           p[:, 1] / p2 - q[:, 1] / q2, -p[:, 0] / p2 + q[:, 0] / q2], axis=1)
            vals = np.concatenate([gs.ravel(), ga.ravel()])[known]
            A = scipy.sparse.csr_matrix((vals, (rows, cols)), shape=(ns + na, dim))
            f = np.concatenate([fs, fa])
            N = (A.T @ A.multiply(weights[:, None])).tocsr()
            rhs = A.T @ (weights * f)
            if order is None:
                order = scipy.sparse.csgraph.reverse_cuthill_mckee(N, symmetric_mode=True)
            dx = self.banded(N, rhs, order)
            xy[unknown >= 0] += dx.reshape(-1, 2)
            iterations += 1
            if np.abs(dx).max() < 1e-4:
                break
        self.normal, self.rhs = N, rhs
        return iterations

    def banded(self, N, rhs, order):
        """The solution of N x = rhs by a Cholesky factor of N's band in the
        order given, the band's memory kept from one solve to the next."""
        P = N[order][:, order].tocoo()
        lower = P.row >= P.col
        r, c, v = P.row[lower], P.col[lower], P.data[lower]
        width = int((r - c).max()) if len(r) else 0
        self.width = width
        if self.band is None or self.band.shape != (width + 1, N.shape[0]):
            self.band = np.zeros((width + 1, N.shape[0]))
        else:
            self.band.fill(0)
        self.band[r - c, c] = v
        factor = scipy.linalg.cholesky_banded(self.band, lower=True, overwrite_ab=True, check_finite=False)
        x = np.empty_like(rhs)
        x[order] = scipy.linalg.cho_solve_banded((factor, True), rhs[order], overwrite_b=True,
                                                 check_finite=False)
        return x

    def solve(self):
        order = scipy.sparse.csgraph.reverse_cuthill_mckee(self.normal, symmetric_mode=True)
        return self.banded(self.normal, self.rhs, order)


def main():
    with open(sys.argv[1]) as fh:
        network = Network(json.load(fh))
    network.whole()
    for line in sys.stdin:
        word = line.strip()
        if word == "whole":
            t = time.perf_counter()
            iterations = network.whole()
            print("whole_ms=%.3f iterations=%d" % ((time.perf_counter() - t) * 1000, iterations), flush=True)
        elif word == "solve":
            t = time.perf_counter()
            network.solve()
            print("solve_ms=%.3f bandwidth=%d unknowns=%d"
                  % ((time.perf_counter() - t) * 1000, network.width, network.normal.shape[0]), flush=True)
        elif word == "check":
            x_lu = scipy.sparse.linalg.spsolve(network.normal.tocsc(), network.rhs)
            x_chol = network.solve()
            scale = max(1.0, float(np.abs(x_lu).max()))
            print("agree=%d" % (np.abs(x_lu - x_chol).max() <= 1e-7 * scale), flush=True)


if __name__ == "__main__":
    main()
