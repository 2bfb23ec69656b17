#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// Settings file in the manner of the old INI files: sections and keys are
// case-insensitive, a missing key gives the caller's default, every write goes
// straight to the file, and the order of sections and keys is kept. Reads UTF-8
// or Windows-1251 (whichever the bytes are), writes UTF-8.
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

    // Re-reads the file (another writer may have changed it).
    void reload();

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    void save() const;

    QString m_fileName;
    QVector<Section> m_sections;
};
