/*
 * Takes a Digital map file from the user's choice to stored rows. The menu handler asks for a path
 * and hands it to the import, which reads and parses the whole file before any progress or
 * database work begins, so a broken file fails with nothing stored. Both check the right to edit
 * geometry: the handler before showing its dialog, the import because it can be called with a path
 * alone.
 */
#include "exchange/gis/DmfUi.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/gis/Dmf.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QFile>
#include <QFileInfo>

namespace DmfUi {

void ImportDmfFile(const QString& path) {
    if (!DM1 || !DM2)
        return;
    if (!DM1->HasRight(AccessRights::EditGeometry))
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не удалось открыть файл %1").arg(path));
    const Dmf::File contents = Dmf::Read(file.readAll());
    file.close();
    Dmf::Result result;
    {
        // The block ends the progress display before the closing message opens.
        GreedOnScreen onScreen;
        result = Dmf::Apply(*DM1, DbConnection::current(), contents, QFileInfo(path).fileName(),
                            GreedGauges::instance());
    }
    const QString summary = Dmf::Summary(result);
    if (!summary.isEmpty())
        Prompt::information(summary);
}

void DigitalDmf1Click() {
    if (!DM1 || !DM2)
        return;
    if (!DM1->HasRight(AccessRights::EditGeometry))
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.DefaultExt = QStringLiteral("DMF");
    dialog.Filter = QStringLiteral("Digital (*.Dmf)|*.Dmf");
    dialog.HelpContext = 19;
    const bool chosen = dialog.Execute();
    // The dialog belongs to the main window and is shared, so this help page is taken off it
    // again.
    dialog.HelpContext = 0;
    if (chosen)
        ImportDmfFile(dialog.FileName);
}

} // namespace DmfUi
