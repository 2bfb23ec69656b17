// The batch print's visits in a list longer than the rows a list holds at
// once: each marked parcel is printed with its own detail rows, and the list
// comes back to its parcel, holder and grids on every way out.
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportPrepared.h"
#include "register/printing/RegisterPrinting.h"
#include "register/tests/RegisterFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const char* kTemplate = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<report name="Візити" fontName="DejaVu Sans" fontSize="9">
  <page size="A5">
    <band type="reportTitle" name="Title" height="6">
      <memo name="Ikn" x="0" y="0" width="120" height="6">[dm1.QbObject."IKN"]</memo>
    </band>
    <band type="masterData" name="Holders" dataset="dm1.TbUser" height="6">
      <memo name="Holder" x="0" y="0" width="120" height="6">власник [dm1.TbUser."ID_People"]</memo>
    </band>
  </page>
</report>)XML";

// Each report's texts as one line; Print throws at the report numbered failAt.
struct Lines : RegisterPrinting::BatchOutput {
    QStringList printed;
    int failAt = -1;
    bool ChoosePrinter() override { return true; }
    void Print(const PreparedReport& report) override {
        if (int(printed.size()) == failAt)
            throw VlmError(QStringLiteral("Принтер недоступний"));
        QStringList texts;
        for (const PreparedPage& page : report.pages)
            for (const PreparedItem& item : page.items)
                if (!item.text.isEmpty())
                    texts << item.text;
        printed << texts.join(QLatin1Char(' '));
    }
    void ProgressBegin(int) override {}
    void ProgressStep() override {}
    void ProgressEnd() override {}
};

QString iknOf(int i) {
    return QStringLiteral("4610100000:01:%1:0001").arg(i, 3, 10, QLatin1Char('0'));
}
} // namespace

VLM_BOTH_BACKENDS(BatchVisits, FarMarkedParcelsPrintWithTheirHoldersAndTheListComesBack, DbKind kind) {
    // More parcels than the list holds on opening; the marked ones far apart,
    // two of them side by side, the last at the end of the list.
    constexpr int kParcels = 260;
    const QList<int> marked{10, 230, 231, 259};
    RegisterDb db(kind);
    db.m.conn().database().transaction();
    for (int i = 0; i < kParcels; ++i)
        db.addParcel(iknOf(i), 0);
    for (const int i : marked) {
        db.m.run("Update Object Set Ok = 'ю' Where ID_Object = ?", {db.parcels[i]});
        db.addHolder(db.parcels[i], QVariant(), 5000 + i);
        db.addHolder(db.parcels[i], QVariant(), 6000 + i);
    }
    const int start = db.parcels[120];
    db.addHolder(start, QVariant(), 7000);
    db.addHolder(start, QVariant(), 7001);
    ASSERT_TRUE(db.m.conn().database().commit());
    db.start();
    Dataset& list = *db.dm().QbObject;
    Dataset& holders = *db.dm().TbUser;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Візити.frf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTemplate);
    }

    const struct {
        const char* name;
        int failAt;          // report whose printing fails; -1: none
        QList<int> expected; // parcels printed
    } cases[] = {
        {"whole batch", -1, marked},
        {"printer failing on the third", 2, {10, 230}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(list.locate("ID_Object", start));
        ASSERT_TRUE(holders.locate("ID_People", 7001));
        const QVariant holder = holders.fieldByName("ID_User").Value();
        Lines out;
        out.failAt = c.failAt;
        QList<int> visited;
        auto visit = [&](int parcel) {
            EXPECT_EQ(list.fieldByName("ID_Object").AsInteger(), parcel);
            visited << parcel;
        };
        if (c.failAt < 0)
            EXPECT_EQ(RegisterPrinting::PrintMarked(file, out, visit), int(marked.size()));
        else
            EXPECT_THROW(RegisterPrinting::PrintMarked(file, out, visit), VlmError);
        QStringList expected;
        for (const int i : c.expected)
            expected << QStringLiteral("%1 власник %2 власник %3").arg(iknOf(i)).arg(5000 + i).arg(6000 + i);
        EXPECT_EQ(out.printed, expected);
        EXPECT_EQ(visited.size(), c.failAt < 0 ? marked.size() : c.failAt + 1);

        // Back on the parcel and holder, grids following again, the list
        // moving on from there in its order.
        EXPECT_FALSE(list.controlsDisabled());
        EXPECT_EQ(list.fieldByName("ID_Object").AsInteger(), start);
        EXPECT_EQ(holders.fieldByName("ID_User").Value(), holder);
        list.next();
        EXPECT_EQ(list.fieldByName("IKN").AsString(), iknOf(121));
        list.prior();
        list.prior();
        EXPECT_EQ(list.fieldByName("IKN").AsString(), iknOf(119));
    }
}
