// The documents' find and selection criteria and the registry inquiry over
// registers of 1,000, 30,000 and 300,000 parcels on SQLite, each parcel with
// a holder, a building and its owner, a state act, a registration card, a
// work order and an entry of a book (books of 100 entries); one entry in a
// hundred names a holder "Жуков". Each size runs in a fresh process: the
// data modules start untimed, then each step is timed (best of three) and
// its statements counted.
//
// Targets: the "contains" search of the book entries shows its first match
// on 300,000 entries at most 12 times as late as on 30,000, with the same
// statements, and so does each "&Найти далее"; the key and prefix criteria
// and the inquiry take at most 1.5 times as long on 300,000 parcels as on
// 1,000, with the same statements.
//
//   finding_bench [folder]   (default: a temporary folder)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "data/Data4.h"
#include "documents/finding/FindCriteria.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>

namespace {

using namespace Bench;

int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery obj(db), user(db), building(db), owner(db), act(db), actLnk(db), card(db), cardLnk(db),
        book(db), entry(db), order(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type) "
                               "VALUES (?, ?, ?, 2500, 0, 0)"));
    user.prepare(QStringLiteral("INSERT INTO UserRec (ID_User, ID_Object, ID_Type, DateFirst, NameUser) "
                                "VALUES (?, ?, 0, '2001-02-03 00:00:00', ?)"));
    building.prepare(QStringLiteral("INSERT INTO Building (ID_Building, ID_Object, ID_IKN, Address, Name) "
                                    "VALUES (?, ?, ?, ?, 'Будинок')"));
    owner.prepare(QStringLiteral("INSERT INTO Owner (ID_Owner, ID_Building, NameUser) VALUES (?, ?, ?)"));
    act.prepare(QStringLiteral("INSERT INTO GosAkt (ID_Gosakt, Blank_Num, ID_Kuatu) VALUES (?, ?, ?)"));
    actLnk.prepare(QStringLiteral("INSERT INTO GosaktLnk (ID_Gosakt, ID_Object, ID_User) VALUES (?, ?, ?)"));
    card.prepare(QStringLiteral("INSERT INTO RegCard (ID_RegCard, C_Number, IKN) VALUES (?, ?, ?)"));
    cardLnk.prepare(
        QStringLiteral("INSERT INTO RegCardLnk (ID_RegCard, ID_Object, ID_User) VALUES (?, ?, ?)"));
    book.prepare(
        QStringLiteral("INSERT INTO BookReg (ID_Bookreg, Number, ID_Kuatu) VALUES (?, ?, '5123400000')"));
    entry.prepare(QStringLiteral("INSERT INTO BookRec (ID_BookRec, ID_BookReg, Number, ID_Kuatu, User_Name) "
                                 "VALUES (?, ?, ?, ?, ?)"));
    order.prepare(
        QStringLiteral("INSERT INTO \"Order\" (ID_Order, Number, ID_IKN, Customer) VALUES (?, ?, ?, ?)"));
    for (int i = 1; i <= parcels; ++i) {
        const QString ikn = iknOf(i);
        const QString name =
            (i % 100 == 50 ? QStringLiteral("Жуков %1") : QStringLiteral("Петренко %1")).arg(i);
        const int bookId = (i - 1) / 100 + 1;
        if ((i - 1) % 100 == 0 && !insert(book, {bookId, QString::number(bookId)}))
            return 1;
        if (!insert(obj, {i, ikn, QStringLiteral("вул. Садова, %1").arg(i)}) || !insert(user, {i, i, name}) ||
            !insert(building, {i, i, ikn, QStringLiteral("вул. Садова, %1").arg(i)}) ||
            !insert(owner, {i, i, name}) ||
            !insert(act, {i, QStringLiteral("ЯЯ%1").arg(i, 6, 10, QLatin1Char('0')), ikn}) ||
            !insert(actLnk, {i, i, i}) || !insert(card, {i, QStringLiteral("РК%1").arg(i), ikn}) ||
            !insert(cardLnk, {i, i, i}) ||
            !insert(entry, {i, bookId, QString::number((i - 1) % 100 + 1), ikn, name}) ||
            !insert(order, {i, i, ikn, name}))
            return 1;
    }
    return finishFill(db) ? 0 : 1;
}

int run(const QString& folder) {
    Modules modules(folder);
    TDM4 dm4;
    DM4 = &dm4;
    dm4.Create();
    const QSqlDatabase db = modules.dm2->Connection().database();
    QSqlQuery count(db);
    if (!exec(count, QStringLiteral("SELECT MAX(ID_Object) FROM Object")) || !count.next())
        return 1;
    const int middle = count.value(0).toInt() / 2 + 1;
    const QString ikn = iknOf(middle);
    for (Dataset* ds :
         {modules.dm1->QbBookReg, modules.dm1->TbBookRec, modules.dm1->QbRegCard, modules.dm1->QbOrder})
        if (!ds->isActive())
            ds->open();
    std::map<QString, double> f;
    QElapsedTimer t;
    const auto step = [&](const QString& name, const std::function<void()>& body) {
        double best = 0;
        for (int k = 0; k < 3; ++k) {
            SqlStatementCounter::start(db);
            t.start();
            body();
            const double ms = t.nsecsElapsed() / 1e6;
            best = k == 0 ? ms : std::min(best, ms);
            f[name + QStringLiteral("_statements")] = double(SqlStatementCounter::count(db));
        }
        f[name + QStringLiteral("_ms")] = best;
    };
    Finding::Search entries(Finding::SeekRecord());
    step(QStringLiteral("contains_first"), [&] { entries.Run(0, QStringLiteral("жук")); });
    step(QStringLiteral("contains_next"), [&] { entries.FindNext(); });
    Finding::Selection cards(Finding::SelectCards());
    step(QStringLiteral("key_card"), [&] {
        cards.Run(0, QString::number(middle));
        cards.GoTo();
    });
    Finding::Selection orders(Finding::SelectOrder());
    step(QStringLiteral("prefix_order"), [&] {
        orders.Run(8, ikn);
        orders.GoTo();
    });
    step(QStringLiteral("inquiry"), [&] {
        dm4.OpenRegistryInquiry(ikn);
        dm4.CloseRegistryInquiry();
    });
    SqlStatementCounter::stop(db);
    DM4 = nullptr;
    printFigures(f);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const std::optional<int> child = childMode(args, run, generate))
        return *child;

    QTemporaryDir tmp;
    const QString root = args.size() >= 2 ? args[1] : tmp.path();
    const QString self = QCoreApplication::applicationFilePath();
    std::map<int, QString> lines;
    for (const int n : {1000, 30000, 300000}) {
        const QString folder = QDir(root).filePath(QStringLiteral("finding%1").arg(n));
        if (!generateOnce(self, folder, n))
            return 2;
        lines[n] = runChild(self, {QStringLiteral("--run"), folder}, {"contains_first_ms"});
        std::printf("%6d parcels: %s\n", n, qPrintable(lines[n]));
    }
    bool ok = true;
    for (const QString& word : lines[1000].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = word.section(QLatin1Char('='), 0, 0);
        // The "contains" search is compared with 30,000 entries, the others with 1,000 parcels.
        const bool contains = name.startsWith(QLatin1String("contains"));
        const QString& smaller = contains ? lines[30000] : lines[1000];
        const double small = figure(smaller, name.toLatin1().constData());
        const double large = figure(lines[300000], name.toLatin1().constData());
        if (name.endsWith(QLatin1String("_statements"))) {
            const bool same = small == large;
            std::printf("%-32s %8.0f vs %8.0f statements: %s\n", qPrintable(name), large, small,
                        same ? "ok" : "FAILED");
            ok = ok && same;
            continue;
        }
        const double target = contains ? 12.0 : 1.5;
        const double ratio = small > 0 ? large / small : 0;
        const bool fine = ratio <= target;
        std::printf("%-32s %9.2f vs %9.2f, ratio %.2f (target <= %.1f): %s\n", qPrintable(name), large, small,
                    ratio, target, fine ? "ok" : "FAILED");
        ok = ok && fine;
    }
    return ok ? 0 : 1;
}
