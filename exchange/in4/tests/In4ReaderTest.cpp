// The exchange file's reader over texts written by hand: lines, openers,
// pieces, cleaned values, the codes each block keeps and the point groups.
#include "exchange/in4/In4Reader.h"
#include "exchange/in4/In4Text.h"
#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace In4;

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The text's lines in Windows-1251 with the given line end.
QByteArray bytesOf(const char* text, const char* eol = "\r\n") {
    QStringList lines = u(text).split(QLatin1Char('\n'));
    QByteArray out;
    // Every line gets the line end, the last one included. Tests of a file cut short therefore
    // chop bytes off the result.
    for (const QString& l : lines)
        out += CodePage::toCp1251(l) + eol;
    return out;
}

In4File read(const char* text, const char* eol = "\r\n") {
    return ReadIn4Bytes(bytesOf(text, eol), QStringLiteral("t.in4"));
}

// A code that the group does not hold gives an empty text, so an expected "" in the tables below
// covers both an absent code and a blanked value.
QString sr(const PointGroup& g, const char* code) {
    return g.SR.value(QString::fromLatin1(code)).Text;
}

// Without an exception the result is empty, and a caller's check for a file name or line in it
// then fails.
QString errorOf(const char* text) {
    try {
        read(text);
    } catch (const VlmError& e) {
        return e.message();
    }
    return QString();
}

const char* kBl = "BL,\nDS=\"4810136901\",\nSD=\"01\",\nSZ=\"кв.м.\",\nCS=\"1,СК-63\",";
} // namespace

// A value without quotes has its point turned into a comma (2500.00 to 2500,00), while a quoted
// one stays as written. Commas inside quotes do not split, and \" stands for a quote within the
// value. An unclosed quote loses its own piece but keeps those before it. Names are not trimmed,
// and the first "=" separates, so X==1 has the value "=1".
TEST(In4Reader, CuttingLines) {
    const struct {
        const char* line;
        QList<Piece> pieces;
        bool unbalanced;
    } cases[] = {
        {"DS=\"4810136901\",", {{"DS", "4810136901"}}, false},
        {"AB=2500.00,", {{"AB", "2500,00"}}, false},
        {"AS=\"12.5\",", {{"AS", "12.5"}}, false},
        {"N=1,NP=\"7\",X=5.5,Y=6,H=0.000",
         {{"N", "1"}, {"NP", "7"}, {"X", "5,5"}, {"Y", "6"}, {"H", "0,000"}},
         false},
        {"SC=\"0010017\",AD=\"с. Прибужжя,вул. Садова,10,-\",NM=\"Петренко\",",
         {{"SC", "0010017"}, {"AD", u("с. Прибужжя,вул. Садова,10,-")}, {"NM", u("Петренко")}},
         false},
        {"CM=\"Примітка \\\"а\\\"\",", {{"CM", u("Примітка \"а\"")}}, false},
        {"SC=\"001\",AD=\"open,", {{"SC", "001"}}, true},
        {"BL,", {{"BL", ""}}, false},
        {"MB", {{"MB", ""}}, false},
        {"", {}, false},
        {" SC=\"1\"", {{" SC", "1"}}, false},
        {"X==1", {{"X", "=1"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bool unbalanced = false;
        const QList<Piece> got = CutLine(u(c.line), &unbalanced);
        ASSERT_EQ(got.size(), c.pieces.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Name, c.pieces[i].Name);
            EXPECT_EQ(got[i].Value, c.pieces[i].Value);
        }
        EXPECT_EQ(unbalanced, c.unbalanced);
    }
}

// Items are separated by a comma or a bar, and one is blanked when, apart from blanks around it,
// it is a single dash. The separators stay, so "Н,05.03.2004,1250.00,-" still has four items and
// later positions do not move. A hyphen within a word or number, and a double dash, are left
// alone.
TEST(In4Reader, EmptyMarkersOnlyWhereAWholeItemIsADash) {
    const std::pair<const char*, const char*> cases[] = {
        {"-", ""},
        {" - ", ""},
        {"Івано-Франківськ", "Івано-Франківськ"},
        {"12-А", "12-А"},
        {"АБ-012345", "АБ-012345"},
        {"Н,05.03.2004,1250.00,-", "Н,05.03.2004,1250.00,"},
        {"a|-|c,-,d-e", "a||c,,d-e"},
        {"--", "--"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(BlankEmptyMarkers(u(in)), u(out)) << in;
}

// An opener is two capital letters at the very start of the line with a comma right after them;
// what follows the comma does not matter, so "BL,x" still opens. ST gives the same kind as SR.
TEST(In4Reader, OpenersFromTheFirstColumnOnly) {
    const std::pair<const char*, BlockKind> cases[] = {
        {"BL,", BlockBL},  {"SR,", BlockSR},  {"ST,", BlockSR},  {"CL,", BlockCL},
        {"NB,", BlockNB},  {" SR,", NoBlock}, {"sr,", NoBlock},  {"SR", NoBlock},
        {"SRX,", NoBlock}, {"N=1", NoBlock},  {"BL,x", BlockBL},
    };
    for (const auto& [line, kind] : cases)
        EXPECT_EQ(OpenerKind(u(line)), kind) << line;
}

TEST(In4Reader, WalkingFiles) {
    struct Case {
        const char* name;
        std::string text;
        QList<BlockKind> groups;                                   // kinds of the point groups in order
        QList<int> points;                                         // points per group
        std::vector<std::pair<const char*, const char*>> srValues; // of the last SR group
    };
    const std::string bl = kBl;
    // A block becomes a group when a line with N= follows it, which is why an SR directly followed
    // by another SR leaves no group and none of its values. From that N= on, lines up to the next
    // opener are points even without N= of their own; comments and blank lines between them are
    // passed over. In the case with the note, X=1, X=2 and X=3 make three points, and NB then
    // starts a second group with one.
    const Case cases[] = {
        {"header and comments only", "##Фірма#01.02.2005#\n# Участок 1\n# x", {}, {}, {}},
        {"points after BL are a BL group", bl + "\nN=1,X=1,Y=2", {BlockBL}, {1}, {}},
        {"ST opens a parcel",
         bl + "\nST,\nSC=\"0010017\",\nN=1,X=1,Y=2",
         {BlockSR},
         {1},
         {{"SC", "0010017"}}},
        {"leading blank is no opener",
         bl + "\nSR,\nSC=\"0010017\",\n SR,\nAS=12.5,\nN=1,X=1",
         {BlockSR},
         {1},
         {{"SC", "0010017"}, {"AS", "12,5"}}},
        {"codes on one line",
         bl + "\nSR,\nSC=\"0010017\",AD=\"а,б\",NM=\"Н\",\nN=1",
         {BlockSR},
         {1},
         {{"SC", "0010017"}, {"AD", "а,б"}, {"NM", "Н"}}},
        {"two SR blocks: the second holds",
         bl + "\nSR,\nSC=\"0010017\",AS=1,\nSR,\nSC=\"0010018\",\nN=1",
         {BlockSR},
         {1},
         {{"SC", "0010018"}, {"AS", ""}}},
        {"lines without N= and comments inside a group",
         bl + "\nSR,\nSC=\"0010017\",\nN=1,X=1,\nX=2,\n# note\n\nX=3,\nNB,\nNM=\"a\",\nN=1,X=9",
         {BlockSR, BlockNB},
         {3, 1},
         {{"SC", "0010017"}}},
        {"hyphens in block values",
         bl + "\nSR,\nAD=\"Івано-Франківськ,-\",MP=\"-\",\nN=1",
         {BlockSR},
         {1},
         {{"AD", "Івано-Франківськ,"}, {"MP", ""}}},
        {"codes of another block are not kept",
         bl + "\nSR,\nCI=1,LC=\"x\",NN=1,\nN=1",
         {BlockSR},
         {1},
         {{"CI", ""}, {"LC", ""}}},
        {"unbalanced quote",
         bl + "\nSR,\nSC=\"0010017\",AD=\"a,b\nN=1",
         {BlockSR},
         {1},
         {{"SC", "0010017"}, {"AD", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const In4File f = read(c.text.c_str());
        ASSERT_EQ(f.Groups.size(), c.groups.size());
        for (qsizetype i = 0; i < f.Groups.size(); ++i) {
            EXPECT_EQ(f.Groups[i].Kind, c.groups[i]);
            EXPECT_EQ(f.Groups[i].Points.size(), c.points[i]);
        }
        // Where a case has several groups the values are looked up in the last SR one; the pointer
        // stays valid because f is not changed after reading.
        const PointGroup* last = nullptr;
        for (const PointGroup& g : f.Groups)
            if (g.Kind == BlockSR)
                last = &g;
        // Cases that expect no values may have no SR group at all, so the pointer is checked
        // inside the loop and not before it.
        for (const auto& [code, value] : c.srValues) {
            ASSERT_TRUE(last);
            EXPECT_EQ(sr(*last, code), u(value)) << code;
        }
    }
}

TEST(In4Reader, PointRowsTakeTheirColumnsAndLines) {
    const std::string text = std::string(kBl) +
                             "\nSR,\nSC=\"0010017\",\n"
                             "N=1,NP=\"1\",X=5400000.000,Y=1300000.5,H=0.000,MX=0.00,MY=0.00,MH=0.00,\n"
                             "# gap\n"
                             "NP=\"2\",X=1,Y=2,NP=\"3\"";
    const In4File f = read(text.c_str());
    ASSERT_EQ(f.Groups.size(), 1);
    const PointRows& p = f.Groups[0].Points;
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].NP, u("1"));
    EXPECT_EQ(p[0].X, 5400000);
    EXPECT_EQ(p[0].Y, 1300000.5);
    // A height of 0.000 that was given must differ from one left out. Both rows may hold 0 in H,
    // so HasH is what tells them apart.
    EXPECT_TRUE(p[0].HasX && p[0].HasY && p[0].HasH);
    EXPECT_EQ(p[0].H, 0);
    EXPECT_EQ(p[0].Line, 8);
    EXPECT_EQ(p[1].X, 1);
    EXPECT_EQ(p[1].Y, 2);
    EXPECT_FALSE(p[1].HasH);
    EXPECT_EQ(p[1].NP, u("3")); // a later piece of the same name wins
    EXPECT_EQ(p[1].Line, 10);
    EXPECT_EQ(f.Groups[0].FirstLine, 8);
    EXPECT_EQ(f.Groups[0].LastLine, 10);
}

TEST(In4Reader, LineEndsAndOddBytes) {
    const std::string text = std::string(kBl) + "\nSR,\nSC=\"0010017\",\nN=1,X=1\nX=2";
    // A lone CR has to end a line just as LF and CR LF do; if it did not, the whole text would be
    // one line and no group would be found.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(eol);
        const In4File f = read(text.c_str(), eol);
        ASSERT_EQ(f.Groups.size(), 1);
        EXPECT_EQ(f.Groups[0].Points.size(), 2);
        EXPECT_EQ(f.CoordSystem, u("1,СК-63"));
    }
    // NUL bytes and a last line without its end.
    QByteArray bytes = bytesOf(kBl) + "SR,\r\n" +
                       QByteArray("SC=\"00\0"
                                  "10017\",\r\n",
                                  16) +
                       "N=1,X=1";
    // Puts a NUL before the first line's CR, inside the opener, beside the one already within the
    // SC value. The explicit length of 16 there keeps the literal from ending at its NUL, and the
    // literal is split because "\0" followed by "10" would be read as one octal escape. The block
    // must still open and take its point.
    bytes.insert(3, '\0');
    const In4File f = ReadIn4Bytes(bytes, QStringLiteral("t.in4"));
    ASSERT_EQ(f.Groups.size(), 1);
    EXPECT_EQ(f.Groups[0].Points.size(), 1);
    // Nothing at all.
    EXPECT_TRUE(ReadIn4Bytes(QByteArray(), QStringLiteral("t.in4")).Groups.isEmpty());
}

// The number's last part comes from SC. Seven digits split into three and four, 0010017 to
// 001:0017; nine digits keep their first seven; five digits give two padded parts, 12345 to
// 012:0345; six digits stay whole. Areas are held in square metres whatever the unit: 1.25 with
// "га." is 1.25 * 10000 = 12500 and keeps area type 1.
TEST(In4Reader, ParcelValues) {
    struct Case {
        const char* bl; // BL codes after DS and SD
        const char* sr;
        const char* ikn;
        int areaType;
        double area;
    };
    const Case cases[] = {
        {"SZ=\"га.\",", "SC=\"0010017\",AS=1.25,", "4810136901:01:001:0017", 1, 12500},
        {"SZ=\"кв.м.\",", "SC=\"0010017\",AS=1250,", "4810136901:01:001:0017", 0, 1250},
        {"SZ=\"кв.м.\",", "SC=\"12345\",AS=\"1250.5\",", "4810136901:01:012:0345", 0, 1250.5},
        {"", "SC=\"123456\",", "4810136901:01:123456", 0, -1},
        {"", "SC=\"001001799\",", "4810136901:01:001:0017", 0, -1},
        {"", "", "4810136901:01:", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sr);
        const std::string text =
            std::string("BL,\nDS=\"4810136901\",SD=\"01\",") + c.bl + "\nSR,\n" + c.sr + "\nN=1";
        const In4File f = read(text.c_str());
        ASSERT_EQ(f.Groups.size(), 1);
        const ParcelValues& p = *f.Groups[0].Parcel;
        EXPECT_EQ(p.IKN, u(c.ikn));
        EXPECT_EQ(p.AreaType, c.areaType);
        // A negative area in the table stands for no area at all: the optional must be empty and
        // not hold zero.
        if (c.area < 0)
            EXPECT_FALSE(p.Area);
        else
            EXPECT_DOUBLE_EQ(p.Area.value_or(-1), c.area);
    }

    const In4File f = read("BL,\nCS=\"12,СК-63\",HS=\"в 7\",\nSR,\nMP=\"2\",PS=200.5,"
                           "TM=\"Е,05.03.2004,1250.00,-\",\nN=1");
    const ParcelValues& p = *f.Groups[0].Parcel;
    // CS is cut at its comma into a number and a parameter, "12,СК-63" to 12 and "СК-63", while
    // the height takes the 7 out of "в 7".
    EXPECT_EQ(p.CoordSystem, 12);
    EXPECT_EQ(p.CoordParam, u("СК-63"));
    EXPECT_EQ(p.CoordHeight, 7);
    EXPECT_EQ(p.CoordDefinition, 2);
    EXPECT_DOUBLE_EQ(p.Perimetr.value_or(0), 200.5);
    ASSERT_TRUE(p.TM);
    // The first item of TM decides whether the cost is normative: "Е" gives false here. A letter
    // that is not known, like the "X" below, leaves the whole TM unset even though its date and
    // cost are readable.
    EXPECT_FALSE(p.TM->Normative);
    EXPECT_EQ(p.TM->Date, QDate(2004, 3, 5));
    EXPECT_DOUBLE_EQ(p.TM->Cost.value_or(0), 1250);
    EXPECT_FALSE(read("BL,\nSR,\nTM=\"X,05.03.2004,1\",\nN=1").Groups[0].Parcel->TM);
}

TEST(In4Reader, StrictValuesNameFileLineAndCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"BL,\nSR,\nSC=\"0010017\",\nTM=\"Н,32.13.2004,100\",\nN=1", "строка 4, код TM"},
        {"BL,\nSR,\nAS=\"1,2,3\",\nN=1", "строка 3, код AS"},
        {"BL,\nSR,\nPS=\"1.2.3\",\nN=1", "строка 3, код PS"},
        {"BL,\nSR,\nMP=\"99999999999\",\nN=1", "строка 3, код MP"},
        {"BL,\nHS=\"99999999999\",\nSR,\nN=1", "строка 2, код HS"},
    };
    for (const auto& [text, where] : cases) {
        const QString e = errorOf(text);
        SCOPED_TRACE(text);
        EXPECT_TRUE(e.contains(u("t.in4"))) << e.toStdString();
        EXPECT_TRUE(e.contains(u(where))) << e.toStdString();
    }
    // Values of groups that store nothing are not converted.
    EXPECT_NO_THROW(read("BL,\nSR,\nAS=\"1,2,3\",\nSR,\nN=1"));
}

// A number whose text is more than a number is not stored as what the
// lenient reading would make of it (0, 12, 100); the file still reads, and
// the value is a finding with its line and code.
TEST(In4Reader, NumbersThatAreNoNumbersAreFindings) {
    const struct {
        const char* bl;
        const char* sr;
        const char* code;
        int line;
    } cases[] = {
        {"", "AS=\"NaN\",", "AS", 4},
        {"", "AS=NaN,", "AS", 4},
        {"", "AS=\"1e2\",", "AS", 4},
        {"", "AS=\"12 м\",", "AS", 4},
        {"", "AS=\"inf\",", "AS", 4},
        {"", "PS=\"nan\",", "PS", 4},
        {"", "TM=\"Н,05.03.2004,NaN,-\",", "TM", 4},
        {"", "MP=\"ГНСС\",", "MP", 4},
        {"CS=\"СК,параметры\",", "", "CS", 2},
        {"HS=\"Балтійська\",", "", "HS", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bl) + c.sr);
        const std::string text = std::string("BL,\n") + c.bl + "\nSR,\n" + c.sr + "\nN=1";
        const In4File f = read(text.c_str());
        ASSERT_EQ(f.Findings.size(), 1);
        EXPECT_EQ(f.Findings[0].Code, u(c.code));
        EXPECT_EQ(f.Findings[0].Line, c.line);
        EXPECT_TRUE(f.Findings[0].Text.contains(u("не является числом"))) << f.Findings[0].Text.toStdString();
        const ParcelValues& p = *f.Groups[0].Parcel;
        EXPECT_FALSE(p.Area);
        EXPECT_FALSE(p.Perimetr);
        EXPECT_FALSE(p.CoordDefinition);
        EXPECT_FALSE(p.CoordSystem);
        EXPECT_FALSE(p.TM && p.TM->Cost);
        // The height has a value even in the cases whose text gives no HS; it is missing just
        // where HS was given and could not be read.
        EXPECT_EQ(p.CoordHeight.has_value(), std::string(c.code) != "HS");
    }
    // Plain numbers, with blanks, a sign or either separator, read as before.
    const In4File f = read("BL,\nHS=\"в 7\",\nSR,\nAS=\" 1 250.5 \",PS=+12,\nN=1");
    EXPECT_TRUE(f.Findings.isEmpty());
    // Blanks at the ends and between digits are dropped, so " 1 250.5 " is 1250.5, and the plus
    // sign of +12 is accepted.
    EXPECT_DOUBLE_EQ(f.Groups[0].Parcel->Area.value_or(0), 1250.5);
    EXPECT_DOUBLE_EQ(f.Groups[0].Parcel->Perimetr.value_or(0), 12);
}

// A coordinate or height that is no finite number, a coordinate given
// without the other, a point name too large to count on from, or a row
// without X and Y that has points after it, is a finding with its line and
// code, and marks the group so that its parcel is not stored; groups that
// store nothing are not checked.
TEST(In4Reader, CoordinatesThatAreNoNumbersAreFindings) {
    // Four hundred nines are well formed as a number but exceed what a double can hold, about
    // 1.8e308. The value of a million digits also checks that the message does not grow with the
    // field.
    const std::string digits400(400, '9');
    const std::string million(1000000, '7');
    // The code is the coordinate at fault: for a missing one it names the absent column, so a row
    // with X alone is reported under Y. It is empty when both are missing, as no single column is
    // to blame. 1e308 is refused although a double can hold it. 9007199254740992 is 2 to the power
    // 53, from where adding 1 to a double no longer gives the next number.
    const struct {
        std::string row;
        const char* code;
        std::string text;
    } cases[] = {
        {"N=2,NP=\"2\",X=nan,Y=1300000.000", "X", "'nan' не является числом"},
        {"N=2,NP=\"2\",X=5400000.000,Y=inf", "Y", "'inf' не является числом"},
        {"N=2,NP=\"2\",X=1e308,Y=1300000.000", "X", "'1e308' не является числом"},
        // A long field is quoted by its start and its length.
        {"N=2,NP=\"2\",X=" + digits400 + ",Y=1", "X",
         "'" + digits400.substr(0, 40) + "…' (400 знаков) не является числом"},
        {"N=2,NP=\"2\",X=1,Y=" + million, "Y",
         "'" + million.substr(0, 40) + "…' (1000000 знаков) не является числом"},
        {"N=2,NP=\"2\",X=\"12 м\",Y=1", "X", "'12 м' не является числом"},
        {"N=2,NP=\"2\",X=1,Y=1,H=NaN", "H", "'NaN' не является числом"},
        // One coordinate without the other is no place either.
        {"N=2,NP=\"2\",X=5400050.000", "Y", "нет координаты Y"},
        {"N=2,NP=\"2\",X=5400050.000,Y=", "Y", "нет координаты Y"},
        {"N=2,NP=\"2\",Y=1300050.000", "X", "нет координаты X"},
        {"N=2,NP=\"2\",X=\"\",Y=1300050.000,H=1", "X", "нет координаты X"},
        // A name read as a number past the doubles' whole numbers.
        {"N=2,NP=\"" + std::string(116, '7') + "\",X=5400050.000,Y=1300000.000", "NP",
         "номер точки '" + std::string(40, '7') + "…' (116 знаков) слишком велик"},
        {"N=2,NP=\"9007199254740992\",X=5400050.000,Y=1300000.000", "NP", "слишком велик"},
        // A row without X and Y cuts the list: the rows after it are no
        // part of any ring.
        {"N=2,NP=\"2\"", "", "нет координат X и Y, а за строкой следуют точки"},
        {"N=2,NP=\"2\",H=1", "", "нет координат X и Y, а за строкой следуют точки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.substr(0, 60));
        const std::string text = std::string(kBl) + "\nSR,\nSC=\"0010017\",\n" +
                                 "N=1,NP=\"1\",X=5400000.000,Y=1300000.000,\n" + c.row +
                                 ",\nN=3,NP=\"1\",X=5400000.000,Y=1300000.000";
        const In4File f = read(text.c_str());
        ASSERT_EQ(f.Findings.size(), 1);
        EXPECT_EQ(f.Findings[0].Line, 9);
        EXPECT_EQ(f.Findings[0].Code, u(c.code));
        EXPECT_TRUE(f.Findings[0].Text.contains(QString::fromStdString(c.text)))
            << f.Findings[0].Text.toStdString();
        EXPECT_TRUE(f.Findings[0].Text.endsWith(u("участок не записан"))) << f.Findings[0].Text.toStdString();
        // Long fields are quoted by their first 40 characters and their length, which keeps the
        // text short enough to show even for a million digits.
        EXPECT_LT(f.Findings[0].Text.size(), 200);
        EXPECT_TRUE(f.Groups[0].Faulty);
    }
    // The same rows after a BL block alone store nothing and are no finding;
    // plain numbers with either separator and a sign read as they stand.
    const In4File skipped = read("BL,\nN=1,X=nan,Y=inf\nN=2,X=5");
    // With BL alone there is no parcel to store, so nan, inf and a missing Y pass without a word;
    // the same rows under SR would each be a fault.
    EXPECT_TRUE(skipped.Findings.isEmpty());
    // The last row repeats the first one's place, "+7.25" and 7.25 being equal, and closes the
    // ring. The middle row has no H, which is allowed, unlike a missing X or Y.
    const In4File plain = read("BL,\nSR,\nN=1,X=-12.5,Y=\"+7.25\",H=0\nN=2,X=1,Y=1\nN=3,X=-12.5,Y=7.25,H=0");
    EXPECT_TRUE(plain.Findings.isEmpty());
    EXPECT_FALSE(plain.Groups[0].Faulty);
    EXPECT_EQ(plain.Groups[0].Points[0].X, -12.5);
    EXPECT_EQ(plain.Groups[0].Points[0].Y, 7.25);
}

// A file that ends in the middle of a point list: its last point line goes
// on with a comma, or its last line has no break and leaves the ring open.
TEST(In4Reader, AFileCutInThePointListIsAFinding) {
    const std::string head =
        std::string(kBl) + "\nSR,\nSC=\"0010017\",\n" + "N=1,NP=\"1\",X=5400000.000,Y=1300000.000,\n" +
        "N=2,NP=\"2\",X=5400050.000,Y=1300000.000,\n" + "N=3,NP=\"3\",X=5400050.000,Y=1300050.000";
    const std::string closing = ",\nN=4,NP=\"1\",X=5400000.000,Y=1300000.000";
    // bytesOf ends the text with CR LF, so chopped(6) removes that and ".000". What is left,
    // Y=1300050, is still a good number, and only the missing break together with the open ring
    // shows the cut. chopped(2) removes the break alone, which does no harm once the ring is
    // closed. With the break in place, an open ring is accepted, but a comma at the end of the
    // last point line is not.
    const struct {
        const char* label;
        QByteArray bytes;
        bool cut;
    } cases[] = {
        {"a last point line that goes on", bytesOf((head + ",").c_str()), true},
        {"a last line cut without its break", bytesOf(head.c_str()).chopped(6), true},
        {"a ring left open, the line ended", bytesOf(head.c_str()), false},
        {"a closed ring without a last break", bytesOf((head + closing).c_str()).chopped(2), false},
        {"a closed ring", bytesOf((head + closing).c_str()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const In4File f = ReadIn4Bytes(c.bytes, QStringLiteral("t.in4"));
        ASSERT_EQ(f.Groups.size(), 1);
        EXPECT_EQ(f.Groups[0].Faulty, c.cut);
        ASSERT_EQ(f.Findings.size(), c.cut ? 1 : 0);
        if (c.cut) {
            EXPECT_EQ(f.Findings[0].Line, 10);
            EXPECT_TRUE(f.Findings[0].Text.contains(u("обрывается посреди списка точек")));
        }
    }
}

// A row without X and Y ends the ring list: a finding of its line when the
// ring it ends keeps fewer than three places; none when the ring is closed
// before it, keeps three places or more (the reader closes it), or when the
// group gives no point at all.
TEST(In4Reader, ARowWithoutCoordinatesMayEndTheListOnlyAfterARing) {
    // Places are counted, not rows. In the second case four rows stand at (0,0), (0,0), (50,0),
    // (50,0), which is two places, so row 5 is a finding. In the fourth case row 4 closes the
    // first ring and counting starts anew, so (10,10) and (20,10) are too few for row 7. Three
    // places without a return to the first are enough.
    const struct {
        const char* rows;
        int row; // the row of the finding (from 1), 0 for none
    } cases[] = {
        {"N=1,NP=\"1\",X=0,Y=0,\nN=2,NP=\"2\",X=50,Y=0,\nN=3,NP=\"3\"", 3},
        {"N=1,NP=\"1\",X=0,Y=0,\nN=2,NP=\"2\",X=0,Y=0,\nN=3,NP=\"3\",X=50,Y=0,\nN=4,NP=\"1\",X=50,Y=0,\nN=5",
         5},
        {"N=1,NP=\"1\",X=0,Y=0,\nN=2,NP=\"2\"", 2},
        {"N=1,NP=\"1\",X=0,Y=0,\nN=2,NP=\"2\",X=50,Y=0,\nN=3,NP=\"3\",X=50,Y=50,\nN=4,NP=\"1\",X=0,Y=0,\n"
         "N=5,NP=\"5\",X=10,Y=10,\nN=6,NP=\"6\",X=20,Y=10,\nN=7",
         7},
        {"N=1,NP=\"1\",X=0,Y=0,\nN=2,NP=\"2\",X=50,Y=0,\nN=3,NP=\"3\",X=50,Y=50,\nN=4", 0},
        {"N=1,NP=\"1\",X=0,Y=0,\nN=2,NP=\"2\",X=50,Y=0,\nN=3,NP=\"3\",X=50,Y=50,\nN=4,NP=\"1\",X=0,Y=0,\nN=5",
         0},
        {"N=1", 0},
    };
    // The parcel's contour (rows from line 4) and a land use (from line 6).
    const struct {
        // In the second head SR is followed by CL before any point, so SR gives no group of its
        // own and the last group is the land use. This shows that the rule is not limited to a
        // parcel's contour.
        const char* head;
        int first;
    } groups[] = {{"BL,\nSR,\nSC=\"0010017\",\n", 4}, {"BL,\nSR,\nSC=\"0010017\",\nCL,\nCI=1,\n", 6}};
    for (const auto& c : cases) {
        for (const auto& g : groups) {
            SCOPED_TRACE(std::string(g.head) + c.rows);
            const In4File f = read((std::string(g.head) + c.rows).c_str());
            ASSERT_FALSE(f.Groups.isEmpty());
            EXPECT_EQ(f.Groups.last().Faulty, c.row != 0);
            ASSERT_EQ(f.Findings.size(), c.row != 0 ? 1 : 0);
            if (c.row != 0) {
                EXPECT_EQ(f.Findings[0].Line, g.first + c.row - 1);
                EXPECT_TRUE(
                    f.Findings[0].Text.contains(u("нет координат X и Y, в контуре меньше трёх точек")))
                    << f.Findings[0].Text.toStdString();
            }
        }
    }
}

// A file on disk is read a chunk of a megabyte at a time: a CR LF across
// two chunks is one line end, and the lines and groups are those of the bytes.
TEST(In4Reader, AFileReadInChunksReadsAsItsBytes) {
    QByteArray bytes = "BL,\r\n#";
    // The first line and the "#" take 6 bytes, and 2^20 - 7 letters bring the length to 2^20 - 1.
    // The CR is then the last byte of the first megabyte and its LF the first of the second. The
    // check below guards this sum if the opening text is changed.
    bytes += QByteArray((1 << 20) - 7, 'a');
    bytes += "\r\n";
    ASSERT_EQ(bytes.at((1 << 20) - 1), '\r');
    bytes += bytesOf("SR,\nSC=\"0010017\",");
    // The rows end with a lone CR while the lines before them end with CR LF and the last with LF,
    // so all three kinds meet in one file. The rows come to more than a megabyte, so another chunk
    // border falls among them.
    for (int i = 1; i <= 60000; ++i)
        bytes += "N=" + QByteArray::number(i) + ",NP=\"" + QByteArray::number(i) +
                 "\",X=" + QByteArray::number(i) + ".5,Y=7,\r";
    // Returns to the place of the first row, (1.5, 7), which closes the ring; the file is then
    // expected to give no findings.
    bytes += "N=60001,NP=\"1\",X=1.5,Y=7\n";
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("big.in4")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const In4File a = ReadIn4File(file.fileName());
    const In4File b = ReadIn4Bytes(bytes, file.fileName());
    for (const In4File* f : {&a, &b}) {
        EXPECT_TRUE(f->Findings.isEmpty());
        ASSERT_EQ(f->Groups.size(), 1);
        const PointGroup& g = f->Groups[0];
        EXPECT_EQ(g.FirstLine, 5);
        EXPECT_EQ(g.LastLine, 60005);
        ASSERT_EQ(g.Points.size(), 60001);
        EXPECT_EQ(g.Points[59999].X, 60000.5);
        EXPECT_EQ(g.Points[59999].Line, 60004);
        EXPECT_EQ(g.Parcel->SC, u("0010017"));
    }
}

TEST(In4Reader, UnreadableFileIsNamed) {
    try {
        ReadIn4File(QStringLiteral("/nonexistent/x.in4"));
        // Reached when the read does not throw, so that a missing file taken for an empty one
        // fails the test.
        FAIL();
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent/x.in4")));
    }
}

TEST(In4Reader, TheWritersFileReadsBack) {
    QFile golden(QStringLiteral(VLM_TEST_DATA "/full.in4.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'));
    // The stored text ends with a line break, and splitting leaves an empty item after it. It is
    // removed so that EncodeLines does not get a blank line that the text does not have.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const In4File f = ReadIn4Bytes(EncodeLines(lines), QStringLiteral("full.in4"));
    ASSERT_EQ(f.Groups.size(), 2);
    EXPECT_EQ(f.Groups[0].Kind, BlockBL);
    EXPECT_EQ(f.Groups[1].Kind, BlockSR);
    EXPECT_EQ(f.Groups[1].Points.size(), 5);
    const PointGroup& g = f.Groups[1];
    EXPECT_EQ(sr(g, "CM"), u("Примітка \"а\""));
    // The reader does not give back every value as written: the trailing dash that marks an empty
    // item is blanked, while the comma before it stays.
    EXPECT_EQ(sr(g, "AD"), u("с. Прибужжя,вул. Садова,10,"));
    EXPECT_EQ(g.Parcel->IKN, u("4810136901:01:001:0017"));
    EXPECT_DOUBLE_EQ(g.Parcel->Area.value_or(0), 2500);
    EXPECT_EQ(g.Parcel->CoordSystem, 1);
    // The parcel's group also carries the values of the BL block above it, so a parcel can be
    // handled without looking up the BL group.
    EXPECT_EQ(g.BL.value(QStringLiteral("GL")).Text, u("Коваль"));
    EXPECT_EQ(g.Points[2].NP, u("3"));
}

// The house is looked for among the later items, and the street is the item just before it. With
// 5,2,7 at the end these are house, group and flat. In the fourth case 123456 is not accepted as a
// house, so the house is 2, the street becomes "123456", and 7 is still the flat. An address of
// two items is not taken apart. The full text is joined with ", " and drops empty items at its
// end.
TEST(In4Reader, Addresses) {
    const struct {
        const char* ad;
        AddressParts parts;
    } cases[] = {
        {"вул. Садова,10", {"вул. Садова, 10", "", "", "", ""}},
        {"с. Ясенове,вул. Шевченка,5,", {"с. Ясенове, вул. Шевченка, 5", "5", "", "", "вул. Шевченка"}},
        {"Київська обл.,Броварський р-н,с. Ясенове,вул. Шевченка,5,2,7",
         {"Київська обл., Броварський р-н, с. Ясенове, вул. Шевченка, 5, 2, 7", "5", "2", "7",
          "вул. Шевченка"}},
        {"обл,р-н,с. Ясенове,вул. Довга,123456,2,7",
         {"обл, р-н, с. Ясенове, вул. Довга, 123456, 2, 7", "2", "", "7", "123456"}},
        {"с.,вул. Садова,12-А,,", {"с., вул. Садова, 12-А", "12-А", "", "", "вул. Садова"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ad);
        const AddressParts a = DecomposeAddress(u(c.ad));
        EXPECT_EQ(a.Address, c.parts.Address);
        EXPECT_EQ(a.House, c.parts.House);
        EXPECT_EQ(a.GrpHouse, c.parts.GrpHouse);
        EXPECT_EQ(a.Flat, c.parts.Flat);
        EXPECT_EQ(a.Street, c.parts.Street);
    }
}

// The type may stand before or after the name, in its full or short form, and needs no blank after
// its dot: "пров.Тихий" gives "Тихий" and 3. Without a known type, or with nothing left beside it,
// the result is an empty name and type 0.
TEST(In4Reader, StreetTypes) {
    const QList<StreetType> types = {{1, u("бульвар"), u("бул.")},
                                     {2, u("вулиця"), u("вул.")},
                                     {3, u("провулок"), u("пров.")},
                                     {4, u("x"), QString()},
                                     {5, u("проспект"), u("просп")}};
    const struct {
        const char* text;
        const char* name;
        int type;
    } cases[] = {
        {"вул. Шевченка", "Шевченка", 2},
        {"проспект Миру", "Миру", 5},
        {"Шевченка вул.", "Шевченка", 2},
        {"пров.Тихий", "Тихий", 3},
        {"Садова", "", 0},
        {"вул.", "", 0},
        {"бул. Лесі", "Лесі", 1},
    };
    for (const auto& c : cases) {
        const StrippedStreet s = StripStreetType(u(c.text), types);
        EXPECT_EQ(s.Name, u(c.name)) << c.text;
        EXPECT_EQ(s.TypeId, c.type) << c.text;
    }
}

TEST(In4Reader, AnOverlongLineRefusesTheFile) {
    QByteArray bytes = "BL,\r\nSR,\r\nAD=\"";
    bytes.append(QByteArray(kMaxLineBytes, 'a'));
    bytes.append("\"\r\nN=1\r\n");
    try {
        ReadIn4Bytes(bytes, QStringLiteral("long.in4"));
        FAIL();
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(u("long.in4"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u("строка 3"))) << e.message().toStdString();
    }
}
