/*
 * Turns point rows into clipboard text and back, works out sort positions, row colours and rings,
 * and runs the matching edits on the point tables. The first half is plain computation without a
 * database; the functions in Db build on it, so a cut formats its rows through PointLinesText and
 * a paste places them with PasteSortNumbers. Shared SQL templates take their table and column
 * names from NamesOf. SortNumber holds the order of a contour, and its fractional values make room
 * for inserted points. Edits of several steps open a transaction first and commit last, so an
 * early return leaves without a commit.
 */
#include "geometry/PointGrid.h"

#include "common/VlmFunctionsPoints.h"
#include "common/VlmFunctionsText.h"
#include "geometry/GeometryDbSql.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <QRegularExpression>
#include <QtCore/qnamespace.h>

#include <cmath>
#include <memory>

namespace Geometry {

QString PointLinesText(const std::vector<GridPoint>& rows, const PrecisionSettings& settings) {
    QString text;
    for (const GridPoint& r : rows) {
        text += QStringLiteral("\r\n");
        // The number is cut, not rounded, so 12.7 is written as 12.
        text += FormatPointLine(VlmFunctions::FloatToStrLocale(std::trunc(r.Number)), r.Name, r.X, r.Y, r.Z,
                                settings);
    }
    return text;
}

// Collects trimmed lines into groups, opening a group only when a filled line arrives. Several
// blank lines in a row, or blank lines at either end, therefore make no empty groups, and blank
// text gives an empty result.
std::vector<PastedGroup> ParsePointLines(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
    std::vector<PastedGroup> groups;
    bool inGroup = false;
    int lineNumber = 0;
    for (const QString& raw : text.split(lineEnd)) {
        // Counted before the blank check, so the number in an error message matches the line as
        // the user sees it in the pasted text.
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            inGroup = false;
            continue;
        }
        if (!inGroup)
            groups.emplace_back();
        inGroup = true;
        VlmTypes::TMapPoint p{};
        try {
            VlmFunctions::ParsePointLine(line, p);
        } catch (const VlmError& e) {
            // The parser knows only its own line, so its error is caught and thrown again with the
            // line number in front.
            throw VlmError(QStringLiteral("Строка %1: %2").arg(lineNumber).arg(e.message()));
        }
        groups.back().push_back({double(p.Number), p.Name, p.X, p.Y, p.H});
    }
    // Coordinates are compared exactly, and the size check keeps a single point from being matched
    // with itself. Points numbered 1, 2, 3, 4 whose last lies on the first become 1, 2, 3, 1, the
    // repeated number by which SplitIntoRings recognises a closed ring.
    for (PastedGroup& g : groups)
        if (g.size() > 1 && g.back().X == g.front().X && g.back().Y == g.front().Y)
            g.back().Number = g.front().Number;
    return groups;
}

GridClipboardKey ClipboardKeyOf(int key, bool ctrl) {
    if (!ctrl)
        return GridClipboardKey::None;
    switch (key) {
    case Qt::Key_C:
    // The Cyrillic cases are the Unicode codes of the upper-case and lower-case letter, which
    // differ from the Latin key codes even where the letters look alike.
    case 0x0421: // С
    case 0x0441: // с
        return GridClipboardKey::Copy;
    case Qt::Key_X:
    case 0x0427: // Ч
    case 0x0447: // ч
        return GridClipboardKey::Cut;
    case Qt::Key_V:
    case 0x041C: // М
    case 0x043C: // м
        return GridClipboardKey::Paste;
    case Qt::Key_Delete:
        return GridClipboardKey::Delete;
    default:
        return GridClipboardKey::None;
    }
}

// After position 5 with the next row at 6, three points get 5.01, 5.02 and 5.03. With the next row
// at 5.02 the steps would overrun it, so the gap is divided by count + 1 = 4 and they get 5.005,
// 5.01 and 5.015. Dividing by count + 1 rather than count keeps the last point below the next row.
std::vector<double> PasteSortNumbers(double current, std::optional<double> next, size_t count) {
    std::vector<double> out;
    // The test is strict: a last step landing on the next row's position would leave the order of
    // the two undecided.
    const bool steps = !next || current + 0.01 * double(count) < *next;
    for (size_t i = 1; i <= count; ++i) {
        const double v =
            steps ? current + 0.01 * double(i) : current + (*next - current) * double(i) / double(count + 1);
        // Decimal steps without the binary tail of the additions.
        out.push_back(double(VlmFunctions::RoundHalfEvenValue(static_cast<long double>(v) * 1e9L) / 1e9L));
    }
    return out;
}

// A missing length counts as 0, so a row with only one of the two lengths is coloured by that
// length's full size. The difference decides first and the flag then picks the shade, with exactly
// 0.15 still counted as agreement.
PointRowColor PointRowColorOf(std::optional<double> oldLine, std::optional<double> lenLine,
                              const QString& flag) {
    const double d = std::abs(oldLine.value_or(0) - lenLine.value_or(0));
    const bool steep = flag == QLatin1String("Y");
    if (d > 0.15)
        return steep ? PointRowColor::Blue : PointRowColor::Red;
    return steep ? PointRowColor::Green : PointRowColor::Default;
}

// Numbers 1, 2, 3, 1, 5, 6, 7, 5 give two rings of four points, each with its closing point
// included. Rows after the last closed ring come back as an open ring, so no row is dropped.
std::vector<std::vector<GridPoint>> SplitIntoRings(const std::vector<GridPoint>& rows) {
    std::vector<std::vector<GridPoint>> rings;
    if (rows.empty())
        return rings;
    rings.emplace_back();
    double first = rows.front().Number;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<GridPoint>& ring = rings.back();
        // The last point appended is saved only by the next append.
        const bool closes = ring.size() >= 3 && rows[i].Number == first;
        ring.push_back(rows[i]);
        // A new ring is opened only when another row follows; otherwise a list ending on a closing
        // point would yield an empty last ring.
        if (closes && i + 1 < rows.size()) {
            rings.emplace_back();
            first = rows[i + 1].Number;
        }
    }
    return rings;
}

namespace Db {
namespace {
// Prepares statements for one connection. SQL parameters can stand only for values, so table and
// column names are put into the text before preparing, while keys and data are bound.
struct Context : SqlStatements {
    using SqlStatements::SqlStatements;
    SqlStatement& statement(const QString& sql) { return prepare(sql); }
    // sql with %T, %O and %K for the table, its owner and its key column.
    SqlStatement& statement(const QString& sql, const PointTableNames& n) {
        QString s = sql;
        s.replace(QLatin1String("%T"), QLatin1String(n.Table));
        s.replace(QLatin1String("%O"), QLatin1String(n.Owner));
        s.replace(QLatin1String("%K"), QLatin1String(n.Key));
        return statement(s);
    }
};

// Fetches the rows one key at a time through a single prepared statement, then sorts them by
// SortNumber with the key breaking ties. The result thus follows the table's order whatever order
// the keys were selected in, and keys without a row are skipped.
std::vector<GridPoint> rowsOf(Context& ctx, const PointTableNames& n, const std::vector<int>& keys) {
    std::vector<std::pair<std::pair<double, int>, GridPoint>> found;
    SqlStatement& q = ctx.statement(
        QStringLiteral("SELECT {SortNumber}, {%K}, {Number}, {Name}, {X}, {Y}, {Z} FROM {%T} WHERE {%K} = ?"),
        n);
    for (int key : keys) {
        q.bind(0, key).exec();
        if (q.next())
            found.push_back({{q.number(0), q.value(1).toInt()},
                             {q.number(2), q.value(3).toString(), q.number(4), q.number(5), q.number(6)}});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GridPoint> rows;
    for (auto& f : found)
        rows.push_back(std::move(f.second));
    return rows;
}

// Guards the mark functions, which do nothing for servitude and restriction points.
bool hasMark(PointTable table) {
    return table == PointTable::Parcel || table == PointTable::Plan || table == PointTable::Soil;
}

double lastSortNumber(Context& ctx, const PointTableNames& n, int owner) {
    SqlStatement& q = ctx.statement(QStringLiteral("SELECT MAX({SortNumber}) FROM {%T} WHERE {%O} = ?"), n);
    q.bind(0, owner).exec();
    return q.next() ? q.number(0) : 0;
}

// Writes one point at the given sort position and returns its new key. The values must stay in the
// order of the column list, and an empty name is stored as Null. It opens no transaction of its
// own; the callers here hold one.
int insertPoint(Context& ctx, const PointTableNames& n, int owner, double sort, const GridPoint& p) {
    QSqlDatabase db = ctx.database();
    return ctx.dialect()
        .insertRow(db, QString::fromLatin1(n.Table),
                   {QString::fromLatin1(n.Owner), "SortNumber", "Number", "Name", "X", "Y", "Z"},
                   {owner, Sql::number(sort, n.Table, "SortNumber"), Sql::number(p.Number, n.Table, "Number"),
                    p.Name.isEmpty() ? Sql::nullText() : QVariant(p.Name), Sql::number(p.X, n.Table, "X"),
                    Sql::number(p.Y, n.Table, "Y"), Sql::number(p.Z, n.Table, "Z")},
                   QString::fromLatin1(n.Key))
        .toInt();
}
} // namespace

PointTableNames NamesOf(PointTable table) {
    switch (table) {
    case PointTable::Parcel:
        return {"Point", "ID_Polygon", "ID_Point"};
    case PointTable::Plan:
        return {"LandPoint", "ID_Land", "ID_Point"};
    case PointTable::Soil:
        return {"GroundPoint", "ID_Ground", "ID_Point"};
    case PointTable::Servitude:
        return {"ServPoint", "ID_Servitut", "ID_ServPoint"};
    case PointTable::Restriction:
        return {"LimPoint", "ID_Limination", "ID_LimPoint"};
    }
    return {"Point", "ID_Polygon", "ID_Point"};
}

QString CopyPoints(DbConnection& connection, PointTable table, const std::vector<int>& keys,
                   const PrecisionSettings& settings) {
    Context ctx(connection);
    return PointLinesText(rowsOf(ctx, NamesOf(table), keys), settings);
}

QString CutPoints(DbConnection& connection, PointTable table, const std::vector<int>& keys,
                  const PrecisionSettings& settings) {
    const PointTableNames n = NamesOf(table);
    Context ctx(connection);
    Transaction transaction(connection);
    // The text has to be read before the deletes, since afterwards the rows are gone.
    const QString text = PointLinesText(rowsOf(ctx, n, keys), settings);
    // Only parcel points have rows in Vector that refer to them. These go before their point, so
    // that no description is left pointing at a deleted key.
    SqlStatement* vectors = table == PointTable::Parcel
                                ? &ctx.statement(QStringLiteral("DELETE FROM {Vector} WHERE {ID_Point} = ?"))
                                : nullptr;
    SqlStatement& del = ctx.statement(QStringLiteral("DELETE FROM {%T} WHERE {%K} = ?"), n);
    for (int key : keys) {
        if (vectors)
            vectors->bind(0, key).exec();
        del.bind(0, key).exec();
    }
    transaction.commit();
    return text;
}

// Computes a sort position for every point first, then inserts the groups one after another
// against that single list. Group borders are not stored; only the order and the numbers carry
// over. Without points nothing is inserted and the result is 0.
int PastePoints(DbConnection& connection, PointTable table, int owner, int current,
                const std::vector<PastedGroup>& groups, bool atEnd) {
    const PointTableNames n = NamesOf(table);
    Context ctx(connection);
    Transaction transaction(connection);
    size_t count = 0;
    for (const PastedGroup& g : groups)
        count += g.size();
    std::vector<double> sorts;
    if (atEnd) {
        double last = lastSortNumber(ctx, n, owner);
        // Truncating first returns to whole positions: after a last row at 7.02 the new rows get
        // 8, 9, 10.
        for (size_t i = 0; i < count; ++i)
            sorts.push_back(last = std::trunc(last) + 1);
    } else {
        // If the current row no longer exists, the position stays 0 and the points go before the
        // contour's first row with a positive position.
        double s = 0;
        std::optional<double> next;
        SqlStatement& cur = ctx.statement(QStringLiteral("SELECT {SortNumber} FROM {%T} WHERE {%K} = ?"), n);
        cur.bind(0, current).exec();
        if (cur.next())
            s = cur.number(0);
        SqlStatement& after = ctx.statement(
            QStringLiteral("SELECT MIN({SortNumber}) FROM {%T} WHERE {%O} = ? AND {SortNumber} > ?"), n);
        after.bind(0, owner).bind(1, s).exec();
        // MIN over no rows still returns one row holding Null, so the Null check is what
        // recognises that current is the last row; next then stays empty and the steps are
        // unlimited.
        if (after.next() && !after.value(0).isNull())
            next = after.number(0);
        sorts = PasteSortNumbers(s, next, count);
    }
    int last = 0;
    size_t i = 0;
    for (const PastedGroup& g : groups)
        for (const PastedPoint& p : g)
            last = insertPoint(ctx, n, owner, sorts[i++], {p.Number, p.Name, p.X, p.Y, p.H});
    transaction.commit();
    return last;
}

void MarkAllPoints(DbConnection& connection, PointTable table, int owner, bool mark) {
    if (!hasMark(table))
        return;
    Context ctx(connection);
    SqlStatement& q =
        ctx.statement(QStringLiteral("UPDATE {%T} SET {Mark} = ? WHERE {%O} = ?"), NamesOf(table));
    q.bind(0, mark ? QVariant(QStringLiteral("э")) : Sql::nullText()).bind(1, owner).exec();
}

void ToggleMark(DbConnection& connection, PointTable table, int key) {
    if (!hasMark(table))
        return;
    const PointTableNames n = NamesOf(table);
    Context ctx(connection);
    Transaction transaction(connection);
    SqlStatement& q = ctx.statement(QStringLiteral("SELECT {Mark} FROM {%T} WHERE {%K} = ?"), n);
    q.bind(0, key).exec();
    if (!q.next())
        return;
    const bool marked = !q.value(0).toString().isEmpty();
    SqlStatement& u = ctx.statement(QStringLiteral("UPDATE {%T} SET {Mark} = ? WHERE {%K} = ?"), n);
    u.bind(0, marked ? QString() : QStringLiteral("э")).bind(1, key).exec();
    transaction.commit();
}

// Reads the current row through rowsOf and inserts it again under the next whole position, so a
// last row at 7.02 puts the copy at 8. The original row is left as it is.
int CloseWithPoint(DbConnection& connection, PointTable table, int owner, int current) {
    const PointTableNames n = NamesOf(table);
    Context ctx(connection);
    Transaction transaction(connection);
    const std::vector<GridPoint> rows = rowsOf(ctx, n, {current});
    if (rows.empty())
        return 0;
    const int key = insertPoint(ctx, n, owner, std::trunc(lastSortNumber(ctx, n, owner)) + 1, rows.front());
    transaction.commit();
    return key;
}

// Runs through its conditions from the contour to the point and returns false at the first that
// fails, before anything is written. With the default moreThan of 3 the contour needs at least
// four rows.
bool FillEmptyPoint(DbConnection& connection, PointTable table, int owner, int current, int moreThan) {
    const PointTableNames n = NamesOf(table);
    Context ctx(connection);
    Transaction transaction(connection);
    SqlStatement& count = ctx.statement(QStringLiteral("SELECT COUNT(*) FROM {%T} WHERE {%O} = ?"), n);
    count.bind(0, owner).exec();
    if (!count.next() || count.value(0).toInt() <= moreThan)
        return false;
    SqlStatement& cur =
        ctx.statement(QStringLiteral("SELECT {X}, {Y}, {Z}, {Number} FROM {%T} WHERE {%K} = ?"), n);
    cur.bind(0, current).exec();
    if (!cur.next() || cur.number(0) + cur.number(1) + cur.number(2) != 0)
        return false;
    const double number = cur.number(3);
    SqlStatement& first =
        ctx.statement(QStringLiteral("SELECT {%K}, {X}, {Y}, {Z} FROM {%T} WHERE {%O} = ? AND "
                                     "{Number} = ? ORDER BY {SortNumber}, {%K}"),
                      n);
    first.bind(0, owner).bind(1, number).exec();
    // When the current row is itself the first with its number, there is no earlier point to copy
    // from.
    if (!first.next() || first.value(0).toInt() == current)
        return false;
    SqlStatement& u =
        ctx.statement(QStringLiteral("UPDATE {%T} SET {X} = ?, {Y} = ?, {Z} = ? WHERE {%K} = ?"), n);
    u.bind(0, first.value(1)).bind(1, first.value(2)).bind(2, first.value(3)).bind(3, current).exec();
    transaction.commit();
    return true;
}

// Copies the group's properties, splits its points with SplitIntoRings and writes each ring as a
// group of its own. An unknown key throws, while a group without points creates nothing and
// returns an empty list.
std::vector<int> SplitSoilGroup(DbConnection& connection, int idGround) {
    Context ctx(connection);
    Transaction transaction(connection);
    SqlStatement& g =
        ctx.statement(QStringLiteral("SELECT {ID_Object}, {Name}, {Kof}, {Agro}, {ID_TypeLand}, "
                                     "{ID_TypeArea} FROM {Ground} WHERE {ID_Ground} = ?"));
    g.bind(0, idGround).exec();
    if (!g.next())
        throw VlmError(QStringLiteral("Агрогруппа с кодом %1 не найдена").arg(idGround));
    // The order matches the column list of the insert below, where the new number is appended as
    // the seventh value.
    const QVariantList values{g.value(0), g.value(1), g.value(2), g.value(3), g.value(4), g.value(5)};
    const PointTableNames n = NamesOf(PointTable::Soil);
    std::vector<GridPoint> rows;
    SqlStatement& p = ctx.statement(QStringLiteral(
        "SELECT {Number}, {Name}, {X}, {Y}, {Z} FROM {GroundPoint} WHERE {ID_Ground} = ? ORDER BY "
        "{SortNumber}, {ID_Point}"));
    p.bind(0, idGround).exec();
    // Point names are left behind: the empty string here makes insertPoint store Null.
    while (p.next())
        rows.push_back({p.number(0), QString(), p.number(2), p.number(3), p.number(4)});
    SqlStatement& number =
        ctx.statement(QStringLiteral("SELECT MAX({Number}) FROM {Ground} WHERE {ID_Object} = ?"));
    std::vector<int> keys;
    QSqlDatabase db = ctx.database();
    for (const std::vector<GridPoint>& ring : SplitIntoRings(rows)) {
        // The maximum is queried again for each ring because the group just inserted raises it:
        // with a highest number of 4, two rings become groups 5 and 6.
        number.bind(0, values[0]).exec();
        const int next = (number.next() ? int(number.number(0)) : 0) + 1;
        const int key =
            ctx.dialect()
                .insertRow(db, QStringLiteral("Ground"),
                           {"ID_Object", "Name", "Kof", "Agro", "ID_TypeLand", "ID_TypeArea", "Number"},
                           values + QVariantList{next}, QStringLiteral("ID_Ground"))
                .toInt();
        // Positions start again at 1 in each new group.
        double sort = 0;
        for (const GridPoint& pt : ring)
            insertPoint(ctx, n, key, ++sort, pt);
        keys.push_back(key);
    }
    transaction.commit();
    return keys;
}

void DeleteAllSoilGroups(DbConnection& connection, int idObject) {
    Context ctx(connection);
    Transaction transaction(connection);
    // The points go first, because the subquery finds them through the parcel's Ground rows; with
    // those deleted it would match nothing and the points would be orphaned.
    ctx.statement(
           QStringLiteral("DELETE FROM {GroundPoint} WHERE {ID_Ground} IN (SELECT {ID_Ground} FROM {Ground} "
                          "WHERE {ID_Object} = ?)"))
        .bind(0, idObject)
        .exec();
    ctx.statement(QStringLiteral("DELETE FROM {Ground} WHERE {ID_Object} = ?")).bind(0, idObject).exec();
    transaction.commit();
}

// Overwrites the purpose of the parcel's plan contours in a single statement, whatever each had
// before.
void SetPlanPurpose(DbConnection& connection, int idObject, int idTypeUses) {
    Context ctx(connection);
    Transaction transaction(connection);
    ctx.statement(QStringLiteral("UPDATE {Land} SET {ID_TypeUses} = ? WHERE {ID_Object} = ?"))
        .bind(0, idTypeUses)
        .bind(1, idObject)
        .exec();
    transaction.commit();
}
} // namespace Db
} // namespace Geometry
