#!/usr/bin/env python3
"""Reads a shapefile through GDAL and prints, per feature, whether its
polygon is valid and its area (two decimals), or "null" without geometry."""
import sys

from osgeo import ogr
from shapely import wkb

ds = ogr.Open(sys.argv[1])
layer = ds.GetLayer(0)
for feature in layer:
    g = feature.GetGeometryRef()
    if g is None or g.IsEmpty():
        print("null")
        continue
    shape = wkb.loads(bytes(g.ExportToWkb()))
    print(f"{int(shape.is_valid)} {shape.area:.2f}")
