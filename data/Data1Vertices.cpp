// Runs of vertices appended in bulk: one prepared insert for the whole run,
// numbered as the point datasets number a vertex inserted after the current one.
#include "data/Data1.h"
#include "data/VertexNumbers.h"

#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
// A vertex table: its key and the column that links a vertex to its parent
// (named alike in the parent table).
struct VertexTable {
    QString Key, Link;
};

// The vertex table of a dataset of the module; null for any other.
const VertexTable* vertexTableOf(const TDM1& dm, Dataset* points) {
    static const VertexTable point{QStringLiteral("ID_Point"), QStringLiteral("ID_Polygon")};
    static const VertexTable plan{QStringLiteral("ID_Point"), QStringLiteral("ID_Land")};
    static const VertexTable agro{QStringLiteral("ID_Point"), QStringLiteral("ID_Ground")};
    static const VertexTable serv{QStringLiteral("ID_ServPoint"), QStringLiteral("ID_Servitut")};
    static const VertexTable lim{QStringLiteral("ID_LimPoint"), QStringLiteral("ID_Limination")};
    static const VertexTable note{QStringLiteral("ID_NotePoint"), QStringLiteral("ID_Note")};
    static const VertexTable lease{QStringLiteral("ID_LeasePoint"), QStringLiteral("ID_LeasePoly")};
    if (!points)
        return nullptr;
    const std::pair<Dataset*, const VertexTable*> tables[] = {
        {dm.TbPoint, &point},  {dm.TbPlanPoint, &plan}, {dm.TbAgroPoint, &agro},   {dm.TbServPoint, &serv},
        {dm.TbLimPoint, &lim}, {dm.TbNotePoint, &note}, {dm.TbLeasePoint, &lease},
    };
    for (const auto& [ds, table] : tables)
        if (ds == points)
            return table;
    return nullptr;
}

// A parent made for a run that fails goes with it (the guard outlives the
// transaction), from the dataset too. Nothing leaves the destructor: with
// the connection lost the re-read fails, and so may the close, whose
// details read again; the run's own failure is what goes on.
struct ParentGuard {
    Dataset* master;
    bool& made;
    bool done = false;
    ParentGuard(Dataset* m, bool& parentMade) : master(m), made(parentMade) {}
    ParentGuard(const ParentGuard&) = delete;
    ParentGuard& operator=(const ParentGuard&) = delete;
    ~ParentGuard() {
        if (!made || done || !master->isActive())
            return;
        try {
            master->refresh();
            return;
        } catch (...) {
        }
        try {
            master->close();
        } catch (...) {
        }
    }
};

// The parent of a run: the given one, else the master's current row, made
// first by `make` (when given) for a master without rows.
QVariant parentOf(Dataset* master, const QVariant& given, const QString& link,
                  const std::function<void()>* make, bool& made) {
    QVariant parent = given;
    if (parent.isNull() && master) {
        if (!master->isActive())
            master->open();
        if (master->isEmpty() && make) {
            (*make)();
            made = true;
        }
        if (!master->isEmpty())
            parent = master->fieldByName(link).Value();
    }
    if (parent.isNull())
        throw VlmError(QStringLiteral("Поле '%1' должно иметь значение").arg(link));
    return parent;
}

// The SortNumber and Number of the row a run follows: the given one, or the
// parent's last; 0 and 0 for a parent without rows.
std::pair<QVariant, QVariant> baseOf(SqlStatements& statements, const QString& table, const VertexTable& t,
                                     const QVariant& parent, const QVariant& after) {
    QString baseSql =
        QStringLiteral("SELECT {SortNumber}, {Number} FROM {%1} WHERE {%2} = ?").arg(table, t.Link);
    QVariantList baseBinds{parent};
    if (!after.isNull()) {
        baseSql += QStringLiteral(" AND {%1} = ?").arg(t.Key);
        baseBinds << after;
    } else {
        baseSql += QStringLiteral(" ORDER BY {SortNumber} DESC, {%1} DESC").arg(t.Key);
    }
    SqlStatement& base = statements.run(baseSql, baseBinds);
    std::pair<QVariant, QVariant> out{QVariant(0), QVariant(0)};
    if (base.next()) {
        out = {base.value(0), base.value(1)};
    } else if (!after.isNull()) {
        throw VlmError(QStringLiteral("Вершина %1 не найдена").arg(after.toString()));
    }
    // SQLite commits only when no statement is still reading.
    base.query().finish();
    return out;
}

// One past the integer part of a number, as a new vertex is numbered.
double nextWhole(double v) {
    return std::isfinite(v) ? std::trunc(v) + 1 : 1;
}

// The table a run writes in, once the dataset shows no edit in progress.
QString browsedTable(Dataset* points) {
    const QString table = points->tableName();
    if (points->isActive())
        points->checkBrowseMode();
    return table;
}

// What makes the parent of a run for a master without rows; null when none.
const std::function<void()>* makerOf(const QHash<Dataset*, std::function<void()>>& makers, Dataset* points) {
    const auto make = makers.constFind(points);
    return make == makers.constEnd() ? nullptr : &*make;
}

// What a run writes in: the connection's dialect, the table, its
// statements (declared before the transaction: they outlive a rollback), the
// guard of a parent made for it, the transaction, the parent and the row the
// run follows.
struct RunScope {
    const SqlDialect& dialect;
    const QString table;
    SqlStatements statements;
    bool parentMade = false;
    ParentGuard guard;
    Transaction tx;
    QVariant parent;
    std::pair<QVariant, QVariant> base;
    RunScope(DbConnection& c, Dataset* points, const VertexTable& t, const TDM1::VertexPlace& place,
             const QHash<Dataset*, std::function<void()>>& makers)
        : dialect(c.dialect()), table(browsedTable(points)), statements(c),
          guard(points->master(), parentMade), tx(c),
          parent(parentOf(points->master(), place.Parent, t.Link, makerOf(makers, points), parentMade)),
          base(baseOf(statements, table, t, parent, place.After)) {}
    void commit() {
        tx.commit();
        guard.done = true;
    }
};

// The vertex table of the dataset, refused when it is none or when the login
// may not change it.
const VertexTable& checkedVertexTable(const TDM1& dm, Dataset* points, bool canEditPoints,
                                      const QList<Dataset*>& geometry) {
    const VertexTable* found = vertexTableOf(dm, points);
    if (!found)
        throw VlmError(QStringLiteral("Набор данных не является таблицей вершин"));
    if (!canEditPoints && geometry.contains(points))
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    dm.CheckDocumentWrite(points, false);
    return *found;
}
} // namespace

QVariantList TDM1::AppendVertices(Dataset* points, const QList<QVariantHash>& rows,
                                  const VertexPlace& place) {
    const VertexTable& t = checkedVertexTable(*this, points, CanEditPoints, GeometryDatasets());
    if (rows.isEmpty())
        return {};
    RunScope run(connection(), points, t, place, m_makeVertexParent);
    const QString& table = run.table;
    const SqlDialect& dialect = run.dialect;
    SqlStatements& statements = run.statements;
    const QVariant& parent = run.parent;
    // The row the run follows: the given one, or the parcel part's last.
    auto [sort, number] = run.base;

    // Every column any row names, in one order for the one statement.
    const QSet<QString> numbered{t.Link.toLower(), t.Key.toLower(), QStringLiteral("sortnumber"),
                                 QStringLiteral("number")};
    QStringList columns;
    QSet<QString> seen;
    for (const QVariantHash& row : rows)
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            if (!numbered.contains(it.key().toLower()) && !seen.contains(it.key().toLower())) {
                seen.insert(it.key().toLower());
                columns << it.key();
            }
    std::sort(columns.begin(), columns.end());
    const QStringList all =
        QStringList{t.Link, QStringLiteral("SortNumber"), QStringLiteral("Number")} + columns;
    // The dialect's text names no column in braces: fitting it changes nothing.
    SqlStatement& insert = statements.prepare(dialect.insertSql(table, all, t.Key));

    QVariantList keys;
    keys.reserve(rows.size());
    for (const QVariantHash& row : rows) {
        QVariant given, givenSort;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            if (it.key().compare(QLatin1String("Number"), Qt::CaseInsensitive) == 0)
                given = it.value();
            else if (it.key().compare(QLatin1String("SortNumber"), Qt::CaseInsensitive) == 0)
                givenSort = it.value();
        }
        const QVariant nextSort =
            givenSort.isNull() ? QVariant(double(VertexNumbers::integerPart(sort) + 1)) : givenSort;
        const QVariant nextNumber =
            given.isNull() ? QVariant(double(VertexNumbers::integerPart(number) + 1)) : given;
        insert.bind(0, parent).bind(1, nextSort).bind(2, nextNumber);
        for (qsizetype i = 0; i < columns.size(); ++i)
            insert.bind(int(i) + 3, row.value(columns[i]));
        insert.exec();
        if (!insert.next())
            throw VlmError(SqlRun::failureText(dialect.insertSql(table, all, t.Key)));
        keys << insert.value(0);
        insert.query().finish();
        sort = nextSort;
        number = nextNumber;
    }
    run.commit();

    if (points->isActive()) {
        points->refresh();
        points->locate(t.Key, keys.last());
    }
    return keys;
}

qint64 TDM1::AppendVertexRun(Dataset* points, int columns, const VertexSource& next,
                             const VertexPlace& place) {
    const VertexTable& t = checkedVertexTable(*this, points, CanEditPoints, GeometryDatasets());
    std::vector<VertexValues> chunk;
    next(chunk);
    if (chunk.empty())
        return 0;
    RunScope run(connection(), points, t, place, m_makeVertexParent);
    const QString& table = run.table;
    const SqlDialect& dialect = run.dialect;
    SqlStatements& statements = run.statements;
    const QVariant& parent = run.parent;
    const auto [baseSort, baseNumber] = run.base;
    double sort = double(VertexNumbers::integerPart(baseSort));
    double number = double(VertexNumbers::integerPart(baseNumber));

    QStringList all{t.Link, QStringLiteral("SortNumber"), QStringLiteral("Number"), QStringLiteral("X"),
                    QStringLiteral("Y")};
    if (columns & VertexZ)
        all << QStringLiteral("Z");
    if (columns & VertexName)
        all << QStringLiteral("Name");
    if (columns & VertexLitera)
        all << QStringLiteral("Litera");
    if (columns & VertexOldLine)
        all << QStringLiteral("OldLine");
    const int width = int(all.size());
    // Both back ends take 32766 bound values in a statement at least.
    const int most = std::clamp(VertexChunkRows, 1, 32766 / width);
    // The insert of n rows: the dialect's statement of one row with its
    // further rows' values added before the key it returns.
    auto insertOf = [&](int n) {
        const QString one = dialect.insertSql(table, all);
        const QString marks = one.mid(one.lastIndexOf(QStringLiteral(" VALUES ")) + 8);
        QString sql = one;
        sql.reserve(one.size() + (marks.size() + 2) * (n - 1) + 32);
        for (int i = 1; i < n; ++i)
            sql += QStringLiteral(", ") + marks;
        return sql + QStringLiteral(" RETURNING ") + dialect.quoteIdentifier(t.Key);
    };
    SqlStatement* full = nullptr;
    QHash<int, SqlStatement*> shorter;
    qint64 written = 0;
    QVariant lastKey;
    while (!chunk.empty()) {
        for (size_t from = 0; from < chunk.size(); from += size_t(most)) {
            const int n = int(std::min(chunk.size() - from, size_t(most)));
            SqlStatement*& insert = n == most ? full : shorter[n];
            if (!insert)
                insert = &statements.prepare(insertOf(n));
            int at = 0;
            for (size_t i = from; i < from + size_t(n); ++i) {
                const VertexValues& v = chunk[i];
                sort = std::isnan(v.SortNumber) ? nextWhole(sort) : v.SortNumber;
                number = std::isnan(v.Number) ? nextWhole(number) : v.Number;
                insert->bind(at, parent)
                    .bind(at + 1, sort)
                    .bind(at + 2, number)
                    .bind(at + 3, v.X)
                    .bind(at + 4, v.Y);
                at += 5;
                // A height of NaN is none, as a row of AppendVertices without Z.
                if (columns & VertexZ)
                    insert->bind(at++, std::isnan(v.Z) ? QVariant() : QVariant(v.Z));
                if (columns & VertexName)
                    insert->bind(at++, v.Name);
                if (columns & VertexLitera)
                    insert->bind(at++, v.Litera);
                if (columns & VertexOldLine)
                    insert->bind(at++, v.OldLine);
            }
            insert->exec();
            // Keys ascend in the order the rows are written: the chunk's
            // largest is its last row's.
            QVariant largest;
            int returned = 0;
            while (insert->next()) {
                const QVariant key = insert->value(0);
                if (returned++ == 0 || key.toLongLong() > largest.toLongLong())
                    largest = key;
            }
            insert->query().finish();
            if (returned != n)
                throw VlmError(SqlRun::failureText(insertOf(n)));
            lastKey = largest;
            written += n;
        }
        chunk.clear();
        next(chunk);
    }
    run.commit();

    if (points->isActive()) {
        points->refresh();
        points->locate(t.Key, lastKey);
    }
    return written;
}
