#pragma once
// The connection and working modules on a fresh database with a few parcels,
// holders and contours (register/tests/ActiveMain.h puts the register's logic
// on top).
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/tests/ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "shell/Settings.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"

#include <QAction>
#include <QHash>
#include <memory>

// The main frame's window items, as plain actions.
struct FakeFrameItems {
    QHash<QString, QAction*> items;
    FakeFrameItems() {
        for (const char* n :
             {"wOrder", "wCertificate", "wObject", "wBuilding", "wTechDoc", "wGosAkt", "wLease", "wBookReg",
              "wRegCard", "wMap", "tbOrder", "tbObject", "tbBuilding", "tbGosAkt", "tbRegCard", "tbMap"})
            items.insert(QString::fromLatin1(n), new QAction(QString::fromLatin1(n)));
        ShellLinks::SetMainFrameItems([this](const QString& n) { return items.value(n); });
    }
    ~FakeFrameItems() {
        ShellLinks::SetMainFrameItems(nullptr);
        qDeleteAll(items);
    }
    bool on(const char* n) const { return items.value(QString::fromLatin1(n))->isEnabled(); }
};

struct RegisterDb {
    Modules m;
    RegisterBuilder build{m.conn()};
    // The keys of the parcels made by addParcel, in order.
    QList<int> parcels;

    // rights: null for the seeded logins as they are; else the login gets a
    // role with exactly these rights. prepare as for Modules.
    explicit RegisterDb(DbKind kind, const std::optional<QList<int>>& rights = std::nullopt,
                        const std::function<void(Modules&)>& prepare = {})
        : m(kind, QStringLiteral("sa"), prepare) {
        Settings::Reset();
        if (rights) {
            m.forgetSeededLogins();
            m.grant(m.login(), 1, *rights);
        }
    }
    ~RegisterDb() { Settings::Reset(); }

    int addParcel(const QString& ikn, int state, const QString& address = QString()) {
        const int id = build.parcel({.IKN = ikn,
                                     .Address = address.isEmpty() ? QStringLiteral("вул. ") + ikn : address,
                                     .ID_State = state});
        parcels << id;
        return id;
    }
    void addHolder(int parcel, const QVariant& typeOwner = QVariant(), const QVariant& people = QVariant(),
                   const QVariant& firm = QVariant()) {
        build.holder({.ID_Object = parcel,
                      .ID_TypeOwner = typeOwner,
                      .ID_People = people,
                      .ID_Firm = firm,
                      .DateFirst = QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    }
    // The parcel's contour number 1 with its points numbered as typed.
    int addContour(int parcel, const QList<QPointF>& points) {
        return build.contour({.ID_Object = parcel, .Number = 1}, points);
    }
    void start() { m.startWorking(); }
    // The register started with the parcel current; whether it was found.
    bool startOn(int parcel) {
        start();
        if (!dm().QbObject->isActive())
            dm().QbObject->open();
        return dm().QbObject->locate(QStringLiteral("ID_Object"), parcel);
    }
    // The first column of the statement's first row, as a number.
    int count(const QString& sql, const QVariantList& binds = {}) const {
        return m.value(sql, binds).toInt();
    }
    TDM1& dm() { return *m.dm1; }
};

inline QStringList columnOf(Dataset& ds, const char* field) {
    QStringList r;
    const int keep = ds.recNo();
    for (ds.first(); !ds.eof(); ds.next())
        r << ds.fieldByName(QString::fromLatin1(field)).AsString();
    if (keep > 0)
        ds.setRecNo(keep);
    return r;
}
