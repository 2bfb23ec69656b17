#pragma once
#include "platform/dataset/Dataset.h"

#include <QComboBox>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;
class DatasetField;
class DatasetLookupList;
class DatasetModel;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QWidget;

// Ties a widget to a field of a dataset: the widget shows the field of the
// current record and follows the cursor; a change by the user puts the
// dataset into edit and writes the field (a text when the user leaves the
// widget or when the record is posted). A binder belongs to its widget.
class DatasetFieldBinder : public QObject {
    Q_OBJECT
public:
    Dataset* dataset() const { return m_dataset; }
    const QString& fieldName() const { return m_fieldName; }
    QWidget* widget() const { return m_widget; }
    // What the user typed is not written into the field yet (or was refused).
    bool holdsTyping() const { return m_dirty && field(); }
    // The field, or null while the dataset is closed or lacks it.
    DatasetField* field() const;
    // Shows the field's value again, dropping what the user typed.
    void reload();

protected:
    DatasetFieldBinder(QWidget* widget, Dataset* dataset, const QString& fieldName);
    ~DatasetFieldBinder() override;
    virtual void load() = 0;
    // Writes pending input into the field; may throw VlmError.
    virtual void store() {}
    // Writes a text into the field; a text the field refuses is reported
    // under the caption the window shows by the widget.
    void storeText(const QString& text);
    // Puts the dataset into edit for a change by the user; false (the error
    // shown) when it cannot.
    bool beginChange();
    bool editable() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<Dataset> m_dataset;
    QString m_fieldName;
    QPointer<QWidget> m_widget;
    bool m_dirty = false;
    bool m_loading = false;

private:
    void onDatasetChanged();
    int m_hook = 0;
};

// QLineEdit (DBEdit): the display text, the edit text while focused.
class DatasetEditBinder : public DatasetFieldBinder {
    Q_OBJECT
public:
    DatasetEditBinder(QLineEdit* edit, Dataset* dataset, const QString& fieldName);

protected:
    void load() override;
    void store() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit() const;
};

// QPlainTextEdit (DBMemo).
class DatasetMemoBinder : public DatasetFieldBinder {
    Q_OBJECT
public:
    DatasetMemoBinder(QPlainTextEdit* memo, Dataset* dataset, const QString& fieldName);

protected:
    void load() override;
    void store() override;

private:
    QPlainTextEdit* memo() const;
};

// QCheckBox (DBCheckBox): a truth field, or a text field with the values
// written for checked and unchecked ("ю" and "" for marks).
class DatasetCheckBoxBinder : public DatasetFieldBinder {
    Q_OBJECT
public:
    DatasetCheckBoxBinder(QCheckBox* box, Dataset* dataset, const QString& fieldName,
                          const QVariant& checkedValue = QVariant(),
                          const QVariant& uncheckedValue = QVariant());

protected:
    void load() override;

private:
    QCheckBox* box() const;
    QVariant m_checked, m_unchecked;
};

// A drop-down that says when its rows are wanted (before its list is shown,
// and before a key or the wheel steps through them), so that a list read a
// window at a time reads them only then.
class DatasetLookupBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void rowsWanted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// QComboBox (DBLookupComboBox): lists listField of the rows of listDataset
// and writes the chosen row's keyField into the bound field.
//
// A plain combo holds every row of the list, read again whenever the list
// dataset changes. A paged one (a DatasetLookupBox over a long list) holds
// the current key alone, its text read by that key, and reads the rows
// around it only when they are wanted, more as its list is scrolled either
// way (DatasetLookupList).
class DatasetLookupComboBinder : public DatasetFieldBinder {
    Q_OBJECT
public:
    DatasetLookupComboBinder(QComboBox* combo, Dataset* dataset, const QString& fieldName,
                             Dataset* listDataset, const QString& keyField, const QString& listField,
                             bool paged = false);
    // Reads the list again (after the list dataset changed); a paged combo
    // shows its key alone again and reads its rows when they are next wanted.
    void refill();
    // The rows of a paged combo; null for a plain one.
    DatasetLookupList* pagedList() const { return m_paged; }

protected:
    void load() override;

private:
    QComboBox* combo() const;
    QVariant currentKey() const;
    void dropStale();
    void openRows();
    void fetchBeforeTop();
    QPointer<Dataset> m_list;
    QString m_keyField, m_listField;
    DatasetLookupList* m_paged = nullptr;
    bool m_stale = true;
    // A paged combo: the list dataset's row being edited holds, or held, the
    // key; rows about to be removed hold it.
    bool m_keyRowEdited = false, m_keyRowsRemoved = false;
};

// QTableView (DBGrid): shows the dataset through a DatasetModel and keeps
// the view's current row and the dataset's current record together.
class DatasetGridBinder : public QObject {
    Q_OBJECT
public:
    // columns: field names in order (empty: every visible field).
    DatasetGridBinder(QTableView* view, Dataset* dataset, const QStringList& columns = QStringList());
    ~DatasetGridBinder() override;
    DatasetModel* model() const { return m_model; }
    // Column widths from the fields' display widths.
    void fitColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncView();
    // Tells the dataset how many rows the view shows.
    void tellShownRows();
    // A reopened dataset resets the model, and the header would fall back
    // to its default widths: the widths are noted by field before the reset
    // and given back to the columns of the same fields after it.
    void noteWidths();
    void restoreWidths();

    QPointer<QTableView> m_view;
    QPointer<Dataset> m_dataset;
    DatasetModel* m_model;
    bool m_syncing = false;
    QHash<QString, int> m_widths; // field name (lower case) -> section size
};

DatasetEditBinder* bindEdit(QLineEdit* edit, Dataset* dataset, const QString& fieldName);
DatasetMemoBinder* bindMemo(QPlainTextEdit* memo, Dataset* dataset, const QString& fieldName);
DatasetCheckBoxBinder* bindCheckBox(QCheckBox* box, Dataset* dataset, const QString& fieldName,
                                    const QVariant& checkedValue = QVariant(),
                                    const QVariant& uncheckedValue = QVariant());
DatasetLookupComboBinder* bindLookupCombo(QComboBox* combo, Dataset* dataset, const QString& fieldName,
                                          Dataset* listDataset, const QString& keyField,
                                          const QString& listField);
// The paged combo of a key over a long list (acts, leases).
DatasetLookupComboBinder* bindPagedLookupCombo(DatasetLookupBox* combo, Dataset* dataset,
                                               const QString& fieldName, Dataset* listDataset,
                                               const QString& keyField, const QString& listField);
DatasetGridBinder* bindGrid(QTableView* view, Dataset* dataset, const QStringList& columns = QStringList());

class FieldValueError;

// What the user sees by a control, for messages in the window's own terms.
namespace DatasetCaptions {
// The caption a window shows by a control: the label of the form row that
// holds it (alone or in a layout of the row), or the text of a label whose
// buddy it is; without "&" and a closing ":". Empty when it has none.
QString captionOf(const QWidget* control);
// A refused value in the window's terms: under the caption of the window's
// control bound to the refused field; the message as it stands when no
// control of the window shows that field.
QString worded(const FieldValueError& error, const QWidget* window);
} // namespace DatasetCaptions
