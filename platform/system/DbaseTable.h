#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A dBASE III+ table of character fields, such as the one-record merge base
// that document templates read. Texts are stored in code page 866, which
// the file declares in its header (language driver 0x65) and in a ".cpg"
// beside it holding "866".
struct DbaseField {
    QString Name;  // at most 10 characters
    int Width = 0; // 1 to 254
};

struct DbaseTable {
    QList<DbaseField> Fields;
    // One list of texts per record, in field order; deleted records are left out.
    QList<QStringList> Records;

    // The field's position, names compared without regard to case; -1 when none.
    int FieldIndex(const QString& name) const;

    // Reads a file; throws VlmError naming the file when it cannot be read,
    // is not a dBASE III+ table or its counts and offsets disagree with its size.
    static DbaseTable Read(const QString& path);
    // The same over the file's bytes; name is used in messages.
    static DbaseTable Parse(const QByteArray& bytes, const QString& name);

    // The table's bytes: every field as a character field, values cut to
    // their field's width. Throws VlmError for a field name that is empty,
    // longer than 10 characters or given twice (ignoring case), and for a
    // width outside 1 to 254.
    QByteArray Bytes() const;
    // Writes the file whole and puts it in place by renaming, so that a
    // reader never sees half a table; the ".cpg" beside it follows. Throws
    // VlmError naming the path when it cannot be written.
    void Write(const QString& path) const;
};
