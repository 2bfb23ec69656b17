#pragma once
#include "documents/buildings/BuildingCardLogic.h"
#include "forms/CardKitUi.h"

// "Список объектов": the plan objects of the current building's parcel
// whose land kind makes them real estate; the row chosen last is kept.
class TListPlan : public TListWindow {
    Q_OBJECT
public:
    explicit TListPlan(QWidget* parent = nullptr);

    // The row chosen while the list was shown last.
    BuildingCard::PlanChoice Chosen;
    QAction* nParams;

    // The list shown for a choice; the chosen plan object's key, 0 when the
    // list was closed without one.
    static int Choose();
    // The same, the chosen row's values; false without a choice.
    static bool Choose(BuildingCard::PlanChoice& chosen);
    // "Параметры": the plan contour card of the row's plan object.
    void nParamsClick();

protected:
    void beforeShow() override;
    void selectCommand() override;
    void finished() override;
};
