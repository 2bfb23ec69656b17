/*
 * Builds the point cards of four kinds of outline from one constructor. A subclass passes a card
 * name, which selects the description in Cards, and an owner whose dataset decides between a
 * read-only name and area panel and the parcel panel. The edits then follow in the order of a
 * local table.
 */
#include "register/records/PointCardsUi.h"
#include "register/records/RegisterCards.h"

#include "data/Data1.h"
#include "platform/dataset/DatasetBindersUi.h"

#include <QFormLayout>
#include <QLineEdit>

// The name must be one that Cards::card finds, as its result is dereferenced at once.
TPointCard::TPointCard(const QString& name, const Owner& owner, QWidget* parent)
    : TDetailCard(*Cards::card(name), parent) {
    using Field = std::pair<const char*, const char*>;
    if (owner.dataset) {
        auto* panel = new QFormLayout;
        QLineEdit* ownerName = CardUi::readOnly(this, "ParentName");
        // The member pointer is applied to DM1 only here, so DM1 must exist before a card is
        // built.
        bindEdit(ownerName, DM1->*owner.dataset, QStringLiteral("Name"));
        panel->addRow(QString::fromUtf8(owner.nameLabel), ownerName);
        QLineEdit* area = CardUi::readOnly(this, "ParentArea");
        bindEdit(area, DM1->*owner.dataset, QStringLiteral("Area"));
        panel->addRow(QString::fromUtf8(owner.areaLabel), area);
        m_top->addLayout(panel);
        const Field fields[] = {
            {"Точка номер для сортировки", "SortNumber"},
            {"Точка номер для отображения", "Number"},
            {"Наименование точки", "Name"},
            {"Координата X", "X"},
            {"Координата Y", "Y"},
            {"Высота H", "Z"},
            {"Расстояние между точками", "LenLine"},
        };
        // Labels are Cyrillic and need UTF-8; column names are plain ASCII.
        for (const auto& [label, column] : fields)
            addEdit(QString::fromUtf8(label), QString::fromLatin1(column));
        return;
    }
    addParcelPanel(false);
    const Field fields[] = {
        {"Точка номер для сортировки", "SortNumber"},
        {"для отображения", "Number"},
        {"Координата Х", "X"},
        {"Координата Y", "Y"},
        {"Высота H", "Z"},
        {"Расстояние между точками", "LenLine"},
    };
    for (const auto& [label, column] : fields)
        addEdit(QString::fromUtf8(label), QString::fromLatin1(column));
}

// The owner is the plan itself, TbPlan; the points are in TbPlanPoint, named by the card's
// description.
TNewPlanPoint::TNewPlanPoint(QWidget* parent)
    : TPointCard(QStringLiteral("NewPlanPoint"),
                 {&TDM1::TbPlan, "Наименование объекта план", "Площадь плана"}, parent) {}

TNewAgroPoint::TNewAgroPoint(QWidget* parent)
    : TPointCard(QStringLiteral("NewAgroPoint"),
                 {&TDM1::TbAgro, "Наименование агрогруппы", "Площадь агрогруппы"}, parent) {}

// Without a dataset the labels are never read, so they may be null.
TNewServPoint::TNewServPoint(QWidget* parent)
    : TPointCard(QStringLiteral("NewServPoint"), {nullptr, nullptr, nullptr}, parent) {}

TNewLimPoint::TNewLimPoint(QWidget* parent)
    : TPointCard(QStringLiteral("NewLimPoint"), {nullptr, nullptr, nullptr}, parent) {}
