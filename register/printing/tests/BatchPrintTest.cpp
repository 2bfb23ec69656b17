// Printing one template for every marked parcel of the register list: the
// template and printer dialogs, copies and collation, parcels whose report
// cannot be prepared, and the parcel and holder put back.
#include "common/FGreed.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "register/main/FMain.h"
#include "register/printing/RegisterPrinting.h"
#include "register/tests/RegisterFixture.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Two pages per parcel; the second divides by the parcel's area.
void writeTemplate(const QString& file, bool collate) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(R"XML(<?xml version="1.0" encoding="UTF-8"?>
<report name="Пакет" fontName="DejaVu Sans" fontSize="9" copies="2" collate="%1">
  <page size="A5">
    <band type="reportTitle" name="A" height="6">
      <memo name="First" x="0" y="0" width="120" height="6">Перша [dm1.QbObject."IKN"]</memo>
    </band>
  </page>
  <page size="A5">
    <band type="reportTitle" name="B" height="6">
      <memo name="Second" x="0" y="0" width="120" height="6">Друга [dm1.QbObject."IKN"] [100 / dm1.QbObject."Area"]</memo>
    </band>
  </page>
</report>)XML")
                .arg(collate ? "true" : "false")
                .toUtf8());
}

QVariant current(Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).Value();
}
} // namespace

VLM_BOTH_BACKENDS(GuiBatchPrint, MarkedParcelsToOnePrinter, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RegisterDb db(kind);
    for (int i = 0; i < 10; ++i)
        db.addParcel(QStringLiteral("%1:01:001:0001").arg(1000000000 + i), 0);
    for (const int p : db.parcels) {
        db.addHolder(p);
        db.m.run("Update Object Set Area = 5 Where ID_Object = ?", {p});
    }
    // Marked: the 2nd, 5th and 9th; the 7th too, but its area is 0.
    for (const int i : {1, 4, 6, 8})
        db.m.run("Update Object Set Ok = 'ю' Where ID_Object = ?", {db.parcels[i]});
    db.m.run("Update Object Set Area = 0 Where ID_Object = ?", {db.parcels[6]});
    db.start();
    TDM1& dm = db.dm();
    auto* main = new TMain;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    QTemporaryDir out;
    QDir().mkpath(StartData().WorkPath + "/Reports");
    const QString file = StartData().WorkPath + "/Reports/Пакет.frf";
    const QString pdf = out.filePath("batch.pdf");
    auto chooseTemplate = [&](const QString& chosen) {
        modal.expect("OpenDialog1", [chosen](QDialog* d) {
            EXPECT_EQ(QDir::cleanPath(static_cast<QFileDialog*>(d)->directory().path()),
                      QDir::cleanPath(StartData().WorkPath + "/Reports"));
            static_cast<QFileDialog*>(d)->selectFile(chosen);
            return int(QDialog::Accepted);
        });
    };
    auto choosePrinter = [&](bool accept) {
        modal.expect("PrintDialog1", [&pdf, accept](QDialog* d) {
            QPrinter* printer = qobject_cast<QPrintDialog*>(d)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
    };
    auto ikn = [&](int i) { return QStringLiteral("%1:01:001:0001").arg(1000000000 + i); };
    const int start = db.parcels[3];
    ASSERT_TRUE(dm.QbObject->locate("ID_Object", start));
    const QVariant holder = current(dm.TbUser, "ID_User");
    ASSERT_FALSE(holder.isNull());
    ReportRunner().frReport().removeVariable("WmfWidth");
    ReportRunner().frReport().removeVariable("WmfHeight");
    ReportRunner().SetReportVariable("LinesColor", true);

    // Marked parcels only, in the list's order, with the template's copies
    // and collation; the parcel whose report fails is skipped and its fault told.
    const struct {
        bool collate;
        QStringList order; // page of each sheet, for the parcels in turn
    } cases[] = {
        {true, {"Перша", "Друга", "Перша", "Друга"}},
        {false, {"Перша", "Перша", "Друга", "Друга"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collate);
        writeTemplate(file, c.collate);
        QFile::remove(pdf);
        chooseTemplate(file);
        choosePrinter(true);
        prompt.expect(QStringLiteral("Деление на ноль"));
        main->Item("nReportPrint")->trigger();
        EXPECT_EQ(prompt.pending(), 0);
        QStringList expected;
        for (const int i : {1, 4, 8})
            for (const QString& page : c.order)
                expected << page + " " + ikn(i) + (page == "Друга" ? " 20" : "");
        EXPECT_EQ(pdfPages(pdftotext, pdf), expected);
        EXPECT_EQ(current(dm.QbObject, "ID_Object").toInt(), start);
        EXPECT_EQ(current(dm.TbUser, "ID_User"), holder);
        EXPECT_FALSE(TGreed::instance()->isVisible());
    }
    // Without the drawing editor: no colour lines, no picture size.
    EXPECT_EQ(ReportRunner().frReport().variable("LinesColor"), QVariant(false));
    EXPECT_FALSE(ReportRunner().frReport().hasVariable("WmfWidth"));
    EXPECT_FALSE(ReportRunner().frReport().hasVariable("WmfHeight"));

    // The printer dialog cancelled, a file that does not exist, no marked
    // parcel: nothing is printed and the parcel stays.
    QFile::remove(pdf);
    chooseTemplate(file);
    choosePrinter(false);
    main->Item("nReportPrint")->trigger();
    chooseTemplate(StartData().WorkPath + "/Reports/Немає.frf");
    main->Item("nReportPrint")->trigger();
    db.m.run("Update Object Set Ok = NULL");
    dm.QbObject->refresh();
    chooseTemplate(file);
    choosePrinter(true);
    main->Item("nReportPrint")->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(current(dm.QbObject, "ID_Object").toInt(), start);
    EXPECT_FALSE(TGreed::instance()->isVisible());
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(modal.unexpected().isEmpty());
    delete main;
}

VLM_BOTH_BACKENDS(BatchPrint, MarkedKeysFollowTheListAndItsFilter, DbKind kind) {
    RegisterDb db(kind);
    for (int i = 0; i < 6; ++i)
        db.addParcel(QStringLiteral("%1:01:001:0001").arg(2000000000 - i), 0);
    for (const int i : {0, 2, 3, 5})
        db.m.run("Update Object Set Ok = 'ю' Where ID_Object = ?", {db.parcels[i]});
    db.m.run("Update Object Set Area = 1 Where ID_Object = ?", {db.parcels[2]});
    db.start();
    Dataset& q = *db.dm().QbObject;
    // By cadastral number, which runs against the keys here; the same
    // whether the marked keys are looked up or taken by their mark.
    for (const int keysAtOnce : {1000, 3})
        EXPECT_EQ(RegisterPrinting::MarkedShownKeys(q, keysAtOnce),
                  (QList<int>{db.parcels[5], db.parcels[3], db.parcels[2], db.parcels[0]}));
    q.setFilter("Area = 1");
    q.setFiltered(true);
    EXPECT_EQ(RegisterPrinting::MarkedShownKeys(q), (QList<int>{db.parcels[2]}));
    q.setFiltered(false);
    // Parcels the list's text does not show are left out.
    q.close();
    q.setSql("Select * From Object Where Area Is Null Order By IKN");
    q.open();
    for (const int keysAtOnce : {1000, 3})
        EXPECT_EQ(RegisterPrinting::MarkedShownKeys(q, keysAtOnce),
                  (QList<int>{db.parcels[5], db.parcels[3], db.parcels[0]}));
}
