// Commands that act on every row of the register's list while another
// workstation moves rows in it: each row the list showed when the command
// began is visited exactly once, wherever the other workstation's edits sort
// it meanwhile.
#include "common/GreedGauges.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportPrepared.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "register/bulk/EditAllPolygons.h"
#include "register/finding/ParcelMarks.h"
#include "register/printing/RegisterPrinting.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The list's order is by cadastral number: "B…" rows are made; the other
// workstation renames some of the last ones "A…" (to the top, behind a walk
// that has read past them) and some of the first ones "C…" (to the end,
// ahead of it).
QString iknOf(int i) {
    return QStringLiteral("B%1").arg(100000 + i);
}

// One statement for the whole register, written for both back ends.
void fill(RegisterDb& db, int parcels, bool marked) {
    QSqlQuery q(db.m.conn().database());
    ASSERT_TRUE(q.prepare(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO Object (IKN, Address, ID_State, ID_Type, Ok) "
                       "SELECT 'B' || CAST(100000 + i AS VARCHAR(10)), 'вул. Лісна', 0, 0, CAST(? AS "
                       "VARCHAR(10)) FROM n")));
    q.addBindValue(parcels - 1);
    q.addBindValue(marked ? QVariant(ParcelMarks::Mark()) : QVariant(QMetaType(QMetaType::QString)));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

// The other workstation: its own connection to the same database, moving
// `moved` rows from each end of the list to the other, once, when asked.
class OtherWorkstation {
public:
    OtherWorkstation(RegisterDb& db, int parcels, int moved) : m_parcels(parcels), m_moved(moved) {
        m_name = QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase c = QSqlDatabase::cloneDatabase(db.m.conn().database(), m_name);
        c.setConnectOptions(c.driverName() == QLatin1String("QSQLITE")
                                ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000")
                                : QString());
        m_open = c.open();
        if (m_open) {
            db.m.conn().dialect().prepareConnection(c);
            // A walk holding SQLite's write lock is reported at once, not waited for.
            if (c.driverName() == QLatin1String("QSQLITE"))
                QSqlQuery(QStringLiteral("PRAGMA busy_timeout = 2000"), c);
        }
    }
    ~OtherWorkstation() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool open() const { return m_open; }
    bool done() const { return m_done; }
    QString error() const { return m_error; }

    void moveRows() {
        if (m_done)
            return;
        m_done = true;
        QSqlDatabase c = QSqlDatabase::database(m_name, false);
        c.transaction();
        QSqlQuery q(c);
        if (!q.prepare(QStringLiteral("UPDATE Object SET IKN = ? WHERE IKN = ?"))) {
            m_error = q.lastError().text();
            c.rollback();
            return;
        }
        for (int i = 0; i < m_moved; ++i) {
            const QString last = iknOf(m_parcels - 1 - i);
            const QString first = iknOf(i);
            for (const auto& [to, from] : {std::pair{QStringLiteral("A") + last.mid(1), last},
                                           std::pair{QStringLiteral("C") + first.mid(1), first}}) {
                q.bindValue(0, to);
                q.bindValue(1, from);
                if (!q.exec()) {
                    m_error = q.lastError().text();
                    c.rollback();
                    return;
                }
            }
        }
        if (!c.commit())
            m_error = c.lastError().text();
    }

private:
    QString m_name;
    int m_parcels, m_moved;
    bool m_open = false;
    bool m_done = false;
    QString m_error;
};

// Moves the other workstation's rows the first time the list reads a page
// after the command began, or at the command's first step, whichever comes first.
struct Race {
    OtherWorkstation& other;
    Dataset& list;
    GreedGauges gauges;
    QMetaObject::Connection pages;
    Race(OtherWorkstation& o, Dataset& l, bool onSteps = true) : other(o), list(l) {
        if (onSteps)
            gauges.Pump = [this] { other.moveRows(); };
    }
    void arm() {
        pages = QObject::connect(&list, &Dataset::rowsInserted, [this] { other.moveRows(); });
    }
    ~Race() { QObject::disconnect(pages); }
};

QMap<QString, int> countByIkn(RegisterDb& db, const char* where) {
    QMap<QString, int> r;
    for (const QVariant& v :
         TestDb::runAll(db.m.conn(), QStringLiteral("Select IKN From Object ") + QString::fromUtf8(where)))
        r[v.toString().mid(1)] += 1;
    return r;
}

// The register started, its list in cadastral-number order.
Dataset& openByNumber(RegisterDb& db, ActiveMain& main) {
    db.start();
    main.Sort = TMainData::SortButton::IKN;
    main.Create();
    main.OpenObjectQuery();
    return *db.dm().QbObject;
}

// Parcels not met exactly once, by number.
int notOnce(const QMap<QString, int>& met, int parcels) {
    int n = 0;
    for (int i = 0; i < parcels; ++i)
        n += met.value(iknOf(i).mid(1)) == 1 ? 0 : 1;
    return n;
}

VLM_BOTH_BACKENDS(KeysFirstWalks, InvertingMarksVisitsEveryParcelOnce, DbKind kind) {
    constexpr int kParcels = 40000;
    constexpr int kMoved = 1000;
    RegisterDb db(kind, QList<int>{3});
    fill(db, kParcels, false);
    ActiveMain main;
    Dataset& q = openByNumber(db, main);
    OtherWorkstation other(db, kParcels, kMoved);
    ASSERT_TRUE(other.open());
    Race race(other, q);
    ScriptedPrompt prompt;
    prompt.expect("проинветировать", MbOk);
    race.arm();
    // Chunks of 2,000: the other workstation's edits land while the walk has
    // steps ahead of it.
    ASSERT_TRUE(ParcelMarks::Invert(main, race.gauges, 2000));
    ASSERT_TRUE(other.done());
    ASSERT_EQ(other.error().toStdString(), "");
    // Inverted once: marked. Missed or inverted twice: not marked.
    const QMap<QString, int> marked = countByIkn(db, "Where Ok = 'ю'");
    EXPECT_EQ(marked.size(), kParcels);
    EXPECT_EQ(notOnce(marked, kParcels), 0);
}

VLM_BOTH_BACKENDS(KeysFirstWalks, BatchPrintOfAFilteredListPrintsEveryParcelOnce, DbKind kind) {
    constexpr int kParcels = 1500;
    constexpr int kMoved = 200;
    RegisterDb db(kind);
    fill(db, kParcels, true);
    ActiveMain main;
    Dataset& q = openByNumber(db, main);
    q.setFilter(QStringLiteral("Ok = 'ю'"));
    q.setFiltered(true);
    q.first();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("walk.frf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"XML(<?xml version="1.0" encoding="UTF-8"?>
<report name="Обхід" fontName="DejaVu Sans" fontSize="9">
  <page size="A5">
    <band type="reportTitle" name="Title" height="6">
      <memo name="Ikn" x="0" y="0" width="120" height="6">[dm1.QbObject."IKN"]</memo>
    </band>
  </page>
</report>)XML");
    }
    OtherWorkstation other(db, kParcels, kMoved);
    ASSERT_TRUE(other.open());
    struct Out : RegisterPrinting::BatchOutput {
        OtherWorkstation* other = nullptr;
        QMap<QString, int> printed;
        bool ChoosePrinter() override { return true; }
        void Print(const PreparedReport& report) override {
            for (const PreparedPage& page : report.pages)
                for (const PreparedItem& item : page.items)
                    if (!item.text.isEmpty())
                        printed[item.text.trimmed().mid(1)] += 1;
        }
        void ProgressBegin(int) override {}
        void ProgressStep() override { other->moveRows(); }
        void ProgressEnd() override {}
    } out;
    out.other = &other;
    Race race(other, q);
    race.arm();
    RegisterPrinting::PrintMarked(file, out, nullptr);
    ASSERT_TRUE(other.done());
    ASSERT_EQ(other.error().toStdString(), "");
    EXPECT_EQ(notOnce(out.printed, kParcels), 0);
    EXPECT_EQ(out.printed.size(), kParcels);
}

VLM_BOTH_BACKENDS(KeysFirstWalks, AssignmentReachesEveryMarkedParcel, DbKind kind) {
    constexpr int kParcels = 1000;
    constexpr int kMoved = 150;
    RegisterDb db(kind, QList<int>{21, 22});
    const int cur = db.addParcel("0000000000:00:000:0001", 0);
    db.m.run("Update Object Set Name = 'Пасовище' Where ID_Object = ?", {cur});
    fill(db, kParcels, true);
    ActiveMain main;
    Dataset& q = openByNumber(db, main);
    ASSERT_TRUE(q.locate("ID_Object", cur));
    OtherWorkstation other(db, kParcels, kMoved);
    ASSERT_TRUE(other.open());
    // The assignment is one transaction: its steps are inside it.
    Race race(other, q, false);
    race.arm();
    EditAllPolygons::Options o;
    o.Name = true;
    ScriptedPrompt prompt;
    prompt.expect("Изменено участков", MbOk);
    EXPECT_EQ(EditAllPolygons::Run(main, race.gauges, o), EditAllPolygons::Outcome::Done);
    ASSERT_TRUE(other.done());
    // On SQLite the run's transaction keeps other writers out until it ends.
    if (kind == DbKind::SQLite)
        EXPECT_TRUE(other.error().isEmpty() || other.error().contains(QStringLiteral("locked")))
            << other.error().toStdString();
    else
        ASSERT_EQ(other.error().toStdString(), "");
    const QMap<QString, int> named =
        countByIkn(db, "Where Name = 'Пасовище' And IKN <> '0000000000:00:000:0001'");
    EXPECT_EQ(notOnce(named, kParcels), 0);
}

} // namespace
