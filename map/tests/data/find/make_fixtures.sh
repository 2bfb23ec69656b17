#!/bin/sh
# Regenerates the find and legend fixtures from the CSV files beside them
# (WKT geometry, typed by the .csvt files). Needs gdal-bin (ogr2ogr); the
# generated files are committed, so the tests do not.
set -e
cd "$(dirname "$0")"
make_layer() {
    rm -f "$1.shp" "$1.shx" "$1.dbf" "$1.cpg" "$1.prj"
    ogr2ogr -f "ESRI Shapefile" "$1.shp" "$1.csv" -nlt "$2" -lco ENCODING=UTF-8 \
        -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO
}
make_layer houses POLYGON
make_layer roads LINESTRING
make_layer road LINESTRING
make_layer wells POINT
make_layer grid POLYGON
