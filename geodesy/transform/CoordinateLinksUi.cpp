/*
 * Fills the function slots in DrawingLinks and CommandMap with lambdas that open the coordinate
 * windows modally, and empties them again in Reset. The editor's recalculation is asked for when a
 * link is called, so a window gets the state of that moment and not that of Install. The rotation
 * and key windows work on the one CalcRotate::SharedEngine, and ConvertByKey relies on this: the
 * points go in, the window applies the key, and the result is read back.
 */
#include "geodesy/transform/CoordinateLinksUi.h"

#include "drawing/DrawingLinks.h"
#include "geodesy/KeptWindowsUi.h"
#include "geodesy/transform/FCalcRotate.h"
#include "geodesy/transform/FCalcShift.h"
#include "geodesy/transform/FTransformXY.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/CommandMap.h"

namespace CoordinateLinks {
void Install(std::function<CoordinateCommands::EditorRecalc()> editorRecalc,
             std::function<QPair<QString, QString>()> cursor, std::function<EditorHost*()> editorHost) {
    // The rotation window over the current parcel, its boxes filled first
    // when prepare is given.
    const auto rotate = [editorRecalc, editorHost](const std::function<void(TCalcRotate&)>& prepare) {
        ShowCalcRotate(
            editorRecalc(),
            [editorHost](const QVector<VlmTypes::TVlmObjPoint>& points) {
                // The host is looked up on each call, because the kept rotation window holds this
                // callback while the editor can close; without a host no table is filled.
                if (EditorHost* host = editorHost ? editorHost() : nullptr)
                    CoordinateCommands::FillCalcTable(*host, points);
            },
            [editorHost] {
                if (EditorHost* host = editorHost ? editorHost() : nullptr)
                    CoordinateCommands::ClearCalcTable(*host);
            },
            prepare);
    };
    DrawingLinks::CalcRotate = [rotate] { rotate({}); };
    DrawingLinks::CalcRotatePoints = [rotate](const VlmTypes::TArrPoint& first,
                                              const VlmTypes::TArrPoint& second) {
        // Capturing by reference works because ShowCalcRotate runs prepare before it returns and
        // does not store it.
        rotate([&](TCalcRotate& w) { w.SetPoints(first, second); });
    };
    DrawingLinks::CalcRotateReduced = [rotate](const VlmTypes::TArrPoint& l1, const VlmTypes::TArrPoint& l2,
                                               const VlmTypes::TArrPoint& e1, const VlmTypes::TArrPoint& e2) {
        rotate([&](TCalcRotate& w) { w.SetPoints(l1, l2, &e1, &e2); });
    };
    // The key window in its combined mode converts the two points alone.
    DrawingLinks::ConvertByKey = [editorRecalc](int owner, const VlmTypes::TCalcPoint& p1,
                                                const VlmTypes::TCalcPoint& p2) {
        using Pair = std::pair<VlmTypes::TCalcPoint, VlmTypes::TCalcPoint>;
        CalcRotate::Engine& engine = CalcRotate::SharedEngine();
        engine.SetPointPair(owner, {0, p1.X, p1.Y, p1.H}, {0, p2.X, p2.Y, p2.H});
        // Calculate in the key window ends with Ok after applying the key to the pair set just
        // above. A cancelled window gives Combi back unchanged, so the caller gets an empty result
        // and the engine's points are not read.
        if (ShowCalcShift(QStringLiteral("Combi"), editorRecalc()) != QLatin1String("Ok"))
            return std::optional<Pair>();
        const auto converted = engine.TargetPointPair();
        if (!converted)
            return std::optional<Pair>();
        const auto point = [](const VlmTypes::TVlmObjPoint& p) {
            VlmTypes::TCalcPoint c;
            c.Status = 1;
            c.X = p.X;
            c.Y = p.Y;
            // The engine's points hold the height in Z, while TCalcPoint holds it in H.
            c.H = p.Z;
            return c;
        };
        return std::optional<Pair>(Pair{point(converted->first), point(converted->second)});
    };
    CommandMap::TransformXY = [editorRecalc](CommandMap::TransformOf of) {
        ShowTransformXY(of == CommandMap::TransformOf::PlanPoints ? QStringLiteral("20")
                                                                  : QStringLiteral("5"),
                        QString(), editorRecalc());
    };
    DrawingLinks::TransformXY = [editorRecalc](const QString& hint, const QString& item) {
        ShowTransformXY(hint, item, editorRecalc());
    };
    DrawingLinks::CalcShift = [editorRecalc](const QString& hint) { ShowCalcShift(hint, editorRecalc()); };
    DrawingLinks::ClickPoint = [cursor] {
        TClickPoint window;
        // Without a cursor source both texts are empty and the window still opens.
        const QPair<QString, QString> at = cursor ? cursor() : QPair<QString, QString>();
        window.Prepare(at.first, at.second);
        Modal::exec(&window);
    };
}

void Reset() {
    KeptWindows::Reset();
    CommandMap::TransformXY = nullptr;
    DrawingLinks::TransformXY = nullptr;
    DrawingLinks::CalcRotate = nullptr;
    DrawingLinks::CalcRotatePoints = nullptr;
    DrawingLinks::CalcRotateReduced = nullptr;
    DrawingLinks::ConvertByKey = nullptr;
    DrawingLinks::CalcShift = nullptr;
    DrawingLinks::ClickPoint = nullptr;
}
} // namespace CoordinateLinks
