/*
 * Lets the user choose how parcels are written to In4 files and then runs the export. The command
 * checks the right, makes the window once and shows it modally; showing it fills the option
 * widgets from the settings. The export button goes the other way: it stores the widgets' values
 * first, because the run takes its options from the settings and not from the window, then asks
 * for a target and writes. Two small classes hook into shared objects, the gauges and the save
 * dialog, for the length of a block and undo this in their destructors, also when an exception
 * passes.
 */
#include "exchange/in4/FExportToIn4.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/in4/In4Export.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "shell/FSetup.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <functional>

// Null until the command first runs and null again once the window is destroyed, so it has to be
// tested before use.
TExportToIn4* ExportToIn4 = nullptr;

namespace {
constexpr int kHelpContext = 20;

// Adds the label and then the edit under it. Both belong to parent, which deletes them; the
// returned pointer does not own the edit.
QLineEdit* labelledEdit(QWidget* parent, QVBoxLayout* layout, const QString& label, const QString& name,
                        const QString& text) {
    layout->addWidget(new QLabel(label, parent));
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    layout->addWidget(edit);
    return edit;
}

// The progress window follows the gauges while the export runs.
class GaugesOnScreen {
public:
    GaugesOnScreen() {
        // View is a single slot on the shared gauges, and the destructor sets it to null without
        // bringing back an earlier value, so two of these objects must not overlap.
        GreedGauges::instance().View = [](const GreedGauges::State& s) {
            TGreed* g = TGreed::instance();
            // With a maximum of 0 a QProgressBar shows a busy indicator, hence at least 1. The
            // maximum is set before the value, because the value is checked against it.
            g->PBar->setMaximum(std::max(1, s.PBar.MaxValue));
            // QProgressBar ignores a value above its maximum, so progress 12 of 10 is cut to 10
            // and the bar ends full instead of staying where it was.
            g->PBar->setValue(std::min(s.PBar.Progress, g->PBar->maximum()));
            if (s.Visible && !g->isVisible())
                g->show();
            else if (!s.Visible && g->isVisible())
                g->close();
        };
    }
    ~GaugesOnScreen() { GreedGauges::instance().View = nullptr; }
};
// The save dialog's name label tells, while the user types, the name the
// export will write; the label is put back afterwards.
class NoteOnDialog {
public:
    // The label's text is read in the initializer list, before the call of show at the end
    // replaces it; in the other order the destructor would put back a note instead of the label.
    NoteOnDialog(QFileDialog* dialog, std::function<QString(const QString&)> note)
        : m_dialog(dialog), m_label(dialog->labelText(QFileDialog::FileName)) {
        auto show = [dialog, note = std::move(note)](const QString& typed) {
            dialog->setLabelText(QFileDialog::FileName, note(typed));
        };
        // Finds the name field inside Qt's own file dialog by its object name. When there is no
        // such child, as with a native dialog, nothing is connected and the label keeps the note
        // for an empty name.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            m_link = QObject::connect(edit, &QLineEdit::textChanged, dialog, show);
        show(QString());
    }
    // The dialog outlives this object and is used again, so a connection left in place would go on
    // changing the label. Cutting it comes first, then the text is restored. Disconnecting an
    // empty m_link does nothing.
    ~NoteOnDialog() {
        QObject::disconnect(m_link);
        m_dialog->setLabelText(QFileDialog::FileName, m_label);
    }

private:
    QFileDialog* m_dialog;
    QString m_label;
    QMetaObject::Connection m_link;
};
} // namespace

TExportToIn4::TExportToIn4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExportToIn4"));
    setWindowTitle(QStringLiteral("Экспорт в обменный файл кадастровой информации In4"));
    setProperty("HelpContext", kHelpContext);

    auto* layout = new QVBoxLayout(this);
    auto* panel = new QLabel(QStringLiteral("Параметры обменного файла кадастровой информации"), this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    layout->addWidget(panel);

    CheckBox2 = new QCheckBox(QStringLiteral("Автоматическое формирование блока угодий"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    // The values given to the options here last until the window is shown, when FormActivate
    // replaces them with the settings.
    CheckBox2->setChecked(true);
    layout->addWidget(CheckBox2);
    Edit85 = labelledEdit(this, layout,
                          QStringLiteral("Код угодий по форме 6 зем (при автоматическом формировании)"),
                          QStringLiteral("Edit85"), QStringLiteral("05"));
    CheckBox7 = new QCheckBox(QStringLiteral("Формировать в блоке \"Смежники\" направляющие стрелок"), this);
    CheckBox7->setObjectName(QStringLiteral("CheckBox7"));
    CheckBox7->setChecked(true);
    layout->addWidget(CheckBox7);
    CBIn4ToDos = new QCheckBox(QStringLiteral("Конвертировать текст в DOS формат"), this);
    CBIn4ToDos->setObjectName(QStringLiteral("CBIn4ToDos"));
    layout->addWidget(CBIn4ToDos);
    cbIn4Separator = new QCheckBox(QStringLiteral("Разделитель в наименовании файла"), this);
    cbIn4Separator->setObjectName(QStringLiteral("cbIn4Separator"));
    layout->addWidget(cbIn4Separator);
    RadioGroup24 = new SetupRadioGroup(
        QStringLiteral("Экспорт описания границ для обменного файла"),
        {QStringLiteral("участков"), QStringLiteral("квартала"), QStringLiteral("произвольный")}, this);
    RadioGroup24->setObjectName(QStringLiteral("RadioGroup24"));
    RadioGroup24->SetItemIndex(0);
    layout->addWidget(RadioGroup24);
    Edit103 = labelledEdit(this, layout, QStringLiteral("Описание произвольного смежества"),
                           QStringLiteral("Edit103"), QStringLiteral("Землі загального користування"));
    rgExportMark = new SetupRadioGroup(QStringLiteral("Экспорт земелього(ных) участка(ов) в обменный файл"),
                                       {QStringLiteral("отмеченных"), QStringLiteral("текущего")}, this);
    rgExportMark->setObjectName(QStringLiteral("rgExportMark"));
    // This choice is not among the settings: it starts at the marked parcels and then keeps what
    // the user picked for as long as the window exists.
    rgExportMark->SetItemIndex(0);
    layout->addWidget(rgExportMark);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("font-weight: bold; color: teal;"));
    layout->addWidget(Label1);

    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Экспорт"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton3 = new QPushButton(QStringLiteral("Отменить"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton3);
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton1Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
}

TExportToIn4::~TExportToIn4() {
    // Clears the global pointer if it refers to this window; another instance going away must
    // leave it alone.
    if (ExportToIn4 == this)
        ExportToIn4 = nullptr;
}

void TExportToIn4::showEvent(QShowEvent* event) {
    // The window is kept between uses, so loading on show drops edits left over from a cancelled
    // run.
    FormActivate();
    QDialog::showEvent(event);
}

// The counterpart of the saving at the start of SpeedButton1Click; an option added in one place
// has to be added in the other.
void TExportToIn4::FormActivate() {
    CheckBox2->setChecked(Settings::Flag(Setting::CheckBox2));
    Edit85->setText(Settings::Text(Setting::Edit85));
    CheckBox7->setChecked(Settings::Flag(Setting::CheckBox7));
    CBIn4ToDos->setChecked(Settings::Flag(Setting::CBIn4ToDos));
    cbIn4Separator->setChecked(Settings::Flag(Setting::cbIn4Separator));
    RadioGroup24->SetItemIndex(Settings::Choice(Setting::RadioGroup24));
    Edit103->setText(Settings::Text(Setting::Edit103));
}

void TExportToIn4::SpeedButton1Click() {
    // Stored before the target is asked for, so the options stay changed even when the user then
    // cancels the save dialog.
    Settings::SetFlag(Setting::CheckBox2, CheckBox2->isChecked());
    Settings::SetText(Setting::Edit85, Edit85->text());
    Settings::SetFlag(Setting::CheckBox7, CheckBox7->isChecked());
    Settings::SetFlag(Setting::CBIn4ToDos, CBIn4ToDos->isChecked());
    Settings::SetFlag(Setting::cbIn4Separator, cbIn4Separator->isChecked());
    Settings::SetChoice(Setting::RadioGroup24, RadioGroup24->ItemIndex());
    Settings::SetText(Setting::Edit103, Edit103->text());
    Settings::LoadOrSaveSettings(1);

    const bool separator = cbIn4Separator->isChecked();
    Dataset* parcels = DM1 ? DM1->QbObject : nullptr;
    // The tests run from left to right, so the field is read when the dataset exists, is open and
    // has a row; otherwise the proposed name is built from an empty number.
    const QString ikn = parcels && parcels->isActive() && !parcels->isEmpty()
                            ? parcels->fieldByName(QStringLiteral("IKN")).AsString()
                            : QString();
    // The dialog is a shared one taken by reference, so what this export needs is set before it is
    // shown, and the help context is put back to 0 afterwards.
    TFileDialog& dialog = TStart::SaveDialog1();
    dialog.Filter = In4::FileFilter();
    dialog.DefaultExt = QString::fromLatin1(In4::kDefaultSuffix);
    dialog.FileName = In4::ProposedFileName(ikn, separator);
    dialog.HelpContext = kHelpContext;
    // Index 1 is the current parcel. Other values, also -1 for no selection, fall back to 0, the
    // marked parcels.
    const int mode = rgExportMark->ItemIndex() == 1 ? 1 : 0;
    bool chosen = false;
    {
        // mode and separator are captured by value, as they stand when the dialog opens. The block
        // ends right after Execute, so the label is restored before the export starts.
        NoteOnDialog note(dialog.Dialog(), [mode, separator](const QString& typed) {
            return In4::SaveDialogNote(mode, typed, separator);
        });
        chosen = dialog.Execute();
    }
    dialog.HelpContext = 0;
    // Besides a cancelled dialog this covers missing data modules, since DM1 is dereferenced
    // below. The window closes and no file is written.
    if (!chosen || !DM1 || !DM2) {
        reject();
        return;
    }
    // The chosen path is split: the folder is used as it is, while the typed name goes in
    // separately because the names written can differ from it.
    const QFileInfo target(dialog.FileName);
    In4::ExportRun run;
    run.Mode = mode;
    run.Folder = target.absolutePath();
    run.TypedName = target.fileName();
    run.Separator = separator;
    run.Options = In4::OptionsFromSettings();
    QStringList written;
    {
        // The block ends the link to the progress window before the closing message appears.
        GaugesOnScreen onScreen;
        written = In4::ExportParcels(*DM1, DbConnection::current(), run, GreedGauges::instance());
    }
    // Closes the window before the summary is shown. When ExportParcels throws, this line is not
    // reached, so the window is not accepted and no summary appears.
    accept();
    Prompt::information(In4::WrittenSummary(written, run.Folder));
}

void TExportToIn4::SpeedButton3Click() {
    reject();
}

void TExportToIn4::mExportToIn4Click() {
    // Without a data module there is no login to ask, so a null DM1 is refused in the same way as
    // a missing right.
    if (!DM1 || !DM1->HasRight(AccessRights::ExportMenu))
        throw VlmError(QStringLiteral("Нет прав на экспорт данных"));
    // Made without a parent, so no other widget deletes it, and a later command shows the same
    // window again.
    if (!ExportToIn4)
        ExportToIn4 = new TExportToIn4;
    Modal::exec(ExportToIn4);
}
