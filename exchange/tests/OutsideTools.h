#pragma once
// Outside programs the exchange tests check our files with (GDAL's tools,
// Python with GDAL or ezdxf): run with arguments, their output as text.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

struct ToolRun {
    int code = -1;
    QString out, err;
};

inline QString toolPath(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

// The system's Python, where the distribution's modules are.
inline QString systemPython() {
    for (const char* p : {"/usr/bin/python3", "/bin/python3"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(p)).size())
            return QString::fromLatin1(p);
    return toolPath(QStringLiteral("python3"));
}

inline ToolRun runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Whether the system's Python can import the module.
inline bool pythonHas(const char* module) {
    const QString py = systemPython();
    return !py.isEmpty() &&
           runTool(py, {QStringLiteral("-c"), QStringLiteral("import %1").arg(QLatin1String(module))}).code ==
               0;
}

// The lines, polylines and rings of the file's first layer as GDAL's Python
// reads them, one run a line of "x y" (with z: "x y z") texts joined by ";",
// each open run closed by its first point; points are left out.
inline ToolRun gdalRuns(const QString& path, bool withZ) {
    const char* script = R"(
import sys
from osgeo import ogr
ds = ogr.Open(sys.argv[1])
with_z = sys.argv[2] == '1'
out = []
def run(g):
    pts = [g.GetPoint(i) for i in range(g.GetPointCount())]
    if pts and pts[-1][:2] != pts[0][:2]:
        pts.append(pts[0])
    if with_z:
        out.append(';'.join('%.3f %.3f %g' % p for p in pts))
    else:
        out.append(';'.join('%.3f %.3f' % p[:2] for p in pts))
def walk(g):
    n = g.GetGeometryName()
    if n in ('LINESTRING', 'LINEARRING'):
        run(g)
    elif n != 'POINT':
        for i in range(g.GetGeometryCount()):
            walk(g.GetGeometryRef(i))
for f in ds.GetLayer(0):
    walk(f.GetGeometryRef())
print('\n'.join(out))
)";
    return runTool(systemPython(), {QStringLiteral("-c"), QString::fromLatin1(script), path,
                                    withZ ? QStringLiteral("1") : QStringLiteral("0")});
}
