// Card and book batches over a small and a large register on SQLite, each
// size in a fresh process:
// - books: the Paradox export of every book and its entries, then the
//   import of that pair into the register emptied of books (every row new),
//   at 10,000 and 100,000 entries (100 entries a book);
// - scan: 200 scanned codes (half of them known) applied to the cards, at
//   1,000 and 300,000 cards;
// - group: a run of cards created by the group dialog's logic, 1,000 and
//   10,000 cards, into a register of 1,000 cards.
//
// Targets: per entry, export and import of 100,000 entries cost at most 1.5
// times what 10,000 cost; a scan at 300,000 cards at most 1.5 times one at
// 1,000; per card, a group of 10,000 at most 1.5 times one of 1,000.
//
// Each row is posted in its own transaction, as the program posts it; the
// runs turn the database's flush to disk off so that the disk does not
// decide the figures.
//
//   card_batches_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "common/GreedGauges.h"
#include "documents/batches/CardBatches.h"
#include "documents/books/BooksExchange.h"
#include "documents/scanning/BarcodeScan.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

using namespace Bench;

class Silent : public PromptService {
public:
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbOk; }
};

QString code(int i) {
    return QStringLiteral("35101010%1").arg(i, 8, 10, QLatin1Char('0'));
}

// "books": entries / 100 books of 100 entries; "scan" and "group": cards.
int generate(const QString& folder, int n) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    if (folder.contains(QLatin1String("books"))) {
        QSqlQuery book(db), entry(db);
        book.prepare(QStringLiteral("INSERT INTO BookReg (ID_Bookreg, Barcode, ID_Kuatu, Number, ID_Type, "
                                    "DateEdit) VALUES (?, ?, '3510100000', ?, 1, '2020-01-01 08:00:00')"));
        entry.prepare(
            QStringLiteral("INSERT INTO BookRec (ID_BookRec, ID_BookReg, Number, Address, User_Name, "
                           "Area, TypeUses, DateEdit) VALUES (?, ?, ?, ?, ?, 1.5, 'ОСГ', "
                           "'2020-01-01 08:00:00')"));
        for (int b = 1; b <= n / 100; ++b) {
            if (!insert(book,
                        {b, QStringLiteral("3510112%1").arg(b, 9, 10, QLatin1Char('0')), QString::number(b)}))
                return 1;
            for (int e = 1; e <= 100; ++e) {
                const int id = (b - 1) * 100 + e;
                if (!insert(entry, {id, b, QString::number(e), QStringLiteral("вул. Садова, %1").arg(id),
                                    QStringLiteral("Власник %1").arg(id)}))
                    return 1;
            }
        }
    } else {
        QSqlQuery card(db);
        card.prepare(QStringLiteral("INSERT INTO RegCard (ID_RegCard, Barcode, C_Number, IKN, ID_TypeStatus) "
                                    "VALUES (?, ?, ?, '3510100000', 1)"));
        for (int i = 1; i <= n; ++i)
            if (!insert(card, {i, code(i), QStringLiteral("КВ%1").arg(i, 6, 10, QLatin1Char('0'))}))
                return 1;
    }
    return finishFill(db) ? 0 : 1;
}

int run(const QString& folder) {
    Silent silent;
    Prompt::install(&silent);
    Modules m(folder);
    m.dm1->CanExportBooks = m.dm1->CanImportBooks = true;
    // The figures are the program's work, not the disk's: every row is its
    // own transaction, whose flush would dwarf it.
    QSqlQuery(m.dm2->Connection().database()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    std::map<QString, double> figures;
    QElapsedTimer t;
    if (folder.contains(QLatin1String("books"))) {
        const QString pair = QDir(folder).filePath(QStringLiteral("pair"));
        QDir().mkpath(pair);
        t.start();
        const BooksExchange::Summary out = BooksExchange::Export(pair);
        figures[QStringLiteral("exportMsPerEntry")] = seconds(t) * 1000 / std::max(1, out.entries);
        QSqlQuery q(m.dm2->Connection().database());
        q.exec(QStringLiteral("DELETE FROM BookRec"));
        q.exec(QStringLiteral("DELETE FROM BookReg"));
        m.dm1->QbBookReg->close();
        m.dm1->QbBookReg->open();
        t.restart();
        const BooksExchange::Summary in = BooksExchange::Import(pair);
        figures[QStringLiteral("importMsPerEntry")] = seconds(t) * 1000 / std::max(1, in.entries);
        figures[QStringLiteral("entries")] = in.entries;
    } else if (folder.contains(QLatin1String("scan"))) {
        m.dm1->QbRegCard->open();
        BarcodeScan::Session s;
        s.mode = BarcodeScan::State;
        s.assignId = 2;
        t.start();
        for (int i = 1; i <= 200; ++i)
            BarcodeScan::Apply(s, i % 2 ? code(i * 3)
                                        : QStringLiteral("9999999999%1").arg(i, 6, 10, QLatin1Char('0')));
        figures[QStringLiteral("scanMsPerCode")] = seconds(t) * 1000 / 200;
        figures[QStringLiteral("found")] = s.selected;
    } else {
        const int cards = folder.contains(QLatin1String("group10000")) ? 10000 : 1000;
        m.dm1->QbRegCard->open();
        t.start();
        const CardBatches::GroupResult r =
            CardBatches::CreateGroup(QStringLiteral("ГРП"), QStringLiteral("1"), QString::number(cards));
        figures[QStringLiteral("groupMsPerCard")] = seconds(t) * 1000 / std::max(1, r.created);
        figures[QStringLiteral("created")] = r.created;
    }
    printFigures(figures);
    return 0;
}

bool compare(const char* what, double large, double small) {
    const double ratio = small > 0 ? large / small : 0;
    const bool ok = ratio > 0 && ratio <= 1.5;
    std::printf("%-32s %9.3f ms vs %9.3f ms: %.2f %s\n", what, large, small, ratio, ok ? "ok" : "FAILED");
    return ok;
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
    std::map<QString, QString> lines;
    const struct {
        const char* name;
        int records;
        const char* figure;
    } runs[] = {{"books10000", 10000, "importMsPerEntry"}, {"books100000", 100000, "importMsPerEntry"},
                {"scan1000", 1000, "scanMsPerCode"},       {"scan300000", 300000, "scanMsPerCode"},
                {"group1000", 1000, "groupMsPerCard"},     {"group10000", 1000, "groupMsPerCard"}};
    for (const auto& r : runs) {
        const QString folder = QDir(root).filePath(QString::fromLatin1(r.name));
        if (!generateOnce(self, folder, r.records))
            return 2;
        lines[QString::fromLatin1(r.name)] = runChild(self, {QStringLiteral("--run"), folder}, {r.figure});
        std::printf("%-12s %s\n", r.name, qPrintable(lines[QString::fromLatin1(r.name)]));
        std::fflush(stdout);
    }
    const auto f = [&](const char* run, const char* name) {
        return figure(lines[QString::fromLatin1(run)], name);
    };
    bool ok = compare("export per entry", f("books100000", "exportMsPerEntry"),
                      f("books10000", "exportMsPerEntry"));
    ok = compare("import per entry", f("books100000", "importMsPerEntry"),
                 f("books10000", "importMsPerEntry")) &&
         ok;
    ok = compare("scan per code", f("scan300000", "scanMsPerCode"), f("scan1000", "scanMsPerCode")) && ok;
    ok = compare("group per card", f("group10000", "groupMsPerCard"), f("group1000", "groupMsPerCard")) && ok;
    return ok ? 0 : 1;
}
