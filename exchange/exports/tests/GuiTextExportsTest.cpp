// The text exports on the user's main road: the save dialog with the
// command's filter, then the marked parcels the list shows in the file.
#include "exchange/exports/TextExportsUi.h"
#include "exchange/tests/MarkedRegister.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/CodePage.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = CodePage::fromCp1251(f.readAll());
    text.chop(2);
    return text.split(u("\r\n"));
}
} // namespace

TEST(GuiTextExports, DialogThenTheMarkedParcels) {
    MarkedRegister r;
    ScriptedModalRunner& modal = r.modal;
    QTemporaryDir& dir = r.dir;
    Dataset* q = DM1->QbObject;
    const int current = q->fieldByName(u("ID_Object")).AsInteger();

    // Cancelled: nothing is written, the help topic is back to 0.
    const QString path = dir.filePath(u("Ділянки.txt"));
    modal.expect(u("SaveDialog1"), [](QDialog*) { return int(QDialog::Rejected); });
    TextExportsUi::ExportArcViewStandard();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(TStart::SaveDialog1().HelpContext, 0);

    int help = -1;
    QString filter;
    modal.expect(u("SaveDialog1"), [&](QDialog* d) {
        help = TStart::SaveDialog1().HelpContext;
        filter = TStart::SaveDialog1().Filter;
        static_cast<QFileDialog*>(d)->selectFile(path);
        return int(QDialog::Accepted);
    });
    TextExportsUi::ExportHoldersByParcel();
    EXPECT_EQ(help, 20);
    EXPECT_EQ(filter, u("Экспорт cписка собственников по участкам (*.txt)|*.txt"));
    EXPECT_EQ(TStart::SaveDialog1().HelpContext, 0);
    EXPECT_EQ(fileLines(path).size(), 1); // the header; no parcel has holders

    modal.expect(u("SaveDialog1"), [&](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(path);
        return int(QDialog::Accepted);
    });
    TextExportsUi::ExportArcViewStandard();
    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 10); // two marked parcels of five vertices
    EXPECT_TRUE(lines[0].contains(u(" # вул. Садова, 1 # "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[9].contains(u(" # пров. Тихий, 3 # "))) << lines[9].toStdString();
    EXPECT_EQ(q->fieldByName(u("ID_Object")).AsInteger(), current);
    EXPECT_TRUE(modal.unexpected().isEmpty());
}
