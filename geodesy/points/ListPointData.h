#pragma once
// The point picker of the current parcel without its window: the modes and
// their prompts, and the pick handed back in public fields.
#include "common/VlmTypes.h"

#include <QList>
#include <QString>
#include <QVector>

class Dataset;

namespace ListPointModes {
// The prompt of a mode ("Cross1" ...); empty for a mode it does not know.
QString Prompt(const QString& hint);
// Every mode with a prompt, in the order of the table.
QStringList Modes();
} // namespace ListPointModes

class ListPointData {
public:
    // points: the vertices of the parcel register's current parcel (DM1.QiPoint).
    explicit ListPointData(Dataset* points) : m_points(points) {}

    QString Hint;
    // The confirmed vertex; kept until the next confirmation.
    int32_t ID_Polygon = 0, ID_Point = 0;
    double SortNumber = 0, Number = 0, X = 0, Y = 0, Z = 0;
    QString Name; // trimmed
    // The marked vertices in the list's order; emptied on each activation.
    QVector<VlmTypes::TArrPoint> Points;

    Dataset* points() const { return m_points; }
    // Shown: the list opened, Points emptied; the mode's prompt.
    QString Activate();
    // The current row into the fields, the marked rows (positions in the
    // list, from 0) into Points; Hint becomes "Ok".
    void Confirm(const QList<int>& markedRows);
    // Closed: the list closed; a Hint other than "Ok" becomes "Cancel".
    void Close();

private:
    Dataset* m_points;
};
