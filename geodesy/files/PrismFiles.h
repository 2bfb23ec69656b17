#pragma once
#include "common/PrecisionRounding.h"
#include "geodesy/files/GeoFileRows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class DbConnection;

// The point file ".pts" and the measurement file ".ics" of the calculation
// window, and the point lines it hands to the point import window: every
// traverse station of the project (by traverse and order), then every
// picket (by group and order), numbered from 1 through both.
namespace PrismFiles {

struct Row {
    QString Name;
    double X = 0, Y = 0, Z = 0, L = 0;
    int Lcutg = 0, Lcutm = 0;
    double Lcutc = 0;
};
// A Null number reads as 0.
QVector<Row> ProjectRows(DbConnection& connection, int project);

// The point line of one row (running number from 1).
QString PointLine(int number, const Row& row, const Precision::PrecisionSettings& settings);
// The lines for the import window: a row whose X, Y and Z are all 0 is left
// out but keeps its number.
QStringList ImportWindowLines(const QVector<Row>& rows, const Precision::PrecisionSettings& settings);

// Whole files in Windows-1251 with CR LF; step after each row.
QByteArray ComposePts(const QVector<Row>& rows, const Precision::PrecisionSettings& settings,
                      const std::function<void()>& step = {});
QByteArray ComposeIcs(const QVector<Row>& rows, const std::function<void()>& step = {});

// A measurement file's lines as pickets of the group numbered picketGroup
// (0: the data module's default group). A number that does not convert
// stops the file with an error naming file, line and text.
GeoFileRows::Parsed ParseIcs(const QByteArray& bytes, const QString& fileName, int picketGroup);

} // namespace PrismFiles
