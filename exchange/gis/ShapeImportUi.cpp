/*
 * Runs the shapefile import from the user's side: it checks the right to edit geometry, asks for
 * the main file, reads the whole set and only then stores it. A bad file therefore throws before
 * the progress window appears or the register is touched.
 */
#include "exchange/gis/ShapeImportUi.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/gis/ShapeImport.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

namespace ShapeImportUi {
void ArcGISShp1Click() {
    if (!DM1 || !DM2)
        return;
    if (!DM1->HasRight(AccessRights::EditGeometry))
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.DefaultExt = QStringLiteral("SHP");
    dialog.Filter = QStringLiteral("ArcView (*.Shp)|*.Shp");
    dialog.HelpContext = 19;
    const bool chosen = dialog.Execute();
    // The dialog is shared, so its help topic is reset before the cancel check, on both outcomes.
    dialog.HelpContext = 0;
    if (!chosen)
        return;
    const ShapeImport::Contents contents = ShapeImport::Read(ShapeImport::FilesOf(dialog.FileName));
    ShapeImport::Result result;
    {
        // The inner block ends the progress display before the message is shown.
        GreedOnScreen onScreen;
        result = ShapeImport::Apply(*DM1, DbConnection::current(), contents, GreedGauges::instance());
    }
    const QString summary = ShapeImport::Summary(result);
    if (!summary.isEmpty())
        Prompt::information(summary);
}
} // namespace ShapeImportUi
