/*
 * Serves rows held in memory through a cursor. m_visible lists the indexes of the rows the filter
 * accepts, and m_pos is a place in that list, not in m_rows, so a field is read from position to
 * row index to column. Changing the filter or emptying the rows rebuilds the list and puts the
 * cursor back at the start.
 */
#include "platform/report/ReportDataSource.h"

ReportMemoryDataSource::ReportMemoryDataSource(const QStringList& fields) {
    setFields(fields);
}

void ReportMemoryDataSource::setFields(const QStringList& fields) {
    m_fields = fields;
    m_index.clear();
    // Of two names that differ in case only, the later column wins.
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i].toLower(), i);
}

void ReportMemoryDataSource::addRow(const QVariantList& values) {
    m_rows << values;
    if (!m_filter || m_filter(values))
        m_visible << static_cast<int>(m_rows.size() - 1);
}

void ReportMemoryDataSource::clear() {
    m_rows.clear();
    refilter();
}

void ReportMemoryDataSource::setFilter(std::function<bool(const QVariantList&)> filter) {
    m_filter = std::move(filter);
    refilter();
}

void ReportMemoryDataSource::refilter() {
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_filter || m_filter(m_rows[i]))
            m_visible << i;
    m_pos = 0;
    m_bof = true;
}

void ReportMemoryDataSource::first() {
    if (m_filter)
        refilter();
    m_pos = 0;
    m_bof = true;
}

void ReportMemoryDataSource::next() {
    if (m_pos < m_visible.size())
        ++m_pos;
    m_bof = false;
}

void ReportMemoryDataSource::prior() {
    // Past the end m_pos equals the list's size, so one step back lands on the last visible row.
    if (m_pos > 0) {
        --m_pos;
        m_bof = false;
    } else {
        m_bof = true;
    }
}

bool ReportMemoryDataSource::eof() const {
    return m_pos >= m_visible.size();
}
bool ReportMemoryDataSource::bof() const {
    return m_bof;
}
bool ReportMemoryDataSource::hasField(const QString& name) const {
    return m_index.contains(name.toLower());
}

QVariant ReportMemoryDataSource::fieldValue(const QString& name) const {
    if (m_pos >= m_visible.size())
        return QVariant();
    return value(m_rows[m_visible[m_pos]], name);
}

QVariant ReportMemoryDataSource::value(const QVariantList& row, const QString& name) const {
    const int c = m_index.value(name.toLower(), -1);
    // A row may hold fewer values than there are fields; the missing ones read as null.
    return c >= 0 && c < row.size() ? row[c] : QVariant();
}

int ReportMemoryDataSource::recordCount() const {
    return m_visible.size();
}
