/*
 * Converts between the loosely typed values a dataset holds and what callers, grids and edits
 * want. A field stores no value itself: Value and setValue go to the dataset by m_index, and the
 * As... readers convert whatever type they get back. textOf is the plain text form that
 * displayTextOf and editTextOf fall back to when no format applies, while normalize works the
 * other way and brings any input to the field's own type. Text that normalize cannot convert
 * becomes a FieldValueError, which keeps enough detail to be worded again under a window's
 * caption.
 */
#include "platform/dataset/DatasetField.h"
#include "platform/QuotedText.h"

#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetFormat.h"

#include <cmath>

namespace {
// Whole number nearest to v, halves to the even neighbour.
qint64 roundHalfEven(long double v) {
    // Examples: 2.5 has floor 2, which is even, and stays 2; 3.5 has floor 3, which is odd, and
    // becomes 4; -2.5 has floor -3 and becomes -2.
    const long double fl = std::floor(v);
    const long double diff = v - fl;
    qint64 r = qint64(fl);
    if (diff > 0.5L || (diff == 0.5L && (r % 2 != 0)))
        ++r;
    return r;
}

// The words stand in the instrumental case because they complete the phrase "не является ..." in
// the messages below.
QString typeWord(FieldType t) {
    switch (t) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QStringLiteral("целым числом");
    case FieldType::Float:
        return QStringLiteral("числом");
    case FieldType::Date:
    case FieldType::DateTime:
        return QStringLiteral("датой");
    case FieldType::Time:
        return QStringLiteral("временем");
    case FieldType::Boolean:
        return QStringLiteral("логическим значением");
    default:
        return QStringLiteral("значением");
    }
}
} // namespace

DatasetField::DatasetField(Dataset* dataset, const QString& name, FieldKind kind, FieldType type, int size)
    : m_dataset(dataset), m_name(name), m_kind(kind), m_type(type), m_size(size) {}

// Null once the other dataset has been destroyed, as the pointer is a QPointer.
Dataset* DatasetField::lookupDataset() const {
    return m_lookupDataset.data();
}

// A flag given through setRequired wins, since it also sets m_requiredSet and the description is
// then not asked for. Calculated and lookup fields have no column to ask about and return the flag
// as it stands.
bool DatasetField::required() const {
    // Required flags come from the table's description, read when first needed.
    if (!m_requiredSet && m_dataset && m_kind == FieldKind::Data)
        m_dataset->ensureSchema();
    return m_required;
}

bool DatasetField::isNumeric() const {
    return m_type == FieldType::Integer || m_type == FieldType::LargeInt || m_type == FieldType::Float;
}

// A width set explicitly comes first, then the size of a String field, then a fixed width for the
// type. A String of size 80 gives 80; one without a size gives 20, as do Memo, Time and Blob.
int DatasetField::displayWidth() const {
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        return m_size > 0 ? m_size : 20;
    case FieldType::Integer:
    case FieldType::LargeInt:
        return 10;
    case FieldType::Float:
        return 15;
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        return 18;
    case FieldType::Boolean:
        return 5;
    default:
        return 20;
    }
}

void DatasetField::setLookup(const QString& keyFields, Dataset* lookupDataset, const QString& lookupKeyFields,
                             const QString& lookupResultField) {
    m_keyFields = keyFields;
    m_lookupDataset = lookupDataset;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = lookupResultField;
}

QVariant DatasetField::Value() const {
    return m_dataset ? m_dataset->fieldValue(m_index) : QVariant();
}

// The value is handed over as it comes; this method neither converts nor checks it.
void DatasetField::setValue(const QVariant& value) {
    if (m_dataset)
        m_dataset->setFieldValue(m_index, value);
}

QVariant DatasetField::OldValue() const {
    return m_dataset ? m_dataset->originalValue(m_index) : QVariant();
}

bool DatasetField::IsNull() const {
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString DatasetField::AsString() const {
    return textOf(Value());
}

// Empty text means null for a number, date or truth field, but stays an empty string in a String
// or Memo field.
void DatasetField::setAsString(const QString& text) {
    if (text.isEmpty() && !isText()) {
        setValue(QVariant());
        return;
    }
    setValue(QVariant(text));
}

// Narrows the result of AsLargeInt to int, so values beyond the range of int have to be read with
// AsLargeInt.
int DatasetField::AsInteger() const {
    return int(AsLargeInt());
}

// Null and blank text both read as 0, so a caller that must tell them from a stored zero has to
// ask IsNull or look at the text. A double is rounded half to even (2.5 gives 2), but a text must
// be a whole number: one with a fraction throws here, although normalize would try to round it.
qint64 DatasetField::AsLargeInt() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return roundHalfEven(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const qint64 r = t.toLongLong(&ok);
        if (ok)
            return r;
        throw VlmError(QStringLiteral("%1 не является целым числом").arg(quotedText(t)));
    }
    default:
        return v.toLongLong();
    }
}

// Null and blank text read as 0, as in AsLargeInt. Text is parsed by DatasetFormat, the same
// parser normalize uses, so both accept the same spellings.
double DatasetField::AsFloat() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const long double r = DatasetFormat::textToFloat(t, &ok);
        if (!ok)
            throw VlmError(QStringLiteral("%1 не является числом").arg(quotedText(t)));
        return double(r);
    }
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}

// Null gives an invalid QDateTime, which setAsDateTime turns back into null.
QDateTime DatasetField::AsDateTime() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QDateTime();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A bare time needs some date; normalize uses the same one, so both give equal results for
        // the same time.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        break;
    }
    bool ok = false;
    const QDateTime r = DatasetFormat::textToDateTime(v.toString(), &ok);
    if (!ok)
        throw VlmError(QStringLiteral("%1 не является датой").arg(quotedText(v.toString())));
    return r;
}

void DatasetField::setAsDateTime(const QDateTime& value) {
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

// Lenient where normalize is strict: text outside the accepted words reads as false instead of
// throwing, so "нет" and an unknown word give the same answer.
bool DatasetField::AsBoolean() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("t") ||
               t == QLatin1String("да");
    }
    return v.toBool();
}

// Text becomes UTF-8, matching what normalize does with text given to a Blob field.
QByteArray DatasetField::AsBytes() const {
    const QVariant v = Value();
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

// Works from the type the value really has, not from the field's type, so it also serves values
// that were not normalized. Null gives an empty string.
QString DatasetField::textOf(const QVariant& v) const {
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DatasetFormat::floatToText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return DatasetFormat::dateToText(v.toDate());
    case QMetaType::QTime:
        return DatasetFormat::timeToText(v.toTime());
    case QMetaType::QDateTime:
        // A Date field may still hold a date with a time; its time part is left out of the text.
        return m_type == FieldType::Date ? DatasetFormat::dateToText(v.toDate())
                                         : DatasetFormat::dateTimeToText(v.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

QString DatasetField::displayTextOf(const QVariant& v) const {
    if (!v.isValid() || v.isNull())
        return QString();
    // The format applies to numbers and dates only. Texts, truth values and bare times fall
    // through to textOf even when a format is set.
    if (!m_displayFormat.isEmpty()) {
        switch (v.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::LongLong:
        case QMetaType::Int:
            return DatasetFormat::formatFloat((long double)v.toDouble(), m_displayFormat);
        case QMetaType::QDate:
            return DatasetFormat::formatDateTime(QDateTime(v.toDate(), QTime(0, 0)), m_displayFormat);
        case QMetaType::QDateTime:
            return DatasetFormat::formatDateTime(v.toDateTime(), m_displayFormat);
        default:
            break;
        }
    }
    return textOf(v);
}

// Narrower than displayTextOf: the edit format touches only double and qlonglong, the two number
// types normalize produces. Dates ignore it and show their plain text.
QString DatasetField::editTextOf(const QVariant& v) const {
    if (!v.isValid() || v.isNull())
        return QString();
    const QString& fmt = m_editFormat.isEmpty() ? QString() : m_editFormat;
    if (!fmt.isEmpty() &&
        (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::LongLong))
        return DatasetFormat::formatFloat((long double)v.toDouble(), fmt);
    return textOf(v);
}

// The field's type picks the branch and the value's type picks the conversion inside it. Null
// stays null for every type, and blank text becomes null for numbers, truth values and dates,
// while String and Memo keep it as text.
QVariant DatasetField::normalize(const QVariant& value) const {
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int id = value.metaType().id();
    // Tells whether the incoming value is text; within this method it hides the member isText(),
    // which asks about the field.
    const bool isText = id == QMetaType::QString;
    // Builds the error without throwing it, so each branch below throws at the place where its
    // parse failed.
    auto bad = [&]() { return FieldValueError::notAValue(*this, value.toString()); };
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo: {
        QString s;
        if (id == QMetaType::Double)
            s = DatasetFormat::floatToText(value.toDouble());
        else if (id == QMetaType::QByteArray)
            s = QString::fromUtf8(value.toByteArray());
        else if (id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::Bool)
            s = textOf(value);
        else
            s = value.toString();
        // Only String is cut, and silently: "abcdefg" in a field of size 5 becomes "abcde". A Memo
        // keeps its full length whatever its size.
        if (m_type == FieldType::String && m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        return s;
    }
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            bool ok = false;
            // The exact parse comes first so that long whole numbers keep every digit; going
            // through floating point could change the last ones where long double is no wider than
            // double. Only text that fails here is tried as a fraction and rounded half to even.
            const qlonglong r = t.toLongLong(&ok);
            if (ok)
                return r;
            const long double f = DatasetFormat::textToFloat(t, &ok);
            if (!ok)
                throw bad();
            return qlonglong(roundHalfEven(f));
        }
        if (id == QMetaType::Double || id == QMetaType::Float)
            return qlonglong(roundHalfEven(value.toDouble()));
        if (id == QMetaType::Bool)
            return qlonglong(value.toBool() ? 1 : 0);
        return value.toLongLong();
    }
    case FieldType::Float: {
        if (isText) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            bool ok = false;
            const long double f = DatasetFormat::textToFloat(t, &ok);
            if (!ok)
                throw bad();
            return double(f);
        }
        if (id == QMetaType::Bool)
            return value.toBool() ? 1.0 : 0.0;
        return value.toDouble();
    }
    // Text must be one of the listed words, in any letter case and with outer spaces ignored;
    // anything else is refused. Numbers go through toBool, where zero is false and other values
    // are true.
    case FieldType::Boolean: {
        if (isText) {
            const QString t = value.toString().trimmed().toLower();
            if (t.isEmpty())
                return QVariant();
            if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("t") ||
                t == QLatin1String("да"))
                return true;
            if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("f") ||
                t == QLatin1String("нет"))
                return false;
            throw bad();
        }
        return value.toBool();
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time: {
        // Every input is first brought to a full date and time, and the part the field keeps is
        // taken at the end: 14:30 on some day gives the day alone in a Date field and 14:30 alone
        // in a Time field.
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (id == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (id == QMetaType::QTime)
            dt = QDateTime(QDate(1899, 12, 30), value.toTime());
        else {
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            bool ok = false;
            dt = DatasetFormat::textToDateTime(t, &ok);
            if (!ok)
                throw bad();
        }
        // An invalid date or time that came in as a typed value is stored as null, not refused as
        // bad text is.
        if (!dt.isValid())
            return QVariant();
        if (m_type == FieldType::Date)
            return dt.date();
        if (m_type == FieldType::Time)
            return dt.time();
        return dt;
    }
    case FieldType::Blob:
        if (isText)
            return value.toString().toUtf8();
        return value.toByteArray();
    case FieldType::Unknown:
        // With no known type there is nothing to convert to, so the value passes unchanged.
        break;
    }
    return value;
}

// --- Refused values ------------------------------------------------------------------

FieldValueError::FieldValueError(Kind kind, const QString& message, const DatasetField& field,
                                 const QString& text, const QString& typeWord)
    : VlmError(message), m_kind(kind), m_dataset(field.dataset()), m_fieldName(field.name()), m_text(text),
      m_typeWord(typeWord) {}

// The type word and the refused text are kept in the error as well as in its message, so inCaption
// can build a new sentence without touching the field, which may be gone by then.
FieldValueError FieldValueError::notAValue(const DatasetField& field, const QString& text) {
    const QString word = typeWord(field.dataType());
    return FieldValueError(
        Kind::NotAValue,
        QStringLiteral("%1 не является %2 (поле '%3')").arg(quotedText(text), word, field.displayLabel()),
        field, text, word);
}

// Text and type word stay empty here; inCaption tests the kind before it would use them.
FieldValueError FieldValueError::required(const DatasetField& field) {
    return FieldValueError(Kind::Required,
                           QStringLiteral("Поле '%1' должно иметь значение").arg(field.displayLabel()), field,
                           QString(), QString());
}

// Without a caption the original message stands, naming the field by its display label. With one,
// the caption replaces that label, and the "(поле ...)" part of a NotAValue message is dropped.
QString FieldValueError::inCaption(const QString& caption) const {
    if (caption.isEmpty())
        return message();
    if (m_kind == Kind::Required)
        return QStringLiteral("Поле '%1' должно иметь значение").arg(caption);
    return QStringLiteral("%1: %2 не является %3").arg(caption, quotedText(m_text), m_typeWord);
}
