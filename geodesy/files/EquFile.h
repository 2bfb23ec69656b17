#pragma once
#include "geodesy/files/GeoFileRows.h"

#include <QByteArray>
#include <QString>
#include <functional>

class DbConnection;

// The exchange file ".equ" of a geodetic project: its fixed points, traverse
// stations, pickets and levelling rows as tagged lines of "KEY=value;"
// pairs, in Windows-1251 with CR LF, numbers with the decimal comma.
namespace EquFile {

QString Header(); // "!Vlm6 обменный файл ..."

// The rows the file of a project holds (the gauge's range).
int RowCount(DbConnection& connection, int project);
// The whole file of a project; step is called after each record line.
QByteArray Compose(DbConnection& connection, int project, const std::function<void()>& step = {});

// The record lines of a file as row operations. A value that is not a
// number stops the file: the error names the file, the line and the text.
GeoFileRows::Parsed Parse(const QByteArray& bytes, const QString& fileName);

} // namespace EquFile
