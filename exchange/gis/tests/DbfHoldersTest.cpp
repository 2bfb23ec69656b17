// The dBASE list of holders of the marked parcels: its path, its template
// and its records, per column in the code page the receiving program reads.
#include "exchange/gis/DbfHolders.h"
#include "common/GreedGauges.h"
#include "exchange/tests/ExchangeDb.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"
#include "platform/system/DbaseTable.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// A file that cannot be opened gives empty bytes, so a missing file shows up as a failed
// comparison with the expected content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Opening for writing truncates what was there. ASSERT_TRUE leaves only this helper, so after a
// failure the calling test still goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Only VlmError is turned into text; another exception escapes and fails the test. The marker for
// no error keeps a missing refusal from passing as an empty message.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
} // namespace

// The typed name is trimmed and gets .DBF unless it already ends in that extension in some letter
// case: "/w/list.dbf.txt" ends in .txt and so becomes "/w/list.dbf.txt.DBF".
TEST(DbfHolders, OutputPathAndTemplate) {
    const std::pair<const char*, const char*> paths[] = {
        {"/w/DBdata/list", "/w/DBdata/list.DBF"},
        {" /w/list.dbf ", "/w/list.dbf"},
        {"/w/List.Dbf", "/w/List.Dbf"},
        {"/w/list.dbf.txt", "/w/list.dbf.txt.DBF"},
    };
    for (const auto& [typed, path] : paths)
        EXPECT_EQ(DbfHolders::OutputPath(u(typed)), u(path));
    // The code page file copies the letter case of the table's extension, DBF to CPG and Dbf to
    // Cpg, which matters where file names are case-sensitive.
    EXPECT_EQ(DbfHolders::CpgPath(u("/w/list.DBF")), u("/w/list.CPG"));
    EXPECT_EQ(DbfHolders::CpgPath(u("/w/list.Dbf")), u("/w/list.Cpg"));

    QTemporaryDir work, forms;
    // With both folders empty no template is found, and the empty path is a valid answer: passed
    // to StartTable it yields the built-in table checked next.
    EXPECT_EQ(DbfHolders::FindTemplate(work.path(), forms.path()), QString());
    const QByteArray built = DbfHolders::StartTable(QString());
    const DbaseTable table = DbaseTable::Parse(built, QStringLiteral("t.dbf"));
    QStringList names;
    for (const DbaseField& f : table.Fields)
        names << f.Name + QLatin1Char(' ') + QString::number(f.Width);
    EXPECT_EQ(names.join(QLatin1Char(',')),
              u("HOUSE 40,FAMILY 100,ADR_HOUSE 40,CUT 10,AREA_BTI 40,AREA 40,PRAVO 40,DEC_DATE 8,"
                "DEC_NUMBER 10,AKT_NUM 8,SUBFAMILY 100,DEC_NAME 254,AKT_NAME 8"));
    // Byte 29 of a dBASE header is the code page mark. The twelve-field template further down is
    // made with the same value.
    EXPECT_EQ(quint8(built[29]), 0x65);

    // The forms folder's template, then the working folder's.
    const QString inForms = forms.filePath(QStringLiteral("ExpToDbf.Dbf"));
    writeFile(inForms, built);
    // The trailing blanks on the forms folder must not spoil the lookup. The working folder is
    // still empty here, so the search falls through to the forms folder.
    EXPECT_EQ(DbfHolders::FindTemplate(work.path(), forms.path() + QStringLiteral("  ")), inForms);
    const QString inWork = work.filePath(QStringLiteral("ExpToDbf.Dbf"));
    QList<DbaseField> twelve = table.Fields.mid(0, 12);
    // One field short on purpose. FindTemplate goes by place and name and still prefers this file
    // to the sound one in the forms folder; StartTable is what refuses it, with a message naming
    // the 13 columns needed.
    writeFile(inWork, DbaseEmptyTable(twelve, QDate(2004, 1, 1), 0x65));
    EXPECT_EQ(DbfHolders::FindTemplate(work.path(), forms.path()), inWork);
    EXPECT_TRUE(errorOf([&] { DbfHolders::StartTable(inWork); }).contains(QStringLiteral("13")));
}

// Three parcels cover three cases: a person with a share, a decision and an act; a parcel with no
// holder; and a firm with an act but no decision. The decision's name carries letters and quotes
// that 866 lacks, so the replacement rules are exercised too.
VLM_BOTH_BACKENDS(DbfHolders, RecordsByPositionInTheirCodePages, ExchangeDb& t) {
    const int people =
        t.person({.Family = u("Іваненко"), .Family2 = u("Іваненку"), .Address = u("с. Прибужжя")});
    const int firm =
        t.firm({.Name_Who = u("ТОВ Колос"), .Name_Towhom = u("ТОВ Колосу"), .Address = u("м. Київ")});
    const int decision = t.decision(
        {.Name = u("Рішення «Ґрунти» сесії №5"), .Dec_Date = t.date(2004, 3, 5), .Dec_Num = u("5")});
    const int p1 = t.addParcel(u("1"), u("вул. Шевченка, 1"), {}, true, 1234.5);
    t.set("Object", "Area_BTI", 1200.25, "ID_Object", p1);
    const int u1 = t.holder({.ID_Object = p1,
                             .ID_Type = 0,
                             .ID_TypeOwner = 1,
                             .ID_People = people,
                             .NameUser = u("Іваненко І."),
                             .Part = u("1/2"),
                             .DateFirst = t.date(2004, 1, 1),
                             .ID_Decision = decision});
    // A later holder is not the one written.
    t.holder({.ID_Object = p1, .ID_Type = 0, .NameUser = u("Другий"), .DateFirst = t.date(2005, 1, 1)});
    // The act is linked to the holder and the parcel together. Its legal type picks the title: 1
    // gives "Право вл" and 2 gives "Право по", eight characters being what the AKT_NAME column
    // holds.
    t.act({.Blank_Num = u("ЯЯ1"), .ID_TypeLegal = 1, .Link = {u1, p1}});
    const int p2 = t.addParcel(u("2"), u("без власника"), {});
    const int p3 = t.addParcel(u("3"), u("поле"), {});
    const int u3 = t.holder({.ID_Object = p3,
                             .ID_Type = 0,
                             .ID_TypeOwner = 5,
                             .ID_Firm = firm,
                             .NameUser = u("ТОВ Колос"),
                             .DateFirst = t.date(2004, 1, 1)});
    t.act({.Blank_Num = u("ЯЯ2"), .ID_TypeLegal = 2, .Link = {u3, p3}});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.DBF"));
    // Something already lies at the target, so the export has to replace it; left in front of the
    // table these bytes would ruin the header.
    writeFile(path, "old");
    GreedGauges gauges;
    const DbfHolders::Result r =
        DbfHolders::Export(t.conn, {p1, p2, p3}, path, DbfHolders::StartTable({}), gauges);
    EXPECT_EQ(r.Records, 3);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("list.CPG"))), QByteArray("866"));
    const QByteArray bytes = readAll(path);
    // The same bytes are parsed under two code pages, so the test can tell which one the text was
    // really stored in, not merely that it reads back somehow.
    const DbaseTable oem = DbaseTable::Parse(bytes, path, DbaseCodePage::Cp866);
    const DbaseTable ansi = DbaseTable::Parse(bytes, path, DbaseCodePage::Cp1251);
    ASSERT_EQ(oem.Records.size(), 3);
    // Every column in 866. It has no "І": the Ukrainian letters go as Latin
    // "I" and "i", and what else it lacks ("Ґ", quotes) as "I".
    EXPECT_EQ(oem.Records[0],
              (QStringList{u("вул. Шевченка, 1"), u("Iваненко I."), u("с. Прибужжя"), u("1/2"), u("1200,25"),
                           u("1234,5"), u("власнiсть"), u("05.03.04"), u("5"), u("ЯЯ1"), u("Iваненку"),
                           u("Рiшення IIрунтиI сесiї №5"), u("Право вл")}));
    // Column 9 is AKT_NUM. Had it been written in 1251, this reading would give "ЯЯ1" back; the
    // difference proves the 866 bytes.
    EXPECT_NE(ansi.Records[0][9], u("ЯЯ1"));
    // A parcel without a holder still gets its row, so the record count equals the number of
    // parcels passed in. Only the address and the area are filled; the other eleven cells stay
    // empty.
    EXPECT_EQ(oem.Records[1],
              (QStringList{u("без власника"), QString(), QString(), QString(), QString(), u("2500"),
                           QString(), QString(), QString(), QString(), QString(), QString(), QString()}));
    // The expected address makes the same trip through 866, so the comparison holds whatever that
    // code page does to its letters.
    EXPECT_EQ(oem.Records[2][2], CodePage::fromCp866(CodePage::toCp866(u("м. Київ"))));
    EXPECT_EQ(oem.Records[2][6], u("користування"));
    // Column 10 takes the name from Name_Towhom, as the person's row took Family2, while the
    // nominative goes into column 1.
    EXPECT_EQ(oem.Records[2][10], u("ТОВ Колосу"));
    EXPECT_EQ(oem.Records[2][12], u("Право по"));

    // GDAL reads every column through the declared code page.
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    // The tool is optional: without ogrinfo this check is passed over and the test continues with
    // the next reader.
    if (!ogrinfo.isEmpty()) {
        QProcess gdal;
        gdal.start(ogrinfo, {QStringLiteral("-q"), QStringLiteral("-al"), path});
        ASSERT_TRUE(gdal.waitForFinished(60000));
        const QString shown = QString::fromUtf8(gdal.readAllStandardOutput());
        for (const char* line : {"AKT_NUM (String) = ЯЯ1", "DEC_NAME (String) = Рiшення IIрунтиI сесiї №5",
                                 "AKT_NAME (String) = Право вл", "FAMILY (String) = Iваненко I.",
                                 "AKT_NAME (String) = Право по"})
            EXPECT_TRUE(shown.contains(u(line))) << line << "\n" << shown.toStdString();
    }

    // An outside reader (python3-dbfread) finds the thirteen columns in order
    // and reads the 866 columns as written.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return;
    // None becomes an empty string so that blank cells compare equal to the empty QStrings of our
    // own reader. Exit code 3 is kept for a missing module; another non-zero code counts as a real
    // failure and prints the error output.
    const QString script =
        QStringLiteral("import json, sys\n"
                       "try:\n"
                       "    import dbfread\n"
                       "except ImportError:\n"
                       "    sys.exit(3)\n"
                       "t = dbfread.DBF(sys.argv[1], encoding='cp866', load=True)\n"
                       "rows = [['' if v is None else str(v) for v in r.values()] for r in t.records]\n"
                       "print(json.dumps({'fields': t.field_names, 'rows': rows}))\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(p.waitForFinished(60000));
    if (p.exitCode() == 3)
        return; // python3-dbfread is not installed
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QStringList fields;
    for (const QJsonValue& v : read.value(QStringLiteral("fields")).toArray())
        fields << v.toString();
    QStringList expectedFields;
    // The expected names come from the written file as our own parser sees it, so the two readers
    // are checked against each other, order included.
    for (const DbaseField& f : DbaseTable::Parse(bytes, path, DbaseCodePage::Cp866).Fields)
        expectedFields << f.Name;
    EXPECT_EQ(fields.size(), 13);
    EXPECT_EQ(fields, expectedFields);
    const QJsonArray rows = read.value(QStringLiteral("rows")).toArray();
    // Asserted before the loops, which index rows 0 to 2 directly.
    ASSERT_EQ(rows.size(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 13; ++c) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(r).arg(c).toStdString());
            EXPECT_EQ(rows[r].toArray()[c].toString(), oem.Records[r][c]);
        }
}
