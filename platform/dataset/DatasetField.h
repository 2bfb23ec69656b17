#pragma once
#include "platform/VlmError.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>

class Dataset;

enum class FieldType {
    Unknown, // an expression column whose type the server did not tell
    String,
    Memo,
    Integer,
    LargeInt,
    Float,
    Boolean,
    Date,
    Time,
    DateTime,
    Blob,
};

enum class FieldKind {
    Data,       // a column of the result
    Calculated, // filled by the dataset's OnCalcFields for every row
    Lookup,     // taken from another dataset by key
};

// One field of a dataset: its definition and, through the dataset, the value
// in the current record (the record being calculated inside OnCalcFields).
// A field belongs to its dataset and lives as long as the dataset.
class DatasetField {
public:
    DatasetField(Dataset* dataset, const QString& name, FieldKind kind, FieldType type, int size);

    Dataset* dataset() const { return m_dataset; }
    const QString& name() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    FieldType dataType() const { return m_type; }
    bool isNumeric() const;
    bool isText() const { return m_type == FieldType::String || m_type == FieldType::Memo; }
    // Position in the dataset's field list.
    int index() const { return m_index; }

    // Width of a text field in characters; longer texts are cut to it when
    // assigned. 0: no limit.
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    // A required field refuses an empty value when the record is posted.
    bool required() const;
    void setRequired(bool required) {
        m_required = required;
        m_requiredSet = true;
    }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // Column title in grids and the name in messages; the field name when empty.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    // Width in characters a grid gives the column; 0: from the size.
    int displayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }
    // See DatasetFormat: numbers ("0.00") and dates ("dd.mm.yyyy").
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    // Format of the text an edit shows while the user changes the value.
    const QString& editFormat() const { return m_editFormat; }
    void setEditFormat(const QString& format) { m_editFormat = format; }

    // Lookup definition: this dataset's key fields, the other dataset, its
    // key fields and the field whose value is shown ("ID_Bank", TbBank,
    // "ID_Bank", "Name").
    const QString& keyFields() const { return m_keyFields; }
    Dataset* lookupDataset() const;
    const QString& lookupKeyFields() const { return m_lookupKeyFields; }
    const QString& lookupResultField() const { return m_lookupResultField; }
    void setLookup(const QString& keyFields, Dataset* lookupDataset, const QString& lookupKeyFields,
                   const QString& lookupResultField);

    // The value in the current record.
    QVariant Value() const;
    void setValue(const QVariant& value);
    bool IsNull() const;
    void Clear() { setValue(QVariant()); }
    QString AsString() const;
    void setAsString(const QString& text);
    int AsInteger() const;
    void setAsInteger(int value) { setValue(QVariant(qlonglong(value))); }
    qint64 AsLargeInt() const;
    void setAsLargeInt(qint64 value) { setValue(QVariant(qlonglong(value))); }
    double AsFloat() const;
    void setAsFloat(double value) { setValue(QVariant(value)); }
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime& value);
    bool AsBoolean() const;
    void setAsBoolean(bool value) { setValue(QVariant(value)); }
    QByteArray AsBytes() const;
    // The value the current record had when editing began (the stored value).
    QVariant OldValue() const;

    // The value as grids show it (display format applied) and as an edit
    // shows it while the user types (edit format).
    QString displayText() const { return displayTextOf(Value()); }
    QString editText() const { return editTextOf(Value()); }
    // Takes a text typed by the user (the same rules as setAsString).
    void setEditText(const QString& text) { setAsString(text); }

    // Conversions of a value of this field's type, for rows other than the
    // current one (grids).
    QString displayTextOf(const QVariant& value) const;
    QString editTextOf(const QVariant& value) const;
    QString textOf(const QVariant& value) const;
    // The value brought to this field's type: qlonglong, double, bool, QDate,
    // QDateTime, QTime, QString or QByteArray; a null variant for null. Throws
    // VlmError naming the field when a text is not a value of the type.
    QVariant normalize(const QVariant& value) const;

private:
    friend class Dataset;
    Dataset* m_dataset;
    QString m_name;
    FieldKind m_kind;
    FieldType m_type;
    int m_size;
    int m_index = -1;
    int m_column = -1; // column of the current result, -1 while unbound
    bool m_declared = false;
    bool m_typeDeclared = false; // the type from the column's declared type (SQLite)
    bool m_required = false;
    bool m_requiredSet = false;
    bool m_readOnly = false;
    bool m_visible = true;
    int m_displayWidth = 0;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_keyFields;
    QPointer<Dataset> m_lookupDataset;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

// A value a field refuses: a text that is not a value of its type, or
// nothing in a required field when the record is posted. The message names
// the field by its display label (the column's name unless a label was
// set); a window that shows the field under a caption words the refusal in
// its own terms with inCaption.
class FieldValueError : public VlmError {
public:
    enum class Kind { NotAValue, Required };
    // A text that is not a value of the field's type.
    static FieldValueError notAValue(const DatasetField& field, const QString& text);
    // A required field left empty.
    static FieldValueError required(const DatasetField& field);

    Kind kind() const { return m_kind; }
    // The field's dataset (to compare with, not to use: it may be gone by
    // the time the error is read), its name and the text refused (empty
    // for Required).
    const Dataset* dataset() const { return m_dataset; }
    const QString& fieldName() const { return m_fieldName; }
    const QString& text() const { return m_text; }
    // The refusal under the caption the user sees by the field:
    // "Дата первой регистрации: '5600' не является датой",
    // "Поле 'Кадастровый номер' должно иметь значение".
    QString inCaption(const QString& caption) const;

private:
    FieldValueError(Kind kind, const QString& message, const DatasetField& field, const QString& text,
                    const QString& typeWord);
    Kind m_kind;
    const Dataset* m_dataset;
    QString m_fieldName, m_text, m_typeWord;
};
