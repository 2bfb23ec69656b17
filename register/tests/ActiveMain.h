#pragma once
// The register's logic without its window, active, so that its panels
// refresh; counts the times it showed its state anew.
#include "register/main/RegisterMain.h"

struct ActiveMain : TMainData {
    bool active = true;
    int changes = 0;
    bool IsActiveForm() const override { return active; }
    void StateChanged() override { ++changes; }
};
