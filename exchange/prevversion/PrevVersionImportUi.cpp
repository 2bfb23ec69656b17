/*
 * Carries the menu command from the rights check through the file dialog and the import to the
 * closing prompt. Only the folder of the chosen file matters to the import. The result outlives
 * the block that runs the import, so its details and error are handled after the gauges' scope has
 * ended.
 */
#include "exchange/prevversion/PrevVersionImportUi.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/prevversion/PrevVersionImport.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "register/MainRoutines.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QFileInfo>

namespace PrevVersionImportUi {
void mImportFromVLM5Click() {
    if (!DM1 || !DM2)
        return;
    if (!DM1->HasRight(AccessRights::ImportMenu))
        throw VlmError(QStringLiteral("Нет прав на импорт"));
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.DefaultExt = QStringLiteral("vlm.db");
    dialog.Filter = QString::fromUtf8("База данных Vlm v.5.2 (vlm.db)|vlm.db");
    dialog.InitialDir = QStringLiteral(".");
    dialog.Title = QString::fromUtf8("Импорт объектов из программы VLM v.5.2");
    dialog.HelpContext = 19;
    const bool chosen = dialog.Execute();
    // The dialog object is shared, so the help topic is cleared before the early return, on cancel
    // as well.
    dialog.HelpContext = 0;
    if (!chosen)
        return;
    PrevVersion::Result result;
    {
        GreedOnScreen onScreen;
        result = PrevVersion::ImportFolder(*DM1, *DM2, QFileInfo(dialog.FileName).absolutePath(),
                                           GreedGauges::instance(), [] { CurrentMain().ShowTotals(); });
    }
    // The details come after the final message and before the error that ended the run.
    const QString details = PrevVersion::DetailsText(result);
    if (!details.isEmpty())
        Prompt::information(details);
    // An error kept in the result is raised only now, so the details of the work done are shown
    // first.
    if (!result.Error.isEmpty())
        throw VlmError(result.Error);
}
} // namespace PrevVersionImportUi
