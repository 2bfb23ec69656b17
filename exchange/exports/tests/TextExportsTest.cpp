// The parcel text exports: the value rules, the lines of each variant from
// records made by hand, and the files written from a small register on both
// back ends.
#include "exchange/exports/TextExports.h"
#include "common/GreedGauges.h"
#include "exchange/tests/ExchangeDb.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
using namespace TextExports;

// Checks the line's ending and cuts it off before splitting, so that the ending does not count as
// extra fields.
QStringList fieldsOf(const QString& line, const QString& separator, const QString& end) {
    EXPECT_TRUE(line.endsWith(end)) << line.toStdString();
    return line.left(line.size() - end.size()).split(separator);
}

// A vertex without z has no height at all, which the exports write differently from a height of 0.
Vertex vertex(double x, double y, std::optional<double> z = std::nullopt, double number = 1) {
    Vertex v;
    v.X = x;
    v.Y = y;
    v.Z = z;
    v.Number = number;
    return v;
}

// Without a last date the holder is open-ended: the default QDate is invalid and stands for no
// end.
Holder holder(int id, int type, QDate last = QDate()) {
    Holder h;
    h.ID_User = id;
    h.ID_Type = type;
    h.LastDate = last;
    h.NameUser = QStringLiteral("Holder %1").arg(id);
    h.Surveyor = QStringLiteral("NoName");
    return h;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Splitting an empty string would give one empty item, so an empty file is turned into an empty
// list explicitly. Text that is not empty has to end with a line break.
QStringList fileLines(const QString& path) {
    QString text = CodePage::fromCp1251(readAll(path));
    EXPECT_TRUE(text.isEmpty() || text.endsWith(QStringLiteral("\r\n")));
    text.chop(2);
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}
} // namespace

TEST(TextExports, CoordinateAndNumberRules) {
    // A shift takes 1000000 off both coordinates and writes two decimals: 301234.5 becomes
    // -698765.50 because X is large, though Y itself is small. Unshifted values use the display
    // format with its blanks removed, and its four obligatory digits turn 12 into 0012.000. With
    // shift 0 the size of X decides, with 1 nothing is shifted, and with -1 even 12 is.
    const struct {
        const char* what;
        int shift;
        double x, y;
        const char *tx, *ty;
    } coords[] = {
        {"no shift: display text without blanks", 1, 5432101.25, 301234.5, "5432101.250", "301234.500"},
        {"shift asked, X large: both shifted", 0, 1500000, 301234.5, "500000.00", "-698765.50"},
        {"tenths only", 0, 1500000.5, 1500000.125, "500000.50", "500000.12"},
        {"shift asked, both small: display texts", 0, 499999.5, 12, "499999.500", "0012.000"},
        {"no item chosen: always shifted", -1, 12, 13, "-999988.00", "-999987.00"},
    };
    for (const auto& c : coords) {
        SCOPED_TRACE(c.what);
        Options o;
        o.Shift = c.shift;
        const auto [x, y] = CoordTexts(c.x, c.y, o);
        EXPECT_EQ(x, u(c.tx));
        EXPECT_EQ(y, u(c.ty));
    }
    Options five;
    // The number of decimals follows the format given: five zeros after the point turn 1234.5 into
    // 1234.50000.
    five.CoordFormat = QStringLiteral("0 000.00000");
    EXPECT_EQ(CoordTexts(1234.5, 1, five).first, u("1234.50000"));

    // A missing height has two decimals and a real zero has three, so the two can be told apart in
    // the file.
    EXPECT_EQ(HeightText(std::nullopt), u("0.00"));
    EXPECT_EQ(HeightText(12.5), u("12.500"));
    EXPECT_EQ(HeightText(0), u("0.000"));
    EXPECT_EQ(HeightText(1234.5), u("1234.500"));
    // NumberText trims, turns the decimal comma into a point and gives 0 for an empty text.
    // PlainText trims too, but leaves one blank where nothing remains.
    EXPECT_EQ(NumberText(u(" 12,5 ")), u("12.5"));
    EXPECT_EQ(NumberText(QString()), u("0"));
    EXPECT_EQ(PlainText(u("  ")), u(" "));
    EXPECT_EQ(PlainText(u(" a b ")), u("a b"));

    // The number is taken apart fully when it has all four parts. With three parts just the first
    // is kept, and without a colon even that stays empty; the result has four items in every row.
    const struct {
        const char* ikn;
        QStringList parts;
    } iknCases[] = {
        {"4810100000:01:002:0003", {"4810100000", "01", "002", "0003"}},
        {"4810100000:01:002", {"4810100000", "", "", ""}},
        {"4810100000", {"", "", "", ""}},
        {"   ", {"", "", "", ""}},
    };
    for (const auto& c : iknCases)
        EXPECT_EQ(CadastralParts(u(c.ikn)), c.parts) << c.ikn;

    Options o;
    // 12345.678 square metres are 1.2345678 ha. A rounding of 2 gives 1.23 padded to four
    // decimals; 0 and 7 both fall back to five decimals, 1.23457.
    EXPECT_EQ(HectaresText(12345.678, 0, o), u("1.23457"));
    EXPECT_EQ(HectaresText(12345.678, 2, o), u("1.2300"));
    EXPECT_EQ(HectaresText(12345.678, 7, o), u("1.23457"));
    EXPECT_EQ(HectaresText(5, 0, o), u("0.00050")); // halves to even
}

TEST(TextExports, CurrentHolderAndPurposes) {
    const QDate today(2024, 6, 1);
    // The results below are indexes into these rows, not holder keys. The middle row has no end
    // date, yet its ID_Type of 1 keeps it from being chosen, even after the third row has ended.
    QVector<Holder> rows{holder(1, 0, QDate(2020, 1, 1)), holder(2, 1), holder(3, 2, today)};
    EXPECT_EQ(CurrentHolder(rows, today), 2); // a termination is never current
    rows[2].LastDate = today.addDays(-1);
    EXPECT_EQ(CurrentHolder(rows, today), 2); // none in force: the last
    // With no rows there is nothing to fall back on, and -1 says so.
    EXPECT_EQ(CurrentHolder({}, today), -1);

    // Codes compare whole: "1.1" after "11.1" is listed; equal codes once.
    ParcelRecord p;
    p.Holders = {holder(1, 0), holder(2, 2), holder(3, 2, today), holder(4, 0, today.addDays(1))};
    p.Holders[0].Purposes = {{u("11.1"), u("Рілля")}};
    p.Holders[1].Purposes = {{u("1.1"), u("Сад")}, {u("11.1"), u("Рілля")}};
    p.Holders[2].Purposes = {{u("2.1"), u("Ended today")}};
    p.Holders[3].Purposes = {{u("1.10"), u("Луки")}};
    // Purposes are gathered over the holders in their order. The code 11.1 comes up twice and is
    // listed once, and 1.1 is not taken for a part of it. The holder ending today no longer
    // contributes, the one ending tomorrow does.
    EXPECT_EQ(UsesTypeOfUser(p, 2, today), u("11.1 Рілля, 1.1 Сад, 1.10 Луки"));
    // Asking for a holder who has ended still gives the text that the others get; an unknown key
    // gives an empty one.
    EXPECT_EQ(UsesTypeOfUser(p, 3, today), UsesTypeOfUser(p, 1, today));
    EXPECT_EQ(UsesTypeOfUser(p, 99, today), QString());
}

TEST(TextExports, VariantLinesFromRecords) {
    Options o;
    o.Today = QDate(2024, 6, 1);
    ParcelRecord p;
    p.ID_Object = 7;
    p.IKN = u("4810100000:01:002:0003");
    p.Address = u("Ділянка № 12 ");
    p.AreaText = u("12345,678");
    p.Area = 12345.678;
    p.Contours = {Contour{u("3"), {vertex(5432101.25, 301234.5, 12.5), vertex(5432111, 301244)}}};

    // Without holder, soil group or document: the defaults.
    QStringList lines = Lines(p, 0, o);
    // Variant 0 writes one line per contour vertex, repeating the parcel's fields on each.
    ASSERT_EQ(lines.size(), 2);
    QStringList f = fieldsOf(lines[0], u(" # "), u(" #   #"));
    ASSERT_EQ(f.size(), 17);
    // The sixth field is what follows "№" in the address, trimmed to 12. Without a holder the
    // surveyor becomes NoName and the holder's name stays empty; the area text gets a decimal
    // point.
    EXPECT_EQ(f.mid(0, 9), (QStringList{u("3"), u("5432101.250"), u("301234.500"), u("12.500"), p.Address,
                                        u("12"), u("NoName"), QString(), u("12345.678")}));
    EXPECT_EQ(f[10], u(" "));
    EXPECT_EQ(f[15], u(" "));
    EXPECT_EQ(f[16], u(" "));
    EXPECT_EQ(fieldsOf(lines[1], u(" # "), u(" #   #"))[3], u("0.00"));
    p.Address = u("вул. Садова, 1");
    // An address without "№" is written whole in that field.
    EXPECT_EQ(fieldsOf(Lines(p, 0, o)[0], u(" # "), u(" #   #"))[5], p.Address);

    // Variant 1: every field followed by " #".
    lines = Lines(p, 1, o);
    ASSERT_EQ(lines.size(), 2);
    // The separator has no blank after it here, unlike variant 0, so fields are compared without a
    // leading blank.
    f = fieldsOf(lines[0], u(" #"), u(" #"));
    ASSERT_EQ(f.size(), 24);
    EXPECT_EQ(f[5], u("колективна власність"));
    EXPECT_EQ(f[6], u("0")); // no inventory area
    EXPECT_EQ(f[17], u("0"));
    EXPECT_EQ(f[19], u("0"));

    // Soil groups and plan contours: their own vertices, then " # ".
    SoilContour pasture;
    pasture.Key = u("41");
    pasture.ID_TypeLand = 13;
    pasture.LandName = u("Пасовища");
    pasture.Agro = u("31,5");
    pasture.Points = {vertex(10, 20)};
    // Copied before the farm's score and value are set, so this contour has neither.
    SoilContour noFarm = pasture;
    noFarm.FarmFound = false;
    pasture.FarmFound = true;
    pasture.FarmAgro = u("44,1");
    pasture.FarmCost = u("1200");
    p.Soils = {pasture, noFarm};
    lines = Lines(p, 2, o);
    // Two soil contours of one point each give two lines; the parcel's own two vertices are not
    // walked.
    ASSERT_EQ(lines.size(), 2);
    f = fieldsOf(lines[0], u(" #"), u(" # # "));
    ASSERT_EQ(f.size(), 14);
    EXPECT_EQ(f.mid(4, 6), (QStringList{u("7"), p.Address, u("Пасовища"), u("31.5"), u("0"), u("0")}));
    // The last two fields are the farm's score and value, which are 0 and 0 when no farm was
    // found.
    EXPECT_EQ(f.mid(12), (QStringList{u("44.1"), u("1200")}));
    EXPECT_EQ(fieldsOf(lines[1], u(" #"), u(" # # ")).mid(12), (QStringList{u("0"), u("0")}));
    // The same field was a single blank before the parcel had soil contours.
    EXPECT_EQ(fieldsOf(Lines(p, 0, o)[0], u(" # "), u(" #   #"))[15], u("Пасовища"));

    PlanContour plan;
    plan.Key = u("5");
    plan.Name = u("  ");
    plan.Floors = u("2");
    plan.Points = {vertex(1, 2), vertex(3, 4), vertex(5, 6)};
    p.Plans = {plan};
    lines = Lines(p, 3, o);
    ASSERT_EQ(lines.size(), 3);
    f = fieldsOf(lines[2], u(" #"), u(" # # "));
    ASSERT_EQ(f.size(), 14);
    // Numbers the plan contour lacks are written as 0, while the missing text at index 10 stays
    // empty.
    EXPECT_EQ(f.mid(6), (QStringList{u("0"), u("0"), u("2"), u("0"), QString(), p.IKN, u("0"), u("0")}));

    // Nothing to walk: no line; an unknown variant: none either.
    ParcelRecord bare;
    // Variants 5, 6 and 7 are left out because they do not walk vertices; 6 writes its line even
    // for a parcel without contours.
    for (int variant : {0, 1, 2, 3, 4, 8})
        EXPECT_TRUE(Lines(bare, variant, o).isEmpty()) << variant;
}

TEST(TextExports, HolderVariantsFromRecords) {
    Options o;
    o.Today = QDate(2024, 6, 1);
    ParcelRecord p;
    p.ID_Object = 9;
    p.IKN = u("4810100000:01:002:0003");
    p.Address = u("Садова, 1");
    p.Area = 25000;
    p.AreaText = u("25000");
    p.Contours = {Contour{u("1"), {vertex(1, 1), vertex(2, 2)}}};
    Holder gone = holder(1, 0, QDate(2020, 1, 1));
    Holder open = holder(2, 2);
    Holder ended = holder(3, 1, o.Today.addDays(-1));
    gone.ID_TypeOwner = 1;
    open.ID_TypeOwner = 5;
    open.Part = u(" 1/2 ");
    // A person missing from the persons' table, a legal entity found.
    open.Person.Resolved = true;
    open.Person.IsFirm = true;
    open.Person.Code = u("12345678");
    open.Person.Family = u("ТОВ Нива");
    open.Person.Address = u("м. Київ");
    open.Person.NumDoc = u("АБ 1");
    open.UsesName = u("Сінокосіння");
    p.Holders = {gone, open, ended};
    // Current is an index into Holders. It lands on the open-ended holder in the middle, not on
    // the last row, which ended the day before.
    p.Current = CurrentHolder(p.Holders, o.Today);
    ASSERT_EQ(p.Current, 1);

    // Variant 5: kind 0 always, others while in force.
    QStringList lines = Lines(p, 5, o);
    // The holder of kind 0 is written although he ended in 2020; the one of kind 1 that ended
    // yesterday is dropped.
    ASSERT_EQ(lines.size(), 2);
    QStringList f = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(f.size(), 49);
    EXPECT_EQ(f[1], u("  "));
    EXPECT_EQ(f[2], QString());
    // QStringList(5) is a list of five empty strings, so this checks five empty fields in a row.
    EXPECT_EQ(f.mid(7, 5), QStringList(5)); // an unresolved holder
    EXPECT_EQ(f.mid(13, 4), (QStringList{u("4810100000"), u("01"), u("002"), u("0003")}));
    EXPECT_EQ(f[23], u("2.50000"));
    EXPECT_EQ(f[24], u("Р"));
    EXPECT_EQ(f.mid(26, 3), QStringList(3));
    EXPECT_EQ(f.mid(42, 2), QStringList(2)); // no technical document
    EXPECT_EQ(f.mid(47), QStringList(2));
    f = lines[1].split(QLatin1Char('\t'));
    // A legal entity fills the person's fields from its own record: its code, the document number
    // and the address, with the citizenship left empty.
    EXPECT_EQ(f.mid(7, 5), (QStringList{QString(), u("12345678"), u("С"), u("АБ 1"), u("м. Київ")}));
    // The header names 47 columns; the lines split into two pieces more, the empty ones at 47 and
    // 48 checked above.
    EXPECT_EQ(Header(5).split(QLatin1Char('\t')).size(), 47);

    // Variant 4: the current holder per vertex, the missing defaults.
    p.Current = 0;
    lines = Lines(p, 4, o);
    ASSERT_EQ(lines.size(), 2);
    f = fieldsOf(lines[0], u(" # "), u(" #   #"));
    ASSERT_EQ(f.size(), 49);
    EXPECT_EQ(f.mid(4, 5), (QStringList{u(" "), u(" "), u(" "), u(" "), u(" ")}));
    EXPECT_EQ(f.mid(10, 5), (QStringList{u("804"), u(" "), u(" "), QString(), QString()}));
    // A person with passport series and number.
    p.Holders[0].Person.Resolved = true;
    p.Holders[0].Person.PasSerial = u("АА");
    p.Holders[0].Person.PasNumber = u("123456");
    EXPECT_EQ(fieldsOf(Lines(p, 4, o)[0], u(" # "), u(" #   #"))[13], u("АА 123456"));
    EXPECT_EQ(fieldsOf(Lines(p, 4, o)[0], u(" # "), u(" #   #"))[12], u("В"));
    // The same passport is joined without a blank in variant 5 and with one in variant 4.
    EXPECT_EQ(Lines(p, 5, o)[0].split(QLatin1Char('\t'))[10], u("АА123456"));

    // Variant 6: the type code decides "2"/"06б" or "1"/"06а".
    p.Current = 1;
    // The line ends with a tab, which fieldsOf takes off to leave 14 fields.
    f = fieldsOf(Lines(p, 6, o)[0], u("\t"), u("\t"));
    ASSERT_EQ(f.size(), 14);
    EXPECT_EQ(
        f, (QStringList{u("1"), u("3"), u("12345678"), u("ТОВ Нива"), u("м. Київ"), p.IKN, p.Address,
                        u("06а"), u("2,50"), u("Сінокосіння"), QString(), QString(), QString(), QString()}));
    // Holders[1] is the current holder, the one variant 6 writes. Codes 1 to 3 give the first
    // pair, while 4 and 7 go with the 5 tested above.
    for (int code : {1, 2, 3, 4, 7}) {
        p.Holders[1].ID_TypeOwner = code;
        f = Lines(p, 6, o)[0].split(QLatin1Char('\t'));
        EXPECT_EQ(f[0], code <= 3 ? u("2") : u("1")) << code;
        EXPECT_EQ(f[7], code <= 3 ? u("06б") : u("06а")) << code;
    }

    // Variant 7: every holder row; "ціле" without a share.
    lines = Lines(p, 7, o);
    // One line per holder, whatever the end dates and the number of vertices.
    ASSERT_EQ(lines.size(), 3);
    f = fieldsOf(lines[0], u("\t"), u("\t"));
    ASSERT_EQ(f.size(), 12);
    EXPECT_EQ(f[3], u("ціле"));
    // The last field is the vertex count less one: two vertices give 1, and with no contours it
    // comes out as -1.
    EXPECT_EQ(f[11], u("1"));
    EXPECT_EQ(fieldsOf(lines[1], u("\t"), u("\t"))[3], u("1/2"));
    p.Contours.clear();
    EXPECT_EQ(fieldsOf(Lines(p, 7, o)[0], u("\t"), u("\t"))[11], u("-1"));
    EXPECT_EQ(Header(7).split(QLatin1Char('\t')).size(), 12);
}

VLM_BOTH_BACKENDS(TextExports, FilesFromTheRegister, ExchangeDb& t) {
    QTemporaryDir dir;
    GreedGauges gauges;
    Options o;
    o.Today = QDate(2024, 6, 1);
    // Lookup rows whose keys the records below refer to. The street type has blanks around its
    // name to show that they are trimmed, and use 1 is linked to two purposes while use 2 has one
    // of them.
    t.exec("Insert Into TypeDoc (ID_TypeDoc, Name, NameSmall1) Values (1, 'Паспорт', 'П')");
    t.exec("Insert Into TypeDec (ID_TypeDec, Name, NameSmall1) Values (3, 'Рішення ради', 'РР')");
    t.exec("Insert Into TypeStreet (ID_TypeStreet, Name) Values (2, ' вулиця ')");
    t.exec("Insert Into Street (ID_Street, ID_TypeStreet, NameStreet) Values (9, 2, 'Садова')");
    t.exec("Insert Into Uses (ID_Uses, Name) Values (1, 'Для ведення ОСГ')");
    t.exec("Insert Into Uses (ID_Uses, Name) Values (2, 'Сінокосіння')");
    t.exec("Insert Into TypeUses (ID_TypeUses, Number, Name) Values (11, '11.1', 'Рілля')");
    t.exec("Insert Into TypeUses (ID_TypeUses, Number, Name) Values (12, '1.1', 'Сад')");
    t.exec("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (1, 11)");
    t.exec("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (1, 12)");
    t.exec("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (2, 11)");
    t.exec("Insert Into TypeRight (ID_TypeRight, Name) Values (4, 'Приватна')");
    t.exec("Insert Into TypeUser (ID_TypeUser, Name) Values (6, 'Фізична особа')");

    const int bare = t.addParcel(u("2"), u("Без контурів"), {});
    const int id = t.addParcel(u("4810100000:01:002:0003"), u("Ділянка № 12 "),
                               {{{1, 5432101.25, 301234.5, 12.5},
                                 {2, 5432111, 301234.5, std::nullopt},
                                 {3, 5432111, 301244, 1},
                                 {1, 5432101.25, 301234.5, 12.5}}},
                               true, 12345.678);
    // Neither marked nor among the keys, so none of its vertices may turn up in the files.
    t.addParcel(u("3"), u("Не позначена"), {{{1, 1, 1, 0}, {2, 2, 2, 0}, {1, 1, 1, 0}}}, false);
    t.set("Object", "ID_Street", 9, "ID_Object", id);
    t.set("Object", "Num_House", u(" 5 "), "ID_Object", id);
    // Rounds the area in hectares to two decimals, which variant 5 shows as 1.2300.
    t.set("Object", "Area_Round", 2, "ID_Object", id);
    t.soil({.ID_Object = id, .Name = u("А"), .ID_TypeLand = 13, .Area = 100.25, .Agro = 31.5},
           {{1, 1, 1, 0}});

    const int person = t.person({.Family = u("Іваненко"),
                                 .Address = u("с. Ясне"),
                                 .Taxcode = u("1234567890"),
                                 .Citizenship = 804,
                                 .ID_TypeDoc = 1,
                                 .Pas_Serial = u("АА"),
                                 .Pas_Number = u("123456")});
    const int firm = t.firm({.Name_Who = u("ТОВ Геодезія")});
    const int surveyor = t.person({.Family = u("Петренко")});
    // Being on the firm's staff is what lets the surveyor's own name appear in variant 0; the farm
    // parcel further down has the opposite case.
    t.employee(firm, surveyor);
    const int decision = t.decision(
        {.Name = u("Рішення сесії"), .Dec_Date = t.date(2019, 3, 4), .Dec_Num = u("17"), .ID_Typeorgan = 3});
    // Ended in 2020, but of kind 0, so variant 5 still lists him. His use 1 would add the purpose
    // 1.1 if ended holders contributed.
    const int gone = t.holder({.ID_Object = id,
                               .ID_Type = 0,
                               .ID_TypeOwner = 1,
                               .ID_People = person,
                               .NameUser = u("Іваненко Іван"),
                               .Part = u("1/2"),
                               .DateFirst = t.date(2018, 1, 1),
                               .DateLast = t.date(2020, 1, 1),
                               .ID_Uses = 1,
                               .ID_Decision = decision});
    const int open = t.holder({.ID_Object = id,
                               .ID_Type = 2,
                               .ID_TypeOwner = 1,
                               .ID_People = person,
                               .NameUser = u("Іваненко Іван"),
                               .DateFirst = t.date(2019, 1, 1),
                               .ID_Uses = 2});
    // Ended the day before o.Today and refers to a person who does not exist. Variant 5 leaves
    // this holder out, variant 7 keeps him.
    t.holder({.ID_Object = id,
              .ID_Type = 1,
              .ID_TypeOwner = 1,
              .ID_People = 999,
              .NameUser = u("Зниклий"),
              .DateFirst = t.date(2020, 1, 1),
              .DateLast = t.date(2024, 5, 31)});
    t.act({.Blank_Num = u(" ЯЯ 000111 "), .ID_TypeLegal = 1, .Link = {open, id}});
    // The card names the open holder, yet its number also appears on the other holders' lines, in
    // variants 5 and 7.
    t.card({.C_Number = u("К-1"), .ID_TypeRight = 4, .ID_TypeUser = 6, .ID_User = open, .ID_Object = id});
    t.techDoc({.ID_Firm = firm,
               .ID_People = surveyor,
               .Doc_Date = t.date(2021, 2, 3),
               .ID_User = open,
               .ID_Object = id});
    Q_UNUSED(gone);

    const QList<int> keys{id, bare};
    const QString path = dir.filePath(u("out.txt"));
    Result r = Export(t.conn, keys, 0, path, o, gauges);
    // The parcel without contours is counted although it adds no line; the four lines are the
    // other parcel's vertices.
    EXPECT_EQ(r.Parcels, 2);
    QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 4);
    // The section starts after the first field, the contour's key, which the test does not know
    // beforehand.
    EXPECT_EQ(lines[0].section(u(" # "), 1),
              (QStringList{u("5432101.250"), u("301234.500"), u("12.500"), u("Ділянка № 12 "), u("12"),
                           u("Петренко"), u("Іваненко Іван"), u("12345.678"), u("Вознесенський район"),
                           u(" "), QString(), u("Право власності на землю"), u("4810100000:01:002:0003"),
                           u("с. Ясне"), u("Пасовища"), u(" ")})
                      .join(u(" # ")) +
                  u(" #   #"));
    EXPECT_EQ(lines[1].section(u(" # "), 3, 3), u("0.00"));

    // Variant 5: the header, then the two holders still in force.
    Export(t.conn, keys, 5, path, o, gauges);
    lines = fileLines(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], Header(5));
    QStringList f = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(f.size(), 49);
    EXPECT_EQ(f[0], QString::number(id));
    EXPECT_EQ(f.mid(1, 12), (QStringList{u("К-1"), QString(), QString(), u("Приватна"), u("Фізична особа"),
                                         u("Іваненко Іван"), u("804"), u("1234567890"), u("П"), u("АА123456"),
                                         u("с. Ясне"), u("1/2")}));
    EXPECT_EQ(f.mid(17, 5), (QStringList{u("вулиця"), u("Садова"), u("5"), QString(), QString()}));
    // The purposes show 11.1 alone: they come from the holder still in force, whose use 2 lacks
    // 1.1, even on the line of the ended one.
    EXPECT_EQ(f.mid(23, 6), (QStringList{u("1.2300"), u("РР"), u("11.1 Рілля"), u("04.03.2019"), u("17"),
                                         u("Рішення сесії")}));
    f = lines[2].split(QLatin1Char('\t'));
    EXPECT_EQ(f[3], u("Право власності на землю"));
    EXPECT_EQ(f[25], u("11.1 Рілля"));
    EXPECT_EQ(f[29], u("ЯЯ 000111"));
    EXPECT_EQ(f.mid(42, 2), (QStringList{u("ТОВ Геодезія"), u("Петренко")}));

    // Variant 7: every holder row; variant 6 one line per parcel.
    Export(t.conn, keys, 7, path, o, gauges);
    lines = fileLines(path);
    ASSERT_EQ(lines.size(), 4);
    // The third holder's line has no share, hence "ціле". 100,25 is the soil area, and 3 is the
    // four vertices less one.
    EXPECT_EQ(lines[3], u("Ділянка № 12 \tЗниклий\t12345,678\tціле\t\t100,25\t\t\tК-1\t\t\t3\t"));
    Export(t.conn, keys, 6, path, o, gauges);
    lines = fileLines(path);
    // There is no header in variant 6, and a parcel without holders still gets its line.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0],
              u("2\t3\t1234567890\tІваненко\tс. Ясне\t4810100000:01:002:0003\tДілянка № 12 \t06б\t1,23\t"
                "Сінокосіння\t03.02.2021\t\t\t\t"));
    EXPECT_EQ(lines[1].section(QLatin1Char('\t'), 3, 4), u("\t")); // no holder: empty name and address

    // A farm of the parcel: pastures take its pasture score and value; a
    // document firm without the document's person on its staff names itself.
    const int farmed = t.addParcel(u("5"), u("Хутір"), {{{1, 10, 20, 0}, {2, 30, 20, 0}, {1, 10, 20, 0}}});
    // The farm keeps one score and value for pastures and another pair for arable land; the soil's
    // ID_TypeLand, 13 or 1, selects between them.
    t.insert("Ksp", {"ID_Ksp", "ID_Advice", "ID_Firm", "AgroPas", "CostPas", "AgroRil", "CostRil"},
             {4, 1, firm, 44.5, 1200, 60, 2000});
    t.set("Object", "ID_KSP", 4, "ID_Object", farmed);
    t.soil({.ID_Object = farmed, .Name = u("А"), .ID_TypeLand = 13, .Agro = 31.5}, {{1, 10, 20, 0}});
    t.soil({.ID_Object = farmed, .Name = u("Б"), .ID_TypeLand = 1}, {{1, 10, 20, 0}});
    // The same kinds of land on a parcel without a farm, for which both values must be 0.
    t.soil({.ID_Object = id, .Name = u("Б"), .ID_TypeLand = 1}, {{1, 10, 20, 0}});
    const int farmer = t.holder({.ID_Object = farmed,
                                 .ID_Type = 0,
                                 .ID_TypeOwner = 1,
                                 .ID_People = person,
                                 .NameUser = u("Фермер"),
                                 .DateFirst = t.date(2019, 1, 1)});
    // This document's person was never made an employee of the firm, so the firm's name takes the
    // surveyor's place.
    t.techDoc({.ID_Firm = firm, .ID_People = person, .ID_User = farmer, .ID_Object = farmed});
    Export(t.conn, {farmed, id}, 2, path, o, gauges);
    lines = fileLines(path);
    ASSERT_EQ(lines.size(), 4);
    // Lines follow the order of the keys: the farm parcel's pasture and arable land first, then
    // the two soils of the parcel without a farm.
    const QStringList farmScores[] = {
        {u("44.5"), u("1200")}, {u("60"), u("2000")}, {u("0"), u("0")}, {u("0"), u("0")}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].split(u(" #")).mid(12, 2), farmScores[i]) << lines[i].toStdString();
    Export(t.conn, {farmed}, 0, path, o, gauges);
    EXPECT_EQ(fileLines(path).value(0).split(u(" # ")).value(6), u("ТОВ Геодезія"));

    // No marked parcel: an empty file; a stop keeps the previous file; no
    // plan contour: an empty file.
    Export(t.conn, {}, 0, path, o, gauges);
    EXPECT_TRUE(readAll(path).isEmpty());
    Export(t.conn, keys, 7, path, o, gauges);
    const QByteArray previous = readAll(path);
    GreedGauges stopping;
    // The stop is requested from inside the export, when the gauges call Pump, as a user's click
    // would do it.
    stopping.Pump = [&] { stopping.RequestStop(); };
    EXPECT_TRUE(Export(t.conn, keys, 0, path, o, stopping).Stopped);
    // A stopped run must leave the earlier file byte for byte as it was.
    EXPECT_EQ(readAll(path), previous);
    EXPECT_FALSE(stopping.state().Visible);
    // Removed first, so that the file found afterwards can only come from the run without plan
    // contours.
    QFile::remove(path);
    Export(t.conn, keys, 3, path, o, gauges);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(readAll(path).isEmpty()); // no plan contours
}
