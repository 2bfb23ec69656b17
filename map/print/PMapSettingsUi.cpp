/*
 * Lets the user edit a copy of the page settings in a modal dialog and hands it back only when it
 * is confirmed and usable. The dialog lives on the stack and owns its widgets. Values go from the
 * page into the controls and, after OK, from the controls into a copy, which replaces the page
 * once the margins leave a printable band. Cancel returns false, while margins that leave no band
 * throw.
 */
#include "map/print/PMapSettingsUi.h"

#include "map/print/PMap.h"
#include "platform/VlmError.h"
#include "platform/dialogs/ModalRunnerUi.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace PMapSettings {

bool ShowReportSettings(MapPageSettings& page, QWidget* parent) {
    QDialog d(parent);
    d.setObjectName(QStringLiteral("PageSettings"));
    d.setWindowTitle(QStringLiteral("Параметры страницы"));
    auto* form = new QFormLayout(&d);
    auto* paper = new QComboBox(&d);
    paper->setObjectName(QStringLiteral("Paper"));
    for (int code = 0; code <= MapPageSettings::CustomPaper; ++code)
        paper->addItem(MapPageSettings::PaperSizeName(code), code);
    paper->setCurrentIndex(paper->findData(page.PaperSize));
    auto mmBox = [&](const char* name, double value, double max) {
        auto* box = new QDoubleSpinBox(&d);
        box->setObjectName(QLatin1String(name));
        box->setDecimals(1);
        // The range must come before the value: a spin box clamps to its range and its default
        // maximum is 99.99, so a length of 297 would be cut.
        box->setRange(0, max);
        box->setSuffix(QStringLiteral(" mm"));
        box->setValue(value);
        return box;
    };
    auto* length = mmBox("Length", page.Length, 5000);
    auto* width = mmBox("Width", page.Width, 5000);
    auto* orientation = new QComboBox(&d);
    orientation->setObjectName(QStringLiteral("Orientation"));
    orientation->addItems({QStringLiteral("Портрет"), QStringLiteral("Альбом")});
    orientation->setCurrentIndex(page.Orientation);
    auto* left = mmBox("LeftMargin", page.LeftMargin, 500);
    auto* top = mmBox("TopMargin", page.TopMargin, 500);
    auto* right = mmBox("RightMargin", page.RightMargin, 500);
    auto* bottom = mmBox("BottomMargin", page.BottomMargin, 500);
    // Only the custom paper takes a typed size.
    auto custom = [=] {
        const bool on = paper->currentData().toInt() == MapPageSettings::CustomPaper;
        length->setEnabled(on);
        width->setEnabled(on);
    };
    QObject::connect(paper, &QComboBox::currentIndexChanged, &d, custom);
    // The signal fires on later changes only, so the opening state is set by hand.
    custom();
    form->addRow(QStringLiteral("Бумага"), paper);
    form->addRow(QStringLiteral("Длина"), length);
    form->addRow(QStringLiteral("Ширина"), width);
    form->addRow(QStringLiteral("Ориентация"), orientation);
    form->addRow(QStringLiteral("Отступ слева"), left);
    form->addRow(QStringLiteral("Отступ сверху"), top);
    form->addRow(QStringLiteral("Отступ справа"), right);
    form->addRow(QStringLiteral("Отступ снизу"), bottom);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    if (Modal::exec(&d) != QDialog::Accepted)
        return false;
    MapPageSettings next = page;
    const int code = paper->currentData().toInt();
    if (code == MapPageSettings::CustomPaper)
        next.SetCustomSize(length->value(), width->value());
    // The order matters. A typed size is already in, so the orientation applies to it; a named
    // paper follows, because its sides are laid by the orientation in force: A3 under landscape
    // becomes 420 wide and 297 long.
    next.SetOrientation(orientation->currentIndex());
    if (code != MapPageSettings::CustomPaper)
        next.SetPaperSize(code);
    next.LeftMargin = left->value();
    next.TopMargin = top->value();
    next.RightMargin = right->value();
    next.BottomMargin = bottom->value();
    // A band of no size would print nothing: the page stays as it was.
    if (next.BandWidth() <= 0 || next.BandHeight() <= 0)
        throw VlmError(QStringLiteral("Отступы не оставляют места для рисунка на странице"));
    // Paper 210 mm wide with side margins of 100 and 110 leaves a band of 0 and does not get here.
    page = next;
    return true;
}

} // namespace PMapSettings
