// Edits of selected objects in the drawing editor on SQLite: reverse,
// duplicate and delete of a plan contour of 100 vertices and of 10,000, and
// a paste of as many point lines. Each edit writes its rows, recalculates the
// contour and reloads the model once. The cost per vertex of the large
// contour must be at most twice the small one's for every edit. Exits with 1
// when a target is missed.
#include "bench/BenchCommit.h"
#include "data/SchemaUpgrade.h"
#include "drawing/DrawingClipboard.h"
#include "drawing/DrawingDocument.h"
#include "platform/VlmError.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/AppPaths.h"
#include "shell/StartData.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
void exec(QSqlQuery& q) {
    if (!q.exec())
        throw VlmError(q.lastError().text() + QStringLiteral("\n") + q.lastQuery());
}

// A parcel with one plan contour of n vertices on a wavy circle, closed on
// its first vertex.
DrawingDocument::CurrentRows parcel(DbConnection& c, int n) {
    QSqlDatabase db = c.database();
    const SqlDialect& d = c.dialect();
    db.transaction();
    DrawingDocument::CurrentRows r;
    r.ID_Object =
        d.insertRow(db, QStringLiteral("Object"), {"IKN", "Address", "ID_Type"},
                    {QStringLiteral("1"), QStringLiteral("вул. Польова"), 0}, QStringLiteral("ID_Object"))
            .toInt();
    const int land = d.insertRow(db, QStringLiteral("Land"), {"ID_Object", "Name", "Number"},
                                 {r.ID_Object, QStringLiteral("сад"), 1}, QStringLiteral("ID_Land"))
                         .toInt();
    QSqlQuery q(db);
    q.prepare(d.insertSql(QStringLiteral("LandPoint"), {"ID_Land", "SortNumber", "Number", "X", "Y", "Z"}));
    const double radius = 20 + n / 10.0;
    for (int i = 0; i <= n; ++i) {
        const int k = i % n;
        const double a = 2 * M_PI * k / n, rr = radius * (1 + 0.05 * std::sin(7 * a));
        q.bindValue(0, land);
        q.bindValue(1, i + 1);
        q.bindValue(2, k + 1);
        q.bindValue(3, 5400000 + rr * std::cos(a));
        q.bindValue(4, 1300000 + rr * std::sin(a));
        q.bindValue(5, 0.01 * (k % 100));
        exec(q);
    }
    Bench::commitOrExit(db);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kEdits[] = {"reverse", "duplicate", "delete", "paste"};

int run() {
    QTemporaryDir dir;
    AppPaths::setWorkFolder(dir.path());
    DbConnection c;
    c.open(ConnectionTarget::fromServer(QString(), dir.path()), QStringLiteral("sa"), QString());
    SchemaUpgrade(c).CreateWholeSchema();

    EditorHost host;
    DrawingDocument doc(host);
    DrawingDocument::CurrentRows rows;
    doc.Connection = [&c]() -> DbConnection& { return c; };
    doc.Current = [&rows] { return rows; };
    doc.RefreshDatasets = [] {};
    doc.CanEditPoints = [] { return true; };
    host.LVLayer.Caption = QStringLiteral("план");
    host.LVLayer.EditImage = EditorHost::ImageEditable;
    host.TbPick = true;
    StartData().CurrentScale = QStringLiteral("500");

    auto selectPlan = [&doc](int n) {
        doc.Selection.Items.clear();
        int seen = 0;
        for (int i = 0; i < doc.Model.Items.size(); ++i)
            if (doc.Model.Items[i].LayerKind == LayerPlan && seen++ == n) {
                VlmTypes::TSelObjectItem s;
                s.ObjectIndex = i;
                doc.Selection.Items.append(s);
            }
    };
    // Per edit, the median seconds of the runs on a fresh parcel each.
    auto timeEdits = [&](int n, int runs) {
        std::array<std::vector<double>, 4> times;
        for (int run = 0; run < runs; ++run) {
            rows = parcel(c, n);
            doc.FormClose();
            doc.LoadModel(true);
            QElapsedTimer t;
            auto timed = [&](int edit, const std::function<void()>& f) {
                t.start();
                f();
                times[size_t(edit)].push_back(t.nsecsElapsed() / 1e9);
            };
            selectPlan(0);
            QGuiApplication::clipboard()->setText(
                DrawingClipboard::PointText(doc.Model, doc.Selection, Precision::PrecisionSettings()));
            timed(0, [&] { doc.ReverseSelected(); });
            timed(1, [&] { doc.DuplicateSelected(); });
            selectPlan(1);
            timed(2, [&] { doc.DeleteSelected(); });
            timed(3, [&] { doc.PasteFromClipboard(); });
        }
        std::array<double, 4> r{};
        for (size_t i = 0; i < 4; ++i)
            r[i] = median(times[i]);
        return r;
    };

    const int small = 100, large = 10000;
    timeEdits(small, 3); // warm the caches
    const std::array<double, 4> tSmall = timeEdits(small, 21);
    const std::array<double, 4> tLarge = timeEdits(large, 3);
    bool met = true;
    for (size_t i = 0; i < 4; ++i) {
        const double perSmall = tSmall[i] / (small + 1), perLarge = tLarge[i] / (large + 1);
        const double ratio = perLarge / perSmall;
        std::printf("%-9s %5d vertices: %8.3f ms, %6.2f us per vertex; %5d vertices: %9.3f ms, %6.2f us per "
                    "vertex; ratio %.2f (limit 2)\n",
                    kEdits[i], small, tSmall[i] * 1e3, perSmall * 1e6, large, tLarge[i] * 1e3, perLarge * 1e6,
                    ratio);
        met = met && ratio <= 2.0;
    }
    return met ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        return run();
    } catch (const VlmError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 2;
    }
}
