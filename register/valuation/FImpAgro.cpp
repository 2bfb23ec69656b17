/*
 * Lets the user pick a farm, a workbook and a sheet, and hands these to the import while a
 * progress bar follows the rows. One window is reused for the whole run, so each showing first
 * derives the farm again from the current parcel and only then enters the modal loop. The farm
 * button can replace that farm, the file button fills the path, and the import button reads
 * whatever the fields hold at that moment. CurrentKsp is the farm that counts; the read-only farm
 * field merely displays its name.
 */
#include "register/valuation/FImpAgro.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/valuation/ImpAgroLogic.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// QPointer turns null by itself when the window is destroyed, so instance() would then build a new
// one instead of returning a dangling pointer.
QPointer<TImpAgro> g_window;
} // namespace

TImpAgro* TImpAgro::instance() {
    if (!g_window)
        g_window = new TImpAgro;
    return g_window;
}

// FormShow() has to run before exec() because the window outlives each showing and would otherwise
// still hold the farm chosen last time. The file and sheet fields are not reset, so they keep
// their text between showings.
void TImpAgro::Show() {
    TImpAgro* w = instance();
    w->FormShow();
    Modal::exec(w);
}

TImpAgro::TImpAgro(QWidget* parent) : QDialog(parent) {
    setObjectName(u"ImpAgro"_s);
    setWindowTitle(u"Импорт коэффициентов и баллов бонитета для агрогрупп"_s);
    auto* layout = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    auto* form = new QFormLayout;
    // Builds one labelled line and stores the new edit through the reference, so the member is set
    // when the lambda returns. A null `button` means a line without one; buttonName and hint are
    // then not read and may be null too.
    auto row = [&](const char* label, QLineEdit*& edit, const char* editName, QPushButton** button,
                   const char* buttonName, const char* hint) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        auto* line = new QHBoxLayout;
        line->addWidget(edit, 1);
        if (button) {
            *button = new QPushButton(u"..."_s, this);
            (*button)->setObjectName(QString::fromLatin1(buttonName));
            (*button)->setToolTip(QString::fromUtf8(hint));
            (*button)->setAutoDefault(false);
            line->addWidget(*button);
        }
        form->addRow(QString::fromUtf8(label), line);
    };
    row("Хозяйство", EditKSP, "EditKSP", &sbSelectKsp, "sbSelectKsp", "Выбор хозяйства");
    EditKSP->setReadOnly(true);
    row("Наименование файла *.Xls", Edit1, "Edit1", &SpeedButton4, "SpeedButton4", "Выбор Xls файла");
    row("Наменование листа", Edit2, "Edit2", nullptr, nullptr, nullptr);
    Edit2->setText(u"Лист1"_s);
    layout->addLayout(form);
    SpeedButton2 = new QPushButton(u"Импортировать"_s, this);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    SpeedButton3 = new QPushButton(u"Отменить"_s, this);
    SpeedButton3->setObjectName(u"SpeedButton3"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {SpeedButton2, SpeedButton3}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text
        // field would press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->showMessage(
        u"Поле: 1 - агрогруппа; 2 - коэф.; 3 - балл бонитета; 4 - диф. доход; 5 - угодья (0 "
        "-пашня, 1-пастбище, 2-луг, 3-сад)"_s);
    layout->addWidget(StatusBar1);
    connect(sbSelectKsp, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbSelectKspClick(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton4Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { reject(); });
}

// Starts from "no farm" and fills it in only when the current parcel leads to one, so each early
// exit leaves CurrentKsp at 0 and the field blank.
void TImpAgro::FormShow() {
    CurrentKsp = 0;
    EditKSP->clear();
    CommandGuard::run([this] {
        Dataset* parcel = DM1 ? DM1->QbObject : nullptr;
        if (!parcel || !parcel->isActive() || parcel->isEmpty())
            return;
        const int ksp = parcel->fieldByName(u"ID_KSP"_s).AsInteger();
        DM2->LocateKoatuu(parcel->fieldByName(u"IKN"_s).AsString(), ksp);
        Dataset* farms = DM2->TbKsp;
        // The position left by LocateKoatuu() is not taken on trust: the farm is accepted only if
        // the record TbKsp now stands on has the parcel's own ID_KSP. Otherwise the name of
        // another farm could be shown.
        if (ksp > 0 && farms->isActive() && !farms->isEmpty() &&
            farms->fieldByName(u"ID_Ksp"_s).AsInteger() == ksp) {
            CurrentKsp = ksp;
            EditKSP->setText(farms->fieldByName(u"Name"_s).AsString());
        }
    });
}

// Offers the current parcel's code and farm as the starting point, or an empty code and 0 without
// a parcel. A result of 0 or less keeps the earlier choice; otherwise the name is read from the
// record TbKsp stands on after the pick.
void TImpAgro::sbSelectKspClick() {
    Dataset* parcel = DM1->QbObject;
    const bool onParcel = parcel && parcel->isActive() && !parcel->isEmpty();
    const int ksp = DM2->PickKsp(onParcel ? parcel->fieldByName(u"IKN"_s).AsString() : QString(),
                                 onParcel ? parcel->fieldByName(u"ID_KSP"_s).AsInteger() : 0);
    if (ksp <= 0)
        return;
    CurrentKsp = ksp;
    EditKSP->setText(DM2->TbKsp->fieldByName(u"Name"_s).AsString());
}

void TImpAgro::SpeedButton4Click() {
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.Filter = u"Файлы *.Xls|*.Xls|Файлы *.Xlsx|*.Xlsx"_s;
    dialog.DefaultExt = u"Xls"_s;
    dialog.InitialDir = u"."_s;
    if (dialog.Execute())
        Edit1->setText(dialog.FileName);
}

void TImpAgro::SpeedButton2Click() {
    // An error keeps the window open with nothing changed.
    CommandGuard::Cleanup reset([this] { ProgressBar1->setValue(0); });
    // The bar's range ends at 1000 and QProgressBar ignores values beyond it, so the row is
    // capped: row 250 shows as 250, row 1500 as 1000.
    ImpAgroLogic::Import(CurrentKsp, Edit1->text(), Edit2->text(),
                         [this](int row) { ProgressBar1->setValue(std::min(row, 1000)); });
    ProgressBar1->setValue(0);
    accept();
}
