/*
 * Adds no find commands; the window passed in stays unchanged.
 */
#include "register/FMain.h"
#include "register/MainCommands.h"

void MainCommands::ConnectFind(TMain& main) {
    Q_UNUSED(main);
}
