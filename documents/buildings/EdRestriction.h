#pragma once
#include "documents/buildings/EdBuildingSrv.h"

// The restriction card of the register's current building.
class TNewRestriction : public TBuildingEncumbrance {
    Q_OBJECT
public:
    explicit TNewRestriction(QWidget* parent = nullptr);
};
