#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Split text values shared by all subsystems.
namespace VlmTypes {
// The two sides of a text split at a separator.
struct TTxtValues {
    QString Left;
    QString Right;
};
using TTextArray = QStringList;
// Columns of parsed value groups: column k holds the k-th item of every group.
using TTextArrays = QList<TTextArray>;
} // namespace VlmTypes
