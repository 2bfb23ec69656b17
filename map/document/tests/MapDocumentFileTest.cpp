// The map document file: what is written, what is read back, the layer
// folder, the safe save and the renumbering of attribute tables.
#include "map/document/MapDocumentFile.h"
#include "map/tests/MapFixture.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"
#include "platform/system/DbaseTable.h"
#include "testsupport/TestEnv.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
using namespace MapDocumentFile;

// A document folder with "city.pvx" and its layer folder holding copies of
// the layer fixtures.
struct DocFolder {
    // Declared first, so it is constructed before the folder and the prompt and destroyed after
    // them.
    TestEnv env;
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    QString doc;
    QString layers;
    // Prepares the layer folder alone: city.pvx stays a mere path until a test writes it. The
    // folder has the document's name without its extension, which is where ReadDocument looks for
    // the layers.
    DocFolder() {
        doc = dir.filePath(QStringLiteral("city.pvx"));
        layers = dir.filePath(QStringLiteral("city"));
        QDir().mkpath(layers);
        for (const QString& f : QDir(kLayerFixtures).entryList(QDir::Files)) {
            QFile::copy(QDir(kLayerFixtures).filePath(f), QDir(layers).filePath(f));
            // A copy takes over the permissions of its source, so a read-only fixture would give a
            // table that the save cannot renumber.
            QFile(QDir(layers).filePath(f)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    // Opened without the text flag, so line ends reach the checks as they are on disk; a file that
    // does not open gives an empty array.
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// Opens a layer and makes the last row of the rebuilt list the active one. A failed ASSERT leaves
// this helper but not the calling test, which then goes on without the layer.
void openLayer(MapDocument& d, const QString& name) {
    ASSERT_TRUE(d.OpenLayerFile(name, -1, true));
    d.RebuildLayerList();
    d.ShowActiveLayer(int(d.ListLayers.size() - 1));
}

// The text must hold bare line feeds, since an existing CR LF would become CR CR LF. It also ends
// at the first zero byte, so a value holding one needs a QByteArray of given length.
QByteArray crlf(const char* text) {
    return QByteArray(text).replace("\n", "\r\n");
}
} // namespace

TEST(MapDocumentFile, RoundTripKeepsListOrderStylesLegendAndActiveLayer) {
    DocFolder f;
    MapDocument d;
    d.LayerFolder = f.layers;
    openLayer(d, QStringLiteral("plots.shp"));
    openLayer(d, QStringLiteral("fields.shp"));
    openLayer(d, QStringLiteral("marks.shp"));
    auto& L = d.View.Project.Layers;
    L[0].Name = QStringLiteral("Ділянки");
    L[0].Font.TextStyle = MapTypes::TextBold | MapTypes::TextUnderline;
    L[0].Legend = {{3, QStringLiteral("Сад"), 255}, {3, QStringLiteral("Город"), 65280}};
    L[0].TypeLegend = 1;
    L[1].Font.TextStyle = MapTypes::TextItalic;
    L[1].PenWidth = 0.35;
    // A zero character has to survive as one raw byte in the middle of the text, where code
    // treating the document as a C string would stop.
    L[2].Font.TextSymbol = QChar(0);
    // The list shows marks, plots, fields; fields is active.
    d.MoveLayerListItem(0, 2);
    // Row 2 of the list is fields, which sits at index 1 of Layers. Layers are saved in list
    // order, so the file says ActiveLayer=2, and after reading the index and the row agree.
    d.ShowActiveLayer(2);
    d.View.CentreX = 1040.5;
    d.View.CentreY = 2020.25;
    // The view keeps a factor and the file a denominator: 100000 / 2000 = 50 here, and Scale=2000
    // in the text.
    d.View.Scale = MapVlmView::DenominatorToScale(2000);
    d.View.ShowMarks = true;

    WriteDocument(d, f.doc);
    const QByteArray bytes = DocFolder::bytes(f.doc);
    EXPECT_TRUE(bytes.startsWith(crlf("!Plotvue v.2.1.0.6\n\nZoomPanel=False\n")));
    EXPECT_TRUE(bytes.contains(
        crlf("X=1040.5\nY=2020.25\nScale=2000\nActiveLayer=2\nLayersCount=3\n\nLayer=1\n{\n")));
    EXPECT_TRUE(bytes.contains(CodePage::toCp1251(QStringLiteral("   Name=Ділянки\r\n"))));
    EXPECT_TRUE(bytes.contains(crlf("   FieldNameLegend=\n \n   Legend=1\n   {\n      ObjType=3\n")));
    EXPECT_TRUE(bytes.contains(crlf("      Number=255\n   }\n \n   Legend=2\n")));
    EXPECT_TRUE(bytes.contains(crlf("      Number=65280\n   }\n \n}\n")));
    // Three spaces, eleven characters of key and equals sign, the zero byte, CR and LF make 17.
    // Without the length the array would end before the zero.
    EXPECT_TRUE(bytes.contains(QByteArray("   TextSymbol=\0\r\n", 17)));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    // Unknown keys and lines without "=" are passed over.
    QByteArray text = bytes;
    // The extra lines go into a copy; the untouched bytes serve at the end to show that unknown
    // lines are not carried into the next save.
    text.replace("LayersCount=3", "Colour=red\r\nno equals here\r\nLayersCount=3");
    MapDocument r;
    r.LayerFolder = f.layers;
    ParseDocument(r, text);
    ASSERT_EQ(r.View.Project.Layers.size(), 3);
    const auto& R = r.View.Project.Layers;
    const QString names[] = {QStringLiteral("marks.shp"), QStringLiteral("Ділянки"),
                             QStringLiteral("fields.shp")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(R[i].Name, names[i]);
        // Reading numbers the layers in file order, so row, index and Number coincide even though
        // the saved list had been reordered.
        EXPECT_EQ(R[i].Number, i);
        EXPECT_EQ(r.ListLayers[i].Layer(), i);
    }
    EXPECT_EQ(R[1].Font.TextStyle, MapTypes::TextBold | MapTypes::TextUnderline);
    EXPECT_EQ(R[2].Font.TextStyle, MapTypes::TextItalic);
    EXPECT_EQ(R[0].Font.TextSymbol, QChar(0));
    EXPECT_DOUBLE_EQ(R[2].PenWidth, 0.35);
    ASSERT_EQ(R[1].Legend.size(), 2);
    EXPECT_EQ(R[1].Legend[0].Values, QStringLiteral("Сад"));
    EXPECT_EQ(R[1].Legend[1].Number, 65280);
    // Objects come from the shapefile in LayerFolder, not from the document text, so this also
    // shows that the layer is found although its Name was changed.
    EXPECT_EQ(R[1].Objects.size(), 2);
    EXPECT_EQ(r.View.Project.ActiveLayer, 2);
    ASSERT_TRUE(r.LVLayer);
    EXPECT_EQ(r.LVLayer->Caption, QStringLiteral("fields.shp"));
    EXPECT_DOUBLE_EQ(r.View.CentreX, 1040.5);
    EXPECT_DOUBLE_EQ(r.Denominator(), 2000);
    EXPECT_TRUE(r.View.ShowMarks);
    // Written again, the document is the same text.
    EXPECT_EQ(DocumentText(r), bytes);
}

TEST(MapDocumentFile, HeaderValuesAndHostileDocuments) {
    struct Case {
        const char* name;
        QByteArray text;
        int layers;
        int active;
        double scale; // the factor
        double x, y;
    };
    const QByteArray block = "Layer=1\n{\n   Name=a\n}\n";
    // Scale goes in as a denominator and comes out as a factor: 500 gives 200, 1000,0 gives 100,
    // and an empty value read as 1 gives 100000. X=1,2,3 also reads as 1, while a missing Y stays
    // 0. A count of 2000000000 yields just the two blocks present, and one past 32 bits yields no
    // layer.
    const Case cases[] = {
        {"no ActiveLayer", "Scale=500\nLayersCount=1\n" + block, 1, 0, 200, 0, 0},
        {"ActiveLayer outside", "ActiveLayer=99\nLayersCount=1\n" + block, 1, 0, 0, 0, 0},
        {"negative ActiveLayer", "ActiveLayer=-1\nLayersCount=1\n" + block, 1, 0, 0, 0, 0},
        {"Scale=0", "X=0\nY=0\nScale=0\n", 0, 0, 0, 0, 0},
        {"empty numbers read 1", "X=\nY=\nScale=\n", 0, 0, 100000, 1, 1},
        {"comma decimals", "X=1040,5\nY=2020,25\nScale=1000,0\n", 0, 0, 100, 1040.5, 2020.25},
        {"unreadable number keeps default", "X=1,2,3\nScale=-5\n", 0, 0, 0, 1, 0},
        {"huge count is capped", "LayersCount=2000000000\n" + block + "Layer=2\n{\n}\n", 2, 0, 0, 0, 0},
        {"count past 32 bits", "LayersCount=99999999999\n" + block, 0, 0, 0, 0, 0},
        {"block past the count reads as header", "LayersCount=1\nLayer=2\n{\n   MtMinX=55\n}\n", 1, 0, 0, 55,
         0},
        {"block without end", "LayersCount=1\nLayer=1\n{\n   Name=a\n   Legend=1\n   {\n", 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapDocument d;
        // Starts at zero, so a document whose Scale is missing, zero or negative is expected to
        // end with zero as well.
        d.View.Scale = 0;
        ScriptedPrompt prompt;
        prompt.allowUnexpected(); // layers without files
        // The cases are written with bare line feeds; the copy is needed because replace changes
        // the array in place and c is const.
        ParseDocument(d, QByteArray(c.text).replace("\n", "\r\n"));
        EXPECT_EQ(d.View.Project.Layers.size(), c.layers);
        EXPECT_EQ(d.View.Project.ActiveLayer, c.active);
        EXPECT_DOUBLE_EQ(d.View.Scale, c.scale);
        EXPECT_DOUBLE_EQ(d.View.CentreX, c.x);
        EXPECT_DOUBLE_EQ(d.View.CentreY, c.y);
    }
    // "Scale=0" with the centre unset: the view set-up shows 1:500 around (1000, 1000).
    MapDocument d;
    ParseDocument(d, "X=0\r\nY=0\r\nScale=0\r\n");
    // Parsing leaves the zeros as they are; the defaults come from this call, so it must follow
    // the parse.
    d.SetupView(800, 600, 25);
    EXPECT_DOUBLE_EQ(d.Denominator(), 500);
    EXPECT_DOUBLE_EQ(d.View.CentreX, 1000);
    EXPECT_DOUBLE_EQ(d.View.CentreY, 1000);
}

TEST(MapDocumentFile, ReadsUtf8AndWindows1251) {
    // The Windows-1251 bytes CF EE EB E5 are not valid UTF-8, which lets a reader tell the two
    // encodings apart without a mark in the file.
    for (const QByteArray& name :
         {QStringLiteral("Поле").toUtf8(), CodePage::toCp1251(QStringLiteral("Поле"))}) {
        MapDocument d;
        ScriptedPrompt prompt;
        prompt.allowUnexpected();
        ParseDocument(d, "LayersCount=1\r\nLayer=1\r\n{\r\n   Name=" + name + "\r\n}\r\n");
        ASSERT_EQ(d.View.Project.Layers.size(), 1);
        EXPECT_EQ(d.View.Project.Layers[0].Name, QStringLiteral("Поле"));
    }
}

TEST(MapDocumentFile, LayerFolderIsMadeBesideTheDocument) {
    TestEnv env;
    QTemporaryDir dir;
    // The folder name ends at the first dot of the file name, so city.v2.pvx gives city, and a
    // name with no dot is used whole.
    EXPECT_EQ(LayerFolderOf(dir.filePath(QStringLiteral("maps/city.v2.pvx"))),
              dir.filePath(QStringLiteral("maps/city")));
    EXPECT_EQ(LayerFolderOf(dir.filePath(QStringLiteral("plain"))), dir.filePath(QStringLiteral("plain")));

    // A missing document: its folder is made, nothing is read.
    MapDocument d;
    // A marker value: it shows below that neither the missing document nor the blocked folder
    // replaces the path already held.
    d.DocumentPath = QStringLiteral("before");
    EXPECT_EQ(ReadDocument(d, dir.filePath(QStringLiteral("new.pvx"))), 0);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("new"))).isDir());
    EXPECT_EQ(d.DocumentPath, QStringLiteral("before"));

    // A file where the folder should be: nothing is read.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile doc(dir.filePath(QStringLiteral("blocked.pvx")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("LayersCount=0\r\n");
    doc.close();
    // Caught by hand rather than with EXPECT_THROW, because the text of the error is checked as
    // well.
    try {
        ReadDocument(d, doc.fileName());
        FAIL() << "no error";
    } catch (const VlmError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Невозможно создать папку") + dir.filePath(QStringLiteral("blocked")));
    }
    EXPECT_EQ(d.DocumentPath, QStringLiteral("before"));
    EXPECT_TRUE(LastDocument().isEmpty());
}

TEST(MapDocumentFile, FailedSaveLeavesTheOldDocument) {
    DocFolder f;
    MapDocument d;
    d.LayerFolder = f.layers;
    openLayer(d, QStringLiteral("fields.shp"));
    WriteDocument(d, f.doc);
    const QByteArray old = DocFolder::bytes(f.doc);
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // as a difference.
    const QStringList files = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);

    openLayer(d, QStringLiteral("marks.shp"));
    // The probe lets the final call through and throws on an earlier one, so the failure comes
    // with part of the text written. A text written in one piece would not trigger it.
    SetWriteProbe([](qint64 written, qint64 total) {
        if (written < total)
            throw VlmError(QStringLiteral("disk full"));
    });
    // Long enough to be written in more than one piece.
    d.View.Project.Layers[1].Name = QString(200000, QLatin1Char('n'));
    EXPECT_THROW(WriteDocument(d, f.doc), VlmError);
    // The probe outlives the call, so it is cleared before the next save; EXPECT_THROW does not
    // return on failure, so this line is reached either way.
    SetWriteProbe(nullptr);
    EXPECT_EQ(DocFolder::bytes(f.doc), old);
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), files);

    // A folder that is not there: the path is named.
    try {
        WriteDocument(d, f.dir.filePath(QStringLiteral("none/x.pvx")));
        FAIL() << "no error";
    } catch (const VlmError& e) {
        // The message must name the document asked for, not a temporary file beside it.
        EXPECT_TRUE(e.message().contains(f.dir.filePath(QStringLiteral("none/x.pvx"))));
    }
}

TEST(MapDocumentFile, SavingRenumbersOnlyEditableTablesOfTheLayerFolder) {
    DocFolder f;
    QTemporaryDir elsewhere;
    // A table with the same file name in another folder, so the third case differs from the first
    // by the folder alone.
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
        QFile::copy(QDir(f.layers).filePath(QStringLiteral("plots") + QLatin1String(ext)),
                    elsewhere.filePath(QStringLiteral("plots") + QLatin1String(ext)));
    // Brings a table to the IDs 5, 5, 9: with a duplicate and a gap, numbering by position is easy
    // to tell from an untouched table. Rows count from 1; at most one record is appended, so the
    // table must hold two already.
    auto setIds = [](const QString& dbf) {
        DbaseEditor t(dbf);
        if (t.RecordCount() < 3)
            t.AppendRecord();
        const int id = t.FieldIndex(QStringLiteral("ID"));
        t.SetValue(1, id, QStringLiteral("5"));
        t.SetValue(2, id, QStringLiteral("5"));
        t.SetValue(3, id, QStringLiteral("9"));
        t.Save(dbf);
    };
    auto ids = [](const QString& dbf) {
        DbaseTable t = DbaseTable::Read(dbf);
        QStringList v;
        for (const QStringList& r : t.Records)
            v << r[t.FieldIndex(QStringLiteral("ID"))];
        return v.join(u',');
    };
    const QString inside = QDir(f.layers).filePath(QStringLiteral("plots.dbf"));
    const QString outside = elsewhere.filePath(QStringLiteral("plots.dbf"));
    struct Case {
        const char* name;
        QString file;
        bool edited;
        QString dbf;
        const char* after;
    };
    const Case cases[] = {
        {"editable in the folder", QStringLiteral("plots.shp"), true, inside, "1,2,3"},
        {"locked in the folder", QStringLiteral("plots.shp"), false, inside, "5,5,9"},
        {"editable outside", elsewhere.filePath(QStringLiteral("plots.shp")), true, outside, "5,5,9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setIds(c.dbf);
        MapDocument d;
        d.LayerFolder = f.layers;
        openLayer(d, c.file);
        d.View.Project.Layers[0].Edited = c.edited;
        WriteDocument(d, f.doc);
        EXPECT_EQ(ids(c.dbf), QLatin1String(c.after));
        // Nothing differs any more: the table is left alone.
        EXPECT_FALSE(RenumberLayerIds(d, 0));
        // Copied at once, since the next case sets the same table back to 5, 5, 9. No .shp goes
        // with it, as the table has three records and the layer two objects.
        if (c.dbf == inside && c.edited)
            QFile::copy(inside, f.dir.filePath(QStringLiteral("renumbered.dbf")));
    }
    // Another reader sees the renumbered table (alone, so all its records count).
    // A damaged table is told; the document is saved all the same.
    {
        // Opening for writing alone empties the file; the block closes it, so the broken contents
        // are on disk before the layer is opened.
        QFile dbf(inside);
        ASSERT_TRUE(dbf.open(QIODevice::WriteOnly));
        dbf.write("not a table");
    }
    MapDocument d;
    d.LayerFolder = f.layers;
    openLayer(d, QStringLiteral("plots.shp"));
    // The earlier cases left a document here; with it gone, the file found below must come from
    // this save.
    QFile::remove(f.doc);
    // The warning has to name the table, and a pending count of zero after the save shows that it
    // did appear.
    f.prompt.expect(inside);
    WriteDocument(d, f.doc);
    EXPECT_EQ(f.prompt.pending(), 0);
    EXPECT_TRUE(QFileInfo(f.doc).isFile());

    // Run last, so the checks above have their results even where the tool is absent; its absence
    // fails the test rather than skipping it.
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    ASSERT_FALSE(ogrinfo.isEmpty()) << "ogrinfo is not installed: install gdal-bin";
    QProcess p;
    p.start(ogrinfo,
            {QStringLiteral("-al"), QStringLiteral("-q"), f.dir.filePath(QStringLiteral("renumbered.dbf"))});
    ASSERT_TRUE(p.waitForFinished());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* id : {"ID (Integer) = 1", "ID (Integer) = 2", "ID (Integer) = 3"})
        EXPECT_TRUE(out.contains(QLatin1String(id))) << out.toStdString();
}

TEST(MapDocumentFile, ReadDocumentRemembersTheDocument) {
    DocFolder f;
    MapDocument d;
    d.LayerFolder = f.layers;
    openLayer(d, QStringLiteral("lines.shp"));
    WriteDocument(d, f.doc);
    MapDocument r;
    // The result is the number of layers read. LayerFolder is derived from the path, whereas
    // ParseDocument has to be given a document with the folder already set.
    EXPECT_EQ(ReadDocument(r, f.doc), 1);
    EXPECT_EQ(r.LayerFolder, f.layers);
    EXPECT_EQ(r.DocumentPath, f.doc);
    EXPECT_EQ(LastDocument(), f.doc);
    ASSERT_EQ(r.View.Project.Layers.size(), 1);
    // The object comes from lines.shp, so the derived folder was used to find the layer and not
    // just stored.
    EXPECT_EQ(r.View.Project.Layers[0].Objects.size(), 1);
}
