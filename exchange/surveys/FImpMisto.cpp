/*
 * Shows the window that collects the settings for the "Місто" import, runs it and reports the
 * result. The window is made once: each opening reloads the settlement from the settings, while
 * the folder and the record ranges stay as they were left. Pressing import saves the settlement,
 * fills a Misto::Run from the fields and passes it to Misto::Import with the tables from DM9.
 * During the run the import writes its position back into the start fields.
 */
#include "exchange/surveys/FImpMisto.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/surveys/Misto.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// A QPointer turns null when the window is destroyed, so instance() then makes a new one instead
// of returning a dangling pointer.
QPointer<TImportMisto> g_window;
} // namespace

TImportMisto* TImportMisto::instance() {
    if (!g_window)
        g_window = new TImportMisto;
    return g_window;
}

// Built on the first call, which comes when an import runs and not when the window opens, and kept
// until the program ends.
TDM9& TImportMisto::DM9() {
    static TDM9 dm9;
    return dm9;
}

void TImportMisto::nImportFromMistoClick() {
    TImportMisto* w = instance();
    // Called by hand before the window is shown, so the settlement fields are fresh at each
    // opening.
    w->FormShow();
    Modal::exec(w);
}

TImportMisto::TImportMisto(QWidget* parent) : QDialog(parent) {
    setObjectName(u"ImportMisto"_s);
    setWindowTitle(u"Импорт из программы \"Місто\""_s);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char* name, const char* text) {
        auto* e = new QLineEdit(QString::fromUtf8(text), this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Label1 = label("Label1", "Путь к папке с программой");
    Edit1 = edit("Edit1", "");
    SpeedButton4 = new QPushButton(u"..."_s, this);
    SpeedButton4->setObjectName(u"SpeedButton4"_s);
    SpeedButton4->setToolTip(u"Выбор папки с программой \"Місто\""_s);
    // Push buttons in a dialog are auto-default and would take Enter while focused; without that,
    // Enter here still goes to the import button.
    SpeedButton4->setAutoDefault(false);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 3);
    grid->addWidget(SpeedButton4, 0, 4);
    Label2 = label("Label2", "Начать с записи для юридических лиц");
    EdRecFirm = edit("EdRecFirm", "1");
    Label4 = label("Label4", "по");
    EdRecFirm2 = edit("EdRecFirm2", "*");
    Label3 = label("Label3", "Начать с записи для физических лиц");
    EdRecPeople = edit("EdRecPeople", "1");
    Label5 = label("Label5", "по");
    EdRecPeople2 = edit("EdRecPeople2", "*");
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(EdRecFirm, 1, 1);
    grid->addWidget(Label4, 1, 2);
    grid->addWidget(EdRecFirm2, 1, 3);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(EdRecPeople, 2, 1);
    grid->addWidget(Label5, 2, 2);
    grid->addWidget(EdRecPeople2, 2, 3);
    LabelKoatuu = label("LabelKoatuu", "Код КОАТУУ");
    EdKoatuu = edit("EdKoatuu", "");
    EdKoatuu->setMaxLength(10);
    LabelPlace = label("LabelPlace", "Населённый пункт");
    EdPlace = edit("EdPlace", "");
    grid->addWidget(LabelKoatuu, 3, 0);
    grid->addWidget(EdKoatuu, 3, 1, 1, 3);
    grid->addWidget(LabelPlace, 4, 0);
    grid->addWidget(EdPlace, 4, 1, 1, 3);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(u"Импорт"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"Отмена"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    // The window takes the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton4Click(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
}

void TImportMisto::FormShow() {
    CommandGuard::run([this] {
        const Misto::Place place = Misto::PlaceFromSettings();
        EdKoatuu->setText(place.Koatuu);
        EdPlace->setText(place.Name);
    });
}

void TImportMisto::SpeedButton4Click() {
    // The dialog belongs to TStart and is used elsewhere too, so the title and help context set
    // here are taken back after it closes, whether or not a file was chosen.
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.DefaultExt = u"go.bat"_s;
    dialog.Filter = u"Выбор папки с программой \"Місто\" (go.bat)|go.bat"_s;
    dialog.InitialDir = u"."_s;
    dialog.Title = u"Выбор папки с программой \"Місто\""_s;
    dialog.HelpContext = 19;
    const bool chosen = dialog.Execute();
    dialog.HelpContext = 0;
    dialog.Title.clear();
    if (chosen)
        Edit1->setText(QFileInfo(dialog.FileName).absolutePath() + QDir::separator());
}

void TImportMisto::BitBtn1Click() {
    // A return inside this lambda leaves just the guarded part, so the accept after it still
    // closes the window, also when the data modules are absent.
    CommandGuard::run([this] {
        if (!DM1 || !DM2)
            return;
        const Misto::Place place{EdKoatuu->text().trimmed(), EdPlace->text().trimmed()};
        // Saved before the import starts, so the settlement is remembered even if the import
        // fails.
        Misto::SavePlace(place);
        Misto::Run run;
        run.Folder = Edit1->text();
        run.Firms = Misto::RangeOf(EdRecFirm->text(), EdRecFirm2->text());
        run.People = Misto::RangeOf(EdRecPeople->text(), EdRecPeople2->text());
        run.Fixed = place;
        // Pass 1 reports into the start field of the legal entities, any other pass into that of
        // the natural persons. As the window is kept, the next opening shows the last record
        // reported, and a new run starts its range from there.
        run.OnRecord = [this](int pass, qint64 record) {
            (pass == 1 ? EdRecFirm : EdRecPeople)->setText(QString::number(record));
        };
        Misto::Result result;
        {
            // The inner block ends the gauges' display before the summary is shown; result is
            // declared outside it to outlive it.
            GreedOnScreen onScreen;
            result = Misto::Import(*DM1, *DM2, DM9(), run, GreedGauges::instance());
        }
        const QString summary = Misto::Summary(result);
        if (!summary.isEmpty())
            Prompt::information(summary);
    });
    accept();
}
