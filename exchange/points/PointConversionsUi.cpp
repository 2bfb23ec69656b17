/*
 * Connects the point conversions to the dialogs and settings. The register's command asks for a
 * file, then exports the marked parcels from the database with progress shown. The import window's
 * two commands instead take the pane from the controls, convert it and hand the result to
 * ShowConverted, which replaces the pane and offers to save it. The ArcView setting steers both
 * paths: it is the shift of the Prism export and, inverted, the use of the pane's offsets.
 */
#include "exchange/points/PointConversionsUi.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/points/FImpPrism.h"
#include "exchange/points/PointConversions.h"
#include "geometry/GeometryDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "register/Summaries.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/Settings.h"

#include <QPlainTextEdit>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace {
// "Экспорт в ArcView - преобразовывать коорд. при X или Y = 1000000": "Да".
bool arcViewShift() {
    return Settings::Choice(Setting::RadioGroup4) == 0;
}
} // namespace

namespace PointConversionsUi {
void PrismTransform1Click() {
    if (!DM1 || !DM2)
        return;
    TFileDialog& dialog = TStart::SaveDialog1();
    dialog.DefaultExt = QStringLiteral("pts");
    dialog.Filter = u"Экспорт координат в Prism Transform (*.pts)|*.pts"_s;
    // The dialog is shared through TStart, so the help context is put back to 0 straight after it
    // closes, before the cancelled case returns.
    dialog.HelpContext = 20;
    const bool chosen = dialog.Execute();
    dialog.HelpContext = 0;
    if (!chosen)
        return;
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    PointConversions::Result result;
    {
        // The inner block ends this object's life before the message below appears; result is
        // declared outside to outlive it.
        GreedOnScreen onScreen;
        result = PointConversions::PrismExport(DbConnection::current(), keys, dialog.FileName, arcViewShift(),
                                               Geometry::Db::RecalcSettingsFromSettings().Precision,
                                               GreedGauges::instance());
    }
    // A stop writes nothing.
    Prompt::information(Summaries::RecordsWritten(result.Stopped ? 0 : result.Points, dialog.FileName));
}
} // namespace PointConversionsUi

// The converted text replaces the pane; the window's save dialog offers to
// keep it in a file.
void TImpPrism::ShowConverted(const QStringList& lines, int header, const QString& ext,
                              const QString& filter) {
    Pane.Lines = lines;
    Pane.Edit3 = QStringLiteral("0");
    // The controls are filled before the dialog opens, so the converted text stays in the window
    // even if saving is cancelled.
    ControlsFromPane();
    ProgressBar1->setValue(0);
    TFileDialog& dialog = SaveDialog1();
    dialog.DefaultExt = ext;
    dialog.Filter = filter;
    if (!dialog.Execute())
        return;
    PointConversions::SaveLines(dialog.FileName, lines);
    // Header lines are not points: 12 ArcView lines with a header of 1 are reported as 11 records.
    Prompt::information(Summaries::RecordsWritten(int(lines.size()) - header, dialog.FileName));
}

TFileDialog& TImpPrism::SaveDialog1() {
    // Made at the first call and then shared, so the extension and filter of one conversion stay
    // until the next one sets its own.
    static TFileDialog dialog(TFileDialog::Mode::Save, QStringLiteral("SaveDialog1"));
    return dialog;
}

void TImpPrism::ArcViewPts1Click() {
    PaneFromControls();
    // With the setting at "Да" the coordinates go out as they stand in the pane; otherwise the
    // window's offsets are applied.
    const QStringList lines = PointConversions::ArcViewText(Pane, !arcViewShift());
    ShowConverted(lines, 1, QStringLiteral("Txt"), u"Текстовые файлы|*.Txt|PowerSet (*.Sdr)|*.Sdr"_s);
}

void TImpPrism::PTSSdr1Click() {
    PaneFromControls();
    QString address;
    // Without an open, filled parcel list the address stays empty and the second SDR33 header line
    // carries blanks in its place.
    if (DM1 && DM1->QbObject->isActive() && !DM1->QbObject->isEmpty())
        address = DM1->QbObject->fieldByName(QStringLiteral("Address")).AsString();
    const QStringList lines = PointConversions::Sdr33Text(Pane, address);
    ShowConverted(lines, 2, QStringLiteral("Sdr"), u"PowerSet (*.Sdr)|*.Sdr|Текстовые файлы|*.Txt"_s);
}
