#pragma once
// The steps the program tests take with one parcel: the register window
// opened on it, the map window with the register's layer loaded and the
// parcel selected, and what the reports shown meanwhile print.
#include "data/Data1.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/dataset/Dataset.h"
#include "register/main/FMain.h"
#include "shell/FStart.h"
#include "shell/ReportRunner.h"
#include "testsupport/PdfText.h"

#include <QAction>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The register window with the parcel `id` current; null (and a failure) when
// the list does not hold it.
inline TMain* RegisterOnParcel(int id) {
    DM1->QbObject->refresh();
    if (!DM1->QbObject->locate(QStringLiteral("ID_Object"), id)) {
        ADD_FAILURE() << "parcel " << id << " is not in the list";
        return nullptr;
    }
    Start->wObjectClick();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    EXPECT_NE(main, nullptr);
    return main;
}

// The map window holding the register's layer with its only parcel selected.
inline TPlotvue* MapWithTheParcelSelected() {
    Start->wMapClick();
    auto* map = dynamic_cast<TPlotvue*>(Start->RegisterWindow(RegisterWindowKind::Plotvue));
    if (!map) {
        ADD_FAILURE() << "no map window";
        return nullptr;
    }
    map->N66->trigger();
    if (map->Doc().View.Project.Layers.size() != 1) {
        ADD_FAILURE() << "layers: " << map->Doc().View.Project.Layers.size();
        return nullptr;
    }
    TMapSelItem item;
    item.Layer = 0;
    item.Object = 0;
    map->Doc().Selection = {item};
    return map;
}

// What every report shown while this lives prints, read back from its PDF,
// by template file name; and each report's PDF in the order shown.
struct Printed {
    QTemporaryDir out;
    QMap<QString, QString> texts;
    QStringList pdfs;
    explicit Printed(const QString& pdftotext) {
        ReportRunner().SetShowReport([this, pdftotext](ReportEngine& engine) {
            pdfs << out.filePath(QString::number(pdfs.size()) + QStringLiteral(".pdf"));
            const PrintedReport p = printedReport(engine, pdftotext, pdfs.last());
            texts[p.File] = p.Text;
        });
    }
    ~Printed() { ReportRunner().SetShowReport(nullptr); }
};
