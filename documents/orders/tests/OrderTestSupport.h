/*
 * Makes orders, persons, firms and employees for a test and reads back what the order logic did. A
 * test first creates its rows, then calls reread() so that QbOrder lists them with the detail
 * datasets open, and only then works on the current order. Results come by two roads: current()
 * reads the dataset's current row, count() asks the database by SQL.
 */
#pragma once
// The working modules with work orders, their visits, documents and parcel
// links made for a test; the windows made are dropped at its end.
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/orders/OrderLogic.h"
#include "documents/tests/DocumentsDb.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"

#include <QDate>
#include <QDateTime>

// Tests name only the fields they need, and designated initialisers must follow the order of
// declaration here.
struct OrderRow {
    int Number = 0;
    QString ID_IKN = {}, Barcode = {}, Customer = {};
    QDate DateTake = {};
    QVariant Termin = {}, DateComplite = {}, Color = {};
    int ID_TypeState = 0, ID_TypeWork = 0, ID_TypePerson = 0, ID_People = 0, ID_Firm = 0;
};

struct OrderDb : DocumentsDb {
    explicit OrderDb(DbKind kind) : DocumentsDb(kind) {}
    // The clock outlives the fixture, so one set by a test is dropped before the next.
    ~OrderDb() { Orders::SetClock(nullptr); }

    // Columns and values are matched by position, so a new field goes into both lists at the same
    // place. An unset DateTake is passed as a null.
    int order(const OrderRow& r) {
        return build.insert(
            QStringLiteral("Order"),
            {QStringLiteral("Number"), QStringLiteral("ID_IKN"), QStringLiteral("Barcode"),
             QStringLiteral("Customer"), QStringLiteral("DateTake"), QStringLiteral("Termin"),
             QStringLiteral("DateComplite"), QStringLiteral("Color"), QStringLiteral("ID_TypeState"),
             QStringLiteral("ID_TypeWork"), QStringLiteral("ID_TypePerson"), QStringLiteral("ID_People"),
             QStringLiteral("ID_Firm")},
            {r.Number, r.ID_IKN, r.Barcode, r.Customer,
             r.DateTake.isValid() ? QVariant(QDateTime(r.DateTake, QTime())) : QVariant(), r.Termin,
             r.DateComplite, r.Color, r.ID_TypeState, r.ID_TypeWork, r.ID_TypePerson, r.ID_People, r.ID_Firm},
            QStringLiteral("ID_Order"));
    }
    int person(const QString& family) { return build.person({.Family = family}); }
    int firm(const QString& name) { return build.firm({.Name_Who = name}); }
    void employ(int firm, int people, const QDate& since) {
        build.employee(firm, people, 1, QDateTime(since, QTime()));
    }
    // The orders read again in the first order, their details open.
    void reread() {
        Documents::Requery(*dm().QbOrder, Orders::InitialOrder(), QStringLiteral("ID_Order"), false);
        // A detail dataset already open is left as it is.
        for (Dataset* ds : {dm().TbVisit, dm().TbOrderDoc, dm().TbOrderLnk})
            if (!ds->isActive())
                ds->open();
    }
    QString current(const char* field) {
        return dm().QbOrder->fieldByName(QString::fromLatin1(field)).AsString();
    }
    // Gives the first column of the first row, or -1 when the query returns no row, which can't be
    // mistaken for a count of 0.
    int count(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q = m.run(sql, binds);
        return q.next() ? q.value(0).toInt() : -1;
    }
};
