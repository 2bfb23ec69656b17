// The document registers over a small and a large register: 1,000 and
// 300,000 parcels on SQLite, each with a state act, a linked registration
// card and an entry of a book (books of 100 entries). Each size runs in a
// fresh process: the data modules start untimed, then (timed) each window is
// created and first shown, each sort button of the acts and the cards
// pressed, a barcode and a cadastral-number prefix found quickly in both,
// and the cards' counters recounted; the windows are closed and all of it
// runs again, six rounds in all. The statements of each step are counted in
// the first round, whose times are judged as the first run of a day; the
// best of the later rounds counts as the warm time (bench/BenchSupport.h,
// `RoundTimer`). The two sizes run twice, in
// turn, and the better run of each counts (`runSizesInTurn`).
//
// Target: every step on 300,000 parcels takes at most 1.5 times the
// 1,000-parcel run with the same statements, and each window, sort and find
// in its first round at most 3 times (`coldStep`); the recount runs the same
// statements and takes at most 2 times as long per card.
//
//   document_registers_bench [folder]   (default: a temporary folder)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "documents/acts/FGosakt.h"
#include "documents/acts/GosaktLogic.h"
#include "documents/books/FBookReg.h"
#include "documents/regcards/FRegCard.h"
#include "documents/regcards/RegCardLogic.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace Bench;

QString barcodeOf(const char* kind, int i) {
    return QStringLiteral("35101%1%2").arg(QString::fromLatin1(kind)).arg(i, 9, 10, QLatin1Char('0'));
}

int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery q(db);
    for (int s = 0; s <= 5; ++s)
        if (!exec(q, QStringLiteral("DELETE FROM TypeStatus WHERE ID_TypeStatus = %1").arg(s)) ||
            !exec(q, QStringLiteral(
                         "INSERT INTO TypeStatus (ID_TypeStatus, Name, RegCardSum) VALUES (%1, 'S%1', 0)")
                         .arg(s)))
            return 1;
    for (int r = 1; r <= 10; ++r)
        if (!exec(q,
                  QStringLiteral("INSERT INTO RepCard (ID_RepCard, Rep_Name, Rep_Sum) VALUES (%1, 'R%1', 0)")
                      .arg(r)))
            return 1;
    if (!exec(q, QStringLiteral("INSERT INTO Firm (ID_Firm, Name_Who) VALUES (1, 'Performer')")) ||
        !exec(q, QStringLiteral(
                     "INSERT INTO RegCardStat (IKN, ID_Type, S_Name) VALUES ('51234', 0, 'District')")) ||
        !exec(q,
              QStringLiteral("INSERT INTO RegCardStat (IKN, ID_Type, S_Name) VALUES ('1', 1, 'Performer')")))
        return 1;
    QSqlQuery obj(db), user(db), act(db), actLnk(db), card(db), cardLnk(db), book(db), entry(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type) "
                               "VALUES (?, ?, ?, 2500, 0, 0)"));
    user.prepare(QStringLiteral("INSERT INTO UserRec (ID_User, ID_Object, ID_Type, DateFirst, NameUser) "
                                "VALUES (?, ?, 0, '2001-02-03 00:00:00', ?)"));
    act.prepare(QStringLiteral("INSERT INTO GosAkt (ID_Gosakt, Blank_Num, ID_Kuatu, Barcode, ID_TypeStatus, "
                               "G_Date, ID_TypeLegal) VALUES (?, ?, ?, ?, ?, '2005-01-01 00:00:00', 12)"));
    actLnk.prepare(QStringLiteral("INSERT INTO GosaktLnk (ID_Gosakt, ID_Object, ID_User, Address, NameUser) "
                                  "VALUES (?, ?, ?, ?, ?)"));
    card.prepare(QStringLiteral("INSERT INTO RegCard (ID_RegCard, C_Number, IKN, Barcode, ID_TypeStatus, "
                                "ID_Replication, ID_Performer) VALUES (?, ?, ?, ?, ?, ?, 1)"));
    cardLnk.prepare(
        QStringLiteral("INSERT INTO RegCardLnk (ID_RegCard, ID_Object, ID_User, Address, NameUser) "
                       "VALUES (?, ?, ?, ?, ?)"));
    book.prepare(QStringLiteral("INSERT INTO BookReg (ID_Bookreg, Number, ID_Type, ID_Kuatu, Barcode) "
                                "VALUES (?, ?, 1, '5123400000', ?)"));
    entry.prepare(
        QStringLiteral("INSERT INTO BookRec (ID_BookRec, ID_BookReg, Number, ID_Kuatu, User_Name, Area) "
                       "VALUES (?, ?, ?, ?, ?, 0.25)"));
    for (int i = 1; i <= parcels; ++i) {
        const QString ikn = iknOf(i), address = QStringLiteral("вул. Садова, %1").arg(i),
                      holder = QStringLiteral("Власник %1").arg(i);
        const int bookId = (i - 1) / 100 + 1;
        if (!insert(obj, {i, ikn, address}) || !insert(user, {i, i, holder}) ||
            !insert(act, {i, QStringLiteral("АБ%1").arg(i, 6, 10, QLatin1Char('0')), ikn, barcodeOf("02", i),
                          i % 6}) ||
            !insert(actLnk, {i, i, i, address, holder}) ||
            !insert(card, {i, QStringLiteral("К%1").arg(i, 6, 10, QLatin1Char('0')), ikn, barcodeOf("01", i),
                           i % 6, 1 + i % 10}) ||
            !insert(cardLnk, {i, i, i, address, holder}) ||
            ((i - 1) % 100 == 0 &&
             !insert(book, {bookId, QString::number(bookId), barcodeOf("12", bookId)})) ||
            !insert(entry, {i, bookId, QString::number((i - 1) % 100 + 1), ikn, holder}))
            return 1;
    }
    return finishFill(db) ? 0 : 1;
}

int run(const QString& folder) {
    Modules modules(folder);
    const QSqlDatabase db = modules.dm2->Connection().database();
    TDM1& dm1 = *modules.dm1;
    RoundTimer r(db);
    QSqlQuery count(db);
    if (!exec(count, QStringLiteral("SELECT MAX(ID_Gosakt) FROM GosAkt")) || !count.next())
        return 1;
    const int acts = count.value(0).toInt();
    const QString ikn = iknOf(acts / 2 + 1);
    int farAct = -1, farCard = -1;
    for (int round = 0; round < RoundTimer::kRounds; ++round) {
        r.beginRound(round);
        std::unique_ptr<TGosakt> actList;
        std::unique_ptr<TRegCard> cardList;
        std::unique_ptr<TBookReg> books;
        r.step(QStringLiteral("acts_window"), [&] {
            actList = std::make_unique<TGosakt>();
            actList->show();
            QApplication::processEvents();
        });
        r.step(QStringLiteral("cards_window"), [&] {
            cardList = std::make_unique<TRegCard>();
            cardList->show();
            QApplication::processEvents();
        });
        r.step(QStringLiteral("books_window"), [&] {
            books = std::make_unique<TBookReg>();
            books->show();
            QApplication::processEvents();
        });
        for (QToolButton* b : actList->sortButtons)
            r.step(QStringLiteral("acts_") + b->objectName(), [&] { b->click(); });
        for (QToolButton* b : cardList->sortButtons)
            r.step(QStringLiteral("cards_") + b->objectName(), [&] { b->click(); });
        // The barcodes of an act and a card a quarter down each list as it is
        // sorted now: far from the rows held, whatever the list's length, and
        // from the record the prefix find then looks for.
        const auto quarterDown = [&](const QString& sql) {
            QSqlQuery quarter(db);
            return exec(quarter, sql.arg(acts / 4)) && quarter.next() ? quarter.value(0).toInt() : -1;
        };
        if (r.firstRound()) {
            farAct = quarterDown(QStringLiteral("SELECT ID_Gosakt FROM GosAkt ORDER BY ID_TypeLegal, "
                                                "Blank_Num, ID_Gosakt LIMIT 1 OFFSET %1"));
            farCard = quarterDown(
                QStringLiteral("SELECT ID_RegCard FROM RegCard ORDER BY Flag, ID_RegCard LIMIT 1 OFFSET %1"));
        }
        if (farAct < 0 || farCard < 0)
            return 1;
        r.step(QStringLiteral("acts_find_barcode"),
               [&] { Gosakts::QuickFind(*dm1.QbGosAkt, QLatin1Char('3'), barcodeOf("02", farAct)); });
        r.step(QStringLiteral("acts_find_prefix"), [&] {
            Gosakts::QuickFind(*dm1.QbGosAkt, QLatin1Char('5'), ikn.left(ikn.indexOf(QLatin1Char(':')) + 1));
        });
        r.step(QStringLiteral("cards_find_barcode"),
               [&] { RegCards::QuickFind(*dm1.QbRegCard, QLatin1Char('3'), barcodeOf("01", farCard)); });
        r.step(QStringLiteral("cards_find_prefix"), [&] {
            RegCards::QuickFind(*dm1.QbRegCard, QLatin1Char('5'),
                                ikn.left(ikn.indexOf(QLatin1Char(':')) + 1));
        });
        r.step(QStringLiteral("recount"), [&] { RegCards::Recount(); });
    }
    std::map<QString, double> f = r.figures();
    for (const char* when : {"", "_first"})
        f[QStringLiteral("recount%1_per_card_us").arg(QLatin1String(when))] =
            f[QStringLiteral("recount%1_ms").arg(QLatin1String(when))] * 1000.0 / acts;
    printFigures(f);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const std::optional<int> child = childMode(args, run, generate))
        return *child;

    QTemporaryDir tmp;
    const QString root = args.size() >= 2 ? args[1] : tmp.path();
    const QString self = QCoreApplication::applicationFilePath();
    const std::map<int, QString> lines = runSizesInTurn(self, root, QStringLiteral("documents"),
                                                        {1000, 300000}, {"acts_window_ms"}, false, true);
    // The recount is compared per card, its first round too.
    const bool ok = judge(lines.at(1000), lines.at(300000), [](const QString& name) {
        return name == QLatin1String("recount_ms")            ? 0.0
               : name == QLatin1String("recount_per_card_us") ? 2.0
                                                              : 1.5;
    });
    return ok ? 0 : 1;
}
