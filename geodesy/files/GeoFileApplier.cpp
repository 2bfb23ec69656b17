/*
 * Applies parsed row operations to the geodetic datasets of the data module, as one transaction
 * that either goes in whole or is undone. Run prepares the datasets and calls apply for each
 * operation in file order; apply finds a row when the operation asks for one and ends in append or
 * edit. Both finish in post, which remembers the row's key, its traverse and its place in the
 * search indexes, and later operations lean on that record. The final refresh and the
 * recalculation wait until the last operation is done. A stop or an error rolls everything back
 * and reloads the datasets.
 */
#include "geodesy/files/GeoFileRows.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsGeodesy.h"
#include "data/Data3.h"
#include "data/Data3Lookups.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace GeoFileRows {

namespace {
const char* keyOf(Table t) {
    switch (t) {
    case Table::Fixed:
        return "ID_Geostation";
    case Table::Station:
        return "ID_Geoproject";
    case Table::Picket:
        return "ID_Geopoint";
    case Table::Levelling:
        return "ID_Geoheight";
    case Table::Move:
        return "ID_Geomove";
    case Table::Project:
        return "ID_Geodetic";
    }
    return "";
}

// The type of b, the value sought, decides how both are compared, so the arguments cannot be
// swapped. As names, a null and an empty text are alike; as numbers, a null equals only another
// null.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (b.typeId() == QMetaType::QString)
        return Data3::NameKey(a.toString()) == Data3::NameKey(b.toString());
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toDouble() == b.toDouble();
}

// A value as a find compares it: a name trimmed and without regard to case
// when the value sought is text, a number otherwise. Two values compare
// alike when their texts are equal.
QString comparedText(const QVariant& v, bool name) {
    // These texts have to be equal in just the cases where sameValue holds, or the two ways of
    // finding would choose different rows. The leading letter keeps names, nulls and numbers
    // apart.
    if (name)
        return QLatin1Char('S') + Data3::NameKey(v.toString());
    if (v.isNull())
        return QStringLiteral("N");
    // Seventeen significant digits tell any two different doubles apart. Minus zero equals zero as
    // a number but would print as -0, so it is made plain zero first.
    const double d = v.toDouble();
    return QLatin1Char('D') + QString::number(d == 0 ? 0.0 : d, 'g', 17);
}

// The columns a table's rows are in order by in its grid or list, before
// the key (the project's column, the same for all, left out).
QStringList orderOf(Table t) {
    switch (t) {
    case Table::Fixed:
        return {QStringLiteral("SortNumber")};
    case Table::Station:
    case Table::Picket:
    case Table::Levelling:
        return {QStringLiteral("Move"), QStringLiteral("SortNumber")};
    case Table::Move:
        return {QStringLiteral("Number")};
    case Table::Project:
        break;
    }
    return {};
}

void setValues(Dataset& ds, const Values& values) {
    for (const Value& v : values) {
        DatasetField& f = ds.fieldByName(v.column);
        if (v.value.isNull())
            f.Clear();
        else
            f.setValue(v.value);
    }
}
} // namespace

// One table's rows of the project (of one kind of move), by the values of
// the columns a find compares: for each compared text the rows having it in
// the dataset's order (sort columns, then the key, NULLs where the server
// puts them), so that the last of them is found without reading the table.
struct Applier::Finder {
    Table table;
    int moveType;
    QStringList columns; // the sort columns, the key, then the compared ones
    int keyIndex;
    std::vector<bool> names; // per compared column: compared as a name
    Data3::HeldTextIndex byText;

    Finder(Table t, int type, const QString& key, const Values& match, bool nullsLast)
        : table(t), moveType(type), columns(orderOf(t)) {
        byText.reset(Data3::HeldSortLess{nullsLast});
        // For a station sought by NPoint the columns are Move, SortNumber, ID_Geoproject, NPoint:
        // keyIndex is 2 and the compared values begin at 3.
        keyIndex = int(columns.size());
        columns << key;
        for (const Value& v : match) {
            columns << v.column;
            names.push_back(v.value.typeId() == QMetaType::QString);
        }
    }
    // An index serves another search only if the compared columns are the same, in the same order
    // and each compared the same way; otherwise the joined texts would not match.
    bool fits(Table t, int type, const Values& match) const {
        if (t != table || type != moveType || size_t(match.size()) != names.size())
            return false;
        for (int i = 0; i < match.size(); ++i)
            if (columns[keyIndex + 1 + i] != match[i].column ||
                names[size_t(i)] != (match[i].value.typeId() == QMetaType::QString))
                return false;
        return true;
    }
    // The compared text of values sought; empty when nothing can match.
    QString sought(const Values& match) const {
        QStringList parts;
        for (int i = 0; i < match.size(); ++i) {
            const QVariant& v = match[i].value;
            // NaN equals nothing, itself included, yet its printed text would match another NaN's.
            // The empty result cannot meet a row's text, as each compared value there begins with
            // a letter.
            if (!names[size_t(i)] && !v.isNull() && std::isnan(v.toDouble()))
                return QString();
            parts << comparedText(v, names[size_t(i)]);
        }
        return parts.join(QChar(0x1F));
    }
    // A row's values in `columns`' order.
    void put(const QVariantList& values) {
        QStringList parts;
        for (size_t i = 0; i < names.size(); ++i)
            parts << comparedText(values.at(keyIndex + 1 + int(i)), names[i]);
        // The sort key is the first keyIndex + 1 values, the sort columns and then the row's key,
        // which is why last can take the key from its end.
        byText.put(values.at(keyIndex).toLongLong(), parts.join(QChar(0x1F)),
                   Data3::HeldSortKeyOf(values, keyIndex + 1));
    }
    // The key of the last row in order having the compared text.
    std::optional<qint64> last(const QString& text) const {
        const Data3::HeldSortKey* k = byText.last(text);
        return k ? std::optional<qint64>(qint64(k->back().value)) : std::nullopt;
    }
};

Dataset* Applier::dataset(Table table, int moveType) const {
    switch (table) {
    case Table::Fixed:
        return m_dm.TGeoStation;
    case Table::Station:
        return m_dm.TGeoProj;
    case Table::Picket:
        return m_dm.TGeoPoint;
    case Table::Levelling:
        return m_dm.TGeoHeight;
    case Table::Move:
        return moveType == 0 ? m_dm.TGeomove : moveType == 1 ? m_dm.PGeomove : m_dm.HGeomove;
    case Table::Project:
        return m_dm.TGeodetic;
    }
    return nullptr;
}

void Applier::post(Table table) {
    Dataset* ds = dataset(table, 0);
    if (table == Table::Move) {
        // The move type is not passed here, so the dataset with an unposted row is looked for
        // among the three. This must come before the post, which ends that state.
        for (Dataset* d : {m_dm.TGeomove, m_dm.PGeomove, m_dm.HGeomove})
            if (d->state() != Dataset::State::Browse)
                ds = d;
    }
    ds->post();
    m_lastKey[int(table)] = ds->fieldByName(QString::fromLatin1(keyOf(table))).Value();
    const int type = table == Table::Move ? ds->fieldByName(QStringLiteral("Type")).AsInteger() : 0;
    // Each index of the table takes in the row at once, new or edited; without that a later
    // operation could not find a row this file has just added.
    for (const std::shared_ptr<Finder>& f : m_finders)
        if (f->table == table && (table != Table::Move || f->moveType == type)) {
            QVariantList values;
            for (const QString& c : std::as_const(f->columns))
                values << ds->fieldByName(c).Value();
            f->put(values);
        }
    if (const DatasetField* move = ds->findField(QStringLiteral("Move")))
        m_lastMove[int(table)] = move->AsInteger();
    // EnsureMoveOfLast asks this set, so a traverse just added is not added again by its next row.
    if (table == Table::Move)
        m_moves[std::clamp(ds->fieldByName(QStringLiteral("Type")).AsInteger(), 0, 2)].insert(
            ds->fieldByName(QStringLiteral("Number")).AsInteger());
}

void Applier::append(Table table, const Values& values, int moveType) {
    Dataset* ds = dataset(table, moveType);
    ds->append();
    if (table == Table::Move)
        ds->fieldByName(QStringLiteral("Type")).setAsInteger(moveType);
    setValues(*ds, values);
    post(table);
    ++m_appended[int(table)];
}

void Applier::edit(Table table, const Values& values, int moveType) {
    Dataset* ds = dataset(table, moveType);
    ds->edit();
    setValues(*ds, values);
    post(table);
}

// The first search on a set of columns reads the table's rows once; later ones reuse the index
// that post keeps up to date. The reference stays good when m_finders grows, since the vector
// holds pointers and the Finder does not move.
Applier::Finder& Applier::finder(Table table, const Values& match, int moveType) {
    const int type = table == Table::Move ? moveType : 0;
    for (const std::shared_ptr<Finder>& f : m_finders)
        if (f->fits(table, type, match))
            return *f;
    Dataset* ds = dataset(table, moveType);
    const DbConnection* c = ds->connection();
    // NULLs sort first upwards on SQLite, last on PostgreSQL.
    auto f = std::make_shared<Finder>(table, type, QString::fromLatin1(keyOf(table)), match,
                                      c && c->dialect().kind() == DbKind::PostgreSQL);
    for (const QVariantList& row : ds->rowsInOrder(f->columns))
        f->put(row);
    m_finders.push_back(f);
    return *f;
}

// The dataset's row of the key made current; the row just posted already is.
bool Applier::moveTo(Dataset& ds, Table table, const QVariant& key) {
    const QString column = QString::fromLatin1(keyOf(table));
    if (!ds.isEmpty() && ds.state() == Dataset::State::Browse) {
        const QVariant current = ds.fieldByName(column).Value();
        if (!current.isNull() && current.toLongLong() == key.toLongLong())
            return true;
    }
    return ds.locate(column, key);
}

bool Applier::locateLast(Table table, const Values& match, int moveType) {
    Dataset* ds = dataset(table, moveType);
    if (table == Table::Project)
        return !ds->isEmpty();
    if (!m_lookUpEachRow) {
        Finder& f = finder(table, match, moveType);
        const std::optional<qint64> key = f.last(f.sought(match));
        return key && moveTo(*ds, table, QVariant(*key));
    }
    const QString key = QString::fromLatin1(keyOf(table));
    QStringList fields{key};
    for (const Value& v : match)
        fields << v.column;
    QVariant found;
    // Rows come in order and a later match replaces an earlier one, so the last wins, as it does
    // with the index.
    for (const QVariantList& row : ds->rowsInOrder(fields)) {
        bool all = true;
        for (int i = 0; i < match.size() && all; ++i)
            all = sameValue(row.value(i + 1), match[i].value);
        if (all)
            found = row.value(0);
    }
    return found.isValid() && ds->locate(key, found);
}

void Applier::apply(const Op& op) {
    using K = Op::Kind;
    switch (op.kind) {
    case K::Append:
        append(op.table, op.values, op.moveType);
        break;
    case K::EditLast: {
        // With no row of the table posted yet in this run there is nothing to edit, and the
        // operation passes without effect.
        const QVariant key = m_lastKey[int(op.table)];
        Dataset* ds = dataset(op.table, op.moveType);
        if (key.isValid() && moveTo(*ds, op.table, key))
            edit(op.table, op.values, op.moveType);
        break;
    }
    case K::FindOrAppend:
    case K::EditFoundOrAppend:
        // Both kinds edit the found row with values. They part when none is found: one appends
        // match with values, the other match with appendValues, so a new row may start differently
        // from an edited one.
        if (locateLast(op.table, op.match, op.moveType))
            edit(op.table, op.values, op.moveType);
        else if (op.kind == K::FindOrAppend)
            append(op.table, op.match + op.values, op.moveType);
        else
            append(op.table, op.match + op.appendValues, op.moveType);
        break;
    case K::FindEdit:
        if (locateLast(op.table, op.match, op.moveType))
            edit(op.table, op.values, op.moveType);
        break;
    case K::AppendIfEmpty:
        if (dataset(op.table, op.moveType)->isEmpty())
            append(op.table, op.values, op.moveType);
        break;
    case K::EnsureMoveOfLast: {
        if (!m_lastKey[int(op.table)].isValid())
            break;
        // With traverses 1 and 2 known, a station of Move 3 appends traverse 3; the next station
        // of Move 3 finds it in the set and appends nothing.
        const int number = m_lastMove[int(op.table)];
        if (!m_moves[std::clamp(op.moveType, 0, 2)].contains(number))
            append(Table::Move, {{QStringLiteral("Number"), number}}, op.moveType);
        break;
    }
    }
}

bool Applier::Run(const Parsed& parsed, GreedGauges* gauges) {
    // Nothing of an earlier run may remain, or finds and EditLast would go by its rows. m_lastMove
    // is left as it is, because it is read only when m_lastKey holds a key, and post sets both for
    // a table with a Move column.
    for (QVariant& k : m_lastKey)
        k = QVariant();
    for (int& n : m_appended)
        n = 0;
    m_finders.clear();
    if (m_dm.ProjectKey() == 0)
        throw VlmError(QStringLiteral("Не выбран проект"));
    // Every traverse, group and line is visible while the file is read.
    for (Dataset* ds : {m_dm.TGeoProj, m_dm.TGeoPoint, m_dm.TGeoHeight}) {
        ds->checkBrowseMode();
        ds->setFiltered(false);
    }
    for (int type = 0; type < 3; ++type) {
        m_moves[type].clear();
        for (const QVariantList& row : dataset(Table::Move, type)->rowsInOrder({QStringLiteral("Number")}))
            m_moves[type].insert(row.value(0).toInt());
    }
    // A posted row is re-read with the others once, at the end, and the
    // project recomputed once: the grids' own after-post steps wait. The
    // rows the module's rules look up are read once and held as they are
    // posted, unless each row is to look them up afresh.
    Dataset* const grids[] = {m_dm.TGeoStation, m_dm.TGeoProj, m_dm.TGeoPoint, m_dm.TGeoHeight};
    struct HeldAfterPost {
        Dataset* ds;
        Dataset::Event held;
    };
    std::vector<HeldAfterPost> heldSteps;
    std::optional<TDM3::HoldLookups> lookups;
    if (m_lookUpEachRow) {
        // Only this mode takes the steps off here; each is saved before it is emptied so that
        // Release can put it back on any way out.
        for (Dataset* ds : grids) {
            heldSteps.push_back({ds, ds->AfterPost});
            ds->AfterPost = nullptr;
        }
    }
    struct Release {
        std::vector<HeldAfterPost>& steps;
        ~Release() {
            for (HeldAfterPost& h : steps)
                h.ds->AfterPost = h.held;
        }
    } release{heldSteps};
    if (gauges) {
        gauges->Show();
        // The gauge runs over the file's bytes, not its rows, and counts in int, so sizes beyond
        // that are cut to the largest int.
        gauges->SetMax(int(std::min<qint64>(parsed.size, std::numeric_limits<int>::max())));
    }
    struct Closing {
        GreedGauges* g;
        ~Closing() {
            if (g) {
                g->SetProgress(0);
                g->Close();
            }
        }
    } closing{gauges};
    const bool wasCalculating = m_calc.Calculating;
    m_calc.Calculating = true;
    struct Restore {
        CalcGeodeticData& c;
        bool was;
        ~Restore() { c.Calculating = was; }
    } restore{m_calc, wasCalculating};
    Transaction tx(DbConnection::current());
    try {
        if (!m_lookUpEachRow)
            lookups.emplace(m_dm);
        for (const Op& op : parsed.ops) {
            apply(op);
            if (gauges) {
                gauges->SetProgress(int(std::min<qint64>(op.position, std::numeric_limits<int>::max())));
                if (gauges->Stopped()) {
                    // The order matters: the lookups are let go, the transaction is undone, and
                    // only then are the datasets reloaded, or they would show the rows just
                    // withdrawn.
                    lookups.reset();
                    tx.rollback();
                    for (Dataset* ds : {m_dm.TGeoStation, m_dm.TGeodetic, m_dm.TGeomove, m_dm.PGeomove,
                                        m_dm.HGeomove, m_dm.TGeoProj, m_dm.TGeoPoint, m_dm.TGeoHeight}) {
                        ds->cancel();
                        ds->refresh();
                    }
                    return false;
                }
            }
        }
        lookups.reset();
        for (Dataset* ds : grids)
            ds->refresh();
        for (Dataset* ds : {m_dm.TGeomove, m_dm.PGeomove, m_dm.HGeomove})
            ds->refresh();
        // The flag goes back before the recalculation starts; Restore covers the ways out by stop
        // or error.
        m_calc.Calculating = wasCalculating;
        // Any operation is enough to recalculate, so a file that only edits rows does it too,
        // whereas levelling waits for an appended levelling row. Both run before the commit, so an
        // error thrown in them withdraws the file's rows as well.
        if (m_appended[int(Table::Station)] || m_appended[int(Table::Picket)] ||
            m_appended[int(Table::Fixed)] || !parsed.ops.isEmpty())
            m_calc.Recalculate(true, false);
        if (m_appended[int(Table::Levelling)])
            m_calc.RecalcLevelling(true);
        tx.commit();
    } catch (...) {
        lookups.reset();
        tx.rollback();
        for (Dataset* ds : {m_dm.TGeoStation, m_dm.TGeodetic, m_dm.TGeomove, m_dm.PGeomove, m_dm.HGeomove,
                            m_dm.TGeoProj, m_dm.TGeoPoint, m_dm.TGeoHeight}) {
            if (ds->state() != Dataset::State::Browse)
                ds->cancel();
            ds->refresh();
        }
        throw;
    }
    return true;
}

} // namespace GeoFileRows
