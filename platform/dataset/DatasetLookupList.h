#pragma once
#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>

class Dataset;

// The rows of a lookup drop-down over a long list (hundreds of thousands of
// acts or leases), read a window at a time. Until the list is opened it
// holds one row at most: the current key with its text, read by that key
// alone; no key, or a key the list lacks, is no row. Opening reads the rows
// around the current key in the list dataset's order (its first rows when
// there is no key) by keyset, and more as the view asks for them: after the
// last row held (fetchMore) or before the first (fetchBefore).
//
// The list dataset itself never moves: the rows come from a reader of this
// list's own over the same statement, order and parameters (a filter set on
// the list dataset is not applied). Each row shows the list field's display
// text; Qt::UserRole is its key.
class DatasetLookupList : public QAbstractListModel {
    Q_OBJECT
public:
    DatasetLookupList(Dataset* listDataset, const QString& keyField, const QString& listField,
                      QObject* parent = nullptr);
    ~DatasetLookupList() override;

    // The key's row: among the rows held when the list is open and holds it,
    // else the key alone with its text, read by key (once for the same key).
    // -1 for no key and for a key the list lacks. Throws VlmError.
    int showKey(const QVariant& key);
    // Reads the rows around key and holds them; the key's row, or -1 (the
    // first rows held then). Throws VlmError.
    int openAround(const QVariant& key);
    bool isOpen() const { return m_open; }
    // The list's rows changed: nothing held counts any more; showKey and
    // openAround read again.
    void invalidate();
    int rowOfKey(const QVariant& key) const;
    // Whether a row of the list dataset (a position among its rows) holds
    // the key; with heldBefore, also whether it held it when its edit began
    // (the list dataset being in edit on that row). Never for no key.
    bool listRowHasKey(int listRow, const QVariant& key, bool heldBefore = false) const;
    QVariant keyAt(int row) const;
    QString textAt(int row) const;
    // Rows before the first held (the list open away from its start).
    bool canFetchBefore() const;
    // Reads a page of them and puts it in front; the rows added.
    int fetchBefore();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // The last error of a read the view asked for (it cannot be told); cleared when read.
    QString takeError();

private:
    // The reader set to the list dataset's statement, order and parameters;
    // closed when they changed since it was opened.
    void prepareReader();
    QString listText(const QVariant& value) const;
    QString readText(const QVariant& key, bool& found) const;

    QPointer<Dataset> m_list;
    QString m_keyField, m_listField;
    std::unique_ptr<Dataset> m_rows;
    QString m_readerSource;
    int m_keyIdx = -1, m_textIdx = -1;
    bool m_open = false;
    bool m_quiet = false;
    // The key held alone: whether it was read, whether the list has it, its text.
    bool m_loneRead = false, m_loneFound = false;
    QVariant m_loneKey;
    QString m_loneText;
    QString m_error;
};
