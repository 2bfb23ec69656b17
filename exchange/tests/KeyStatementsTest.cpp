// The rows of the batch reads: their typed columns against the driver's
// values, and the marked parcels read chunk after chunk.
#include "exchange/KeyStatements.h"
#include "ExchangeDb.h"
#include "common/GreedGauges.h"
#include "exchange/MarkedParcels.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"

#include <cmath>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

VLM_BOTH_BACKENDS(KeyRows, TypedReadsAgreeWithTheDriver, ExchangeDb& t) {
    // The rows differ where a typed read could slip: a quoted name, an empty address, a character
    // outside the basic plane (two UTF-16 units), a fraction, and negative numbers.
    const QList<int> keys = {
        t.parcel({.IKN = u("4810136900:01:001:0001"), .Address = u("ТОВ \"Агро\""), .Area = 2500.5}),
        t.parcel({.IKN = u("0"), .Address = QStringLiteral(""), .Area = 7, .Area_Type = 3}),
        t.parcel({.IKN = u("x"), .Address = u("вул. Садова, 1 \U0001F3E1"), .Area = -0.25, .Area_Type = -2}),
    };
    // A stored zero, which must stay apart from a null: optionalNumber has to give 0.0 here and
    // not nullopt.
    t.set(u("Object"), u("Area_BTI"), 0.0, u("ID_Object"), keys[1]);
    t.set(u("Object"), u("DateTax"), t.date(2024, 2, 29), u("ID_Object"), keys[2]);
    if (t.conn.dialect().kind() == DbKind::SQLite) {
        // Values SQLite keeps in another type than the column's: a text in
        // a number column and a fraction in a whole-number one.
        t.set(u("Object"), u("Area_BTI"), u("12,5"), u("ID_Object"), keys[0]);
        // Whether 2.5 is rounded or cut as a whole number is settled by toInt on the driver's
        // value; integer() has to agree with it.
        t.set(u("Object"), u("Area_Type"), 2.5, u("ID_Object"), keys[2]);
    }
    // %1 stands for the whole condition on the key, so each way of reading can put in its own. The
    // order by key lets the rows be compared one by one with the expected ones.
    const QString sql = u("Select {ID_Object}, {IKN}, {Address}, {Area}, {Area_BTI}, {Area_Type}, {DateTax} "
                          "From {Object} Where {ID_Object} %1 Order By {ID_Object}");
    SqlStatement driver(t.conn.database(), t.conn.dialect(), sql.arg(u("In (%1)").arg(u("?, ?, ?"))));
    for (int i = 0; i < keys.size(); ++i)
        driver.bind(i, keys[i]);
    driver.exec();
    QList<QVariantList> expected;
    while (driver.next()) {
        QVariantList row;
        for (int c = 0; c < 7; ++c)
            row << driver.value(c);
        expected << row;
    }
    ASSERT_EQ(expected.size(), 3);

    // One object serves all four runs, so the later runs meet whatever state the earlier ones left
    // in it.
    Exchange::KeyStatements statements(t.conn.database(), t.conn.dialect());
    // Both ways a chunk is read, twice each: a statement runs again.
    for (int run = 0; run < 4; ++run) {
        // Even runs pass the text with %1 still in place of the whole condition; odd runs wrap it
        // first, which leaves "In (%1)" with a marker for the key list alone. The order is span,
        // list, span, list, so each way also runs after the other.
        Exchange::KeyRows& s =
            run % 2 ? statements.Run(sql.arg(u("In (%1)")), keys) : statements.RunSpan(sql, keys);
        for (const QVariantList& row : expected) {
            ASSERT_TRUE(s.next());
            for (int c = 0; c < row.size(); ++c) {
                const QVariant& v = row[c];
                SCOPED_TRACE(testing::Message()
                             << "run " << run << " column " << c << " " << v.toString().toStdString());
                EXPECT_EQ(s.value(c), v);
                // QVariant can compare numbers of different types as equal, such as a whole 7 and
                // a 7.0, so the type is checked separately.
                EXPECT_EQ(s.value(c).typeId(), v.typeId());
                EXPECT_EQ(s.isNull(c), v.isNull());
                EXPECT_EQ(s.integer(c), v.toInt());
                EXPECT_EQ(s.number(c), v.toDouble());
                EXPECT_EQ(s.optionalNumber(c), v.isNull() ? std::nullopt : std::optional(v.toDouble()));
                EXPECT_EQ(s.text(c), v.toString());
            }
        }
        EXPECT_FALSE(s.next());
        EXPECT_FALSE(s.next()); // an ended read does not start again
    }
    // The constructor, exec and next stand in one block: the test asks that the unknown table ends
    // in a VlmError, not which of the three calls raises it.
    EXPECT_THROW(
        {
            Exchange::KeyRows bad(t.conn.database(), t.conn.dialect(),
                                  u("Select {ID_Object} From {Nothing}"));
            bad.exec();
            bad.next();
        },
        VlmError);
}

// More keys than a chunk takes: a chunk whose rows come in the keys' order,
// one in reverse with a key repeated, and a short one with a key no longer
// in the register; each record keeps its own holder.
VLM_BOTH_BACKENDS(MarkedParcelSource, ChunkAfterChunk, ExchangeDb& t) {
    const int chunk = Exchange::MarkedParcelSource::ChunkSize;
    QList<int> made;
    // All the rows go in under one transaction, committed before the source starts reading.
    Transaction fill(t.conn);
    for (int i = 0; i < 2 * chunk + 30; ++i) {
        made << t.parcel({.IKN = QString::number(i), .Address = u("A%1").arg(i), .Area = i});
        // Parcels 0, 7, 14 and so on get a holder and the rest none, so a holder attached to a
        // neighbouring record shows up at once.
        if (i % 7 == 0)
            t.holder({.ID_Object = made.last(),
                      .ID_Type = 0,
                      .NameUser = u("Holder %1").arg(i),
                      .DateFirst = t.date(2004, 1, 1)});
    }
    fill.commit();
    QList<int> keys = made.mid(0, chunk);
    QList<int> second = made.mid(chunk, chunk);
    std::reverse(second.begin(), second.end());
    // After the reversal second[j] is made[2 * chunk - 1 - j]. This line therefore asks for made[2
    // * chunk - 4] twice, at places 3 and 10, and no longer asks for made[2 * chunk - 11].
    second[10] = second[3];
    keys += second;
    keys += made.mid(2 * chunk);
    keys += made.last() + 1000; // no such parcel
    QList<int> expected = keys;
    // The repeated key is visited once, at its first place, so its second place (10 in the second
    // chunk) drops out. The unknown key at the end goes too: of 2 * chunk + 31 keys asked, 2 *
    // chunk + 29 records are expected, in the order asked.
    expected.removeAt(chunk + 10);
    expected.removeLast();

    Exchange::SourceParts parts;
    parts.BriefHolder = true;
    parts.HolderRule = Exchange::SourceParts::Which::Located;
    Exchange::MarkedParcelSource source(t.conn, keys, parts);
    GreedGauges gauges;
    QList<int> seen;
    ASSERT_TRUE(Exchange::ForEachParcel(source, gauges, [&](const Exchange::MarkedParcel& p) {
        seen << p.ID_Object;
        // The index in made is the number the parcel was built from, so address, area and holder
        // can all be worked out from the key alone, whatever order the records come in.
        const int i = int(made.indexOf(p.ID_Object));
        EXPECT_EQ(p.Address, u("A%1").arg(i));
        EXPECT_EQ(p.Area, i);
        EXPECT_EQ(p.User.has_value(), i % 7 == 0) << i;
        if (p.User) {
            EXPECT_EQ(p.User->NameUser, u("Holder %1").arg(i));
        }
    }));
    EXPECT_EQ(seen, expected);
}

// Each holder gets the newest state act and technical document linked to
// its parcel and itself, not those of another holder of the same parcel;
// the brief holder reads the same act.
VLM_BOTH_BACKENDS(MarkedParcelSource, NewestActAndDocumentOfTheHolder, ExchangeDb& t) {
    const int firm1 = t.firm({.Name_Who = u("ТОВ Межа")});
    const int firm2 = t.firm({.Name_Who = u("ТОВ Земпроект")});
    const int worker = t.person({.Family = u("Петренко")});
    t.employee(firm2, worker);
    const int p1 = t.parcel({.IKN = u("1"), .Address = u("A1")});
    const int p2 = t.parcel({.IKN = u("2"), .Address = u("A2")});
    // The parcel has two holders: this one ended in 2001, the next runs from 2004 to 2099. The
    // later one is expected in both passes below.
    const int before = t.holder({.ID_Object = p1,
                                 .ID_Type = 0,
                                 .NameUser = u("Колишній"),
                                 .DateFirst = t.date(2000, 1, 1),
                                 .DateLast = t.date(2001, 1, 1)});
    const int now = t.holder({.ID_Object = p1,
                              .ID_Type = 0,
                              .NameUser = u("Чинний"),
                              .DateFirst = t.date(2004, 1, 1),
                              .DateLast = t.date(2099, 1, 1)});
    const int other =
        t.holder({.ID_Object = p2, .ID_Type = 0, .NameUser = u("Інший"), .DateFirst = t.date(2010, 1, 1)});
    // The order of these inserts matters, as the acts are given no dates. ЯЯ2 follows ЯЯ1 for the
    // same holder and must win; ЯЯ3 is newer still but belongs to the former holder, so a choice
    // by parcel alone would wrongly give ЯЯ3.
    t.act({.Blank_Num = u("ЯЯ1"), .ID_TypeLegal = 2, .Link = {now, p1}});
    t.act({.Blank_Num = u("ЯЯ2"), .ID_TypeLegal = 1, .Link = {now, p1}});
    t.act({.Blank_Num = u("ЯЯ3"), .ID_TypeLegal = 2, .Link = {before, p1}});
    t.techDoc({.ID_Firm = firm1, .ID_User = now, .ID_Object = p1});
    // This document names a person besides the firm, and the person's name is then the expected
    // executor; the one for p2 names only a firm, so the firm's name is expected there. The next
    // insert is newer but linked to the former holder.
    t.techDoc({.ID_Firm = firm2, .ID_People = worker, .ID_User = now, .ID_Object = p1});
    t.techDoc({.ID_Firm = firm2, .ID_User = before, .ID_Object = p1});
    t.techDoc({.ID_Firm = firm1, .ID_User = other, .ID_Object = p2});

    for (const bool brief : {false, true}) {
        Exchange::SourceParts parts;
        parts.BriefHolder = brief;
        Exchange::MarkedParcelSource source(t.conn, {p1, p2}, parts);
        GreedGauges gauges;
        QList<int> seen;
        ASSERT_TRUE(Exchange::ForEachParcel(source, gauges, [&](const Exchange::MarkedParcel& p) {
            seen << p.ID_Object;
            // A failed ASSERT leaves only this callback, not the test, but it does so before the
            // empty optional is dereferenced on the next line.
            ASSERT_TRUE(p.User.has_value());
            const Exchange::Holder& h = *p.User;
            if (p.ID_Object == p1) {
                EXPECT_EQ(h.ID_User, now);
                EXPECT_TRUE(h.ActFound);
                EXPECT_EQ(h.BlankNum, u("ЯЯ2"));
                // The brief holder has the same ID_User, ActFound and BlankNum as the full one but
                // leaves the legal name unset and the executor empty. Right 1 comes from ЯЯ2; ЯЯ1
                // and ЯЯ3 carry right 2.
                EXPECT_EQ(h.LegalName,
                          brief ? std::nullopt : std::optional<QString>(u("Право власності на землю")));
                EXPECT_EQ(h.Executor, brief ? QString() : u("Петренко"));
            } else {
                EXPECT_EQ(h.ID_User, other);
                EXPECT_FALSE(h.ActFound);
                EXPECT_EQ(h.BlankNum, QString());
                EXPECT_EQ(h.Executor, brief ? QString() : u("ТОВ Межа"));
            }
        }));
        EXPECT_EQ(seen, (QList<int>{p1, p2})) << brief;
    }
}

// The chunks are read without leaving a transaction open while the
// records are visited, and inside the caller's transaction its rows are
// read and the transaction stays the caller's.
VLM_BOTH_BACKENDS(MarkedParcelSource, NoTransactionLeftOpen, ExchangeDb& t) {
    const QSqlDatabase db = t.conn.database();
    QList<int> keys;
    Transaction fill(t.conn);
    // Five parcels more than a chunk make the source read a second time between visits, so the
    // check below covers records from both chunks.
    for (int i = 0; i < Exchange::MarkedParcelSource::ChunkSize + 5; ++i)
        keys << t.parcel({.IKN = QString::number(i), .Address = u("A%1").arg(i)});
    // Without this commit the test's own transaction would still be open and the check in the
    // visit would fail.
    fill.commit();
    {
        Exchange::MarkedParcelSource source(t.conn, keys, Exchange::SourceParts{});
        GreedGauges gauges;
        int seen = 0;
        ASSERT_TRUE(Exchange::ForEachParcel(source, gauges, [&](const Exchange::MarkedParcel&) {
            ++seen;
            EXPECT_FALSE(Transaction::active(db));
        }));
        // The count shows that the check inside the visit ran for every key; with no visits it
        // would pass unnoticed.
        EXPECT_EQ(seen, keys.size());
    }

    Transaction tx(t.conn);
    // Added but not yet committed, so the source finds this parcel only if it reads within the
    // caller's transaction.
    const int added = t.parcel({.IKN = u("new"), .Address = u("нова")});
    Exchange::MarkedParcelSource source(t.conn, {added}, Exchange::SourceParts{});
    GreedGauges gauges;
    QStringList addresses;
    ASSERT_TRUE(Exchange::ForEachParcel(source, gauges, [&](const Exchange::MarkedParcel& p) {
        addresses << p.Address;
        EXPECT_TRUE(Transaction::active(db));
    }));
    EXPECT_EQ(addresses, QStringList{u("нова")});
    // Still open after the last record: the source has neither committed nor rolled back, and
    // ending the transaction is left to the commit below.
    EXPECT_TRUE(Transaction::active(db));
    tx.commit();
}
