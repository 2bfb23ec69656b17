#pragma once
// The main frame's "wMap" as the frame keeps it: the map-document window
// made once and shown again on every trigger.
#include "map/plotvue/FPlotvue.h"
#include "shell/ShellLinks.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

struct MapFrame {
    QAction wMap;
    QPointer<TPlotvue> window;
    int created = 0; // windows made

    MapFrame() {
        wMap.setObjectName(QStringLiteral("wMap"));
        QObject::connect(&wMap, &QAction::triggered, [this] {
            if (!window) {
                window = new TPlotvue;
                ++created;
            }
            window->resize(900, 700);
            window->show();
        });
        ShellLinks::SetMainFrameItems(
            [this](const QString& n) { return n == QLatin1String("wMap") ? &wMap : nullptr; });
    }
    ~MapFrame() {
        ShellLinks::SetMainFrameItems(nullptr);
        delete window;
    }
    MapFrame(const MapFrame&) = delete;
    MapFrame& operator=(const MapFrame&) = delete;

    // The window shown through the map document link, its layers and
    // working folder the given one (no templates there: the installed ones
    // serve).
    TPlotvue& open(const QString& folder) {
        PlotvueDocumentLink().ShowWindow();
        window->Doc().LayerFolder = folder;
        window->Doc().WorkFolder = folder;
        QApplication::processEvents();
        return *window;
    }
};
