/*
 * Adds no geometry commands; the window passed in stays unchanged.
 */
#include "register/FMain.h"
#include "register/MainCommands.h"

void MainCommands::ConnectGeometry(TMain& main) {
    Q_UNUSED(main);
}
