#pragma once
#include "register/records/DetailCardsUi.h"

class TDM1;

// The point cards of the outlines drawn on a parcel: a plan's or a soil
// group's contour (its name and area above the fields, points entered in
// series) and a servitude's or restriction's outline (the parcel panel
// above). One card, told whose points it edits.
class TPointCard : public TDetailCard {
    Q_OBJECT
public:
    struct Owner {
        Dataset* TDM1::*dataset; // null: the parcel panel
        const char* nameLabel;
        const char* areaLabel;
    };
    TPointCard(const QString& name, const Owner& owner, QWidget* parent = nullptr);
};

// A point of a plan contour, entered in series.
class TNewPlanPoint : public TPointCard {
    Q_OBJECT
public:
    explicit TNewPlanPoint(QWidget* parent = nullptr);
};

// A point of a soil group, entered in series.
class TNewAgroPoint : public TPointCard {
    Q_OBJECT
public:
    explicit TNewAgroPoint(QWidget* parent = nullptr);
};

// A point of a servitude's outline.
class TNewServPoint : public TPointCard {
    Q_OBJECT
public:
    explicit TNewServPoint(QWidget* parent = nullptr);
};

// A point of a restriction's outline.
class TNewLimPoint : public TPointCard {
    Q_OBJECT
public:
    explicit TNewLimPoint(QWidget* parent = nullptr);
};
