// A store of parcels while another workstation's import holds the parcel
// table (on PostgreSQL its numbering locks, on SQLite the database's write
// lock): the progress window says what the store waits for, a stop asked
// there ends the wait with nothing stored, and the store goes on once the
// other import ends.
#include "common/GreedGauges.h"
#include "common/GreedLockWait.h"
#include "data/Data1.h"
#include "exchange/cad/Dxf.h"
#include "exchange/cad/MifMid.h"
#include "exchange/gis/ArcViewPolygons.h"
#include "exchange/gis/Dmf.h"
#include "exchange/gis/ShapeImport.h"
#include "exchange/points/ExcelImport.h"
#include "exchange/points/PointSave.h"
#include "exchange/points/Tacheometry.h"
#include "exchange/surveys/Art.h"
#include "exchange/surveys/InventGrad.h"
#include "exchange/tests/ImportModules.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"
#include "testsupport/OtherWriter.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/TestDb.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

const char* const kTables[] = {"Object",    "Polygon", "Point",     "Land",
                               "LandPoint", "Note",    "NotePoint", "Vector"};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A parcel without vertices, current in the working module.
void bareParcel(Modules& m) {
    const int id = RegisterBuilder(m.conn()).parcel({.IKN = u("4810136900:02:001:0001")});
    DM1->QbObject->refresh();
    EXPECT_TRUE(DM1->QbObject->locate(u("ID_Object"), id));
}

MapTypes::TMapPoint at(double x, double y) {
    MapTypes::TMapPoint p;
    p.X = x;
    p.Y = y;
    return p;
}

// One way of storing parcels or vertices (of the current parcel, made
// before); true when it ended stopped.
// Those that drive no gauges of their own wait on the command's face,
// here the test's gauges.
struct Store {
    const char* name;
    bool newParcel; // a parcel made, else vertices of the current one
    std::function<bool(Modules&, GreedGauges&, const QString& folder)> run;
};

const Store kStores[] = {
    {"dxf", true,
     [](Modules& m, GreedGauges& g, const QString& folder) {
         const QString path = folder + u("/parcels.dxf");
         writeFile(path,
                   "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLWPOLYLINE\r\n 10\r\n0\r\n 20\r\n0\r\n"
                   " 10\r\n10\r\n 20\r\n0\r\n 10\r\n10\r\n 20\r\n10\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
         return Dxf::ImportDxf(*DM1, m.conn(), path, g).Stopped;
     }},
    {"mif", true,
     [](Modules& m, GreedGauges& g, const QString& folder) {
         const QString path = folder + u("/parcels.mif");
         writeFile(path, "Version 300\nCharset \"WindowsCyrillic\"\nColumns 1\n  ID Integer\nData\n\n"
                         "Region  1\n  4\n0 0\n10 0\n10 10\n0 0\n");
         return MifMid::Import(*DM1, m.conn(), path, g).Stopped;
     }},
    {"shapefile", true,
     [](Modules& m, GreedGauges& g, const QString&) {
         ShapeImport::Contents c;
         c.Records = {
             {u("ділянка"), u("4810136900:01:001:0007"), {{at(0, 0), at(10, 0), at(0, 10), at(0, 0)}}}};
         c.File = u("parcels.shp");
         return ShapeImport::Apply(*DM1, m.conn(), c, g).Stopped;
     }},
    {"arcview", true,
     [](Modules& m, GreedGauges& g, const QString&) {
         ArcViewPolygons::Polygon p;
         p.Line = 1;
         p.Name = u("Петренко");
         p.Address = u("вул. Садова, 1");
         p.IKN = u("4810136900:01:001:0008");
         p.Points = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 0, 1}};
         return ArcViewPolygons::Store(*DM1, m.conn(), {p}, ArcViewPolygons::Target::Parcels, g).Stopped;
     }},
    {"dmf", true,
     [](Modules& m, GreedGauges& g, const QString&) {
         QFile f(QDir::cleanPath(QStringLiteral(VLM_TEST_DATA "/../../gis/tests/data/dmf/plain.dmf")));
         EXPECT_TRUE(f.open(QIODevice::ReadOnly));
         return Dmf::Apply(*DM1, m.conn(), Dmf::Read(f.readAll()), u("plain.dmf"), g).Stopped;
     }},
    {"art", true,
     [](Modules& m, GreedGauges& g, const QString&) {
         Art::Record r;
         r.Address = u("ділянка № 001");
         r.Points = {{1, 0, 0, {}}, {2, 10, 0, {}}, {3, 10, 10, {}}};
         return Art::Store(*DM1, m.conn(), {r}, g).Stopped;
     }},
    {"inventgrad", true,
     [](Modules& m, GreedGauges& g, const QString&) {
         InventGrad::Contents c;
         InventGrad::Stored s;
         s.IKN = u("4810136900:01:001:0009");
         s.Address = u("вул. Садова, 2");
         s.Points = {{0, 0, {}, 1, {}}, {10, 0, {}, 2, {}}, {10, 10, {}, 3, {}}};
         c.Items = {s};
         return InventGrad::Store(*DM1, m.conn(), c, g).Stopped;
     }},
    {"point file", false,
     [](Modules& m, GreedGauges& g, const QString&) {
         PointPane pane;
         pane.Lines = {u("1 5000.5 6000.5 10.5 A"), u("2 5001.5 6001.5 11.5 B")};
         pane.Edit3 = u("0");
         return PointSave::Save(*DM1, m.conn(), pane, PointSave::Target::Parcel, g).Stopped;
     }},
    {"tacheometer", false,
     [](Modules&, GreedGauges& g, const QString&) {
         Tacheometry::Contents c;
         c.Points = {{1, u("A"), 0, 0, 0}, {2, u("B"), 10, 0, 0}, {3, u("C"), 10, 10, 0}};
         GreedWaitScope waiting(g);
         Tacheometry::Store(*DM1, c);
         return false;
     }},
    {"workbook", false,
     [](Modules&, GreedGauges& g, const QString&) {
         GreedWaitScope waiting(g);
         ExcelImport::ImportVertexSheet(
             *DM1,
             QDir::cleanPath(QStringLiteral(VLM_TEST_DATA "/../../points/tests/data/excel/vertices.xlsx")),
             u("Лист1"));
         return false;
     }},
};

// Runs a store while another import holds the locks; `onWait` runs at
// every pass of the wait. Whether the store ended stopped (told by its
// result or by the stop's failure), and the texts the window showed.
struct Outcome {
    bool stopped = false;
    QString error;
    QStringList seen;
};
Outcome storeWhileOtherImports(Modules& m, const Store& store, OtherWriter& other, GreedGauges& gauges,
                               const std::function<void(int pass)>& onWait) {
    QTemporaryDir dir;
    Outcome out;
    int passes = 0;
    gauges.Pump = [&] {
        const QString text = gauges.state().Text;
        if (text.isEmpty())
            return;
        out.seen << text;
        onWait(++passes);
    };
    try {
        out.stopped = store.run(m, gauges, dir.path());
    } catch (const LockWaitStopped& e) {
        out.stopped = true;
        out.error = e.message();
    }
    gauges.Pump = nullptr;
    other.finish();
    return out;
}
} // namespace

// Esc in the wait: nothing stored, the window said why it waited, and the
// gauges are left as the store found them.
VLM_BOTH_BACKENDS(ImportWait, StopInTheWaitStoresNothing, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    for (const Store& store : kStores) {
        SCOPED_TRACE(store.name);
        if (!store.newParcel)
            bareParcel(m);
        QList<QStringList> before;
        for (const char* table : kTables)
            before << tableSnapshot(m.conn(), table);
        OtherWriter other(m.conn(), m.isPg() ? m.pg->user() : QString());
        GreedGauges gauges;
        const Outcome out =
            storeWhileOtherImports(m, store, other, gauges, [&](int) { gauges.RequestStop(); });
        EXPECT_TRUE(out.stopped);
        if (!out.error.isEmpty()) {
            EXPECT_EQ(out.error, LockWait::StoppedText());
        }
        EXPECT_EQ(out.seen, QStringList{GreedLockWait::WaitingText()});
        EXPECT_TRUE(gauges.state().Text.isEmpty());
        EXPECT_FALSE(gauges.state().Visible);
        for (qsizetype i = 0; i < before.size(); ++i)
            EXPECT_EQ(tableSnapshot(other.conn(), kTables[i]), before[i]) << kTables[i];
    }
}

// The other import ends while the store waits: the store goes on and
// stores what it was given, the waiting text gone.
VLM_BOTH_BACKENDS(ImportWait, StoreGoesOnWhenTheOtherImportEnds, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    for (const Store& store : kStores) {
        if (std::string_view(store.name) != "dxf" && std::string_view(store.name) != "tacheometer")
            continue;
        SCOPED_TRACE(store.name);
        if (!store.newParcel)
            bareParcel(m);
        const int parcels = TestDb::runAll(m.conn(), u("Select Count(*) From Object")).value(0).toInt();
        const int points = TestDb::runAll(m.conn(), u("Select Count(*) From Point")).value(0).toInt();
        OtherWriter other(m.conn(), m.isPg() ? m.pg->user() : QString());
        GreedGauges gauges;
        const Outcome out = storeWhileOtherImports(m, store, other, gauges, [&](int pass) {
            if (pass == 2)
                other.finish();
        });
        EXPECT_FALSE(out.stopped) << out.error.toStdString();
        EXPECT_EQ(out.seen, (QStringList{GreedLockWait::WaitingText(), GreedLockWait::WaitingText()}));
        EXPECT_TRUE(gauges.state().Text.isEmpty());
        EXPECT_EQ(TestDb::runAll(m.conn(), u("Select Count(*) From Object")).value(0).toInt(),
                  parcels + (store.newParcel ? 1 : 0));
        EXPECT_GT(TestDb::runAll(m.conn(), u("Select Count(*) From Point")).value(0).toInt(), points);
    }
}
