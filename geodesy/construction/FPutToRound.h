#pragma once
#include "geodesy/construction/PointCircle.h"

#include <QDialog>

#include <array>
#include <functional>

class DatasetNavigator;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;

// "Преобразование точки в окружность": a point replaced by a circle of
// points round it. In mode "Plan" the current plan contour's points give the
// circle and are replaced by it; in mode "Memo1" every point line of the
// point import window's pane is replaced by the lines of a circle.
class TPutToRound : public QDialog {
public:
    explicit TPutToRound(QWidget* parent = nullptr);

    QString Hint;
    // The import window's pane, read and written back (made when missing).
    std::function<PointCircle::ImportPane()> ReadPane;
    std::function<void(const QStringList&)> WritePane;

    // The current plan point: Number, SortNumber, X, Y, Z.
    std::array<QLabel*, 5> PlanLabels;
    DatasetNavigator* Navigator;
    // Rows "Точка № 1" .. "Точка № 4" and "Выбор": X, Y, Z each
    // (Edit3 .. Edit17).
    std::array<std::array<QLineEdit*, 3>, 5> Rows;
    QLineEdit *Edit1, *Edit2;
    QComboBox* ComboBox1;
    QPlainTextEdit* Memo1;
    QProgressBar* Gauge1;
    // The row buttons "Точка № 1" .. "Точка № 4", "Выбор".
    std::array<QToolButton*, 5> RowButtons;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton9, *SpeedButton10;

    // Sets the controls for Hint and fills the rows from the plan contour.
    void Prepare();
    // The current plan point into a row (0 .. 3, 4 the centre).
    void TakePlanPoint(int row);
    void ByTwo();  // "Просчитать по 2-м выбранным точкам"
    void ByFour(); // "Просчитать по 4-м выбранным точкам"
    // The circle into Memo1 (and, with write, into the plan contour):
    // "Ok" when made, "Not" when an input reads "0".
    QString Circle(bool write);
    void Calculate(); // "Просчитать"
    void Convert();   // "Преобразовать" / "Сохранить"

private:
    void showPlanPoint();
    BaseFitting::Point3 rowPoint(int row) const;
    void setRow(int row, double x, double y, double z);
    bool plan() const { return Hint == QLatin1String("Plan"); }
};

// Shown modally in the mode ("Plan", "Memo1").
void ShowPutToRound(const QString& mode, std::function<PointCircle::ImportPane()> readPane,
                    std::function<void(const QStringList&)> writePane);
