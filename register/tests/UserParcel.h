#pragma once
// A parcel as an office makes it in the register: what its cards hold is
// typed (the parcel in hectares, three co-owners of whom the last has no
// share typed and no decision, a firm leasing it without a valuation or a
// form of rent, a technical documentation not yet registered, a
// registration card not yet dated, a servitude and a restriction with
// their vertices, a seven-corner contour with a cut-out), and what the
// program derives comes from the register's own commands: the areas,
// perimeters and side lengths of the contours, the servitude and the
// restriction from their recalculations, the neighbours from the adjacency
// card. The office's survey settings are left empty.
#include "register/main/FMain.h"
#include "register/records/EdVector.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"
#include "testsupport/Typing.h"

#include <QCoreApplication>
#include <QDate>
#include <QFocusEvent>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

struct UserParcel {
    static inline const QString Ikn = QStringLiteral("5123456789:01:002:0105");
    static inline const QString Address = QStringLiteral("с. Вербівка, вул. Лугова, 3");
    static inline const QString Owner1 = QStringLiteral("Бондар Олена Василівна");
    static inline const QString Owner2 = QStringLiteral("Бондар Ігор Петрович");
    // Typed without a share and without a decision.
    static inline const QString Owner3 = QStringLiteral("Мельник Анна Іванівна");
    static inline const QString Lessee = QStringLiteral("ФГ Лугове");
    static inline const QString LeaseNumber = QStringLiteral("Л-5");
    static constexpr double Rent = 3456.78;
    static inline const QString DocNumber = QStringLiteral("ТД-12");
    static inline const QString CardNumber = QStringLiteral("00000001");

    // The corners as typed (X northing, Y easting), counter-clockwise, and
    // the cut-out inside them the other way round; the servitude's and the
    // restriction's vertices.
    static QList<QPointF> Corners() {
        return {{5400100.00, 1300100.00}, {5400135.37, 1300104.21}, {5400162.88, 1300131.55},
                {5400158.42, 1300170.93}, {5400121.19, 1300183.34}, {5400092.76, 1300161.07},
                {5400087.51, 1300128.66}};
    }
    static QList<QPointF> CutOut() {
        return {{5400120.00, 1300130.00},
                {5400120.40, 1300140.00},
                {5400130.30, 1300140.20},
                {5400130.00, 1300130.50}};
    }
    static std::vector<RowPoint> ServitudeCorners() {
        return {{1, 5400105.0, 1300110.0},
                {2, 5400105.0, 1300118.0},
                {3, 5400110.0, 1300118.0},
                {4, 5400110.0, 1300110.0},
                {1, 5400105.0, 1300110.0}};
    }
    static std::vector<RowPoint> RestrictionCorners() {
        return {{1, 5400140.0, 1300140.0},
                {2, 5400140.0, 1300153.0},
                {3, 5400154.5, 1300153.0},
                {4, 5400154.5, 1300140.0},
                {1, 5400140.0, 1300140.0}};
    }
    // The areas shapely gives these rings: the parcel (the corners less the
    // cut-out), the servitude and the restriction, in square metres.
    static constexpr double ParcelArea = 4545.3965;
    static constexpr double ServitudeArea = 40.0;
    static constexpr double RestrictionArea = 188.5;
    // The neighbours along the sides from the first four corners.
    static QStringList Neighbours() {
        return {QStringLiteral("землі Бойка Степана"), QStringLiteral("польова дорога"),
                QStringLiteral("землі запасу сільради"), QStringLiteral("лісосмуга")};
    }

    int Parcel = 0;
    int Holder1 = 0, Holder2 = 0, Holder3 = 0;
    int Lease = 0, Servitude = 0, Restriction = 0, TechDoc = 0, Card = 0;

    // Types the parcel into the database, then starts the register on it
    // and lets its commands derive the rest.
    static UserParcel Make(RegisterDb& db) {
        UserParcel p;
        p.type(db);
        p.derive(db);
        return p;
    }

private:
    static QVariant date(RegisterDb& db, int y, int m, int d) {
        return db.m.conn().dialect().dateValue(QDate(y, m, d));
    }
    static void classifier(RegisterDb& db, const char* table, const char* key, int id, const QString& name) {
        const QString t = QString::fromLatin1(table), k = QString::fromLatin1(key);
        if (db.m.value(QStringLiteral("Select Count(*) From %1 Where %2 = ?").arg(t, k), {id}).toInt() > 0)
            db.m.run(QStringLiteral("Update %1 Set Name = ? Where %2 = ?").arg(t, k), {name, id});
        else
            db.m.run(QStringLiteral("Insert Into %1 (%2, Name) Values (?, ?)").arg(t, k), {id, name});
    }

    void type(RegisterDb& db) {
        const RegisterBuilder& build = db.build;
        classifier(db, "TypeOwner", "ID_TypeOwner", 1, QStringLiteral("приватна спільна часткова власність"));
        db.m.run("Update TypeOwner Set ID_TypeUser = ? Where ID_TypeOwner = 1", {false});
        classifier(db, "TypeLimit", "ID_TypeLimit", 1, QStringLiteral("Охоронна зона навколо газопроводу"));
        classifier(db, "TypeServ", "ID_TypeServ", 1, QStringLiteral("Право прокладання комунікацій"));
        Parcel = build.parcel({.IKN = Ikn, .Address = Address, .ID_State = 0, .Area_Type = 1});
        const int decision = build.decision({.Name = QStringLiteral("рішення Вербівської сільської ради"),
                                             .Dec_Date = date(db, 2023, 1, 12),
                                             .Dec_Num = QStringLiteral("14")});
        const int uses = build.insert(QStringLiteral("Uses"), {QStringLiteral("Name")},
                                      {QStringLiteral("для ведення особистого селянського господарства")},
                                      QStringLiteral("ID_Uses"));
        const auto holder = [&](const QString& name, const QVariant& share, const QVariant& dec) {
            return build.holder({.ID_Object = Parcel,
                                 .ID_TypeOwner = 1,
                                 .ID_People = build.person({.Family = name}),
                                 .NameUser = name,
                                 .Part = share,
                                 .DateFirst = date(db, 2023, 2, 1),
                                 .ID_Uses = uses,
                                 .ID_Decision = dec});
        };
        Holder1 = holder(Owner1, QStringLiteral("1/3"), decision);
        Holder2 = holder(Owner2, QStringLiteral("1/3"), decision);
        Holder3 = holder(Owner3, QVariant(), QVariant());

        // The outer ring and the cut-out, each with its points as typed.
        build.contour({.ID_Object = Parcel, .Number = 1}, Corners());
        build.contour({.ID_Object = Parcel, .Number = 2}, CutOut());
        Servitude =
            build.servitude({.ID_Object = Parcel, .ID_TypeServ = 1, .DateFirst = date(db, 2023, 3, 1)});
        build.points(VertexTable::Servitude(), Servitude, ServitudeCorners());
        Restriction =
            build.restriction({.ID_Object = Parcel, .ID_TypeLim = 1, .DateFirst = date(db, 2023, 3, 1)});
        build.points(VertexTable::Restriction(), Restriction, RestrictionCorners());

        // Documents with what the office holds of them so far.
        TechDoc = build.techDoc({.Name = QStringLiteral("технічна документація із землеустрою"),
                                 .Reg_Date = date(db, 2023, 2, 20),
                                 .Doc_Date = date(db, 2023, 2, 10),
                                 .Doc_Number = DocNumber,
                                 .ID_User = Holder1,
                                 .ID_Object = Parcel});
        Card =
            build.card({.C_Number = CardNumber, .ID_TypeLegal = 1, .ID_User = Holder1, .ID_Object = Parcel});
        Lease = build.lease({.Reg_Number = LeaseNumber,
                             .LeaserName = Lessee,
                             .ID_LeaserType = 3,
                             .ID_LessorType = 1,
                             .ID_LeaserFirm = build.firm({.Name_Who = Lessee}),
                             .Reg_Date = date(db, 2023, 4, 3),
                             .DateFirst = date(db, 2023, 4, 10),
                             .SizePay = Rent,
                             .Parcels = {Parcel}});
    }

    // The register's commands on the parcel: the contours, the servitude and
    // the restriction recalculated, a neighbour from each of the first four
    // corners through the adjacency card, which proposes their letters.
    void derive(RegisterDb& db) {
        EXPECT_TRUE(db.startOn(Parcel));
        ScriptedPrompt prompt;
        ScriptedModalRunner runner;
        TMain main;
        TDM1& dm = db.dm();
        auto press = [&](const char* item) {
            QAction* a = main.Item(QString::fromLatin1(item));
            ASSERT_TRUE(a) << item;
            a->trigger();
        };
        auto enter = [&](const char* grid) {
            QFocusEvent in(QEvent::FocusIn);
            QCoreApplication::sendEvent(main.Grid(QString::fromLatin1(grid)), &in);
        };
        dm.TbPolygon->first();
        press("ToolButton11");
        EXPECT_TRUE(dm.TbServitut->locate(QStringLiteral("ID_Servitut"), Servitude));
        press("ToolButton3");
        EXPECT_TRUE(dm.TbLimination->locate(QStringLiteral("ID_Limination"), Restriction));
        press("ToolButton9");

        dm.TbPolygon->refresh();
        EXPECT_TRUE(dm.TbPolygon->locate(QStringLiteral("Number"), 1));
        dm.TbPoint->first();
        for (const QString& neighbour : Neighbours()) {
            enter("DBGridVector");
            runner.expect("NewVector", [&](QDialog* d) {
                typeInto(static_cast<TNewVector*>(d)->DBComboBoxOpismej->lineEdit(), neighbour);
                d->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
                return d->result();
            });
            press("nVectorNew");
            dm.TbPoint->next();
        }
        EXPECT_EQ(runner.pending(), 0);
        EXPECT_EQ(prompt.pending(), 0);
        RegisterWindows::reset();
    }
};
