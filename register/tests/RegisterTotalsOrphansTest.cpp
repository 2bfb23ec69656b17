// The holders' total counts the holder rows whose parcel exists: a row left
// behind by a parcel deleted outside the program is not a holder.
#include "register/tests/RegisterFixture.h"

#include <gtest/gtest.h>

namespace {

VLM_MODULES_TEST(RegisterTotalsOrphans, HoldersOfMissingParcelsAreNotCounted) {
    RegisterDb db(kind, QList<int>{});
    const int a = db.addParcel("A", 0), b = db.addParcel("B", 0);
    for (int p : {a, a, b, b + 100})
        db.addHolder(p);
    db.start();
    ActiveMain main;
    main.Create();
    main.Activate();
    EXPECT_EQ(main.StatusText[2], "Итого собственников: 3");
    db.m.run("Delete From Object Where ID_Object = ?", {a});
    main.ShowTotals();
    EXPECT_EQ(main.StatusText[2], "Итого собственников: 1");
    EXPECT_EQ(main.StatusText[3], "Итого участков: 1");
}

} // namespace
