/*
 * Keeps a table's rows in memory in the order the look-up cursors would give them, so that the
 * last row or a named row is found without a query. load() sets the NULL order from the
 * connection, empties the lists and sends each row through insert(); put() later sends a posted
 * row the same way. insert() keeps three structures in step: the rows by sort key, the sort key by
 * table key, and the sort keys by name. A search by name therefore goes from the name to a sort
 * key and from there to the row.
 */
#include "data/Data3Lookups.h"

#include "data/Data3.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"

#include <cmath>

namespace Data3 {

HeldRows::HeldRows(const QStringList& order, const QString& key, const QString& nameColumn,
                   const QStringList& columns)
    : m_order(order), m_key(key), m_nameColumn(nameColumn), m_rows(m_less) {
    // The sort columns and the key must come first, because HeldSortKeyOf takes a row's leading
    // values. For the stations that gives Move 0, SortNumber 1, ID_Geoproject 2 and NPoint 3.
    m_columns = order;
    m_keyIndex = int(m_columns.size());
    m_columns << key;
    if (!nameColumn.isEmpty()) {
        m_nameIndex = int(m_columns.size());
        m_columns << nameColumn;
    }
    for (const QString& c : columns)
        if (!m_columns.contains(c, Qt::CaseInsensitive))
            m_columns << c;
}

bool HeldSortLess::operator()(const HeldSortKey& a, const HeldSortKey& b) const {
    // Two NULLs count as equal, so the next part decides; a NULL against a number is settled by
    // nullsLast alone.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].null != b[i].null)
            return nullsLast ? b[i].null : a[i].null;
        if (!a[i].null && a[i].value != b[i].value)
            return a[i].value < b[i].value;
    }
    return a.size() < b.size();
}

HeldSortKey HeldSortKeyOf(const QVariantList& values, int count) {
    HeldSortKey k;
    k.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QVariant& v = values.at(i);
        k.push_back(v.isNull() ? HeldSortPart{true, 0} : HeldSortPart{false, v.toDouble()});
    }
    return k;
}

void HeldTextIndex::reset(HeldSortLess less) {
    m_less = less;
    m_textOf.clear();
    m_byText.clear();
}

void HeldTextIndex::put(qint64 key, const QString& text, const HeldSortKey& order) {
    // The old entry is removed with the sort key stored beside it, since the new one may differ.
    // With an empty text the method ends there, so the row can no longer be found by text.
    if (const auto old = m_textOf.constFind(key); old != m_textOf.constEnd()) {
        const auto rows = m_byText.find(old->first);
        if (rows != m_byText.end()) {
            rows->erase(old->second);
            if (rows->empty())
                m_byText.erase(rows);
        }
        m_textOf.erase(old);
    }
    if (text.isEmpty())
        return;
    auto rows = m_byText.find(text);
    // The set needs m_less passed in; a default comparator would put NULLs first on every server.
    if (rows == m_byText.end())
        rows = m_byText.insert(text, std::set<HeldSortKey, HeldSortLess>(m_less));
    rows->insert(order);
    m_textOf.insert(key, {text, order});
}

const HeldSortKey* HeldTextIndex::first(const QString& text) const {
    const auto rows = m_byText.constFind(text);
    return text.isEmpty() || rows == m_byText.constEnd() || rows->empty() ? nullptr : &*rows->begin();
}

const HeldSortKey* HeldTextIndex::last(const QString& text) const {
    const auto rows = m_byText.constFind(text);
    return text.isEmpty() || rows == m_byText.constEnd() || rows->empty() ? nullptr : &*rows->rbegin();
}

void HeldRows::insert(Row row) {
    const qint64 key = row.at(m_keyIndex).toLongLong();
    // A row whose sort number changed sits under another sort key, so without this it would be
    // held twice.
    if (const auto old = m_byKey.constFind(key); old != m_byKey.constEnd())
        m_rows.erase(*old);
    // The + 1 takes in the table key, which keeps rows with equal sort values apart: Move 1,
    // SortNumber 5, key 17 gives (1, 5, 17).
    SortKey k = HeldSortKeyOf(row, m_keyIndex + 1);
    if (m_nameIndex >= 0)
        m_byName.put(key, NameKey(row.at(m_nameIndex).toString()), k);
    m_byKey.insert(key, k);
    m_rows.insert_or_assign(std::move(k), std::move(row));
}

void HeldRows::load(Dataset& cursor) {
    const DbConnection* c = cursor.connection();
    // NULLs sort first upwards on SQLite, last on PostgreSQL.
    m_less.nullsLast = c && c->dialect().kind() == DbKind::PostgreSQL;
    // A map's comparator is fixed when it is built, so a new NULL order needs a new map.
    m_rows = std::map<SortKey, Row, Less>(m_less);
    m_byKey.clear();
    m_byName.reset(m_less);
    for (QVariantList& row : cursor.rowsInOrder(m_columns))
        insert(std::move(row));
}

void HeldRows::put(Dataset& ds) {
    Row row;
    row.reserve(m_columns.size());
    for (const QString& c : std::as_const(m_columns))
        row << ds.fieldByName(c).Value();
    insert(std::move(row));
}

const HeldRows::Row* HeldRows::last() const {
    return m_rows.empty() ? nullptr : &m_rows.rbegin()->second;
}

const HeldRows::Row* HeldRows::firstNamed(const QString& name) const {
    const SortKey* k = m_byName.first(NameKey(name));
    return k ? &m_rows.at(*k) : nullptr;
}

QVariant HeldRows::value(const Row& row, const QString& column) const {
    // An unknown column has index -1, for which QList::value returns an invalid QVariant; the
    // typed readers turn that into 0 or an empty string.
    return row.value(m_columns.indexOf(column));
}

double HeldRows::number(const Row& row, const QString& column) const {
    const QVariant v = value(row, column);
    return v.isNull() ? 0 : v.toDouble();
}

int HeldRows::integer(const Row& row, const QString& column) const {
    const QVariant v = value(row, column);
    if (v.isNull())
        return 0;
    // In the default rounding mode halves go to the even number: 2.5 gives 2, 3.5 gives 4.
    return v.metaType().id() == QMetaType::Double ? int(std::nearbyint(v.toDouble())) : v.toInt();
}

QString HeldRows::text(const Row& row, const QString& column) const {
    const QVariant v = value(row, column);
    return v.isNull() ? QString() : v.toString();
}

HeldLookups::HeldLookups()
    : fixed({QStringLiteral("SortNumber")}, QStringLiteral("ID_Geostation"), QStringLiteral("NPoint"),
            {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Dcut"),
             QStringLiteral("Dcutg"), QStringLiteral("Dcutm"), QStringLiteral("Dcutc")}),
      stations({QStringLiteral("Move"), QStringLiteral("SortNumber")}, QStringLiteral("ID_Geoproject"),
               QStringLiteral("NPoint"),
               {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("hp"),
                QStringLiteral("hh")}),
      pickets({QStringLiteral("Move"), QStringLiteral("SortNumber")}, QStringLiteral("ID_Geopoint"),
              QString(), {QStringLiteral("NChildPoint"), QStringLiteral("hh")}),
      levelling({QStringLiteral("Move"), QStringLiteral("SortNumber")}, QStringLiteral("ID_Geoheight"),
                QString(), {QStringLiteral("NPoint"), QStringLiteral("Support")}) {}

} // namespace Data3
