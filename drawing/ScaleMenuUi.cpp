/*
 * Adds thirty scale items through the caller's `add`; item 0 carries denominator 0, and item i
 * takes the scale with index i - 1.
 */
#include "drawing/ScaleMenuUi.h"

#include "drawing/DrawingDocument.h"

#include <QAction>

void FillScaleMenu(const std::function<QAction*(const QString& caption, const QString& hint)>& add) {
    for (int i = 0; i <= 29; ++i) {
        const int d = i == 0 ? 0 : DrawingDocument::ScaleDenominator(i - 1);
        const QString hint = QString::number(d);
        QAction* a =
            add(i == 0 ? QStringLiteral("без масштабирования") : QStringLiteral("1:%1").arg(d), hint);
        a->setObjectName(QStringLiteral("nScale%1").arg(i));
        a->setToolTip(hint);
    }
}
