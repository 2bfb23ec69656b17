// The point window's "Участки из формата Art".
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/points/FImpPrism.h"
#include "exchange/surveys/Art.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"

void TImpPrism::AutoCad1Click() {
    if (!DM1 || !DM2)
        return;
    if (!Prompt::confirm(
            QString::fromUtf8("Вы уверены, что хотите импортировать участки из формата ART (AutoCad) ?")))
        return;
    // Must come before the reading, which takes its lines and start line from Pane.
    PaneFromControls();
    const QVector<Art::Record> records = Art::Read(Pane.Lines, Pane.StartLine());
    // The callback answers false for a stopped import. Records are read beforehand, so a failure
    // in Read leaves the register untouched.
    RunStoring([&](GreedGauges& gauges) {
        return !Art::Store(*DM1, DbConnection::current(), records, gauges).Stopped;
    });
}
