#pragma once
#include <QFile>
#include <QList>
#include <QString>

#include <memory>

// The files of one export written under temporary names beside their
// targets and put in place together at the end: a failure or a stop before
// Commit leaves the previous files as they were, and Commit puts the old
// ones back when one of the new cannot be put in place.
class OutputSet {
public:
    OutputSet() = default;
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // The open temporary file that will become target. Throws VlmError
    // naming the target when its folder cannot take a file.
    QFile& Add(const QString& target);
    // Closes the files and renames each over its target. Throws VlmError
    // naming the target that could not be replaced.
    void Commit();
    QStringList Targets() const;

    // Writes bytes into file (one of the set's); throws VlmError naming
    // target when they do not all go in.
    static void Write(QFile& file, const QByteArray& bytes, const QString& target);

private:
    struct Item {
        QString target;
        std::unique_ptr<QFile> file;
    };
    QList<std::shared_ptr<Item>> m_items;
    bool m_done = false;
};
