#include "register/FMain.h"
#include "register/MainCommands.h"

void MainCommands::ConnectConditions(TMain& main) {
    Q_UNUSED(main);
}
