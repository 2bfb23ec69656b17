// The technical documentation register and the land-right registration over
// a small and a large register: 1,000 and 300,000 parcels on SQLite, each
// with a holder who is a person and a technical document linked to both.
// Each size runs in a fresh process: the data modules start untimed, then
// (timed) the register window is created and first shown, each sort button
// pressed, a document number and a barcode found quickly; the registration
// form's opening on a parcel in the middle, a save with a new technical
// document, state act and card, and the subject search list for a
// two-letter prefix that 150 persons share at every size. The windows are
// closed and all of it runs again, six rounds in all, each round saving one
// more registration. The statements of each step are counted in the first
// round, whose times are judged as the first run of a day; the best of the
// later rounds counts as the warm time (bench/BenchSupport.h, `RoundTimer`). The two sizes run twice, in
// turn, each run on a fresh copy of its register, and the better run of each counts (`runSizesInTurn`).
//
// Target: every step on 300,000 parcels takes at most 1.5 times the
// 1,000-parcel run with the same statements, and the window, each sort, find,
// the registration's opening and the subject search in their first round at
// most 3 times (`coldStep`).
//
//   techdoc_bench [folder]   (default: a temporary folder)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "documents/registration/RegistrationForm.h"
#include "documents/registration/RegistrationSave.h"
#include "documents/techdocs/FTechDoc.h"
#include "documents/techdocs/TechDocLogic.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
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

QString barcodeOf(int i) {
    return QStringLiteral("5123406%1").arg(i, 9, 10, QLatin1Char('0'));
}
int scrambledOf(int i) {
    return int((qint64(i) * 7919) % 1000003);
}
// Family names spread over the alphabet: two-letter prefixes hold a few
// hundredths of them.
QString familyOf(int i) {
    static const QString first = QStringLiteral("АБВГДЕЖЗІКЛМНОПРСТУФХЦЧШ");
    const int s = scrambledOf(i);
    return QString(first.at(s % first.size())) + QString(first.at((s / 7) % first.size())).toLower() +
           QStringLiteral("ренко %1").arg(s);
}

constexpr int kSharedPrefixPersons = 150;

int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    db.transaction();
    QSqlQuery q(db);
    if (!exec(q,
              QStringLiteral(
                  "INSERT OR REPLACE INTO TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser, ID_TypeRight) "
                  "VALUES (1, '1', 'приватна', 0, 1)")))
        return 1;
    QSqlQuery obj(db), person(db), holder(db), doc(db), link(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type) "
                               "VALUES (?, ?, ?, 2500, 0, 0)"));
    person.prepare(
        QStringLiteral("INSERT INTO People (ID_People, Family, Taxcode, ID_Kuatu) VALUES (?, ?, ?, ?)"));
    holder.prepare(
        QStringLiteral("INSERT INTO UserRec (ID_User, ID_Object, ID_Type, ID_TypeOwner, ID_People, "
                       "NameUser, DateFirst) VALUES (?, ?, 0, 1, ?, ?, '2001-02-03 00:00:00')"));
    doc.prepare(
        QStringLiteral("INSERT INTO TechDoc (ID_TechDoc, Barcode, ID_TypeDoc, Name, Doc_Date, Doc_Number, "
                       "ID_Kuatu) VALUES (?, ?, 1, ?, ?, ?, ?)"));
    link.prepare(QStringLiteral("INSERT INTO TechDocLnk (ID_TechDoc, ID_User, ID_Object, Address, NameUser) "
                                "VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= parcels; ++i) {
        const QString ikn = iknOf(i), address = QStringLiteral("вул. Садова, %1").arg(i);
        const int s = scrambledOf(i);
        const QString family = familyOf(i);
        if (!insert(obj, {i, ikn, address}) ||
            !insert(person,
                    {i, family, QStringLiteral("%1").arg(s, 10, 10, QLatin1Char('0')), ikn.left(10)}) ||
            !insert(holder, {i, i, i, family}) ||
            !insert(doc, {i, barcodeOf(i), QStringLiteral("Технічна документація %1").arg(s % 977),
                          QStringLiteral("20%1-01-01 00:00:00").arg(10 + s % 15), QString::number(s), ikn}) ||
            !insert(link, {i, i, i, address, family}))
            return 1;
    }
    // At every size 150 persons whose family names begin with "Яр", which
    // no other name does: the search list for those two letters is full
    // (100 lines) on the small register as on the large one.
    for (int k = 1; k <= kSharedPrefixPersons; ++k)
        if (!insert(person, {parcels + k, QStringLiteral("Ярошенко %1").arg(k, 3, 10, QLatin1Char('0')),
                             QStringLiteral("9%1").arg(k, 9, 10, QLatin1Char('0')), iknOf(k).left(10)}))
            return 1;
    return finishFill(db) ? 0 : 1;
}

// Answers every question with Yes.
struct YesPrompt : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbYes; }
};

int run(const QString& folder) {
    Modules modules(folder);
    const QSqlDatabase db = modules.dm2->Connection().database();
    TDM1& dm1 = *modules.dm1;
    YesPrompt yes;
    Prompt::install(&yes);
    RoundTimer r(db);
    QSqlQuery count(db);
    if (!exec(count, QStringLiteral("SELECT MAX(ID_Object) FROM Object")) || !count.next())
        return 1;
    const int parcels = count.value(0).toInt();
    const int middle = parcels / 2 + 1;
    // The barcode of a document a quarter down the list as it is sorted
    // after the number find: far from the rows that find left held, whatever
    // the list's length.
    QSqlQuery quarter(db);
    if (!exec(quarter, QStringLiteral("SELECT ID_TechDoc FROM TechDoc ORDER BY ID_Kuatu, ID_TechDoc "
                                      "LIMIT 1 OFFSET %1")
                           .arg(parcels / 4)) ||
        !quarter.next())
        return 1;
    const int far = quarter.value(0).toInt();
    qsizetype found = 0;
    for (int round = 0; round < RoundTimer::kRounds; ++round) {
        r.beginRound(round);
        std::unique_ptr<TTechDoc> docs;
        r.step(QStringLiteral("techdoc_window"), [&] {
            docs = std::make_unique<TTechDoc>();
            docs->show();
            QApplication::processEvents();
        });
        for (QToolButton* b : docs->sortButtons)
            r.step(QStringLiteral("techdoc_") + b->objectName(), [&] { b->click(); });
        r.step(QStringLiteral("techdoc_find_number"),
               [&] { TechDocs::FindNumber(*dm1.QbTechDoc, QString::number(scrambledOf(middle)).left(4)); });
        r.step(QStringLiteral("techdoc_find_barcode"),
               [&] { TechDocs::FindNumber(*dm1.QbTechDoc, barcodeOf(far)); });
        docs.reset();

        Dataset& list = *dm1.QbObject;
        if (!list.isActive())
            list.open();
        if (!list.locate(QStringLiteral("ID_Object"), middle))
            return 1;
        RegistrationSave::Panels panels;
        r.step(QStringLiteral("registration_open"), [&] { panels = RegistrationSave::Open(); });
        r.step(QStringLiteral("registration_save"), [&] {
            RegistrationSave::NewTechDoc();
            RegistrationSave::NewGosAkt();
            RegistrationSave::NewRegCard();
            RegistrationSave::Boxes b;
            RegistrationForm::ShowSubject(true, b);
            b.decName = QStringLiteral("Рішення сесії");
            b.decNumber = QStringLiteral("12");
            b.decIkn = iknOf(middle).left(10);
            b.decDate = QStringLiteral("01.02.2020");
            b.street = QStringLiteral("Садова");
            RegistrationSave::Save(b, {true, true, true});
        });
        // A two-letter prefix that fills the list's 100 lines at every size.
        qsizetype lines = 0;
        r.step(QStringLiteral("subject_search"),
               [&] { lines = RegistrationForm::SearchNames(QStringLiteral("Яр"), false).size(); });
        if (lines == 0)
            throw VlmError(QStringLiteral("no names found"));
        found = lines;
    }
    Prompt::install(nullptr);
    std::map<QString, double> f = r.figures();
    f[QStringLiteral("subject_search_lines_count")] = double(found);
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
    const std::map<int, QString> lines = runSizesInTurn(self, root, QStringLiteral("techdocs"),
                                                        {1000, 300000}, {"techdoc_window_ms"}, true, true);
    const bool ok = judge(lines.at(1000), lines.at(300000), [](const QString&) { return 1.5; });
    return ok ? 0 : 1;
}
