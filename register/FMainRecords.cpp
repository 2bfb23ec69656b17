/*
 * Adds no record commands; the window passed in stays unchanged.
 */
#include "register/FMain.h"
#include "register/MainCommands.h"

void MainCommands::ConnectRecords(TMain& main) {
    Q_UNUSED(main);
}
