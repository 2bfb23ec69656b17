#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QStringList>

class Dataset;

// A dataset as rows and columns for grids. Rows are the dataset's rows in
// its order (the filter applied, a new row included); more are read from the
// server as the grid scrolls (fetchMore). Columns are the dataset's visible
// fields, or those named by setColumns. Cells show the fields' display texts;
// editing a cell puts the dataset into edit on that row and sets the field,
// and the change is posted when the grid moves to another row.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    // Field names in column order; empty: every visible field.
    void setColumns(const QStringList& fieldNames);
    QStringList columns() const { return m_columns; }
    // Column titles in column order; an empty or missing title shows the
    // field's display label.
    void setTitles(const QStringList& titles);
    // Grids that must not change rows in place (the field list of a
    // read-only grid) turn editing off.
    void setEditable(bool editable) { m_editable = editable; }
    // Columns of these fields are shown but never edited in this grid
    // (computed values the dataset itself may still write).
    void setReadOnlyColumns(const QStringList& fieldNames) { m_readOnlyColumns = fieldNames; }
    // The field shown in a column; null when the dataset is closed.
    QString fieldName(int column) const;
    int columnOfField(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The last error of setData or fetchMore (the view cannot be told), for
    // the window to show; cleared when read.
    QString takeError();

signals:
    // The dataset's current row, for the grid to follow.
    void currentRowChanged(int row);

private:
    int fieldIndex(int column) const;
    void rebuildColumns();

    QPointer<Dataset> m_dataset;
    QStringList m_columns;
    QStringList m_titles;
    std::vector<int> m_fieldIndexes;
    bool m_editable = true;
    QStringList m_readOnlyColumns;
    bool m_inReset = false;
    int m_rowsChanging = 0;
    QString m_error;
};
