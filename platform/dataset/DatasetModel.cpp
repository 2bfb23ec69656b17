/*
 * Turns a dataset's held rows into a table model: the dataset's signals drive the model's resets,
 * insertions and removals, and cell edits go back into the dataset. Columns are kept as field
 * indexes, rebuilt whenever the dataset is reset or the column names change. Rows being announced
 * and resets under way block further fetching, so a view reacting to a signal cannot start a read
 * in the middle of it. Each model also enters a shared list, through which shownCells and
 * shownTitle find the text and titles that grids give a dataset.
 */
#include "platform/dataset/DatasetModel.h"

#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetInternal.h"

#include <QList>
#include <QPointer>

namespace {
// Every model alive, for the messages that name what the grids show.
QList<QPointer<DatasetModel>>& allModels() {
    // The list does not own the models: an entry turns null when its model is destroyed, so
    // whoever walks it must test each one.
    static QList<QPointer<DatasetModel>> models;
    return models;
}
} // namespace

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset) {
    connect(dataset, &Dataset::aboutToReset, this, [this]() {
        // Set before the reset is announced and cleared after it has ended, so that views
        // answering either signal already find fetching blocked.
        m_inReset = true;
        beginResetModel();
    });
    connect(dataset, &Dataset::resetDone, this, [this]() {
        // The field indexes may differ after a reopen, so they are rebuilt inside the reset,
        // before views ask for cells again.
        rebuildColumns();
        endResetModel();
        m_inReset = false;
    });
    // Whoever hears of rows coming or going (a view, a tester) may ask for
    // more rows at once: none are read until the rows announced are in.
    connect(dataset, &Dataset::rowsAboutToBeInserted, this, [this](int first, int last) {
        ++m_rowsChanging;
        beginInsertRows(QModelIndex(), first, last);
    });
    connect(dataset, &Dataset::rowsInserted, this, [this]() {
        endInsertRows();
        // Lowered only after endInsertRows, whose listeners may ask for more rows at once. A count
        // rather than a flag keeps fetching blocked until every announced change has ended.
        --m_rowsChanging;
    });
    connect(dataset, &Dataset::rowsAboutToBeRemoved, this, [this](int first, int last) {
        ++m_rowsChanging;
        beginRemoveRows(QModelIndex(), first, last);
    });
    connect(dataset, &Dataset::rowsRemoved, this, [this]() {
        endRemoveRows();
        --m_rowsChanging;
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        const int rows = rowCount();
        const int cols = columnCount();
        if (rows == 0 || cols == 0)
            return;
        if (row < 0)
            emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
        else if (row < rows)
            emit dataChanged(index(row, 0), index(row, cols - 1));
    });
    connect(dataset, &Dataset::currentRowChanged, this, &DatasetModel::currentRowChanged);
    // The dataset may be open already, in which case no reset signal is due to fill the columns.
    rebuildColumns();
    // Entries of destroyed models are dropped here, so the list does not grow as windows open and
    // close.
    allModels().removeAll(nullptr);
    allModels() << this;
}

// Takes the first live model of the dataset that has columns and holds the row, and returns its
// cells as displayed. Empty cells and text fields of size 1 are left out, so positions in the
// result do not match column numbers: "A-12", "", "Open" gives two entries.
QStringList DatasetInternal::shownCells(const Dataset& dataset, int row) {
    for (const QPointer<DatasetModel>& m : std::as_const(allModels())) {
        if (!m || m->dataset() != &dataset || m->columnCount() == 0 || row < 0 || row >= m->rowCount())
            continue;
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) {
            const DatasetField* f = dataset.findField(m->fieldName(c));
            if (!f || (f->isText() && f->size() == 1))
                continue;
            const QString text = m->data(m->index(row, c), Qt::DisplayRole).toString().simplified();
            if (!text.isEmpty())
                cells << text;
        }
        return cells;
    }
    return {};
}

// A title that differs from the field's own label wins over one that merely repeats it, whichever
// grid comes first. With the label "Date", one grid showing "Date" and another "Signed on", the
// result is "Signed on"; if no grid shows the field it is empty.
QString DatasetInternal::shownTitle(const Dataset& dataset, const QString& fieldName) {
    const DatasetField* f = dataset.findField(fieldName);
    if (!f)
        return QString();
    QString found;
    for (const QPointer<DatasetModel>& m : std::as_const(allModels())) {
        if (!m || m->dataset() != &dataset)
            continue;
        const int c = m->columnOfField(fieldName);
        if (c < 0)
            continue;
        const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (title != f->displayLabel())
            return title;
        if (found.isEmpty())
            found = title;
    }
    return found;
}

void DatasetModel::setColumns(const QStringList& fieldNames) {
    beginResetModel();
    m_columns = fieldNames;
    rebuildColumns();
    endResetModel();
}

// A closed dataset gives no columns, but the names in m_columns stay and take effect at the next
// reset.
void DatasetModel::rebuildColumns() {
    m_fieldIndexes.clear();
    if (!m_dataset || !m_dataset->isActive())
        return;
    if (m_columns.isEmpty()) {
        // Visibility matters only for this default set; a field named through setColumns is shown
        // even if it is not visible.
        for (DatasetField* f : m_dataset->fields())
            if (f->visible())
                m_fieldIndexes.push_back(f->index());
        return;
    }
    for (const QString& name : m_columns) {
        DatasetField* f = m_dataset->findField(name);
        // A name without a field keeps its place as -1, so that the titles, matched by position,
        // stay over the right columns: A, missing, B may give 0, -1, 1.
        m_fieldIndexes.push_back(f ? f->index() : -1);
    }
}

// Returns -1 both for a column out of range and for one whose field was not found; callers treat
// the two alike.
int DatasetModel::fieldIndex(int column) const {
    return column >= 0 && size_t(column) < m_fieldIndexes.size() ? m_fieldIndexes[size_t(column)] : -1;
}

QString DatasetModel::fieldName(int column) const {
    const int fi = fieldIndex(column);
    return fi >= 0 ? m_dataset->field(fi).name() : QString();
}

int DatasetModel::columnOfField(const QString& fieldName) const {
    for (size_t c = 0; c < m_fieldIndexes.size(); ++c) {
        const int fi = m_fieldIndexes[c];
        if (fi >= 0 && m_dataset->field(fi).name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    return -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataset)
        return 0;
    return m_dataset->heldCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return int(m_fieldIndexes.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_dataset)
        return QVariant();
    const int fi = fieldIndex(index.column());
    if (fi < 0)
        return QVariant();
    const DatasetField& f = m_dataset->field(fi);
    switch (role) {
    case Qt::DisplayRole:
        // Rows count among those the dataset holds, the same numbering as rowCount, hence
        // heldValue.
        return f.displayTextOf(m_dataset->heldValue(index.row(), fi));
    case Qt::EditRole:
        return f.editTextOf(m_dataset->heldValue(index.row(), fi));
    case Qt::TextAlignmentRole:
        return f.isNumeric() ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                             : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !m_dataset)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const int fi = fieldIndex(index.column());
    // Editing needs the grid, the dataset, the field and the column list all to allow it, and a
    // field of kind Data.
    if (m_editable && fi >= 0 && m_dataset->canModify()) {
        const DatasetField& f = m_dataset->field(fi);
        if (f.kind() == FieldKind::Data && !f.readOnly() &&
            !m_readOnlyColumns.contains(f.name(), Qt::CaseInsensitive))
            fl |= Qt::ItemIsEditable;
    }
    return fl;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !m_dataset)
        return false;
    const int fi = fieldIndex(index.column());
    if (fi < 0)
        return false;
    try {
        // The dataset edits its current row only, so it is moved to the cell's row before edit.
        // Nothing is posted here. An error at any of the three steps is kept for takeError and the
        // view gets false.
        m_dataset->moveTo(index.row());
        m_dataset->edit();
        m_dataset->field(fi).setAsString(value.toString());
        return true;
    } catch (const VlmError& e) {
        m_error = e.message();
        return false;
    }
}

void DatasetModel::setTitles(const QStringList& titles) {
    m_titles = titles;
    // With no columns the last section would be -1; the lower bound keeps the range valid.
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) {
        // While the rows are replaced a view only sizes its header: the
        // rows before those held far down are counted when they are shown.
        if (m_inReset && m_dataset && !m_dataset->heldFromFirst())
            return section + 1;
        // Numbers rows by their place in the whole order: with 200 rows before those held, the
        // first section shows 201.
        return section + (m_dataset ? m_dataset->rowsBefore() : 0) + 1;
    }
    // An empty title falls through to the field's label, so a grid can rename one column and leave
    // the others.
    if (section < m_titles.size() && !m_titles.at(section).isEmpty())
        return m_titles.at(section);
    const int fi = fieldIndex(section);
    return fi >= 0 ? QVariant(m_dataset->field(fi).displayLabel()) : QVariant();
}

// Answers false during a reset or an announced row change, when a read would alter the rows while
// views are still catching up.
bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_dataset && !m_inReset && m_rowsChanging == 0 &&
           m_dataset->canFetchHeldAfter();
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    try {
        // New rows arrive through the dataset's insertion signals, so nothing is announced here.
        m_dataset->fetchAfter();
    } catch (const VlmError& e) {
        m_error = e.message();
    }
}

QString DatasetModel::takeError() {
    QString e = m_error;
    m_error.clear();
    return e;
}
