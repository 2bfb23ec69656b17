// The ART export window on the user's main road: the variant chosen, the
// text built in the memo, the file named and written, the window closed; a
// cancelled save keeps the text and the window.
#include "exchange/surveys/FExpArt.h"
#include "exchange/tests/OneMarkedParcel.h"
#include "platform/dataset/Dataset.h"
#include "shell/FSetup.h"

#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEST(GuiExportArt, VariantThenTextThenFile) {
    OneMarkedParcel r;
    auto& [m, modal, prompt, dir, id] = r;

    // Cancelled: the text stays in the memo and the window stays open.
    modal.expect(u("ExportArt"), [&](QDialog* d) {
        auto* w = static_cast<TExportArt*>(d);
        EXPECT_EQ(w->RadioGroup1->ItemIndex(), 0);
        modal.expect(u("SaveDialog1"), [](QDialog*) { return int(QDialog::Rejected); });
        w->SpeedButton1->click();
        EXPECT_NE(w->result(), int(QDialog::Accepted));
        EXPECT_TRUE(w->Memo1->toPlainText().startsWith(u("5\n1")));
        return int(QDialog::Rejected);
    });
    TExportArt::Art1Click();

    const QString path = dir.filePath(u("ділянки.art"));
    modal.expect(u("ExportArt"), [&](QDialog* d) {
        auto* w = static_cast<TExportArt*>(d);
        w->RadioGroup1->SetItemIndex(1);
        modal.expect(u("SaveDialog1"), [&](QDialog* s) {
            static_cast<QFileDialog*>(s)->selectFile(path);
            return int(QDialog::Accepted);
        });
        w->SpeedButton1->click();
        return d->result();
    });
    TExportArt::Art1Click();
    EXPECT_EQ(ExportArt->result(), int(QDialog::Accepted));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\r\nl\r\n  1")) << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith("///\r\n"));
    EXPECT_TRUE(modal.unexpected().isEmpty());
    EXPECT_EQ(prompt.pending(), 0);
    delete ExportArt;
}
