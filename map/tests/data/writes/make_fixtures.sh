#!/bin/sh
# Regenerates the fixtures of the layer writers from the CSV files beside
# them (WKT geometry, typed by the .csvt files). Needs gdal-bin (ogr2ogr);
# the generated files are committed, so the tests do not.
set -e
cd "$(dirname "$0")"
make_layer() {
    rm -f "$1.shp" "$1.shx" "$1.dbf" "$1.cpg" "$1.prj"
    ogr2ogr -f "ESRI Shapefile" "$1.shp" "$1.csv" -nlt "$2" -lco ENCODING=UTF-8 \
        -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO
}
make_layer points POINT
make_layer lines LINESTRING
make_layer holes POLYGON
make_layer multi MULTIPOLYGON
make_layer pointz POINTZ
make_layer linez LINESTRINGZ
make_layer polygonm POLYGONM
