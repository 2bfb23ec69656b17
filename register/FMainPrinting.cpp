#include "register/FMain.h"
#include "register/MainCommands.h"

void MainCommands::ConnectPrinting(TMain& main) {
    Q_UNUSED(main);
}
