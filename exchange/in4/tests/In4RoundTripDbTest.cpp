// A rich parcel written to an exchange file, read into a new register and
// written again: the second file says what the first said, item by item.
#include "In4DbFixture.h"
#include "In4ImportFixture.h"
#include "exchange/in4/In4Export.h"
#include "exchange/in4/In4Source.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlDialect.h"
#include "testsupport/ScriptedPrompt.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace in4test;

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {
// The directories both registers share: what names the codes of the file.
const char* const kDirectories[] = {"TypePlace",  "Area",      "Region",   "Advice",   "Place",
                                    "TypeStreet", "TypeOwner", "TypeUses", "Uses",     "UsesLnk",
                                    "TypePerson", "TypeDec",   "TypeDoc",  "TypeTech", "TypeLegal",
                                    "TypeLand",   "TypeLimit"};

void copyDirectories(In4Db& from, Modules& to) {
    for (const char* table : kDirectories) {
        const QString name = QString::fromLatin1(table);
        to.run(QStringLiteral("Delete From %1").arg(name));
        QSqlQuery q = from.run(QStringLiteral("Select * From %1").arg(name));
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList columns, marks;
            QVariantList values;
            for (int i = 0; i < r.count(); ++i) {
                columns << r.fieldName(i);
                marks << QStringLiteral("?");
                values << r.value(i);
            }
            to.run(QStringLiteral("Insert Into %1 (%2) Values (%3)")
                       .arg(name, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                   values);
        }
    }
}

// The lines of a file, its point numbers renumbered by first appearance
// (they are the keys of the register that wrote it).
QStringList renumbered(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QHash<QString, int> numbers;
    QStringList lines;
    static const QRegularExpression np(QStringLiteral("NP=\"([0-9]+)\""));
    for (QString l : CodePage::fromCp1251(f.readAll()).split(u("\r\n"))) {
        const QRegularExpressionMatch m = np.match(l);
        if (m.hasMatch()) {
            const int n = numbers.value(m.captured(1), int(numbers.size()) + 1);
            numbers.insert(m.captured(1), n);
            l.replace(m.capturedStart(1), m.capturedLength(1), QString::number(n));
        }
        lines << l;
    }
    return lines;
}

// Line by line; a list line item by item, so a difference names its item.
void expectSameItems(const QStringList& original, const QStringList& again) {
    EXPECT_EQ(again.size(), original.size()) << original.join(QLatin1Char('\n')).toStdString() << "\n---\n"
                                             << again.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < std::min(original.size(), again.size()); ++i) {
        if (original[i] == again[i])
            continue;
        const QStringList a = original[i].split(QLatin1Char(',')), b = again[i].split(QLatin1Char(','));
        for (qsizetype k = 0; k < std::max(a.size(), b.size()); ++k)
            EXPECT_EQ(b.value(k).toStdString(), a.value(k).toStdString())
                << "line " << i + 1 << " item " << k + 1 << ": " << original[i].toStdString() << " / "
                << again[i].toStdString();
    }
}

// The parcel's file at path.
void writeFile(DbConnection& c, int parcel, const QString& path, const In4::WriterOptions& o) {
    In4::ParcelReader reader(c);
    In4::WriteIn4File(reader, path, parcel, 0, o);
}

// A new register with the directories of the first one.
void startCopy(Modules& m, In4Db& from) {
    startEmpty(m);
    copyDirectories(from, m);
    DM2->TbTypeStreet->close();
    DM2->TbTypeStreet->open();
}

// The square of side s from (x, y), numbered from first, its first point repeated.
std::vector<RowPoint> ring(double x, double y, double s, double first) {
    return {{first, x, y},
            {first + 1, x + s, y},
            {first + 2, x + s, y + s},
            {first + 3, x, y + s},
            {first, x, y}};
}
} // namespace

// The parcel in hectares with two land uses, a whole-parcel and a partial
// restriction of one type without registration data, a whole-parcel lease
// in hectares with its rent.
VLM_BOTH_BACKENDS(In4RoundTrip, TheOriginalFileComesBack, DbKind kind) {
    auto source = In4Db::open(kind);
    In4Db& t = *source;
    t.exec("Update Object Set Area_Type = 1 Where ID_Object = ?", {t.parcel});
    // Forms of ownership by the codes the files carry.
    t.exec("Update TypeOwner Set Number = '1.1' Where ID_TypeOwner = 1");
    t.exec("Insert Into TypeLand (ID_TypeLand, Number, Name) Values (7, '001.01', 'рілля')");
    t.exec("Insert Into TypeLand (ID_TypeLand, Number, Name) Values (8, '002.00', 'сад')");
    t.exec("Insert Into TypeLimit (ID_TypeLimit, Number, Name) Values (5, '05', 'охоронна зона')");
    t.plan({.ID_Object = t.parcel,
            .Name = u("1"),
            .ID_TypeLand = 7,
            .IKN = u("1"),
            .Area = 1500.0,
            .Perimetr = 160.0},
           ring(5400000, 1300000, 30, 1));
    t.plan({.ID_Object = t.parcel,
            .Name = u("2"),
            .ID_TypeLand = 8,
            .IKN = u("2"),
            .Area = 1000.0,
            .Perimetr = 140.0},
           ring(5400030, 1300000, 20, 11));
    t.restriction({.ID_Object = t.parcel, .ID_TypeLim = 5, .Area = 0.0, .ID_TypeDec = 0});
    const int part = t.restriction(
        {.ID_Object = t.parcel, .ID_TypeLim = 5, .Area = 400.0, .Perimetr = 80.0, .ID_TypeDec = 0});
    t.RegisterBuilder::points(VertexTable::Restriction(), part, ring(5400000, 1300000, 20, 21));
    const int lease = t.lease({.Reg_Number = u("Л-1"),
                               .ID_LeaserType = 3,
                               .ID_TypeLease = 0,
                               .ID_LeaserFirm = t.firm,
                               .ID_Decision = t.decision,
                               .Reg_Date = t.date(2006, 3, 6),
                               .Area = 0.25,
                               .ID_TypeArea = 1,
                               .SizePay = 1500.0,
                               .ID_TypePay = 2});
    t.leaseParcel({.ID_Lease = lease, .ID_Object = t.parcel, .Area = 2500.0});

    QTemporaryDir dir;
    In4::WriterOptions options = t.options();
    const QString original = dir.filePath(u("original.in4"));
    writeFile(t.conn, t.parcel, original, options);

    Modules m(kind);
    startCopy(m, t);
    ScriptedPrompt prompt;
    const In4::FileResult r = import(original);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    ASSERT_EQ(r.Written, 1);

    // The rows the file was made of, one each.
    EXPECT_EQ(count(m, "Limination"), 2);
    EXPECT_EQ(rowsOf(m, "Select IKN From Land Order By IKN"), (QStringList{u("1"), u("2")}));
    EXPECT_EQ(rowsOf(m, "Select Area, ID_TypeArea, SizePay, ID_TypePay, Cost From Lease"),
              QStringList{u("0.25|1|1500|2|null")});

    const QString again = dir.filePath(u("again.in4"));
    writeFile(m.conn(), m.value("Select ID_Object From Object").toInt(), again, options);
    const QStringList before = renumbered(original), after = renumbered(again);
    // The file carries what the parcel holds.
    const QString text = before.join(u("\n"));
    for (const char* line : {"LC=\"4810136901:01:001:0017:1\",", "LC=\"4810136901:01:001:0017:2\",",
                             "LS=\"05,З,-,-,-,-\",", "AB=0.25,", "TX=\"Для ведення ОСГ\",", "CV=\"1.1\",",
                             "AU=\"804,56500,Миколаївська область,Вознесенський район,село Прибужжя,вул. "
                             "Садова,5,-,2\","})
        EXPECT_TRUE(before.contains(u(line))) << line << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(u(",га.,0.25,-,-,1500,-\","))) << text.toStdString();
    EXPECT_EQ(before.filter(u("# Сервитуты")).size(), 1) << text.toStdString();
    expectSameItems(before, after);
}

// Neighbours by the boundary walk: vertex 1 carries three of them (one with
// a description of three parts, one whose second part is empty), vertex 3
// one. The blocks come back as they left, with their letters and arrows.
static void neighboursComeBack(DbKind kind, bool arrows) {
    auto source = In4Db::open(kind);
    In4Db& t = *source;
    // The form of ownership by the code the file carries.
    t.exec("Update TypeOwner Set Number = '1.1' Where ID_TypeOwner = 1");
    // The closing vertex repeats the first one's number.
    t.exec("Update Point Set Number = 1 Where ID_Point = ?", {t.points[4]});
    t.exec("Update Point Set DCut = 10.5, CutIn = 20.25 Where ID_Point = ?", {t.points[2]});
    const auto mark = [&](int point, const char* letter, double gradus, const char* who, const char* what,
                          const char* where) {
        t.neighbour({.ID_Point = t.points[point],
                     .Litera = u(letter),
                     .Opismej = u(who),
                     .OpisDel = u(what),
                     .OpisAdr = u(where),
                     .Gradus = gradus});
    };
    mark(0, "А", 30, "Іваненко", "", "");
    mark(0, "Б", 120, "Коваленко", "сад", "вул. Садова, 12");
    mark(0, "В", 200, "Мельник", "", "пров. Тихий");
    mark(2, "Г", 33.3, "Сидоренко", "ділянка", "");
    In4::WriterOptions options = t.options();
    options.Boundaries = 0;
    options.Arrows = arrows;
    QTemporaryDir dir;
    const QString original = dir.filePath(u("original.in4")), again = dir.filePath(u("again.in4"));
    writeFile(t.conn, t.parcel, original, options);

    Modules m(kind);
    startCopy(m, t);
    ScriptedPrompt prompt;
    const In4::FileResult r = import(original);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    ASSERT_EQ(r.Written, 1);
    // One description for each neighbour, at its vertex.
    const char* marks = "Select P.Number, V.Opismej, Coalesce(V.OpisDel, ''), Coalesce(V.OpisAdr, '') From "
                        "Vector V, Point P Where "
                        "P.ID_Point = V.ID_Point Order By P.Number, V.ID_Vector";
    EXPECT_EQ(rowsOf(m, marks), (QStringList{u("1|Іваненко||"), u("1|Коваленко|сад вул. Садова, 12|"),
                                             u("1|Мельник||пров. Тихий"), u("3|Сидоренко ділянка||")}));
    if (arrows) {
        EXPECT_EQ(rowsOf(m, "Select Litera From Vector Order By Litera"),
                  (QStringList{u("А"), u("Б"), u("В"), u("Г")}));
    }

    writeFile(m.conn(), m.value("Select ID_Object From Object").toInt(), again, options);
    const QStringList before = renumbered(original), after = renumbered(again);
    EXPECT_EQ(before.count(u("NB,")), 7) << before.join(u("\n")).toStdString();
    expectSameItems(before, after);
}

VLM_BOTH_BACKENDS(In4RoundTrip, NeighbourBlocksComeBack, DbKind kind) {
    neighboursComeBack(kind, false);
}

VLM_BOTH_BACKENDS(In4RoundTrip, NeighbourBlocksWithArrowsComeBack, DbKind kind) {
    neighboursComeBack(kind, true);
}
