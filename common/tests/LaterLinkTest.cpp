/*
 * Checks links that are called like functions but may have nothing installed yet. An empty link
 * returns the empty value of its result type, and assigning a callable or nullptr connects or
 * clears it. Links are also listed in a register shared by the program for as long as they live,
 * and can be attached to a QObject.
 */
#include "common/LaterLink.h"

#include <QObject>
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Compares addresses only, so it may be asked about a link that is already destroyed, as the end
// of the holder test does.
bool listed(const LaterLinkBase* link) {
    const auto all = LaterLinkBase::all();
    return std::find(all.begin(), all.end(), link) != all.end();
}
} // namespace

TEST(LaterLink, EmptyDoesNothingInstalledPassesItsArguments) {
    LaterLink<bool(int, const QString&)> card("Card");
    EXPECT_FALSE(card.connected());
    EXPECT_FALSE(card(1, "New")); // the result type's empty value
    QString seen;
    card = [&seen](int key, const QString& mode) {
        seen = QString::number(key) + mode;
        return true;
    };
    EXPECT_TRUE(card.connected());
    EXPECT_TRUE(card(7, "Edit"));
    EXPECT_EQ(seen, "7Edit");
    card = nullptr;
    EXPECT_FALSE(card.connected());
    EXPECT_FALSE(card(8, "Edit"));
    // The text from the earlier call shows that the cleared link ran nothing.
    EXPECT_EQ(seen, "7Edit");
}

TEST(LaterLink, ListedWhileItLivesAndCopiesKeepTheirOwnPlace) {
    struct Holder {
        LaterLink<void()> a{"A"};
        LaterLink<void()> b{"B"};
    };
    const LaterLinkBase* first = nullptr;
    {
        Holder h;
        first = &h.a;
        EXPECT_TRUE(listed(&h.a));
        EXPECT_TRUE(listed(&h.b));
        h.a = [] {};
        // A reset by assignment of a fresh holder keeps the links listed once.
        h = Holder();
        EXPECT_FALSE(h.a.connected());
        const auto all = LaterLinkBase::all();
        EXPECT_EQ(std::count(all.begin(), all.end(), &h.a), 1);
        EXPECT_STREQ(h.b.label(), "B");
    }
    EXPECT_FALSE(listed(first));
}

TEST(LaterLink, ItemsCarryTheLinksTheirCommandsGoThrough) {
    LaterLink<void()> view("View");
    LaterLink<bool()> project("Project");
    QObject item;
    QObject plain;
    EXPECT_TRUE(LaterLinkBase::linksOf(&item).isEmpty());
    LaterLinkBase::markItem(&item, {&project});
    // A second marking adds to the first, and the order of marking is kept.
    LaterLinkBase::markItem(&item, {&view});
    EXPECT_EQ(LaterLinkBase::linksOf(&item), (QList<const LaterLinkBase*>{&project, &view}));
    EXPECT_TRUE(LaterLinkBase::linksOf(&plain).isEmpty());
    EXPECT_TRUE(LaterLinkBase::linksOf(nullptr).isEmpty());
}
