/*
 * Writes a group of files under temporary names and swaps them in by renaming. Add opens each
 * file, the caller fills it, and Commit closes them all before it touches a target. Until Commit
 * sets m_done, the destructor removes the temporary files.
 */
#include "exchange/OutputSet.h"

#include "platform/VlmError.h"

#include <QFileInfo>
#include <QUuid>

#include <cstdio>

namespace {
// For "/d/a.mif" and "new" the name is "/d/.a.mif.new." and 12 hex digits. Staying in the target's
// folder lets a rename do the move without copying.
QString besideName(const QString& target, const char* kind) {
    const QFileInfo info(target);
    return info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + QLatin1String(kind) +
           QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

bool renameOver(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
} // namespace

OutputSet::~OutputSet() {
    if (m_done)
        return;
    for (const auto& item : m_items) {
        // After a Commit that failed midway some temporary names no longer exist; removing those
        // simply does nothing.
        item->file->close();
        item->file->remove();
    }
}

QFile& OutputSet::Add(const QString& target) {
    auto item = std::make_shared<Item>();
    item->target = target;
    item->file = std::make_unique<QFile>(besideName(target, "new"));
    if (!item->file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw VlmError(
            QStringLiteral("Не удалось создать файл %1: %2").arg(target, item->file->errorString()));
    // Items are held by pointer, so the reference handed out stays valid while the list grows.
    m_items.append(item);
    return *item->file;
}

void OutputSet::Write(QFile& file, const QByteArray& bytes, const QString& target) {
    if (file.write(bytes) != bytes.size())
        throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(target));
}

QStringList OutputSet::Targets() const {
    QStringList out;
    for (const auto& item : m_items)
        out << item->target;
    return out;
}

void OutputSet::Commit() {
    for (const auto& item : m_items) {
        // Flushing first makes a failure of bytes still in the buffer show in error().
        item->file->flush();
        const bool ok = item->file->error() == QFileDevice::NoError;
        item->file->close();
        if (!ok)
            throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(item->target));
    }
    // The old files are kept under other names until every new one is in place.
    struct Moved {
        QString target, kept;
    };
    QList<Moved> moved;
    QString failed;
    for (const auto& item : m_items) {
        Moved m{item->target, QString()};
        if (QFileInfo::exists(item->target)) {
            m.kept = besideName(item->target, "old");
            if (!renameOver(item->target, m.kept)) {
                failed = item->target;
                break;
            }
        }
        // Recorded before the second rename, so that a failure there also restores this target's
        // old file.
        moved.append(m);
        if (!renameOver(item->file->fileName(), item->target)) {
            failed = item->target;
            break;
        }
    }
    if (!failed.isEmpty()) {
        for (const Moved& m : moved) {
            if (m.kept.isEmpty())
                QFile::remove(m.target);
            else
                renameOver(m.kept, m.target);
        }
        throw VlmError(QStringLiteral("Не удалось заменить файл %1").arg(failed));
    }
    // The old copies go only after every rename has succeeded.
    for (const Moved& m : moved)
        if (!m.kept.isEmpty())
            QFile::remove(m.kept);
    m_done = true;
}
