#pragma once
// The working data module over a few parcels, for the export driver's and
// the export window's tests.
#include "data/tests/ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/RegisterBuilder.h"

#include <QDir>

namespace in4test {

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct Parcel {
    const char* ikn;
    bool marked;
    const char* address;
};

// The parcels in key order, each with two holders; the list shows them in
// that order.
inline void start(Modules& m, std::initializer_list<Parcel> parcels) {
    for (const Parcel& p : parcels) {
        const RegisterBuilder build(m.conn());
        const int id = build.parcel({.IKN = u(p.ikn),
                                     .Address = u(p.address),
                                     .ID_State = 0,
                                     .ID_Type = 0,
                                     .Area = 100,
                                     .Area_Type = 0,
                                     .Ok = p.marked ? u("ю") : QVariant()});
        for (int day : {1, 2})
            build.holder({.ID_Object = id,
                          .ID_Type = 0,
                          .NameUser = QStringLiteral("Власник %1").arg(day),
                          .DateFirst = m.conn().dialect().dateValue(QDate(2004, 1, day))});
    }
    m.startWorking();
    Dataset* q = DM1->QbObject;
    q->close();
    q->setSql(u("Select * From Object Order By ID_Object"));
    q->open();
}

inline QStringList files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The list's current parcel and holder, filter and switch.
struct Position {
    int parcel, holder;
    QString filter;
    bool filtered;
    bool operator==(const Position&) const = default;
};
inline Position position() {
    return {DM1->QbObject->fieldByName(u("ID_Object")).AsInteger(),
            DM1->TbUser->fieldByName(u("ID_User")).AsInteger(), DM1->QbObject->filter(),
            DM1->QbObject->filtered()};
}
// The second parcel of the list and its second holder.
inline void moveToSecond() {
    DM1->QbObject->first();
    DM1->QbObject->next();
    DM1->TbUser->last();
}

} // namespace in4test
