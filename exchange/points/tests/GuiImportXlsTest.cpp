// The worksheet import window on the user's main road: the register's
// command opens it on kind 2, "Импортировать" asks for the workbook first,
// stores the sheet's vertices and closes the window.
#include "exchange/points/FImportXls.h"
#include "exchange/tests/OneMarkedParcel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEST(GuiImportXls, KindTwoStoresTheSheetsVertices) {
    OneMarkedParcel r;
    auto& [m, modal, prompt, dir, id] = r;
    const auto count = [&] {
        return m
            .value(u("Select Count(*) From Point P Join Polygon G On G.ID_Polygon = P.ID_Polygon Where "
                     "G.ID_Object = ?"),
                   {id})
            .toInt();
    };
    const int before = count();
    const QString path = QStringLiteral(VLM_TEST_DATA "/excel/vertices.xlsx");

    modal.expect(u("ImportXls"), [&](QDialog* d) {
        auto* w = static_cast<TImportXls*>(d);
        EXPECT_EQ(w->windowTitle(), u("Импорт из MS Excel"));
        EXPECT_EQ(w->PressedKind(), 2);
        EXPECT_EQ(w->Edit2->text(), u("Лист1"));
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(w->ModeButtons[k - 1]->isEnabled(), k == 2) << k;
        EXPECT_TRUE(w->CheckBox2->isChecked());
        modal.expect(u("OpenDialog1"), [&](QDialog* f) {
            static_cast<QFileDialog*>(f)->selectFile(path);
            return int(QDialog::Accepted);
        });
        w->SpeedButton1->click();
        EXPECT_EQ(w->Edit1->text(), path);
        return d->result();
    });
    TImportXls::ImportParcelCoordinates();
    EXPECT_EQ(TImportXls::instance()->result(), int(QDialog::Accepted));
    EXPECT_EQ(count(), before + 4);

    // A click on the kind's button imports the rows again at once and
    // leaves the window open; a missing sheet name does nothing.
    modal.expect(u("ImportXls"), [&](QDialog* d) {
        auto* w = static_cast<TImportXls*>(d);
        w->ModeButtons[1]->click();
        w->Edit2->setText(u("  "));
        w->SpeedButton1->click();
        return d->result();
    });
    TImportXls::ImportParcelCoordinates();
    EXPECT_EQ(count(), before + 8);
    EXPECT_TRUE(modal.unexpected().isEmpty());
    EXPECT_EQ(prompt.pending(), 0);
    delete TImportXls::instance();
}
