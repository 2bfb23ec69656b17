// Importing exchange files into the register on both back ends: the parcel
// row, streets, valuation, the duplicate rule, the overwrite question and one
// transaction per file.
#include "In4DbFixture.h"
#include "In4ExportFixture.h"
#include "common/GreedGauges.h"
#include "exchange/in4/In4Export.h"
#include "exchange/in4/In4Import.h"
#include "exchange/in4/In4Source.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlDialect.h"
#include "platform/system/CodePage.h"
#include "testsupport/ScriptedPrompt.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace in4test;

namespace {
const char* kDs = "4810136901";

// A file of one parcel: BL values, SR values and one point.
QString parcelText(const QString& bl, const QString& sr) {
    return QStringLiteral("BL,\nDS=\"%1\",\nSD=\"01\",\n").arg(QString::fromLatin1(kDs)) + bl +
           QStringLiteral("\n# Участок 1\nSR,\n") + sr + QStringLiteral("\nN=1,NP=\"1\",X=1.0,Y=2.0,H=0.0\n");
}

struct Files {
    QTemporaryDir dir;
    int n = 0;
    QString add(const QString& text) {
        const QString path = dir.filePath(QStringLiteral("f%1.in4").arg(++n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray bytes = CodePage::toCp1251(text);
        bytes.replace("\n", "\r\n");
        f.write(bytes);
        return path;
    }
};

void startEmpty(Modules& m) {
    m.run("Delete From TypeStreet");
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, ?, ?)",
          {u("вулиця"), u("вул.")});
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (2, ?, ?)",
          {u("провулок"), u("пров.")});
    start(m, {});
    DM2->TbTypeStreet->close();
    DM2->TbTypeStreet->open();
    DM1->AllowDuplicateIkn = false;
    // Imported parcels are in state 1: the list shows them to a login that sees every state.
    DM1->SeeAllParcels = true;
    DM1->QbObject->close();
    DM1->QbObject->open();
}

int count(Modules& m, const char* table) {
    return m.value(QStringLiteral("Select Count(*) From %1").arg(QString::fromLatin1(table))).toInt();
}

int countIkn(Modules& m, const QString& ikn) {
    return m.value(QStringLiteral("Select Count(*) From Object Where IKN = ?"), {ikn}).toInt();
}

QVariant column(Modules& m, const char* col, const QString& ikn) {
    return m.value(QStringLiteral("Select %1 From Object Where IKN = ? Order By ID_Object")
                       .arg(QString::fromLatin1(col)),
                   {ikn});
}

In4::FileResult import(const QString& path, In4::ImportOptions o = {}) {
    In4::Importer importer(*DM1, *DM2, o);
    return importer.Import(path);
}

// A trigger that refuses an insert into the table when the condition holds.
void refuseInsert(Modules& m, const QString& table, const QString& when) {
    QSqlQuery q(m.conn().database());
    if (m.isPg()) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION in4_refuse() RETURNS trigger LANGUAGE "
                                          "plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$")));
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER in4_refuse BEFORE INSERT ON %1 FOR EACH ROW WHEN (%2) "
                                  "EXECUTE FUNCTION in4_refuse()")
                       .arg(table, when)));
    } else {
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER in4_refuse BEFORE INSERT ON %1 FOR EACH ROW WHEN %2 "
                                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                       .arg(table, when)));
    }
}
} // namespace

VLM_MODULES_TEST(In4Import, ParcelRowFromTheFile) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    struct Case {
        QString bl, sr;
        In4::ImportOptions options;
        QString ikn;
        QVariantList row; // Area_Type, Area, Coord_System, Coord_Param, Coord_Height, Coord_Definition,
                          // Perimetr, Address, Num_House, Num_Grphouse, Num_Flat, Ok, ID_State
        QString street;   // NameStreet of ID_Street, empty: none
    };
    const Case cases[] = {
        {u("SZ=\"га.\",\nCS=\"12,СК-63\",\nHS=\"2\","),
         u("SC=\"12345\",\nAD=\"с. Ясенове,вул. Шевченка,5,-\",\nTM=\"Н,05.03.2004,1250.50,-\",\nMP=\"3\",\n"
           "AS=1.25,\nPS=450.5,"),
         {true, true},
         u("4810136901:01:012:0345"),
         {1, 12500.0, 12, u("СК-63"), 2, 3, 450.5, u("с. Ясенове, вул. Шевченка, 5"), u("5"), QVariant(),
          QVariant(), u("ю"), 0},
         u("Шевченка")},
        {u("SZ=\"кв.м.\",\nCS=\"-,-\","),
         u("SC=\"123456\",\nAD=\"обл.,р-н,с. Ясенове,пров. Тихий,7,2,9\",\nTM=\"Е,06.04.2005,99.00,-\",\n"
           "AS=1250,"),
         {},
         u("4810136901:01:123456"),
         {0, 1250.0, QVariant(), QVariant(), 0, QVariant(), QVariant(),
          u("обл., р-н, с. Ясенове, пров. Тихий, 7, 2, 9"), u("7"), u("2"), u("9"), QVariant(), 1},
         u("Тихий")},
        {u("SZ=\"кв.м.\","),
         u("SC=\"0010017\",\nAD=\"вул. Садова,10\",\nAS=\"1250\","),
         {},
         u("4810136901:01:001:0017"),
         {0, 1250.0, QVariant(), QVariant(), 0, QVariant(), QVariant(), u("вул. Садова, 10"), QVariant(),
          QVariant(), QVariant(), QVariant(), 1},
         QString()},
    };
    const char* columns[] = {"Area_Type",        "Area",     "Coord_System", "Coord_Param", "Coord_Height",
                             "Coord_Definition", "Perimetr", "Address",      "Num_House",   "Num_Grphouse",
                             "Num_Flat",         "Ok",       "ID_State"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ikn.toStdString());
        const int events = count(m, "EventEdit");
        const In4::FileResult r = import(files.add(parcelText(c.bl, c.sr)), c.options);
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_TRUE(r.Stored);
        EXPECT_EQ(r.Written, 1);
        EXPECT_EQ(countIkn(m, c.ikn), 1);
        for (int i = 0; i < int(std::size(columns)); ++i) {
            const QVariant got = column(m, columns[i], c.ikn);
            const QVariant want = c.row[i];
            if (want.isNull())
                EXPECT_TRUE(got.isNull() || got.toString().isEmpty()) << columns[i];
            else if (want.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << columns[i];
            else
                EXPECT_EQ(got.toString(), want.toString()) << columns[i];
        }
        const QVariant street = column(m, "ID_Street", c.ikn);
        if (c.street.isEmpty()) {
            EXPECT_TRUE(street.isNull() || street.toInt() == 0);
        } else {
            EXPECT_EQ(m.value("Select NameStreet From Street Where ID_Street = ?", {street}).toString(),
                      c.street);
            EXPECT_EQ(m.value("Select ID_Kuatu From Street Where ID_Street = ?", {street}).toString(),
                      QString::fromLatin1(kDs));
        }
        EXPECT_GT(count(m, "EventEdit"), events);
        EXPECT_EQ(m.value("Select Count(*) From ObjShp Where ID_Object = ?", {column(m, "ID_Object", c.ikn)})
                      .toInt(),
                  1);
    }
    // Valuation: normative into the tax columns, expert into the market ones.
    EXPECT_DOUBLE_EQ(column(m, "CostTax", u("4810136901:01:012:0345")).toDouble(), 1250.5);
    EXPECT_EQ(column(m, "DateTax", u("4810136901:01:012:0345")).toDate(), QDate(2004, 3, 5));
    EXPECT_TRUE(column(m, "CostMarket", u("4810136901:01:012:0345")).isNull());
    EXPECT_DOUBLE_EQ(column(m, "CostMarket", u("4810136901:01:123456")).toDouble(), 99);
    EXPECT_EQ(column(m, "DateMarket", u("4810136901:01:123456")).toDate(), QDate(2005, 4, 6));

    // The same street of the settlement is found again, not added twice.
    const int streets = count(m, "Street");
    import(files.add(
        parcelText(u("SZ=\"кв.м.\","), u("SC=\"0020001\",\nAD=\"с. Ясенове,вул. Шевченка,8,-\","))));
    EXPECT_EQ(count(m, "Street"), streets);
}

VLM_MODULES_TEST(In4Import, DuplicateNumbers) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    Files files;
    const QString ikn = u("4810136901:01:001:0017");
    const QString first =
        files.add(parcelText(u("SZ=\"кв.м.\","), u("SC=\"0010017\",\nAD=\"вул. Садова,10\",")));
    ASSERT_TRUE(import(first).Stored);

    // Without the right the number already stored is refused with a message.
    prompt.expect(u("Земельный участок с кадастровым номером ") + ikn + u(" уже присутствует в базе !"));
    const In4::FileResult refused = import(first);
    EXPECT_TRUE(refused.Stored);
    EXPECT_EQ(refused.Refused, 1);
    EXPECT_EQ(refused.Written, 0);
    EXPECT_EQ(refused.Summary(), u("Нет участка"));
    EXPECT_EQ(count(m, "Object"), 1);
    EXPECT_EQ(prompt.pending(), 0);

    // Quotes, percent signs and underscores are values, not patterns.
    const QString odd = files.add(u(
        "BL,\nDS=\"481013690_\",\nSD=\"0%\",\n# x\nSR,\nSC=\"001'017\",\nAD=\"вул. Садова,1\",\nN=1,X=1\n"));
    const In4::FileResult r = import(odd);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Written, 1);
    EXPECT_EQ(count(m, "Object"), 2);

    // The same number twice in one file: the second is refused.
    prompt.expect(u("4810136901:01:002:0002"));
    const QString twice = files.add(parcelText(u(""), u("SC=\"0020002\",\nAD=\"a,1\",")) +
                                    u("SR,\nSC=\"0020002\",\nAD=\"b,2\",\nN=1,X=1\n"));
    EXPECT_EQ(import(twice).Written, 1);
    EXPECT_EQ(count(m, "Object"), 3);

    // With the right: No stores a second parcel, Yes overwrites the one shown.
    DM1->AllowDuplicateIkn = true;
    DM1->QbObject->close();
    DM1->QbObject->open();
    const QString changed =
        files.add(parcelText(u("SZ=\"кв.м.\","), u("SC=\"0010017\",\nAD=\"вул. Нова,3\",")));
    prompt.expect(u(" Перезаписать информацию для земельного участка вул. Садова, 10 ?"), MbNo);
    EXPECT_EQ(import(changed).Written, 1);
    EXPECT_EQ(countIkn(m, ikn), 2);
    prompt.expect(u("Перезаписать"), MbYes);
    EXPECT_EQ(import(changed).Written, 1);
    EXPECT_EQ(countIkn(m, ikn), 2);
    EXPECT_EQ(column(m, "Address", ikn).toString(), u("вул. Нова, 3"));
    EXPECT_EQ(prompt.pending(), 0);
}

VLM_MODULES_TEST(In4Import, EveryParcelOfAFileGetsItsShape) {
    Modules m(kind);
    startEmpty(m);
    Files files;
    const QString path = files.add(parcelText(u(""), u("SC=\"0010001\",\nAD=\"a,1\",")) +
                                   u("CL,\nCI=1,\nN=1,X=1\nSR,\nSC=\"0010002\",\nAD=\"b,2\",\nN=1,X=1\n"));
    In4::Importer importer(*DM1, *DM2, {});
    int landUses = 0;
    importer.Hooks.LandUse = [&](const In4::PointGroup&) { ++landUses; };
    const In4::FileResult r = importer.Import(path);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Written, 2);
    EXPECT_EQ(landUses, 1);
    EXPECT_EQ(count(m, "ObjShp"), 2);
}

VLM_MODULES_TEST(In4Import, AFailedFileLeavesNothingAndStopsTheRun) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    const QString bad[] = {
        u("SC=\"0020002\",\nAD=\"с. Ясенове,вул. Лісова,5,-\",\nTM=\"Н,32.13.2004,1,-\","),
        u("SC=\"0020002\",\nAD=\"с. Ясенове,вул. Лісова,5,-\",\nTM=\"Н,05.03.2004,1,-\","),
    };
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        Files files;
        if (variant == 1)
            refuseInsert(m, QStringLiteral("Object"), QStringLiteral("NEW.IKN = '4810136901:01:002:0002'"));
        const QStringList paths = {
            files.add(parcelText(
                u(""),
                QStringLiteral("SC=\"00100%1\",\nAD=\"с. Ясенове,вул. Садова,1,-\",").arg(variant + 10))),
            files.add(parcelText(u(""), bad[variant])),
            files.add(parcelText(u(""), u("SC=\"0030003\",\nAD=\"a,3\","))),
        };
        const int parcels = count(m, "Object");
        GreedGauges gauges;
        const QList<In4::FileResult> results = In4::ImportFiles(*DM1, *DM2, paths, {}, gauges);
        ASSERT_EQ(results.size(), 2);
        EXPECT_TRUE(results[0].Stored);
        EXPECT_FALSE(results[1].Stored);
        EXPECT_FALSE(results[1].Error.isEmpty());
        EXPECT_EQ(results[1].Summary(), u("Ошибка"));
        EXPECT_EQ(count(m, "Object"), parcels + 1);
        EXPECT_EQ(m.value("Select Count(*) From Street Where NameStreet = ?", {u("Лісова")}).toInt(), 0);
        EXPECT_EQ(m.value("Select Count(*) From Object Where IKN Like ?", {u("%:003:0003")}).toInt(), 0);
        EXPECT_FALSE(gauges.state().Visible);
        // The datasets show the register as it is.
        DM1->QbObject->last();
        EXPECT_EQ(DM1->QbObject->recordCount(), parcels + 1);
        EXPECT_EQ(DM1->QbObject->state(), Dataset::State::Browse);
    }
    EXPECT_TRUE(
        TestDb::runAll(m.conn(), "Select IKN From Object Where IKN Like ?", {u("%:002:0002")}).isEmpty());
}

VLM_MODULES_TEST(In4Import, TheRolledBackFileLeavesNoEditLogOrStreet) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    // The street is added and the row posted (edit log) before the valuation fails.
    refuseInsert(m, QStringLiteral("ObjShp"), QStringLiteral("1 = 1"));
    const int events = count(m, "EventEdit");
    const In4::FileResult r =
        import(files.add(parcelText(u(""), u("SC=\"0020002\",\nAD=\"с. Ясенове,вул. Лісова,5,-\","))));
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_EQ(count(m, "Object"), 0);
    EXPECT_EQ(count(m, "Street"), 0);
    EXPECT_EQ(count(m, "EventEdit"), events);
}

VLM_MODULES_TEST(In4Import, CheckWritesNothing) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    Files files;
    const QString stored = files.add(parcelText(u(""), u("SC=\"0010017\",\nAD=\"a,1\",")));
    ASSERT_TRUE(import(stored).Stored);
    const int events = count(m, "EventEdit");
    In4::Importer importer(*DM1, *DM2, {});
    const In4::FileResult dup = importer.Check(stored);
    EXPECT_EQ(dup.Refused, 1);
    EXPECT_EQ(dup.ErrorCount(), 1);
    EXPECT_EQ(dup.CoordSystem, QString());
    const In4::FileResult fresh =
        importer.Check(files.add(u("BL,\nDS=\"4810136901\",SD=\"01\",CS=\"1,СК-63\",\nSR,\nSC=\"0010018\",AD="
                                   "\"a,b\",NM=\"x\nN=1,X=1\n")));
    EXPECT_TRUE(fresh.Error.isEmpty());
    EXPECT_EQ(fresh.Findings.size(), 1);
    EXPECT_EQ(fresh.CoordSystem, u("1,СК-63"));
    const In4::FileResult broken =
        importer.Check(files.add(u("BL,\nSR,\nSC=\"0010019\",\nAS=\"1,2,3\",\nN=1,X=1\n")));
    EXPECT_FALSE(broken.Error.isEmpty());
    EXPECT_EQ(count(m, "Object"), 1);
    EXPECT_EQ(count(m, "EventEdit"), events);
    EXPECT_EQ(prompt.shown().size(), 0);
}

// Parcels written to exchange files, the register emptied, the files
// imported and written again: the same files but for the point lines, which
// the contour import brings back.
VLM_MODULES_TEST(In4Import, RoundTripThroughTheWriter) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values (?, 1, ?)",
          {QString::fromLatin1(kDs), u("Садова")});
    const int street = m.value("Select Max(ID_Street) From Street").toInt();
    auto date = [&](int y, int mo, int d) { return m.conn().dialect().dateValue(QDate(y, mo, d)); };
    const struct {
        const char* ikn;
        double area, perimetr;
        int areaType, system;
        const char* param;
        int height, definition;
        const char *house, *grp, *flat;
        bool normative;
    } parcels[] = {
        {"4810136901:01:001:0017", 12500, 450.5, 1, 12, "СК-63", 2, 3, "5", "", "7", true},
        {"4810136901:01:001:0018", 1250, 140, 0, 1, "", 0, 2, "12", "2", "", false},
    };
    for (const auto& p : parcels) {
        m.run(
            "Insert Into Object (IKN, Address, Area, Perimetr, Area_Type, Coord_System, Coord_Param, "
            "Coord_Height, Coord_Definition, ID_Street, Num_House, Num_Grphouse, Num_Flat, DateTax, CostTax, "
            "DateMarket, CostMarket, ID_Type, ID_State) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, "
            "?, 0, 0)",
            {u(p.ikn), u("x"), p.area, p.perimetr, p.areaType, p.system, u(p.param), p.height, p.definition,
             street, u(p.house), u(p.grp), u(p.flat), p.normative ? date(2004, 3, 5) : QVariant(),
             p.normative ? QVariant(1250.5) : QVariant(), p.normative ? QVariant() : date(2005, 4, 6),
             p.normative ? QVariant() : QVariant(99.0)});
        const int id = m.value("Select Max(ID_Object) From Object").toInt();
        const RegisterBuilder build(m.conn());
        build.points(VertexTable::Parcel(), build.contour({.ID_Object = id, .Number = 1}),
                     {{1, 100, 100}, {2, 150, 100}, {3, 150, 150}, {1, 100, 100}});
    }
    In4::WriterOptions options;
    options.AutoLandUse = false;
    options.Boundaries = 1;
    options.Today = QDate(2025, 6, 1);
    QTemporaryDir dir;
    // Every parcel's file in cadastral-number order; the lines without the points.
    auto exportAll = [&](const QString& prefix) {
        QList<QStringList> texts;
        In4::ParcelReader reader(m.conn());
        const QVariantList ids = TestDb::runAll(m.conn(), "Select ID_Object From Object Order By IKN");
        for (int i = 0; i < ids.size(); ++i) {
            const QString path = dir.filePath(prefix + QString::number(i) + u(".in4"));
            In4::WriteIn4File(reader, path, ids[i].toInt(), 0, options);
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QStringList lines;
            for (const QString& l : CodePage::fromCp1251(f.readAll()).split(u("\r\n")))
                if (!l.startsWith(u("N=")))
                    lines.append(l);
            texts.append(lines);
        }
        return texts;
    };
    const QList<QStringList> before = exportAll(u("a"));
    ASSERT_EQ(before.size(), 2);
    EXPECT_TRUE(before[0].contains(u("TM=\"Н,05.03.2004,1250.50,-\",")));
    EXPECT_TRUE(before[0].contains(u("HS=\"2\",")));
    EXPECT_TRUE(before[0].join(u("\n")).contains(u("вул. Садова,5,7\",")));
    EXPECT_TRUE(before[1].contains(u("TM=\"Е,06.04.2005,99.00,-\",")));
    EXPECT_TRUE(before[1].join(u("\n")).contains(u("вул. Садова,12,2,-\",")));
    m.run("Delete From Point");
    m.run("Delete From Polygon");
    m.run("Delete From ObjShp");
    m.run("Delete From Object");
    DM1->QbObject->close();
    DM1->QbObject->open();
    for (int i = 0; i < 2; ++i) {
        const In4::FileResult r = import(dir.filePath(u("a%1.in4").arg(i)));
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_EQ(r.Written, 1);
    }
    EXPECT_EQ(count(m, "Street"), 1);
    const QList<QStringList> after = exportAll(u("b"));
    ASSERT_EQ(after.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(after[i], before[i]) << before[i].join(u("\n")).toStdString();
}

// Values cut to their columns and numbers that are no numbers: the import
// stores the parcel, leaves the unread numbers out and reports each with
// its line and code, as the check of the file does.
VLM_MODULES_TEST(In4Import, CutAndUnreadValuesAreFindings) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    const QString longAddress = QString(400, QChar(0x0416));
    const QString path = files.add(parcelText(u("SZ=\"кв.м.\","), u("SC=\"0010017\",\nAD=\"") + longAddress +
                                                                      u("\",\nAS=\"NaN\",\nPS=NaN,")));
    In4::Importer importer(*DM1, *DM2, {});
    const In4::FileResult checked = importer.Check(path);
    const In4::FileResult r = import(path);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Written, 1);
    for (const In4::FileResult* result : {&checked, &r}) {
        const QStringList lines = result->Report().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << result->Report().toStdString();
        EXPECT_TRUE(lines[0].startsWith(u("Строка 9, код AS: 'NaN' не является числом")))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(u("Строка 10, код PS: 'NaN' не является числом")))
            << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(u("Строка 8, код AD: Адрес земельного участка: 400 симв.")))
            << lines[2].toStdString();
    }
    const QString ikn = u("4810136901:01:001:0017");
    EXPECT_EQ(column(m, "Address", ikn).toString(), longAddress.left(200));
    EXPECT_TRUE(column(m, "Area", ikn).isNull());
    EXPECT_TRUE(column(m, "Perimetr", ikn).isNull());
}

// A street name longer than the directory keeps is cut once and reported;
// a second file with the same street finds the street already cut.
VLM_MODULES_TEST(In4Import, LongStreetNamesAreCutOnce) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    const QString name = QString(150, QChar(0x0421));
    for (const char* sc : {"0010017", "0010018"}) {
        const In4::FileResult r = import(
            files.add(parcelText(u(""), u("SC=\"%1\",\nAD=\"с. Ясенове,вул. %2,5,-\",").arg(u(sc), name))));
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_TRUE(r.Report().contains(u("Строка 8, код AD: Улица: 150 симв. при ширине поля 100")))
            << r.Report().toStdString();
    }
    EXPECT_EQ(count(m, "Street"), 1);
    EXPECT_EQ(m.value("Select NameStreet From Street").toString(), name.left(100));
}

// The file the import refuses is refused by the check, with the same text,
// naming the field as the register's windows do.
VLM_MODULES_TEST(In4Import, TheCheckRefusesWhatTheImportRefuses) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    Files files;
    const QString path = files.add(parcelText(u(""), u("SC=\"0010017\",\nAD=\",-,-,-\",")));
    In4::Importer importer(*DM1, *DM2, {});
    const In4::FileResult checked = importer.Check(path);
    const In4::FileResult imported = import(path);
    EXPECT_EQ(checked.Summary(), u("Ошибка"));
    EXPECT_FALSE(imported.Stored);
    EXPECT_EQ(checked.Error, imported.Error);
    EXPECT_TRUE(
        checked.Error.contains(u("строка 8, код AD: Поле 'Адрес земельного участка' должно иметь значение")))
        << checked.Error.toStdString();
    EXPECT_EQ(count(m, "Object"), 0);
    EXPECT_EQ(prompt.shown().size(), 0);
}

// A parcel whose address is typed text, written by the export and read into
// a second, new register: the same parcel with the same address, and the
// check finds nothing to say.
VLM_MODULES_TEST(In4Import, TypedAddressRoundTripsIntoANewRegister) {
    auto source = In4Db::open(kind);
    const QString typed = u("с. Прибужжя, урочище \"Лан\", біля ставу");
    source->exec("Update Object Set ID_Street = Null, Num_House = '', Num_Flat = '', Address = ?", {typed});
    QTemporaryDir dir;
    const QString path = dir.filePath(u("1.In4"));
    {
        In4::ParcelReader reader(source->conn);
        In4::WriteIn4File(reader, path, source->parcel, 0, source->options());
    }
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    In4::Importer importer(*DM1, *DM2, {});
    const In4::FileResult checked = importer.Check(path);
    EXPECT_EQ(checked.Summary(), u("Без ошибок")) << checked.Report().toStdString();
    const In4::FileResult r = import(path);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Written, 1);
    EXPECT_TRUE(r.Findings.isEmpty()) << r.Report().toStdString();

    const char* columns[] = {"IKN",          "Address",     "Area",         "Area_Type",       "Perimetr",
                             "Coord_System", "Coord_Param", "Coord_Height", "Coord_Definition"};
    const QVariantList mine = TestDb::runAll(source->conn, "Select ID_Object From Object");
    ASSERT_EQ(count(m, "Object"), 1);
    for (const char* c : columns) {
        SCOPED_TRACE(c);
        const QString sql = QStringLiteral("Select %1 From Object").arg(QString::fromLatin1(c));
        const QVariant want = TestDb::runAll(source->conn, sql).value(0);
        const QVariant got = m.value(sql);
        EXPECT_EQ(got.toString(), want.toString());
    }
    EXPECT_EQ(m.value("Select Address From Object").toString(), typed);
    EXPECT_EQ(mine.size(), 1);
}
