/*
 * Reads one column's rows for a chunk of parcels and hands each value to a visitor, and brings the
 * register's list back to its former position afterwards. ColumnOf must come first: the Column it
 * returns carries the checked name, row key and type that RowsWithKeys builds its query from.
 * ValueOf and RowsWithKeys both pass values through a DatasetField of that type, so typed text and
 * stored values take the same form. Register captures the list's state when constructed, and
 * restores it only when putBack is called, since no destructor does so.
 */
#include "register/bulk/SelectConditionWalk.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Schema.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "register/MainRoutines.h"
#include "register/finding/ParcelMarks.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace SelectCondition::Walk {
namespace {

// The table whose ID_Object a row of the table reaches through its parent,
// and the column that links them; empty for a table with its own ID_Object.
struct Link {
    const char* table;
    const char* parent;
    const char* key;
};
Link linkOf(const QString& table) {
    if (table == QLatin1String("Point"))
        return {"Point", "Polygon", "ID_Polygon"};
    if (table == QLatin1String("LandPoint"))
        return {"LandPoint", "Land", "ID_Land"};
    if (table == QLatin1String("GroundPoint"))
        return {"GroundPoint", "Ground", "ID_Ground"};
    // The null table name is what sends RowsWithKeys to the query without a join.
    return {nullptr, nullptr, nullptr};
}

FieldType fieldType(SqlType t) {
    switch (t) {
    case SqlType::Int:
        return FieldType::Integer;
    case SqlType::Float:
        return FieldType::Float;
    case SqlType::VarChar:
        return FieldType::String;
    case SqlType::DateTime:
        return FieldType::DateTime;
    case SqlType::Bit:
        return FieldType::Boolean;
    case SqlType::Text:
        return FieldType::Memo;
    // Image leaves the switch and gets Blob, the same result as a value outside the enumerators.
    case SqlType::Image:
        break;
    }
    return FieldType::Blob;
}

Kind kindOf(SqlType t) {
    switch (t) {
    case SqlType::VarChar:
    case SqlType::Text:
        return Kind::Text;
    case SqlType::DateTime:
        return Kind::Date;
    // Int, Float, Bit and Image all land here.
    default:
        return Kind::Numeric;
    }
}

// Returns 0 when there is no current row to read; putBack takes 0 as nothing to return to.
int keyOf(Dataset* ds, const char* field) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldByName(QString::fromLatin1(field)).AsInteger();
}

} // namespace

Column ColumnOf(DbConnection& connection, const QString& table, const QString& column) {
    const QStringList names = ColumnNames(connection, table);
    // The comparison is case-sensitive, so "address" is refused where the list holds "Address". A
    // table for which ColumnNames returns nothing is refused here too. Past this point the names
    // are known to the database and can go into SQL text.
    if (!names.contains(column))
        throw VlmError(u"Поле '"_s + column + u"' не найдено"_s);
    Column c;
    c.table = table;
    c.name = column;
    const Schema::Table* known = Schema::table(table);
    // Only the first key column is kept. With no known key rowKey stays empty, and RowsWithKeys
    // then uses the column itself in its place.
    if (known && !known->key.isEmpty())
        c.rowKey = known->key.first();
    // The program's own schema decides the type first, and the database catalogue is asked only
    // for a column the schema lacks. If neither knows it, the defaults of Column remain: VarChar,
    // width 0, compared as text.
    if (const Schema::Column* col = known ? known->column(column) : nullptr) {
        c.type = col->type;
        c.width = col->width;
    } else if (const auto cat = connection.dialect().column(connection.database(), table, column)) {
        // A type name the dialect does not recognise is treated as VarChar, hence as text.
        c.type = SqlDialect::typeFromName(cat->dataType).value_or(SqlType::VarChar);
        c.width = cat->maxLength;
    }
    c.kind = kindOf(c.type);
    return c;
}

QVariant ValueOf(const Column& column, const QString& text) {
    const DatasetField field(nullptr, column.name, FieldKind::Data, fieldType(column.type), column.width);
    return field.normalize(text);
}

// For n = 3 this gives "?, ?, ?"; for 0 or less, an empty string.
QString Placeholders(int n) {
    QString s;
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

void RowsWithKeys(DbConnection& connection, const Column& column, const QList<int>& parcels,
                  const RowVisitor& visit) {
    // Without this return the query would end in an empty IN list, which standard SQL does not
    // allow.
    if (parcels.isEmpty())
        return;
    const SqlDialect& d = connection.dialect();
    auto id = [&](const QString& n) { return d.quoteIdentifier(n); };
    const Link link = linkOf(column.table);
    const QString rowKey = column.rowKey.isEmpty() ? column.name : column.rowKey;
    QString sql = QStringLiteral("SELECT ");
    QString order;
    // For column X of Point this builds SELECT P.ID_Object, T.<row key>, T.X FROM Point T JOIN
    // Polygon P ON P.ID_Polygon = T.ID_Polygon WHERE P.ID_Object, with the IN list added below.
    if (link.table) {
        const QString parent = QString::fromLatin1(link.parent), key = QString::fromLatin1(link.key);
        sql += QStringLiteral("P.") + id(QStringLiteral("ID_Object")) + QStringLiteral(", T.") + id(rowKey) +
               QStringLiteral(", T.") + id(column.name) + QStringLiteral(" FROM ") + id(column.table) +
               QStringLiteral(" T JOIN ") + id(parent) + QStringLiteral(" P ON P.") + id(key) +
               QStringLiteral(" = T.") + id(key) + QStringLiteral(" WHERE P.") +
               id(QStringLiteral("ID_Object"));
        // The parcel is not part of the ordering, so a visitor must go by the parcel key it is
        // given and not expect a parcel's rows to be adjacent.
        order = QStringLiteral(" ORDER BY P.") + id(key) + QStringLiteral(", T.") + id(rowKey);
    } else {
        sql += QStringLiteral("T.") + id(QStringLiteral("ID_Object")) + QStringLiteral(", T.") + id(rowKey) +
               QStringLiteral(", T.") + id(column.name) + QStringLiteral(" FROM ") + id(column.table) +
               QStringLiteral(" T WHERE T.") + id(QStringLiteral("ID_Object"));
        order = QStringLiteral(" ORDER BY T.") + id(rowKey);
    }
    // One parameter is bound per parcel, so the chunk size sets the parameter count of the
    // statement.
    sql += QStringLiteral(" IN (") + Placeholders(int(parcels.size())) + QLatin1Char(')') + order;
    QVariantList keys;
    for (int p : parcels)
        keys << p;
    QSqlQuery q = SqlRun::exec(connection, sql, keys, SqlText::Ready);
    // The value as the field of its type shows it.
    DatasetField field(nullptr, column.name, FieldKind::Data, fieldType(column.type), column.width);
    while (q.next()) {
        QVariant v = q.value(2);
        try {
            v = field.normalize(v);
        } catch (const VlmError&) {
            // A stored text that the type does not read stays as it is.
        }
        // Positions 0, 1 and 2 are parcel, row key and value; both SELECT branches must keep that
        // order.
        visit(q.value(0).toInt(), q.value(1), field.textOf(v), v);
    }
}

void Rows(DbConnection& connection, const Column& column, const QList<int>& parcels,
          const std::function<void(int, const QString&, const QVariant&)>& visit) {
    RowsWithKeys(connection, column, parcels,
                 [&](int parcel, const QVariant&, const QString& text, const QVariant& value) {
                     visit(parcel, text, value);
                 });
}

Register::Register(MainRoutines& main) : m_main(main), m_query(TDM1::instance().QbObject) {
    TDM1& dm = TDM1::instance();
    m_parcel = keyOf(m_query, "ID_Object");
    m_holder = keyOf(dm.TbUser, "ID_User");
    m_filter = m_query->filter();
    m_filtered = m_query->filtered();
    m_panels = main.PanelsOn;
    m_query->checkBrowseMode();
}

QList<int> Register::keys() const {
    return ParcelMarks::ShownKeys(*m_query);
}

QList<int> Register::keysByKey() const {
    return ParcelMarks::ShownKeysByKey(*m_query);
}

// The panels are switched off while the list is re-read and moved, and get their remembered state
// back before the holder is located.
void Register::putBack() {
    TDM1& dm = TDM1::instance();
    Dataset* q = m_query;
    m_main.PanelsOn = false;
    if (q->isActive()) {
        // An edit still open is dropped, not posted.
        if (q->state() != Dataset::State::Browse)
            q->cancel();
        if (q->filter() != m_filter)
            q->setFilter(m_filter);
        if (q->filtered() != m_filtered)
            q->setFiltered(m_filtered);
        q->refresh();
        // The refresh re-reads the rows, so the parcel is found again by its key and not by its
        // position.
        if (m_parcel > 0)
            q->locate(QStringLiteral("ID_Object"), m_parcel);
    }
    m_main.PanelsOn = m_panels;
    if (m_holder > 0 && dm.TbUser->isActive())
        dm.TbUser->locate(QStringLiteral("ID_User"), m_holder);
}

} // namespace SelectCondition::Walk
