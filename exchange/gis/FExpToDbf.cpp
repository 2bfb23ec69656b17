/*
 * Exports the holders of the marked parcels to a dBASE file from a small modal window. The file
 * name is typed or picked in a save dialog; the export button then completes the name, starts the
 * table from a template, gathers the keys of the marked parcels and lets DbfHolders write the file
 * while the window's bar follows the common gauges. The window is made at first use and kept in
 * `ExportToDbf`, so a name typed earlier is still there the next time.
 */
#include "exchange/gis/FExpToDbf.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/gis/DbfHolders.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/sql/DbConnection.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/FileDialogUi.h"
#include "shell/Settings.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TExportToDbf* ExportToDbf = nullptr;

TExportToDbf::TExportToDbf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExportToDbf"));
    setWindowTitle(QStringLiteral("Экспорт в DBF файл списка cобственников"));
    setProperty("HelpContext", 20);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Наименование файла формата Dbf"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    auto* row = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton1 = new QPushButton(QStringLiteral("..."), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Выбор файла в формате Dbf"));
    row->addWidget(Edit1);
    row->addWidget(SpeedButton1);
    layout->addLayout(row);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    SpeedButton2 = new QPushButton(QStringLiteral("Экспортировать"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QPushButton(QStringLiteral("Отменить"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    buttons->addStretch();
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton3);
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->showMessage(QStringLiteral("Список формируется по отмеченным участкам"));
    layout->addWidget(StatusBar1);
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
}

// The global pointer is cleared only when it points to this window, so another instance can come
// and go without losing the shared one; `DBFc1Click` then makes a new one when needed.
TExportToDbf::~TExportToDbf() {
    if (ExportToDbf == this)
        ExportToDbf = nullptr;
}

TFileDialog& TExportToDbf::OpenDialog1() {
    // A name typed there may be a new file: the dialog saves.
    static TFileDialog dialog(TFileDialog::Mode::Save, QStringLiteral("OpenDialog1"));
    return dialog;
}

void TExportToDbf::SpeedButton1Click() {
    TFileDialog& dialog = OpenDialog1();
    dialog.DefaultExt = QStringLiteral("Dbf");
    dialog.Filter = QStringLiteral("Файлы Dbase IV (*.Dbf)|*.Dbf");
    dialog.InitialDir = QStringLiteral(".");
    if (dialog.Execute())
        Edit1->setText(dialog.FileName);
}

void TExportToDbf::SpeedButton2Click() {
    // A blank name does nothing and leaves the window open for another try.
    if (Edit1->text().trimmed().isEmpty() || !DM1 || !DM2)
        return;
    // The completed path is put back into the field, so the user sees the name that is really
    // written.
    const QString path = DbfHolders::OutputPath(Edit1->text());
    Edit1->setText(path);
    const QByteArray table = DbfHolders::StartTable(
        DbfHolders::FindTemplate(QDir::currentPath(), Settings::Text(Setting::Edit30)));
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    // The maximum is at least 1: with a range of 0 to 0 QProgressBar shows a busy indicator, which
    // an empty list of parcels would otherwise cause.
    ProgressBar1->setRange(0, std::max<qsizetype>(1, keys.size()));
    ProgressBar1->setValue(0);
    GreedGauges& gauges = GreedGauges::instance();
    {
        GreedOnScreen onScreen;
        auto view = gauges.View;
        // The view set before is kept and called first, so the common gauges go on being drawn
        // while this window's bar is driven from the same states.
        gauges.View = [this, view](const GreedGauges::State& s) {
            if (view)
                view(s);
            // QProgressBar ignores a value outside its range, so a progress beyond the number of
            // parcels is held at the maximum to let the bar fill.
            ProgressBar1->setValue(std::min(s.PBar.Progress, ProgressBar1->maximum()));
        };
        DbfHolders::Export(DbConnection::current(), keys, path, table, gauges);
    }
    // Reached only when the export returns; an exception leaves the window open with its name. The
    // bar is emptied because the same window is shown again later.
    ProgressBar1->setValue(0);
    accept();
}

void TExportToDbf::SpeedButton3Click() {
    reject();
}

void TExportToDbf::DBFc1Click() {
    if (!ExportToDbf)
        ExportToDbf = new TExportToDbf;
    Modal::exec(ExportToDbf);
}
