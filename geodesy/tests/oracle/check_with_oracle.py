#!/usr/bin/env python3
"""Checks the geodetic cases written by vlm_geodesy_oracle_cases against
textbook formulas computed here with numpy and scipy:

- exact observations: direction propagation under angles to the right
  (a_i = a_(i-1) + 180 - b) and to the left (a_i = a_(i-1) + b - 180) gives
  the true coordinates (1e-6 m);
- closed traverses and open traverses with connecting angles: equal shares
  of the angular misclosure, then the compass rule (corrections of the
  increments proportional to the side lengths);
- open traverses without connecting angles: the start turned onto the
  known closing line, then the compass rule;
- single traverses by least squares: the condition equations (angle sum, Y
  and X closure) with the weights m_b = SError, m_s = L / MError, solved by
  numpy; and the same network by the parametric method;
- three traverses into one nodal point: the weighted means of the direction
  (weights 1/n) and of the coordinates (weights 1/sum of lengths);
- systems of traverses: parametric least squares over every angle and side,
  the normal equations solved by scipy's sparse solver;
- levelling: shares of the misclosure proportional to the set-ups, rounded
  to whole millimetres with ties to even, the residue on the first segment
  with most set-ups;
- layouts closed on a fixed point (the polygon A, 1, ..., A walked either
  way with angles to the right and to the left and a misclosure of either
  sign, the polygon oriented on B: B, A, 1, ..., A, B, each again with A
  at the origin (0, 0), and networks of a polygon and a traverse across
  it, one of them ending at a node with the angle measured there onto the
  polygon's next point, also with A at the origin; branches of a traverse
  and a long chain of links, each traverse starting on two points another
  traverse computes, sighted from the first onto the second, its first
  direction typed exactly, 1 or 20 degrees off or not at all): under N34
  and N36 the compass rule after equal shares of the misclosure found from
  the closing direction, under N59 least squares with the given first
  direction held, under N60 least squares with every angle and side and
  the given first direction observed (no direction where a traverse is
  sighted from its first point onto its second); N34 refuses the oriented polygon, names the command that
  adjusts it and leaves its rows as they were. The angular misclosure is
  the sum of the errors put into the angles. Every point the oracle
  computes gets coordinates.

Every adjusted case closes on its fixed points within 1 mm; corrections
agree within 0.01" and 0.01 cm, system coordinates within 0.1 mm, the
layouts' coordinates within 0.5 mm.

Usage: check_with_oracle.py <vlm_geodesy_oracle_cases> [--db sqlite|postgresql]
(with --db the layouts are run through that database; exit code 77 when
PostgreSQL is asked for without a server)
"""
import json
import math
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    import scipy.sparse
    import scipy.sparse.linalg
except ImportError:
    sys.exit("python3-numpy and python3-scipy are needed for %s (scripts/setup.sh deps)" % sys.executable)

RHO_MM = 206.2648  # mm of displacement per second and metre
RHO = 206264.80624709636  # seconds per radian
TOL_ANGLE = 0.01 + 1e-9
TOL_CM = 0.01 + 1e-9


def r2(v):
    """Two decimals, ties to even (the stored corrections)."""
    return float(np.round(v, 2))


def direction(a, b):
    d = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
    return d + 360 if d < 0 else d


def wrap(a):
    while a > 360:
        a -= 360
    while a < 0:
        a += 360
    return a


def turn(prev, beta, right):
    return wrap(prev + 180 - beta) if right else wrap(prev + beta - 180)


def propagate(x0, y0, d0, obs, right, angles=None, dx=None, dy=None, first=0):
    """Coordinates from station `first` on: directions turned by the
    (corrected) angles, increments plus their corrections (cm)."""
    n = len(obs)
    xs, ys, ds = [0.0] * n, [0.0] * n, [0.0] * n
    xs[first], ys[first], ds[first] = x0, y0, d0
    for i in range(first + 1, n):
        a = math.radians(ds[i - 1])
        length = obs[i - 1]["l"]
        xs[i] = xs[i - 1] + length * math.cos(a) + (dx[i] / 100 if dx else 0)
        ys[i] = ys[i - 1] + length * math.sin(a) + (dy[i] / 100 if dy else 0)
        beta = obs[i]["lcut"] + (angles[i] / 3600 if angles else 0)
        ds[i] = turn(ds[i - 1], beta, right)
    return xs, ys, ds


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, text):
        if not ok:
            self.items.append(text)


def stations(case, t=0):
    return case["result"]["model"][t]["stations"]


def compare_corrections(f, tag, ours, angles, dx, dy, indexes):
    for i in indexes:
        s = ours[i]
        f.check(abs(s["edlcut"] - angles[i]) <= TOL_ANGLE,
                "%s %s: angle correction %.2f, oracle %.2f" % (tag, s["name"], s["edlcut"], angles[i]))
        f.check(abs(s["edx"] - dx[i]) <= TOL_CM, "%s %s: dX %.2f cm, oracle %.2f" % (tag, s["name"], s["edx"], dx[i]))
        f.check(abs(s["edy"] - dy[i]) <= TOL_CM, "%s %s: dY %.2f cm, oracle %.2f" % (tag, s["name"], s["edy"], dy[i]))


def compass(obs, xs, ys, known_dx, known_dy, stations_with_share):
    length = sum(o["l"] for o in obs)
    fx = xs[-1] - xs[0] - known_dx if known_dx is not None else 0
    fy = ys[-1] - ys[0] - known_dy if known_dy is not None else 0
    n = len(obs)
    dx, dy = [0.0] * n, [0.0] * n
    for i in stations_with_share:
        dx[i] = r2(-fx / length * obs[i - 1]["l"] * 100)
        dy[i] = r2(-fy / length * obs[i - 1]["l"] * 100)
    return dx, dy


def check_raw(f, case):
    truth = {p["name"]: (p["x"], p["y"]) for p in case["truth"]}
    obs = case["observations"]
    names = [o["name"] for o in obs]
    b, a = truth[names[0]], truth[names[1]]
    xs, ys, _ = propagate(a[0], a[1], turn(direction(b, a), obs[1]["lcut"], case["right"]), obs, case["right"],
                          first=1)
    ours = stations(case)
    for i in range(1, len(obs) - 1):
        t = truth[names[i]]
        f.check(abs(xs[i] - t[0]) < 1e-6 and abs(ys[i] - t[1]) < 1e-6,
                "raw %s: the oracle's propagation misses the truth" % names[i])
        f.check(abs(ours[i]["x"] - t[0]) < 1e-6 and abs(ours[i]["y"] - t[1]) < 1e-6,
                "raw %s (%s rule, %d stations): (%.7f, %.7f), true (%.7f, %.7f)" % (
                    names[i], "right" if case["right"] else "left", len(obs), ours[i]["x"], ours[i]["y"], t[0],
                    t[1]))


def check_equal_shares(f, case, closed):
    right = case["right"]
    obs = case["observations"]
    truth = {p["name"]: (p["x"], p["y"]) for p in case["truth"]}
    names = [o["name"] for o in obs]
    n = len(obs)
    if closed:
        counted = list(range(1, n))
        total = sum(obs[i]["lcut"] for i in counted)
        theory = (len(counted) - 2) * 180.0
        while total - theory <= -180:
            theory -= 360
        while total - theory > 180:
            theory += 360
        first, x0, y0, d0 = 0, truth[names[0]][0], truth[names[0]][1], obs[0]["dcut"]
        end = n - 1
        known = (0.0, 0.0)
    else:
        counted = list(range(1, n - 1))
        a_s = direction(truth[names[0]], truth[names[1]])
        a_e = case["closing_dcut"]
        total = sum(obs[i]["lcut"] for i in counted)
        k = len(counted)
        theory = a_s + 180 * k - a_e if right else a_e - a_s + 180 * k
        while total - theory < -90:
            theory -= 180
        while total - theory > 90:
            theory += 180
        a = truth[names[1]]
        first, x0, y0 = 1, a[0], a[1]
        d0 = turn(a_s, obs[1]["lcut"], right)
        end = n - 2
        c = truth[names[end]]
        known = (c[0] - a[0], c[1] - a[1])
    misclosure = total - theory
    angles = [0.0] * n
    for i in counted:
        angles[i] = r2(-misclosure / len(counted) * 3600)
    if not closed:
        d0 = turn(direction(truth[names[0]], truth[names[1]]), obs[1]["lcut"] + angles[1] / 3600, right)
    xs, ys, _ = propagate(x0, y0, d0, obs, right, angles, first=first)
    share = [i for i in range(1, n) if i in counted or (closed and i == n - 1)]
    sub = obs[first:end + 1]
    dx, dy = compass(sub, xs[first:end + 1], ys[first:end + 1], known[0], known[1],
                     [i - first for i in share if first < i <= end])
    full_dx, full_dy = [0.0] * n, [0.0] * n
    for i in range(first + 1, end + 1):
        full_dx[i], full_dy[i] = dx[i - first], dy[i - first]
    ours = stations(case)
    tag = "%s (%s rule, %d stations)" % (case["kind"], "right" if right else "left", n)
    compare_corrections(f, tag, ours, angles, full_dx, full_dy, range(first, end + 1))
    target = truth[names[end]]
    f.check(math.hypot(ours[end]["x"] - target[0], ours[end]["y"] - target[1]) < 1e-3,
            "%s: closes %.4f m off its fixed point" % (tag, math.hypot(ours[end]["x"] - target[0],
                                                                       ours[end]["y"] - target[1])))


def check_mode2(f, case):
    right = case["right"]
    obs = case["observations"]
    truth = {p["name"]: (p["x"], p["y"]) for p in case["truth"]}
    names = [o["name"] for o in obs]
    n = len(obs)
    a, c = truth[names[0]], truth[names[-1]]
    xs, ys, _ = propagate(a[0], a[1], obs[0]["dcut"], obs, right)
    rot = math.degrees(math.atan2(c[1] - a[1], c[0] - a[0]) - math.atan2(ys[-1] - a[1], xs[-1] - a[0]))
    d0 = wrap(obs[0]["dcut"] + rot)
    xs, ys, _ = propagate(a[0], a[1], d0, obs, right)
    dx, dy = compass(obs, xs, ys, c[0] - a[0], c[1] - a[1], range(1, n))
    ours = stations(case)
    tag = "mode2 (%s rule, %d stations)" % ("right" if right else "left", n)
    compare_corrections(f, tag, ours, [0.0] * n, dx, dy, range(1, n))
    f.check(abs(((ours[0]["dcut"] - d0 + 180) % 360) - 180) * 3600 < 1,
            "%s: start direction %.6f, oracle %.6f" % (tag, ours[0]["dcut"], d0))
    f.check(math.hypot(ours[-1]["x"] - c[0], ours[-1]["y"] - c[1]) < 1e-3, "%s: does not close" % tag)


def check_mode6(f, case):
    """Condition adjustment of one traverse by correlates."""
    right = case["right"]
    obs = case["observations"]
    truth = {p["name"]: (p["x"], p["y"]) for p in case["truth"]}
    names = [o["name"] for o in obs]
    n = len(obs)
    start, end = 1, n - 2
    a, c = truth[names[start]], truth[names[end]]
    a_s = direction(truth[names[0]], a)
    xs, ys, ds = propagate(a[0], a[1], turn(a_s, obs[1]["lcut"], right), obs, right, first=1)
    # The closing direction's misclosure as the sum of the angles' errors.
    fb = (ds[end] - case["closing_dcut"] + 180) % 360 - 180
    fb = -fb if right else fb
    fx, fy = xs[end] - c[0], ys[end] - c[1]
    ms_b = case["serror"]
    rows = []
    sign = 1 if right else -1
    for i in range(start, end + 1):
        rows.append(("angle", i, 1.0, -sign * (c[0] - xs[i]) / RHO_MM, sign * (c[1] - ys[i]) / RHO_MM, 1.0))
    for i in range(start, end + 1):
        if obs[i]["l"] == 0:
            continue
        alpha = math.radians(ds[i])
        ms = obs[i]["l"] / case["merror"] * 1000
        rows.append(("side", i, 0.0, math.sin(alpha), math.cos(alpha), ms * ms / (ms_b * ms_b)))
    A = np.array([[r[2], r[3], r[4]] for r in rows]).T
    Q = np.diag([r[5] for r in rows])
    w = np.array([fb * 3600, fy * 1000, fx * 1000])
    k = np.linalg.solve(A @ Q @ A.T, -w)
    v = Q @ A.T @ k
    angles, dx, dy = [0.0] * n, [0.0] * n, [0.0] * n
    for r, vi in zip(rows, v):
        if r[0] == "angle":
            angles[r[1]] = r2(vi)
        else:
            alpha = math.radians(ds[r[1]])
            dx[r[1] + 1] = r2(math.cos(alpha) * vi / 10)
            dy[r[1] + 1] = r2(math.sin(alpha) * vi / 10)
    ours = stations(case)
    tag = "mode6 (%s rule, %d stations)" % ("right" if right else "left", n)
    compare_corrections(f, tag, ours, angles, dx, dy, range(start, end + 1))
    f.check(math.hypot(ours[end]["x"] - c[0], ours[end]["y"] - c[1]) < 1e-3, "%s: does not close" % tag)


def check_nodal(f, case):
    right = case["right"]
    node = case["node"]
    alphas, weights, xs, ys, pw = [], [], [], [], []
    for t, trav in enumerate(case["traverses"]):
        obs = trav["observations"]
        truth = {p["name"]: (p["x"], p["y"]) for p in trav["truth"]}
        names = [o["name"] for o in obs]
        k = names.index(node)
        a_s = direction(truth[names[0]], truth[names[1]])
        a = truth[names[1]]
        x, y, d = propagate(a[0], a[1], turn(a_s, obs[1]["lcut"], right), obs, right, first=1)
        alphas.append(d[k])
        weights.append(1.0 / k)  # angles at stations 1 .. k
        # Directions corrected to the mean move the node's coordinates too:
        # recomputed below from the mean.
        pw.append(1.0 / sum(o["l"] for o in obs))
    ref = alphas[-1]
    alphas = [a - 180 if a - ref > 90 else a + 180 if ref - a > 90 else a for a in alphas]
    mean = ref + sum(w * (a - ref) for w, a in zip(weights, alphas)) / sum(weights)
    for t, trav in enumerate(case["traverses"]):
        obs = trav["observations"]
        truth = {p["name"]: (p["x"], p["y"]) for p in trav["truth"]}
        names = [o["name"] for o in obs]
        k = names.index(node)
        share = (mean - alphas[t]) / k
        corr = [0.0] * len(obs)
        for i in range(1, k + 1):
            corr[i] = r2((-share if right else share) * 3600)
        a_s = direction(truth[names[0]], truth[names[1]])
        a = truth[names[1]]
        d1 = turn(a_s, obs[1]["lcut"] + corr[1] / 3600, right)
        x, y, _ = propagate(a[0], a[1], d1, obs, right, corr, first=1)
        xs.append(x[k])
        ys.append(y[k])
    x0 = xs[-1] + sum(w * (x - xs[-1]) for w, x in zip(pw, xs)) / sum(pw)
    y0 = ys[-1] + sum(w * (y - ys[-1]) for w, y in zip(pw, ys)) / sum(pw)
    tag = "nodal (%s rule)" % ("right" if right else "left")
    for t in range(3):
        s = [st for st in stations(case, t) if st["name"] == node][0]
        f.check(math.hypot(s["x"] - x0, s["y"] - y0) < 1e-3,
                "%s: traverse %d reaches the node at (%.4f, %.4f), the weighted mean is (%.4f, %.4f)" % (
                    tag, t + 1, s["x"], s["y"], x0, y0))
        f.check(abs(((s["dcut"] - mean + 180) % 360) - 180) * 3600 < 0.05,
                "%s: traverse %d's direction at the node %.6f, the weighted mean %.6f" % (tag, t + 1, s["dcut"], mean))


def parametric(case, hold_direction=False):
    """Parametric least squares of a system: every angle and side (the angle
    a closed polygon keeps at its last or first station too), the first
    sides' given directions where no fixed point orients them, observed
    like an angle or, with hold_direction, held (a weight 10^8 times an
    angle's)."""
    right = case["right"]
    fixed = {p["name"]: (p["x"], p["y"]) for p in case["fixed"]}
    truth = {}
    for trav in case["traverses"]:
        for p in trav["truth"]:
            truth[p["name"]] = (p["x"], p["y"])
    unknown = sorted({n for n in truth if n not in fixed})
    index = {n: i for i, n in enumerate(unknown)}
    # Approximations: the truth moved a little, as a raw computation would be.
    x = np.array([c for n in unknown for c in (truth[n][0] + 0.05, truth[n][1] - 0.05)])
    s_angle = case["serror"] / RHO
    observations = []
    for trav in case["traverses"]:
        obs = trav["observations"]
        names = [o["name"] for o in obs]
        for i in range(len(obs) - 1):
            if obs[i]["l"] != 0:
                observations.append(("side", names[i], names[i + 1], None, obs[i]["l"], obs[i]["l"] / case["merror"]))
        for i in range(1, len(obs) - 1):
            observations.append(("angle", names[i], names[i + 1], names[i - 1], math.radians(obs[i]["lcut"]),
                                 s_angle))
        if len(obs) > 3 and names[0] == names[-1]:
            for i in (len(obs) - 1, 0):
                if obs[i]["lcut"] != 0:
                    observations.append(("angle", names[i], names[1], names[-2], math.radians(obs[i]["lcut"]),
                                         s_angle))
        if obs[0]["l"] != 0 and names[1] not in fixed:
            observations.append(("azimuth", names[0], names[1], None, math.radians(obs[0]["dcut"]),
                                 s_angle * 1e-4 if hold_direction else s_angle))

    def coord(name):
        if name in fixed:
            return fixed[name][0], fixed[name][1], -1
        i = index[name]
        return x[2 * i], x[2 * i + 1], i

    for _ in range(10):
        rows, cols, vals, f, wts = [], [], [], [], []
        for r, (kind, at, to, frm, value, sigma) in enumerate(observations):
            xa, ya, ia = coord(at)
            xb, yb, ib = coord(to)
            dx, dy = xb - xa, yb - ya
            d2 = dx * dx + dy * dy
            g = []
            if kind == "side":
                d = math.sqrt(d2)
                comp = d
                g += [(ia, -dx / d, -dy / d), (ib, dx / d, dy / d)]
            elif kind == "azimuth":
                comp = math.atan2(dy, dx)
                g += [(ia, dy / d2, -dx / d2), (ib, -dy / d2, dx / d2)]
            else:
                xp, yp, ip = coord(frm)
                px, py = xp - xa, yp - ya
                p2 = px * px + py * py
                s = 1 if right else -1
                comp = s * (math.atan2(py, px) - math.atan2(dy, dx))
                g += [(ip, -s * py / p2, s * px / p2), (ib, s * dy / d2, -s * dx / d2),
                      (ia, s * (py / p2 - dy / d2), s * (-px / p2 + dx / d2))]
            resid = value - comp
            if kind != "side":
                resid = (resid + math.pi) % (2 * math.pi) - math.pi
            for i, gx, gy in g:
                if i >= 0:
                    rows += [r, r]
                    cols += [2 * i, 2 * i + 1]
                    vals += [gx, gy]
            f.append(resid)
            wts.append(1 / sigma ** 2)
        A = scipy.sparse.csr_matrix((vals, (rows, cols)), shape=(len(observations), 2 * len(unknown)))
        P = scipy.sparse.diags(wts)
        N = (A.T @ P @ A).tocsc()
        step = scipy.sparse.linalg.spsolve(N, A.T @ P @ np.array(f))
        x = x + step
        if np.max(np.abs(step)) < 1e-7:
            break
    parametric.redundancy = len(observations) - 2 * len(unknown)
    return {n: (x[2 * index[n]], x[2 * index[n] + 1]) for n in unknown}


def check_system(f, case):
    adjusted = parametric(case)
    tag = "system (%s rule)" % ("right" if case["right"] else "left")
    fixed = {p["name"]: (p["x"], p["y"]) for p in case["fixed"]}
    for t, trav in enumerate(case["result"]["model"]):
        for s in trav["stations"]:
            name = s["name"]
            if name in adjusted:
                ox, oy = adjusted[name]
                f.check(math.hypot(s["x"] - ox, s["y"] - oy) < 1e-4,
                        "%s: %s at (%.5f, %.5f), least squares (%.5f, %.5f)" % (tag, name, s["x"], s["y"], ox, oy))
            elif name in fixed and (s["x"] != 0 or s["y"] != 0):
                fx, fy = fixed[name]
                f.check(math.hypot(s["x"] - fx, s["y"] - fy) < 1e-4, "%s: misses the fixed point %s" % (tag, name))


def compass_solution(case):
    """N34 and N36 on a layout closed on a fixed point: the angular
    misclosure from the closing direction (the direction carried through the
    measured angles less the known one), equal shares of it rounded as
    stored, the increments' misclosure spread over the sides in proportion
    to their lengths. The coordinates, the angular misclosure (degrees) and
    the increments' misclosures."""
    right = case["right"]
    obs = case["traverses"][0]["observations"]
    fixed = {p["name"]: (p["x"], p["y"]) for p in case["fixed"]}
    names = [o["name"] for o in obs]
    n = len(obs)
    if case["layout"] == "oriented":
        first, end = 1, n - 2
        a_s = direction(fixed[names[0]], fixed[names[1]])
        a_e = direction(fixed[names[end]], fixed[names[-1]])
    else:
        first, end = 0, n - 1
        a_s = a_e = obs[0]["dcut"]
    counted = [i for i in range(n) if obs[i]["lcut"] != 0]
    d = a_s
    for i in range(1, end + 1):
        d = turn(d, obs[i]["lcut"], right)
    gap = (d - a_e + 180) % 360 - 180
    misclosure = -gap if right else gap
    angles = [0.0] * n
    for i in counted:
        angles[i] = r2(-misclosure / len(counted) * 3600)
    x0, y0 = fixed[names[first]]
    d0 = turn(a_s, obs[first]["lcut"] + angles[first] / 3600, right) if first > 0 else a_s
    xs, ys, _ = propagate(x0, y0, d0, obs, right, angles, first=first)
    xe, ye = fixed[names[end]]
    fx, fy = xs[end] - xe, ys[end] - ye
    length = sum(obs[i]["l"] for i in range(first, end))
    coords, run = {}, 0.0
    for i in range(first, end + 1):
        if i > first:
            run += obs[i - 1]["l"]
        coords.setdefault(names[i], (xs[i] - fx * run / length, ys[i] - fy * run / length))
    return coords, misclosure, fx, fy


def check_layout(f, case):
    command, layout, right = case["command"], case["layout"], case["right"]
    result = case["result"]
    tag = "%s %s %s%s%s%s (%s rule%s, %d stations, %s)" % (
        case["path"], command, layout, " at the origin" if case.get("origin") else "",
        " with a node sight" if case.get("node_sight") else "",
        ", first direction %s" % case["typed"] if "typed" in case else "", "right" if right else "left",
        "" if "clockwise" not in case else ", clockwise" if case["clockwise"] else ", counter-clockwise",
        len(case["traverses"][0]["observations"]), case["traverses"][0]["observations"][1]["name"].split("_")[0])
    if command == "N34" and layout == "oriented":
        text = result.get("refused", "")
        f.check("разомкнутого теодолитного хода между двумя твёрдыми пунктами с примычными углами" in text,
                "%s: not refused with the name of the command that adjusts it (%r)" % (tag, text))
        f.check(result.get("unchanged", True), "%s: the refusal changed the stored rows" % tag)
        f.check(not any("невязка" in m for m in result["messages"]), "%s: a tolerance message before the refusal"
                % tag)
        return
    f.check("refused" not in result, "%s: refused (%s)" % (tag, result.get("refused")))
    if "refused" in result:
        return
    fixed = {p["name"]: (p["x"], p["y"]) for p in case["fixed"]}
    if command in ("N34", "N36"):
        solution, misclosure, fx, fy = compass_solution(case)
        ours = case["result"]["model"][0]
        f.check(abs(misclosure * 3600 - case["angle_errors"]) < 1e-6,
                "%s: the oracle's misclosure %.4f\" is not the sum of the errors %.4f\"" % (
                    tag, misclosure * 3600, case["angle_errors"]))
        f.check(abs(ours["angle_misclosure"] - misclosure) * 3600 < 1e-6,
                "%s: angular misclosure %.4f\", oracle %.4f\"" % (tag, ours["angle_misclosure"] * 3600,
                                                                   misclosure * 3600))
        f.check(abs(ours["misclosure_x"] - fx) < 1e-6 and abs(ours["misclosure_y"] - fy) < 1e-6,
                "%s: misclosures (%.6f, %.6f) m, oracle (%.6f, %.6f)" % (tag, ours["misclosure_x"],
                                                                      ours["misclosure_y"], fx, fy))
    else:
        # The approximations start from the true points.
        system = dict(case, traverses=[dict(t, truth=case["truth"]) for t in case["traverses"]])
        solution = parametric(system, hold_direction=command == "N59")
        if layout == "network":
            f.check(parametric.redundancy >= 3, "%s: redundancy %d" % (tag, parametric.redundancy))
        if command == "N59":
            ours = case["result"]["model"][0]
            f.check(abs(ours["angle_misclosure"] * 3600 - case["angle_errors"]) < 1e-6,
                    "%s: angular misclosure %.4f\", the errors sum to %.4f\"" % (
                        tag, ours["angle_misclosure"] * 3600, case["angle_errors"]))
    placed = {s["name"] for trav in result["model"] for s in trav["stations"] if s["x"] != 0 or s["y"] != 0}
    for name in sorted(solution):
        f.check(name in fixed or name in placed, "%s: %s got no coordinates" % (tag, name))
    for t, trav in enumerate(case["result"]["model"]):
        for s in trav["stations"]:
            name = s["name"]
            if s["x"] == 0 and s["y"] == 0:
                continue
            want = solution.get(name, fixed.get(name))
            if want is None:
                f.check(False, "%s: %s has coordinates the oracle does not know" % (tag, name))
                continue
            off = math.hypot(s["x"] - want[0], s["y"] - want[1])
            f.check(off < 5e-4, "%s: %s at (%.5f, %.5f), oracle (%.5f, %.5f), %.2f mm off" % (
                tag, name, s["x"], s["y"], want[0], want[1], off * 1000))


def check_levelling(f, case):
    pts = case["points"]
    n = len(pts)
    measured = sum(p["exces"] for p in pts)
    theory = round((case["h1"] - case["h0"]) * 1000, 6)
    misclosure = round(measured - theory, 6)
    setups = sum(p["support"] for p in pts)
    ours = case["result"]["corrections"]
    if setups == 0:
        f.check(all(c == 0 for c in ours), "levelling without set-ups got corrections")
        return
    corr = [0.0] * n
    for j in range(n - 1):
        corr[j] = -float(np.round(misclosure * pts[j]["support"] / setups))
    if n > 2:
        b = max(range(n - 1), key=lambda j: (pts[j]["support"], -j))
        corr[b] -= float(np.round(misclosure + sum(corr)))
    f.check(ours == corr, "levelling %s: corrections %s, oracle %s" % (misclosure, ours, corr))
    if n > 2:
        f.check(abs(sum(corr) + misclosure) < 1e-6, "levelling: the oracle's corrections do not close")


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "cases.json")
        done = subprocess.run([sys.argv[1], path] + sys.argv[2:])
        if done.returncode == 77:
            print("skipped: no PostgreSQL server given (VLM_TEST_PG is not set)")
            sys.exit(77)
        if done.returncode != 0:
            sys.exit("%s failed (%d)" % (sys.argv[1], done.returncode))
        with open(path) as fh:
            cases = json.load(fh)
    f = Failures()
    counts = {}
    for case in cases:
        kind = case["kind"]
        counts[kind] = counts.get(kind, 0) + 1
        if kind == "raw":
            check_raw(f, case)
        elif kind == "mode0":
            check_equal_shares(f, case, True)
        elif kind == "mode1":
            check_equal_shares(f, case, False)
        elif kind == "mode2":
            check_mode2(f, case)
        elif kind == "mode6":
            check_mode6(f, case)
        elif kind == "nodal":
            check_nodal(f, case)
        elif kind == "system":
            check_system(f, case)
        elif kind == "levelling":
            check_levelling(f, case)
        elif kind == "layout":
            check_layout(f, case)
    print("checked: " + ", ".join("%s %d" % kv for kv in sorted(counts.items())))
    if f.items:
        print("\n".join(f.items[:60]))
        print("%d disagreement(s)" % len(f.items))
        sys.exit(1)


if __name__ == "__main__":
    main()
