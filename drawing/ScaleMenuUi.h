#pragma once
#include <QString>

#include <functional>

class QAction;

// The scale pop-up's items, "без масштабирования" first, then 1:N for each
// of the editor's scales: named nScale0, nScale1, ... with the denominator
// as their tip. `add` makes the item of the caption and connects it to
// what choosing the denominator (the tip's text) does.
void FillScaleMenu(const std::function<QAction*(const QString& caption, const QString& hint)>& add);
