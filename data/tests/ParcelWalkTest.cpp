#include "ModulesFixture.h"

#include "platform/dataset/Dataset.h"

#include <QSet>

namespace {
constexpr int kParcels = 40000;

// Parcels whose addresses repeat every hundred rows; every third one is in
// state 1.
void addManyParcels(const Modules& m) {
    m.run(QStringLiteral("With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < %1) "
                         "Insert Into Object (IKN, Address, ID_State) "
                         "Select 'K' || Cast(i As VarChar(10)), 'вул. ' || Cast(i % 100 As VarChar(10)), "
                         "Case When i % 3 = 0 Then 1 Else 0 End From n")
              .arg(kParcels));
}

// Walks the parcel query from first to last; the keys seen and how often.
std::pair<int, QSet<int>> walk(Dataset& ds) {
    int rows = 0;
    QSet<int> keys;
    for (ds.first(); !ds.eof(); ds.next()) {
        ++rows;
        keys.insert(ds.fieldByName("ID_Object").AsInteger());
    }
    return {rows, keys};
}
} // namespace

// The register's parcel list, sorted by a column full of ties or by an
// expression, shows every parcel exactly once, wrapped by the state rule or
// not.
VLM_BOTH_BACKENDS(ParcelWalk, EveryParcelOnceWhateverTheOrder, DbKind kind) {
    const char* orders[] = {
        "Select * From Object Order By Address",
        "Select * From Object Order By Address Desc, IKN",
        "Select * From Object Order By Upper(Address)",
    };
    for (bool allStates : {true, false}) {
        Modules m(kind, "clerk");
        m.forgetSeededLogins();
        m.grant(m.login(), 1, allStates ? QList<int>{51} : QList<int>{22});
        addManyParcels(m);
        m.startWorking();
        // The walk is about the parcel list itself: its details stay closed.
        for (Dataset* detail : m.dm1->QbObject->details())
            detail->close();
        const int expected = allStates ? kParcels : kParcels - kParcels / 3;
        for (const char* sql : orders) {
            Dataset& ds = *m.dm1->QbObject;
            ds.close();
            ds.setSql(QString::fromLatin1(sql));
            ds.open();
            const auto [rows, keys] = walk(ds);
            EXPECT_EQ(rows, expected) << sql << (allStates ? "" : " (state 0 only)");
            EXPECT_EQ(keys.size(), expected) << sql << (allStates ? "" : " (state 0 only)");
        }
    }
}
