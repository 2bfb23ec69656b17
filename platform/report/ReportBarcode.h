#pragma once
#include <QString>
#include <cstdint>
#include <vector>

enum class ReportBarcodeType { Code128, Ean13, Code39 };

// A barcode as a row of modules (narrow units): 0 a space, 1 a bar, 2 a
// guard bar that runs down into the text line (EAN-13).
struct ReportBarcodePattern {
    std::vector<std::uint8_t> modules;
    QString text; // the human-readable line
};

namespace ReportBarcode {
bool typeFromName(const QString& name, ReportBarcodeType& type);
QString typeName(ReportBarcodeType type);
// Throws ReportExprError for a text the kind cannot carry.
ReportBarcodePattern encode(ReportBarcodeType type, const QString& text);
// Bar and space widths of a Code 128 symbol value (0..106), for tests.
const char* code128Widths(int value);
} // namespace ReportBarcode
