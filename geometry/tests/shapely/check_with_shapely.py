#!/usr/bin/env python3
"""Checks the geometry cases written by vlm_geometry_shapely_cases with
python3-shapely:

- a parcel whose cut-outs share a stretch of its outer ring becomes one ring
  whose area is the outer ring's less the cut-outs (to 1e-6 relative), and
  which covers the same ground;
- the cadastral block's ray test agrees with shapely's `contains` for every
  point off the block's edges;
- rings on and off the axes (vertices at the origin and on either axis) get
  shapely's area from the boundary recalculation (contour, parcel and control
  area) and the contour recalculation, and shapely's bounds as their extents.
- a contour whose cut-outs lie inside its outer ring, drawn the other way,
  gets the area of the polygon with those holes from the register's
  recalculation and from the drawing editor's in both area settings (signed
  by the outer ring's direction unless taken absolute), its perimeter the
  length of all its rings and its extent the outer ring's; the parcel adds
  the second contour beside it, whichever way that one runs, and an island
  typed as a contour of its own inside a cut-out, whichever way it runs.

Usage: check_with_shapely.py <vlm_geometry_shapely_cases>
"""
import json
import os
import subprocess
import sys
import tempfile

try:
    from shapely.geometry import MultiPolygon, Point, Polygon
    from shapely.ops import unary_union
except ImportError:
    sys.exit("python3-shapely is missing for %s: install it (scripts/setup.sh deps)" % sys.executable)

RELATIVE = 1e-6
# Points nearer than this to a block's edge are left out: on the edge the two
# tests may rightly differ.
EDGE_MARGIN = 0.01


def shoelace(ring):
    s = 0.0
    for (x1, y1), (x2, y2) in zip(ring, ring[1:] + ring[:1]):
        s += x1 * y2 - x2 * y1
    return abs(s) / 2


def check_cut_out(case):
    name = case["name"]
    outer = Polygon(case["outer"])
    cuts = [Polygon(c) for c in case["cuts"]]
    for i, cut in enumerate(cuts):
        # Points placed on an edge are off it by rounding.
        if not (outer.is_valid and cut.is_valid and outer.buffer(1e-6).covers(cut)):
            return "%s: the generated cut-out %d is not inside the outer ring" % (name, i)
    expected = outer.difference(unary_union(cuts))
    joined = case["joined"]
    if len(joined) != 1:
        return "%s: %d cut-out(s) touching the outer ring left %d rings, not one" % (name, len(cuts), len(joined))
    ring = joined[0]
    area = shoelace(ring)
    if abs(area - expected.area) > RELATIVE * expected.area:
        return "%s: the joined ring's area %.6f differs from the outer ring less the cut-outs, %.6f" % (
            name, area, expected.area)
    ours = Polygon(ring)
    if not ours.is_valid:
        return "%s: the joined ring crosses itself" % name
    apart = ours.symmetric_difference(expected).area
    if apart > RELATIVE * expected.area:
        return "%s: the joined ring and the outer ring less the cut-outs differ by %.6f m2" % (name, apart)
    return None


def block_shape(rings):
    """The block as the ray test sees it: a point is inside when it lies in
    an odd number of the rings."""
    shape = None
    for r in rings:
        p = Polygon(r)
        shape = p if shape is None else shape.symmetric_difference(p)
    return shape


def check_block(case):
    name = case["name"]
    shape = block_shape(case["rings"])
    if not shape.is_valid:
        return ["%s: the generated block is not a valid polygon" % name], 0, 0
    boundary = shape.boundary
    failures, inside, checked = [], 0, 0
    for i, (east, north, ours) in enumerate(case["points"]):
        pt = Point(east, north)
        if boundary.distance(pt) < EDGE_MARGIN:
            continue
        checked += 1
        theirs = shape.contains(pt)
        inside += theirs
        if theirs != ours:
            failures.append("%s, point %d (%.4f east, %.4f north): the ray test says %s, shapely %s" % (
                name, i, east, north, "inside" if ours else "outside", "inside" if theirs else "outside"))
    return failures, inside, checked


def signed_area(ring):
    """Positive anticlockwise; taken about the first vertex, so that far
    from the origin it keeps its digits."""
    x0, y0 = ring[0]
    shifted = [(x - x0, y - y0) for x, y in ring]
    s = 0.0
    for (x1, y1), (x2, y2) in zip(shifted, shifted[1:] + shifted[:1]):
        s += x1 * y2 - x2 * y1
    return s / 2


def check_axis_ring(case):
    """Returns the problems of one ring, or None when shapely cannot judge it
    (a ring that the snapping to the axes made cross itself)."""
    name = case["name"]
    ring = [tuple(p) for p in case["ring"]]
    polygon = Polygon(ring)
    if not polygon.is_valid:
        return None
    area = polygon.area
    tolerance = 1e-9 * max(1.0, area) + 1e-6
    problems = []
    # The rings run clockwise with north up: a positive contour area, a
    # negative one in shapely's (east, north) plane.
    for key, expected in (("contourArea", -signed_area(ring)), ("parcelArea", area),
                          ("controlArea", area), ("servitudeArea", area)):
        ours = case[key]
        # The parcel's areas are rounded to the hundredth.
        allowed = 0.005 + tolerance if key in ("parcelArea", "controlArea") else tolerance + 1e-7 * abs(area)
        if abs(ours - expected) > allowed:
            problems.append("%s: %s %.6f, shapely %.6f" % (name, key, ours, expected))
    for key in ("parcelBox", "contourBox"):
        if any(abs(a - b) > 1e-9 for a, b in zip(case[key], polygon.bounds)):
            problems.append("%s: %s %s, shapely %s" % (name, key, case[key], list(polygon.bounds)))
    # The shape record's extent is over the coordinates rounded to 4 decimals.
    if any(abs(a - b) > 1e-4 for a, b in zip(case["servitudeBox"], polygon.bounds)):
        problems.append("%s: servitudeBox %s, shapely %s" % (name, case["servitudeBox"], list(polygon.bounds)))
    return problems


def area_of(polygon):
    return polygon.area if polygon is not None else 0


def check_hole_parcel(case):
    """Returns the problems of one parcel with cut-outs, or None when shapely
    finds the generated polygon invalid."""
    name = case["name"]
    outer = [tuple(p) for p in case["outer"]]
    holes = [[tuple(p) for p in h] for h in case["holes"]]
    polygon = Polygon(outer, holes)
    beside = Polygon([tuple(p) for p in case["beside"]])
    if not polygon.is_valid or not beside.is_valid or polygon.intersects(beside):
        return None
    island = Polygon([tuple(p) for p in case["island"]]) if case["island"] else None
    if island is not None and not (island.is_valid and island.within(Polygon(holes[0]))):
        return ["%s: the generated island is not inside the first cut-out" % name]
    land = area_of(island) + beside.area
    land_length = (island.length if island is not None else 0) + beside.length
    island_sides = len(case["island"])
    # Summed with their signs, the rings give the polygon's area: a check of
    # the generated directions before ours are judged.
    signed = signed_area(outer) + sum(signed_area(h) for h in holes)
    problems = []
    if abs(abs(signed) - polygon.area) > 1e-6 * polygon.area:
        return ["%s: the generated cut-outs are not drawn against the outer ring" % name]
    # Clockwise with north up is negative in shapely's (east, north) plane.
    sign = 1 if case["clockwise"] else -1
    beside_sign = 1 if case["besideClockwise"] else -1
    area = polygon.area
    # Every side is rounded to the centimetre before it is added.
    sides = len(outer) + sum(len(h) for h in holes)
    for mode, contour_area, second_area in (
            ("register", sign * area, beside_sign * beside.area),
            ("editorMinus", sign * area, beside_sign * beside.area),
            ("editorPlus", area, beside.area)):
        ours = case[mode]
        checks = (
            ("contourArea", ours["contourArea"], contour_area, 1e-6 + 1e-9 * area),
            ("secondArea", ours["secondArea"], second_area, 1e-6 + 1e-9 * area),
            ("contourPerimeter", ours["contourPerimeter"], polygon.length, 0.005 * sides + 1e-6),
            ("parcelArea", ours["parcelArea"], area + land, 0.005 + 1e-6),
            ("controlArea", ours["controlArea"], area + land, 0.005 + 1e-6),
            ("parcelPerimeter", ours["parcelPerimeter"], polygon.length + land_length,
             0.005 * (sides + len(case["beside"]) + island_sides) + 0.005),
        )
        for key, got, expected, allowed in checks:
            if abs(got - expected) > allowed:
                problems.append("%s, %s: %s %.6f, shapely %.6f" % (name, mode, key, got, expected))
        if any(abs(a - b) > 1e-9 for a, b in zip(ours["contourBox"], polygon.bounds)):
            problems.append("%s, %s: contourBox %s, shapely %s" % (name, mode, ours["contourBox"],
                                                                     list(polygon.bounds)))
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "cases.json")
        run = subprocess.run([sys.argv[1], out], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("%s failed (%d): %s" % (sys.argv[1], run.returncode, run.stderr))
        with open(out, encoding="utf-8") as f:
            data = json.load(f)

    failures = []
    for case in data["cutOuts"]:
        problem = check_cut_out(case)
        if problem:
            failures.append(problem)
    inside = checked = 0
    for case in data["blocks"]:
        f, i, c = check_block(case)
        failures += f
        inside += i
        checked += c
    # The generator must reach both answers, or the comparison proves little.
    if inside == 0 or inside == checked:
        failures.append("the block cases hold %d points inside of %d checked" % (inside, checked))

    judged = 0
    for case in data["axisRings"]:
        problems = check_axis_ring(case)
        if problems is not None:
            judged += 1
            failures += problems
    if judged < len(data["axisRings"]) // 2:
        failures.append("only %d of %d axis rings are simple polygons" % (judged, len(data["axisRings"])))

    holed = islands = 0
    for case in data["holeParcels"]:
        problems = check_hole_parcel(case)
        if problems is not None:
            holed += 1
            islands += bool(case["island"])
            failures += problems
    if islands < len(data["holeParcels"]) // 4:
        failures.append("only %d parcels with cut-outs have an island" % islands)
    if holed < len(data["holeParcels"]) * 9 // 10:
        failures.append("only %d of %d parcels with cut-outs are valid polygons" % (
            holed, len(data["holeParcels"])))

    for f in failures:
        print(f)
    cut_outs, blocks = len(data["cutOuts"]), len(data["blocks"])
    if failures:
        print("%d disagreement(s) with shapely" % len(failures))
        return 1
    print("shapely agrees: %d parcels with cut-outs, %d points in %d blocks (%d inside), %d rings on the axes, "
          "%d contours with cut-outs inside (%d with an island)" % (cut_outs, checked, blocks, inside, judged, holed,
                                                                     islands))
    return 0


if __name__ == "__main__":
    sys.exit(main())
