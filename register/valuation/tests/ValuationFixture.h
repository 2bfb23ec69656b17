/*
 * Fills a register database with a small farm whose figures can be worked out by hand, and gives
 * tests short ways to read results back and to provoke a failed write. The constructor inserts the
 * rows with plain SQL, and open() must then be called before code that works through the data
 * modules. The readers query the database directly, so they see what was really stored and not
 * what a dataset has cached. It works on PostgreSQL and on SQLite, and only failOn() has to tell
 * them apart.
 */
#pragma once
// A farm with two marked parcels and one unmarked, their soil groups of
// arable land and a category of that kind; the valuation module on top.
#include "register/tests/RegisterFixture.h"
#include "register/valuation/CalcKofAgroLogic.h"
#include "register/valuation/Data7.h"
#include "testsupport/ScriptedPrompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

struct ValuationDb : RegisterDb {
    int p1 = 0, p2 = 0, p3 = 0;
    int g1 = 0, g2 = 0, g3 = 0;

    explicit ValuationDb(DbKind kind) : RegisterDb(kind) {
        m.run("Insert Into Area (ID_Area, Name) Values (12, 'Область')");
        m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (12, 345, 'Район')");
        m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (1, 12, 345, 67800, "
              "'Рада')");
        m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (2, 12, 345, 67900, "
              "'Інша рада')");
        const int firm = build.firm({.Name_Who = u8("КСП Нива")});
        m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name, AbsInCome, TimeCap, CostGrain, CostPas, "
              "AgroPas) "
              "Values (5, 1, ?, 'Нива', 10, 33, 2, 77, 7)",
              {firm});
        // A second farm under another council, so a test can check through farm() that work on
        // farm 5 leaves its neighbour alone.
        m.run("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name, AbsInCome, TimeCap, CostGrain) "
              "Values (6, 2, ?, 'Інша', 1, 1, 1)",
              {firm});
        p1 = addParcel("1234567801:01:001:0001", 0, u8("вул. Садова 1"));
        p2 = addParcel("1234567801:01:001:0002", 0, u8("вул. Садова 2"));
        p3 = addParcel("1234567801:01:001:0003", 0, u8("вул. Садова 3"));
        // Has no condition on purpose of reach: all three parcels go to farm 5, and the next
        // statement marks every one except p3.
        m.run("Update Object Set ID_KSP = 5");
        m.run("Update Object Set Ok = 'ю' Where ID_Object <> ?", {p3});
        // 1 ha scored 60 and 3 ha net (3.2 less 0.2 of roads) scored 40.
        g1 = addGround(p1, 7, u8("Чорнозем"), 10000, 0, 60);
        // Weighted by net area the two marked soil groups average (1 * 60 + 3 * 40) / 4 = 45. If
        // the unmarked 5 ha scored 99 were counted too, the result would be 675 / 9 = 75, so a
        // wrong selection is easy to spot.
        g2 = addGround(p2, 7, u8("Лучний"), 32000, 2000, 40);
        g3 = addGround(p3, 7, u8("Піщаний"), 50000, 0, 99);
        m.run(
            "Insert Into Category (ID_KSP, ID_TypeLand, People, Cost, CostIndex) Values (5, 7, 2, 1000, 2)");
    }

    // Returns the new soil group's ID. The score is also stored as MoneyOneGrain, while Kof and
    // Cost start at 0, so a value found there later was written by the code under test.
    int addGround(int parcel, int kind, const QString& name, double area, double road, double agro) {
        return build.soil({.ID_Object = parcel,
                           .Name = name,
                           .ID_TypeLand = kind,
                           .Area = area,
                           .Road = road,
                           .Agro = agro,
                           .MoneyOneGrain = agro,
                           .Kof = 0,
                           .Cost = 0});
    }

    // The working module on the first parcel, the valuation module opened on its farm.
    void open() {
        // The constructor's rows went in past these datasets, which show them only after a
        // refresh.
        for (Dataset* ds : {m.dm2->TbArea, m.dm2->TbKsp, m.dm2->TsKSP})
            ds->refresh();
        start();
        // The parcel is selected before EnsureDM7(), so that the valuation module finds farm 5 as
        // the current one.
        dm().QbObject->locate("ID_Object", p1);
        EnsureDM7();
    }

    // The column name is pasted into the SQL text, since a name cannot be bound; only the ID is a
    // parameter. A null reads as 0 here, whereas category() and farm() return the QVariant and
    // keep the difference.
    double ground(int id, const char* column) {
        return m
            .value(QStringLiteral("Select %1 From Ground Where ID_Ground = ?").arg(QLatin1String(column)),
                   {id})
            .toDouble();
    }
    QVariant category(const char* column, int kind = 7) {
        return m.value(QStringLiteral("Select %1 From Category Where ID_KSP = 5 And ID_TypeLand = ?")
                           .arg(QLatin1String(column)),
                       {kind});
    }
    QVariant farm(const char* column, int ksp = 5) {
        return m.value(QStringLiteral("Select %1 From Ksp Where ID_Ksp = ?").arg(QLatin1String(column)),
                       {ksp});
    }
    // Turns a whole table into sorted lines, so two snapshots can be compared regardless of the
    // order the server returns rows in. A null and an empty text look the same in them.
    QStringList rows(const char* table) {
        QStringList r;
        QSqlQuery q = m.run(QStringLiteral("Select * From %1").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            r << row.join(QLatin1Char('|'));
        }
        r.sort();
        return r;
    }
    // The server refuses updates of the table's rows where `when` holds.
    void failOn(const char* table, const QString& when) {
        // The condition becomes the trigger's WHEN clause, so it names columns through New or Old.
        // The trigger name is fixed, and a second call for the same table therefore throws.
        const QString cond = m.conn().dialect().adaptSql(when);
        auto exec = [this](const QString& sql) {
            QSqlQuery q(m.conn().database());
            if (!q.exec(sql))
                throw VlmError(sql + QStringLiteral(": ") + q.lastError().text());
        };
        const QString t = m.conn().dialect().adaptSql(QStringLiteral("\"%1\"").arg(QLatin1String(table)));
        if (m.isPg()) {
            // PostgreSQL triggers need a separate function; "OR REPLACE" lets further calls for
            // other tables share it.
            exec("CREATE OR REPLACE FUNCTION vlm_valuation_failure() RETURNS trigger LANGUAGE plpgsql AS "
                 "$$ BEGIN RAISE EXCEPTION 'injected failure'; END $$");
            exec(QStringLiteral("CREATE TRIGGER vlm_fail BEFORE UPDATE ON %1 FOR EACH ROW WHEN (%2) "
                                "EXECUTE FUNCTION vlm_valuation_failure()")
                     .arg(t, cond));
        } else {
            // RAISE(ABORT) undoes the failing statement but leaves the transaction open, so
            // earlier updates vanish only if the tested code rolls back.
            exec(QStringLiteral("CREATE TRIGGER vlm_fail BEFORE UPDATE ON %1 FOR EACH ROW WHEN %2 BEGIN "
                                "SELECT RAISE(ABORT, 'injected failure'); END")
                     .arg(t, cond));
        }
    }
};
