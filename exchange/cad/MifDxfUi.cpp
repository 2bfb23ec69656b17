/*
 * Carries the MIF and DXF export and import commands from the click to the finished file or stored
 * parcels. Each command asks for a path with a shared file dialog, collects its options and hands
 * the work to MifMid or Dxf with the common gauges. A cancelled dialog ends the command quietly,
 * while errors leave as exceptions. The imports also demand the right to edit geometry and end
 * with a message if some rings were faulty.
 */
#include "exchange/cad/MifDxfUi.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/cad/Dxf.h"
#include "exchange/cad/FSdxf.h"
#include "exchange/cad/MifMid.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

namespace MifDxfUi {
namespace {
const char* const kMifFilter = "Файл программы Mapinfo (*.mif)|*.mif";
const char* const kDxfFilter = "Файл программы AutoCAD (*.dxf)|*.dxf";

// The shared dialog prepared and shown; the chosen path, or empty.
QString ask(TFileDialog& dialog, const char* ext, const char* filter, int help) {
    dialog.DefaultExt = QString::fromLatin1(ext);
    dialog.Filter = QString::fromUtf8(filter);
    dialog.HelpContext = help;
    const bool chosen = dialog.Execute();
    // The dialog is shared, so the help topic must not stay behind for its next user.
    dialog.HelpContext = 0;
    return chosen ? dialog.FileName : QString();
}

// Without both data modules the commands do nothing and show no message.
bool ready() {
    return DM1 && DM2;
}

// Throws instead of returning a flag. The imports call it before the file dialog, so nobody picks
// a file only to be refused.
void needGeometryRight() {
    if (!DM1->HasRight(AccessRights::EditGeometry))
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
}

// Read anew for each export, so no copy is kept here that could go stale.
Precision::PrecisionSettings precision() {
    return Geometry::Db::RecalcSettingsFromSettings().Precision;
}
} // namespace

void MifMidMapinfo1Click() {
    if (!ready())
        return;
    const QString path = ask(TStart::SaveDialog1(), "mif", kMifFilter, 20);
    if (path.isEmpty())
        return;
    const bool parcels = Prompt::yesNo(QStringLiteral("Выполнять экспорт координат земельных участков ?"));
    const bool plans = Prompt::yesNo(
        QStringLiteral("Выполнять экспорт плана и/или почвенной характеристики земельных участков ?"));
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    GreedOnScreen onScreen;
    MifMid::Export(DbConnection::current(), keys, path, parcels, plans, precision(), GreedGauges::instance());
}

void MapinfoMifMid1Click() {
    if (!ready())
        return;
    needGeometryRight();
    const QString path = ask(TStart::OpenDialog1(), "mif", kMifFilter, 19);
    if (path.isEmpty())
        return;
    ImportedRun::Result result;
    {
        // The inner block destroys this before the message below is shown; result is declared
        // outside to outlive it.
        GreedOnScreen onScreen;
        result = MifMid::Import(*DM1, DbConnection::current(), path, GreedGauges::instance());
    }
    const QString summary = ImportedRun::Summary(result);
    if (!summary.isEmpty())
        Prompt::information(summary);
}

void DxfAutoCAD1Click() {
    if (!ready())
        return;
    const QString path = ask(TStart::SaveDialog1(), "dxf", kDxfFilter, 20);
    if (path.isEmpty())
        return;
    // Made without a parent and kept after the export, so later exports reuse it.
    if (!SetupDXF)
        SetupDXF = new TSetupDXF;
    // Needed because the window is reused: with "Ok" left from an earlier export, dismissing it by
    // the close button would start the export all the same.
    SetupDXF->Hint.clear();
    SetupDXF->FormActivate();
    Modal::exec(SetupDXF);
    // The decision rests on Hint, not on the value returned by the dialog; it is empty after
    // "Отменить" and after the close button.
    if (SetupDXF->Hint != QLatin1String("Ok"))
        return;
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    GreedOnScreen onScreen;
    // The closed window still holds its controls, so the options are read from them here.
    Dxf::ExportDxf(DbConnection::current(), keys, path, SetupDXF->Options(), precision(),
                   GreedGauges::instance());
}

// Takes the same steps as the MIF import, with the DXF filter and reader.
void AutoCADDxf1Click() {
    if (!ready())
        return;
    needGeometryRight();
    const QString path = ask(TStart::OpenDialog1(), "dxf", kDxfFilter, 19);
    if (path.isEmpty())
        return;
    ImportedRun::Result result;
    {
        GreedOnScreen onScreen;
        result = Dxf::ImportDxf(*DM1, DbConnection::current(), path, GreedGauges::instance());
    }
    const QString summary = ImportedRun::Summary(result);
    if (!summary.isEmpty())
        Prompt::information(summary);
}
} // namespace MifDxfUi
