// The parcel list and the parcel and holder cards over a small and a large
// register: 1,000 and 300,000 parcels (one person holder each) on SQLite,
// duplicate cadastral numbers not allowed. Each run is a fresh process on a
// fresh copy of its register; the sizes run in turn, twice over, and each
// time is the better of its two runs. In a run the data modules start
// untimed, then (timed) the parcel list opens in cadastral-number order, the
// parcel card saves a changed address and the holder card a changed start
// date on parcels spread over the register, the list is put back into number
// order from the key order, and the parcel card saves again. The statements
// of each Save are counted.
//
// Target: every step on 300,000 parcels takes at most 1.5 times the
// 1,000-parcel run, with the same number of statements per Save.
//
//   cards_bench [folder]   (default: a temporary folder, removed afterwards)
#include "bench/BenchModules.h"
#include "bench/BenchSupport.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "forms/CardKitUi.h"
#include "platform/VlmVersion.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlStatementCounter.h"
#include "platform/system/Registry.h"
#include "register/records/LstObject.h"
#include "register/records/RegisterWindowsUi.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Bench;

// The register: created by a first start, then filled in one transaction.
int generate(const QString& folder, int parcels) {
    if (!startNewRegister(folder))
        return 1;
    DbConnection c;
    if (!openToFill(c, folder))
        return 1;
    QSqlDatabase db = c.database();
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral(
                     "INSERT INTO TypeOwner (ID_TypeOwner, Name, ID_TypeUser) VALUES (901, 'фіз', 0)")))
        return 1;
    db.transaction();
    QSqlQuery obj(db), people(db), user(db);
    obj.prepare(QStringLiteral("INSERT INTO Object (ID_Object, IKN, Address, Area, ID_State, ID_Type) "
                               "VALUES (?, ?, ?, ?, ?, 0)"));
    people.prepare(QStringLiteral("INSERT INTO People (ID_People, Family, Address) VALUES (?, ?, ?)"));
    user.prepare(QStringLiteral("INSERT INTO UserRec (ID_User, ID_Object, ID_Type, DateFirst, ID_TypeOwner, "
                                "ID_People, NameUser) VALUES (?, ?, 0, '2001-02-03 00:00:00', 901, ?, ?)"));
    for (int i = 1; i <= parcels; ++i) {
        const QString holder = QStringLiteral("Власник %1").arg(i);
        if (!insert(obj, {i, iknOf(i), QStringLiteral("с. Іванівка, вул. Садова, %1").arg(i), 2500.0, 0}) ||
            !insert(people, {i, holder, QStringLiteral("с. Іванівка")}) || !insert(user, {i, i, i, holder}))
            return 1;
    }
    return finishFill(db) ? 0 : 1;
}

// Shows every modal window by handing it to the step's script.
class Runner : public ModalRunner {
public:
    std::function<int(QDialog*)> script;
    int exec(QDialog* dialog) override { return script(dialog); }
};

struct Figures {
    double listMs = 0, listAgainMs = 0, parcelMs = 0, holderMs = 0;
    double parcelStatements = 0, holderStatements = 0, parcelAfterMs = 0, parcelAfterStatements = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One run: the modules untimed, then the list and the cards.
int run(const QString& folder) {
    Modules modules(folder);
    TDM2* dm2 = modules.dm2.get();
    TDM1* dm1 = modules.dm1.get();
    dm1->AllowDuplicateIkn = false;
    const QSqlDatabase db = dm2->Connection().database();
    Runner runner;
    Modal::install(&runner);
    Figures f;

    // The parcel list in cadastral-number order: first opening (window
    // created), then opened again.
    runner.script = [](QDialog* d) {
        d->reject();
        return d->result();
    };
    QElapsedTimer t;
    t.start();
    RegisterWindows::exec(QStringLiteral("ListObject"), QStringLiteral("Select"));
    f.listMs = t.nsecsElapsed() / 1e6;

    // Saves on parcels spread over the register; the Save's statements are
    // counted from the button to the window's close.
    Dataset& parcels = *dm1->QbObject;
    Dataset& holders = *dm1->TbUser;
    // A changed address saved on the parcel card; the Save's time and
    // statements from the button to the window's close.
    const auto saveParcel = [&](int i, double& ms, quint64& statements) {
        runner.script = [&](QDialog* d) {
            // A value no earlier run stored, so every Save writes its log row.
            parcels.fieldByName(QStringLiteral("Address"))
                .setValue(QStringLiteral("с. Іванівка, вул. Лугова, %1-%2")
                              .arg(i)
                              .arg(QDateTime::currentMSecsSinceEpoch()));
            SqlStatementCounter::start(db);
            QElapsedTimer s;
            s.start();
            d->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
            ms = s.nsecsElapsed() / 1e6;
            statements = SqlStatementCounter::count(db);
            return d->result();
        };
        parcels.edit();
        return RegisterWindows::exec(QStringLiteral("NewObject"), QStringLiteral("Edit")) ==
               QLatin1String("Ok");
    };
    QSqlQuery count(db);
    if (!exec(count, QStringLiteral("SELECT MAX(ID_Object) FROM Object")) || !count.next())
        return 1;
    const int parcelsCount = count.value(0).toInt();
    const int saves = 21;
    std::vector<double> parcelMs, holderMs;
    quint64 parcelStatements = 0, holderStatements = 0;
    bool saved = true;
    for (int i = 0; i < saves; ++i) {
        const int id = 1 + int((qint64(parcelsCount) * (2 * i + 1)) / (2 * saves));
        if (!parcels.locate(QStringLiteral("ID_Object"), id)) {
            std::fprintf(stderr, "parcel %d not found\n", id);
            return 1;
        }
        double ms = 0;
        quint64 statements = 0;
        saved = saveParcel(i, ms, statements) && saved;
        parcelMs.push_back(ms);
        parcelStatements += statements;

        if (holders.isEmpty()) {
            std::fprintf(stderr, "parcel %d without holder\n", id);
            return 1;
        }
        runner.script = [&](QDialog* d) {
            DatasetField& first = holders.fieldByName(QStringLiteral("DateFirst"));
            first.setValue(first.AsDateTime().addDays(1));
            SqlStatementCounter::start(db);
            QElapsedTimer s;
            s.start();
            d->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
            ms = s.nsecsElapsed() / 1e6;
            statements = SqlStatementCounter::count(db);
            return d->result();
        };
        saved =
            RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Edit")) == QLatin1String("Ok") &&
            saved;
        holderMs.push_back(ms);
        holderStatements += statements;
    }
    // Opened again and put back into cadastral-number order from the key
    // order (the order change timed).
    std::vector<double> again;
    for (int i = 0; i < 5; ++i) {
        runner.script = [&](QDialog* d) {
            auto* list = static_cast<TListObject*>(d);
            list->sbSortCode->click();
            QElapsedTimer s;
            s.start();
            list->sbSortNumber->click();
            again.push_back(s.nsecsElapsed() / 1e6);
            d->reject();
            return d->result();
        };
        RegisterWindows::exec(QStringLiteral("ListObject"), QStringLiteral("Select"));
    }
    f.listAgainMs = median(again);

    // Parcel saves once the list was ordered again.
    std::vector<double> afterMs;
    quint64 afterStatements = 0;
    for (int i = 0; i < 3; ++i) {
        double ms = 0;
        quint64 statements = 0;
        saved = saveParcel(i, ms, statements) && saved;
        afterMs.push_back(ms);
        afterStatements += statements;
    }
    f.parcelAfterMs = median(afterMs);
    f.parcelAfterStatements = double(afterStatements) / 3;
    SqlStatementCounter::stop(db);
    if (!saved) {
        std::fprintf(stderr, "a Save was refused\n");
        return 1;
    }
    f.parcelMs = median(parcelMs);
    f.holderMs = median(holderMs);
    f.parcelStatements = double(parcelStatements) / saves;
    f.holderStatements = double(holderStatements) / saves;
    RegisterWindows::reset();
    Modal::install(nullptr);
    std::printf("list_ms=%.2f list_again_ms=%.2f parcel_save_ms=%.2f holder_save_ms=%.2f "
                "parcel_statements=%.2f holder_statements=%.2f parcel_after_order_ms=%.2f "
                "parcel_after_order_statements=%.2f\n",
                f.listMs, f.listAgainMs, f.parcelMs, f.holderMs, f.parcelStatements, f.holderStatements,
                f.parcelAfterMs, f.parcelAfterStatements);
    return 0;
}

Figures figuresOf(const QString& line) {
    Figures f;
    f.listMs = figure(line, "list_ms");
    f.listAgainMs = figure(line, "list_again_ms");
    f.parcelMs = figure(line, "parcel_save_ms");
    f.holderMs = figure(line, "holder_save_ms");
    f.parcelStatements = figure(line, "parcel_statements");
    f.holderStatements = figure(line, "holder_statements");
    f.parcelAfterMs = figure(line, "parcel_after_order_ms");
    f.parcelAfterStatements = figure(line, "parcel_after_order_statements");
    return f;
}

bool compare(const char* what, double large, double small) {
    const double ratio = large / small;
    std::printf("%-26s %9.2f ms vs %9.2f ms, ratio %.2f (target <= 1.5): %s\n", what, large, small, ratio,
                ratio <= 1.5 ? "ok" : "FAILED");
    return ratio <= 1.5;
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
    // The saves write to the register: every run starts from a fresh copy.
    const std::map<int, QString> lines =
        runSizesInTurn(self, root, QStringLiteral("cards"), {1000, 300000}, {"list_ms"}, true);
    const Figures small = figuresOf(lines.at(1000)), large = figuresOf(lines.at(300000));
    bool ok = compare("list opened first", large.listMs, small.listMs);
    ok = compare("list put in number order", large.listAgainMs, small.listAgainMs) && ok;
    ok = compare("parcel card Save", large.parcelMs, small.parcelMs) && ok;
    ok = compare("holder card Save", large.holderMs, small.holderMs) && ok;
    ok = compare("parcel Save after ordering", large.parcelAfterMs, small.parcelAfterMs) && ok;
    const bool same = small.parcelStatements == large.parcelStatements &&
                      small.holderStatements == large.holderStatements &&
                      small.parcelAfterStatements == large.parcelAfterStatements;
    std::printf(
        "statements per Save: parcel %.2f vs %.2f, holder %.2f vs %.2f, parcel after ordering %.2f vs "
        "%.2f: %s\n",
        large.parcelStatements, small.parcelStatements, large.holderStatements, small.holderStatements,
        large.parcelAfterStatements, small.parcelAfterStatements, same ? "ok" : "FAILED");
    return ok && same ? 0 : 1;
}
