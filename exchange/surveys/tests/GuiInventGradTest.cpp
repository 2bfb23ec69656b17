// The In4 text of the Invent-Grad program on the user's main road: the
// marked parcels written through the save dialog and its two questions, the
// file read back through the open dialog, and the point window's
// "Участки из Инвент-Град" storing its pane and closing.
#include "exchange/points/FImpPrism.h"
#include "exchange/surveys/InventGradUi.h"
#include "exchange/tests/OneMarkedParcel.h"
#include "platform/dataset/Dataset.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QAction>
#include <QFileDialog>
#include <QPlainTextEdit>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEST(GuiInventGrad, ExportThenImportThenPane) {
    OneMarkedParcel r;
    auto& [m, modal, prompt, dir, id] = r;
    Dataset* q = DM1->QbObject;

    const QString path = dir.filePath(u("ділянки.in4"));
    modal.expect(u("SaveDialog1"), [&](QDialog* d) {
        EXPECT_EQ(TStart::SaveDialog1().HelpContext, 20);
        static_cast<QFileDialog*>(d)->selectFile(path);
        return int(QDialog::Accepted);
    });
    prompt.expect(u("Выполнять экспорт плана"), MbNo);
    prompt.expect(u("Трансформировать текст в DOS"), MbNo);
    InventGradUi::ExportInventGrad();
    ASSERT_TRUE(QFile::exists(path));

    prompt.expect(u("Конвертировать текст Dos"), MbNo);
    prompt.expect(u("для сохранения угодий"), MbYes);
    modal.expect(u("OpenDialog1"), [&](QDialog* d) {
        EXPECT_EQ(TStart::OpenDialog1().HelpContext, 19);
        static_cast<QFileDialog*>(d)->selectFile(path);
        return int(QDialog::Accepted);
    });
    InventGradUi::ImportInventGrad();
    const int copy = q->fieldByName(u("ID_Object")).AsInteger();
    ASSERT_NE(copy, id);
    EXPECT_EQ(q->fieldByName(u("Address")).AsString(), u("вул. Садова 1"));
    EXPECT_EQ(q->fieldByName(u("IKN")).AsString(), u("4810136900"));

    // The pane's text: one parcel without address, the window closed.
    modal.expect(u("ImpPrism"), [&](QDialog* d) {
        auto* w = static_cast<TImpPrism*>(d);
        w->Memo1->setPlainText(u("SR,\nAS=12,\nN=1,X=1,Y=1,\nN=2,X=2,Y=1,\nN=3,X=2,Y=2,\n"));
        w->Item(u("Dos1"))->trigger();
        return d->result();
    });
    TImpPrism::mImportPointClick();
    EXPECT_EQ(ImpPrism->result(), int(QDialog::Accepted));
    EXPECT_EQ(q->fieldByName(u("Address")).AsString(), u("Ділянка № 001"));
    EXPECT_EQ(m.value(u("Select Count(*) From Point P Join Polygon G On G.ID_Polygon = P.ID_Polygon Where "
                        "G.ID_Object = ?"),
                      {q->fieldByName(u("ID_Object")).AsInteger()})
                  .toInt(),
              4);
    EXPECT_TRUE(modal.unexpected().isEmpty());
    EXPECT_EQ(prompt.pending(), 0);
    TImpPrism::Reset();
}
