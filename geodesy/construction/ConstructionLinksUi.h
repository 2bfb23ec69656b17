#pragma once
#include "geodesy/construction/ConstructionTable.h"
#include "geodesy/construction/PointCircle.h"

#include <QString>
#include <QStringList>

#include <functional>

// The construction windows connected to the drawing editor's links and the
// register's "PutToRound". table gives the editor's calculation table while
// the editor exists; readPane and writePane reach the point import window's
// pane (making the window when missing).
namespace ConstructionLinks {
void Install(std::function<ConstructionTable::Link()> table,
             std::function<PointCircle::ImportPane()> readPane,
             std::function<void(const QStringList&)> writePane);
void Reset();
// The point-to-circle window in a mode over the installed pane, for the
// point import window's own command.
void ShowPutToRound(const QString& mode);
} // namespace ConstructionLinks
