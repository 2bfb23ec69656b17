/*
 * Connects the rotation, transformation, shift and clicked-point windows to the callback slots of
 * DrawingLinks and CommandMap, through which commands open them. Install() fills the slots and
 * Reset() empties the same ones. The functions passed to Install() are copied into the stored
 * lambdas and called only when a command runs, so each window gets the editor, recalculation or
 * cursor position of that moment.
 */
#include "geodesy/CoordinateLinksUi.h"

#include "common/VlmFunctionsText.h"
#include "drawing/DrawingLinks.h"
#include "geodesy/FCalcRotate.h"
#include "geodesy/FCalcShift.h"
#include "geodesy/FTransformXY.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/CommandMap.h"

#include <QLineEdit>

#include <tuple>

namespace CoordinateLinks {
// editorRecalc must hold a function, because the slots call it unchecked and an empty one would
// throw. The cursor and editorHost arguments may be empty.
void Install(std::function<CoordinateCommands::EditorRecalc()> editorRecalc,
             std::function<QPair<QString, QString>()> cursor, std::function<EditorHost*()> editorHost) {
    DrawingLinks::CalcRotate = [editorRecalc, editorHost] {
        ShowCalcRotate(
            editorRecalc(),
            [editorHost](const QVector<VlmTypes::TVlmObjPoint>& points) {
                // The host is asked for again at each delivery, as the editor may have changed
                // while the window was open. Without a host the points are dropped silently.
                if (EditorHost* host = editorHost ? editorHost() : nullptr)
                    CoordinateCommands::FillCalcTable(*host, points);
            },
            [editorHost] {
                if (EditorHost* host = editorHost ? editorHost() : nullptr)
                    CoordinateCommands::ClearCalcTable(*host);
            });
    };
    // The two points chosen in the drawing are the station and the target
    // of the conditional system, typed at full precision.
    DrawingLinks::CalcRotatePoints = [editorRecalc, editorHost](const VlmTypes::TArrPoint& first,
                                                                const VlmTypes::TArrPoint& second) {
        ShowCalcRotate(
            editorRecalc(),
            [editorHost](const QVector<VlmTypes::TVlmObjPoint>& points) {
                if (EditorHost* host = editorHost ? editorHost() : nullptr)
                    CoordinateCommands::FillCalcTable(*host, points);
            },
            [editorHost] {
                if (EditorHost* host = editorHost ? editorHost() : nullptr)
                    CoordinateCommands::ClearCalcTable(*host);
            },
            [&first, &second](TCalcRotate& w) {
                // The points are captured by reference, so this callback has to run before the
                // slot returns.
                const auto text = [](double v) { return VlmFunctions::FloatToStrLocale(v); };
                // The first point fills LX1, LY1 and LZ1 and the second LX2, LY2 and LZ2, with the
                // height H going to the Z box.
                for (const auto& [p, x, y, z] :
                     {std::tuple{&first, w.LX1, w.LY1, w.LZ1}, std::tuple{&second, w.LX2, w.LY2, w.LZ2}}) {
                    x->setText(text(p->X));
                    y->setText(text(p->Y));
                    z->setText(text(p->H));
                }
            });
    };
    // The menu command chooses the hint itself, "20" for plan points and "5" otherwise, while the
    // drawing's slot below passes on its caller's hint and item.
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
        // Without a cursor source the window is prepared with two empty strings.
        const QPair<QString, QString> at = cursor ? cursor() : QPair<QString, QString>();
        window.Prepare(at.first, at.second);
        Modal::exec(&window);
    };
}

// Clearing a slot also destroys its lambda and the copied functions in it, so whatever they refer
// to can no longer be reached from here. Every slot added to Install() needs its line here.
void Reset() {
    CommandMap::TransformXY = nullptr;
    DrawingLinks::TransformXY = nullptr;
    DrawingLinks::CalcRotate = nullptr;
    DrawingLinks::CalcRotatePoints = nullptr;
    DrawingLinks::CalcShift = nullptr;
    DrawingLinks::ClickPoint = nullptr;
}
} // namespace CoordinateLinks
