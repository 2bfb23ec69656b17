/*
 * Builds lease rows for tests and reads the contract list back. Each builder returns the id that
 * the next one takes: a contract and a parcel are joined by a contour, points hang on the contour
 * and a neighbour on a point. The rows go in through the builder, not through the datasets, so a
 * test that opens no register window calls reread() before it looks at the list.
 */
#pragma once
// The working modules with lease contracts, their contours, points and
// neighbours made for a test; the windows made are dropped at its end.
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/leases/LeaseLogic.h"
#include "documents/tests/DocumentsDb.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"

#include <QDate>
#include <vector>

struct LeaseDb : DocumentsDb {
    explicit LeaseDb(DbKind kind) : DocumentsDb(kind) {}

    // The date must be in ISO form, as 2020-01-01; with no valid time given, QDateTime takes
    // midnight.
    int lease(const char* kuatu, const char* barcode, const char* regNumber, const QString& lessor,
              const QString& leaser, const char* dateFirst) {
        return build.lease(
            {.Reg_Number = QString::fromLatin1(regNumber),
             .LeaserName = leaser,
             .ID_LeaserType = 1,
             .ID_Kuatu = QString::fromLatin1(kuatu),
             .Barcode = QString::fromLatin1(barcode),
             .LessorName = lessor,
             .ID_LessorType = 1,
             .DateFirst = QDateTime(QDate::fromString(QString::fromLatin1(dateFirst), Qt::ISODate), QTime()),
             .Visible = true});
    }
    int parcel(const char* ikn) {
        return build.parcel({.IKN = QString::fromLatin1(ikn), .Address = u("вул. Садова, 1")});
    }
    int contour(int lease, int parcel) {
        return build.leaseParcel(
            {.ID_Lease = lease, .ID_Object = parcel, .Address = u("вул. Садова, 1"), .Area = 1.5});
    }
    // Points 1..count at positions 1..count: X 1000 + 10 (n - 1), Y 2000 + 15 (n - 1).
    std::vector<int> points(int contour, int count) {
        std::vector<RowPoint> places;
        // Three points come out as (1000, 2000), (1010, 2015), (1020, 2030): all on one straight
        // line, so such a contour encloses no area.
        for (int n = 1; n <= count; ++n)
            places.push_back({double(n), 1000.0 + 10 * (n - 1), 2000.0 + 15 * (n - 1)});
        return build.points(VertexTable::Lease(), contour, places);
    }
    int neighbour(int point, const char* litera) {
        return build.insert(
            QStringLiteral("LeaseVector"),
            {QStringLiteral("ID_LeasePoint"), QStringLiteral("Litera"), QStringLiteral("OpisMej")},
            {point, u(litera), u("межа")}, QStringLiteral("ID_LeaseVector"));
    }
    // The contracts read again in the first order, on the first one.
    void reread() {
        Documents::Requery(*dm().QbLease, Leases::InitialOrder(), QStringLiteral("ID_Lease"), false);
        // A table that is already open is left as it is.
        for (Dataset* ds : {dm().TbLeasePoly, dm().TbLeasePoint, dm().TbLeaseVector})
            if (!ds->isActive())
                ds->open();
    }
    // Reads the row the list stands on, so its value tells which contract is current.
    QString current(const char* field) {
        return dm().QbLease->fieldByName(QString::fromLatin1(field)).AsString();
    }
};
