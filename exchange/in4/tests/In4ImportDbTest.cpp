// Importing exchange files into the register on both back ends: the parcel
// row, streets, valuation, the duplicate rule, the overwrite question and one
// transaction per file.
#include "In4DbFixture.h"
#include "In4ExportFixture.h"
#include "In4ImportFixture.h"
#include "common/GreedGauges.h"
#include "common/VlmFunctionsGeodesy.h"
#include "exchange/in4/In4Export.h"
#include "exchange/in4/In4Import.h"
#include "exchange/in4/In4Source.h"
#include "geometry/GeometryDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlDialect.h"
#include "platform/system/CodePage.h"
#include "testsupport/ScriptedPrompt.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

using namespace in4test;

// GoogleTest finds this overload through the namespace of QString. Without it a failed comparison
// would print the string as a container of characters, which is unreadable for the Cyrillic texts
// used here.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Each case puts its own lines into the BL and SR sections of a small file, imports it and
// compares the parcel's row column by column. The cases share one register, so their numbers
// differ and the counts of the edit log are taken anew before each import.
VLM_BOTH_BACKENDS(In4Import, ParcelRowFromTheFile, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    // The bl and sr lines go into the file, ikn is the full number the import has to build from
    // DS, SD and SC, and row holds the wanted values in the order of the columns array below. A
    // null in row means the column must be empty.
    struct Case {
        QString bl, sr;
        In4::ImportOptions options;
        QString ikn;
        QVariantList row; // Area_Type, Area, Coord_System, Coord_Param, Coord_Height, Coord_Definition,
                          // Perimetr, Address, Num_House, Num_Grphouse, Num_Flat, Ok, ID_State
        QString street;   // NameStreet of ID_Street, empty: none
    };
    // An SC of five digits splits into 12 and 345 and is filled to 012:0345, seven digits split
    // into 001 and 0017, and six are kept whole. An area of 1.25 in hectares is stored as 12500
    // with Area_Type 1. Dashes in AD are left out of the address. With four or seven parts the
    // street and house numbers are recognised; the two parts "вул. Садова,10" remain address text
    // without a street.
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
    // The order must match Case::row, since the loop pairs the two by index.
    const char* columns[] = {"Area_Type",        "Area",     "Coord_System", "Coord_Param", "Coord_Height",
                             "Coord_Definition", "Perimetr", "Address",      "Num_House",   "Num_Grphouse",
                             "Num_Flat",         "Ok",       "ID_State"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ikn.toStdString());
        // The log is counted before the import so that the check below can ask for growth, without
        // fixing how many entries a parcel makes.
        const int events = count(m, "EventEdit");
        const In4::FileResult r = import(files.add(parcelText(c.bl, c.sr)), c.options);
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_TRUE(r.Stored);
        EXPECT_EQ(r.Written, 1);
        EXPECT_EQ(countIkn(m, c.ikn), 1);
        for (int i = 0; i < int(std::size(columns)); ++i) {
            const QVariant got = column(m, columns[i], c.ikn);
            const QVariant want = c.row[i];
            // NULL and an empty text both count as no value. Numbers are compared as doubles and
            // the rest as text, so the type in which a back end returns a column does not matter.
            if (want.isNull())
                EXPECT_TRUE(got.isNull() || got.toString().isEmpty()) << columns[i];
            else if (want.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << columns[i];
            else
                EXPECT_EQ(got.toString(), want.toString()) << columns[i];
        }
        // No street may be stored as NULL or as 0. Where one is wanted, it is read back through
        // its key, and its ID_Kuatu must be the settlement code from the file's DS: the import
        // added the street under that settlement, as the register started empty.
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
    // The date in TM is written day first: 05.03.2004 is the fifth of March. The mark "Н" sends
    // date and value to the tax columns and leaves CostMarket empty, while "Е" fills the market
    // columns.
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

// The test goes through one number in stages, and each stage relies on the rows the earlier ones
// left: first refusal without the right, then odd characters, a repeat within one file, and at
// last the question that appears once AllowDuplicateIkn is set.
VLM_BOTH_BACKENDS(In4Import, DuplicateNumbers, DbKind kind) {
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
    // A refused parcel is no failure of the file: Stored stays true and Error is not set for it,
    // while Refused counts the parcel and the summary says that there was none to write.
    const In4::FileResult refused = import(first);
    EXPECT_TRUE(refused.Stored);
    EXPECT_EQ(refused.Refused, 1);
    EXPECT_EQ(refused.Written, 0);
    EXPECT_EQ(refused.Summary(), u("Нет участка"));
    EXPECT_EQ(count(m, "Object"), 1);
    // Nothing pending means that the announced message really was shown; an import that refused
    // silently would leave it waiting.
    EXPECT_EQ(prompt.pending(), 0);

    // Quotes, percent signs and underscores are values, not patterns.
    const QString odd = files.add(u("BL,\nDS=\"481013690_\",\nSD=\"0%\",\n# "
                                    "x\nSR,\nSC=\"001'017\",\nAD=\"вул. Садова,1\",\nN=1,X=1,Y=1\n"));
    // Read as a pattern, "481013690_" would match the stored 4810136901 and "0%" its 01, and the
    // quote in SC would end a text literal pasted into a statement. The parcel has to be stored as
    // a new one, without an error.
    const In4::FileResult r = import(odd);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Written, 1);
    EXPECT_EQ(count(m, "Object"), 2);

    // The same number twice in one file: the second is refused.
    prompt.expect(u("4810136901:01:002:0002"));
    // The second SR section repeats the number of the first, which is not in the register when the
    // file is read. The numbers accepted earlier in the same file must therefore count as well.
    const QString twice = files.add(parcelText(u(""), u("SC=\"0020002\",\nAD=\"a,1\",")) +
                                    u("SR,\nSC=\"0020002\",\nAD=\"b,2\",\nN=1,X=1,Y=1\n"));
    EXPECT_EQ(import(twice).Written, 1);
    EXPECT_EQ(count(m, "Object"), 3);

    // With the right: No stores a second parcel, Yes overwrites the one shown.
    DM1->AllowDuplicateIkn = true;
    DM1->QbObject->close();
    DM1->QbObject->open();
    const QString changed =
        files.add(parcelText(u("SZ=\"кв.м.\","), u("SC=\"0010017\",\nAD=\"вул. Нова,3\",")));
    // The question names the address of the stored parcel, Садова 10, and not the Нова 3 of the
    // file, so the user sees what would be lost. No adds a row, which makes two with this number.
    prompt.expect(u(" Перезаписать информацию для земельного участка вул. Садова, 10 ?"), MbNo);
    EXPECT_EQ(import(changed).Written, 1);
    EXPECT_EQ(countIkn(m, ikn), 2);
    // Two parcels now share the number, so just the start of the question is expected and not an
    // address. Yes rewrites a row: the count stays at two.
    prompt.expect(u("Перезаписать"), MbYes);
    EXPECT_EQ(import(changed).Written, 1);
    EXPECT_EQ(countIkn(m, ikn), 2);
    EXPECT_EQ(column(m, "Address", ikn).toString(), u("вул. Нова, 3"));
    EXPECT_EQ(prompt.pending(), 0);
}

// Another workstation stores one of the file's numbers after the file's
// plan was made (here while the plan's first refusal is shown): the numbers
// are tested again under the lock the file is stored in, and that one is
// refused as the plan refuses a number.
VLM_BOTH_BACKENDS(In4Import, ANumberStoredMeanwhileIsRefusedWhenTheFileIsStored, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    Files files;
    const QString stored = u("4810136901:01:001:0017"), meanwhile = u("4810136901:01:001:0018");
    ASSERT_TRUE(import(files.add(parcelText(u(""), u("SC=\"0010017\",\nAD=\"a,1\",")))).Stored);
    // The number stored before comes last: its refusal is the plan's last
    // question.
    const QString both = files.add(parcelText(u(""), u("SC=\"0010018\",\nAD=\"b,2\",")) +
                                   u("SR,\nSC=\"0010019\",\nAD=\"c,3\",\nN=1,X=1,Y=1\n") +
                                   u("SR,\nSC=\"0010017\",\nAD=\"a,1\",\nN=1,X=1,Y=1\n"));
    // A second connection to the same database plays the other workstation. Its insert is
    // committed apart from the import's transaction.
    DbConnection other;
    other.open(m.conn().target(), m.isPg() ? m.pg->user() : u("sa"), QString());
    struct OtherWorkstation : ScriptedPrompt {
        std::function<void()> act; // once, at the first message
        MsgButton message(MsgType type, const QString& text, MsgButtons buttons) override {
            // The action is taken out of the member before it runs, so the second message of this
            // import finds it empty and does not insert the number again.
            if (act)
                std::exchange(act, nullptr)();
            return ScriptedPrompt::message(type, text, buttons);
        }
    } prompt;
    // 0018 stands first in the file, so the plan has already found it free when the message about
    // 0017 appears. The insert runs in the import's own thread: if the import kept a lock on
    // Object while a message is up, the insert would wait for it and neither could go on.
    prompt.act = [&] {
        TestDb::runOn(other, u("Insert Into Object (IKN, Address) Values (?, ?)"), {meanwhile, u("d, 4")});
    };
    prompt.expect(stored + u(" уже присутствует в базе !"));
    // This second message comes from the test made while storing. Its wording is the same as the
    // plan's, so a user cannot tell the two apart.
    prompt.expect(meanwhile + u(" уже присутствует в базе !"));
    const In4::FileResult r = import(both);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    // 0017 is refused by the plan and 0018 under the lock; 0019 is still written, so a late
    // refusal costs the file just that parcel. The one row of 0018 is the one the other connection
    // put there.
    EXPECT_EQ(r.Refused, 2);
    EXPECT_EQ(r.Written, 1);
    EXPECT_EQ(countIkn(m, stored), 1);
    EXPECT_EQ(countIkn(m, meanwhile), 1);
    EXPECT_EQ(countIkn(m, u("4810136901:01:001:0019")), 1);
    EXPECT_EQ(prompt.pending(), 0);
}

VLM_BOTH_BACKENDS(In4Import, EveryParcelOfAFileGetsItsShape, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    Files files;
    // The land use block stands between two SR sections, so it must go to the parcel above it and
    // not to the one that follows.
    const QString path =
        files.add(parcelText(u(""), u("SC=\"0010001\",\nAD=\"a,1\",")) +
                  u("CL,\nCI=1,\nN=1,X=1,Y=1\nSR,\nSC=\"0010002\",\nAD=\"b,2\",\nN=1,X=1,Y=1\n"));
    const In4::FileResult r = import(path);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Written, 2);
    EXPECT_EQ(count(m, "Land"), 1);
    // Each parcel has its own contour; the land use belongs to the first.
    EXPECT_EQ(m.value("Select Count(Distinct ID_Object) From Polygon").toInt(), 2);
    // The first parcel of the file is stored first and has the lowest key, which is how the owner
    // of the land use is recognised here.
    EXPECT_EQ(m.value("Select Min(ID_Object) From Object").toInt(),
              m.value("Select ID_Object From Land").toInt());
    EXPECT_EQ(count(m, "ObjShp"), 2);
}

VLM_BOTH_BACKENDS(In4Import, AFailedFileLeavesNothingAndStopsTheRun, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    // The first text fails by its own content, a date with day 32 and month 13. The second is a
    // valid file whose parcel row the database refuses through refuseInsert. Both name the street
    // Лісова, which must not survive the failure.
    const QString bad[] = {
        u("SC=\"0020002\",\nAD=\"с. Ясенове,вул. Лісова,5,-\",\nTM=\"Н,32.13.2004,1,-\","),
        u("SC=\"0020002\",\nAD=\"с. Ясенове,вул. Лісова,5,-\",\nTM=\"Н,05.03.2004,1,-\","),
    };
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        Files files;
        if (variant == 1)
            refuseInsert(m, QStringLiteral("Object"), QStringLiteral("NEW.IKN = '4810136901:01:002:0002'"));
        // The first file gets a number of its own in each pass, 0010010 and then 0010011, so the
        // parcel left from the first pass does not make it a duplicate in the second. The bad file
        // stands between two good ones to show what is kept and what is not reached.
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
        // Two results for three paths: the run ends with the failed file, and the third has no
        // result at all. The parcel of the first file stays, since it was committed in a
        // transaction of its own.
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
        // The failure may come while a row is being edited; that edit has to be cancelled, or the
        // list would stay in edit state over a row that does not exist.
        EXPECT_EQ(DM1->QbObject->state(), Dataset::State::Browse);
    }
    EXPECT_TRUE(
        TestDb::runAll(m.conn(), "Select IKN From Object Where IKN Like ?", {u("%:002:0002")}).isEmpty());
}

VLM_BOTH_BACKENDS(In4Import, TheRolledBackFileLeavesNoEditLogOrStreet, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    // The street is added and the row posted (edit log) before the valuation fails.
    refuseInsert(m, QStringLiteral("ObjShp"), QStringLiteral("1 = 1"));
    // The log is compared by count, so an entry written for the failed parcel outside the file's
    // transaction would show.
    const int events = count(m, "EventEdit");
    // The file itself is in order, so the error comes from the database, when part of the parcel
    // has already been written. Parcel, street and log entry must all vanish together, which holds
    // just as long as they are written in one transaction.
    const In4::FileResult r =
        import(files.add(parcelText(u(""), u("SC=\"0020002\",\nAD=\"с. Ясенове,вул. Лісова,5,-\","))));
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_EQ(count(m, "Object"), 0);
    EXPECT_EQ(count(m, "Street"), 0);
    EXPECT_EQ(count(m, "EventEdit"), events);
}

// Check is run on three files: one already stored, one new with a remark and one that cannot be
// imported. The counts at the end and the empty list of shown messages prove that it neither
// writes nor asks.
VLM_BOTH_BACKENDS(In4Import, CheckWritesNothing, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    Files files;
    const QString stored = files.add(parcelText(u(""), u("SC=\"0010017\",\nAD=\"a,1\",")));
    ASSERT_TRUE(import(stored).Stored);
    const int events = count(m, "EventEdit");
    In4::Importer importer(*DM1, *DM2, {});
    const In4::FileResult dup = importer.Check(stored);
    // The check counts a stored number as refused and as an error, but shows no message for it,
    // unlike the import.
    EXPECT_EQ(dup.Refused, 1);
    EXPECT_EQ(dup.ErrorCount(), 1);
    EXPECT_EQ(dup.CoordSystem, QString());
    const In4::FileResult fresh =
        importer.Check(files.add(u("BL,\nDS=\"4810136901\",SD=\"01\",CS=\"1,СК-63\",\nSR,\nSC=\"0010018\",AD="
                                   "\"a,b\",NM=\"x\nN=1,X=1,Y=1\n")));
    // The NM text of this file has no closing quote. That is worth a finding but does not make the
    // file fail, so Error stays empty. The coordinate system is returned as the CS line gives it,
    // number and name together.
    EXPECT_TRUE(fresh.Error.isEmpty());
    EXPECT_EQ(fresh.Findings.size(), 1);
    EXPECT_EQ(fresh.CoordSystem, u("1,СК-63"));
    const In4::FileResult broken =
        importer.Check(files.add(u("BL,\nSR,\nSC=\"0010019\",\nAS=\"1,2,3\",\nN=1,X=1,Y=1\n")));
    EXPECT_FALSE(broken.Error.isEmpty());
    EXPECT_EQ(count(m, "Object"), 1);
    EXPECT_EQ(count(m, "EventEdit"), events);
    EXPECT_EQ(prompt.shown().size(), 0);
}

// Parcels written to exchange files, the register emptied, the files
// imported and written again: the same files but for the point lines, which
// the contour import brings back.
VLM_BOTH_BACKENDS(In4Import, RoundTripThroughTheWriter, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    // The street is put in by hand under the settlement code, so that the import can find it again
    // by name; the count of one street further below rests on this.
    m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values (?, 1, ?)",
          {QString::fromLatin1(kDs), u("Садова")});
    // Reading the highest key back gives the row just inserted, as nothing else writes to this
    // register meanwhile.
    const int street = m.value("Select Max(ID_Street) From Street").toInt();
    // The back ends take dates in different forms, so the value is made by the dialect of the
    // connection.
    auto date = [&](int y, int mo, int d) { return m.conn().dialect().dateValue(QDate(y, mo, d)); };
    // The two parcels are opposites on purpose: hectares against square metres, flat without group
    // against group without flat, normative against expert value. Between them they take the
    // writer and the reader through both branches of these choices.
    const struct {
        const char* ikn;
        double area, perimetr;
        int areaType, system;
        const char* param;
        int height, definition;
        const char *house, *grp, *flat;
        bool normative;
    } parcels[] = {
        // Areas and perimeters of the rectangles of their points: the import recalculates them.
        {"4810136901:01:001:0017", 12500, 450, 1, 12, "СК-63", 2, 3, "5", "", "7", true},
        {"4810136901:01:001:0018", 1250, 150, 0, 1, "", 0, 2, "12", "2", "", false},
    };
    for (const auto& p : parcels) {
        // The address "x" is a filler. With ID_Street set the writer makes the AD line from the
        // street and the house numbers, as the checks on "вул. Садова" below show; the import then
        // stores a real address, and the second export still has to give the same line.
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
        // The sides are worked out from area and perimeter: half the perimeter is a + b and the
        // area is a * b, so a is the larger root of a quadratic. For 12500 and 450 the half is
        // 225, the root of 50625 - 50000 is 25, and the sides are 125 and 100; for 1250 and 150
        // they are 50 and 25. The square of the half must not be less than four times the area, or
        // the root is not a number.
        const double half = p.perimetr / 2;
        const double a = (half + std::sqrt(half * half - 4 * p.area)) / 2, b = p.area / a;
        build.points(
            VertexTable::Parcel(), build.contour({.ID_Object = id, .Number = 1}),
            {{1, 100, 100}, {2, 100 + a, 100}, {3, 100 + a, 100 + b}, {4, 100, 100 + b}, {1, 100, 100}});
    }
    In4::WriterOptions options;
    options.AutoLandUse = false;
    options.Boundaries = 1;
    // A fixed day keeps the two exports equal even if the date changes between them.
    options.Today = QDate(2025, 6, 1);
    QTemporaryDir dir;
    // Every parcel's file in cadastral-number order; the lines without the points.
    auto exportAll = [&](const QString& prefix) {
        QList<QStringList> texts;
        In4::ParcelReader reader(m.conn());
        // The import gives the parcels new keys, so the order by number is what makes the files of
        // both exports correspond index by index.
        const QVariantList ids = TestDb::runAll(m.conn(), "Select ID_Object From Object Order By IKN");
        for (int i = 0; i < ids.size(); ++i) {
            const QString path = dir.filePath(prefix + QString::number(i) + u(".in4"));
            In4::WriteIn4File(reader, path, ids[i].toInt(), 0, options);
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QStringList lines;
            // The files are in code page 1251 with CR LF line ends. Comparing decoded lines, not
            // bytes, keeps a mismatch readable in the failure message.
            for (const QString& l : CodePage::fromCp1251(f.readAll()).split(u("\r\n")))
                if (!l.startsWith(u("N=")))
                    lines.append(l);
            texts.append(lines);
        }
        return texts;
    };
    const QList<QStringList> before = exportAll(u("a"));
    ASSERT_EQ(before.size(), 2);
    // These checks pin the text of the first export. Without them two exports that both left a
    // value out would still compare equal.
    EXPECT_TRUE(before[0].contains(u("TM=\"Н,05.03.2004,1250.50,-\",")));
    EXPECT_TRUE(before[0].contains(u("HS=\"2\",")));
    // Without a group number the house is followed by the flat alone, "5,7". With a group there
    // are three parts, "12,2,-", and a dash holds the place of the flat that is not given.
    EXPECT_TRUE(before[0].join(u("\n")).contains(u("вул. Садова,5,7\",")));
    EXPECT_TRUE(before[1].contains(u("TM=\"Е,06.04.2005,99.00,-\",")));
    EXPECT_TRUE(before[1].join(u("\n")).contains(u("вул. Садова,12,2,-\",")));
    // Points go before their polygons and these before the parcels, so no row refers to one
    // already deleted. Street is left as it is.
    m.run("Delete From Point");
    m.run("Delete From Polygon");
    m.run("Delete From ObjShp");
    m.run("Delete From Object");
    // The rows were deleted past the dataset, which would otherwise go on showing them; reopening
    // reads the empty table before the import looks for duplicates.
    DM1->QbObject->close();
    DM1->QbObject->open();
    for (int i = 0; i < 2; ++i) {
        const In4::FileResult r = import(dir.filePath(u("a%1.in4").arg(i)));
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_EQ(r.Written, 1);
    }
    // The street was found by name under the same settlement. A second row would mean that the
    // search missed it.
    EXPECT_EQ(count(m, "Street"), 1);
    const QList<QStringList> after = exportAll(u("b"));
    ASSERT_EQ(after.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(after[i], before[i]) << before[i].join(u("\n")).toStdString();
}

// Values cut to their columns and numbers that are no numbers: the import
// stores the parcel, leaves the unread numbers out and reports each with
// its line and code, as the check of the file does.
VLM_BOTH_BACKENDS(In4Import, CutAndUnreadValuesAreFindings, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    // The address has 400 letters and the column keeps 200, as the comparison at the end of the
    // test shows.
    const QString longAddress = QString(400, QChar(0x0416));
    const QString path = files.add(parcelText(u("SZ=\"кв.м.\","), u("SC=\"0010017\",\nAD=\"") + longAddress +
                                                                      u("\",\nAS=\"NaN\",\nPS=NaN,")));
    In4::Importer importer(*DM1, *DM2, {});
    // The check has to come before the import: afterwards the number would be stored, and the
    // check would report a duplicate as well.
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
    // A number that was not read is stored as NULL and not as 0, so it cannot be taken for a
    // measured value.
    EXPECT_TRUE(column(m, "Area", ikn).isNull());
    EXPECT_TRUE(column(m, "Perimetr", ikn).isNull());
}

// A street name longer than the directory keeps is cut once and reported;
// a second file with the same street finds the street already cut.
VLM_BOTH_BACKENDS(In4Import, LongStreetNamesAreCutOnce, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    // At 150 letters the name is longer than the 100 the directory keeps. The import has to cut it
    // before searching: looking for the full name would never match the cut one, and the second
    // file would add another street.
    const QString name = QString(150, QChar(0x0421));
    for (const char* sc : {"0010017", "0010018"}) {
        // Both placeholders are filled in one call, so a text put in for the first cannot be
        // searched for the second.
        const In4::FileResult r = import(
            files.add(parcelText(u(""), u("SC=\"%1\",\nAD=\"с. Ясенове,вул. %2,5,-\",").arg(u(sc), name))));
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        // The finding belongs to the file's value, so the second file reports the cut too, though
        // it adds no street.
        EXPECT_TRUE(r.Report().contains(u("Строка 8, код AD: Улица: 150 симв. при ширине поля 100")))
            << r.Report().toStdString();
    }
    EXPECT_EQ(count(m, "Street"), 1);
    EXPECT_EQ(m.value("Select NameStreet From Street").toString(), name.left(100));
}

// The file the import refuses is refused by the check, with the same text,
// naming the field as the register's windows do.
VLM_BOTH_BACKENDS(In4Import, TheCheckRefusesWhatTheImportRefuses, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    Files files;
    // An AD of nothing but separators and dashes leaves no address text at all, and the address is
    // a required field.
    const QString path = files.add(parcelText(u(""), u("SC=\"0010017\",\nAD=\",-,-,-\",")));
    In4::Importer importer(*DM1, *DM2, {});
    const In4::FileResult checked = importer.Check(path);
    const In4::FileResult imported = import(path);
    EXPECT_EQ(checked.Summary(), u("Ошибка"));
    EXPECT_FALSE(imported.Stored);
    // Equal texts mean that the user learns from the check exactly what the import would say,
    // including line and code.
    EXPECT_EQ(checked.Error, imported.Error);
    EXPECT_TRUE(
        checked.Error.contains(u("строка 8, код AD: Поле 'Адрес земельного участка' должно иметь значение")))
        << checked.Error.toStdString();
    EXPECT_EQ(count(m, "Object"), 0);
    // The refusal is given in the result alone; neither way shows a message.
    EXPECT_EQ(prompt.shown().size(), 0);
}

// A parcel whose address is typed text, written by the export and read into
// a second, new register: the same parcel with the same address, and the
// check finds nothing to say.
VLM_BOTH_BACKENDS(In4Import, TypedAddressRoundTripsIntoANewRegister, DbKind kind) {
    auto source = In4Db::open(kind);
    // The text holds commas, which separate the parts of AD, and quotes, which delimit its value.
    // Both must come back as they were typed.
    const QString typed = u("с. Прибужжя, урочище \"Лан\", біля ставу");
    // The street and the house numbers are cleared so that the writer has just the typed address
    // to put into AD.
    source->exec("Update Object Set ID_Street = Null, Num_House = '', Num_Flat = '', Address = ?", {typed});
    QTemporaryDir dir;
    const QString path = dir.filePath(u("1.In4"));
    {
        In4::ParcelReader reader(source->conn);
        In4::WriteIn4File(reader, path, source->parcel, 0, source->options());
    }
    Modules m(kind);
    startEmpty(m);
    // The holder's decision is of a kind the register knows.
    m.run("Insert Into TypeDec (ID_TypeDec, Name, NameSmall1, NameSmall2) Values (1, ?, ?, ?)",
          {u("Рішення"), u("Р"), u("РР")});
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
    // The single columns are read without a condition, so each side has to hold exactly one parcel
    // for the comparison to mean anything.
    const QVariantList mine = TestDb::runAll(source->conn, "Select ID_Object From Object");
    ASSERT_EQ(count(m, "Object"), 1);
    for (const char* c : columns) {
        SCOPED_TRACE(c);
        const QString sql = QStringLiteral("Select %1 From Object").arg(QString::fromLatin1(c));
        const QVariant want = TestDb::runAll(source->conn, sql).value(0);
        const QVariant got = m.value(sql);
        // Values are compared as text. Keys are left out of the columns, since the new register
        // assigns its own.
        EXPECT_EQ(got.toString(), want.toString());
    }
    EXPECT_EQ(m.value("Select Address From Object").toString(), typed);
    EXPECT_EQ(mine.size(), 1);
}

// ---- Geometry -------------------------------------------------------------------

TEST(In4ImportGeometry, RingsOfAPointGroup) {
    using In4::PointRow;
    // A row; NaN: the line gives no such coordinate.
    const auto pr = [](const char* np, double x, double y) {
        PointRow r;
        r.NP = u(np);
        r.HasX = !std::isnan(x);
        r.HasY = !std::isnan(y);
        r.X = r.HasX ? x : 0;
        r.Y = r.HasY ? y : 0;
        return r;
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    // A ring ends when its first point returns under the same name, and the next row opens a new
    // ring. Another name on the start's place closes the ring if it is the last row; in the middle
    // it is an ordinary vertex. A ring left open gets a copy of its first vertex. A row without X
    // and Y ends the group, so 9 9 after it is dropped. The origin is a place like any other.
    struct Case {
        const char* label;
        QList<PointRow> rows;
        // Name and number are kept apart. "5,5" is read as 5.5, and the unnamed vertices after it
        // get the next whole numbers, 6 and 7, while their names stay empty, hence the leading
        // space.
        QStringList expected; // Name Number X Y
    } cases[] = {
        {"closed by the file",
         {pr("1", 0, 0), pr("2", 1, 0), pr("3", 1, 1), pr("4", 0, 1), pr("1", 0, 0)},
         {"1 1 0 0", "2 2 1 0", "3 3 1 1", "4 4 0 1", "1 1 0 0"}},
        {"closed by the reader",
         {pr("1", 5, 5), pr("2", 6, 5), pr("3", 6, 6), pr("4", 5, 6)},
         {"1 1 5 5", "2 2 6 5", "3 3 6 6", "4 4 5 6", "1 1 5 5"}},
        {"two rings",
         {pr("1", 0, 0), pr("2", 1, 0), pr("3", 1, 1), pr("1", 0, 0), pr("5", 5, 5), pr("6", 6, 5),
          pr("7", 6, 6), pr("5", 5, 5)},
         {"1 1 0 0", "2 2 1 0", "3 3 1 1", "1 1 0 0", "5 5 5 5", "6 6 6 5", "7 7 6 6", "5 5 5 5"}},
        {"same place, other number: no closing",
         {pr("1", 2, 2), pr("2", 3, 2), pr("9", 2, 2), pr("3", 3, 3)},
         {"1 1 2 2", "2 2 3 2", "9 9 2 2", "3 3 3 3", "1 1 2 2"}},
        {"the last on the start's place closes",
         {pr("1", 2, 2), pr("2", 3, 2), pr("9", 2, 2)},
         {"1 1 2 2", "2 2 3 2", "9 9 2 2"}},
        {"empty X and Y end the group",
         {pr("1", 1, 1), pr("2", 2, 1), pr("3", none, none), pr("4", 9, 9)},
         {"1 1 1 1", "2 2 2 1", "1 1 1 1"}},
        {"a ring from the origin closes",
         {pr("1", 0, 0), pr("2", 0, 1), pr("3", 1, 1)},
         {"1 1 0 0", "2 2 0 1", "3 3 1 1", "1 1 0 0"}},
        {"unnamed vertices follow the number before",
         {pr("5,5", 1, 1), pr("", 0, 1), pr("", 1, 0)},
         {"5,5 5.5 1 1", " 6 0 1", " 7 1 0", "5,5 5.5 1 1"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const In4::RingVertex& v : In4::RingVertices(c.rows))
            got << QStringLiteral("%1 %2 %3 %4").arg(v.Name).arg(v.Number).arg(v.X).arg(v.Y);
        EXPECT_EQ(got, c.expected) << c.label;
    }
}

// A vertex with several neighbours: each one's block with the whole
// description at that vertex alone, then the block of its run from there.
TEST(In4ImportGeometry, NeighbourBlocksThatGoOn) {
    using In4::BlockKind, In4::BlockNB, In4::BlockCL, In4::PointGroup, In4::PointRow;
    const auto row = [](const char* np, double x, double y) {
        PointRow r;
        r.NP = u(np);
        r.X = x;
        r.Y = y;
        r.HasX = r.HasY = true;
        return r;
    };
    // The name goes into the NB values as a block read from a file would hold it. The kind can be
    // changed, as the last case needs a block that is no neighbour's.
    const auto group = [](const char* nm, QList<PointRow> rows, BlockKind kind = BlockNB) {
        PointGroup g;
        g.Kind = kind;
        g.NB.insert(u("NM"), {u(nm), 1});
        g.Points = std::move(rows);
        return g;
    };
    // v1 and v2 have numbers and are boundary points; the two lettered rows are the arrow points
    // that may stand before and after a run.
    const PointRow v1 = row("1", 100, 100), v2 = row("2", 150, 100);
    const PointRow a = row("А", 104.33, 102.5), b = row("Б", 96, 99);
    // The first block must sit on one vertex, alone or between the same arrow on both sides, and
    // the next must start from that vertex with the same arrow. The next name must be the whole
    // first one or its beginning up to a space: "Коваленко" fits "Коваленко сад" but not
    // "Коваленков". An empty name fits nothing. The arrow at the far end of the run may differ.
    struct Case {
        const char* label;
        PointGroup first, next;
        bool goesOn;
    } cases[] = {
        {"one vertex, then its run", group("Коваленко сад", {v1}), group("Коваленко", {v1, v2}), true},
        {"the same description", group("Коваленко", {v1}), group("Коваленко", {v1}), true},
        {"between arrows, then the run", group("Коваленко сад", {a, v1, v1, a}),
         group("Коваленко", {a, v1, v2, b}), true},
        {"another neighbour", group("Коваленко сад", {v1}), group("Іваненко", {v1, v2}), false},
        {"a name that only begins alike", group("Коваленков", {v1}), group("Коваленко", {v1, v2}), false},
        {"another vertex", group("Коваленко сад", {v1}), group("Коваленко", {v2, v1}), false},
        {"a run of its own", group("Коваленко сад", {v1, v2}), group("Коваленко", {v1, v2}), false},
        {"another arrow", group("Коваленко сад", {a, v1, v1, a}), group("Коваленко", {b, v1, v2}), false},
        {"arrows not around one vertex", group("Коваленко сад", {a, v1, v2, a}),
         group("Коваленко", {a, v1, v2}), false},
        {"no description", group("Коваленко", {v1}), group("", {v1, v2}), false},
        {"not a neighbour block", group("Коваленко сад", {v1}), group("Коваленко", {v1, v2}, BlockCL), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(In4::ContinuesNeighbour(c.first, c.next), c.goesOn) << c.label;
}

// The parts of a description come back so that the writer joins them into
// the whole again.
TEST(In4ImportGeometry, NeighbourTextParts) {
    // The lengths probe the limits of the parts: the middle one holds at most 50 characters and
    // the last one 100.
    const QString fifty = u("д").repeated(50), fortyNine = u("д").repeated(49),
                  hundred = u("а").repeated(100);
    // The parts are joined again with one space between them. Two spaces after "Мельник" thus
    // stand for an empty middle part, and what follows is the last one. After fifty letters one
    // space is the joint and the second stays at the head of the last part. With 49 letters the
    // break falls on the space, and of the 103 characters left the final "ббб" is cut.
    struct Case {
        QString whole, first;
        In4::NeighbourText parts;
    } cases[] = {
        {u("Коваленко"), u("Коваленко"), {u("Коваленко"), {}, {}}},
        {u("Коваленко сад"), u("Коваленко"), {u("Коваленко"), u("сад"), {}}},
        {u("Коваленко сад вул. Садова, 12"), u("Коваленко"), {u("Коваленко"), u("сад вул. Садова, 12"), {}}},
        {u("Мельник  пров. Тихий"), u("Мельник"), {u("Мельник"), {}, u("пров. Тихий")}},
        {u("М ") + fifty + u("  вул. Садова"), u("М"), {u("М"), fifty, u(" вул. Садова")}},
        {u("М ") + fortyNine + u(" ") + hundred + u("ббб"), u("М"), {u("М"), fortyNine, hundred}},
    };
    // The three parts are compared one at a time, so a failure shows which of them took the wrong
    // share of the text.
    for (const Case& c : cases) {
        const In4::NeighbourText got = In4::SplitNeighbourText(c.whole, c.first);
        EXPECT_EQ(got.Opismej, c.parts.Opismej) << c.whole.toStdString();
        EXPECT_EQ(got.OpisDel, c.parts.OpisDel) << c.whole.toStdString();
        EXPECT_EQ(got.OpisAdr, c.parts.OpisAdr) << c.whole.toStdString();
    }
}

VLM_BOTH_BACKENDS(In4Import, ContourLandUsesAndNeighbours, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    // Just the kind 001.01 is known to the register, so the land uses given as 009 must end
    // without one.
    m.run("Insert Into TypeLand (ID_TypeLand, Number, Name) Values (7, '001.01', ?)", {u("рілля")});
    Files files;
    // One file carries the boundary and the three kinds of block that hang on it. The order
    // matters: the blocks belong to the parcel whose SR section stands before them.
    const QString text = geometryFile(
        "0010001",
        landUse(1, "4810136901:01:001:0001:1", "001.01", square(100, 10, 1)) +
            landUse(2, "2", "009", square(120, 10, 6)) +
            landUse(3, "4810136901:01:001:0099:3", "009", square(140, 5, 16)) +
            // An encumbered part without its type: no land use, and no servitude either.
            u("# Сервитуты 1 (1)\nCL,\nCI=1,\nLC=\"1\",\nLM=\"-,П,Д,-,-,-,-\",\nAL=100.00,\nPL=40.00,\n"
              "ML=0.00,\n") +
            square(130, 10, 11) +
            // A description at a boundary point named first.
            u("# Смежество 1\nNB,\nNM=\"Петренко\",\n") + pointLine(1, "3", "150.000", "150.000") +
            pointLine(2, "4", "100.000", "150.000", false) +
            // A letter with its place, then the boundary point.
            u("# Смежество 2\nNB,\nNM=\"Іваненко\",\n") + pointLine(1, "А", "97.000", "101.000") +
            pointLine(2, "1", "100.000", "100.000") + pointLine(3, "2", "150.000", "100.000", false));
    const In4::FileResult r = import(files.add(text));
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    // The part without a type gives the single finding, under its LM code, and no servitude. The
    // land kind 009, though not found, is not reported.
    ASSERT_EQ(r.Findings.size(), 1) << r.Report().toStdString();
    EXPECT_EQ(r.Findings[0].Code, u("LM"));
    EXPECT_EQ(count(m, "Servitut"), 0);
    const int parcel = m.value("Select ID_Object From Object").toInt();

    // The boundary: one contour in layer 0, its ring closed by the reader.
    EXPECT_EQ(rowsOf(m, "Select ID_Layer, Area, Perimetr From Polygon"), QStringList{u("0|2500|200")});
    EXPECT_EQ(rowsOf(m, "Select SortNumber, Number, Name, X, Y From Point Order By SortNumber"),
              (QStringList{u("1|1|1|100|100"), u("2|2|2|150|100"), u("3|3|3|150|150"), u("4|4|4|100|150"),
                           u("5|1|1|100|100")}));
    EXPECT_DOUBLE_EQ(m.value("Select Area From Object").toDouble(), 2500);
    EXPECT_EQ(count(m, "ObjShp"), 1);

    // Land uses: of a cadastral LC what follows the parcel's own number is
    // kept, another parcel's number whole; a plain LC not. The land kind is
    // found by its number.
    EXPECT_EQ(rowsOf(m, "Select Name, IKN, ID_TypeLand, Area, Perimetr From Land Order By Name"),
              (QStringList{u("1|1|7|1000|140"), u("2|null|null|1000|140"),
                           u("3|4810136901:01:001:0099:3|null|1000|140")}));
    EXPECT_EQ(rowsOf(m,
                     "Select L.Name, P.SortNumber, P.Number, P.X From Land L, LandPoint P Where P.ID_Land = "
                     "L.ID_Land And P.SortNumber In (1, 5) Order By L.Name, P.SortNumber"),
              (QStringList{u("1|1|1|100"), u("1|5|1|100"), u("2|1|6|120"), u("2|5|6|120"), u("3|1|16|140"),
                           u("3|5|16|140")}));
    // Three rings of four points, each closed by a fifth row.
    EXPECT_EQ(count(m, "LandPoint"), 15);

    // Neighbours: a description at point 3; a letter and its direction at point 1.
    const QStringList vectors =
        rowsOf(m, "Select P.Name, V.Opismej, V.Litera, P.Litera From Point P, Vector V Where V.ID_Point = "
                  "P.ID_Point Order By P.Name");
    EXPECT_EQ(vectors, (QStringList{u("1|Іваненко|А|А"), u("3|Петренко|А|А")}));
    // The stored angle is relative: the direction from the point to its letter, less the point's
    // own two angles. It is therefore checked from the values stored beside it and not against a
    // fixed number.
    const QStringList angles =
        rowsOf(m, "Select P.CutIn, P.DCut, V.Gradus From Point P, Vector V Where V.ID_Point = P.ID_Point And "
                  "P.Name = '1'")
            .value(0)
            .split(u("|"));
    ASSERT_EQ(angles.size(), 3);
    // The same sum is made here from the boundary point 100, 100 to the letter at 97, 101.
    double want =
        VlmFunctions::DirectionAngle(100, 100, 97, 101) - (angles[0].toDouble() + angles[1].toDouble());
    // The difference can leave the circle on either side, so it is brought back into 0 to 360
    // before comparing.
    if (want > 360)
        want -= 360;
    if (want < 0)
        want += 360;
    EXPECT_NEAR(angles[2].toDouble(), want, 1e-9);
    // The list has to stand on the imported parcel when the import is done.
    EXPECT_EQ(parcel, DM1->QbObject->fieldByName(u("ID_Object")).AsInteger());
}

// Lettered blocks at one boundary point: the first takes over the
// description an unlettered block put there; a second letter is added beside
// the first one, and the same letter again edits its own description.
VLM_BOTH_BACKENDS(In4Import, LettersAtOnePoint, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    Files files;
    // Each lettered block begins at the letter's place and then runs from point 1 to point 2, so
    // all of them meet at the same boundary point. The letter's x is a parameter to set А and Б
    // apart.
    const auto lettered = [](int n, const char* nm, const char* letter, const char* x) {
        return QStringLiteral("# Смежество %1\nNB,\nNM=\"%2\",\n").arg(n).arg(u(nm)) +
               pointLine(1, letter, u(x), u("101.000")) + pointLine(2, "1", u("100.000"), u("100.000")) +
               pointLine(3, "2", u("150.000"), u("100.000"), false);
    };
    // Петренко is put at point 1 first, without a letter. Іваненко with А then takes that row
    // over, Коваленко with Б gets a second row, and the last block, again with Б, changes that row
    // to "Коваленко сад". Four blocks leave two rows.
    const QString text = geometryFile(
        "0010001",
        u("# Смежество 1\nNB,\nNM=\"Петренко\",\n") + pointLine(1, "1", u("100.000"), u("100.000")) +
            pointLine(2, "2", u("150.000"), u("100.000"), false) + lettered(2, "Іваненко", "А", "97.000") +
            lettered(3, "Коваленко", "Б", "96.000") + lettered(4, "Коваленко сад", "Б", "96.000"));
    const In4::FileResult r = import(files.add(text));
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    // Ordering by key shows the rows in the order they were added, so А, which took over the
    // earliest row, must come first.
    EXPECT_EQ(rowsOf(m, "Select P.Name, V.Litera, V.Opismej From Point P, Vector V Where V.ID_Point = "
                        "P.ID_Point Order By V.ID_Vector"),
              (QStringList{u("1|А|Іваненко"), u("1|Б|Коваленко сад")}));
}

VLM_BOTH_BACKENDS(In4Import, LandUsesNeedAnAcceptedParcel, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbOk);
    Files files;
    // One land use, placed before the parcel in the first file and after it in the second.
    const QString lone = landUse(1, "1", "", square(0, 10, 1));
    // Before any parcel of the file.
    import(files.add(lone + geometryFile("0010001", QString())));
    // A land use with no parcel above it has no owner. It is passed over, and the parcel that
    // follows is not given it.
    EXPECT_EQ(count(m, "Land"), 0);
    // After the parcel refused as a duplicate.
    const In4::FileResult r = import(files.add(geometryFile("0010001", lone)));
    // The second file repeats the stored number without the right to duplicates, so its parcel is
    // refused. The block after it must not be attached to the parcel of that number already in the
    // register, nor to any other; the one polygon is from the first import.
    EXPECT_EQ(r.Refused, 1);
    EXPECT_EQ(count(m, "Land"), 0);
    EXPECT_EQ(count(m, "LandPoint"), 0);
    EXPECT_EQ(count(m, "Polygon"), 1);
}

// The same file is imported twice with Yes to the overwrite question. The counts after the second
// import must equal those of a single one: the old contour, neighbour and land use are replaced,
// not joined by new ones.
VLM_BOTH_BACKENDS(In4Import, OverwriteReplacesTheGeometry, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    Files files;
    const QString text = geometryFile("0010001", landUse(1, "1", "", square(0, 10, 1)) +
                                                     u("# Смежество 1\nNB,\nNM=\"Петренко\",\n") +
                                                     pointLine(1, "3", "150.000", "150.000", false));
    ASSERT_TRUE(import(files.add(text)).Error.isEmpty());
    // The list is read again so that the import can find the parcel just stored and offer it.
    DM1->QbObject->refresh();
    // With right 42 the stored parcel is offered for overwriting.
    DM1->AllowDuplicateIkn = true;
    prompt.answerAll(MbYes);
    const In4::FileResult r = import(files.add(text));
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Written, 1);
    EXPECT_EQ(count(m, "Object"), 1);
    EXPECT_EQ(count(m, "Polygon"), 1);
    // Four corners and the closing row; a land use has the same five below.
    EXPECT_EQ(count(m, "Point"), 5);
    EXPECT_EQ(count(m, "Vector"), 1);
    EXPECT_EQ(count(m, "Land"), 1);
    EXPECT_EQ(count(m, "LandPoint"), 5);

    // A failure part way leaves every geometry table as it was.
    const QString tables[] = {u("Polygon"), u("Point"), u("Vector"), u("Land"), u("LandPoint")};
    // Whole rows are compared, keys included, so rows deleted and written again under new keys
    // would count as a change. Equal counts alone would not show that.
    auto snapshot = [&] {
        QStringList all;
        for (const QString& t : tables)
            all << t + u(": ") + rowsOf(m, u("Select * From ") + t).join(u("; "));
        return all;
    };
    const QStringList before = snapshot();
    // Just the third vertex of a land use is refused, so the failure comes when the overwrite is
    // well under way and there is something to roll back.
    refuseInsert(m, u("LandPoint"), u("NEW.SortNumber = 3"));
    const In4::FileResult failed = import(files.add(text));
    EXPECT_FALSE(failed.Error.isEmpty());
    EXPECT_EQ(snapshot(), before);
    // The datasets show the geometry as it is.
    EXPECT_EQ(DM1->TbPlan->state(), Dataset::State::Browse);
    // At most one row may be shown, because the parcel has one land use and one contour; a row
    // left from the failed import would make two.
    EXPECT_LE(DM1->TbPlan->recordCount(), 1);
    EXPECT_LE(DM1->TbPolygon->recordCount(), 1);

    // Without right 22 the run writes nothing.
    DM1->CanEditPoints = false;
    GreedGauges gauges;
    // The missing right is raised as an exception for the run as a whole, not returned as the
    // result of a file. ADD_FAILURE catches the case that nothing is thrown.
    try {
        In4::ImportFiles(*DM1, *DM2, {files.add(geometryFile("0010009", QString()))}, {}, gauges);
        ADD_FAILURE() << "imported without right 22";
    } catch (const VlmError& e) {
        EXPECT_EQ(e.message(), u("Нет прав на изменение координат и контуров"));
    }
    EXPECT_EQ(count(m, "Object"), 1);
    // The right is given back, as the flag belongs to the module and not to this run.
    DM1->CanEditPoints = true;
}

namespace {
// The parts of a written file a round trip must keep: the point lines of BL
// and SR, the land-use blocks and the neighbour blocks, with every point
// number replaced by its place in the order of first appearance.
QStringList geometryOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QStringList lines = CodePage::fromCp1251(f.readAll()).split(u("\r\n"));
    QStringList kept;
    // One map serves the whole file, so a point named in the boundary and again in a neighbour
    // block gets the same place in both.
    QHash<QString, int> numbers;
    QString section = u("BL");
    // Digits only: letters such as А are part of what must be kept and are not renumbered.
    static const QRegularExpression np(u("NP=\"([0-9]+)\""));
    for (QString line : lines) {
        if (line.startsWith(u("# Угодие")))
            section = u("CL");
        else if (line.startsWith(u("# Сервитуты")))
            section = u("part");
        else if (line.startsWith(u("# Смежество")))
            section = u("NB");
        if (section == u("part") || (section == u("BL") && !line.startsWith(u("N="))))
            continue;
        const QRegularExpressionMatch m = np.match(line);
        if (m.hasMatch()) {
            // The numbers 17, 18, 17 become 1, 2, 1. A point used twice stays recognisable as the
            // same one, while a mere renumbering by the import makes no difference.
            if (!numbers.contains(m.captured(1)))
                numbers.insert(m.captured(1), int(numbers.size()) + 1);
            line.replace(m.capturedStart(1), m.capturedLength(1),
                         QString::number(numbers.value(m.captured(1))));
        }
        kept << line;
    }
    return kept;
}
} // namespace

// A register's parcel with two land uses, letters А and Б and a servitude
// part, written, read into an empty register and written again.
VLM_BOTH_BACKENDS(In4Import, GeometryRoundTrip, DbKind kind) {
    // The trip is made with and without the letters' places in the file. Both must bring back the
    // same letters and descriptions; just the first can bring back the angles. Each pass has its
    // own source and target register.
    for (bool arrows : {true, false}) {
        SCOPED_TRACE(arrows ? "arrows" : "no arrows");
        auto source = In4Db::open(kind);
        In4Db& s = *source;
        s.exec("Update Point Set Number = 1 Where ID_Point = ?", {s.points[4]});
        s.exec("Insert Into TypeLand (ID_TypeLand, Number, Name) Values (7, '001.01', ?)", {u("рілля")});
        s.neighbour({.ID_Point = s.points[0], .Litera = u("А"), .Opismej = u("Іваненко"), .Gradus = 30.0});
        s.neighbour({.ID_Point = s.points[2], .Litera = u("Б"), .Opismej = u("Сидоренко"), .Gradus = 200.0});
        // Two land uses, one with a known kind and one without, so that the empty kind is carried
        // through the file as well.
        s.plan({.ID_Object = s.parcel, .Name = u("а"), .ID_TypeLand = 7, .Area = 1000.0, .Perimetr = 130.0},
               {{1, 5400000, 1300000}, {2, 5400020, 1300000}, {3, 5400020, 1300020}, {4, 5400000, 1300000}});
        s.plan({.ID_Object = s.parcel, .Name = u("б"), .Area = 1500.0}, {{1, 5400030, 1300030},
                                                                         {2, 5400050, 1300030},
                                                                         {3, 5400050, 1300050},
                                                                         {4, 5400030, 1300050},
                                                                         {5, 5400030, 1300030}});
        // The servitude is stored without a type on purpose: the import must report it and leave
        // it out, and geometryOf passes over its block in both files.
        const int part = s.servitude({.ID_Object = s.parcel, .DateFirst = s.date(2002, 1, 1), .Area = 500.0});
        s.RegisterBuilder::points(VertexTable::Servitude(), part,
                                  {{1, 5400000, 1300000}, {2, 5400010, 1300000}, {3, 5400010, 1300010}});
        // The import recalculates the contour it stores, so the source is recalculated too before
        // it is written; otherwise the two registers would not start from like values.
        Geometry::Db::RecalcContours(s.conn, s.parcel, Geometry::Db::RecalcSettingsFromSettings());
        In4::WriterOptions o = s.options();
        o.Boundaries = 0;
        o.Arrows = arrows;
        QTemporaryDir dir;
        const QString first = dir.filePath(u("a.In4"));
        {
            In4::ParcelReader reader(s.conn);
            In4::WriteIn4File(reader, first, s.parcel, 0, o);
        }
        QStringList marks;
        {
            // Letters, descriptions and angles are read in the order of the boundary points, since
            // the keys of the two registers cannot be compared.
            QSqlQuery q =
                TestDb::runOn(s.conn, "Select V.Litera, V.Opismej, V.Gradus From Point P, Vector V Where "
                                      "V.ID_Point = P.ID_Point Order By P.SortNumber");
            while (q.next())
                marks << q.value(0).toString() + u("|") + q.value(1).toString() + u("|") +
                             q.value(2).toString();
        }

        Modules m(kind);
        startEmpty(m);
        ScriptedPrompt prompt;
        // The target needs the same kind of land under the same number, or the first land use
        // would lose its kind on the way.
        m.run("Insert Into TypeLand (ID_TypeLand, Number, Name) Values (7, '001.01', ?)", {u("рілля")});
        // The list of letters is replaced so that it begins with А and Б, the two the source uses.
        // The pass without arrows still expects these letters.
        m.run("Delete From TypeLitera");
        for (const char* l : {"А", "Б", "В"})
            m.run("Insert Into TypeLitera (Litera) Values (?)", {u(l)});
        m.run("Insert Into TypeDec (ID_TypeDec, Name, NameSmall1, NameSmall2) Values (1, ?, ?, ?)",
              {u("Рішення"), u("Р"), u("РР")});
        const In4::FileResult r = import(first);
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        // The servitude part has no type.
        ASSERT_EQ(r.Findings.size(), 1) << r.Report().toStdString();
        EXPECT_EQ(r.Findings[0].Code, u("LM"));
        EXPECT_EQ(count(m, "Land"), 2);
        const QString second = dir.filePath(u("b.In4"));
        {
            In4::ParcelReader reader(m.conn());
            In4::WriteIn4File(reader, second, m.value("Select ID_Object From Object").toInt(), 0, o);
        }
        EXPECT_EQ(geometryOf(second), geometryOf(first));
        for (const QString& path : {first, second}) {
            QProcess lint;
            // Both files are also put through a separate script, which has to end with code 0. It
            // needs python3 on the path: if it cannot start, or takes longer than 30 seconds,
            // waitForFinished returns false and the test stops.
            lint.start(u("python3"), {QStringLiteral(VLM_TEST_DATA "/../in4lint.py"), path});
            ASSERT_TRUE(lint.waitForFinished(30000));
            EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardOutput().toStdString();
        }

        const QStringList back =
            rowsOf(m, "Select V.Litera, V.Opismej, V.Gradus From Point P, Vector V Where "
                      "V.ID_Point = P.ID_Point Order By P.SortNumber");
        // The sizes are asserted before the loop because it reads both lists by the same index.
        ASSERT_EQ(back.size(), 2);
        ASSERT_EQ(marks.size(), 2);
        for (qsizetype i = 0; i < back.size(); ++i) {
            const QStringList got = back[i].split(u("|")), want = marks[i].split(u("|"));
            EXPECT_EQ(got.mid(0, 2), want.mid(0, 2));
            if (arrows) {
                // The angle is worked out again from the place written in the file, whose decimals
                // are limited, so a small difference is allowed.
                EXPECT_NEAR(got[2].toDouble(), want[2].toDouble(), 0.02);
            }
        }
    }
}

// A point that cannot be read (NaN, an infinity, an exponent form, one
// coordinate without the other) or a file cut in the middle of a point list
// leaves its parcel out with a finding;
// the file's other parcels are stored, their vertices written a chunk at a
// time with the names and heights the rows give (none where they give none).
VLM_BOTH_BACKENDS(In4Import, PointsThatCannotBeReadLeaveTheirParcelOut, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    DM1->VertexChunkRows = 2; // several chunks for a ring of five
    const QString head =
        QStringLiteral("BL,\nDS=\"%1\",\nSD=\"01\",\nSZ=\"кв.м.\",\n").arg(QLatin1String(kDs));
    // A triangle of 50 m², its second point as the case gives it.
    const auto parcel = [](const QString& sc, const QString& second) {
        // The second row is the case's own; the others are fixed. Point 1 returns on the fourth
        // row with its name, which closes the ring. The third row has no name and no height, and
        // the comma after the second is added here, so a case must not end with one.
        return u("SR,\nSC=\"") + sc + u("\",AD=\"a,1\",\nN=1,NP=\"1\",X=100.0,Y=100.0,H=1.5,\nN=2,") +
               second + u(",\nN=3,X=110.0,Y=110.0,\nN=4,NP=\"1\",X=100.0,Y=100.0,H=1.5\n");
    };
    // The code is the coordinate the finding must name: the one that cannot be read or, if it is
    // absent or empty, the missing one. 1e308 fits a double but is still refused for its exponent
    // form.
    const struct {
        const char* label;
        QString second;
        const char* code;
    } cases[] = {
        {"X=nan", u("NP=\"2\",X=nan,Y=100.0"), "X"},         {"Y=inf", u("NP=\"2\",X=110.0,Y=inf"), "Y"},
        {"X=1e308", u("NP=\"2\",X=1e308,Y=100.0"), "X"},     {"X and no Y", u("NP=\"2\",X=110.0"), "Y"},
        {"X and an empty Y", u("NP=\"2\",X=110.0,Y="), "Y"}, {"Y and no X", u("NP=\"2\",Y=100.0"), "X"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ++n;
        // The case number fills the last digit, so a file never repeats a number stored by an
        // earlier one. This holds up to nine cases: a second digit would make SC longer than
        // seven.
        const QString good = u("4810136901:01:001:000%1").arg(n), bad = u("4810136901:01:002:000%1").arg(n);
        const In4::FileResult r =
            import(files.add(head + parcel(u("001000%1").arg(n), u("NP=\"2\",X=110.0,Y=100.0")) +
                             parcel(u("002000%1").arg(n), c.second)));
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_EQ(r.Parcels, 2);
        // An unreadable point costs its own parcel alone. It is counted as Faulty, not as Refused,
        // and the file has no Error, so it is committed.
        EXPECT_EQ(r.Written, 1);
        EXPECT_EQ(r.Faulty, 1);
        ASSERT_EQ(r.Findings.size(), 1);
        EXPECT_EQ(r.Findings[0].Line, 14);
        EXPECT_EQ(r.Findings[0].Code, u(c.code));
        EXPECT_TRUE(r.Report().startsWith(u("Строка 14, код ") + u(c.code) + u(": ")))
            << r.Report().toStdString();
        EXPECT_EQ(countIkn(m, bad), 0);
        EXPECT_TRUE(
            In4::RunSummary({r}, 1).contains(u("Пропущено участков с точками, которые не читаются: 1")));
        const QVariant id = column(m, "ID_Object", good);
        // Half of 10 by 10: the good parcel keeps its whole triangle with a faulty one after it in
        // the same file.
        EXPECT_DOUBLE_EQ(m.value("Select Area From Polygon Where ID_Object = ?", {id}).toDouble(), 50);
    }
    // The stored vertices: names and heights where the rows give them.
    const In4::FileResult r = import(files.add(head + parcel(u("0030001"), u("X=110.0,Y=100.0"))));
    ASSERT_EQ(r.Written, 1) << r.Report().toStdString();
    QSqlQuery q(m.conn().database());
    q.prepare(QStringLiteral("Select P.Name, P.Number, P.X, P.Y, P.Z From Point P, Polygon L, Object O Where "
                             "P.ID_Polygon = L.ID_Polygon And L.ID_Object = O.ID_Object And O.IKN = ? "
                             "Order By P.SortNumber"));
    q.addBindValue(u("4810136901:01:003:0001"));
    ASSERT_TRUE(q.exec());
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(q.value(0).isNull() ? u("-") : q.value(0).toString())
                    .arg(q.value(1).toDouble())
                    .arg(q.value(2).toDouble())
                    .arg(q.value(3).toDouble())
                    .arg(q.value(4).isNull() ? u("-") : q.value(4).toString());
    // Unnamed vertices keep an empty name but are numbered 2 and 3 after point 1. A height that is
    // not given is NULL and not 0. The order by SortNumber holds across the chunks of two rows.
    EXPECT_EQ(rows, (QStringList{u("1|1|100|100|1.5"), u("-|2|110|100|-"), u("-|3|110|110|-"),
                                 u("1|1|100|100|1.5")}));

    // A file cut in the middle of its point list stores nothing of the parcel.
    QString cut = head + parcel(u("0040001"), u("NP=\"2\",X=110.0,Y=100.0"));
    // The list now ends with its third row, whose comma announces another one. A complete list
    // ends without it, which is how the two differ.
    cut.truncate(cut.indexOf(u("N=4,")));
    const In4::FileResult half = import(files.add(cut));
    // A file whose only parcel is left out gives remarks and no error.
    EXPECT_EQ(half.Written, 0);
    EXPECT_EQ(half.Faulty, 1);
    EXPECT_EQ(half.Summary(), u("Замечания"));
    EXPECT_TRUE(half.Report().contains(u("обрывается посреди списка точек"))) << half.Report().toStdString();
    EXPECT_EQ(countIkn(m, u("4810136901:01:004:0001")), 0);
    // The module outlives this test's files, so the small chunk is not left in force.
    DM1->VertexChunkRows = 2000;
}

// A list cut inside a ring (a row without X and Y with points after it, or
// leaving its ring fewer than three places) and a point name too large to
// number the unnamed vertices after it: a finding of that line, the parcel
// left out and counted; the file's other parcel is stored.
VLM_BOTH_BACKENDS(In4Import, AListCutInsideARingLeavesItsParcelOut, DbKind kind) {
    Modules m(kind);
    startEmpty(m);
    ScriptedPrompt prompt;
    prompt.answerAll(MbNo);
    Files files;
    const QString head =
        QStringLiteral("BL,\nDS=\"%1\",\nSD=\"01\",\nSZ=\"кв.м.\",\n").arg(QLatin1String(kDs));
    // Lines 5 to 10: a triangle of 50 m²; the second parcel's rows from line 13.
    const QString good =
        u("SR,\nSC=\"001000%1\",AD=\"a,1\",\nN=1,NP=\"1\",X=100.0,Y=100.0,\n"
          "N=2,NP=\"2\",X=110.0,Y=100.0,\nN=3,X=110.0,Y=110.0,\nN=4,NP=\"1\",X=100.0,Y=100.0\n");
    const struct {
        const char* label;
        QString rows;
        int line;
        const char* code;
        const char* text;
    } cases[] = {
        {"rows after the empty one",
         u("N=1,NP=\"1\",X=100.0,Y=100.0,\nN=2,NP=\"2\",X=110.0,Y=100.0,\nN=3,NP=\"3\",\n"
           "N=4,NP=\"4\",X=110.0,Y=110.0,\nN=5,NP=\"1\",X=100.0,Y=100.0\n"),
         15, "", "нет координат X и Y, а за строкой следуют точки"},
        {"too few points", u("N=1,NP=\"1\",X=100.0,Y=100.0,\nN=2,NP=\"2\",X=110.0,Y=100.0,\nN=3,NP=\"3\"\n"),
         15, "", "нет координат X и Y, в контуре меньше трёх точек"},
        {"a huge point name",
         u("N=1,NP=\"1\",X=100.0,Y=100.0,\nN=2,NP=\"") + QString(116, QLatin1Char('9')) +
             u("\",X=110.0,Y=100.0,\nN=3,X=110.0,Y=110.0,\nN=4,NP=\"1\",X=100.0,Y=100.0\n"),
         14, "NP", "слишком велик"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ++n;
        const QString stored = u("4810136901:01:001:000%1").arg(n), bad = u("4810136901:01:002:000%1").arg(n);
        const In4::FileResult r =
            import(files.add(head + good.arg(n) + u("SR,\nSC=\"002000%1\",AD=\"b,2\",\n").arg(n) + c.rows));
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_EQ(r.Parcels, 2);
        EXPECT_EQ(r.Written, 1);
        EXPECT_EQ(r.Faulty, 1);
        ASSERT_EQ(r.Findings.size(), 1) << r.Report().toStdString();
        EXPECT_EQ(r.Findings[0].Line, c.line);
        // A row with neither coordinate has no single code to blame, so the finding names just its
        // line; the oversized name is reported under NP.
        EXPECT_EQ(r.Findings[0].Code, u(c.code));
        EXPECT_TRUE(r.Findings[0].Text.contains(u(c.text))) << r.Report().toStdString();
        EXPECT_TRUE(r.Report().startsWith(u("Строка %1").arg(c.line))) << r.Report().toStdString();
        // The summary tells this file from a failed one: it was imported, and there are remarks.
        EXPECT_EQ(r.Summary(), u("Импортирован, есть замечания"));
        EXPECT_EQ(countIkn(m, bad), 0);
        EXPECT_TRUE(
            In4::RunSummary({r}, 1).contains(u("Пропущено участков с точками, которые не читаются: 1")));
        const QVariant id = column(m, "ID_Object", stored);
        EXPECT_DOUBLE_EQ(m.value("Select Area From Polygon Where ID_Object = ?", {id}).toDouble(), 50);
    }
}
