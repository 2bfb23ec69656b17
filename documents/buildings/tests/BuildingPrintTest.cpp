// "Печать по отмеченным" of the real-estate register: the marked buildings
// of the list, in its order, printed as one job; on every way out the
// progress closes and the list returns to the building that was current.
#include "data/Data4.h"
#include "data/tests/ModulesFixture.h"
#include "documents/buildings/BuildingCommands.h"
#include "documents/buildings/BuildingLogic.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/ReportRunner.h"
#include "testsupport/RegisterBuilder.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Pages go to one PDF file; the numbers of the buildings printed and the
// progress calls are kept; a building may be made to fail.
struct ToPdf : RegisterPrinting::BatchOutput {
    QPdfWriter writer;
    RegisterPrinting::PagedOutput paged{writer};
    QStringList printed, progress;
    QString failOn;
    explicit ToPdf(const QString& file) : writer(file) {}
    bool ChoosePrinter() override { return true; }
    void Print(const PreparedReport& report) override {
        const QString ikn = DM4->QbBuilding->fieldByName(QStringLiteral("ID_IKN")).AsString();
        if (ikn == failOn)
            throw VlmError(QStringLiteral("Принтер не відповідає"));
        printed << ikn;
        paged.Print(report);
    }
    void ProgressBegin(int maximum) override { progress << QStringLiteral("begin %1").arg(maximum); }
    void ProgressStep() override { progress << QStringLiteral("step"); }
    void ProgressEnd() override { progress << QStringLiteral("end"); }
};
} // namespace

VLM_BOTH_BACKENDS(BuildingPrint, MarkedBuildingsAsOneJob, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    RegisterBuilder build(m.conn());
    for (const char* ikn : {"11", "12", "13", "14", "15", "21"})
        build.insert(QStringLiteral("Building"),
                     {QStringLiteral("ID_IKN"), QStringLiteral("Address"), QStringLiteral("Ok")},
                     {QString::fromLatin1(ikn), u("вул. Лісова"),
                      QString::fromLatin1(ikn) == QLatin1String("12") ? QVariant() : QVariant(u("ю"))},
                     QStringLiteral("ID_Building"));
    TDM4 dm4;
    DM4 = &dm4;
    dm4.Create();
    // The list shows the numbers beginning with "1", the address order.
    Buildings::Rebuild(QStringLiteral("1"), QStringLiteral("sbSortCode"));
    Dataset& list = *dm4.QbBuilding;
    ASSERT_TRUE(list.locate(QStringLiteral("ID_IKN"), QStringLiteral("14")));
    const QString file = TReportRunner::TemplateFile(Buildings::RegCardTemplate());
    ASSERT_FALSE(file.isEmpty());
    QTemporaryDir out;
    {
        ToPdf batch(out.filePath(QStringLiteral("all.pdf")));
        EXPECT_EQ(BuildingCommands::PrintMarked(file, batch), 4);
        EXPECT_EQ(batch.printed, (QStringList{"11", "13", "14", "15"}));
        EXPECT_EQ(batch.progress.first(), QStringLiteral("begin 4"));
        EXPECT_EQ(batch.progress.last(), QStringLiteral("end"));
        EXPECT_GE(batch.paged.Pages(), 4);
    }
    EXPECT_GT(QFileInfo(out.filePath(QStringLiteral("all.pdf"))).size(), 0);
    EXPECT_EQ(list.fieldByName(QStringLiteral("ID_IKN")).AsString(), QStringLiteral("14"));

    // An error on the second building ends the run: the progress closes and
    // the list is back on the building that was current.
    ASSERT_TRUE(list.locate(QStringLiteral("ID_IKN"), QStringLiteral("15")));
    {
        ToPdf batch(out.filePath(QStringLiteral("broken.pdf")));
        batch.failOn = QStringLiteral("13");
        EXPECT_THROW(BuildingCommands::PrintMarked(file, batch), VlmError);
        EXPECT_EQ(batch.printed, QStringList{"11"});
        EXPECT_EQ(batch.progress.last(), QStringLiteral("end"));
    }
    EXPECT_EQ(list.fieldByName(QStringLiteral("ID_IKN")).AsString(), QStringLiteral("15"));

    // A stop asked for after the first building.
    {
        ToPdf batch(out.filePath(QStringLiteral("stopped.pdf")));
        EXPECT_EQ(BuildingCommands::PrintMarked(file, batch, [] { return true; }), 1);
        EXPECT_EQ(batch.progress.last(), QStringLiteral("end"));
    }
    DM4 = nullptr;
}
