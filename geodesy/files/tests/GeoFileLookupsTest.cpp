// Files read into a project while the data module's rules look the
// project's points up in lists held for the file give the rows the rules
// give when every row reads the tables afresh.
#include "geodesy/files/EquFile.h"
#include "geodesy/files/GeoFileCommands.h"
#include "geodesy/files/GeoFileRows.h"
#include "geodesy/files/InventGradSurvey.h"
#include "geodesy/files/TotalStation.h"
#include "geodesy/tests/GeodeticFixture.h"
#include "platform/system/CodePage.h"

#include <functional>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
// The literals here are UTF-8, while the .equ text is handed to its parser in Windows-1251.
QByteArray cp(const char* utf8) {
    return CodePage::toCp1251(QString::fromUtf8(utf8));
}
// A 3Та5р record of unit 3.
QByteArray ta5r(const char* kind, const char* name, const char* a, const char* b = "", const char* c = "",
                const char* d = "") {
    auto field = [](const char* t) { return QByteArray(t).rightJustified(12, ' '); };
    // Built to the offsets parseTa5r reads: 8 blanks, two kind characters, the unit and a blank,
    // the name at 12, 12 blanks, then the fields at 36, 48, 60 and 72, 84 bytes together.
    // Justifying does not shorten, so a name or value over 12 bytes would shift what follows it.
    return QByteArray(8, ' ') + kind + "3 " + QByteArray(name).leftJustified(12, ' ') + QByteArray(12, ' ') +
           field(a) + field(b) + field(c) + field(d);
}

using File = std::function<GeoFileRows::Parsed(GeoProject&)>;
// Keeps the bare pointer, so the text has to outlive the returned function, as the string literals
// used here do. The project argument is ignored; it is there to share one signature with station.
File equ(const char* text) {
    return [text](GeoProject&) { return EquFile::Parse(cp(text), QStringLiteral("f.equ")); };
}
File inventGrad(const char* utf8, InventGradSurvey::Kind kind) {
    return [utf8, kind](GeoProject&) {
        return InventGradSurvey::Parse(CodePage::toCp866(QString::fromUtf8(utf8)), kind);
    };
}
// The start state is read when the function is called, not when the scenario is built, so a Topcon
// file continues from the stations and groups that earlier files of the scenario have added.
File station(const QByteArray& bytes, TotalStation::Format format) {
    return [bytes, format](GeoProject& g) {
        return TotalStation::Parse(bytes, format, QStringLiteral("f.txt"),
                                   GeoFileCommands::TotalStationStart(g.dm3));
    };
}

// One starting state and the files applied to it in turn. An empty check leaves the scenario with
// the comparison of the two runs alone.
struct Scenario {
    const char* name;
    std::function<void(GeoProject&)> seed;
    std::vector<File> files;
    // What the rules made of the files (checked once).
    std::function<void(GeoProject&)> check;
};

// Binds the project key to the query's placeholder, so the text must hold exactly one "?". The
// value comes back as text, which is why the expected numbers are strings.
QString cell(GeoProject& g, const char* sql) {
    return g.m.value(QString::fromUtf8(sql), {g.project}).toString();
}

// The project after the files, every table as text (keys included: both
// runs insert the same rows in the same order).
QStringList imported(DbKind kind, const Scenario& s, bool eachRow) {
    // A new project for each run, so that both start from the same seed and nothing carries over
    // between them.
    GeoProject g(kind);
    s.seed(g);
    for (const File& file : s.files) {
        // Parsed inside the loop, after the previous file has been applied, because the station
        // files take their start from the project's current rows.
        const GeoFileRows::Parsed parsed = file(g);
        EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
        // A new applier for each file, so lists held for one file are not carried into the next.
        GeoFileRows::Applier applier(g.dm3, g.calc);
        // The one setting in which the two runs differ: true reads the tables afresh for each row,
        // false uses the held lists.
        applier.LookUpEachRow(eachRow);
        EXPECT_TRUE(applier.Run(parsed, nullptr));
    }
    // Must only read: it runs before the snapshot and in the held run alone, so a change made here
    // would show up as a difference between the runs.
    if (!eachRow && s.check)
        s.check(g);
    QStringList all = g.snapshot();
    // The traverses, groups and lines as the window's lists show them.
    for (Dataset* ds : {g.dm3.TGeomove, g.dm3.PGeomove, g.dm3.HGeomove})
        for (ds->first(); !ds->eof(); ds->next())
            all << ds->objectName() + QLatin1Char(' ') + ds->fieldByName(QStringLiteral("Number")).AsString();
    return all;
}

// Fixed points of one name in an order other than their keys', a computed
// traverse and a station without a traverse number (first in order on
// SQLite, last on PostgreSQL), pickets and a levelling line.
void seeded(GeoProject& g) {
    // The names 'р3' and ' Р3' are equal once trimmed and compared without case. The one added
    // first has SortNumber 7 and the other 6, so the order of adding and the order of sorting
    // disagree on which comes first.
    g.m.run("Insert Into Geostation (ID_Geodetic, SortNumber, NPoint, X, Y, Z, Dcut) Values "
            "(?, 5, 'Р1', 1000, 2000, 10, 30), (?, 4, 'Р2', 1100, 2100, 11, 0), "
            "(?, 7, 'р3', 1200, 2250, 0, 0), (?, 6, ' Р3', 1250, 2200, 0, 0)",
            {g.project, g.project, g.project, g.project});
    g.station(1, u("Т1"), 0, 100, 45, 500, 600);
    // The coordinates fit a side of 100 at 45 degrees from Т1: 100 times cos 45 is 70.71, added to
    // both 500 and 600.
    g.station(1, u("Т2"), 181, 120, 0, 570.71, 670.71);
    g.m.run("Update Geoproject Set hp = 1.5, hh = 1.25 Where NPoint = 'Т2'");
    // The row without a traverse number sorts differently on the two databases, which is why the
    // first scenario expects a different generated name on each.
    g.m.run("Insert Into Geoproject (ID_Geodetic, Move, SortNumber, NPoint) Values (?, Null, 1, 'Х9')",
            {g.project});
    g.m.run("Insert Into Geopoint (ID_Geoproject, Move, SortNumber, NChildPoint, hh) Values "
            "(?, 2, 1, 'П1', 1.6), (?, 2, 2, 'П2', Null)",
            {g.project, g.project});
    g.m.run("Insert Into Geoheight (ID_Geoproject, Move, SortNumber, NPoint, Support) Values (?, 1, 1, "
            "'Н1', 3)",
            {g.project});
    // The inserts above went straight to the database, so the open datasets are reread before the
    // files are applied.
    for (Dataset* ds : {g.dm3.TGeoStation, g.dm3.TGeoProj, g.dm3.TGeoPoint, g.dm3.TGeoHeight})
        ds->refresh();
}
} // namespace

// Runs each scenario twice on each database, once with held lists and once with fresh reads, and
// compares the two results. The checks inside the scenarios guard against both runs agreeing on a
// wrong outcome.
VLM_BOTH_BACKENDS(GeoFileLookups, HeldListsGiveTheRowsOfFreshLookUps, DbKind kind) {
    // Besides named rows, the files hold bare ones such as "DG;" and "PN;", for which the rules
    // have to supply the name, number or group from earlier rows. Those depend on rows added
    // moments before in the same file, so a held list that misses an addition would give other
    // values than a fresh read.
    const Scenario scenarios[] = {
        {"defaults, numbering and known points in a project with rows",
         seeded,
         {equ("ST;NST=\"Р4\";NNV=\"р3\";PTX=1300;PTY=2300;PTZ=5;\r\n"
              "ST;NST=\"Р5\";PTX=1400;PTY=2400;\r\n"
              "PN;NST=\"р1 \";NNV=\"Р2\";\r\n"
              "PN;LCT=181,5;LHR=100;\r\n"
              "PN;MVT=5;NST=\"Т2\";HPR=1,6;\r\n"
              "PN;LHR=50;\r\n"
              "PN;NST=\"Р4\";\r\n"
              "DG;NST=\"П7\";HLI=1,8;\r\n"
              "DG;\r\n"
              "DG;MVT=3;SRT=1;\r\n"
              "DG;\r\n"
              "NV;EXC=1,5;\r\n"
              "NV;MVT=2;NST=\"Н7\";SUP=4;\r\n"
              "NV;\r\n"),
          station(ta5r("11", "R6", "1500", "2500", "7") +
                      ta5r("20", "P9", "25.5", "123.4530", "2.0030", "1.7") +
                      ta5r("23", "C1", "99.5", "180.0000", "", "0.25") + ta5r("23", "C2", "80", "179.5900"),
                  TotalStation::Format::Ta5r),
          station("GTS-6 job\r\nSTN C2,1.5\r\nSS C1,1.6,X\r\nSD 0,90,100\r\nSS R9,1.6,X\r\nSD 45,92.5,50\r\n"
                  "STN R9,1.5\r\nSS C2,1.6,X\r\nSD 0,90,50\r\n",
                  TotalStation::Format::Topcon)},
         [](GeoProject& g) {
             // Р4 sights the first р3 in order, not the first added.
             EXPECT_NEAR(g.m.value("Select L From Geostation Where NPoint = 'Р4'").toDouble(),
                         std::hypot(50.0, 100.0), 1e-9);
             // The seed's highest SortNumber is 7; Р4 takes 8 and Р5 takes 9.
             EXPECT_EQ(cell(g, "Select SortNumber From Geostation Where ID_Geodetic = ? And NPoint = 'Р5'"),
                       QStringLiteral("9"));
             // The generated name continues the last station in order: "р1 " leads to р2, while on
             // PostgreSQL the row without a traverse comes last and Х9 leads to Х10.
             EXPECT_EQ(cell(g, "Select NPoint From Geoproject Where ID_Geodetic = ? And Lcut = 181.5"),
                       g.m.isPg() ? u("Х10") : u("р2"))
                 << "numbered after the last station, which on PostgreSQL is the one without a traverse";
             // The bare "DG;" after П7 makes П8 and takes over its height of 1,8.
             EXPECT_EQ(cell(g, "Select hh From Geopoint Where ID_Geoproject = ? And NChildPoint = 'П8'"),
                       QStringLiteral("1.8"));
             EXPECT_EQ(cell(g, "Select Move From Geoheight Where ID_Geoproject = ? And NPoint = 'Н8'"),
                       QStringLiteral("2"));
         }},
        {"a second traverse starting from a computed point of the first",
         [](GeoProject& g) { g.station(1, u("Т1"), 0, 100, 45, 500, 600); },
         {equ("PN;MVT=2;NST=\" т1\";\r\nPN;MVT=2;NST=\"Т5\";\r\nPN;MVT=3;NST=\"Т1\";\r\n")},
         [](GeoProject& g) {
             // The row keeps the name as written, with its leading blank and small letter, yet
             // takes its X from Т1 of the first traverse.
             EXPECT_EQ(cell(g, "Select X From Geoproject Where ID_Geodetic = ? And NPoint = ' т1'"),
                       QStringLiteral("500"));
         }},
        {"an empty project",
         [](GeoProject&) {},
         {equ("NV;\r\nDG;\r\nPN;\r\nST;NST=\"Р1\";PTX=10;PTY=20;\r\nPN;\r\nPN;NST=\"Р1\";\r\n")},
         {}},
        {"levelling points, fixed points and traverses found by name and number",
         seeded,
         {inventGrad("           хiд  1\r\n"
                     "│ 1 │ Н1 │       │   │\r\n"
                     "│   │    │ 1.250 │ 2 │\r\n"
                     "│ 2 │ н2 │       │   │\r\n"
                     "│   │    │ -.5   │   │\r\n"
                     "│ 3 │  н1 │       │   │\r\n"
                     "│   │    │ 0.75  │ 4 │\r\n"
                     "           хiд  2\r\n"
                     "│ 1 │ Н2 │       │   │\r\n"
                     "│ 2 │ Н1 │       │   │\r\n"
                     "│   │    │ 2.5   │   │\r\n",
                     InventGradSurvey::Kind::U03),
          inventGrad("           хiд  2\r\n"
                     "│ Н1 │   │       │        │ 100.000 │\r\n"
                     "│    │ 3 │ 1.250 │ 1.2480 │         │\r\n"
                     "│ Н7 │   │       │        │ 101.248 │\r\n"
                     "│ н2 │   │       │        │ 99.5    │\r\n",
                     InventGradSurvey::Kind::U05),
          inventGrad("│ 1 │ Р1 │ 101.250 │\r\n│ 2 │ Р3 │ 99.000 │\r\n│ 3 │ р9 │ 55.5 │\r\n",
                     InventGradSurvey::Kind::U02),
          inventGrad("           хiд  1\r\n"
                     "   кутова нев`язка в минутах:3\r\n"
                     "   довжина ходу в метрах: 1250.5\r\n"
                     "           хiд  2\r\n"
                     "   кутова нев`язка в минутах:-2\r\n",
                     InventGradSurvey::Kind::R07)},
         [](GeoProject& g) {
             // The last of the two fixed points named Р3 in order (SortNumber 7).
             EXPECT_EQ(cell(g, "Select NPoint From Geostation Where ID_Geodetic = ? And Z = 99"), u("р3"));
             // Each file counts its lines from 1: the heights' file finds Н1 and н2 of line 1 and adds
             // Н7; the points named again in a line change their row, line 2 has rows of its own.
             EXPECT_EQ(cell(g, "Select Count(*) From Geoheight Where ID_Geoproject = ? And Move = 1"),
                       QStringLiteral("3"));
             EXPECT_EQ(cell(g, "Select Count(*) From Geoheight Where ID_Geoproject = ? And Move = 2"),
                       QStringLiteral("2"));
             // The tables give 1.250, and Exces is expected a thousand times larger, as 1250,
             // while Z stays 100 as written.
             for (const auto& [column, value] : {std::pair{"Exces", 1250.0}, std::pair{"Z", 100.0}})
                 EXPECT_EQ(g.m.value(QStringLiteral("Select %1 From Geoheight Where ID_Geoproject = ? And "
                                                    "Move = 1 And NPoint = 'Н1'")
                                         .arg(QLatin1String(column)),
                                     {g.project})
                               .toDouble(),
                           value)
                     << column;
             // The file gives the misclosure in minutes and the column holds degrees: -2 becomes
             // -0.0333.
             EXPECT_NEAR(g.m.value("Select DifAngular From Geomove Where ID_Geodetic = ? And Type = 0 And "
                                   "Number = 2",
                                   {g.project})
                             .toDouble(),
                         -2.0 / 60, 1e-12);
         }},
        {"picket groups and their last pickets found by number",
         seeded,
         {station("For 3305|x|PI1 1 T1|X 5000.5 m|Y 3000.25 m|Z 100 m|\r\n"
                  "For 3305|x|TI 1|hi 1.5 m|ht 1.7 m|- - -|\r\n"
                  "For 3305|x|PI1 P7|SD 25.5 m|Hz 123.4530 d|V2 91.0000 d|\r\n"
                  "For 3305|x|PI2 2 T9|X 1 m|Y 1 m|Z 1 m|\r\n"
                  "For 3305|x|TI 1|hi 1.4 m|ht 1.6 m|- - -|\r\n"
                  "For 3305|x|PI2 P8|HD 12 m|\r\n"
                  "For 3305|x|PI1 3 T3|X 7 m|Y 8 m|Z 9 m|\r\n"
                  "For 3305|x|TI 1|hi 1.3 m|ht 1.2 m|- - -|\r\n",
                  TotalStation::Format::Trimble)},
         [](GeoProject& g) {
             // The second station of group 1 and its heights go to the group's last picket.
             EXPECT_EQ(cell(g, "Select NSubPoint || '|' || hp || '|' || hh From Geopoint Where "
                               "ID_Geoproject = ? And NChildPoint = 'P7'"),
                       QStringLiteral("T3|1.3|1.2"));
         }},
        {"traverses, groups and lines added out of their order",
         [](GeoProject&) {},
         {equ("PN;MVT=5;\r\nPN;MVT=2;\r\nDG;MVT=4;\r\nDG;MVT=3;\r\nNV;MVT=7;\r\nNV;MVT=6;\r\n")},
         {}},
    };
    for (const Scenario& s : scenarios) {
        // The second run starts again from an empty project with the same seed, so equal lists
        // mean equal rows in the same order, generated keys included.
        const QStringList held = imported(kind, s, false), fresh = imported(kind, s, true);
        // An expectation, not an assertion, so one differing scenario does not keep the later ones
        // from running; the name tells which one failed.
        EXPECT_EQ(held, fresh) << s.name;
    }
}
