#pragma once
#include "geodesy/transform/CalcRotate.h"
#include "geodesy/transform/CoordinateCommands.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// "Преобразование прямоугольной системы координат": the current parcel
// carried from a conditional system into a reduced one by a station, a
// target point and their reduced coordinates (or a typed angle).
class TCalcRotate : public QDialog {
public:
    explicit TCalcRotate(QWidget* parent = nullptr);

    QString Hint;
    CoordinateCommands::EditorRecalc EditorRecalc;
    // The drawing editor's calculation table: cleared and filled with the
    // contours' points (X, Y, Z texts from row 2), then drawn; empty without
    // the editor.
    std::function<void(const QVector<VlmTypes::TVlmObjPoint>&)> FillTable;
    std::function<void()> ClearTable;

    QLineEdit *LX1, *LY1, *LZ1, *LX2, *LY2, *LZ2, *EX1, *EY1, *EZ1, *EX2, *EY2, *EZ2, *LD1, *ED1, *ED2,
        *EdRound;
    // Degrees, minutes and seconds of LD1, ED1 and ED2.
    QLabel *LabelLD1[3], *LabelED1[3], *LabelED2[3];
    QToolButton *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6, *SpeedButton7,
        *SpeedButton8;
    QMenu* PopupRound;
    QAction *mCalc, *mRewrite, *mMarked, *mCancel;

    CalcRotate::RotateInputs Inputs() const;
    // Reads the inputs and shows the three angles; quiet leaves a text that
    // is not a number for a later command to report.
    void CalcAngles(bool quiet = false);
    void Calculate(); // "Просчитать"
    void Rewrite();   // "Перезаписать"
    void RewriteMarked();
    // The station and target in the conditional system (LX1 ... LZ2) and,
    // when given, the reduced ones (EX1 ... EZ2), as full-precision texts.
    void SetPoints(const VlmTypes::TArrPoint& l1, const VlmTypes::TArrPoint& l2,
                   const VlmTypes::TArrPoint* e1 = nullptr, const VlmTypes::TArrPoint* e2 = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pick(const char* mode, QLineEdit* x, QLineEdit* y, QLineEdit* z);
    int decimals() const;
    CalcRotate::RotateAngles m_angles;
    bool m_showing = false;
};

// Shows the window modally over the current parcel; prepare fills its boxes
// first when given.
void ShowCalcRotate(const CoordinateCommands::EditorRecalc& recalc,
                    std::function<void(const QVector<VlmTypes::TVlmObjPoint>&)> fillTable,
                    std::function<void()> clearTable, const std::function<void(TCalcRotate&)>& prepare = {});
