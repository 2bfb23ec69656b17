/*
 * Builds the card for a point of a soil group: the group's name and area on top for reference,
 * then seven editable fields of the point itself. All of the card's behaviour beyond this layout
 * comes from TDetailCard.
 */
#include "register/EdAgroPoint.h"

#include "data/Data1.h"
#include "platform/dataset/DatasetBindersUi.h"

#include <QFormLayout>
#include <QLineEdit>

// The card description is looked up by name and dereferenced at once, so "NewAgroPoint" must be
// known to Cards.
TNewAgroPoint::TNewAgroPoint(QWidget* parent)
    : TDetailCard(*Cards::card(QStringLiteral("NewAgroPoint")), parent) {
    auto* panel = new QFormLayout;
    QLineEdit* name = CardUi::readOnly(this, "ParentName");
    // Bound to the parent's dataset, not the point's, and read-only, so the group cannot be
    // changed from here. DM1 must exist by now.
    bindEdit(name, DM1->TbAgro, QStringLiteral("Name"));
    panel->addRow(QStringLiteral("Наименование агрогруппы"), name);
    QLineEdit* area = CardUi::readOnly(this, "ParentArea");
    bindEdit(area, DM1->TbAgro, QStringLiteral("Area"));
    panel->addRow(QStringLiteral("Площадь агрогруппы"), area);
    m_top->addLayout(panel);
    addEdit(QStringLiteral("Точка номер для сортировки"), QStringLiteral("SortNumber"));
    addEdit(QStringLiteral("Точка номер для отображения"), QStringLiteral("Number"));
    addEdit(QStringLiteral("Наименование точки"), QStringLiteral("Name"));
    addEdit(QStringLiteral("Координата X"), QStringLiteral("X"));
    addEdit(QStringLiteral("Координата Y"), QStringLiteral("Y"));
    addEdit(QStringLiteral("Высота H"), QStringLiteral("Z"));
    addEdit(QStringLiteral("Расстояние между точками"), QStringLiteral("LenLine"));
}
