/*
 * Keeps a combo box in step with one column of a record, using items built from a second dataset.
 * Changes in that dataset only raise a stale flag; the rereading waits for prepare, the popup, or
 * a code that showCode cannot find. A user's pick goes the other way, from the item's data into
 * the record's column.
 */
#include "forms/NameChoiceUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

namespace Forms {

NameChoice::NameChoice(Dataset* record, const QString& column, Dataset* list, const QString& key,
                       const QString& text, QWidget* parent)
    : QComboBox(parent), m_record(record), m_list(list), m_column(column), m_key(key), m_text(text) {
    for (auto signal : {&Dataset::resetDone, &Dataset::rowsInserted, &Dataset::rowsRemoved})
        connect(list, signal, this, [this] { m_stale = true; });
    connect(list, &Dataset::rowChanged, this, [this] { m_stale = true; });
    // activated fires for a user's pick, not for setCurrentIndex, so showCode never writes back to
    // the record.
    connect(this, &QComboBox::activated, this, [this](int index) {
        CommandGuard::run([this, index] {
            if (index < 0 || !m_record)
                return;
            if (m_record->state() == Dataset::State::Browse)
                m_record->edit();
            m_record->fieldByName(m_column).setValue(itemData(index));
        });
    });
}

void NameChoice::showCode() {
    const QVariant code = m_record && m_record->isActive() && !m_record->isEmpty()
                              ? m_record->fieldByName(m_column).Value()
                              : QVariant();
    int at = find(code);
    // With items 1 to 5 loaded and the flag raised, code 6 gives -1, forces a refill and is sought
    // again; without the flag -1 stands.
    if (at < 0 && !code.isNull() && m_stale) {
        fill();
        at = find(code);
    }
    setCurrentIndex(at);
}

void NameChoice::prepare() {
    following = true;
    if (m_stale)
        fill();
    showCode();
}

void NameChoice::showPopup() {
    if (m_stale)
        CommandGuard::run([this] {
            fill();
            // Refilling cleared the selection, so it is set again from the record.
            showCode();
        });
    QComboBox::showPopup();
}

int NameChoice::find(const QVariant& code) const {
    if (code.isNull())
        return -1;
    // Compared as text, so a number 4 matches "4"; the first match wins.
    const QString wanted = code.toString();
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toString() == wanted)
            return i;
    return -1;
}

void NameChoice::fill() {
    m_stale = false;
    clear();
    if (!m_list || !m_list->isActive())
        return;
    // The loop below reads buffered rows only, so the rest are fetched first.
    while (m_list->canFetchMore())
        m_list->fetchMore();
    DatasetField* key = m_list->findField(m_key);
    DatasetField* text = m_list->findField(m_text);
    if (!key || !text)
        return;
    for (int i = 0; i < m_list->bufferedCount(); ++i)
        addItem(text->displayTextOf(m_list->rowValue(i, text->index())), m_list->rowValue(i, key->index()));
}

} // namespace Forms
