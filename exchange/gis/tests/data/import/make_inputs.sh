#!/bin/sh
# Makes the shapefiles of the import tests from the CSV files beside this
# script (WKT geometries, UTF-8 attributes) with GDAL's ogr2ogr. Run it in
# this folder; the outputs are kept with the sources.
set -e
cd "$(dirname "$0")"
make() { # name geometry-type encoding
  rm -f "$1".shp "$1".shx "$1".dbf "$1".cpg "$1".prj
  ogr2ogr -f "ESRI Shapefile" "$1.shp" "$1.csv" -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO \
    -nlt "$2" -lco ENCODING="$3"
}
make polygons MULTIPOLYGON CP1251
make noname POLYGON CP1251
make cp866 POLYGON CP866
make polygonz POLYGONZ CP1251
make polylinem MULTILINESTRINGM CP1251
make points POINT CP1251
