#include "data/AccessRights.h"
#include "data/Data1.h"
#include "platform/VlmError.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/main/FMain.h"
#include "register/main/MainCommands.h"
#include "register/valuation/FCalcKofAgro.h"
#include "register/valuation/FImpAgro.h"

#include <QAction>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

void MainCommands::ConnectValuation(TMain& main) {
    // Average score and fertility indices: the valuation window. The item
    // is disabled by design; the window opens only from here.
    QAction* n25 =
        main.AddCommand(S("mAgro"), S("N25"), S("Расчёт среднего бала и индексов плодородия почв"));
    n25->setEnabled(false);
    QObject::connect(n25, &QAction::triggered, &main,
                     [] { CommandGuard::run([] { TCalcKofAgro::N25Click(); }); });
    // Coefficients and bonitet scores from a workbook (import right).
    QAction* n17 =
        main.AddCommand(S("mImport"), S("N17"), S("Коэффициентов и баллов бонитета для агрогрупп"));
    QObject::connect(n17, &QAction::triggered, &main, [] {
        CommandGuard::run([] {
            if (!DM1 || !DM1->HasRight(AccessRights::ImportMenu))
                throw VlmError(S("Нет прав на импорт данных"));
            TImpAgro::Show();
        });
    });
}
