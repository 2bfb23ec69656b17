#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <set>
#include <vector>

class Dataset;

namespace Data3 {

// A held row's place in a look-up cursor's order: its sort values, then the
// key; a NULL first or last as the server puts it.
struct HeldSortPart {
    bool null = false;
    double value = 0;
};
using HeldSortKey = std::vector<HeldSortPart>;
struct HeldSortLess {
    bool nullsLast = false;
    bool operator()(const HeldSortKey& a, const HeldSortKey& b) const;
};
// The sort key of a row's first `count` values (its sort values, then its key).
HeldSortKey HeldSortKeyOf(const QVariantList& values, int count);

// Held rows' sort keys by a text they are looked up by (a name, the values
// a find compares), each text's in order. A row put again under another
// text moves; an empty text is not looked up.
class HeldTextIndex {
public:
    // Empties the index and sets the order.
    void reset(HeldSortLess less);
    void put(qint64 key, const QString& text, const HeldSortKey& order);
    // The first or last sort key in order of the rows having the text; null
    // when there is none.
    const HeldSortKey* first(const QString& text) const;
    const HeldSortKey* last(const QString& text) const;

private:
    HeldSortLess m_less;
    QHash<qint64, std::pair<QString, HeldSortKey>> m_textOf; // what each key was put under
    QHash<QString, std::set<HeldSortKey, HeldSortLess>> m_byText;
};

// One table's rows of the current project held in memory, in the order of
// the module's look-up cursors (their sort columns, then the key, NULLs
// where the server puts them), with the columns the row rules read. While a
// file is read into the project the rules look their points up here instead
// of reading the table again for every new row; each post is put in as it
// is made.
class HeldRows {
public:
    using Row = QVariantList;

    // The sort columns, the key and the column holding the point's name
    // (empty: rows are not looked up by name); `columns` are those read.
    HeldRows(const QStringList& order, const QString& key, const QString& nameColumn,
             const QStringList& columns);

    // Every row of the cursor's table (the cursor is not filtered).
    void load(Dataset& cursor);
    // The current row of a dataset over the same table, as just posted.
    void put(Dataset& ds);

    bool isEmpty() const { return m_rows.empty(); }
    // The last row in the cursors' order; null when there is none.
    const Row* last() const;
    // The first row in order whose name is `name`, trimmed and without
    // regard to case; null when there is none.
    const Row* firstNamed(const QString& name) const;
    // A row's value in one of the columns held.
    QVariant value(const Row& row, const QString& column) const;
    // As a field reads it: a null as 0 or empty.
    double number(const Row& row, const QString& column) const;
    int integer(const Row& row, const QString& column) const;
    QString text(const Row& row, const QString& column) const;

private:
    using Part = HeldSortPart;
    using SortKey = HeldSortKey;
    using Less = HeldSortLess;
    void insert(Row row);

    QStringList m_order;
    QString m_key;
    QString m_nameColumn;
    QStringList m_columns; // the order, the key and the name first, then the rest
    int m_keyIndex = 0;
    int m_nameIndex = -1;
    Less m_less;
    std::map<SortKey, Row, Less> m_rows;
    QHash<qint64, SortKey> m_byKey;
    HeldTextIndex m_byName;
};

// The lists the geodetic module's rules look up while they are held: fixed
// points, traverse stations, pickets and levelling points of one project.
struct HeldLookups {
    HeldRows fixed, stations, pickets, levelling;
    HeldLookups();
};

} // namespace Data3
