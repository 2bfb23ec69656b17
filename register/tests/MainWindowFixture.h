#pragma once
// The register window as the main frame holds it, for the window tests.
#include "register/main/FMain.h"
#include "register/tests/WindowFixture.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

// The register window as a child of an MDI area, shown and active.
struct ActiveMainWindow {
    QMdiArea area;
    TMain* main = nullptr;
    QMdiSubWindow* sub = nullptr;
    ActiveMainWindow() {
        main = new TMain;
        sub = area.addSubWindow(main);
        area.resize(1200, 800);
        area.show();
        sub->show();
        area.setActiveSubWindow(sub);
        QCoreApplication::processEvents();
    }
};
