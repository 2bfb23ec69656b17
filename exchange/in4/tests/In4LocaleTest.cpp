// The file's bytes do not depend on the workstation's locale: numbers use
// "." and dates dd.MM.yyyy under every LC_ALL and default QLocale.
#include "In4DbFixture.h"
#include "platform/dataset/DatasetFormat.h"

#include <QLocale>
#include <clocale>

namespace {
// Sets LC_ALL and the default QLocale for the scope of one pass.
class LocaleScope {
public:
    // With a null second argument setlocale only reports the current locale. The name is copied
    // into a string because a later setlocale call may overwrite the buffer it returned.
    explicit LocaleScope(const char* name) : m_old(std::setlocale(LC_ALL, nullptr)) {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
        // QLocale gets the name without its encoding: "uk_UA.UTF-8" becomes "uk_UA", while "C" has
        // no dot and passes whole.
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0)));
    }
    ~LocaleScope() {
        std::setlocale(LC_ALL, m_old.c_str());
        QLocale::setDefault(QLocale::c());
    }
    bool ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};
} // namespace

TEST(DbIn4Locale, SameBytesUnderEveryLocale) {
    auto t = In4Db::open(DbKind::SQLite);
    t->addCard();
    t->addTechDoc(t->holder);
    t->exec("Update Object Set Area = 2500.456, Perimetr = 200.125, CostTax = 1234.5, DateTax = ?",
            {t->date(2011, 7, 9)});
    // Encumbered parts, a lease in hectares, a land use and direction arrows.
    const int part = t->servitude({.ID_Object = t->parcel, .Area = 500.5, .Perimetr = 90.25, .Cost = 12.5});
    t->RegisterBuilder::points(VertexTable::Servitude(), part,
                               {{1, 5400000.25, 1300000.5}, {2, 5400010.125, 1300000}});
    const int lease = t->lease({.ID_TypeLease = 0, .Area = 0.0, .ID_TypeArea = 1, .SizePay = 1500.75});
    t->leaseParcel({.ID_Lease = lease, .ID_Object = t->parcel, .Area = 600.5, .Perimetr = 98.5});
    t->plan({.ID_Object = t->parcel, .Name = QStringLiteral("а"), .Area = 1000.5, .Perimetr = 130.25},
            {{1, 5400000.5, 1300000.5}, {2, 5400020.5, 1300000.5}});
    t->neighbour({.ID_Point = t->points[0], .Litera = QStringLiteral("А"), .Opismej = "N", .Gradus = 33.3});
    t->exec("Update Point Set DCut = 10.5, CutIn = 20.25");
    In4::WriterOptions o = t->options();
    o.Boundaries = 0;
    o.Arrows = true;
    // Composed before any LocaleScope exists, so these bytes are the yardstick that each pass
    // below is compared with.
    const QByteArray expected = In4::EncodeLines(t->compose(o));
    // The lease's own area is 0; the 0.25 is what the parcel's 2500.456 comes to in hectares with
    // two decimals. The escaped bytes are Windows-1251 letters.
    ASSERT_TRUE(expected.contains("LE=\"-,-,\xd0\xd1,-,-,-,-,\xe3\xe0.,0.25,1500.75,-,-,-\",\r\n"));
    ASSERT_TRUE(expected.contains("AL=1000.50,\r\nPL=130.25,\r\n"));
    ASSERT_TRUE(expected.contains("AL=500.50,\r\nPL=90.25,\r\n"));
    // The area is rounded to two decimals, 2500.456 to 2500.46, while the perimeter keeps its
    // three, so the two must not share one format.
    ASSERT_TRUE(expected.contains("AB=2500.46,\r\nPB=200.125,\r\n"));
    ASSERT_TRUE(expected.contains("TM=\"\xcd,09.07.2011,1234.50,-\",\r\n"));
    for (const char* name : {"C", "uk_UA.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        LocaleScope scope(name);
        ASSERT_TRUE(scope.ok()) << "locale " << name << " is not installed (package locales-all)";
        // Set on each pass because the end of the previous one leaves it at 3, which would give
        // AB=2500.456 and not match the expected bytes.
        o.AreaDecimals = 2;
        EXPECT_EQ(In4::EncodeLines(t->compose(o)), expected);
        o.AreaDecimals = 3;
        EXPECT_TRUE(In4::EncodeLines(t->compose(o)).contains("AB=2500.456,\r\n"));
        // Area type 1 is hectares: 2500 / 10000 = 0.25, with a point in every locale.
        EXPECT_EQ(In4::AreaText(2500, 1, 2), QStringLiteral("0.25"));
        bool ok = false;
        // DatasetFormat is the opposite case: it reads and writes a comma, and that too must hold
        // under "C", where the system's separator is a point.
        EXPECT_EQ(double(DatasetFormat::textToFloat(QStringLiteral("12,5"), &ok)), 12.5);
        EXPECT_EQ(DatasetFormat::formatFloat(1234.5, QStringLiteral("0.00")), QStringLiteral("1234,50"));
    }
}
