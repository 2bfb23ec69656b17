/*
 * Builds the contour card as a parcel panel followed by plain edits, each tied to a column of the
 * record by name. The calls run in the order of the rows on the form. Nothing here is looked up in
 * another table, so the class needs no refresh of its own and relies on TDetailCard for loading
 * and saving.
 */
#include "register/records/EdPolygon.h"
#include "register/records/RegisterCards.h"

TNewPolygon::TNewPolygon(QWidget* parent) : TDetailCard(*Cards::card(QStringLiteral("NewPolygon")), parent) {
    addParcelPanel(false);
    addEdit(QStringLiteral("Порядковый номер"), QStringLiteral("Number"));
    addEdit(QStringLiteral("Площадь"), QStringLiteral("Area"));
    addEdit(QStringLiteral("Периметр"), QStringLiteral("Perimetr"));
    addEdit(QStringLiteral("Сближение по Х"), QStringLiteral("Ox"));
    addEdit(QStringLiteral("Сближение по Y"), QStringLiteral("Oy"));
    addEdit(QStringLiteral("Смещение площади по Х"), QStringLiteral("Sx"));
    addEdit(QStringLiteral("Смещение площади по Y"), QStringLiteral("Sy"));
    addEdit(QStringLiteral("X минимум"), QStringLiteral("XMin"));
    addEdit(QStringLiteral("Y минимум"), QStringLiteral("YMin"));
    addEdit(QStringLiteral("X максимум"), QStringLiteral("XMax"));
    addEdit(QStringLiteral("Y максимум"), QStringLiteral("YMax"));
    addEdit(QStringLiteral("X центр"), QStringLiteral("XCenter"));
    addEdit(QStringLiteral("Y центр"), QStringLiteral("YCenter"));
}
