#pragma once
#include "geodesy/transform/CoordinateCommands.h"

#include <QPair>
#include <QString>

#include <functional>

class EditorHost;

// The coordinate tools' windows connected to the register's and the drawing
// editor's links. editorRecalc gives the editor's recalculation while its
// window exists (empty otherwise); cursor the texts of the editor's cursor
// position fields (X, Y); editorHost the editor's host while it exists.
namespace CoordinateLinks {
void Install(std::function<CoordinateCommands::EditorRecalc()> editorRecalc,
             std::function<QPair<QString, QString>()> cursor, std::function<EditorHost*()> editorHost);
void Reset();
} // namespace CoordinateLinks
