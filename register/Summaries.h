#pragma once
#include "platform/dialogs/Prompt.h"

#include <QDir>
#include <QString>

// The word a bulk command or an export ends with, so that no long operation
// ends silently. A stopped run tells what it did before the stop.
namespace Summaries {
// "Изменено участков: N", N the parcels a bulk command changed.
inline QString ChangedParcels(int n) {
    return QString::fromUtf8("Изменено участков: %1").arg(n);
}
// "Удалено участков: N", N the parcels a deleting command removed.
inline QString DeletedParcels(int n) {
    return QString::fromUtf8("Удалено участков: %1").arg(n);
}
// "Помечено участков: N", N the parcels a marking command marked.
inline QString MarkedParcels(int n) {
    return QString::fromUtf8("Помечено участков: %1").arg(n);
}
// "Записано записей: N в <file>", for an export of many rows into one file.
inline QString RecordsWritten(int n, const QString& file) {
    return QString::fromUtf8("Записано записей: %1 в %2").arg(n).arg(QDir::toNativeSeparators(file));
}
// "Записано файлов: N в <folder>", for an export that writes several files.
inline QString FilesWritten(int n, const QString& folder) {
    return QString::fromUtf8("Записано файлов: %1 в %2").arg(n).arg(QDir::toNativeSeparators(folder));
}
// "Записан файл <file>", for a command that writes one file under a name
// it may have completed itself.
inline QString FileWritten(const QString& file) {
    return QString::fromUtf8("Записан файл %1").arg(QDir::toNativeSeparators(file));
}
inline void TellChanged(int n) {
    Prompt::information(ChangedParcels(n));
}
} // namespace Summaries
