#!/bin/sh
# Regenerates the map window's layer fixtures from the CSV files beside them
# (WKT geometry, typed by the .csvt files) and writes what ogrinfo reads back
# from them, which the tests compare with their own reading. Needs gdal-bin
# (ogr2ogr, ogrinfo); the generated files are committed, so the tests do not.
set -e
cd "$(dirname "$0")"
make_layer() {
    rm -f "$1.shp" "$1.shx" "$1.dbf" "$1.cpg" "$1.prj"
    ogr2ogr -f "ESRI Shapefile" "$1.shp" "$1.csv" -nlt "$2" -lco ENCODING="$3" \
        -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO
}
make_layer fields POLYGON UTF-8
make_layer around POLYGON UTF-8
make_layer plots POLYGON UTF-8
make_layer marks POINT UTF-8
make_layer lines LINESTRING UTF-8
make_layer holes POLYGON UTF-8
make_layer rich POLYGON UTF-8
# 250 and 200 points in rows of ten, one metre apart, for the block boxes.
for n in 250 200; do
    {
        echo "WKT,num"
        i=0
        while [ $i -lt $n ]; do
            echo "\"POINT ($((1000 + i % 10)) $((2000 + i / 10)))\",$i"
            i=$((i + 1))
        done
    } > many$n.csv
    printf '"WKT","Integer"\n' > many$n.csvt
    make_layer many$n POINT UTF-8
    rm -f many$n.csv many$n.csvt
done
: > ogrinfo.txt
for layer in fields around plots marks lines holes; do
    ogrinfo -al -q "$layer.shp" | grep -v '^INFO\|DBF_DATE_LAST_UPDATE\|^Metadata' >> ogrinfo.txt
done
