/*
 * Builds the card for a point of a limitation: a parcel panel, then six editable fields for
 * numbering, coordinates, height and distance. Unlike the soil group's point it offers no Name
 * field.
 */
#include "register/EdLimPoint.h"

TNewLimPoint::TNewLimPoint(QWidget* parent)
    : TDetailCard(*Cards::card(QStringLiteral("NewLimPoint")), parent) {
    addParcelPanel(false);
    addEdit(QStringLiteral("Точка номер для сортировки"), QStringLiteral("SortNumber"));
    addEdit(QStringLiteral("для отображения"), QStringLiteral("Number"));
    addEdit(QStringLiteral("Координата Х"), QStringLiteral("X"));
    addEdit(QStringLiteral("Координата Y"), QStringLiteral("Y"));
    addEdit(QStringLiteral("Высота H"), QStringLiteral("Z"));
    addEdit(QStringLiteral("Расстояние между точками"), QStringLiteral("LenLine"));
}
