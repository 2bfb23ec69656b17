#!/usr/bin/env python3
"""Reads a shapefile through GDAL and prints what its side files say: the
date of the attribute table's last update, the EPSG code GDAL matches the
".prj" with at full confidence ("none" without a system, "unmatched"),
then per feature the fields named on the command line joined by "|".

Usage: check_shape_attrs.py file.shp FIELD..."""
import sys

from osgeo import ogr

ds = ogr.Open(sys.argv[1])
layer = ds.GetLayer(0)
print(layer.GetMetadataItem("DBF_DATE_LAST_UPDATE") or "no date")
srs = layer.GetSpatialRef()
if srs is None:
    print("none")
else:
    codes = [m.GetAuthorityCode(None) for m, confidence in srs.FindMatches() if confidence == 100]
    print("EPSG:" + codes[0] if codes else "unmatched")
for feature in layer:
    print("|".join(str(feature.GetField(name) or "") for name in sys.argv[2:]))
