/*
 * Joins a test database with a row builder working on that database's connection, so a test adds
 * rows and runs SQL through one object. open() starts the schema and then fill() puts in the area,
 * region, owner, right and land use rows; parcels are left to the test. A parcel's area is stored
 * as passed in and is not worked out from its rings.
 */
#pragma once
// A small register on either back end for the exchange tests: the
// directories the exports name, and helpers to add parcels with contours,
// plans, soil groups and holders.
#include "data/tests/WholeSchema.h"
#include "platform/sql/DbConnection.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/TestDb.h"

#include <QDate>
#include <gtest/gtest.h>
#include <memory>

// TestDb has to stay the first base: bases are constructed in this order, and the builder's
// constructor is given conn.
struct ExchangeDb : TestDb, RegisterBuilder {
    ExchangeDb() : RegisterBuilder(conn) {}

    static std::unique_ptr<ExchangeDb> open(DbKind kind) {
        std::unique_ptr<ExchangeDb> t(new ExchangeDb);
        WholeSchema::start(*t, kind);
        t->fill();
        return t;
    }

    QVariant date(int y, int m, int d) const { return conn.dialect().dateValue(QDate(y, m, d)); }
    void set(const QString& table, const QString& column, const QVariant& value, const QString& keyColumn,
             int key) const {
        // Table and column names become part of the statement's text, while the value and the key
        // are bound, so a null or a date needs no quoting.
        exec(QStringLiteral("Update %1 Set %2 = ? Where %3 = ?").arg(table, column, keyColumn), {value, key});
    }

    // A marked parcel (unless marked is false) with one contour per ring.
    int addParcel(const QString& ikn, const QString& address, const std::vector<std::vector<RowPoint>>& rings,
                  bool marked = true, double area = 2500) const {
        const int id = parcel({.IKN = ikn,
                               .Address = address,
                               .ID_State = 0,
                               .ID_Type = 0,
                               .Area = area,
                               .Area_Type = 0,
                               .Ok = marked ? QStringLiteral("ю") : QVariant()});
        for (const auto& ring : rings) {
            // Each ring gets a polygon row of its own, whose key its points then carry; with no
            // rings the parcel has no contour.
            const int polygon = contour({.ID_Object = id});
            points(VertexTable::Parcel(), polygon, ring);
        }
        return id;
    }

    void fill() {
        exec("Insert Into Area (ID_Area, Name) Values (48, 'Миколаївська область')");
        exec("Insert Into Region (ID_Area, ID_Region, Name) Values (48, 101, 'Вознесенський район')");
        ownership({.ID_TypeOwner = 1, .Number = "1", .Name = "особа"});
        ownership({.ID_TypeOwner = 5, .Number = "5", .Name = "юрособа", .ID_TypeUser = true});
        exec("Insert Into TypeLegal (ID_TypeLegal, Name) Values (1, 'Право власності на землю')");
        exec("Insert Into TypeLegal (ID_TypeLegal, Name) Values (2, 'Право постійного користування')");
        exec("Insert Into TypeLand (ID_TypeLand, Name) Values (13, 'Пасовища')");
        exec("Insert Into TypeLand (ID_TypeLand, Name) Values (1, 'Рілля')");
    }
};
