#pragma once
#include "platform/system/ParadoxTable.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The source tables of the previous version's database folder, read whole
// into memory once per run: each with its filter, its order and a hash index
// on the field that links it to its master, so that the detail rows of a
// master row are found by key, without cursors.
struct Data5Table {
    QString Component; // "TbSubVlm"
    QString File;      // "SubVlm.DB", found in its folder ignoring letter case
    QString Path;      // the file found
    std::shared_ptr<const ParadoxTable> Source;
    QList<int> Rows;     // the rows that pass the filter, in the table's order
    QStringList Order;   // the fields it is ordered by
    QString OrderNote;   // how a named index fell back, for the run's details
    QString Master;      // the master's component, empty for none
    QString MasterField; // the master's field
    QString LinkField;   // this table's field matched against it
    QHash<QString, QList<int>> ByLink;

    // The column's position, names compared without regard to case; -1 when none.
    int Column(const QString& name) const { return Source ? Source->FieldIndex(name) : -1; }
    bool HasColumn(const QString& name) const { return Column(name) >= 0; }
    // The value of a row's column; Null for a column the table lacks.
    QVariant Value(int row, const QString& column) const;
    // The rows whose link field equals the master's value, in order.
    QList<int> RowsOf(const QVariant& masterValue) const;
    const QList<ParadoxField>& Fields() const { return Source->Fields; }
};

// The key under which link values are compared: numbers by value, texts
// without regard to case, dates by day.
QString Data5Key(const QVariant& value);

class TDM5 {
public:
    // Reads the 36 tables: KSP.DB from kspFolder (the chosen folder when
    // empty), every other one from folder, and checks each table for the
    // columns the import reads. Throws VlmError naming the first table or
    // column missing; nothing is kept open then.
    void OpenSourceTables(const QString& folder, const QString& kspFolder = QString());
    void CloseSourceTables();
    bool IsOpen() const { return !m_tables.isEmpty(); }

    // A table by component name ("TbSubVlm"); throws VlmError when not open.
    const Data5Table& Table(const QString& component) const;
    // How the named indexes fell back, one line per table; empty when none did.
    QStringList OrderNotes() const;

    // The columns the import reads from each component.
    static const QMap<QString, QStringList>& NamedColumns();

private:
    QMap<QString, Data5Table> m_tables;
};
