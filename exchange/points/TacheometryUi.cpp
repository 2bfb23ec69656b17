/*
 * Runs the import of a total station's file from the menu command. The right is checked first,
 * then the file is chosen, its kind found and its text parsed in full. Only after that does Import
 * ask about the parcel and write, so a file with an unreadable number creates no parcel.
 * Cancelling the dialog or choosing a file of another extension ends the command silently.
 */
#include "exchange/points/TacheometryUi.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "exchange/points/Tacheometry.h"
#include "forms/CardKitUi.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QFile>
#include <QFileInfo>

namespace TacheometryUi {
void IcsDatTxt1Click() {
    if (!DM1)
        return;
    if (!DM1->CanEditPoints)
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.DefaultExt = QStringLiteral("*.ics;*.dat;*.txt");
    dialog.Filter =
        QStringLiteral("Файл тахеометрической съёмки (*.ics,*.dat,*.txt)|*.ics;*.dat;*.txt|Sokkia "
                       "(*.ics)|*.ics|Trimble (*.dat)|*.dat|TopCon (*.txt)|*.txt");
    dialog.HelpContext = 19;
    const bool chosen = dialog.Execute();
    // The dialog is reached by reference and is not this command's own, so the help topic is reset
    // at once, even after a cancel.
    dialog.HelpContext = 0;
    if (!chosen || !QFileInfo(dialog.FileName).isFile())
        return;
    const std::optional<Tacheometry::Kind> kind = Tacheometry::KindOf(dialog.FileName);
    if (!kind)
        return;
    QFile file(dialog.FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(
            QStringLiteral("%1: Не удаётся открыть файл").arg(QFileInfo(dialog.FileName).fileName()));
    Tacheometry::Contents contents;
    // Only parsing is covered, so the file name is put before errors about its lines and not
    // before those raised by Import.
    try {
        contents =
            Tacheometry::Parse(*kind, file.readAll(), Geometry::Db::RecalcSettingsFromSettings().Precision);
    } catch (const VlmError& e) {
        throw VlmError(QStringLiteral("%1: %2").arg(QFileInfo(dialog.FileName).fileName(), e.message()));
    }

    Tacheometry::Import(*DM1, contents, [](const QString& name, const QString& mode) {
        return RegisterWindows::exec(name, mode);
    });
}
} // namespace TacheometryUi
