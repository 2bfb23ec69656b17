// The boundary described stretch by stretch and the land explications.
#include "DocumentsFixture.h"

namespace {
QStringList stretches(const TDM1& dm) {
    QStringList out;
    // The note carries its own ";" at the end, which the last stretch lacks, so the lists also
    // check where the separators fall.
    for (const TDM1::BoundaryStretch& s : dm.Stretches)
        out << s.From + "-" + s.UpTo + ":" + s.Note;
    return out;
}
} // namespace

VLM_BOTH_BACKENDS(BoundaryTexts, StretchesOfOneContour, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    // The host is not handed to dm1, yet the variables are read from it afterwards, so it has to
    // exist before the texts are built.
    MemoryMergeBaseHost host;
    struct Case {
        const char* what;
        // A point gives its number, letter, description, a second text and an address in brackets.
        // An empty second text still leaves its space, hence the two spaces after "Петров".
        QList<BoundaryPoint> points;
        QStringList expected;
        const char* opisMej;
    } cases[] = {
        {"three lettered points, closed back to the first",
         {{1, "А", "Іванов"}, {2, "Б", "Петров", "", "вул. Садова, 5"}, {3, "В", "дорога", "загальна"}},
         {"А-Б:Іванов ;", "Б-В:Петров  (вул. Садова, 5);", "В-А:дорога загальна"},
         "А до Б Іванов ; Б до В Петров  (вул. Садова,  5); В до А дорога загальна."},
        {"an empty description starts no stretch",
         {{1, "А", "Іванов"}, {2, "Б", ""}, {3, "В", "Сидоров"}, {4, "Г", "ліс"}},
         {"А-Б:Іванов ;", "В-Г:Сидоров ;", "Г-А:ліс "},
         "А до Б Іванов ; В до Г Сидоров ; Г до А ліс."},
        {"the first point repeated at the end",
         {{1, "А", "Іванов"}, {2, "Б", "Петров"}, {1, "А", "Іванов"}},
         {"А-Б:Іванов ;", "Б-А:Петров "},
         "А до Б Іванов ; Б до А Петров."},
        {"one row", {{1, "А", "Іванов"}}, {"А-А:Іванов "}, "А до А Іванов."},
        {"no rows", {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentParcel parcel(m, "1234567801:01:002:0003", "адреса");
        // The last case has no contour at all and must give empty texts, without even the closing
        // full stop.
        if (!c.points.isEmpty())
            parcel.contour(c.points);
        parcel.select();
        m.dm1->BuildBoundaryDescriptions();
        // A stretch runs to the next row even if that one starts none: with Б empty, А-Б stays and
        // the next is В-Г. A last row repeating the first closes the contour and adds no stretch,
        // so 3 rows give 2.
        EXPECT_EQ(stretches(*m.dm1), c.expected);
        EXPECT_EQ(host.variables.value("OpisMej").toString(), QString::fromUtf8(c.opisMej));
        // One "first text second text" pair per stretch, neither filled.
        EXPECT_EQ(host.variables.value("OpisUse").toString(), QStringList(c.expected.size(), "  ").join(";"));
    }
}

VLM_BOTH_BACKENDS(BoundaryTexts, EachContourClosesItsOwnChain, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    MemoryMergeBaseHost host;
    DocumentParcel parcel(m, "1234567801:01:002:0003", "адреса");
    parcel.contour({{1, "А", "Іванов"}, {2, "Б", "Петров"}, {3, "В", "дорога"}});
    parcel.contour({{4, "Г", "ліс"}, {5, "Д", "річка"}});
    parcel.select();
    // 3 + 2 points give 5 stretches. The third goes back to А and not on to Г, while the ";" runs
    // on across contours and is missing from the very last one.
    EXPECT_EQ(m.dm1->CollectBoundaryStretches(), 5);
    EXPECT_EQ(stretches(*m.dm1),
              (QStringList{"А-Б:Іванов ;", "Б-В:Петров ;", "В-А:дорога ;", "Г-Д:ліс ;", "Д-Г:річка "}));

    // Long boundaries are kept whole.
    DocumentParcel big(m, "1234567801:01:002:0004", "адреса");
    QList<BoundaryPoint> points;
    // constData() points into these arrays, so the list is kept until contour() has used the
    // points.
    QList<QByteArray> letters;
    for (int i = 0; i < 60; ++i)
        letters << "Т" + QByteArray::number(i + 1);
    for (int i = 0; i < 60; ++i)
        points.append({double(i + 1), letters[i].constData(), "сусід"});
    big.contour(points);
    big.select();
    m.dm1->BuildBoundaryDescriptions();
    // The closing stretch from Т60 back to Т1 makes 60 stretches out of 60 points.
    EXPECT_EQ(m.dm1->Stretches.size(), 60);
    EXPECT_TRUE(host.variables.value("OpisMej").toString().endsWith("Т60 до Т1 сусід."));
}

VLM_BOTH_BACKENDS(BoundaryTexts, ExplicationSumsAreasByName, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    MemoryMergeBaseHost host;
    // With area type 1 the sums are divided by 10000 and shown with five decimals; with 0 they
    // stay as stored, with three.
    for (int areaType : {1, 0}) {
        SCOPED_TRACE(areaType);
        DocumentParcel parcel(m, "1234567801:01:002:0003", "адреса", 1500, areaType);
        // "рілля" comes twice: 1000 + 500 = 1500, shown as 0,15000. Ground gets half of each area,
        // 0,07500 in sum, so the two explications cannot be mistaken for each other.
        for (auto [name, area] : {std::pair{"рілля", 1000.0}, {"пасовище", 250.0}, {"рілля", 500.0}}) {
            m.run("Insert Into Land (ID_Object, Name, Area) Values (?, ?, ?)", {parcel.id, name, area});
            m.run("Insert Into Ground (ID_Object, Name, Area) Values (?, ?, ?)", {parcel.id, name, area / 2});
        }
        parcel.select();
        // The dataset is put on its last row, away from where a fresh pass would start, to show
        // that building the explication returns to the row it found.
        m.dm1->TbPlan->last();
        const QVariant current = m.dm1->TbPlan->fieldByName("ID_Land").Value();
        m.dm1->BuildLandExplication();
        // Ordered by name: "пасовище" first.
        EXPECT_EQ(host.variables.value("ExplicationName").toString(), "пасовище;рілля");
        EXPECT_EQ(host.variables.value("ExpAgroName").toString(), "пасовище;рілля");
        if (areaType == 1) {
            EXPECT_EQ(host.variables.value("ExplicationArea").toString(), "0,02500;0,15000");
            EXPECT_EQ(host.variables.value("ExpAgroArea").toString(), "0,01250;0,07500");
        } else {
            EXPECT_EQ(host.variables.value("ExplicationArea").toString(), "250,000;1500,000");
        }
        EXPECT_EQ(host.variables.value("SumAreaBuild"), QVariant(0));
        EXPECT_EQ(m.dm1->TbPlan->fieldByName("ID_Land").Value(), current);
    }
}
