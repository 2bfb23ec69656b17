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

using namespace Qt::StringLiterals;

void MainCommands::ConnectValuation(TMain& main) {
    // Average score and fertility indices: the valuation window. The item
    // is disabled by design; the window opens only from here.
    QAction* n25 =
        main.AddCommand(u"mAgro"_s, u"N25"_s, u"Расчёт среднего бала и индексов плодородия почв"_s);
    n25->setEnabled(false);
    QObject::connect(n25, &QAction::triggered, &main,
                     [] { CommandGuard::run([] { TCalcKofAgro::Show(); }); });
    // Coefficients and bonitet scores from a workbook (import right).
    QAction* n17 =
        main.AddCommand(u"mImport"_s, u"N17"_s, u"Коэффициентов и баллов бонитета для агрогрупп"_s);
    QObject::connect(n17, &QAction::triggered, &main, [] {
        CommandGuard::run([] {
            if (!DM1 || !DM1->HasRight(AccessRights::ImportMenu))
                throw VlmError(u"Нет прав на импорт данных"_s);
            TImpAgro::Show();
        });
    });
}
