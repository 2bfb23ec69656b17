// The parcel text exports on SQLite over generated marked parcels of 40
// vertices with a holder, a decision, a state act and a technical document
// each: variants 0, 1 and 4 at 1,000 and 10,000 parcels (limit: 1.5 times
// the cost per line, statements growing by chunks of keys, not by parcels)
// and the coordinate sheet, recalculation kept, at the same sizes (limit:
// 1.5 times the cost per parcel); each figure the better of two runs. A
// divisor of the counts as the first argument (10: a tenth) makes a quick run.
#include "bench/BenchCommit.h"
#include "bench/BenchMain.h"
#include "common/GreedGauges.h"
#include "data/SchemaUpgrade.h"
#include "exchange/exports/CoordSheet.h"
#include "exchange/exports/TextExports.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/system/AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {
// Counts the distinct vertices; the filling loop stores one more point to close the contour.
constexpr int Vertices = 40;

// Throws with the database's message and the statement text, so a failed insert ends the filling
// instead of leaving a partial register to be measured.
void exec(QSqlQuery& q) {
    if (!q.exec())
        throw VlmError(q.lastError().text() + QStringLiteral("\n") + q.lastQuery());
}
// Binds the values by position, in the column order given to `insertSql`, runs the statement and
// hands back the new row's key. It suits only statements prepared to return a key; the two link
// tables below are bound and run by hand.
int inserted(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    exec(q);
    return Bench::returnedKey(q);
}

// Fills the register with n parcels and returns their keys in the order of insertion, so the front
// of the list can serve as the small set.
QList<int> fillRegister(DbConnection& c, int n) {
    QSqlDatabase db = c.database();
    const SqlDialect& d = c.dialect();
    QSqlQuery setup(db);
    // These directory rows get fixed keys because the parcels' rows refer to them by number: owner
    // type 1, legal type 1 and use 1.
    for (const char* sql :
         {"Insert Into TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser) Values (1, '1', 'особа', 0)",
          "Insert Into TypeLegal (ID_TypeLegal, Name) Values (1, 'Право власності на землю')",
          "Insert Into Uses (ID_Uses, Name) Values (1, 'Для ведення ОСГ')",
          "Insert Into TypeUses (ID_TypeUses, Number, Name) Values (11, '11.1', 'Рілля')",
          "Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (1, 11)"})
        if (!setup.exec(QString::fromUtf8(sql)))
            throw VlmError(setup.lastError().text());
    // One parcel makes 50 rows, 41 of them points, so 10,000 parcels make half a million inserts
    // within this one transaction.
    db.transaction();
    QSqlQuery parcel(db), contour(db), point(db), person(db), firm(db), decision(db), holder(db), act(db),
        actLink(db), doc(db), docLink(db);
    parcel.prepare(d.insertSql(QStringLiteral("Object"),
                               {"IKN", "Address", "ID_Type", "Area", "Area_Type", "Ok"}, "ID_Object"));
    contour.prepare(
        d.insertSql(QStringLiteral("Polygon"), {"ID_Object", "ID_Layer", "Number"}, "ID_Polygon"));
    point.prepare(d.insertSql(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "X", "Y", "Z"},
                              "ID_Point"));
    person.prepare(d.insertSql(QStringLiteral("People"), {"Family", "Address", "Taxcode"}, "ID_People"));
    firm.prepare(d.insertSql(QStringLiteral("Firm"), {"Name_Who"}, "ID_Firm"));
    decision.prepare(
        d.insertSql(QStringLiteral("Decision"), {"ID_Kuatu", "Name", "Dec_Date"}, "ID_Decision"));
    holder.prepare(d.insertSql(QStringLiteral("UserRec"),
                               {"ID_Object", "ID_Type", "ID_TypeOwner", "ID_People", "ID_Decision",
                                "NameUser", "Part", "DateFirst", "ID_Uses"},
                               "ID_User"));
    act.prepare(d.insertSql(QStringLiteral("GosAkt"), {"Blank_Num", "ID_TypeLegal"}, "ID_Gosakt"));
    actLink.prepare(QStringLiteral("Insert Into GosaktLnk (ID_Gosakt, ID_Object, ID_User) Values (?, ?, ?)"));
    doc.prepare(d.insertSql(QStringLiteral("TechDoc"), {"ID_Firm", "ID_People", "Doc_Date"}, "ID_TechDoc"));
    docLink.prepare(
        QStringLiteral("Insert Into TechDocLnk (ID_TechDoc, ID_Object, ID_User) Values (?, ?, ?)"));
    // All technical documents share this one firm, while each parcel gets its own person,
    // decision, act and document.
    const int surveyorFirm = inserted(firm, {QStringLiteral("ТОВ Геодезія")});
    QList<int> keys;
    for (int i = 0; i < n; ++i) {
        // The last part of the number is padded to four digits, so i = 7 ends in 0007. The
        // remainder keeps it at four digits; the numbers stay distinct up to 10,000 parcels.
        const int id =
            inserted(parcel, {QStringLiteral("4810136900:01:001:%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                              QStringLiteral("с. Прибужжя, вул. Садова, № %1").arg(i), 0, 2500.0, 0,
                              QStringLiteral("ю")});
        keys << id;
        const int polygon = inserted(contour, {id, 1, 1});
        // The contours are circles of radius 50 on a grid with a step of 200, so they do not
        // overlap. For i = 1234 the centre is (5446800, 300200).
        const double x0 = 5400000 + 200 * (i % 1000), y0 = 300000 + 200 * (i / 1000);
        // The loop runs once more than there are vertices. At k = 40 the remainder returns the
        // angle to 0, so the last point repeats the first one's coordinates exactly; it is
        // numbered 1 again but sorts as 41.
        for (int k = 0; k <= Vertices; ++k) {
            const double a = 2 * M_PI * (k % Vertices) / Vertices;
            inserted(point, {polygon, k + 1, k < Vertices ? k + 1 : 1, x0 + 50 * std::cos(a),
                             y0 - 50 * std::sin(a), 120.5});
        }
        // The order from here on follows the keys: the person and the decision come before the
        // holder that names them, and the holder before the two links.
        const int people = inserted(person, {QStringLiteral("Іваненко Іван %1").arg(i),
                                             QStringLiteral("с. Прибужжя"), QStringLiteral("1234567890")});
        const int dec = inserted(decision, {QStringLiteral("48101"), QStringLiteral("Рішення %1").arg(i),
                                            d.dateValue(QDate(2004, 1, 1))});
        const int user = inserted(holder, {id, 0, 1, people, dec, QStringLiteral("Іваненко Іван %1").arg(i),
                                           QStringLiteral("1/1"), d.dateValue(QDate(2004, 1, 1)), 1});
        const int a = inserted(act, {QStringLiteral("ЯЯ %1").arg(i), 1});
        actLink.bindValue(0, a);
        actLink.bindValue(1, id);
        actLink.bindValue(2, user);
        exec(actLink);
        const int t = inserted(doc, {surveyorFirm, people, d.dateValue(QDate(2005, 1, 1))});
        docLink.bindValue(0, t);
        docLink.bindValue(1, id);
        docLink.bindValue(2, user);
        exec(docLink);
    }
    // The filling is committed before the keys go back, so the exports are not timed inside its
    // open transaction.
    Bench::commitOrExit(db);
    return keys;
}

// The time is in seconds per line written and is turned into microseconds only for printing.
struct Run {
    double perLine = 0;
    quint64 statements = 0;
};

// Makes one export with fresh gauges and options. Counting is switched on before the clock starts,
// so that setting it up is not timed.
Run textRun(DbConnection& c, const QList<int>& keys, int variant, const QString& path) {
    GreedGauges gauges;
    TextExports::Options options;
    SqlStatementCounter::start(c.database());
    QElapsedTimer t;
    t.start();
    const TextExports::Result r = TextExports::Export(c, keys, variant, path, options, gauges);
    const double s = double(t.nsecsElapsed()) / 1e9;
    // The divisor is at least 1, which avoids a division by zero when the export writes no lines.
    // The count is read before the counter is stopped.
    Run out{s / std::max(1, r.Lines), SqlStatementCounter::count(c.database())};
    SqlStatementCounter::stop(c.database());
    return out;
}

int run(int scale) {
    // The folder is declared ahead of the connection and so is destroyed after it: the database is
    // closed before its folder is removed.
    QTemporaryDir dir;
    AppPaths::setWorkFolder(dir.path());
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
    SchemaUpgrade(c).CreateWholeSchema();
    // A divisor of 10 gives 1,000 and 100 parcels. Above 1000 the small set would be empty.
    const int large = 10000 / scale, small = 1000 / scale;
    // There is only one register, of the large size, and the small runs export its first parcels.
    // The comparison thus concerns the number of parcels exported, not the size of the database.
    const QList<int> keys = fillRegister(c, large);
    const QList<int> few = keys.mid(0, small);
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    bool ok = true;
    // Rounds up to whole chunks: were the chunk 500 parcels, 1000 would give 2 and 1001 would give
    // 3.
    const auto chunks = [](int n) {
        return (n + TextExports::ParcelSource::ChunkSize - 1) / TextExports::ParcelSource::ChunkSize;
    };
    for (int variant : {0, 1, 4}) {
        textRun(c, few, variant, path); // warm the caches
        // The better of two runs of each size, the machine being shared.
        const auto best = [&](const QList<int>& k) {
            // The faster run is kept whole, so the statement count belongs to the same run as the
            // time.
            const Run one = textRun(c, k, variant, path), two = textRun(c, k, variant, path);
            return one.perLine <= two.perLine ? one : two;
        };
        const Run a = best(few), b = best(keys);
        // The time is compared per line, the statements by their growth: each additional chunk may
        // add 20. With chunks of 500, going from 1,000 to 10,000 parcels adds 18 chunks and allows
        // 360 more statements, whereas one statement per parcel would add 9,000.
        const double ratio = b.perLine / a.perLine;
        // The directories once, then a fixed number of statements per chunk.
        const bool byChunks = b.statements <= a.statements + 20ull * quint64(chunks(large) - chunks(small));
        std::printf("variant %d: %.2f us per line at %d parcels, %.2f us at %d, ratio %.2f (limit 1.5); "
                    "statements %llu and %llu%s\n",
                    variant, a.perLine * 1e6, small, b.perLine * 1e6, large, ratio,
                    (unsigned long long)a.statements, (unsigned long long)b.statements,
                    byChunks ? "" : " (grow by parcels)");
        ok = ok && ratio <= 1.5 && byChunks;
    }
    GreedGauges gauges;
    CoordSheet::Options sheet;
    // Each size twice, the better run kept; the first run of each stores
    // the recalculation, the second finds it stored.
    const auto sheetRun = [&](const QList<int>& k) {
        // The first pass sets the value directly, because taking the minimum with the initial zero
        // would always give zero.
        double bestRun = 0;
        for (int i = 0; i < 2; ++i) {
            QElapsedTimer t;
            t.start();
            CoordSheet::Export(c, k, path, true, sheet, gauges);
            const double s = double(t.nsecsElapsed()) / 1e9 / double(k.size());
            bestRun = i == 0 ? s : std::min(bestRun, s);
        }
        return bestRun;
    };
    // The small set goes first. Its parcels are also in the large set, so the first large run
    // already finds their recalculation stored; the second finds it for all parcels.
    const double perSmall = sheetRun(few);
    const double perLarge = sheetRun(keys);
    std::printf("coordinate sheet: %.1f us per parcel at %d, %.1f us at %d, ratio %.2f (limit 1.5)\n",
                perSmall * 1e6, small, perLarge * 1e6, large, perLarge / perSmall);
    ok = ok && perLarge <= 1.5 * perSmall;
    // Gives 0 only if all three variants and the coordinate sheet kept their limits.
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    return Bench::runWithDivisor(argc, argv, run);
}
