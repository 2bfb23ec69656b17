// The Місто folder: the vertex walk over pairs built here, the folder made
// by data/misto/make_misto.py imported into a fresh register.
#include "exchange/surveys/Misto.h"
#include "common/GreedGauges.h"
#include "data/Data2.h"
#include "exchange/tests/ImportModules.h"
#include "platform/VlmError.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The literals hold Cyrillic text as UTF-8 bytes, so they have to be decoded as UTF-8 to compare
// equal with the imported strings.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

constexpr qint32 M = Misto::kMarker;

// Builds the vertex file in memory: eight bytes a pair, Y first and X after it, both little-endian
// 32-bit integers. The pair at index n therefore starts at byte 8 * n, which is what a first
// vertex or a jump counts in.
QByteArray pairs(const std::vector<std::pair<qint32, qint32>>& p) {
    QByteArray b;
    for (const auto& [y, x] : p) {
        char c[8];
        qToLittleEndian(y, c);
        qToLittleEndian(x, c + 4);
        b.append(c, 8);
    }
    return b;
}

// The walk from `first` as "y,x" texts with "=k" after a vertex closing the
// ring that began at vertex k.
std::pair<QStringList, Misto::ContourEnd> walk(const QByteArray& bytes, qint32 first) {
    // QBuffer takes a pointer to a QByteArray it may change, so the const argument is copied. The
    // copy is declared before the buffer and so outlives it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Misto::ObjectRecord r;
    r.FirstVertex = first;
    const Misto::Contour c = Misto::WalkContour(r, &buffer);
    QStringList out;
    // A negative Closes marks a vertex that closes no ring. Otherwise it is the position in the
    // output of the ring's first vertex, so "5,5=3" closes the ring begun by the fourth vertex
    // listed.
    for (const Misto::ContourVertex& v : c.Vertices)
        out << QStringLiteral("%1,%2").arg(v.Y).arg(v.X) +
                   (v.Closes >= 0 ? QStringLiteral("=%1").arg(v.Closes) : QString());
    return {out, c.End};
}

} // namespace

// A pair with the marker in Y is a jump and its X the target, taken without its sign: in "negative
// jump" the walk starts at pair 1, meets (M, -4) at pair 2 and goes on at pair 4, so 7,7 is never
// listed. Two markers together end the contour. A marker in X alone is neither a jump nor an end,
// and is reported as a half marker.
TEST(Misto, WalkFollowsJumpsAndClosesEachRingByItsOwnFirstPair) {
    using E = Misto::ContourEnd;
    struct Case {
        const char* Name;
        std::vector<std::pair<qint32, qint32>> Pairs;
        qint32 First;
        QStringList Expected;
        E End;
    };
    // However a walk ends, the vertices read before the end are kept. In "two rings" the pair
    // after a closing vertex begins a new ring, so 5,5 is compared with position 3 and not with
    // 1,1. The lowest int has no positive counterpart in 32 bits, so dropping its sign must not
    // overflow into an index that looks valid.
    const Case cases[] = {
        {"closed ring",
         {{1, 2}, {3, 4}, {5, 6}, {1, 2}, {M, M}},
         0,
         {"1,2", "3,4", "5,6", "1,2=0"},
         E::EndMarker},
        {"negative jump", {{9, 9}, {1, 2}, {M, -4}, {7, 7}, {3, 4}, {M, M}}, 1, {"1,2", "3,4"}, E::EndMarker},
        {"two rings",
         {{1, 1}, {2, 2}, {1, 1}, {5, 5}, {6, 6}, {5, 5}, {M, M}},
         0,
         {"1,1", "2,2", "1,1=0", "5,5", "6,6", "5,5=3"},
         E::EndMarker},
        {"jump cycle", {{1, 1}, {2, 2}, {M, 0}}, 0, {"1,1", "2,2"}, E::Cycle},
        {"jump to itself", {{M, 0}}, 0, {}, E::Cycle},
        {"half marker", {{1, 1}, {2, M}, {3, 3}}, 0, {"1,1"}, E::HalfMarker},
        {"file ends first", {{1, 1}, {2, 2}}, 0, {"1,1", "2,2"}, E::PastEnd},
        {"jump past the end", {{1, 1}, {M, 1000000}}, 0, {"1,1"}, E::PastEnd},
        {"first index past the end", {{1, 1}}, 5, {}, E::PastEnd},
        {"jump to the lowest int", {{1, 1}, {M, std::numeric_limits<qint32>::min()}}, 0, {"1,1"}, E::PastEnd},
    };
    for (const Case& c : cases) {
        const auto [got, end] = walk(pairs(c.Pairs), c.First);
        // The vertices and the reason for stopping are compared apart, since several cases give
        // the same kind of list and differ only in how the walk ended.
        EXPECT_EQ(got, c.Expected) << c.Name;
        EXPECT_EQ(int(end), int(c.End)) << c.Name;
    }
    // A missing vertex file ends the contour before any vertex.
    EXPECT_EQ(int(Misto::WalkContour({}, nullptr).End), int(E::NoVertexFile));
}

TEST(Misto, ObjectRecordsAreReadByIndexWhole) {
    // Room for two whole records and ten bytes of a third. Record 0 stays zero, so a reader that
    // ignored the index would return zeros instead of the values below.
    QByteArray file(2 * Misto::kObjectRecordSize + 10, '\0');
    char* at = file.data() + Misto::kObjectRecordSize;
    // The five fields are adjacent 32-bit integers from offset 34 on. Each gets a different value,
    // one of them negative, so swapped fields or a lost sign would show.
    for (const auto& [offset, value] : {std::pair{34, -5}, {38, 6}, {42, 7}, {46, 8}, {50, 9}})
        qToLittleEndian<qint32>(value, at + offset);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<Misto::ObjectRecord> r = Misto::ReadObjectRecord(buffer, 1);
    // The checks below dereference the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->MinY, -5);
    EXPECT_EQ(r->MinX, 6);
    EXPECT_EQ(r->MaxY, 7);
    EXPECT_EQ(r->MaxX, 8);
    EXPECT_EQ(r->FirstVertex, 9);
    EXPECT_FALSE(Misto::ReadObjectRecord(buffer, 2)); // only 10 bytes left
    EXPECT_FALSE(Misto::ReadObjectRecord(buffer, -1));
}

TEST(Misto, DecisionNumbersDatesAndAddresses) {
    // Outer spaces go, inner runs shrink to one space, and the result is cut to ten characters.
    // The cut can leave a space at the end: "123456789 1234" becomes "123456789 " and is trimmed
    // once more to nine characters.
    EXPECT_EQ(Misto::DecisionNumber(u("   12   34  5 ")), u("12 34 5"));
    EXPECT_EQ(Misto::DecisionNumber(u("12345678901234")), u("1234567890"));
    EXPECT_EQ(Misto::DecisionNumber(u("123456789 1234")), u("123456789"));
    EXPECT_EQ(Misto::DateOf(u(" 12.05.2003 ")), QDate(2003, 5, 12));
    // Two-digit years fall on both sides of the century: 03 is read as 2003 and 98 as 1998.
    EXPECT_EQ(Misto::DateOf(u("12.05.03")), QDate(2003, 5, 12));
    EXPECT_EQ(Misto::DateOf(u("12.05.98")), QDate(1998, 5, 12));
    // The day and month need two digits each, so 1.1.03 is no date, and neither is a day the
    // calendar lacks, such as 31 February. The result is then an invalid QDate, not an error.
    for (const char* absent : {"1.1.03", "", "       ", "31.02.2003", "ab.cd.efgh"})
        EXPECT_FALSE(Misto::DateOf(u(absent)).isValid()) << absent;
    struct Address {
        const char *Settlement, *Street, *House, *Expected;
    };
    // Empty parts take their comma with them, so a missing street gives "с. Вишнёвое, 12" without
    // a doubled separator.
    for (const Address& a : {Address{"с. Вишнёвое", "ул. Шевченко", "12", "с. Вишнёвое, ул. Шевченко, 12"},
                             Address{"с. Вишнёвое", "", "12", "с. Вишнёвое, 12"},
                             Address{"", "ул. Шевченко", "", "ул. Шевченко"}, Address{"", "", "12", "12"},
                             Address{"", "", "", ""}})
        EXPECT_EQ(Misto::AddressOf(u(a.Settlement), u(a.Street), u(a.House)), u(a.Expected)) << a.Expected;
    // An asterisk leaves Last unset, which means no upper bound. The spaces around either text do
    // not count.
    const Misto::Range all = Misto::RangeOf(u(" 3 "), u(" * "));
    EXPECT_EQ(all.First, 3);
    EXPECT_FALSE(all.Last);
    EXPECT_EQ(Misto::RangeOf(u("1"), u("2")).Last, 2);
}

namespace {

QString folder(const char* name) {
    return QStringLiteral(VLM_TEST_DATA "/misto/") + QString::fromLatin1(name);
}

// The ranges are passed as the texts a user would type. Fixed supplies the settlement's name for
// records that have none, as in the expected "м. Тестовое, 3а".
Misto::Run runOf(const char* name, const char* firms1, const char* firms2, const char* people1,
                 const char* people2) {
    Misto::Run r;
    r.Folder = folder(name);
    r.Firms = Misto::RangeOf(u(firms1), u(firms2));
    r.People = Misto::RangeOf(u(people1), u(people2));
    r.Fixed = {u("4810136900"), u("м. Тестовое")};
    return r;
}

// One line per parcel in key order: address, IKN, holder, decision, note.
QStringList parcels(Modules& m) {
    // The inner join gives a row for each holder, so a parcel without a holder would be missing
    // from the list. The left join keeps holders without a decision, whose two decision cells come
    // out empty. Ordering by key gives the order in which the parcels were stored.
    QSqlQuery q =
        m.run(u("Select O.Address, O.IKN, U.NameUser, U.ID_TypeOwner, D.Dec_Num, D.Name, O.Note, O.ID_Street "
                "From Object O Join UserRec U On U.ID_Object = O.ID_Object "
                "Left Join Decision D On D.ID_Decision = U.ID_Decision Order By O.ID_Object"));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 7; ++i)
            cells << q.value(i).toString();
        // The street's key depends on the register, so only its presence is compared. A null key
        // converts to 0 and shows as "-".
        cells << (q.value(7).toInt() > 0 ? u("street") : u("-"));
        rows << cells.join(u("|"));
    }
    return rows;
}

// The vertex numbers of each contour in key order.
QStringList contours(Modules& m) {
    QSqlQuery q = m.run(u("Select G.ID_Polygon, P.Number, P.X, P.Y From Polygon G Join Point P On "
                          "P.ID_Polygon = G.ID_Polygon Order By G.ID_Polygon, P.SortNumber, P.ID_Point"));
    QStringList rows;
    // The invalid QVariant differs from the first key read, so the first row always opens a list
    // entry and rows.last() below has one to work on. The grouping relies on the query's order by
    // polygon.
    QVariant polygon;
    while (q.next()) {
        if (q.value(0) != polygon)
            rows << QString();
        polygon = q.value(0);
        rows.last() += (rows.last().isEmpty() ? QString() : u(" ")) + q.value(1).toString();
    }
    return rows;
}

} // namespace

VLM_BOTH_BACKENDS(Misto, BothPassesStoreParcelsHoldersDecisionsActsAndContours, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    TDM9 dm9;
    QStringList records;
    Misto::Run run = runOf("MISTO", "1", "*", "1", " * ");
    // The callback notes pass and record, which shows that the pass over legal entities ends
    // before the one over natural persons starts and that records count from 1 in both.
    run.OnRecord = [&](int pass, qint64 record) { records << QStringLiteral("%1:%2").arg(pass).arg(record); };
    const Misto::Result r = Misto::Import(*DM1, *DM2, dm9, run, GreedGauges::instance());
    EXPECT_FALSE(dm9.IsOpen());
    EXPECT_EQ(records, (QStringList{"1:1", "1:2", "1:3", "1:4", "2:1", "2:2"}));
    EXPECT_EQ(r.Parcels, 6);
    EXPECT_EQ(r.Contours, 6);
    // The contour cut at a cycle is still stored and counted among the six.
    EXPECT_EQ(r.Cycles, 1);
    // The cut cycle leaves a contour of two points: it encloses no area.
    EXPECT_EQ(Misto::Summary(r), u("Контуры прерваны (переход к уже прочитанной вершине: 1)\n"
                                   "Контуры с самопересечением или без площади: 1 (4810136900)"));

    const QStringList expected = {
        u("с. Вишнёвое, ул. Шевченко, 12|4810136900|ООО \"Звезда\"|4|12 34 5|О передаче в "
          "собственность|первая\r\n\r\nтретья|street"),
        u("м. Тестовое, 3а|4810136900|ООО \"Звезда\"|4|1234567890|О передаче в собственность||-"),
        u("м. Тестовое, ул. Лесная|4810136900|ГП \"Лес\"|4||||street"),
        u("м. Тестовое, 7|4810136900|ФХ Нива|4||||-"),
        u("с. Дубовое, пер. Садовый, 5|4822334455|Петренко Иван Петрович|1|||вторая\r\n|street"),
        u("с. Вишнёвое, ул. Шевченко, 6|4810136900|Коваль|1|12 34 5|О передаче в собственность|Мария "
          "Ивановна|street"),
    };
    EXPECT_EQ(parcels(m), expected);
    // Holder dates of the legal entities: both present, only the first, none.
    QSqlQuery dates = m.run(u("Select U.DateFirst, U.DateLast From UserRec U Order By U.ID_Object"));
    ASSERT_TRUE(dates.next());
    EXPECT_EQ(dates.value(0).toDate(), QDate(2003, 5, 12));
    EXPECT_EQ(dates.value(1).toDate(), QDate(2013, 5, 12));

    // One decision reused by both passes, one state act for three holders.
    EXPECT_EQ(m.value(u("Select Count(*) From Decision")).toInt(), 2);
    EXPECT_EQ(m.value(u("Select Count(*) From GosAkt")).toInt(), 1);
    EXPECT_EQ(m.value(u("Select Count(*) From GosaktLnk")).toInt(), 3);
    EXPECT_EQ(m.value(u("Select Reg_SubNum From GosAkt")).toString(), u("77"));
    EXPECT_EQ(m.value(u("Select Date_Take From GosAkt")).toDate(), QDate(2003, 6, 1));
    EXPECT_EQ(m.value(u("Select Count(*) From People Where Pas_Take = ?"), {u("Вишнёвым РО")}).toInt(), 1);

    // Square; square through a negative jump; two rings; a cut cycle;
    // two triangles.
    const QStringList rings = {u("1 2 3 4 1"), u("1 2 3 4 1"), u("1 2 3 4 1 2 3 4 5 2"),
                               u("1 2"),       u("1 2 3 1"),   u("1 2 3 1")};
    EXPECT_EQ(contours(m), rings);
    EXPECT_EQ(m.value(u("Select Min(X) From Point")).toDouble(), 3400.0);
    EXPECT_EQ(m.value(u("Select XMin From Polygon Order By ID_Polygon")).toDouble(), 5000.0);
    EXPECT_EQ(m.value(u("Select YCenter From Polygon Order By ID_Polygon")).toDouble(), 3005.0);
}

VLM_BOTH_BACKENDS(Misto, RangesChooseRecordsAndTheirOwnObjectRecords, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    TDM9 dm9;
    // Legal entities from record 3 to record 3; natural persons from past the end.
    const Misto::Result r =
        Misto::Import(*DM1, *DM2, dm9, runOf("MISTO", "3", "3", "3", "*"), GreedGauges::instance());
    // The folder has two natural persons, so a range from 3 on adds nothing and only the legal
    // entity is left.
    EXPECT_EQ(r.Parcels, 1);
    EXPECT_EQ(parcels(m), QStringList{u("м. Тестовое, ул. Лесная|4810136900|ГП \"Лес\"|4||||street")});
    // Record 3 takes the third object record: the two rings.
    EXPECT_EQ(contours(m), QStringList{u("1 2 3 4 1 2 3 4 5 2")});
}

VLM_BOTH_BACKENDS(Misto, AMissingTableOrColumnStopsBeforeAnyWrite, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    const QStringList before = tableSnapshot(m, "Object");
    TDM9 dm9;
    // Returns the error's text, or an empty string if the import went through, which then fails
    // the comparisons below.
    const auto failure = [&](const Misto::Run& run) {
        try {
            Misto::Import(*DM1, *DM2, dm9, run, GreedGauges::instance());
        } catch (const VlmError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(failure(runOf("NOCOLUMN", "1", "*", "1", "*")), u("В таблице ST.DBF нет столбца PU_A"));
    EXPECT_TRUE(failure(runOf("NONE", "1", "*", "1", "*")).startsWith(u("Нет таблицы A1.DBF в папке")));
    EXPECT_FALSE(dm9.IsOpen());
    EXPECT_EQ(tableSnapshot(m, "Object"), before);
    // The progress window belongs to the shared instance, so it has to be hidden after a failure
    // too.
    EXPECT_FALSE(GreedGauges::instance().state().Visible);
}

VLM_BOTH_BACKENDS(Misto, EmptySettlementStreetAndHouseGiveTheAddressLeft, DbKind kind) {
    Modules m(kind);
    startRegister(m);
    TDM9 dm9;
    Misto::Run run = runOf("MISTO", "4", "4", "9", "*");
    // Record 4 has neither settlement nor street and would get "м. Тестовое, 7". Without the fixed
    // name only the house number remains.
    run.Fixed.Name.clear();
    Misto::Import(*DM1, *DM2, dm9, run, GreedGauges::instance());
    EXPECT_EQ(m.value(u("Select Address From Object")).toString(), u("7"));
}
