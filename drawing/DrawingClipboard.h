#pragma once
#include "common/PrecisionRounding.h"
#include "common/VlmTypes.h"

#include <QString>

// The point text the drawing editor copies and pastes: one point line per
// vertex, an empty line between objects.
namespace DrawingClipboard {
// The text of the selected objects: CR LF before every point line, one more
// between objects, no line end after the last line.
QString PointText(const VlmTypes::TArrObjects& model, const VlmTypes::TSelObjects& selection,
                  const Precision::PrecisionSettings& settings);
// The objects of a point text, cut at CR LF or a lone LF; runs of blank lines
// separate objects. Each point keeps its line's number as order number.
VlmTypes::TArrObjects ReadPointText(const QString& text);
} // namespace DrawingClipboard
