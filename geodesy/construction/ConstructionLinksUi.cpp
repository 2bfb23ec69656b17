/*
 * Connects the construction windows to the drawing editor's links and to a register command.
 * Install stores the two pane functions here and fills the links with lambdas that carry their own
 * copy of table, so a window asks for the table when it needs it. Reset undoes all of this.
 */
#include "geodesy/construction/ConstructionLinksUi.h"

#include "drawing/DrawingLinks.h"
#include "geodesy/KeptWindowsUi.h"
#include "geodesy/construction/FCalcBazis.h"
#include "geodesy/construction/FCalcBuffer.h"
#include "geodesy/construction/FCalcLine.h"
#include "geodesy/construction/FMarkCalc.h"
#include "geodesy/construction/FPutToRound.h"
#include "register/CommandMap.h"

namespace ConstructionLinks {
namespace {
std::function<PointCircle::ImportPane()> g_readPane;
std::function<void(const QStringList&)> g_writePane;

// Filled by position: a changed field order in Chosen would mix up the numbers without a compile
// error.
TTwoPointWindow::Chosen chosen(const DrawingLinks::ChosenPoint& p) {
    return {p.ID_Point, p.SortNumber, p.Number, p.X, p.Y};
}
} // namespace

// The leading :: selects the global three-argument function; the panes are read at the moment of
// the call, so a later Install takes effect here too.
void ShowPutToRound(const QString& mode) {
    ::ShowPutToRound(mode, g_readPane, g_writePane);
}

void Install(std::function<ConstructionTable::Link()> table,
             std::function<PointCircle::ImportPane()> readPane,
             std::function<void(const QStringList&)> writePane) {
    g_readPane = std::move(readPane);
    g_writePane = std::move(writePane);
    DrawingLinks::MarkCalc = [table](const QString& hint, double base) {
        return ShowMarkCalc(hint, base, table);
    };
    DrawingLinks::CalcBazis = [table](const QString& hint) { ShowCalcBazis(hint, table); };
    DrawingLinks::CalcLine = [table](const DrawingLinks::ChosenPoint& a, const DrawingLinks::ChosenPoint& b) {
        ShowCalcLine(chosen(a), chosen(b), table);
    };
    DrawingLinks::CalcBuffer = [table](const DrawingLinks::ChosenPoint& a,
                                       const DrawingLinks::ChosenPoint& b) {
        ShowCalcBuffer(chosen(a), chosen(b), table);
    };
    CommandMap::PutToRound = [] { ShowPutToRound(QStringLiteral("Plan")); };
}

// Emptying the links also lets go of the table copies held in their lambdas.
void Reset() {
    KeptWindows::Reset();
    DrawingLinks::MarkCalc = nullptr;
    DrawingLinks::CalcBazis = nullptr;
    DrawingLinks::CalcLine = nullptr;
    DrawingLinks::CalcBuffer = nullptr;
    CommandMap::PutToRound = nullptr;
    g_readPane = nullptr;
    g_writePane = nullptr;
}
} // namespace ConstructionLinks
