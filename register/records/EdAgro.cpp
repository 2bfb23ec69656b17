/*
 * Lays out the soil-group card: read-only parcel figures go into the top layout and editable boxes
 * into the form, while the inherited bindings and radio groups carry the values, so the class has
 * no handlers of its own.
 */
#include "register/records/EdAgro.h"
#include "register/records/RegisterCards.h"

#include "data/Data1.h"
#include "platform/dataset/DatasetBindersUi.h"

#include <QFormLayout>
#include <QLineEdit>

TNewAgro::TNewAgro(QWidget* parent) : TDetailCard(*Cards::card(QStringLiteral("NewAgro")), parent) {
    addParcelPanel(false);
    auto* panel = new QFormLayout;
    QLineEdit* cost = CardUi::readOnly(this, "EditCostTax");
    // Bound to the parcel's dataset, unlike the group's own Cost below.
    bindEdit(cost, DM1->QbObject, QStringLiteral("CostTax"));
    panel->addRow(QStringLiteral("Денежная оценка участка"), cost);
    m_top->addLayout(panel);
    addMemo(QStringLiteral("Наименование агрогруппы"), QStringLiteral("Name"));
    const std::pair<const char*, const char*> edits[] = {
        {"Балл бонитета для агрогруппы", "Agro"}, {"Коэффициент для бонитета", "Kof"},
        {"Площадь агрогруппы", "Area"},           {"Периметр", "Perimetr"},
        {"Площадь проектных дорог", "Road"},      {"Денежная оценка агрогруппы", "Cost"},
    };
    for (const auto& [label, column] : edits)
        addEdit(QString::fromUtf8(label), QString::fromLatin1(column));
    // Values pair with texts by position, not by size: the third button stores 14.
    addRadio(
        QStringLiteral("Угодья"), QStringLiteral("ID_TypeLand"),
        {QStringLiteral("пашня"), QStringLiteral("пастбища"), QStringLiteral("луга"), QStringLiteral("сады")},
        {7, 13, 14, 10});
    // Bool values make refresh compare this column as a bool.
    addRadio(QStringLiteral("Тип агрогруппы"), QStringLiteral("ID_TypeArea"),
             {QStringLiteral("контур"), QStringLiteral("вырезка (площадь с минусом)")}, {false, true});
}
