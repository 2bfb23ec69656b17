/*
 * Keeps a settings file in memory as an ordered list of sections, each an ordered list of keys,
 * with hashes of folded names pointing to positions in those lists. Look-ups and edits first call
 * refresh, which parses the file again when its stamp on disk differs from the one remembered. An
 * edit changes the memory and then calls changed, which saves at once or, inside a Batch, leaves
 * the save to the outermost Batch's end. Whatever reorders a list must rebuild its hash.
 */
#include "platform/system/IniFile.h"

#include "platform/VlmError.h"
#include "platform/system/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {
    reload();
}

// A file that cannot be examined gives the empty stamp, so its appearing or vanishing counts as a
// change. The inode tells apart a file replaced by renaming even when size and time agree.
IniFile::Stamp IniFile::stampOnDisk() const {
    struct stat st {};
    if (::stat(QFile::encodeName(m_fileName).constData(), &st) != 0)
        return {};
    return {true, quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Nothing is read again inside a batch, since reload would discard the edits not yet saved. A
// reload also invalidates pointers from findSection, so callers refresh before they look anything
// up.
void IniFile::refresh() const {
    if (m_batch == 0 && (m_stale || stampOnDisk() != m_stamp))
        const_cast<IniFile*>(this)->reload();
}

IniFile::Batch::Batch(IniFile& ini) : m_ini(ini) {
    // Must come before the count is raised, because refresh does nothing while a batch is open.
    ini.refresh();
    ++ini.m_batch;
}

// Batches nest, and the last to end does the save. Nothing is saved during exception unwinding,
// where a second exception leaving the destructor would end the program.
IniFile::Batch::~Batch() noexcept(false) {
    if (--m_ini.m_batch == 0 && m_ini.m_dirty && std::uncaught_exceptions() == 0)
        m_ini.save();
}

void IniFile::changed() {
    if (m_batch > 0)
        m_dirty = true;
    else
        save();
}

void IniFile::reload() {
    m_sections.clear();
    m_sectionIndex.clear();
    m_stale = false;
    m_dirty = false;
    // Taken before the reading, so that a change made meanwhile differs from the stamp and is
    // picked up by the next refresh.
    m_stamp = stampOnDisk();
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    ++m_reads;
    const QString text = CodePage::decodeUtf8OrCp1251(f.readAll());
    // Points into m_sections and is set anew at each heading, because adding a section may move
    // the list's storage.
    Section* current = nullptr;
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView t = line.trimmed();
        // Comments and blank lines are not stored, so a later save writes the file without them.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).toString();
            // A repeated heading goes on filling the first section of that name.
            current = findSection(name);
            if (!current)
                current = &addSection(name);
            continue;
        }
        if (!current)
            continue;
        // Only the first "=" divides, and the value keeps its blanks: "a = b=c" gives the key "a"
        // and the value " b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        // The first occurrence wins, as in Windows INI files.
        if (!current->find(key))
            current->append(key, line.mid(eq + 1).toString());
    }
}

QString IniFile::fold(const QString& name) {
    return name.toCaseFolded();
}

const IniFile::Entry* IniFile::Section::find(const QString& key) const {
    const auto it = index.constFind(fold(key));
    return it == index.cend() ? nullptr : &entries[*it];
}

IniFile::Entry* IniFile::Section::find(const QString& key) {
    const auto it = index.constFind(fold(key));
    return it == index.cend() ? nullptr : &entries[*it];
}

void IniFile::Section::append(const QString& key, const QString& value) {
    // The size before the append is the new entry's position. The key must not be present yet, or
    // the hash would turn to the later entry.
    index.insert(fold(key), entries.size());
    entries.append({key, value});
}

// Needed after a removal, which shifts the positions of the entries behind it.
void IniFile::Section::reindex() {
    index.clear();
    for (qsizetype i = 0; i < entries.size(); ++i)
        index.insert(fold(entries[i].key), i);
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    const auto it = m_sectionIndex.constFind(fold(name));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

IniFile::Section* IniFile::findSection(const QString& name) {
    const auto it = m_sectionIndex.constFind(fold(name));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

IniFile::Section& IniFile::addSection(const QString& name) {
    m_sectionIndex.insert(fold(name), m_sections.size());
    m_sections.append({name, {}, {}});
    return m_sections.last();
}

void IniFile::reindexSections() {
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(fold(m_sections[i].name), i);
}

// The default stands for a missing key only; a key with nothing after "=" gives an empty text.
QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    refresh();
    if (const Section* s = findSection(section))
        if (const Entry* e = s->find(key))
            return e->value;
    return def;
}

// Takes decimal, "0x1F" and "$1F" (both 31). A text that is empty, no number or outside the range
// of int gives the default.
int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const QString v = ReadString(section, key, QString()).trimmed();
    if (v.isEmpty())
        return def;
    bool ok = false;
    int r = v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? v.mid(2).toInt(&ok, 16)
            : v.startsWith(QLatin1Char('$'))                       ? v.mid(1).toInt(&ok, 16)
                                                                   : v.toInt(&ok);
    return ok ? r : def;
}

// A value other than zero is true; a word such as "true" is no number and gives the default.
bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const {
    QString v = ReadString(section, key, QString()).trimmed();
    if (v.isEmpty())
        return def;
    // Lets both "2,5" and "2.5" read as 2.5.
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double r = v.toDouble(&ok);
    return ok ? r : def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    refresh();
    Section* s = findSection(section);
    if (!s)
        s = &addSection(section);
    if (Entry* e = s->find(key))
        e->value = value;
    else
        s->append(key, value);
    changed();
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}
void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
void IniFile::WriteFloat(const QString& section, const QString& key, double value) {
    WriteString(section, key, QString::number(value, 'g', 15));
}

bool IniFile::SectionExists(const QString& section) const {
    refresh();
    return findSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    refresh();
    const Section* s = findSection(section);
    return s && s->find(key);
}

QStringList IniFile::ReadSections() const {
    refresh();
    QStringList r;
    for (const auto& s : m_sections)
        r << s.name;
    return r;
}

QStringList IniFile::ReadSection(const QString& section) const {
    refresh();
    QStringList r;
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries)
            r << e.key;
    return r;
}

// An unknown section returns early, so the file is not rewritten.
void IniFile::EraseSection(const QString& section) {
    refresh();
    const auto it = m_sectionIndex.constFind(fold(section));
    if (it == m_sectionIndex.cend())
        return;
    m_sections.removeAt(*it);
    reindexSections();
    changed();
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    refresh();
    Section* s = findSection(section);
    if (!s)
        return;
    const auto it = s->index.constFind(fold(key));
    if (it == s->index.cend())
        return;
    s->entries.removeAt(*it);
    s->reindex();
    changed();
}

void IniFile::save() {
    QFileInfo fi(m_fileName);
    QDir().mkpath(fi.absolutePath());
    QString text;
    for (const auto& s : m_sections) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const auto& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    // QSaveFile writes to a temporary file and replaces the old one at commit, so a failed save
    // leaves the old contents.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        m_stale = true;
        throw VlmError(QStringLiteral("Не удалось записать файл ") + m_fileName);
    }
    m_dirty = false;
    // Keeps the next refresh from taking this object's own save for a foreign change.
    m_stamp = stampOnDisk();
}
