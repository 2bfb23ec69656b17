/*
 * Connects line edits, memos, check boxes, combo boxes and table views to a Dataset, so that
 * widgets show the current record and user input reaches its fields. Dataset signals lead to
 * reload and load; user input sets m_dirty, goes through beginChange to put the dataset into edit
 * state, and is then written to the field. Two flags keep these directions apart: m_loading marks
 * changes the code itself makes to a widget, and m_dirty shields input not yet written. The grid
 * part instead keeps the view's current row and the dataset's in step, and the caption functions
 * find the label text used to word field errors.
 */
#include "platform/dataset/DatasetBindersUi.h"

#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetLookupList.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "platform/dialogs/ShownError.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

namespace {
// Insert counts the same as Edit, since typed input can be written to the record in both. A null
// dataset gives false, so callers need no check of their own.
bool editing(const Dataset* ds) {
    return ds && (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert);
}
} // namespace

// --- DatasetFieldBinder ----------------------------------------------------------

DatasetFieldBinder::DatasetFieldBinder(QWidget* widget, Dataset* dataset, const QString& fieldName)
    : QObject(widget), m_dataset(dataset), m_fieldName(fieldName), m_widget(widget) {
    // These signals may arrive while the user is typing, so they go to onDatasetChanged, which
    // respects m_dirty, and not straight to reload.
    connect(dataset, &Dataset::currentRowChanged, this, [this]() { onDatasetChanged(); });
    connect(dataset, &Dataset::resetDone, this, [this]() { onDatasetChanged(); });
    // A negative row is taken to concern the whole dataset. Otherwise only the current row
    // matters, because the widget shows nothing of the others.
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row < 0 || (m_dataset && row == m_dataset->currentRow()))
            onDatasetChanged();
    });
    connect(dataset, &Dataset::stateChanged, this, [this]() { onDatasetChanged(); });
    // Text that has not yet left the widget, for example because focus is still in it, is stored
    // when the dataset runs this hook. Unlike the focus-out path there is no CommandGuard here, so
    // an error from store passes on to the dataset's caller.
    m_hook = dataset->addUpdateRecordHook([this]() {
        if (m_dirty)
            store();
    });
    widget->installEventFilter(this);
}

// The hook's lambda captures this, so it must be removed before the binder is gone. The dataset
// may have ended first, hence the test.
DatasetFieldBinder::~DatasetFieldBinder() {
    if (m_dataset)
        m_dataset->removeUpdateRecordHook(m_hook);
}

// Looked up by name on each call and not kept, so the binder holds no field pointer across a close
// or reopen. Gives null without an active dataset or when the name is unknown; callers must test
// for it.
DatasetField* DatasetFieldBinder::field() const {
    return m_dataset && m_dataset->isActive() ? m_dataset->findField(m_fieldName) : nullptr;
}

// A field found by field() implies a dataset, so m_dataset needs no test of its own here. The load
// methods use this result to set a widget read-only or disabled.
bool DatasetFieldBinder::editable() const {
    const DatasetField* f = field();
    return f && m_dataset->canModify() && f->kind() == FieldKind::Data && !f->readOnly();
}

// Drops whatever the user entered and shows the field again. The flag is cleared before load, so
// that nothing run from there sees the discarded input as pending.
void DatasetFieldBinder::reload() {
    m_dirty = false;
    if (m_widget)
        load();
}

void DatasetFieldBinder::onDatasetChanged() {
    // What the user typed stays until it is written or the record is left.
    if (m_dirty && editing(m_dataset))
        return;
    // Outside Edit and Insert a dirty flag protects nothing: once the dataset has left those
    // states, for example after a cancel, the field's own content replaces the typed text.
    reload();
}

// Writes text to the field and rewords a refused value with the caption the user sees beside the
// widget. The error is thrown on, so a store method that clears m_dirty after this call leaves it
// set on failure and the typed text is kept.
void DatasetFieldBinder::storeText(const QString& text) {
    DatasetField* f = field();
    if (!f)
        return;
    try {
        f->setAsString(text);
    } catch (const FieldValueError& e) {
        throw VlmError(e.inCaption(DatasetCaptions::captionOf(m_widget)));
    }
}

// Must be called with m_dirty already set: if edit() makes the dataset signal a change of state,
// onDatasetChanged would otherwise reload the widget and wipe the input that started the edit.
// False means the change was refused, and callers then reload.
bool DatasetFieldBinder::beginChange() {
    if (!editable())
        return false;
    if (editing(m_dataset))
        return true;
    return CommandGuard::run([this]() { m_dataset->edit(); });
}

bool DatasetFieldBinder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::FocusOut && m_dirty) {
        // After a successful store the reload shows the value as the field now formats it. After a
        // failed one m_dirty stays set and the text stays as typed, so the user can correct it.
        if (CommandGuard::run([this]() { store(); }))
            reload();
    }
    return QObject::eventFilter(watched, event);
}

// --- Edit --------------------------------------------------------------------------

DatasetEditBinder::DatasetEditBinder(QLineEdit* edit, Dataset* dataset, const QString& fieldName)
    : DatasetFieldBinder(edit, dataset, fieldName) {
    // textEdited comes from typing and not from setText. Only the first change has work to do;
    // later keystrokes find m_dirty set and wait in the widget until store.
    connect(edit, &QLineEdit::textEdited, this, [this]() {
        if (m_loading || m_dirty)
            return;
        m_dirty = true;
        if (!beginChange())
            reload();
    });
    // Return writes the text without leaving the widget. Focus is still here, so the reload shows
    // the edit form of the value if the dataset is still being edited.
    connect(edit, &QLineEdit::returnPressed, this, [this]() {
        if (m_dirty && CommandGuard::run([this]() { store(); }))
            reload();
    });
    // The line of an editable drop-down: a line chosen from its list is no
    // typing, so it is written at once.
    if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget()); combo && combo->lineEdit() == edit) {
        connect(combo, &QComboBox::activated, this, [this]() {
            if (m_loading)
                return;
            m_dirty = true;
            if (beginChange())
                CommandGuard::run([this]() { store(); });
            // Runs whether or not the store worked, so a refused choice does not stay in the line:
            // the field's current value comes back.
            reload();
        });
    }
    // Each derived constructor makes this call itself, because load is overridden and the base
    // constructor could not reach the derived version.
    load();
}

QLineEdit* DatasetEditBinder::edit() const {
    return static_cast<QLineEdit*>(m_widget.data());
}

void DatasetEditBinder::load() {
    QLineEdit* e = edit();
    if (!e)
        return;
    m_loading = true;
    const DatasetField* f = field();
    QString text;
    // The edit form appears only while the user is in the widget and the record is being edited;
    // at other times the formatted display text is shown.
    if (f)
        text = e->hasFocus() && editing(m_dataset) ? f->editText() : f->displayText();
    e->setText(text);
    e->setReadOnly(!editable());
    // Only a String field with a positive size limits the input: size 20 allows 20 characters,
    // while a number field gets 32767, which is QLineEdit's own default.
    e->setMaxLength(f && f->dataType() == FieldType::String && f->size() > 0 ? f->size() : 32767);
    m_loading = false;
}

void DatasetEditBinder::store() {
    DatasetField* f = field();
    if (!f || !m_dirty || !edit())
        return;
    // The order matters: if storeText throws, m_dirty remains true and the text still counts as
    // unwritten.
    storeText(edit()->text());
    m_dirty = false;
}

// On focus-in, unwritten text must not be replaced, so a dirty widget goes to the base filter
// alone. The base runs first in both cases and its result is returned.
bool DatasetEditBinder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::FocusIn && !m_dirty) {
        const bool r = DatasetFieldBinder::eventFilter(watched, event);
        // The edit text (no grouping, more decimals) while the user works in it.
        if (editing(m_dataset) && field()) {
            m_loading = true;
            edit()->setText(field()->editText());
            m_loading = false;
        }
        return r;
    }
    return DatasetFieldBinder::eventFilter(watched, event);
}

// --- Memo ---------------------------------------------------------------------------

DatasetMemoBinder::DatasetMemoBinder(QPlainTextEdit* memo, Dataset* dataset, const QString& fieldName)
    : DatasetFieldBinder(memo, dataset, fieldName) {
    // textChanged also fires for setPlainText, unlike the line edit's textEdited, so the m_loading
    // test is essential: without it each load would look like typing and start an edit.
    connect(memo, &QPlainTextEdit::textChanged, this, [this]() {
        if (m_loading || m_dirty)
            return;
        m_dirty = true;
        if (!beginChange())
            reload();
    });
    load();
}

QPlainTextEdit* DatasetMemoBinder::memo() const {
    return static_cast<QPlainTextEdit*>(m_widget.data());
}

void DatasetMemoBinder::load() {
    QPlainTextEdit* m = memo();
    if (!m)
        return;
    m_loading = true;
    const DatasetField* f = field();
    m->setPlainText(f ? f->AsString() : QString());
    m->setReadOnly(!editable());
    m_loading = false;
}

// The memo has no Return handling, as Return is a line break there. Its text is written when focus
// leaves or when the dataset runs the update hook.
void DatasetMemoBinder::store() {
    DatasetField* f = field();
    if (!f || !m_dirty || !memo())
        return;
    storeText(memo()->toPlainText());
    m_dirty = false;
}

// --- Check box -----------------------------------------------------------------------

DatasetCheckBoxBinder::DatasetCheckBoxBinder(QCheckBox* box, Dataset* dataset, const QString& fieldName,
                                             const QVariant& checkedValue, const QVariant& uncheckedValue)
    : DatasetFieldBinder(box, dataset, fieldName), m_checked(checkedValue), m_unchecked(uncheckedValue) {
    // A click is written at once, so m_dirty is set only for the duration of the handler. It keeps
    // dataset signals raised by edit() or by setting the value from resetting the box midway. If
    // either step fails, the reload puts the tick back to what the field holds.
    connect(box, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_loading)
            return;
        m_dirty = true;
        const bool ok = beginChange() && CommandGuard::run([this, checked]() {
                            DatasetField* f = field();
                            if (!f)
                                return;
                            // A valid checked value means the field stores a pair of values of the
                            // caller's choice; without one it is treated as a boolean. load makes
                            // the same distinction, and the two must agree.
                            if (m_checked.isValid())
                                f->setValue(checked ? m_checked : m_unchecked);
                            else
                                f->setAsBoolean(checked);
                        });
        m_dirty = false;
        if (!ok)
            reload();
    });
    load();
}

QCheckBox* DatasetCheckBoxBinder::box() const {
    return static_cast<QCheckBox*>(m_widget.data());
}

void DatasetCheckBoxBinder::load() {
    QCheckBox* b = box();
    if (!b)
        return;
    m_loading = true;
    const DatasetField* f = field();
    bool on = false;
    // Values are compared as text, so the field's type need not match that of m_checked. Null, or
    // anything other than the checked value, shows as unticked.
    if (f && !f->IsNull())
        on = m_checked.isValid() ? f->AsString() == m_checked.toString() : f->AsBoolean();
    b->setChecked(on);
    b->setEnabled(editable());
    m_loading = false;
}

// --- Lookup combo box ----------------------------------------------------------------------

void DatasetLookupBox::showPopup() {
    emit rowsWanted();
    QComboBox::showPopup();
}

// These keys move through the rows without opening the popup, so the rows must be there before the
// base class handles the key.
void DatasetLookupBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        emit rowsWanted();
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
}

// The wheel also steps through the rows of a closed combo, so it needs them first as well.
void DatasetLookupBox::wheelEvent(QWheelEvent* event) {
    emit rowsWanted();
    QComboBox::wheelEvent(event);
}

DatasetLookupComboBinder::DatasetLookupComboBinder(QComboBox* combo, Dataset* dataset,
                                                   const QString& fieldName, Dataset* listDataset,
                                                   const QString& keyField, const QString& listField,
                                                   bool paged)
    : DatasetFieldBinder(combo, dataset, fieldName), m_list(listDataset), m_keyField(keyField),
      m_listField(listField) {
    combo->setEditable(false);
    if (paged) {
        m_paged = new DatasetLookupList(listDataset, keyField, listField, this);
        combo->setModel(m_paged);
        // Only a DatasetLookupBox announces that rows are wanted. With another combo class
        // openRows would not be triggered from here.
        if (auto* box = qobject_cast<DatasetLookupBox*>(combo))
            connect(box, &DatasetLookupBox::rowsWanted, this, [this]() { openRows(); });
        QScrollBar* bar = combo->view()->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (value == bar->minimum())
                fetchBeforeTop();
        });
    }
    // A change of the list dataset: the rows read before go. A plain combo
    // reads them again at once. A paged one reads its rows when they are next
    // wanted, and its key's text again at once only when the change can
    // alter it: the list read again, or the key's row written or removed
    // (the text comes from the database, so an edit not yet posted cannot).
    auto stale = [this](bool keyText) {
        // Reading the list makes the list dataset emit these same signals. While m_loading is set
        // they are the binder's own doing and must not mark the rows stale or start another load.
        if (m_loading)
            return;
        m_stale = true;
        if (!m_dirty && (keyText || !m_paged))
            load();
    };
    connect(listDataset, &Dataset::resetDone, this, [stale]() { stale(true); });
    connect(listDataset, &Dataset::rowsInserted, this, [stale]() { stale(false); });
    // Whether the current key is among the rows can be checked only while they still exist, so the
    // answer is kept in m_keyRowsRemoved until rowsRemoved arrives. A plain combo skips the loop,
    // as stale reloads it in any case.
    connect(listDataset, &Dataset::rowsAboutToBeRemoved, this, [this](int first, int last) {
        m_keyRowsRemoved = false;
        const QVariant key = currentKey();
        for (int row = first; m_paged && row <= last && !m_keyRowsRemoved; ++row)
            m_keyRowsRemoved = m_paged->listRowHasKey(row, key);
    });
    connect(listDataset, &Dataset::rowsRemoved, this, [this, stale]() {
        stale(m_keyRowsRemoved);
        m_keyRowsRemoved = false;
    });
    connect(listDataset, &Dataset::rowChanged, this, [this, stale](int row) {
        if (!m_paged || row < 0) {
            stale(true);
            return;
        }
        const QVariant key = currentKey();
        const Dataset::State state = m_list ? m_list->state() : Dataset::State::Inactive;
        if (state == Dataset::State::Edit || state == Dataset::State::Insert) {
            // A match is remembered for the whole edit. If the row matched at one moment and its
            // key was then changed, the first rowChanged after the edit still refreshes the text,
            // though the row may no longer match.
            m_keyRowEdited = m_keyRowEdited || m_paged->listRowHasKey(row, key, true);
            stale(false);
            return;
        }
        const bool keyText = m_keyRowEdited || m_paged->listRowHasKey(row, key);
        m_keyRowEdited = false;
        stale(keyText);
    });
    connect(combo, &QComboBox::activated, this, [this](int index) {
        if (m_loading || index < 0)
            return;
        m_dirty = true;
        // The key is taken from the row before beginChange runs, so nothing that happens to the
        // list during edit() can change which value is written.
        const QVariant key = this->combo()->itemData(index);
        const bool ok = beginChange() && CommandGuard::run([this, key]() {
                            if (DatasetField* f = field())
                                f->setValue(key);
                        });
        // On success the combo already shows the chosen row, so no reload is needed; on failure it
        // returns to the field's key.
        m_dirty = false;
        if (!ok)
            reload();
    });
    load();
}

QComboBox* DatasetLookupComboBinder::combo() const {
    return static_cast<QComboBox*>(m_widget.data());
}

// An invalid QVariant stands for both a missing field and a null value; openRows relies on this to
// recognise that there is no key to look for.
QVariant DatasetLookupComboBinder::currentKey() const {
    const DatasetField* f = field();
    return f && !f->IsNull() ? f->Value() : QVariant();
}

// A paged list is only marked stale, and load then invalidates it and shows the current key. A
// plain one is read to its last row here, because the combo keeps its own copy of the texts and
// keys.
void DatasetLookupComboBinder::refill() {
    QComboBox* c = combo();
    if (!c)
        return;
    if (m_paged) {
        m_stale = true;
        load();
        return;
    }
    // The earlier value is put back at the end, so a caller that had already set the flag does not
    // lose its protection.
    const bool wasLoading = m_loading;
    m_loading = true;
    c->clear();
    if (m_list && m_list->isActive()) {
        try {
            while (m_list->canFetchMore())
                m_list->fetchMore();
            DatasetField* key = m_list->findField(m_keyField);
            DatasetField* text = m_list->findField(m_listField);
            // Without both fields the combo stays empty. The formatted text is what the user sees;
            // the raw key goes in as item data, where load and the activated handler read it.
            if (key && text)
                for (int i = 0; i < m_list->bufferedCount(); ++i)
                    c->addItem(text->displayTextOf(m_list->rowValue(i, text->index())),
                               m_list->rowValue(i, key->index()));
        } catch (const VlmError& e) {
            Prompt::error(ShownError::text(e.message()));
        }
    }
    // Cleared even after an error, so that the same failure is not reported again on each later
    // load; the next change of the list dataset sets it again.
    m_stale = false;
    m_loading = wasLoading;
}

void DatasetLookupComboBinder::load() {
    QComboBox* c = combo();
    if (!c)
        return;
    // Has to come before the search, otherwise the index found would refer to rows that are about
    // to be replaced.
    dropStale();
    m_loading = true;
    int found = -1;
    if (m_paged) {
        const QVariant key = currentKey();
        if (!CommandGuard::run([this, &key, &found]() { found = m_paged->showKey(key); }))
            found = -1;
    } else if (const DatasetField* f = field(); f && !f->IsNull()) {
        // Keys are compared as text, so a number 7 in one dataset matches "7" in the other. With
        // duplicate keys the first row wins, as the loop ends once found is set.
        const QString key = f->AsString();
        for (int i = 0; i < c->count() && found < 0; ++i)
            if (c->itemData(i).toString() == key)
                found = i;
    }
    // An index of -1 leaves the combo without a choice, which is how a null key, an unknown key or
    // a failed read appears.
    c->setCurrentIndex(found);
    c->setEnabled(editable());
    m_loading = false;
}

// Rows read before the list dataset changed go (a paged list reads them
// again when asked; a plain one at once).
void DatasetLookupComboBinder::dropStale() {
    if (!m_stale)
        return;
    if (!m_paged) {
        refill();
        return;
    }
    m_paged->invalidate();
    m_stale = false;
}

// The rows around the current key, unless they are held already.
void DatasetLookupComboBinder::openRows() {
    QComboBox* c = combo();
    if (!m_paged || !c)
        return;
    // Done first, so that isOpen and rowOfKey below answer for the list as it is now and not for
    // rows read before a change.
    dropStale();
    const QVariant key = currentKey();
    // With no current key, rows already open will do; with one, they must include its row, or the
    // list is opened anew around it.
    if (m_paged->isOpen() && (key.isNull() || m_paged->rowOfKey(key) >= 0))
        return;
    int row = -1;
    if (!CommandGuard::run([this, &key, &row]() { row = m_paged->openAround(key); }))
        row = -1;
    m_loading = true;
    c->setCurrentIndex(row);
    m_loading = false;
}

// The list scrolled to its first row held: the rows before it are read and
// put in front, the view staying on the rows it showed.
void DatasetLookupComboBinder::fetchBeforeTop() {
    QComboBox* c = combo();
    if (!m_paged || !c || !m_paged->canFetchBefore())
        return;
    QAbstractItemView* view = c->view();
    const QModelIndex top = view->indexAt(QPoint(1, 1));
    const int topRow = top.isValid() ? top.row() : 0;
    int added = 0;
    CommandGuard::run([this, &added]() { added = m_paged->fetchBefore(); });
    // The new rows push the old ones down by added. If row 0 was on top and 50 rows came in front,
    // it is now row 50, and scrolling there keeps the picture still and moves the bar off its
    // minimum, so the next scroll to the top can fetch again.
    if (added > 0)
        view->scrollTo(m_paged->index(topRow + added), QAbstractItemView::PositionAtTop);
}

// --- Grid ------------------------------------------------------------------------------------

DatasetGridBinder::DatasetGridBinder(QTableView* view, Dataset* dataset, const QStringList& columns)
    : QObject(view), m_view(view), m_dataset(dataset), m_model(new DatasetModel(dataset, this)) {
    if (!columns.isEmpty())
        m_model->setColumns(columns);
    // setModel gives the view a new selection model, so the connection to selectionModel below
    // must follow it. A model set on the view later would leave that connection behind.
    view->setModel(m_model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Moves within the same row, and those made by syncView itself, must not reach the
                // dataset; otherwise the two sides would keep answering each other.
                if (m_syncing || !m_dataset || !current.isValid() || current.row() == m_dataset->currentRow())
                    return;
                const int row = current.row();
                CommandGuard::run([this, row]() { m_dataset->moveTo(row); });
                // If moveTo was refused or ended on another row, this takes the view back to the
                // dataset's current row.
                syncView();
            });
    connect(m_model, &DatasetModel::currentRowChanged, this, [this]() { syncView(); });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { noteWidths(); });
    // After the view's own handling of the reset, which resizes the sections.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this]() {
        restoreWidths();
        syncView();
    });
    // Connected to the delegate the view has at this moment, so a custom delegate must be set
    // before the grid is bound. The model holds a failed edit's error until the editor closes;
    // takeError collects it here for display.
    connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this]() {
        const QString e = m_model->takeError();
        if (!e.isEmpty())
            Prompt::error(ShownError::text(e));
    });
    view->viewport()->installEventFilter(this);
    tellShownRows();
    syncView();
}

// Counts are reported under this as the key, so the binder's entry is set to zero before the
// pointer becomes invalid.
DatasetGridBinder::~DatasetGridBinder() {
    if (m_dataset)
        m_dataset->setShownRows(this, 0);
}

// The filter sits on the viewport and not on the view, because the viewport's height is what
// decides how many rows fit.
bool DatasetGridBinder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && m_view && watched == m_view->viewport())
        tellShownRows();
    return QObject::eventFilter(watched, event);
}

void DatasetGridBinder::tellShownRows() {
    if (!m_view || !m_dataset)
        return;
    // The added one covers a row cut off at the bottom: a height of 310 with rows of 30 gives 310
    // / 30 + 1 = 11, ten full rows and a partial one. The minimum of 1 rules out a division by
    // zero.
    const int rowHeight = std::max(1, m_view->verticalHeader()->defaultSectionSize());
    m_dataset->setShownRows(this, m_view->viewport()->height() / rowHeight + 1);
}

// Must run before the model resets, while header and model still describe the old columns. Widths
// are kept by lower-case field name, so they follow a field that comes back at another position.
void DatasetGridBinder::noteWidths() {
    if (!m_view)
        return;
    const QHeaderView* header = m_view->horizontalHeader();
    for (int c = 0; c < m_model->columnCount() && c < header->count(); ++c) {
        const QString name = m_model->fieldName(c).toLower();
        // A hidden section reports size 0; noting that would lose the width it had when it was
        // visible.
        if (!name.isEmpty() && !header->isSectionHidden(c))
            m_widths.insert(name, header->sectionSize(c));
    }
}

void DatasetGridBinder::restoreWidths() {
    if (!m_view || m_widths.isEmpty())
        return;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // A column whose field was not noted before keeps the width the view gave it.
        const auto width = m_widths.constFind(m_model->fieldName(c).toLower());
        if (width != m_widths.constEnd())
            m_view->setColumnWidth(c, *width);
    }
}

// Dataset to view only. m_syncing stops the selection change made here from returning as a user
// move, and also stops nested calls.
void DatasetGridBinder::syncView() {
    if (!m_view || !m_dataset || m_syncing)
        return;
    m_syncing = true;
    const int row = m_dataset->currentRow();
    QItemSelectionModel* sel = m_view->selectionModel();
    if (row >= 0 && row < m_model->rowCount() && m_model->columnCount() > 0) {
        // Keeps the user's column where possible: no current cell gives -1 and so column 0, and
        // column 5 in a model with three columns becomes 2.
        const int col = std::max(0, m_view->currentIndex().column());
        const QModelIndex idx = m_model->index(row, std::min(col, m_model->columnCount() - 1));
        if (sel->currentIndex() != idx)
            sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        sel->clear();
    }
    m_syncing = false;
}

void DatasetGridBinder::fitColumns() {
    if (!m_view || !m_dataset || !m_dataset->isActive())
        return;
    const int ch = m_view->fontMetrics().averageCharWidth();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const DatasetField* f = m_dataset->findField(m_model->fieldName(c));
        // The width is counted in average characters, capped at 60, plus 8 pixels. With 7-pixel
        // characters a display width of 10 gives 78, and one of 200 gives 60 * 7 + 8 = 428.
        if (f)
            m_view->setColumnWidth(c, std::min(60, f->displayWidth()) * ch + 8);
    }
}

// As in the other bind functions, the binder becomes a child of the widget and is deleted with it,
// so the caller must not delete the result.
DatasetEditBinder* bindEdit(QLineEdit* edit, Dataset* dataset, const QString& fieldName) {
    return new DatasetEditBinder(edit, dataset, fieldName);
}

DatasetMemoBinder* bindMemo(QPlainTextEdit* memo, Dataset* dataset, const QString& fieldName) {
    return new DatasetMemoBinder(memo, dataset, fieldName);
}

DatasetCheckBoxBinder* bindCheckBox(QCheckBox* box, Dataset* dataset, const QString& fieldName,
                                    const QVariant& checkedValue, const QVariant& uncheckedValue) {
    return new DatasetCheckBoxBinder(box, dataset, fieldName, checkedValue, uncheckedValue);
}

DatasetLookupComboBinder* bindLookupCombo(QComboBox* combo, Dataset* dataset, const QString& fieldName,
                                          Dataset* listDataset, const QString& keyField,
                                          const QString& listField) {
    return new DatasetLookupComboBinder(combo, dataset, fieldName, listDataset, keyField, listField);
}

// Asks for a DatasetLookupBox where the plain version takes any QComboBox, because the paged list
// depends on its rowsWanted signal.
DatasetLookupComboBinder* bindPagedLookupCombo(DatasetLookupBox* combo, Dataset* dataset,
                                               const QString& fieldName, Dataset* listDataset,
                                               const QString& keyField, const QString& listField) {
    return new DatasetLookupComboBinder(combo, dataset, fieldName, listDataset, keyField, listField, true);
}

DatasetGridBinder* bindGrid(QTableView* view, Dataset* dataset, const QStringList& columns) {
    return new DatasetGridBinder(view, dataset, columns);
}

// --- Captions ------------------------------------------------------------------------

namespace {
// Goes down through nested layouts, and matches a container widget that has the control somewhere
// inside. A null item is normal here: a form row has none for a role that is not filled.
bool holds(QLayoutItem* item, const QWidget* control) {
    if (!item)
        return false;
    if (QWidget* w = item->widget())
        return w == control || w->isAncestorOf(control);
    if (QLayout* sub = item->layout()) {
        for (int i = 0; i < sub->count(); ++i)
            if (holds(sub->itemAt(i), control))
                return true;
    }
    return false;
}

QString cleanCaption(const QString& shown) {
    // "&" marks a shortcut letter; "&&" shows one "&".
    QString text;
    // "&Name:" becomes "Name", and "R&&D:" becomes "R&D", since the character after a "&" is
    // copied unexamined. A single "&" at the very end is dropped.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char('&') && i + 1 < shown.size())
            ++i;
        else if (shown[i] == QLatin1Char('&'))
            continue;
        text += shown[i];
    }
    text = text.simplified();
    // Looping and trimming each time also handles several colons with spaces between them: "Name :
    // :" ends as "Name".
    while (text.endsWith(QLatin1Char(':')))
        text = text.chopped(1).trimmed();
    return text;
}

// The innermost form row holding the control: true when found, with its
// label's text (empty for a row without one).
bool rowCaption(QLayout* layout, const QWidget* control, QString& caption) {
    // Sub-layouts come first, so a form nested inside another form's row supplies the caption
    // before the outer row can.
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* sub = layout->itemAt(i)->layout(); sub && rowCaption(sub, control, caption))
            return true;
    auto* form = qobject_cast<QFormLayout*>(layout);
    if (!form)
        return false;
    for (int r = 0; r < form->rowCount(); ++r) {
        if (!holds(form->itemAt(r, QFormLayout::FieldRole), control) &&
            !holds(form->itemAt(r, QFormLayout::SpanningRole), control))
            continue;
        const QLayoutItem* label = form->itemAt(r, QFormLayout::LabelRole);
        const auto* text = label ? qobject_cast<const QLabel*>(label->widget()) : nullptr;
        caption = text ? cleanCaption(text->text()) : QString();
        return true;
    }
    return false;
}
} // namespace

namespace DatasetCaptions {

// Climbs from the control's parent to its window and takes the first form row found, even one with
// an empty caption. Labels linked as buddies are tried only at the window, after the layouts, and
// may point to the control or to a container around it.
QString captionOf(const QWidget* control) {
    if (!control)
        return QString();
    for (const QWidget* a = control->parentWidget(); a; a = a->parentWidget()) {
        QString caption;
        if (QLayout* layout = a->layout(); layout && rowCaption(layout, control, caption))
            return caption;
        if (a->isWindow()) {
            for (const QLabel* label : a->findChildren<QLabel*>())
                if (label->buddy() && (label->buddy() == control || label->buddy()->isAncestorOf(control)))
                    return cleanCaption(label->text());
            break;
        }
    }
    return QString();
}

// Binders are children of their widgets, so searching the window finds those of its controls. One
// matches by field name without regard to case, and by dataset if the error names one. A match
// without a caption is passed over for the next, and the error's own message is the last resort.
QString worded(const FieldValueError& error, const QWidget* window) {
    if (!window)
        return error.message();
    for (const DatasetFieldBinder* b : window->findChildren<DatasetFieldBinder*>()) {
        if ((error.dataset() && b->dataset() != error.dataset()) ||
            b->fieldName().compare(error.fieldName(), Qt::CaseInsensitive) != 0)
            continue;
        const QString caption = captionOf(b->widget());
        if (!caption.isEmpty())
            return error.inCaption(caption);
    }
    return error.message();
}

} // namespace DatasetCaptions
