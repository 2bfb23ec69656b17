#pragma once
#include "geodesy/construction/ConstructionTable.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>

class QLineEdit;
class QToolButton;

// "Вычисление прямой линейной засечки": the two distances of a forward
// linear intersection over a base of known length.
class TMarkCalc : public QDialog {
public:
    explicit TMarkCalc(QWidget* parent = nullptr);

    QString Hint;
    // The distance between the station and the target point.
    double Base = 0;
    std::function<ConstructionTable::Link()> Table;
    QLineEdit *Edit1, *Edit2;
    QToolButton *btnCalc, *btnCancel;
    // The distances typed, after "Ok".
    double D1 = 0, D2 = 0;

    // "Просчитать": refused with a message when the circles do not cross;
    // otherwise "Ok", the codes and distances in the table, closed.
    void Calculate();
};

// Shown modally with the hint over the base; the two distances on "Ok".
std::optional<std::pair<double, double>> ShowMarkCalc(const QString& hint, double base,
                                                      std::function<ConstructionTable::Link()> table);
