#pragma once
// Graphic-primitive libraries made in memory, and the loaded library
// replaced for a test's lifetime.
#include "common/VlmSymbols.h"
#include "shell/StartData.h"

#include <QString>
#include <utility>

// A primitive of 500 x 500 (or the size given) with one filled rectangle.
inline TVlmSymbol makePrimitive(const QString& name, quint8 kind = 1, int width = 500, int height = 500) {
    TVlmSymbol s;
    s.Name = name;
    s.Kind = kind;
    s.Width = width;
    s.Height = height;
    TVlmStroke rect;
    rect.Kind = 2;
    rect.PenColor = 0x0000FF;
    rect.BrushColor = 0x00FF00;
    rect.Points = {QPoint(-width / 2, height / 2), QPoint(width / 2, -height / 2)};
    rect.PointCount = 2;
    s.Strokes = {rect};
    s.StrokeCount = 1;
    return s;
}

inline TVlmSymbols makeLibrary(int count) {
    TVlmSymbols lib;
    for (int i = 0; i < count; ++i)
        lib.Symbols << makePrimitive(QStringLiteral("Знак %1").arg(i), quint8(i % 3));
    lib.Count = count;
    return lib;
}

struct LoadedLibrary {
    TVlmSymbols kept;
    explicit LoadedLibrary(TVlmSymbols lib) : kept(std::exchange(StartData().Symbols, std::move(lib))) {}
    ~LoadedLibrary() { StartData().Symbols = std::move(kept); }
};
