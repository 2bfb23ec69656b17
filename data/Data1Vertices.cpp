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
} // namespace

QVariantList TDM1::AppendVertices(Dataset* points, const QList<QVariantHash>& rows,
                                  const VertexPlace& place) {
    const QHash<Dataset*, VertexTable> tables = {
        {TbPoint, {QStringLiteral("ID_Point"), QStringLiteral("ID_Polygon")}},
        {TbPlanPoint, {QStringLiteral("ID_Point"), QStringLiteral("ID_Land")}},
        {TbAgroPoint, {QStringLiteral("ID_Point"), QStringLiteral("ID_Ground")}},
        {TbServPoint, {QStringLiteral("ID_ServPoint"), QStringLiteral("ID_Servitut")}},
        {TbLimPoint, {QStringLiteral("ID_LimPoint"), QStringLiteral("ID_Limination")}},
        {TbNotePoint, {QStringLiteral("ID_NotePoint"), QStringLiteral("ID_Note")}},
        {TbLeasePoint, {QStringLiteral("ID_LeasePoint"), QStringLiteral("ID_LeasePoly")}},
    };
    if (!points || !tables.contains(points))
        throw VlmError(QStringLiteral("Набор данных не является таблицей вершин"));
    if (!CanEditPoints && GeometryDatasets().contains(points))
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    if (rows.isEmpty())
        return {};
    const VertexTable& t = tables[points];
    const QString table = points->tableName();
    DbConnection& c = connection();
    const SqlDialect& dialect = c.dialect();
    if (points->isActive())
        points->checkBrowseMode();

    // Declared before the transaction: its statements outlive a rollback.
    SqlStatements statements(c);
    Dataset* master = points->master();
    bool parentMade = false;
    // A parent made for a run that fails goes with it (the guard outlives
    // the transaction), from the dataset too.
    struct ParentGuard {
        Dataset* master;
        bool& made;
        bool done = false;
        ~ParentGuard() {
            if (!made || done || !master->isActive())
                return;
            try {
                master->refresh();
            } catch (const VlmError&) {
                master->close();
            }
        }
    } guard{master, parentMade};
    Transaction tx(c);
    QVariant parent = place.Parent;
    if (parent.isNull() && master) {
        if (!master->isActive())
            master->open();
        if (master->isEmpty() && m_makeVertexParent.contains(points)) {
            m_makeVertexParent[points]();
            parentMade = true;
        }
        if (!master->isEmpty())
            parent = master->fieldByName(t.Link).Value();
    }
    if (parent.isNull())
        throw VlmError(QStringLiteral("Поле '%1' должно иметь значение").arg(t.Link));

    // The row the run follows: the given one, or the parcel part's last.
    QString baseSql =
        QStringLiteral("SELECT {SortNumber}, {Number} FROM {%1} WHERE {%2} = ?").arg(table, t.Link);
    QVariantList baseBinds{parent};
    if (!place.After.isNull()) {
        baseSql += QStringLiteral(" AND {%1} = ?").arg(t.Key);
        baseBinds << place.After;
    } else {
        baseSql += QStringLiteral(" ORDER BY {SortNumber} DESC, {%1} DESC").arg(t.Key);
    }
    SqlStatement& base = statements.run(baseSql, baseBinds);
    QVariant sort(0), number(0);
    if (base.next()) {
        sort = base.value(0);
        number = base.value(1);
    } else if (!place.After.isNull()) {
        throw VlmError(QStringLiteral("Вершина %1 не найдена").arg(place.After.toString()));
    }
    // SQLite commits only when no statement is still reading.
    base.query().finish();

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
    tx.commit();
    guard.done = true;

    if (points->isActive()) {
        points->refresh();
        points->locate(t.Key, keys.last());
    }
    return keys;
}
