// Condition marking (TSelect), replacement of values (TReplace) and assignment over marked parcels (TEditAllPoligons).
#include "register/FMain.h"
#include "register/MainCommands.h"

void MainCommands::ConnectConditions(TMain& main) {
    Q_UNUSED(main);
}
