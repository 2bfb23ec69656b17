#pragma once
#include "platform/sql/SqlRun.h"

#include <QList>
#include <QString>
#include <QVariant>

class GreedGauges;

// The selection of parcels by one condition on one of sixteen subjects: the
// parcel's own columns, its holders, their entities, uses and decisions, its
// state acts and registration cards. Every value is bound.
namespace SelectObject {

struct Subject {
    QString Caption;
    QString Suggestions; // statement of the value box's drop-down; empty: none
    bool Pick;           // the pick button shows
};
// The sixteen subjects by index.
const QList<Subject>& Subjects();

struct Row {
    int Object = 0;
    QString IKN, Address, Name;
    QVariant Area;
    int User = 0; // 0: the subject has no holder column
    QString Text; // the column searched, as read
};

// The statement for a subject and a typed value, in the SQL Server dialect.
// Throws VlmError with the data layer's message when subject 0 is not a
// whole number or subject 11 not a date (dd.MM.yyyy).
SqlCommand Build(int subject, const QString& value);
// Whether the subject's rows name a holder (its statement reads ID_User).
bool HasUser(int subject);
// Runs it: one row per matching holder, link or use row.
QList<Row> Run(int subject, const QString& value);

// The list written to a tab-separated text file (Windows-1251, CR LF): the
// header, then per row the parcel, its holder (the row's, else the parcel's
// first), decision, state act and use. Rows the register does not show are
// left out. A stop through the gauges keeps the lines written; the register
// comes back to its parcel and holder on every way out. fileName is taken
// trimmed. Returns the number of rows written after the header.
int Export(const QString& fileName, const QList<Row>& rows, GreedGauges& gauges);
QString ExportHeader();

// The status bar's text for a count.
QString CountText(int rows);

} // namespace SelectObject
