/*
 * Keeps lines as one run of UTF-8 bytes without separators, plus the byte offset where each line
 * ends. A line starts where the one before it ends, so "ab", "", "c" are held as "abc" with ends
 * 2, 2, 3. Constructors and list operator go through append, which keeps text and ends in step;
 * readers cut the bytes out by these offsets and decode them.
 */
#include "exchange/points/PointLines.h"

#include <algorithm>

PointLines::PointLines(const QStringList& lines) {
    m_ends.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        append(line);
}

PointLines::PointLines(std::initializer_list<QString> lines) {
    m_ends.reserve(lines.size());
    for (const QString& line : lines)
        append(line);
}

QString PointLines::at(qsizetype i) const {
    Q_ASSERT(i >= 0 && i < size());
    const qsizetype from = startOf(i);
    return QString::fromUtf8(m_text.constData() + from, m_ends[size_t(i)] - from);
}

void PointLines::append(QStringView line) {
    bool ascii = true;
    for (const QChar c : line)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        // Digits and blanks, the most of a point file: one byte a character.
        const qsizetype at = m_text.size();
        m_text.resize(at + line.size());
        char* out = m_text.data() + at;
        for (const QChar c : line)
            *out++ = char(c.unicode());
    } else {
        // The ends count bytes, not characters: a Cyrillic letter takes two, so the end below
        // comes from the stored text's size, not from line.size().
        m_text += line.toUtf8();
    }
    m_ends.push_back(m_text.size());
}

PointLines& PointLines::operator<<(const QStringList& lines) {
    for (const QString& line : lines)
        append(line);
    return *this;
}

void PointLines::clear() {
    m_text = QByteArray();
    // A vector's own clear() would keep its capacity; the swap gives it up.
    std::vector<qsizetype>().swap(m_ends);
}

void PointLines::reserve(qsizetype lines, qsizetype bytes) {
    m_ends.reserve(size_t(std::max<qsizetype>(lines, 0)));
    m_text.reserve(std::max<qsizetype>(bytes, 0));
}

void PointLines::squeeze() {
    m_text.squeeze();
    m_ends.shrink_to_fit();
}

QStringList PointLines::mid(qsizetype pos, qsizetype n) const {
    const qsizetype from = std::clamp<qsizetype>(pos, 0, size());
    const qsizetype to = n < 0 ? size() : std::min(size(), from + n);
    QStringList out;
    out.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        out << at(i);
    return out;
}

QString PointLines::join(QChar separator) const {
    QString out;
    out.reserve(m_text.size() + size());
    for (qsizetype i = 0; i < size(); ++i) {
        if (i > 0)
            out += separator;
        const qsizetype from = startOf(i);
        out += QString::fromUtf8(m_text.constData() + from, m_ends[size_t(i)] - from);
    }
    return out;
}

bool operator==(const PointLines& a, const QStringList& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i) != b.at(i))
            return false;
    return true;
}
