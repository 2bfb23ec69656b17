// The completeness rules on a parcel whose record is complete, changed one
// thing at a time, on both back ends.
#include "register/printing/Completeness.h"
#include "platform/dataset/Dataset.h"
#include "register/printing/tests/CompletenessFixture.h"

#include <gtest/gtest.h>

using namespace CompletenessFixture;

// Checks the completeness rules at two levels: first as plain functions fed with literal values,
// then as whole runs against a seeded register. The first three tests need no database. The last
// one seeds an unchanged parcel and one more parcel per case, applies each case's change before
// the datasets start, and compares the text of each run with the expected lines. Run takes no
// parcel argument, so the row located in QbObject decides which parcel is checked.
TEST(CompletenessCount, ErrorsRemarksAndAll) {
    const Completeness::Counts c =
        Completeness::Count({"! [Участок] a", "![Владелец] b", "?[Участок] c", " ! not counted", "x"});
    // The mark must be the very first character; a space after it is optional. " ! not counted"
    // starts with a space and "x" has no mark, so both raise only the total: 2 + 1 + 2 = 5.
    EXPECT_EQ(c.Errors, 2);
    EXPECT_EQ(c.Remarks, 1);
    EXPECT_EQ(c.Total, 5);
}

TEST(CompletenessRings, ClosedRingsAndDescriptions) {
    using Completeness::Vertex;
    auto v = [](int id, double x, double y, double n, bool described = false) {
        return Vertex{id, x, y, n, described};
    };
    // An empty list counts as closed but not described. A described row that closes a ring counts
    // when it is the last vertex, as in "one ring", but not when another ring follows it, as in
    // "closing row not visited".
    struct Case {
        const char* name;
        QList<Vertex> vertices;
        bool closed, described;
    } cases[] = {
        {"empty", {}, true, false},
        {"one ring", {v(1, 0, 0, 1), v(2, 1, 0, 2), v(3, 1, 1, 3), v(4, 0, 0, 1, true)}, true, true},
        {"open", {v(1, 0, 0, 1), v(2, 1, 0, 2), v(3, 1, 1, 3), v(4, 0, 1, 4)}, false, false},
        // Same place, another number: not the ring's start.
        {"number differs", {v(1, 0, 0, 1), v(2, 1, 0, 2), v(3, 1, 1, 3), v(4, 0, 0, 9)}, false, false},
        {"two rings",
         {v(1, 0, 0, 1), v(2, 1, 0, 2), v(3, 0, 0, 1), v(4, 5, 5, 4), v(5, 6, 5, 5), v(6, 5, 5, 4)},
         true,
         false},
        {"second ring open",
         {v(1, 0, 0, 1), v(2, 1, 0, 2), v(3, 0, 0, 1), v(4, 5, 5, 4), v(5, 6, 5, 5), v(6, 7, 7, 6)},
         false,
         false},
        // A row that closes a ring before the end is not visited.
        {"closing row not visited",
         {v(1, 0, 0, 1), v(2, 1, 0, 2), v(3, 0, 0, 1, true), v(4, 5, 5, 4), v(5, 5, 5, 4)},
         true,
         false},
        {"next ring's first visited",
         {v(1, 0, 0, 1), v(2, 1, 0, 2), v(3, 0, 0, 1), v(4, 5, 5, 4, true), v(5, 5, 5, 4)},
         true,
         true},
    };
    for (const Case& c : cases) {
        const Completeness::RingScan r = Completeness::ScanRings(c.vertices);
        EXPECT_EQ(r.Closed, c.closed) << c.name;
        EXPECT_EQ(r.Described, c.described) << c.name;
    }
}

TEST(CompletenessAddress, SettlementFragmentsInAnyCase) {
    // The parcel column is the result with the flag true, the person column with it false. Only
    // "сільська рада" separates them: it is enough for a parcel's address but not for a person's.
    struct Case {
        const char* text;
        bool parcel, person;
    } cases[] = {
        {"вул. Соборна 5", false, false},
        {"М. Київ", true, true},
        {"с. Гора", true, true},
        {"Гора СМТ, вул. 1", true, true},
        {"Гірська сільська рада", true, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Completeness::AddressComplete(QString::fromUtf8(c.text), true), c.parcel) << c.text;
        EXPECT_EQ(Completeness::AddressComplete(QString::fromUtf8(c.text), false), c.person) << c.text;
    }
}

VLM_BOTH_BACKENDS(CompletenessRules, EachChangeGivesExactlyItsLines, DbKind kind) {
    RegisterDb db(kind);
    const std::vector<Case>& cases = Cases();
    QList<Seeded> seeded;
    const Seeded complete = Seed(db, 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Number 0 went to the complete parcel, so case i is seeded as i + 1 while its keys stay
        // at seeded[i].
        seeded << Seed(db, int(i) + 1);
        cases[i].change(db, seeded.last());
    }
    db.start();
    ReadUsesAgain(db);
    TDM1& dm = db.dm();

    // This is the baseline: the untouched parcel gives no lines in either mode, so a line reported
    // for a case below comes from that case's change.
    for (int mode : {1, 2}) {
        ASSERT_TRUE(dm.QbObject->locate(QStringLiteral("ID_Object"), complete.parcel));
        QStringList lines;
        Completeness::Run(mode, lines);
        EXPECT_EQ(lines.join('\n').toStdString(), "") << "complete parcel, mode " << mode;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(dm.QbObject->locate(QStringLiteral("ID_Object"), seeded[int(i)].parcel)) << c.name;
        QStringList lines;
        Completeness::Run(c.mode, lines);
        QStringList expected;
        for (const char* l : c.lines)
            expected << QString::fromUtf8(l);
        // Joining the lines makes their order and number part of the comparison, and a failure
        // shows both lists in full.
        EXPECT_EQ(lines.join('\n').toStdString(), expected.join('\n').toStdString())
            << c.name << " (mode " << c.mode << ")";
        // Registrar rules stay silent in mode 1.
        if (c.mode == 2) {
            QStringList operatorLines;
            Completeness::Run(1, operatorLines);
            EXPECT_EQ(operatorLines.join('\n').toStdString(), "") << c.name << " (mode 1)";
        }
    }
    // The contour cursors end closed.
    EXPECT_FALSE(dm.TsPolygon->isActive());
    EXPECT_FALSE(dm.TsPoint->isActive());
    EXPECT_FALSE(dm.TsVector->isActive());
}
