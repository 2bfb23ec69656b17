// Rings that enclose no area or cross themselves, by hand-drawn cases (the
// generated ones are checked against shapely by exchange.ShapelyRingCheck).
#include "exchange/RingCheck.h"

#include <gtest/gtest.h>

using RingCheck::Fault;

// Rings may be given open or closed and with repeated places. Zero area is reported ahead of a
// crossing: the bow tie crosses itself, but its two halves cancel out. The next ring crosses too,
// yet its signed area is 40, so it counts as self-intersecting.
TEST(RingCheck, FaultsOfHandDrawnRings) {
    const struct {
        const char* what;
        std::vector<RingCheck::Place> ring;
        Fault fault;
    } cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, Fault::None},
        {"closed, repeated places", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, Fault::None},
        {"concave", {{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}}, Fault::None},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, Fault::ZeroArea},
        {"crossing, area left", {{0, 0}, {10, 0}, {10, 10}, {4, -2}, {0, 10}}, Fault::SelfIntersecting},
        {"touching itself at a corner",
         {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}},
         Fault::SelfIntersecting},
        {"turning straight back", {{0, 0}, {10, 0}, {10, 10}, {10, 5}, {0, 10}}, Fault::SelfIntersecting},
        {"a line", {{0, 0}, {5, 5}, {0, 0}}, Fault::ZeroArea},
        {"on one line", {{0, 0}, {1, 1}, {3, 3}, {2, 2}}, Fault::ZeroArea},
        {"one place", {{7, 7}, {7, 7}, {7, 7}}, Fault::ZeroArea},
        {"empty", {}, Fault::ZeroArea},
        {"survey coordinates",
         {{5432100.25, 1234500.75}, {5432130.75, 1234500.75}, {5432130.75, 1234521}, {5432100.25, 1234521}},
         Fault::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RingCheck::Check(c.ring), c.fault) << c.what;
    // With no faulty rings there is no text at all, not a count of zero.
    EXPECT_TRUE(RingCheck::Summary({}).isEmpty());
}

// The summary holds the count and the first twenty names, however many rings
// a file brings.
TEST(RingCheck, SummaryNamesTheFirstTwenty) {
    // Below the limit each name is listed and no ellipsis follows.
    QStringList three{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    EXPECT_EQ(RingCheck::Summary(three),
              QString::fromUtf8("Контуры с самопересечением или без площади: 3 (1, 2, 3)"));
    QStringList many;
    // The count has to tell the full million while the text stops after twenty names and an
    // ellipsis.
    for (int i = 1; i <= 1000000; ++i)
        many << QString::number(i);
    const QString text = RingCheck::Summary(many);
    QStringList first;
    for (int i = 1; i <= 20; ++i)
        first << QString::number(i);
    EXPECT_EQ(text, QString::fromUtf8("Контуры с самопересечением или без площади: 1000000 (") +
                        first.join(QStringLiteral(", ")) + QString::fromUtf8(", …)"));
    // Exactly twenty names still fit: 19 commas separate them, and an ellipsis would have brought
    // a twentieth.
    EXPECT_EQ(RingCheck::Summary(first).count(QLatin1Char(',')), 19);
}
