/*
 * Adds no valuation commands; the window passed in stays unchanged.
 */
#include "register/FMain.h"
#include "register/MainCommands.h"

void MainCommands::ConnectValuation(TMain& main) {
    Q_UNUSED(main);
}
