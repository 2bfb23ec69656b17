/*
 * Builds the dialog that narrows the parcel list by sheet number, address or mark, and hands the
 * choice on. The constructor lays out the check boxes with their text fields, and the filter
 * button gathers their state into one RecordFilter::Choice. RecordFilter::Apply then works on the
 * shared parcel dataset of DM1, so the dialog keeps no filter state besides its own widgets.
 */
#include "register/finding/FFilterObject.h"

#include "data/Data1.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/finding/RecordFilter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFilterObject::TFilterObject(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FilterObject"));
    setWindowTitle(QStringLiteral("Выбор фильтра записей"));
    auto* grid = new QGridLayout;
    // Fills the member passed by reference and appends one grid row. An empty QGridLayout already
    // reports one row, so the boxes land in rows 1, 2 and 3. A null edit gives a box without a
    // text field.
    auto row = [&](QCheckBox*& box, const char* name, const char* caption, QLineEdit** edit,
                   const char* editName) {
        box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        const int r = grid->rowCount();
        grid->addWidget(box, r, 0);
        if (edit) {
            *edit = new QLineEdit(this);
            (*edit)->setObjectName(QString::fromLatin1(editName));
            grid->addWidget(*edit, r, 1);
        }
    };
    row(CheckBox10, "CheckBox10", "номеру планшета", &Edit10, "Edit10");
    row(CheckBox2, "CheckBox2", "адресу земельного участка", &Edit2, "Edit2");
    row(CheckBox8, "CheckBox8", "отмеченным участкам", nullptr, nullptr);
    SpeedButton1 = new QPushButton(QStringLiteral("Фильтровать"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Отменить"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TFilterObject::SpeedButton1Click() {
    RecordFilter::Choice c;
    c.Address = CheckBox2->isChecked();
    c.AddressText = Edit2->text();
    c.Marked = CheckBox8->isChecked();
    c.Sheet = CheckBox10->isChecked();
    c.SheetText = Edit10->text();
    // Without a data module nothing is filtered, but the dialog still closes. If Apply throws,
    // accept is not reached.
    if (DM1)
        RecordFilter::Apply(*DM1->QbObject, c);
    accept();
}
