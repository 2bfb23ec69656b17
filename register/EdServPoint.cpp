/*
 * Builds the servitude point card from the description registered as NewServPoint, which must
 * exist because its pointer is dereferenced. Each edit pairs a caption with the field name it is
 * given.
 */
#include "register/EdServPoint.h"

TNewServPoint::TNewServPoint(QWidget* parent)
    : TDetailCard(*Cards::card(QStringLiteral("NewServPoint")), parent) {
    addParcelPanel(false);
    addEdit(QStringLiteral("Точка номер для сортировки"), QStringLiteral("SortNumber"));
    addEdit(QStringLiteral("для отображения"), QStringLiteral("Number"));
    addEdit(QStringLiteral("Координата Х"), QStringLiteral("X"));
    addEdit(QStringLiteral("Координата Y"), QStringLiteral("Y"));
    addEdit(QStringLiteral("Высота H"), QStringLiteral("Z"));
    addEdit(QStringLiteral("Расстояние между точками"), QStringLiteral("LenLine"));
}
