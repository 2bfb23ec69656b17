#pragma once
// The register window as the main frame holds it, for the window tests.
#include "register/main/FMain.h"
#include "register/tests/WindowFixture.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <gtest/gtest.h>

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
    // Opens the tab of that title, as a click on it does.
    void openTab(const QString& title) const {
        for (int i = 0; i < main->PageControl1->count(); ++i)
            if (main->PageControl1->tabText(i) == title)
                main->PageControl1->setCurrentIndex(i);
        ASSERT_EQ(main->PageControl1->tabText(main->PageControl1->currentIndex()), title);
    }
};
