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
