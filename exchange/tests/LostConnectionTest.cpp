// An import that loses its connection in the middle of writing vertices:
// the program goes on, the user is told the import's step in its own words
// (never the statement that found the session gone, nor the server's), and
// the database holds nothing of the import. On PostgreSQL the server ends
// the import's session as its first vertex row is written; SQLite has no
// server to lose, and there the row is refused.
#include "common/GreedGauges.h"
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
#include "exchange/tests/ErrorText.h"
#include "exchange/tests/ImportModules.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/ConnectionLost.h"
#include "platform/sql/DbConnection.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// The Cyrillic literals are UTF-8 bytes, so they go through fromUtf8 before they are compared or
// passed on; fromLatin1 would turn each letter into two wrong ones.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Leftover rows are looked for in these tables alone. An import tested here that writes to a
// further table needs it added, or rows left there go unnoticed.
const char* const kTables[] = {"Object", "Polygon",     "Point", "Land",      "LandPoint",
                               "Ground", "GroundPoint", "Note",  "NotePoint", "Vector"};

// Runs the import with the connection lost (refused on SQLite) at the
// first row written to the vertex table; the error it ends with.
QString importLosingConnection(Modules& m, const QString& vertexTable, const std::function<void()>& import) {
    // The snapshots are taken before the injection, while the module's session still answers, and
    // in the order of kTables, because the comparison below pairs them by index.
    QList<QStringList> before;
    for (const char* table : kTables)
        before << tableSnapshot(m.conn(), table);
    TestDb::injectOn(m.conn(), vertexTable, QStringLiteral("INSERT"), QString(),
                     m.isPg() ? TestDb::Injected::LostConnection : TestDb::Injected::Failure);
    const QString error = errorOf(import);
    // Ties the failure to its intended cause: on PostgreSQL the session must really be gone, on
    // SQLite it must still be there. An import failing for some other reason would not pass on
    // PostgreSQL.
    EXPECT_EQ(connectionLost(m.conn()), m.isPg());
    // What the database holds, seen by another workstation.
    DbConnection other;
    // The module's own session cannot be asked once it is lost. A second connection also sees just
    // what was committed, so rows of an unfinished transaction do not count as stored.
    other.open(m.conn().target(), m.isPg() ? m.pg->user() : QStringLiteral("sa"), QString());
    if (!m.isPg())
        TestDb::stopInjecting(other, vertexTable, QStringLiteral("INSERT"));
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(tableSnapshot(other, kTables[i]), before[i]) << kTables[i];
    // The checks above are EXPECTs, which let the function run on, so the caller gets the text to
    // judge even when a table differs.
    return error;
}

// The error names the operation and its step in the program's words.
void expectToldAsLost(Modules& m, const QString& error, const QString& operation) {
    // SQLite keeps its connection, so there is no loss to word. It is enough that the refusal
    // raised at the vertex row comes through to the caller.
    if (!m.isPg()) {
        EXPECT_TRUE(error.contains(u("injected failure"))) << error.toStdString();
        return;
    }
    // The text must open with the operation and go on to the loss; the bracket starts the step,
    // whose wording is left free here.
    EXPECT_TRUE(error.startsWith(operation + u(": потеряна связь с сервером базы данных (")))
        << error.toStdString();
    // The closing sentence promises that nothing was written, which importLosingConnection has
    // already compared with the tables.
    EXPECT_TRUE(error.endsWith(u("Ничего не записано."))) << error.toStdString();
    // The search ignores case, so "sql" inside a longer word is caught too. The words are Latin,
    // so the Russian "сервером" that the message must contain does not match "server".
    for (const char* word : {"SELECT", "INSERT", "UPDATE", "server", "connection", "SQL"})
        EXPECT_FALSE(error.contains(QString::fromLatin1(word), Qt::CaseInsensitive)) << error.toStdString();
}

// ASSERT_TRUE returns from the function it stands in, so this one has to be void, and a failed
// open leaves the calling test running. The file is closed when f goes out of scope, so its bytes
// are written out before the import reads it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A parcel without vertices, current in the working module.
void bareParcel(Modules& m) {
    // The builder writes through the connection, past the open dataset. Without the refresh,
    // locate would search rows read earlier and miss the new parcel. DM1 has to be working
    // already, so startRegister comes first.
    const RegisterBuilder build(m.conn());
    const int id = build.parcel({.IKN = u("4810136900:02:001:0001")});
    DM1->QbObject->refresh();
    EXPECT_TRUE(DM1->QbObject->locate(u("ID_Object"), id));
}
} // namespace

VLM_BOTH_BACKENDS(LostConnection, DxfImport, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    QTemporaryDir dir;
    const QString path = dir.filePath(u("parcels.dxf"));
    // Group codes and values alternate line by line: 10 brings an x and 20 a y, which gives the
    // polyline the vertices (0, 0), (10, 0) and (10, 10).
    writeFile(path, "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLWPOLYLINE\r\n 10\r\n0\r\n 20\r\n0\r\n"
                    " 10\r\n10\r\n 20\r\n0\r\n 10\r\n10\r\n 20\r\n10\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
    // Declared outside the import, so its state can still be read after the import has failed.
    GreedGauges gauges;
    const QString error =
        importLosingConnection(m, u("Point"), [&] { Dxf::ImportDxf(*DM1, m.conn(), path, gauges); });
    expectToldAsLost(m, error, u("Импорт файла parcels.dxf"));
    // A failed import must take its gauges off the screen as well.
    EXPECT_FALSE(gauges.state().Visible);
}

VLM_BOTH_BACKENDS(LostConnection, MifImport, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    QTemporaryDir dir;
    const QString path = dir.filePath(u("parcels.mif"));
    // One region of one ring with four points, the last repeating the first. No .mid file is
    // written beside it.
    writeFile(path, "Version 300\nCharset \"WindowsCyrillic\"\nColumns 1\n  ID Integer\nData\n\n"
                    "Region  1\n  4\n0 0\n10 0\n10 10\n0 0\n");
    GreedGauges gauges;
    const QString error =
        importLosingConnection(m, u("Point"), [&] { MifMid::Import(*DM1, m.conn(), path, gauges); });
    expectToldAsLost(m, error, u("Импорт файла parcels.mif"));
}

VLM_BOTH_BACKENDS(LostConnection, ShapefileImport, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    ShapeImport::Contents c;
    MapTypes::TMapPoint a, b, d;
    b.X = 10;
    d.Y = 10;
    // The ring closes by repeating its first point a. The contents are handed over ready made,
    // with no shapefile on disk; the error is still expected to carry the name in File.
    c.Records = {{u("ділянка"), u("4810136900:01:001:0007"), {{a, b, d, a}}}};
    c.File = u("parcels.shp");
    GreedGauges gauges;
    const QString error =
        importLosingConnection(m, u("Point"), [&] { ShapeImport::Apply(*DM1, m.conn(), c, gauges); });
    expectToldAsLost(m, error, u("Импорт файла parcels.shp"));
}

VLM_BOTH_BACKENDS(LostConnection, PointSave, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    bareParcel(m);
    PointPane pane;
    // The points come as text lines, not from a file, and go to the parcel that bareParcel made
    // current. That is why the expected operation has no file name.
    pane.Lines = {u("1 5000.5 6000.5 10.5 A"), u("2 5001.5 6001.5 11.5 B")};
    pane.Edit3 = u("0");
    GreedGauges gauges;
    const QString error = importLosingConnection(
        m, u("Point"), [&] { PointSave::Save(*DM1, m.conn(), pane, PointSave::Target::Parcel, gauges); });
    expectToldAsLost(m, error, u("Сохранение точек"));
}

VLM_BOTH_BACKENDS(LostConnection, ArcViewPolygons, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    ArcViewPolygons::Polygon p;
    p.Line = 1;
    p.Name = u("Петренко");
    p.Address = u("вул. Садова, 1");
    p.IKN = u("4810136900:01:001:0008");
    p.Points = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 0, 1}};
    GreedGauges gauges;
    const QString error = importLosingConnection(m, u("Point"), [&] {
        ArcViewPolygons::Store(*DM1, m.conn(), {p}, ArcViewPolygons::Target::Parcels, gauges);
    });
    expectToldAsLost(m, error, u("Импорт полигонов ArcView"));
}

VLM_BOTH_BACKENDS(LostConnection, DmfImport, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    QFile f(QDir::cleanPath(QStringLiteral(VLM_TEST_DATA "/../../gis/tests/data/dmf/plain.dmf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The sample is read and parsed before the loss is set up, so the injected failure can strike
    // only while Apply stores the contents.
    const Dmf::File file = Dmf::Read(f.readAll());
    GreedGauges gauges;
    // The loss is tied to LandPoint, not Point as in the other tests: an injection fires only on
    // an insert into its own table, and this import's vertices are expected there.
    const QString error = importLosingConnection(
        m, u("LandPoint"), [&] { Dmf::Apply(*DM1, m.conn(), file, u("plain.dmf"), gauges); });
    expectToldAsLost(m, error, u("Импорт файла plain.dmf"));
}

VLM_BOTH_BACKENDS(LostConnection, ArtImport, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    Art::Record r;
    r.Address = u("ділянка № 001");
    r.Points = {{1, 0, 0, {}}, {2, 10, 0, {}}, {3, 10, 10, {}}};
    GreedGauges gauges;
    const QString error =
        importLosingConnection(m, u("Point"), [&] { Art::Store(*DM1, m.conn(), {r}, gauges); });
    expectToldAsLost(m, error, u("Импорт ART"));
}

VLM_BOTH_BACKENDS(LostConnection, InventGradImport, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    InventGrad::Contents c;
    InventGrad::Stored s;
    s.IKN = u("4810136900:01:001:0009");
    s.Address = u("вул. Садова, 2");
    s.Points = {{0, 0, {}, 1, {}}, {10, 0, {}, 2, {}}, {10, 10, {}, 3, {}}};
    c.Items = {s};
    GreedGauges gauges;
    const QString error =
        importLosingConnection(m, u("Point"), [&] { InventGrad::Store(*DM1, m.conn(), c, gauges); });
    expectToldAsLost(m, error, u("Импорт Инвент-Град"));
}

VLM_BOTH_BACKENDS(LostConnection, TacheometryImport, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    bareParcel(m);
    Tacheometry::Contents c;
    c.Points = {{1, u("A"), 0, 0, 0}, {2, u("B"), 10, 0, 0}, {3, u("C"), 10, 10, 0}};
    // Store gets no connection of its own, so the test relies on DM1 working over m.conn(), where
    // the loss is set.
    const QString error = importLosingConnection(m, u("Point"), [&] { Tacheometry::Store(*DM1, c); });
    expectToldAsLost(m, error, u("Импорт точек тахеометра"));
}

VLM_BOTH_BACKENDS(LostConnection, WorkbookImport, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    bareParcel(m);
    // Here the workbook is opened and read inside the import itself, and the expected error names
    // both the sheet and the file.
    const QString error = importLosingConnection(m, u("Point"), [&] {
        ExcelImport::ImportVertexSheet(
            *DM1,
            QDir::cleanPath(QStringLiteral(VLM_TEST_DATA "/../../points/tests/data/excel/vertices.xlsx")),
            u("Лист1"));
    });
    expectToldAsLost(m, error, u("Импорт листа Лист1 файла vertices.xlsx"));
}

// A point-file save begun after the server ended the session: its first
// statement already fails, and the user reads the loss in the program's
// words, not that statement.
TEST(PgLostConnection, PointSaveBegunAfterTheLoss) {
    // Ending a session from outside needs a server, so this test has no SQLite half.
    VLM_REQUIRE_PG();
    Modules m(DbKind::PostgreSQL);
    startRegister(m);
    bareParcel(m);
    // The session has to give its process number while it is still alive; afterwards no statement
    // of it would be answered.
    const QVariant pid = TestDb::runAll(m.conn(), u("Select pg_backend_pid()")).value(0);
    {
        // A session of the same user ends the module's one. The block closes this helper
        // connection before the save begins.
        DbConnection other;
        other.open(m.conn().target(), m.pg->user(), QString());
        TestDb::runAll(other, u("Select pg_terminate_backend(?)"), {pid});
    }
    PointPane pane;
    pane.Lines = {u("1 5000.5 6000.5 10.5 A"), u("2 5001.5 6001.5 11.5 B")};
    pane.Edit3 = u("0");
    GreedGauges gauges;
    const QString error =
        errorOf([&] { PointSave::Save(*DM1, m.conn(), pane, PointSave::Target::Parcel, gauges); });
    EXPECT_TRUE(connectionLost(m.conn()));
    // Two texts are accepted: the general one for a loss, and the one that names the save,
    // depending on how far the save had come when it noticed.
    EXPECT_TRUE(error == ConnectionLost::Text() ||
                error.startsWith(u("Сохранение точек: потеряна связь с сервером базы данных")))
        << error.toStdString();
    for (const char* word : {"SELECT", "INSERT", "From", "server", "connection", "SQL"})
        EXPECT_FALSE(error.contains(QString::fromLatin1(word), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_FALSE(gauges.state().Visible);
}
