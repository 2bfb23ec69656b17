#!/bin/sh
# Regenerates typed.dbf, a table of each field type the editor writes, with
# ogr2ogr from typed.csv, and typed.txt, what ogrinfo reads back from it.
# Needs gdal-bin; the generated files are committed.
set -e
cd "$(dirname "$0")"
rm -f typed.dbf typed.cpg
ogr2ogr -f "ESRI Shapefile" typed.dbf typed.csv -lco ENCODING=CP1251
ogrinfo -al -q typed.dbf | grep -v '^INFO\|DBF_DATE_LAST_UPDATE\|^Metadata' > typed.txt
