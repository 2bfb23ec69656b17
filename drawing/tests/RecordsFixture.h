#pragma once
// The register's modules on a fresh database (either back end), a drawing
// document over them and the parcel's record commands with recorded tabs
// and cards.
#include "data/tests/WorkingRows.h"
#include "drawing/DrawingDocument.h"
#include "drawing/ParcelRecords.h"
#include "platform/dataset/DatasetField.h"
#include "register/tests/RegisterFixture.h"
#include "shell/StartData.h"
#include "testsupport/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace RecordsFixture {
inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct RecordsDb : RegisterDb {
    EditorHost host;
    DrawingDocument doc{host};
    ParcelRecords rec{doc};
    QStringList tabs;
    int tab = -1;
    int recalculations = 0;
    QStringList cards;
    QString cardAnswer = QStringLiteral("Cancel");
    std::vector<int> selected;
    // The window's contour tabs: counted, then filled by the records.
    struct ContourTabs final : EditorWindowSteps {
        RecordsDb& Db;
        explicit ContourTabs(RecordsDb& db) : Db(db) {}
        void FillContourTabs() override {
            ++Db.recalculations;
            Db.rec.FillContourTabs();
        }
    } contourTabs{*this};

    explicit RecordsDb(DbKind kind, const QList<int>& rights = {21, 22, 41, 51}) : RegisterDb(kind, rights) {
        rec.ShowTabs = [this](const QStringList& t, int current) {
            tabs = t;
            tab = current;
        };
        rec.ShowCard = [this](const QString& name, const QString& mode) {
            cards << name + QLatin1Char(' ') + mode;
            return cardAnswer;
        };
        rec.SelectedPoints = [this] { return selected; };
        host.Window.Install(contourTabs);
    }
    Dataset& parcels() { return *dm().QbObject; }
    int current() { return parcels().fieldByName(QStringLiteral("ID_Object")).AsInteger(); }
    void mark(int parcel) {
        m.run(QStringLiteral("Update Object Set Ok = ? Where ID_Object = ?"), {u("ю"), parcel});
    }
};
} // namespace RecordsFixture

using RecordsFixture::RecordsDb;
