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

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
QPointer<TImpAgro> g_window;
} // namespace

TImpAgro* TImpAgro::instance() {
    if (!g_window)
        g_window = new TImpAgro;
    return g_window;
}

void TImpAgro::Show() {
    TImpAgro* w = instance();
    w->FormShow();
    Modal::exec(w);
}

TImpAgro::TImpAgro(QWidget* parent) : QDialog(parent) {
    setObjectName(S("ImpAgro"));
    setWindowTitle(S("Импорт коэффициентов и баллов бонитета для агрогрупп"));
    auto* layout = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(S("ProgressBar1"));
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    auto* form = new QFormLayout;
    auto row = [&](const char* label, QLineEdit*& edit, const char* editName, QPushButton** button,
                   const char* buttonName, const char* hint) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        auto* line = new QHBoxLayout;
        line->addWidget(edit, 1);
        if (button) {
            *button = new QPushButton(S("..."), this);
            (*button)->setObjectName(QString::fromLatin1(buttonName));
            (*button)->setToolTip(S(hint));
            (*button)->setAutoDefault(false);
            line->addWidget(*button);
        }
        form->addRow(S(label), line);
    };
    row("Хозяйство", EditKSP, "EditKSP", &sbSelectKsp, "sbSelectKsp", "Выбор хозяйства");
    EditKSP->setReadOnly(true);
    row("Наименование файла *.Xls", Edit1, "Edit1", &SpeedButton4, "SpeedButton4", "Выбор Xls файла");
    row("Наменование листа", Edit2, "Edit2", nullptr, nullptr, nullptr);
    Edit2->setText(S("Лист1"));
    layout->addLayout(form);
    SpeedButton2 = new QPushButton(S("Импортировать"), this);
    SpeedButton2->setObjectName(S("SpeedButton2"));
    SpeedButton3 = new QPushButton(S("Отменить"), this);
    SpeedButton3->setObjectName(S("SpeedButton3"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {SpeedButton2, SpeedButton3}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    StatusBar1->showMessage(
        S("Поле: 1 - агрогруппа; 2 - коэф.; 3 - балл бонитета; 4 - диф. доход; 5 - угодья (0 "
          "-пашня, 1-пастбище, 2-луг, 3-сад)"));
    layout->addWidget(StatusBar1);
    connect(sbSelectKsp, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbSelectKspClick(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton4Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { reject(); });
}

void TImpAgro::FormShow() {
    CurrentKsp = 0;
    EditKSP->clear();
    CommandGuard::run([this] {
        Dataset* parcel = DM1 ? DM1->QbObject : nullptr;
        if (!parcel || !parcel->isActive() || parcel->isEmpty())
            return;
        const int ksp = parcel->fieldByName(S("ID_KSP")).AsInteger();
        DM2->LocateKoatuu(parcel->fieldByName(S("IKN")).AsString(), ksp);
        Dataset* farms = DM2->TbKsp;
        if (ksp > 0 && farms->isActive() && !farms->isEmpty() &&
            farms->fieldByName(S("ID_Ksp")).AsInteger() == ksp) {
            CurrentKsp = ksp;
            EditKSP->setText(farms->fieldByName(S("Name")).AsString());
        }
    });
}

void TImpAgro::sbSelectKspClick() {
    Dataset* parcel = DM1->QbObject;
    const bool onParcel = parcel && parcel->isActive() && !parcel->isEmpty();
    const int ksp = DM2->PickKsp(onParcel ? parcel->fieldByName(S("IKN")).AsString() : QString(),
                                 onParcel ? parcel->fieldByName(S("ID_KSP")).AsInteger() : 0);
    if (ksp <= 0)
        return;
    CurrentKsp = ksp;
    EditKSP->setText(DM2->TbKsp->fieldByName(S("Name")).AsString());
}

void TImpAgro::SpeedButton4Click() {
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.Filter = S("Файлы *.Xls|*.Xls|Файлы *.Xlsx|*.Xlsx");
    dialog.DefaultExt = S("Xls");
    dialog.InitialDir = S(".");
    if (dialog.Execute())
        Edit1->setText(dialog.FileName);
}

void TImpAgro::SpeedButton2Click() {
    // An error keeps the window open with nothing changed.
    CommandGuard::Cleanup reset([this] { ProgressBar1->setValue(0); });
    ImpAgroLogic::Import(CurrentKsp, Edit1->text(), Edit2->text(),
                         [this](int row) { ProgressBar1->setValue(std::min(row, 1000)); });
    ProgressBar1->setValue(0);
    accept();
}
