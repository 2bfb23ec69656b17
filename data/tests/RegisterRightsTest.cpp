// The deletion right holds at the register's datasets themselves, whoever
// deletes through them: without it no parcel, holder or detail row is
// deleted. Entering and changing rows is the cards' work, which the register
// allows without it.
#include "WorkingRows.h"

#include <QDate>

using namespace WorkingRows;

namespace {
const QString kNoDelete = QStringLiteral("Нет прав на удаление записей !");
const QString kReadOnly = QStringLiteral("Невозможно изменить набор данных, доступный только для чтения");

struct Written {
    int parcels, holders, plans, addressA;
    bool operator==(const Written&) const = default;
};

Written written(const Modules& m) {
    return {count(m, "Select Count(*) From Object"), count(m, "Select Count(*) From UserRec"),
            count(m, "Select Count(*) From Land"),
            count(m, "Select Count(*) From Object Where IKN = 'A' And Address = ?", {u("вул. Нова")})};
}
} // namespace

VLM_BOTH_BACKENDS(RegisterRights, DatasetsRefuseDeletesWithoutTheDeletionRight, DbKind kind) {
    struct Case {
        const char* what;
        QList<int> rights;
        QString remove; // the refusal of a delete; empty: allowed
    } cases[] = {
        {"every right", {3, 21, 22, 51}, {}},
        {"without the deletion right", {3, 22, 51}, kNoDelete},
        {"no rights", {}, kNoDelete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Modules m(kind);
        m.forgetSeededLogins();
        m.grant(m.login(), 1, c.rights);
        // In the state every login sees.
        m.run("Insert Into Object (IKN, Address, ID_State) Values ('A', ?, 0)", {u("вул. Тиха")});
        const int parcel = count(m, "Select Max(ID_Object) From Object");
        m.run("Insert Into UserRec (ID_Object, ID_Type, DateFirst, NameUser) Values (?, 0, ?, ?)",
              {parcel, m.conn().dialect().dateValue(QDate(2020, 1, 1)), u("Мельник")});
        m.run("Insert Into Land (ID_Object, Name, Number) Values (?, ?, 1)", {parcel, u("план")});
        m.startWorking();
        TDM1& dm = *m.dm1;
        toParcel(m, "A");
        const Written before = written(m);

        // Entering and changing: as a card does, with or without the right.
        Written expected = before;
        const QString inserted = message([&] {
            Dataset& parcels = *dm.QbObject;
            parcels.append();
            parcels.fieldByName("IKN").setAsString("B");
            parcels.fieldByName("Address").setAsString(u("вул. Інша"));
            parcels.post();
        });
        EXPECT_EQ(inserted, QString());
        EXPECT_NE(dm.QbObject->state(), Dataset::State::Insert);
        ++expected.parcels;
        EXPECT_EQ(written(m), expected);

        toParcel(m, "A");
        const QString edited = message([&] {
            dm.QbObject->edit();
            dm.QbObject->fieldByName("Address").setAsString(u("вул. Нова"));
            dm.QbObject->post();
        });
        EXPECT_EQ(edited, QString());
        EXPECT_EQ(dm.QbObject->state(), Dataset::State::Browse);
        expected.addressA = 1;
        EXPECT_EQ(written(m), expected);

        // A holder and a detail row, as a card or a grid would.
        const QString holder = message([&] {
            Dataset& holders = opened(dm.TbUser);
            holders.edit();
            holders.fieldByName("NameUser").setAsString(u("Ткач"));
            holders.post();
        });
        EXPECT_EQ(holder, QString());
        EXPECT_EQ(count(m, "Select Count(*) From UserRec Where NameUser = ?", {u("Ткач")}), 1);
        const QString plan = message([&] {
            Dataset& plans = opened(dm.TbPlan);
            plans.append();
            plans.fieldByName("Name").setAsString(u("сад"));
            plans.post();
        });
        EXPECT_EQ(plan, QString());
        ++expected.plans;
        EXPECT_EQ(written(m), expected);

        // Deletes: a detail row, a holder, then the parcel with all it holds.
        toParcel(m, "A");
        EXPECT_EQ(message([&] { opened(dm.TbPlan).deleteRecord(); }), c.remove);
        EXPECT_EQ(message([&] { opened(dm.TbUser).deleteRecord(); }), c.remove);
        if (c.remove.isEmpty()) {
            --expected.plans;
            --expected.holders;
        }
        EXPECT_EQ(written(m), expected);
        toParcel(m, "A");
        const Written kept = written(m);
        EXPECT_EQ(message([&] { dm.QbObject->deleteRecord(); }), c.remove);
        if (c.remove.isEmpty()) {
            EXPECT_EQ(written(m).parcels, kept.parcels - 1);
        } else {
            EXPECT_EQ(written(m), kept);
            EXPECT_EQ(count(m, "Select Count(*) From Land Where ID_Object = ?", {parcel}), kept.plans);
        }
    }
}

// The second cursors on parcels, holders and contours refuse a delete
// without the deletion right too; a contour deleted through its second
// cursor takes its vertices and their descriptions with it.
VLM_BOTH_BACKENDS(RegisterRights, SecondCursorsRefuseDeletesWithoutTheDeletionRight, DbKind kind) {
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "with the deletion right" : "without it");
        Modules m(kind);
        m.forgetSeededLogins();
        m.grant(m.login(), 1, right ? QList<int>{3, 21, 22, 51} : QList<int>{3, 22, 51});
        m.run("Insert Into Object (IKN, Address, ID_State) Values ('A', ?, 0)", {u("вул. Тиха")});
        const int parcel = count(m, "Select Max(ID_Object) From Object");
        m.run("Insert Into UserRec (ID_Object, ID_Type, DateFirst, NameUser) Values (?, 0, ?, ?)",
              {parcel, m.conn().dialect().dateValue(QDate(2020, 1, 1)), u("Мельник")});
        m.run("Insert Into Polygon (ID_Object, ID_Layer, Number) Values (?, 0, 1)", {parcel});
        const int polygon = count(m, "Select Max(ID_Polygon) From Polygon");
        for (int i = 1; i <= 3; ++i)
            m.run("Insert Into Point (ID_Polygon, SortNumber, Number, X, Y) Values (?, ?, ?, ?, ?)",
                  {polygon, i, i, i * 10, i * 20});
        const int point = count(m, "Select Min(ID_Point) From Point");
        m.run("Insert Into Vector (ID_Point, Litera, Opismej) Values (?, 'А', ?)", {point, u("сусід")});
        m.startWorking();
        TDM1& dm = *m.dm1;
        toParcel(m, "A");
        const auto rows = [&] {
            return QList<int>{
                count(m, "Select Count(*) From Object"), count(m, "Select Count(*) From UserRec"),
                count(m, "Select Count(*) From Polygon"), count(m, "Select Count(*) From Point"),
                count(m, "Select Count(*) From Vector")};
        };
        const QList<int> before = rows();
        ASSERT_EQ(before, (QList<int>{1, 1, 1, 3, 1}));
        const QString refused = right ? QString() : kNoDelete;
        EXPECT_EQ(message([&] { opened(dm.TsPolygon).deleteRecord(); }), refused);
        const QList<int> after = right ? QList<int>{1, 1, 0, 0, 0} : before;
        EXPECT_EQ(rows(), after);
        // The second cursors of all parcels and all holders only read: a
        // delete there would leave the row's contours, holders, links and
        // documents behind, so none goes through them, right or not.
        Dataset& holders = opened(dm.TiUser);
        ASSERT_FALSE(holders.isEmpty());
        EXPECT_EQ(message([&] { holders.deleteRecord(); }), kReadOnly);
        Dataset& parcels = opened(dm.QiObject);
        ASSERT_FALSE(parcels.isEmpty());
        EXPECT_EQ(message([&] { parcels.deleteRecord(); }), kReadOnly);
        EXPECT_EQ(rows(), after);
    }
}

// Edits and new rows through the second cursors: the contours' and
// vertices' need the geometry right as the first cursors do; those of all
// parcels and all holders take none, right or not, as nothing writes
// through them past the parcels' and holders' own handlers.
VLM_BOTH_BACKENDS(RegisterRights, SecondCursorsTakeNoEditsPastTheirGuards, DbKind kind) {
    struct Case {
        const char* what;
        QList<int> rights;
        bool geometry;
    } cases[] = {
        {"every right", {3, 21, 22, 51}, true},
        {"without the geometry right", {3, 21, 51}, false},
        {"no rights", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Modules m(kind);
        m.forgetSeededLogins();
        m.grant(m.login(), 1, c.rights);
        m.run("Insert Into Object (IKN, Address, ID_State) Values ('A', ?, 0)", {u("вул. Тиха")});
        const int parcel = count(m, "Select Max(ID_Object) From Object");
        m.run("Insert Into UserRec (ID_Object, ID_Type, DateFirst, NameUser) Values (?, 0, ?, ?)",
              {parcel, m.conn().dialect().dateValue(QDate(2020, 1, 1)), u("Мельник")});
        m.run("Insert Into Polygon (ID_Object, ID_Layer, Number) Values (?, 0, 1)", {parcel});
        const int polygon = count(m, "Select Max(ID_Polygon) From Polygon");
        m.run("Insert Into Point (ID_Polygon, SortNumber, Number, X, Y) Values (?, 1, 1, 10, 20)", {polygon});
        m.startWorking();
        TDM1& dm = *m.dm1;
        toParcel(m, "A");
        const auto stored = [&] {
            return QVariantList{
                m.value("Select Address From Object"),    m.value("Select NameUser From UserRec"),
                m.value("Select Number From Polygon"),    m.value("Select X From Point"),
                count(m, "Select Count(*) From Object"),  count(m, "Select Count(*) From UserRec"),
                count(m, "Select Count(*) From Polygon"), count(m, "Select Count(*) From Point")};
        };
        const QVariantList before = stored();
        const auto change = [&](Dataset* ds, const char* field, const QVariant& value) {
            return message([&] {
                Dataset& d = opened(ds);
                d.edit();
                d.fieldByName(QString::fromLatin1(field)).setValue(value);
                d.post();
            });
        };
        const auto add = [&](Dataset* ds) {
            return message([&] {
                Dataset& d = opened(ds);
                d.append();
                d.post();
            });
        };
        const QString geometry = c.geometry ? QString() : kReadOnly;
        EXPECT_EQ(change(dm.TsPolygon, "Number", 2), geometry);
        EXPECT_EQ(change(dm.TsPoint, "X", 11.0), geometry);
        EXPECT_EQ(change(dm.QiObject, "Address", u("вул. Інша")), kReadOnly);
        EXPECT_EQ(change(dm.TiUser, "NameUser", u("Ткач")), kReadOnly);
        EXPECT_EQ(add(dm.QiObject), kReadOnly);
        EXPECT_EQ(add(dm.TiUser), kReadOnly);
        for (Dataset* ds : {dm.TsPolygon, dm.TsPoint, dm.QiObject, dm.TiUser})
            if (ds->state() != Dataset::State::Browse)
                ds->cancel();
        QVariantList expected = before;
        if (c.geometry) {
            expected[2] = 2;
            expected[3] = 11.0;
        }
        const QVariantList after = stored();
        EXPECT_EQ(after[0], expected[0]);
        EXPECT_EQ(after[1], expected[1]);
        EXPECT_EQ(after[2].toInt(), expected[2].toInt());
        EXPECT_DOUBLE_EQ(after[3].toDouble(), expected[3].toDouble());
        EXPECT_EQ(after.mid(4), expected.mid(4));
    }
}
