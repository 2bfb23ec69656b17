// The exports' windows on the user's main road: the kind, the file, the
// marked parcels the list shows; the holders' list typed into its window.
#include "common/ShapeFile.h"
#include "data/tests/ModulesFixture.h"
#include "exchange/gis/DmfUi.h"
#include "exchange/gis/FExpToDbf.h"
#include "exchange/gis/FSelExport.h"
#include "exchange/gis/ShapeImportUi.h"
#include "exchange/tests/MarkedRegister.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/DbaseTable.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// Literals here are Cyrillic and the source is UTF-8, so each one is decoded explicitly before it
// is compared with text from the program.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

using Register = MarkedRegister;
} // namespace

// The same click runs twice, first closed at the choice of kind and then carried through to a
// file. No file window is scripted for the first run, so one opened there would count against the
// unexpected() check at the end.
TEST(GuiSelExport, KindThenFileThenTheMarkedParcels) {
    Register r;
    // Closed without a choice: no file is asked for.
    r.modal.expect(u("SelExport"), [](QDialog*) { return int(QDialog::Rejected); });
    TSelExport::ArcGISShp2Click();
    // The choice is read from the form's Hint after the window has closed, so the click has to
    // leave the SelExport object alive. That is also why the test deletes it itself.
    EXPECT_EQ(SelExport->Hint, u("Cancel"));

    const QString chosen = r.dir.filePath(u("Ділянки.shp"));
    r.modal.expect(u("SelExport"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Экспорт в ArcView"));
        // The button sets the dialog's result from inside the script, and that code is handed back
        // as the answer of the modal run.
        static_cast<TSelExport*>(d)->SpeedButton1->click();
        return d->result();
    });
    // Starts at -1 so that a script that never ran cannot pass for the context 20 checked below.
    int help = -1;
    r.modal.expect(u("SaveDialog1"), [&](QDialog* d) {
        help = TStart::SaveDialog1().HelpContext;
        static_cast<QFileDialog*>(d)->selectFile(chosen);
        return int(QDialog::Accepted);
    });
    r.prompt.expect(u("Записано записей: 2 в ") + QDir::toNativeSeparators(chosen));
    // The export needs the data of every marked parcel, yet the user's current row in QbObject has
    // to be the same one afterwards.
    const int current = DM1->QbObject->fieldByName(u("ID_Object")).AsInteger();
    TSelExport::ArcGISShp2Click();
    EXPECT_EQ(r.prompt.pending(), 0);
    EXPECT_EQ(SelExport->Hint, u("Land"));
    EXPECT_EQ(help, 20);
    // The dialog's settings outlive the window, so the context 20 must be back at 0 once the file
    // is chosen.
    EXPECT_EQ(TStart::SaveDialog1().HelpContext, 0);
    EXPECT_EQ(ShapeFile::ReadIndex(r.dir.filePath(u("Ділянки.shx"))).size(), 2);
    EXPECT_EQ(DbaseTable::Read(r.dir.filePath(u("Ділянки.dbf"))).Records.size(), 2);
    EXPECT_EQ(DM1->QbObject->fieldByName(u("ID_Object")).AsInteger(), current);
    EXPECT_TRUE(r.modal.unexpected().isEmpty());
    delete SelExport;
}

TEST(GuiExportToDbf, TypedNameGetsItsSuffixAndTheFilterStays) {
    Register r;
    DM1->QbObject->setFilter(u("Address Like 'вул.%'"));
    DM1->QbObject->setFiltered(true);
    QDir(r.dir.path()).mkpath(u("DBdata"));
    r.modal.expect(u("ExportToDbf"), [&](QDialog* d) {
        auto* w = static_cast<TExportToDbf*>(d);
        // The leading space and the missing suffix are both deliberate: the text is trimmed and
        // given ".DBF", and the edit itself shows the corrected name.
        w->Edit1->setText(u(" ") + r.dir.filePath(u("DBdata/list")));
        w->SpeedButton2->click();
        return d->result();
    });
    TExportToDbf::DBFc1Click();
    EXPECT_EQ(ExportToDbf->Edit1->text(), r.dir.filePath(u("DBdata/list.DBF")));
    const DbaseTable t = DbaseTable::Read(r.dir.filePath(u("DBdata/list.DBF")));
    // Stops the test on a wrong count, because the next line indexes the first record.
    ASSERT_EQ(t.Records.size(), 1);
    EXPECT_EQ(t.Records[0][0], u("вул. Садова, 1"));
    EXPECT_EQ(DM1->QbObject->filter(), u("Address Like 'вул.%'"));
    EXPECT_TRUE(DM1->QbObject->filtered());
    EXPECT_TRUE(r.modal.unexpected().isEmpty());
    delete ExportToDbf;
}

TEST(GuiShapeImport, ChosenFileBecomesParcels) {
    Register r;
    DM1->SeeAllParcels = true;
    // Counted before the import because the register may already hold parcels. Two records of the
    // file add a row each, and the one without a figure adds none.
    const int before = r.m.value(u("Select Count(*) From Object")).toInt();
    int help = -1;
    r.modal.expect(u("OpenDialog1"), [&](QDialog* d) {
        help = TStart::OpenDialog1().HelpContext;
        static_cast<QFileDialog*>(d)->selectFile(QStringLiteral(VLM_TEST_DATA "/import/polygons.shp"));
        return int(QDialog::Accepted);
    });
    r.prompt.expect(u("Создано участков: 2. Пропущено записей без фигуры: 1"));
    ShapeImportUi::ArcGISShp1Click();
    EXPECT_EQ(help, 19);
    EXPECT_EQ(r.m.value(u("Select Count(*) From Object")).toInt(), before + 2);
    EXPECT_EQ(DM1->QbObject->fieldByName(u("Address")).AsString(), u("пров. Тихий"));
    EXPECT_TRUE(r.modal.unexpected().isEmpty());
}

TEST(GuiDmfImport, ChosenFileBecomesOneParcel) {
    Register r;
    DM1->SeeAllParcels = true;
    const int before = r.m.value(u("Select Count(*) From Object")).toInt();
    int help = -1;
    r.modal.expect(u("OpenDialog1"), [&](QDialog* d) {
        help = TStart::OpenDialog1().HelpContext;
        static_cast<QFileDialog*>(d)->selectFile(QStringLiteral(VLM_TEST_DATA "/dmf/packed.dmf"));
        return int(QDialog::Accepted);
    });
    r.prompt.expect(u("Пропущено точек с X и Y не больше 0: 2"));
    DmfUi::DigitalDmf1Click();
    EXPECT_EQ(help, 19);
    EXPECT_EQ(TStart::OpenDialog1().HelpContext, 0);
    EXPECT_EQ(r.m.value(u("Select Count(*) From Object")).toInt(), before + 1);
    // The new parcel's address is the name of the chosen file, which lets the query single it out.
    EXPECT_EQ(r.m.value(u("Select Count(*) From Object Where Address = 'packed.dmf'")).toInt(), 1);
    // Unpacking must not leave a working copy beside the source file.
    EXPECT_FALSE(QFile::exists(QStringLiteral(VLM_TEST_DATA "/dmf/packed_tmp.dmf")));
    EXPECT_TRUE(r.modal.unexpected().isEmpty());

    // A stream that does not inflate stores nothing; a missing file is ignored.
    const int land = r.m.value(u("Select Count(*) From Land")).toInt();
    try {
        DmfUi::ImportDmfFile(QStringLiteral(VLM_TEST_DATA "/dmf/truncated.dmf"));
        // Reached only when nothing was thrown. The call is caught by hand so that the message
        // text can be compared too.
        ADD_FAILURE() << "no message";
    } catch (const VlmError& e) {
        EXPECT_EQ(e.message(), u("Ошибка при распаковке файла !"));
    }
    DmfUi::ImportDmfFile(QStringLiteral(VLM_TEST_DATA "/dmf/none.dmf"));
    EXPECT_EQ(r.m.value(u("Select Count(*) From Object")).toInt(), before + 1);
    EXPECT_EQ(r.m.value(u("Select Count(*) From Land")).toInt(), land);
}
