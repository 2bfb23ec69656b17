#!/usr/bin/python3
# Writes the point-file fixtures of the import pane's readers, each laid
# out by hand after its program's format. Needs python3-dbf for the table.
# Run from this folder: /usr/bin/python3 make_points.py
import dbf
import os


def write(name, lines, encoding="cp1251", eol="\r\n"):
    with open(name, "wb") as f:
        f.write(eol.join(lines).encode(encoding) + eol.encode(encoding))


# Prism: two header lines, points from the third; minus signs only between
# blanks (a separator), so no negative coordinates.
write("header.pts", [
    "Prism points - survey of 2003",
    "N    X    Y    H",
    "00001   5432100.123   1234500.456   101.250   A1",
    "00002   5432110.000   1234510.000   101.500   A2",
    "00003   5432120.000   1234520.000   101.750   A3",
])
# A blank before a minus: a negative coordinate.
write("negative.pts", [
    "Points",
    "00001   100.000   -50.000   0.000",
    "00002   110.000   -60.000   0.000",
    "00003   120.000   70.000   0.000",
], eol="\n")
# Twenty lines, none beginning "0".
write("noheader.pts", ["%d   %d.0   %d.0" % (i + 1, 100 + i, 200 + i) for i in range(20)])

# PacSoft: number, X, Y, height; a line of three fields is no point. The
# code page is DOS.
write("pacsoft.csv", [
    "ПК1, 5432100.10, 1234500.20, 101.5",
    "ПК2, 5432101.10, 1234501.20",
    "ПК3, 5432102.10, 1234502.20, 102.5",
], encoding="cp866")

# Trimble GDM: a record per point, begun by the code of the first line; the
# second record lacks 37 and 38.
write("trimble.are", [
    "5=T1",
    "37=5432100.5",
    "38=1234500.5",
    "39=100.25",
    "5=T2",
    "39=7",
    "5=T3",
    "37=5432102.5",
    "38=1234502.5",
])

# MapInfo workspace: two runs of coordinate lines, a line without "," that
# is left out.
write("mapinfo.wor", [
    "!Workspace",
    "Region 2",
    "(1234500.5, 5432100.5)",
    "(1234510.5, 5432110.5)",
    "  Pen (1,2,0)",
    "(1234520.5, 5432120.5)",
    "(1234530.5 5432130.5)",
])

# PowerSet: points begin with a blank or "STORE"; a line of three words has
# no defined translation.
write("powerset.ics", [
    "JOB survey",
    "STORE 12 5432100.5 1234500.5 100.5 КТ",
    " 13 5432101.5 1234501.5 101.5",
    "REMARK 14 1 2 3",
    " 15 5432103.5 1234503.5",
    "STORE LONGLABEL01 5432104.5 1234504.5 104.5 межа поля",
])

# Digital: two table lines per point; the last point's second line is
# missing.
bar = "\u2502"
def cat(*f):
    return bar + bar.join(" %s " % x for x in f) + bar
write("digital.cat", [
    "Каталог координат",
    cat("1", "Т1", "a", "5432100.50", "b", "c"),
    cat("", "", "", "1234500.50", "", ""),
    cat("2", "Т2", "a", "5432101.50", "b", "c"),
], encoding="cp866")

# Invent-Grad table: fields between "│", the first before the first bar.
def i15(*f):
    return bar.join(f)
write("invent.i15", [
    "Ведомость",
    i15("", "1", "ПТ1", "x", "5432100.25", "y", "1234500.25", "", ""),
    i15("", "2", "ПТ2", "x", "0", "y", "0", "", ""),
    i15("", "3", "ПТ3", "x", "5432102.25", "y", "1234502.25", "", ""),
], encoding="cp866")

# Invent-Grad GBD: "P" lines of code=value fields.
write("invent.gbd", [
    "H,NAME=Участок",
    "P,C=ТП1,A=1,B=2,X=5432100.75,Y=1234500.75,",
    "p,C=ТП2,A=1,B=2,X=5432101.75,Y=1234501.75",
    "P,C=ТП3,A=1,B=2,X=0,Y=0",
], encoding="cp866")

# Invent-Grad exchange text: parcel and land lines are DOS text.
with open("invent.in4", "wb") as f:
    f.write("BL,SZ=га,\r\n".encode("cp1251"))
    f.write("ST,SC=1,AD=вул. Польова,\r\n".encode("cp866"))
    f.write("N=1,X=1.5,Y=2.5,\r\n".encode("cp1251"))

write("points.xyz", ["X,Y,Z", "00001   100.000   200.000   0.000"])
write("panorama.txt", ["a", "b", "c", "d", "00001   100.000   200.000   0.000"])
write("user.usr", ["1 100 200 3 name code"])
write("plain.art", ["ART line"])

# ArcView table: code, name, height, X, Y; one negative Y.
if os.path.exists("arcview.dbf"):
    os.remove("arcview.dbf")
table = dbf.Table("arcview.dbf", "CODE C(10); NAME C(10); H N(10,3); X N(12,3); Y N(12,3)",
                  dbf_type="db3", codepage="cp1251")
table.open(dbf.READ_WRITE)
table.append(("K1", "first", 101.5, 5432100.5, 1234500.5))
table.append(("K2", "second", 102.5, 5432101.5, -1234501.5))
table.append(("K3", "third", 103.5, 5432102.5, 1234502.5))
table.close()

# Total stations: Sokkia, Trimble and TopCon records.
os.makedirs("dat.ics", exist_ok=True)
write("dat.ics/sokkia.txt", ["unused"])
write("station.ics", [
    "JOB survey",
    "STORE 12 5432100.5 1234500.5 100.5 КТ",
    " 13 5432101.5 1234501.5 101.5",
    "REMARK 14 1 2 3",
    " 15 5432103.5 1234503.5",
])
write("station.dat", [
    "For M5|Adr 00001|KR  |Header",
    "For M5|Adr 00002|PI1 КТ 15          |X     5432100.500 m   |Y     1234500.500 m   |Z       100.250 m   |",
    "For M5|Adr 00003|PI1 ОП          |X     5432101.500 m   |Y     1234501.500 m   |Z       101.250 m   |",
])
write("station.txt", [
    "5,100.1,200.2,3.3",
    "6,101.1,201.2,4.4,",
    "",
    "7,102.1",
])
