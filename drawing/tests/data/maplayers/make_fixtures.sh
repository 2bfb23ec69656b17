#!/bin/sh
# Regenerates the map-layer fixtures from the CSV files beside them (WKT
# geometry, typed by the .csvt files) and the geometry that ogrinfo reads
# back from them, which the tests compare with their own reading. Needs
# gdal-bin (ogr2ogr, ogrinfo); the generated files are committed, so the
# tests do not.
set -e
cd "$(dirname "$0")"
# name, geometry type, attribute code page
make_layer() {
    rm -f "$1.shp" "$1.shx" "$1.dbf" "$1.cpg" "$1.prj"
    ogr2ogr -f "ESRI Shapefile" "$1.shp" "$1.csv" -nlt "$2" -lco ENCODING="$3" \
        -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO
}
make_layer roads MULTILINESTRING UTF-8
make_layer parcels MULTIPOLYGON UTF-8
make_layer points POINT CP1251
# Features with their attributes and geometry, without the summary lines
# that carry the date of the run.
: > expected.txt
for layer in roads parcels points; do
    ogrinfo -al -q "$layer.shp" | grep -v '^INFO\|DBF_DATE_LAST_UPDATE\|^Metadata' >> expected.txt
done
