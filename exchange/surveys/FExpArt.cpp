/*
 * Shows the window that turns the marked parcels into ART text and saves it. One press of the
 * export button does the whole run: it collects the keys, lets Art::Build make the lines while the
 * progress bar follows the shared gauges, puts the text in the memo, asks for a file name and
 * writes the memo's text there. A stop during building ends the run with the memo empty. The
 * window is reached through the global ExportArt, which the destructor clears.
 */
#include "exchange/surveys/FExpArt.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/surveys/Art.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/sql/DbConnection.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/FSetup.h"
#include "shell/FileDialogUi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TExportArt* ExportArt = nullptr;

namespace {} // namespace

TExportArt::TExportArt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExportArt"));
    setWindowTitle(u"Экспорт отмеченных участков в формат Art"_s);
    setProperty("HelpContext", 20);
    auto* layout = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    Label1 = new QLabel(u"Поле формирования экспорта"_s, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo1);
    // The order of the captions matters: SpeedButton1Click takes index 1 as the variant with
    // descriptions and anything else as coordinates.
    RadioGroup1 = new SetupRadioGroup(u"Экспортировать"_s,
                                      {u"только координаты"_s, u"координаты и описание смежеств"_s}, this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetItemIndex(0);
    layout->addWidget(RadioGroup1);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(u"Экспортировать"_s, this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(u"Отменить"_s, this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    setFixedSize(QSize(560, 460));

    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
}

// Without this the global would point at a destroyed window and Art1Click would show it instead of
// making a new one.
TExportArt::~TExportArt() {
    if (ExportArt == this)
        ExportArt = nullptr;
}

// One dialog serves every call and lives until the program ends, so what is set on it stays for
// the next save.
TFileDialog& TExportArt::SaveDialog1() {
    static TFileDialog dialog(TFileDialog::Mode::Save, QStringLiteral("SaveDialog1"));
    return dialog;
}

void TExportArt::SpeedButton1Click() {
    if (!DM1 || !DM2)
        return;
    Memo1->clear();
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    const Art::Variant variant =
        RadioGroup1->ItemIndex() == 1 ? Art::Variant::Descriptions : Art::Variant::Coordinates;
    // A QProgressBar with the range 0 to 0 shows a busy indicator, so the maximum is at least 1
    // even when no parcel is marked.
    ProgressBar1->setRange(0, std::max<qsizetype>(1, keys.size()));
    ProgressBar1->setValue(0);
    std::optional<QStringList> lines;
    {
        GreedOnScreen onScreen;
        GreedGauges& gauges = GreedGauges::instance();
        // The view already set is kept and called first, so the shared gauges go on showing while
        // this window's bar follows them.
        auto view = gauges.View;
        gauges.View = [this, view](const GreedGauges::State& s) {
            if (view)
                view(s);
            // QProgressBar ignores a value above its maximum; the limit makes the bar stand full
            // instead.
            ProgressBar1->setValue(std::min(s.PBar.Progress, ProgressBar1->maximum()));
        };
        lines = Art::Build(DbConnection::current(), keys, variant, gauges);
    }
    ProgressBar1->setValue(0);
    if (!lines)
        return;
    Memo1->setPlainText(lines->join(QLatin1Char('\n')));
    TFileDialog& dialog = SaveDialog1();
    dialog.DefaultExt = QStringLiteral("art");
    dialog.Filter = u"Формат ART|*.art"_s;
    if (!dialog.Execute())
        return;
    // Splits on the same character the lines were joined with. An empty list comes back as one
    // empty line, since splitting an empty text gives one piece. If saving throws, accept is not
    // reached and the window stays open.
    Art::Save(dialog.FileName, Memo1->toPlainText().split(QLatin1Char('\n')));
    accept();
}

void TExportArt::SpeedButton2Click() {
    reject();
}

// The window is kept between calls, so it opens with the text and the choice left from the last
// time.
void TExportArt::Art1Click() {
    if (!ExportArt)
        ExportArt = new TExportArt;
    Modal::exec(ExportArt);
}
