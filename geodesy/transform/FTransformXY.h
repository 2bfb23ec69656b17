#pragma once
#include "geodesy/transform/CoordinateCommands.h"

#include <QDialog>

#include <functional>

class QAction;
class QLineEdit;
class QProgressBar;
class QToolButton;

// "Преобразование координат": the operations on the current contour's
// points (Hint "5") or the plan contour's ("20") from the menu
// "Вычисления" and the tool bar. Run(item) runs one menu item without
// showing the window, as the drawing editor does.
class TTransformXY : public QDialog {
public:
    explicit TTransformXY(QWidget* parent = nullptr);

    QString Hint;
    // The drawing editor's recalculation while its window exists.
    CoordinateCommands::EditorRecalc EditorRecalc;

    QLineEdit *Edit1, *Edit2;
    QProgressBar* ProgressBar1;
    QAction *mShiftPoints, *mShiftPointsForAll, *mSortPolygon, *mResortBack, *mPointToUp, *mChangeXtoY,
        *mAddPlanMinPoly, *mLineToPoly, *mPolyLine, *mPointsToLine, *mSortPntByName, *mTransToWgs,
        *mTransToKras;
    QToolButton *tbShiftPoints, *tbSortPolygon, *tbResortBack, *tbPointToUp, *tbChangeXtoY;

    // Enables the items by Hint, as on activation.
    void EnableByHint();
    // Runs the menu item of that objectName; false when there is none.
    bool Run(const QString& item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* item(const char* name, const QString& caption, std::function<void()> run);
    void contour(const CoordinateCommands::ContourOperation& operation);
    void whole(const CoordinateCommands::Transform& transform);
    void geographic(bool toGeo);
};

// "Создание новой точки": a point added to the current contour at the
// drawing editor's cursor.
class TClickPoint : public QDialog {
public:
    explicit TClickPoint(QWidget* parent = nullptr);
    QLineEdit *Edit1, *Edit2, *Edit3;
    // Fills the fields: the cursor's X and Y texts, the current point's height.
    void Prepare(const QString& x, const QString& y);
};

// Shows the contour window modally with the hint, or runs its item.
void ShowTransformXY(const QString& hint, const QString& item,
                     const CoordinateCommands::EditorRecalc& recalc);
