#pragma once
#include <QString>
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
// nothing. progress gets each row's number.
bool Import(int ksp, const QString& fileName, const QString& sheetName,
            const std::function<void(int row)>& progress = {});
// The stored land kind of column 5; 0 for a value that selects nothing.
int LandKind(const QString& column5);
// A figure of columns 2-4: sign, digits and one "," or "."; false otherwise.
bool ParseNumber(const QString& text, double& value);
} // namespace ImpAgroLogic
