// Marks and red flags of the parcels on both back ends: the current parcel,
// the whole register, the stepped walks over the shown parcels and the
// deletion of the marked parcels.
#include "common/GreedGauges.h"
#include "register/finding/ParcelMarks.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedPrompt.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {
using ParcelMarks::Whole;

// Reads the column from the table itself, so a test sees what was stored and not what the query
// still holds.
QVariant okOf(RegisterDb& db, int parcel) {
    return db.m.value("Select Ok From Object Where ID_Object = ?", {parcel});
}
QVariant flagOf(RegisterDb& db, int parcel) {
    return db.m.value("Select Flag From Object Where ID_Object = ?", {parcel});
}
// toString gives an empty text for Null as well, so Null gets a name of its own here: a mark
// cleared on the current parcel is Null, one cleared in the whole register is the empty text.
QString markText(const QVariant& v) {
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}
// Selects by the stored mark and orders by IKN as text; parcels the register hides are included.
QStringList marked(RegisterDb& db) {
    QStringList r;
    const QVariantList rows = TestDb::runAll(db.m.conn(), "Select IKN From Object Where Ok = ? Order By IKN",
                                             {ParcelMarks::Mark()});
    for (const QVariant& v : rows)
        r << v.toString();
    return r;
}

// Counts the shows and closes of the gauges; optionally asks for a stop
// after the given number of steps.
struct Gauges {
    GreedGauges g;
    int shows = 0, closes = 0, steps = 0;
    // Negative: no stop is asked for.
    int stopAfter = -1;
    // The visibility at the last call. View may be called many times while the gauges are up, so a
    // show or a close is counted at a change alone.
    bool was = false;
    // Both callbacks capture this, so the struct has to stay in place while g is used.
    Gauges() {
        g.View = [this](const GreedGauges::State& s) {
            if (s.Visible && !was)
                ++shows;
            if (!s.Visible && was)
                ++closes;
            was = s.Visible;
        };
        g.Pump = [this] {
            // With stopAfter 1 the request is made in the first pump, and again in later ones; the
            // walk must keep that step and start no other.
            ++steps;
            if (stopAfter >= 0 && steps >= stopAfter)
                g.RequestStop();
        };
    }
};

// Toggling acts on the current row and then moves one row down, which is why the test locates its
// parcel again before toggling it a second time.
VLM_BOTH_BACKENDS(ParcelMarks, CurrentParcelTogglesAndWalksDown, DbKind kind) {
    RegisterDb db(kind);
    const int a = db.addParcel("1", 0);
    const int b = db.addParcel("2", 0);
    const int c = db.addParcel("3", 0);
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& q = *db.dm().QbObject;
    ASSERT_TRUE(q.locate("ID_Object", a));
    ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Toggle);
    EXPECT_EQ(markText(okOf(db, a)), "ю");
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), b);
    ASSERT_TRUE(q.locate("ID_Object", a));
    ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Toggle);
    EXPECT_TRUE(okOf(db, a).isNull());
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), b);
    // Marking twice in a row walks two rows down.
    ASSERT_TRUE(q.locate("ID_Object", a));
    ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Toggle);
    ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Toggle);
    EXPECT_EQ(marked(db), QStringList({"1", "2"}));
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), c);
    // Unmark always clears to Null; on the last row the query stays.
    ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Set);
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), c);
    ASSERT_TRUE(q.locate("ID_Object", b));
    // Parcel 3 was marked by Set just above, so clearing 2 leaves 1 and 3.
    ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Clear);
    EXPECT_TRUE(okOf(db, b).isNull());
    EXPECT_EQ(marked(db), QStringList({"1", "3"}));
    // The red flag toggles and moves on.
    ASSERT_TRUE(q.locate("ID_Object", a));
    ParcelMarks::FlagCurrent();
    EXPECT_EQ(markText(flagOf(db, a)), "ь");
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), b);
    ASSERT_TRUE(q.locate("ID_Object", a));
    ParcelMarks::FlagCurrent();
    EXPECT_TRUE(flagOf(db, a).isNull());
    // A mark writes nothing to the edit log.
    EXPECT_EQ(db.m.value("Select Count(*) From EventEdit").toInt(), 0);
}

VLM_BOTH_BACKENDS(ParcelMarks, WholeRegisterByLiteralPrefixInEveryState, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    db.addParcel("3200", 0);
    db.addParcel("3211", 1); // hidden by the state rule, marked all the same
    db.addParcel("3300", 0);
    db.addParcel("3%", 0);
    db.addParcel("3_", 0);
    db.addParcel("3'", 0);
    db.addParcel("132", 0);
    db.start();
    ActiveMain main;
    main.Create();
    // filter is a literal beginning of the number. 32 takes 3200 and 3211 but not 132; % and _
    // stand for themselves; a lone apostrophe finds nothing, although 3' has one further in.
    struct Case {
        const char* filter;
        QStringList found;
    } cases[] = {
        {"32", {"3200", "3211"}},      {"3%", {"3%"}}, {"3_", {"3_"}}, {"'", {}}, {"3'", {"3'"}},
        {"1; DELETE FROM Object", {}},
    };
    for (const Case& c : cases) {
        // Takes off the marks of the case before, so that the list of marked parcels shows this
        // case alone.
        db.m.run("Update Object Set Ok = Null");
        main.EditSQL = QString::fromUtf8(c.filter);
        ScriptedPrompt prompt;
        prompt.expect("зелёными пометками", MbOk);
        EXPECT_TRUE(ParcelMarks::UpdateWhole(main, Whole::Mark));
        EXPECT_EQ(marked(db), c.found) << c.filter;
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 7);

    // Cancel changes nothing.
    main.EditSQL.clear();
    {
        ScriptedPrompt prompt;
        // With no prefix left the update would reach all seven parcels, so a count of 0 shows that
        // Cancel stopped it.
        prompt.expect("красными пометками", MbCancel);
        EXPECT_FALSE(ParcelMarks::UpdateWhole(main, Whole::Flag));
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object Where Flag Is Not Null").toInt(), 0);
}

VLM_BOTH_BACKENDS(ParcelMarks, ClearingWholeGivesEmptySingleGivesNullBothUnmarked, DbKind kind) {
    RegisterDb db(kind);
    const int a = db.addParcel("1", 0);
    const int b = db.addParcel("2", 0);
    db.start();
    ActiveMain main;
    main.Create();
    {
        // The prompts stand in the order of the four calls; marks and flags are set first so that
        // there is something to clear.
        ScriptedPrompt prompt;
        prompt.expect("зелёными пометками", MbOk);
        prompt.expect("красными пометками", MbOk);
        prompt.expect("убрать зелёные пометки", MbOk);
        prompt.expect("убрать красные пометки", MbOk);
        ParcelMarks::UpdateWhole(main, Whole::Mark);
        ParcelMarks::UpdateWhole(main, Whole::Flag);
        ParcelMarks::UpdateWhole(main, Whole::Unmark);
        ParcelMarks::UpdateWhole(main, Whole::Unflag);
    }
    EXPECT_EQ(markText(okOf(db, a)), "");
    EXPECT_EQ(markText(flagOf(db, b)), "");
    // The query shows the new values.
    EXPECT_EQ(columnOf(*db.dm().QbObject, "Ok"), QStringList({"", ""}));
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", a));
    // The empty text counts as unmarked: the first toggle sets the mark, and the second clears it
    // to Null, not back to the empty text.
    ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Toggle);
    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", a));
    ParcelMarks::MarkCurrent(ParcelMarks::MarkMode::Toggle);
    EXPECT_TRUE(okOf(db, a).isNull());
    EXPECT_FALSE(ParcelMarks::IsMarked(okOf(db, a)));
    EXPECT_FALSE(ParcelMarks::IsMarked(okOf(db, b)));
    EXPECT_TRUE(marked(db).isEmpty());
}

VLM_BOTH_BACKENDS(ParcelMarks, InvertWalksInStepsAndStopsBetweenThem, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    QList<int> ids;
    for (int i = 1; i <= 5; ++i)
        ids << db.addParcel(QString::number(i), 0);
    db.addParcel("9", 1); // hidden: never inverted
    // At the start 2 and the hidden 9 are marked and 3 has the empty text, which the inversion
    // must turn into a mark just as it does for parcels never marked.
    db.m.run("Update Object Set Ok = ? Where IKN In ('2', '9')", {ParcelMarks::Mark()});
    db.m.run("Update Object Set Ok = '' Where IKN = '3'");
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& q = *db.dm().QbObject;
    ASSERT_TRUE(q.locate("ID_Object", ids[3]));
    {
        Gauges gauges;
        ScriptedPrompt prompt;
        prompt.expect("проинветировать", MbOk);
        // Steps of two over five parcels: 1 and 2, 3 and 4, then 5. The bar's maximum is 5, so it
        // counts parcels and not steps.
        ASSERT_TRUE(ParcelMarks::Invert(main, gauges.g, 2));
        EXPECT_EQ(gauges.shows, 1);
        EXPECT_EQ(gauges.closes, 1);
        EXPECT_EQ(gauges.g.state().PBar.MaxValue, 5);
    }
    EXPECT_EQ(marked(db), QStringList({"1", "3", "4", "5", "9"}));
    EXPECT_TRUE(okOf(db, ids[1]).isNull());
    // The walk ends on the row it started from, with the panels on and the query showing the new
    // marks without a refresh by the caller.
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), ids[3]);
    EXPECT_TRUE(main.PanelsOn);
    EXPECT_EQ(columnOf(q, "Ok"), QStringList({"ю", "", "ю", "ю", "ю"}));

    // A stop after the first step keeps only that step.
    {
        Gauges gauges;
        // One step covers 1 and 2: the mark of 1 goes and that of 2 comes, while 3, 4 and 5 keep
        // what the first inversion gave them.
        gauges.stopAfter = 1;
        ScriptedPrompt prompt;
        prompt.expect("проинветировать", MbOk);
        ParcelMarks::Invert(main, gauges.g, 2);
        EXPECT_EQ(gauges.closes, 1);
    }
    EXPECT_EQ(marked(db), QStringList({"2", "3", "4", "5", "9"}));

    // A user filter limits the walk.
    q.setFilter("IKN = '5'");
    q.setFiltered(true);
    {
        Gauges gauges;
        ScriptedPrompt prompt;
        prompt.expect("проинветировать", MbOk);
        // Under the filter the query shows parcel 5 alone, so its mark is the one that changes;
        // afterwards the filter is still on with the same text.
        ParcelMarks::Invert(main, gauges.g);
    }
    EXPECT_EQ(marked(db), QStringList({"2", "3", "4", "9"}));
    EXPECT_TRUE(q.filtered());
    EXPECT_EQ(q.filter(), "IKN = '5'");
    EXPECT_EQ(columnOf(q, "IKN"), QStringList({"5"}));
}

// The list shows the parcels by cadastral number, here against the order of
// their keys; each walk steps through the keys in ascending order, so a stop
// after the first step leaves exactly the two lowest keys changed.
VLM_BOTH_BACKENDS(ParcelMarks, WalksStepInKeyOrderNotListOrder, DbKind kind) {
    // The step has to be passed in the call because a default argument is lost through a function
    // pointer. column names the field the walk writes: Flag for composite, Ok for the other two.
    struct Case {
        const char* name;
        const char* question;
        bool (*walk)(MainRoutines&, GreedGauges&, int);
        const char* column;
    };
    const Case cases[] = {
        {"invert", "проинветировать", ParcelMarks::Invert, "Ok"},
        {"composite", "несколько контуров", ParcelMarks::FlagComposite, "Flag"},
        {"holders", "нескольких владельцев", ParcelMarks::MarkSeveralHolders, "Ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterDb db(kind, QList<int>{3});
        QList<int> ids;
        // Numbers go down while the keys grow, so 5 has the lowest key and is last in the list.
        // Two contours and two holders make each parcel a match for the second and third walk, and
        // under the inversion all of them, being unmarked, would change.
        for (const char* ikn : {"5", "4", "3", "2", "1"}) {
            const int id = db.addParcel(QString::fromLatin1(ikn), 0);
            db.addContour(id, {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
            db.addContour(id, {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
            db.addHolder(id);
            db.addHolder(id);
            ids << id;
        }
        db.start();
        ActiveMain main;
        main.Create();
        ASSERT_EQ(columnOf(*db.dm().QbObject, "IKN"), QStringList({"1", "2", "3", "4", "5"}));
        {
            Gauges gauges;
            gauges.stopAfter = 1;
            ScriptedPrompt prompt;
            prompt.expect(c.question, MbOk);
            ASSERT_TRUE(c.walk(main, gauges.g, 2));
        }
        QList<int> changed;
        for (const QVariant& v : TestDb::runAll(
                 db.m.conn(), QStringLiteral("Select ID_Object From Object Where %1 Is Not Null And %1 <> '' "
                                             "Order By ID_Object")
                                  .arg(QString::fromLatin1(c.column))))
            changed << v.toInt();
        // After one step of two the changed parcels are the two lowest keys, numbers 5 and 4; a
        // walk in list order would have changed 1 and 2.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(changed, ids.mid(0, 2));
    }
}

VLM_BOTH_BACKENDS(ParcelMarks, InvertOnAnEmptyQueryClosesAtOnce, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    // In state 1 the only parcel is not shown, so there is nothing to walk: the gauges open and
    // close once and no step is pumped.
    db.addParcel("1", 1);
    db.start();
    ActiveMain main;
    main.Create();
    Gauges gauges;
    ScriptedPrompt prompt;
    prompt.expect("проинветировать", MbOk);
    ParcelMarks::Invert(main, gauges.g);
    EXPECT_EQ(gauges.shows, 1);
    EXPECT_EQ(gauges.closes, 1);
    EXPECT_EQ(gauges.steps, 0);
    EXPECT_FALSE(gauges.g.state().Visible);
    EXPECT_TRUE(marked(db).isEmpty());
}

VLM_BOTH_BACKENDS(ParcelMarks, CompositeContoursAndSeveralHolders, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    // A closed contour repeats its first vertex at the end. A parcel is flagged when it has more
    // than one contour or when its contour is left open, as the three vertices of parcel 3 are.
    const QList<QPointF> ring{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    const int closed = db.addParcel("1", 0);
    db.addContour(closed, ring);
    const int two = db.addParcel("2", 0);
    db.addContour(two, ring);
    db.addContour(two, ring);
    const int open = db.addParcel("3", 0);
    db.addContour(open, {{0, 0}, {10, 0}, {10, 10}}); // ends on another number
    const int none = db.addParcel("4", 0);
    const int kept = db.addParcel("5", 0);
    // An earlier flag on a parcel without contours has to survive: the walk adds flags and takes
    // none away. The mark set on parcel 4 below checks the same for the walk over holders.
    db.m.run("Update Object Set Flag = ? Where ID_Object = ?", {ParcelMarks::Flag(), kept});
    const int hidden = db.addParcel("6", 1);
    db.addContour(hidden, ring);
    db.addContour(hidden, ring);
    // Holders: two on "1" and on the hidden one, one on "2".
    for (int p : {closed, closed, two, hidden, hidden})
        db.addHolder(p);
    db.m.run("Update Object Set Ok = ? Where ID_Object = ?", {ParcelMarks::Mark(), none});
    db.start();
    ActiveMain main;
    main.Create();
    {
        Gauges gauges;
        ScriptedPrompt prompt;
        prompt.expect("несколько контуров", MbOk);
        prompt.expect("нескольких владельцев", MbOk);
        ParcelMarks::FlagComposite(main, gauges.g, 2);
        ParcelMarks::MarkSeveralHolders(main, gauges.g, 2);
    }
    EXPECT_EQ(markText(flagOf(db, two)), "ь");
    EXPECT_EQ(markText(flagOf(db, open)), "ь");
    EXPECT_EQ(markText(flagOf(db, kept)), "ь");
    for (int p : {closed, none, hidden})
        EXPECT_TRUE(flagOf(db, p).isNull()) << p;
    EXPECT_EQ(marked(db), QStringList({"1", "4"}));
    EXPECT_EQ(db.m.value("Select Count(*) From EventEdit").toInt(), 0);

    // A user filter limits both walks.
    db.m.run("Update Object Set Flag = Null, Ok = Null");
    Dataset& q = *db.dm().QbObject;
    // Parcel 2 has two contours and one holder, so it is flagged and not marked; 1 and 3, which
    // the walks would otherwise change, are filtered out.
    q.setFilter("IKN = '2'");
    q.setFiltered(true);
    {
        Gauges gauges;
        ScriptedPrompt prompt;
        prompt.expect("несколько контуров", MbOk);
        prompt.expect("нескольких владельцев", MbOk);
        ParcelMarks::FlagComposite(main, gauges.g);
        ParcelMarks::MarkSeveralHolders(main, gauges.g);
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object Where Flag Is Not Null").toInt(), 1);
    EXPECT_TRUE(marked(db).isEmpty());
}

VLM_BOTH_BACKENDS(ParcelMarks, DeleteMarkedKeepsFilterAndPosition, DbKind kind) {
    // The cascade deletes contours and vertices: right 22 as well.
    RegisterDb db(kind, QList<int>{21, 22});
    const int a = db.addParcel("1", 0);
    const int b = db.addParcel("2", 0);
    const int c = db.addParcel("3", 0);
    const int d = db.addParcel("4", 0);
    // The contour and the holder on b are the rows that must go with it: the counts of Polygon,
    // Point and UserRec are expected to drop to 0.
    db.addContour(b, {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    db.addHolder(b);
    db.start();
    ActiveMain main;
    main.Create();
    Dataset& q = *db.dm().QbObject;
    // None marked: nothing goes, the query stays unfiltered and in place.
    ASSERT_TRUE(q.locate("ID_Object", c));
    {
        ScriptedPrompt prompt;
        prompt.expect("удалить отмеченные", MbOk);
        // 0 stands for a confirmed question with nothing to delete; a cancel gives -1.
        EXPECT_EQ(ParcelMarks::DeleteMarked(main), 0);
    }
    EXPECT_FALSE(q.filtered());
    EXPECT_EQ(q.filter(), "");
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), c);
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 4);

    // A filtered query loses only its marked rows; the cascade goes with them.
    db.m.run("Update Object Set Ok = ? Where ID_Object In (?, ?, ?)", {ParcelMarks::Mark(), a, b, d});
    // The marks were written past the query, so it is read again before the filter and the
    // deletion use it.
    q.refresh();
    // Parcel 4 is marked but filtered out, so of the three marked parcels 1 and 2 go, the result
    // is 2, and 4 remains with its mark beside the unmarked 3.
    q.setFilter("IKN <> '4'");
    q.setFiltered(true);
    ASSERT_TRUE(q.locate("ID_Object", c));
    {
        ScriptedPrompt prompt;
        prompt.expect("удалить отмеченные", MbOk);
        EXPECT_EQ(ParcelMarks::DeleteMarked(main), 2);
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 2);
    EXPECT_EQ(marked(db), QStringList({"4"}));
    EXPECT_EQ(db.m.value("Select Count(*) From Polygon").toInt(), 0);
    EXPECT_EQ(db.m.value("Select Count(*) From Point").toInt(), 0);
    EXPECT_EQ(db.m.value("Select Count(*) From UserRec").toInt(), 0);
    EXPECT_TRUE(q.filtered());
    EXPECT_EQ(q.filter(), "IKN <> '4'");
    EXPECT_EQ(q.fieldByName("ID_Object").AsInteger(), c);

    // Cancel deletes nothing.
    q.setFiltered(false);
    {
        ScriptedPrompt prompt;
        prompt.expect("удалить отмеченные", MbCancel);
        EXPECT_EQ(ParcelMarks::DeleteMarked(main), -1);
    }
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 2);
}

VLM_BOTH_BACKENDS(ParcelMarks, DeleteMarkedNeedsRight21WhenRun, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    db.addParcel("1", 0);
    db.m.run("Update Object Set Ok = ?", {ParcelMarks::Mark()});
    db.start();
    ActiveMain main;
    main.Create();
    ScriptedPrompt prompt; // no question is asked
    // Without right 21 the call throws before the question: the prompt has nothing scripted, and
    // the marked parcel is still there afterwards.
    EXPECT_THROW(ParcelMarks::DeleteMarked(main), VlmError);
    EXPECT_EQ(db.m.value("Select Count(*) From Object").toInt(), 1);
}
} // namespace
