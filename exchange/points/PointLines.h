#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <iterator>
#include <vector>

// The lines of the point-file pane, held compactly: their UTF-8 text in one
// block and where each line ends, so that a million point lines take a
// tenth of the memory a list of strings takes. A line is a string again
// when it is read.
class PointLines {
public:
    PointLines() = default;
    PointLines(const QStringList& lines);
    PointLines(std::initializer_list<QString> lines);

    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QString at(qsizetype i) const;
    QString operator[](qsizetype i) const { return at(i); }
    QString first() const { return at(0); }
    QString last() const { return at(size() - 1); }

    void append(QStringView line);
    PointLines& operator<<(QStringView line) {
        append(line);
        return *this;
    }
    PointLines& operator<<(const QString& line) {
        append(line);
        return *this;
    }
    PointLines& operator<<(const QStringList& lines);
    void clear();
    // Room for lines of bytes in all, before many appends.
    void reserve(qsizetype lines, qsizetype bytes);
    // Gives back the room the appends left unused.
    void squeeze();

    QStringList toList() const { return mid(0); }
    operator QStringList() const { return toList(); }
    QStringList mid(qsizetype pos, qsizetype n = -1) const;
    QString join(QChar separator) const;

    bool operator==(const PointLines& other) const {
        return m_ends == other.m_ends && m_text == other.m_text;
    }
    friend bool operator==(const PointLines& a, const QStringList& b);
    friend bool operator==(const QStringList& a, const PointLines& b) { return b == a; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QString;
        const_iterator(const PointLines* lines, qsizetype i) : m_lines(lines), m_i(i) {}
        QString operator*() const { return m_lines->at(m_i); }
        const_iterator& operator++() {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

    private:
        const PointLines* m_lines;
        qsizetype m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    qsizetype startOf(qsizetype i) const { return i == 0 ? 0 : m_ends[size_t(i - 1)]; }

    QByteArray m_text;
    std::vector<qsizetype> m_ends;
};
