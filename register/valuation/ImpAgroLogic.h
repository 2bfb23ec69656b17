#pragma once
#include <QString>
#include <QVariant>
#include <functional>

// The import of soil coefficients from a workbook sheet, one soil group per
// row from row 1 until column 1 is empty: name, coefficient (`Kof`),
// bonitet score (`Agro`), differential income (`MoneyOneGrain`), land kind
// ("0"-"3" for arable land, pastures, meadows, orchards, or the stored codes
// 7, 13, 14, 10). Every soil group of the farm's parcels of that kind whose
// name matches without regard to case takes the non-empty figures.
namespace ImpAgroLogic {
// Runs the import in one transaction. False, with nothing done, without a
// farm, file or sheet. A missing kind or name is a warning and the rows go
// on; a file, sheet, number or database error throws VlmError and changes
// nothing (every row's figures are checked before the first is written).
// progress gets each row's number.
bool Import(int ksp, const QString& fileName, const QString& sheetName,
            const std::function<void(int row)>& progress = {});
// The stored land kind of column 5; 0 for a value that selects nothing.
int LandKind(const QString& column5);
// A figure of columns 2-4: sign, digits and one "," or "."; false otherwise.
bool ParseNumber(const QString& text, double& value);
// The largest figure a row may carry; none may be negative.
constexpr double kMaxFigure = 1e9;
// The figure of a cell: null for an empty one, the checked number otherwise.
// Throws VlmError naming the sheet, row and column for a text that is no
// number, an infinite or undefined number, or one outside 0..kMaxFigure.
QVariant Figure(const QVariant& cell, const QString& fileName, const QString& sheet, int row, int column);
} // namespace ImpAgroLogic
