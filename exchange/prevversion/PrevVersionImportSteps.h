#pragma once
// What the steps of the previous-version import share: the source values as
// the steps read them, and the statements on the register's tables through
// which the steps write what they build.
#include "exchange/prevversion/Data5.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <QVariantList>

class DbConnection;
class SqlDialect;

namespace PrevVersion {

bool isNull(const QVariant& v);
// An empty text, not Null, for a Null value (a required text column takes it).
QString text(const QVariant& v);
double number(const QVariant& v);
bool truth(const QVariant& v);
// A date of the source repaired as the register keeps it; Null for a date
// the repair cannot make (no zero date is stored).
QVariant repairedDate(const QVariant& v);
// A value of the source as a target column takes it.
QVariant targetValue(const QVariant& v);

// One row of a source table.
struct Row {
    const Data5Table* T = nullptr;
    int R = -1;
    QVariant operator[](const char* column) const { return T->Value(R, QString::fromLatin1(column)); }
    bool null(const char* column) const { return isNull((*this)[column]); }
    explicit operator bool() const { return T && R >= 0; }
};

// The first row of a component whose column equals value (numbers by value,
// a number kept as text too; texts without regard to case); an empty Row
// when none.
Row FirstRowWhere(const TDM5& dm5, const QString& component, const QString& column, const QVariant& value);

// Statements on the register's tables, every value bound.
class Target {
public:
    explicit Target(DbConnection& conn);

    DbConnection& Connection() { return m_conn; }
    const SqlDialect& Dialect() const { return m_dialect; }
    // The first column of the first row; Null when none.
    QVariant value(const QString& sql, const QVariantList& binds = {});
    // The new row's key (the returned identity, or key when it is given).
    QVariant insert(const QString& table, const QVariantHash& values, const QString& key);
    void update(const QString& table, const QVariantHash& values, const QString& key, const QVariant& id);
    // The rows whose text column equals name, letter case aside (Cyrillic
    // too), found through the column's index; each with the columns asked for.
    QList<QVariantList> rowsNamed(const QString& table, const QString& column, const QString& name,
                                  const QStringList& columns);
    // The key (first of columns) of the first row named so; Null when none.
    QVariant findNamed(const QString& table, const QString& column, const QString& name, const QString& key);
    // A value as a statement binds it: dates in the dialect's stored form.
    QVariant bindable(const QVariant& v) const;
    QVariantList bindable(const QVariantList& values) const;

private:
    DbConnection& m_conn;
    const SqlDialect& m_dialect;
};

// A performer of the previous version as an organisation and its contact
// person; each key is set only when its step ran.
struct Performer {
    QVariant Firm;
    QVariant People;
};

// The performer of "Naz.DB" with the code: its organisation (the first
// "FIRMS.Db" row of the performer, found by name or added) and then its
// contact person (found by surname or added). A code without a performer, or
// a performer without an organisation row or name, produces nothing.
Performer ImportPerformer(Target& target, const TDM5& dm5, const QVariant& code);

} // namespace PrevVersion
