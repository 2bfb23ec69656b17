#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Settings file in the manner of Windows INI files: sections and keys are
// case-insensitive, a missing key gives the caller's default, every write goes
// straight to the file, and the order of sections and keys is kept. Reads UTF-8
// or Windows-1251 (whichever the bytes are), writes UTF-8.
// Several objects may have one file open: each read and write first picks up
// what another has written since.
class IniFile {
public:
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    double ReadFloat(const QString& section, const QString& key, double def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // key names
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Re-reads the file.
    void reload();
    // How many times this object has read its file.
    quint64 readCount() const { return m_reads; }

    // Defers the writes made while it lives to one save at its end (a
    // settings window saving a hundred keys).
    class Batch {
    public:
        explicit Batch(IniFile& ini);
        ~Batch() noexcept(false);
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        IniFile& m_ini;
    };

private:
    struct Entry {
        QString key;
        QString value;
    };
    // Names are looked up by their case-folded form, so that reading a file
    // and every look-up stay linear in its size.
    struct Section {
        QString name;
        QVector<Entry> entries;
        QHash<QString, qsizetype> index; // folded key -> entry
        const Entry* find(const QString& key) const;
        Entry* find(const QString& key);
        void append(const QString& key, const QString& value);
        void reindex();
    };
    static QString fold(const QString& name);
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    Section& addSection(const QString& name);
    void reindexSections();
    // Re-reads when the file on disk is not the one last read or written.
    void refresh() const;
    void changed();
    void save();

    struct Stamp {
        bool exists = false;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampOnDisk() const;

    QString m_fileName;
    mutable QVector<Section> m_sections;
    mutable QHash<QString, qsizetype> m_sectionIndex; // folded name -> section
    mutable Stamp m_stamp;
    // A failed save leaves the memory ahead of the file: the next access
    // reads the file again.
    bool m_stale = false;
    quint64 m_reads = 0;
    int m_batch = 0;
    bool m_dirty = false;
};
