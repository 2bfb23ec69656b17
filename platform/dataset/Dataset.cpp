/*
 * Holds the rows of a table or query as a cursor that reads them in chunks, lets them be edited
 * and keeps dependent datasets on the rows of their master's record. Opening binds the result's
 * columns to fields, reads rows and picks the current one; later moves read more as they need it.
 * Navigation first catches up with the master and then settles a changed record, and either step
 * can replace or shift the rows, so positions are worked out afterwards. Wholesale changes of the
 * rows run between beginReset and endReset, and the details are told once the reset is closed.
 */
#include "platform/dataset/Dataset.h"

#include "platform/VlmError.h"
#include "platform/dataset/DatasetFilter.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/dataset/DatasetInternal.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlTokens.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <sqlite3.h>

using namespace DatasetInternal;

namespace {

// One restorer serves every dataset of the program. While none is set, bindFields takes the
// columns' names as they come.
Dataset::ColumnNameRestorer& columnNameRestorer() {
    static Dataset::ColumnNameRestorer r;
    return r;
}

} // namespace

Dataset::Dataset(QObject* parent, DbConnection* connection) : QObject(parent), m_connection(connection) {}

void Dataset::setColumnNameRestorer(ColumnNameRestorer restorer) {
    // Fields already bound keep their names until bindFields meets other columns or the definition
    // changes.
    columnNameRestorer() = std::move(restorer);
}

Dataset::~Dataset() {
    // Master and detail hold plain pointers to each other, so both ends are undone here. The
    // destructor does not go through close, so no close event is fired and a changed record is not
    // posted.
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (Dataset* d : m_details)
        d->m_master = nullptr;
}

DbConnection* Dataset::connection() const {
    // Looked up at each call, so a dataset made without a connection uses what main() gives at
    // that moment. The result may be null, which keyFields allows for.
    return m_connection ? m_connection : DbConnection::main();
}

DbConnection& Dataset::conn() const {
    return DbConnection::required(connection());
}

QString Dataset::q(const QString& name) const {
    return conn().dialect().quoteIdentifier(name);
}

// --- Definition ----------------------------------------------------------

void Dataset::setTableName(const QString& table) {
    // Closed first, so that handlers of the closing still see the old definition. Emptying
    // m_boundColumns then makes the next bindFields match all columns anew.
    close();
    m_tableName = table;
    m_schemaLoaded = false;
    m_boundColumns.clear();
}

void Dataset::setIndexFieldNames(const QString& fields) {
    // Only stored: rows already read keep their order. reorder is the call that also reopens them.
    m_indexFieldNames = fields;
}

void Dataset::setSql(const QString& sql) {
    // A new text closes the query: it is opened again on the new text.
    close();
    m_sql = sql;
    // The values in m_params are left alone, so one set under a name that the new text shares need
    // not be set again.
    m_paramNames = placeholders(sql);
    m_schemaLoaded = false;
    m_boundColumns.clear();
}

void Dataset::setParam(const QString& name, const QVariant& value) {
    // Kept by the lower-case name, so Id and ID are one parameter. An open dataset is not read
    // again by this.
    m_params.insert(name.toLower(), value);
}

QVariant Dataset::param(const QString& name) const {
    return m_params.value(name.toLower());
}

void Dataset::setUpdateTable(const QString& table) {
    m_updateTable = table;
    m_schemaLoaded = false;
}

// The table that changes are written to: the one set explicitly, else the one opened by name, else
// the one singleTable finds in the SQL text. An empty answer makes the dataset read-only in
// canModify.
QString Dataset::updateTable() const {
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    if (!m_tableName.isEmpty())
        return m_tableName;
    return singleTable(m_sql);
}

void Dataset::setKeyFields(const QString& fields) {
    m_keyFieldNames = splitNames(fields);
}

QStringList Dataset::keyFields() const {
    if (!m_keyFieldNames.isEmpty())
        return m_keyFieldNames;
    // The primary key comes from the database's catalogue. Without a connection the answer is what
    // is known so far, which may be nothing.
    if (connection())
        ensureSchema();
    return m_primaryKey;
}

void Dataset::setMaster(Dataset* master, const QString& masterFields, const QString& detailFields) {
    // Leaving the old master's list first also keeps a repeated call with the same master from
    // listing this dataset twice.
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    m_master = master;
    m_masterFields = splitNames(masterFields);
    m_detailFields = splitNames(detailFields);
    m_paramLink = false;
    // Forgetting the last values makes the next followNow read the rows even if the new master's
    // values happen to equal the old ones. Nothing is read here.
    m_masterValuesKnown = false;
    if (master)
        master->m_details.push_back(this);
}

void Dataset::setDetailsFollowLater(bool later) {
    m_detailsLater = later;
    // Switched off, the details waiting for the timer follow at once.
    if (!later)
        settleDetails();
}

void Dataset::settleDetails() {
    // A copy, since following fires handlers that may link or unlink details while the loop runs.
    const std::vector<Dataset*> details = m_details;
    for (Dataset* d : details) {
        // A detail that follows when read goes on waiting, and so do the details below it.
        if (d->m_whenRead)
            continue;
        d->catchUpWithMaster();
        d->settleDetails();
    }
}

void Dataset::setFollowsWhenRead(bool on) {
    if (m_whenRead == on)
        return;
    m_whenRead = on;
    // Switched off, the dataset catches up at once, then the details that waited along with it.
    if (!on) {
        catchUpWithMaster();
        settleDetails();
    }
}

void Dataset::setMasterSource(Dataset* master) {
    setMaster(master, QString(), QString());
    // Set after setMaster, which clears it.
    m_paramLink = master != nullptr;
}

// A field declared while closed can be set up through fieldByName before the
// first opening; opening binds it to its column.
void Dataset::declare(DatasetField* f) {
    // Without this a reopening on the same columns would return early from bindFields and leave
    // the new field unbound. Of two fields with one name the first stays in the lookup until then.
    m_boundColumns.clear();
    if (!isActive() && !m_fieldByName.contains(NameKey{f->name()}))
        m_fieldByName.insert(NameKey{f->name()}, f);
}

DatasetField& Dataset::addField(const QString& name) {
    for (auto& f : m_ownedFields)
        if (f->kind() == FieldKind::Data && f->name().compare(name, Qt::CaseInsensitive) == 0) {
            // A field that binding made by itself counts as declared from here on: a result
            // without its column is then an error, and a size other than 0 is kept.
            f->m_declared = true;
            return *f;
        }
    // The type stays Unknown until bindFields takes it from the column.
    m_ownedFields.push_back(
        std::make_unique<DatasetField>(this, name, FieldKind::Data, FieldType::Unknown, 0));
    m_ownedFields.back()->m_declared = true;
    declare(m_ownedFields.back().get());
    return *m_ownedFields.back();
}

// Such a field has no column: bindFields places it after the data fields, and OnCalcFields gives
// its value for each row.
DatasetField& Dataset::addCalculatedField(const QString& name, FieldType type, int size) {
    m_ownedFields.push_back(std::make_unique<DatasetField>(this, name, FieldKind::Calculated, type, size));
    m_ownedFields.back()->m_declared = true;
    declare(m_ownedFields.back().get());
    return *m_ownedFields.back();
}

DatasetField& Dataset::addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                                      Dataset* lookupDataset, const QString& lookupKeyFields,
                                      const QString& lookupResultField) {
    m_ownedFields.push_back(std::make_unique<DatasetField>(this, name, FieldKind::Lookup, type, size));
    DatasetField& f = *m_ownedFields.back();
    f.m_declared = true;
    f.setLookup(keyFields, lookupDataset, lookupKeyFields, lookupResultField);
    // The value is derived in calculate from the row's key fields, so it is changed by changing
    // those.
    f.setReadOnly(true);
    declare(&f);
    return f;
}

// Names that differ only in case must give one hash, or the lookup would miss them. With seed 0
// both ID and id start from their length 2 and give (2 * 31 + 105) * 31 + 100 = 5277.
size_t Dataset::NameKey::hash(QStringView name, size_t seed) noexcept {
    // Each character as its case folded (compare's Qt::CaseInsensitive);
    // halves of a surrogate pair count alike.
    size_t h = seed ^ size_t(name.size());
    for (const QChar c : name) {
        char16_t u = c.unicode();
        if (u < 0x80) {
            if (u >= u'A' && u <= u'Z')
                u += u'a' - u'A';
        } else if (c.isSurrogate()) {
            // Half of a pair cannot be folded alone. Counting the halves alike may let different
            // names share a hash, but equal names still get the same one.
            u = 0xD800;
        } else {
            u = QChar::toCaseFolded(u);
        }
        h = h * 31 + u;
    }
    return h;
}

DatasetField* Dataset::findField(const QString& name) const {
    return m_fieldByName.value(NameKey{name});
}

// For callers that cannot go on without the field; findField answers null instead.
DatasetField& Dataset::fieldByName(const QString& name) const {
    DatasetField* f = findField(name);
    if (!f)
        throw VlmError(msgNotFound(name));
    return *f;
}

QList<DatasetField*> Dataset::fields() const {
    return QList<DatasetField*>(m_fields.begin(), m_fields.end());
}

// The positions come in the order of the names, which callers rely on to pair them with a list of
// values. An unknown name throws.
std::vector<int> Dataset::fieldIndexes(const QString& names) const {
    std::vector<int> r;
    for (const QString& n : splitNames(names))
        r.push_back(fieldByName(n).index());
    return r;
}

// --- Values ----------------------------------------------------------------

void Dataset::checkActive() const {
    if (m_state == State::Inactive)
        throw VlmError(
            QStringLiteral("Операция не применима к закрытому набору данных %1").arg(objectName()));
}

bool Dataset::canModify() const {
    if (m_readOnly || updateTable().isEmpty())
        return false;
    // Once open, the dataset also needs its key among the result's columns, as without it a row
    // cannot be told from the others. While closed, a table to write to is enough.
    return !isActive() || !keyIdx().empty();
}

void Dataset::checkCanModify() const {
    if (!canModify())
        throw VlmError(QStringLiteral("Невозможно изменить набор данных, доступный только для чтения"));
}

Dataset::State Dataset::calcRowState() const {
    // While OnCalcFields runs, m_state says only CalcFields. This gives the state of the row being
    // calculated, so a handler can tell a row being edited from one being read.
    return m_state == State::CalcFields ? m_calcRowState : m_state;
}

QVariant Dataset::fieldValue(int index) const {
    if (index < 0 || index >= fieldCount())
        return QVariant();
    followMaster();
    // Inside OnCalcFields the fields read the row in hand, which need not be the current one.
    if (m_state == State::CalcFields && m_calcValues)
        return m_calcValues->value(index);
    if (m_cur < 0 || m_state == State::Inactive)
        return QVariant();
    const int ri = rowIndexOf(m_cur);
    // A row can be held without its values. They are read at the first use, hence the cast in a
    // method that is const to its callers.
    if (!m_rows[size_t(ri)].loaded)
        const_cast<Dataset*>(this)->ensureLoaded(ri);
    return m_rows[size_t(ri)].values.value(index);
}

// The value before the change: the copy in m_orig for a record being edited, null for one being
// inserted, since it had none, and otherwise the value as it stands.
QVariant Dataset::originalValue(int index) const {
    if (m_state == State::Edit)
        return m_orig.value(index);
    if (m_state == State::Insert)
        return QVariant();
    return fieldValue(index);
}

void Dataset::setFieldValue(int index, const QVariant& value) {
    checkActive();
    DatasetField& f = field(index);
    // Inside OnCalcFields only calculated and lookup fields may be set. They go straight into the
    // row in hand, without signals and without calculate, which would call the handler again from
    // within itself.
    if (m_state == State::CalcFields) {
        if (f.kind() == FieldKind::Data)
            throw VlmError(QStringLiteral("Поле '%1' не может быть изменено").arg(f.displayLabel()));
        (*m_calcValues)[index] = f.normalize(value);
        return;
    }
    if (f.kind() != FieldKind::Data || f.readOnly())
        throw VlmError(QStringLiteral("Поле '%1' не может быть изменено").arg(f.displayLabel()));
    if (m_state != State::Edit && m_state != State::Insert)
        throw VlmError(QStringLiteral("Набор данных %1 не находится в режиме редактирования или вставки")
                           .arg(objectName()));
    // Converted before anything is touched, so a value that the field refuses leaves the row as it
    // was.
    const QVariant v = f.normalize(value);
    // A number that is not finite (a computation gone wrong, "1e999" typed)
    // never reaches a row.
    if (v.metaType().id() == QMetaType::Double && !std::isfinite(v.toDouble()))
        throw VlmError(QStringLiteral("Недопустимое значение %1 для поля '%2'; значение не записано")
                           .arg(QString::number(v.toDouble()), f.displayLabel()));
    // The row's values must be held before one of them is replaced.
    ensureLoaded(rowIndexOf(m_cur));
    Row& r = m_rows[size_t(rowIndexOf(m_cur))];
    r.values[index] = v;
    // Marked even if the new value equals the old one: what counts is that the field was set.
    if (size_t(index) < m_assigned.size())
        m_assigned[size_t(index)] = true;
    m_modified = true;
    calculate(r, m_state);
    if (!m_disableCount && !m_resetting)
        emit rowChanged(m_cur);
}

// Fills the fields behind the data fields, lookups first, so that OnCalcFields can use their
// values. The row is passed in and need not be the current one. It is run again after each change
// of a data field.
void Dataset::calculate(Row& row, State rowState) {
    if (!m_hasCalc && !OnCalcFields)
        return;
    // Data fields come first: with five of them and two others, i runs over 5 and 6. Each value is
    // emptied before it is worked out, so nothing stale remains when a lookup finds no row.
    for (int i = m_dataFieldCount; i < fieldCount(); ++i) {
        row.values[i] = QVariant();
        DatasetField& f = field(i);
        if (f.kind() != FieldKind::Lookup)
            continue;
        Dataset* other = f.lookupDataset();
        if (!other || !other->isActive())
            continue;
        if (m_lookupKeys.size() < size_t(fieldCount()))
            m_lookupKeys.resize(size_t(fieldCount()));
        auto& [names, keyAt] = m_lookupKeys[size_t(i)];
        // The key positions are remembered per lookup field, so the names are not split and
        // searched for each row. They are found again when the field's key names change, and
        // bindFields drops them because positions change there.
        if (names != f.keyFields()) {
            names = f.keyFields();
            keyAt.clear();
            for (const QString& k : splitNames(names)) {
                const DatasetField* kf = findField(k);
                // An unknown key name is kept as -1, which reads as null below and leaves the
                // field empty.
                keyAt.push_back(kf ? kf->index() : -1);
            }
        }
        QVariantList keys;
        bool anyNull = false;
        for (const int k : keyAt) {
            const QVariant v = k >= 0 ? row.values.value(k) : QVariant();
            anyNull = anyNull || isNull(v);
            keys << v;
        }
        // A key that is null, even in part, refers to no row, so the other dataset is not
        // searched.
        if (anyNull)
            continue;
        // No such row: the field stays empty. A failing read goes on to the caller.
        const QVariant found = other->lookup(
            f.lookupKeyFields(), keys.size() == 1 ? keys.first() : QVariant(keys), f.lookupResultField());
        try {
            row.values[i] = f.normalize(found);
        } catch (const VlmError&) {
            // A value the field cannot hold shows as empty.
        }
    }
    if (!OnCalcFields)
        return;
    // The old values are saved, not assumed, so that a calculation started within another one
    // hands the outer one its row back.
    const State prevState = m_state;
    QVector<QVariant>* prevValues = m_calcValues;
    const State prevRowState = m_calcRowState;
    m_calcValues = &row.values;
    m_calcRowState = rowState;
    m_state = State::CalcFields;
    auto restore = [&]() {
        m_state = prevState;
        m_calcValues = prevValues;
        m_calcRowState = prevRowState;
    };
    try {
        OnCalcFields(*this);
    } catch (...) {
        // Without this a handler that throws would leave the dataset in CalcFields, pointing at a
        // row that may be gone.
        restore();
        throw;
    }
    restore();
}

// Works in two steps. The catalogue is read once per table, and again after close or a change of
// definition; the required flags and key positions are then set on the bound fields.
void Dataset::ensureSchema() const {
    const QString table = updateTable();
    if (!m_schemaLoaded || table != m_schemaTable) {
        m_schemaTable = table;
        m_tableColumns.clear();
        m_identityColumns.clear();
        m_requiredColumns.clear();
        m_primaryKey.clear();
        m_indexLeads.clear();
        m_schemaLoaded = true;
        m_writeColumnsKnown = false;
        m_keyIdxKnown = false;
        if (!table.isEmpty()) {
            DbConnection& c = conn();
            const QSqlDatabase db = c.database();
            for (const CatalogColumn& col : c.dialect().columns(db, table)) {
                m_tableColumns << col.name;
                // An identity column is filled by the database, so it is not required of the user
                // even though it may not be null.
                if (col.identity)
                    m_identityColumns << col.name.toLower();
                else if (!col.nullable)
                    m_requiredColumns << col.name.toLower();
            }
            for (const CatalogIndex& ix : c.dialect().indexes(db, table)) {
                if (ix.primary)
                    m_primaryKey = ix.columns;
                if (!ix.columns.isEmpty())
                    m_indexLeads << ix.columns.front().toLower();
            }
        }
    }
    // Before the first opening there are no bound fields to mark, so this step waits for a later
    // call.
    if (!m_keyIdxKnown && !m_fields.empty())
        applySchema();
}

// Required flags and key positions of the bound fields.
void Dataset::applySchema() const {
    m_keyIdxKnown = true;
    // A field with m_requiredSet keeps its flag; the others take what the table says.
    for (DatasetField* f : m_fields)
        if (f->kind() == FieldKind::Data && !f->m_requiredSet)
            f->m_required = m_requiredColumns.contains(f->name().toLower());
    m_keyIdx.clear();
    const QStringList keys = m_keyFieldNames.isEmpty() ? m_primaryKey : m_keyFieldNames;
    // The key is taken whole or not at all, since part of one could match several rows. If one of
    // its columns is not in the result, m_keyIdx stays empty and canModify refuses.
    for (const QString& k : keys) {
        DatasetField* f = findField(k);
        if (!f || f->kind() != FieldKind::Data) {
            m_keyIdx.clear();
            break;
        }
        m_keyIdx.push_back(f->index());
    }
}

const std::vector<int>& Dataset::keyIdx() const {
    ensureSchema();
    return m_keyIdx;
}

// Matches the result's columns to fields by name and makes fields for those that nobody declared.
// Data fields get the positions from 0 in the order of the columns, calculated and lookup fields
// follow; fieldValue, calculate and readRow all count on that order.
void Dataset::bindFields(const QSqlQuery& query) {
    const QSqlRecord rec = query.record();
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i)
        cols << rec.fieldName(i);
    // The same columns as at the last reading keep their fields, so reading the rows again costs
    // no matching.
    if (cols == m_boundColumns && !m_columnToField.empty())
        return;

    const std::vector<QString> decl = sqliteDeclTypes(query);
    // A column of -1 means not matched yet. It keeps one field from taking two columns and shows
    // at the end which declared fields found none.
    for (auto& f : m_ownedFields)
        if (f->kind() == FieldKind::Data)
            f->m_column = -1;
    std::vector<DatasetField*> data;
    QStringList used;
    const QString table = columnNameRestorer() ? updateTable() : QString();
    for (int i = 0; i < cols.size(); ++i) {
        const QString column = columnNameRestorer() ? columnNameRestorer()(table, cols[i]) : cols[i];
        QString name = column;
        // Columns of one name are told apart by a number: id, id, id become the fields id, id_1
        // and id_2.
        for (int n = 1; used.contains(name.toLower()); ++n)
            name = column + QStringLiteral("_%1").arg(n);
        used << name.toLower();
        int size = 0;
        // The type that the table declares is preferred; a column without one, such as an
        // expression, gets its type from the driver's description.
        const bool declared = size_t(i) < decl.size() && !decl[size_t(i)].isEmpty();
        FieldType type = declared ? typeFromDecl(decl[size_t(i)], size) : typeFromMeta(rec.field(i), size);
        DatasetField* f = nullptr;
        for (auto& o : m_ownedFields)
            if (o->kind() == FieldKind::Data && o->m_column < 0 &&
                o->name().compare(name, Qt::CaseInsensitive) == 0) {
                f = o.get();
                break;
            }
        if (!f) {
            m_ownedFields.push_back(std::make_unique<DatasetField>(this, name, FieldKind::Data, type, size));
            f = m_ownedFields.back().get();
        } else {
            f->m_type = type;
            // The size given with a declared field stands, unless it is 0.
            if (!f->m_declared || f->m_size == 0)
                f->m_size = size;
        }
        f->m_column = i;
        f->m_typeDeclared = declared;
        data.push_back(f);
    }
    for (auto& o : m_ownedFields)
        if (o->kind() == FieldKind::Data && o->m_declared && o->m_column < 0)
            throw VlmError(msgNotFound(o->name()));

    m_fields = data;
    m_dataFieldCount = int(data.size());
    for (WriteStatement& w : m_writeStatements)
        w.mapped = false; // the fields the returned columns fill are found again
    m_writeColumnsKnown = false;
    bool hasOther = false;
    for (auto& o : m_ownedFields)
        if (o->kind() != FieldKind::Data) {
            m_fields.push_back(o.get());
            hasOther = true;
        }
    m_fieldByName.clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->m_index = int(i);
        m_fieldByName.insert(NameKey{m_fields[i]->name()}, m_fields[i]);
    }
    // Fields whose column has gone stay owned, so pointers to them remain valid, but with index -1
    // they read as null and are no longer found by name.
    for (auto& o : m_ownedFields)
        if (o->kind() == FieldKind::Data && o->m_column < 0)
            o->m_index = -1;
    m_hasCalc = hasOther || bool(OnCalcFields);
    m_lookupKeys.clear();
    m_columnToField.assign(size_t(cols.size()), -1);
    for (DatasetField* f : data)
        m_columnToField[size_t(f->m_column)] = f->m_index;

    // Positions have moved, so keyIdx works them out again at its next call.
    m_keyIdxKnown = false;
    m_keyIdx.clear();
    // Other columns than before: the table's description may have changed too.
    if (!m_boundColumns.isEmpty())
        m_schemaLoaded = false;
    m_boundColumns = cols;
}

// For a record whose columns are not those of the opened query. Columns are matched by name, and
// one without a data field stays at -1, which readRow skips.
std::vector<int> Dataset::columnMap(const QSqlRecord& record) const {
    std::vector<int> r(size_t(record.count()), -1);
    for (int i = 0; i < record.count(); ++i) {
        DatasetField* f = findField(record.fieldName(i));
        if (f && f->kind() == FieldKind::Data)
            r[size_t(i)] = f->index();
    }
    return r;
}

// Turns a value from the driver into one of the field's type. Values that already fit leave early,
// since this runs for each cell read; the rest go through dateFromDb and normalize.
QVariant DatasetInternal::fromDb(const DatasetField& f, QVariant v) {
    if (isNull(v))
        return QVariant();
    // Values already of the field's type stay as they are.
    const int id = v.metaType().id();
    const FieldType type = f.dataType();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (id == QMetaType::QString) {
            // Longer text is cut to the field's size: with size 3, "abcd" reads as "abc". A memo
            // is not cut.
            if (type == FieldType::String && f.size() > 0 && v.toString().size() > f.size())
                return v.toString().left(f.size());
            return v;
        }
        break;
    case FieldType::Integer:
    case FieldType::LargeInt:
        // Both integer types are held as 64-bit numbers.
        if (id == QMetaType::LongLong)
            return v;
        break;
    case FieldType::Float:
        if (id == QMetaType::Double)
            return v;
        break;
    case FieldType::Boolean:
        if (id == QMetaType::Bool)
            return v;
        break;
    case FieldType::Blob:
        if (id == QMetaType::QByteArray)
            return v;
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        if (id == QMetaType::QDateTime && type == FieldType::DateTime)
            return v.toDateTime().isValid() ? v : QVariant();
        if (id == QMetaType::QDate && type == FieldType::Date)
            return v.toDate().isValid() ? v : QVariant();
        if (id == QMetaType::QString) {
            QDate date;
            QTime time;
            if (DatasetFormat::isoDateTime(v.toString(), date, time)) {
                // A date alone needs no local time; a date and time is
                // the local one where that names one moment alone.
                if (type == FieldType::Date)
                    return date;
                QDateTime dt;
                // A local time that does not name one moment alone falls through to the general
                // conversion below.
                if (DatasetFormat::plainLocalTime(date, time, dt))
                    return dt;
            }
        }
        break;
    default:
        break;
    }
    if (isDateType(type))
        v = SqlDialect::dateFromDb(v);
    try {
        return f.normalize(v);
    } catch (const VlmError&) {
        // A value that the field cannot hold is passed on as it came, so one odd cell does not
        // stop the reading of the rows.
        return v;
    }
}

Dataset::Row Dataset::readRow(const QSqlQuery& query, const std::vector<int>& columnToField) {
    Row r;
    // Sized for all fields: those without a column stay null until calculate fills them.
    r.values.resize(fieldCount());
    QVariant* values = r.values.data();
    for (size_t c = 0; c < columnToField.size(); ++c) {
        const int fi = columnToField[c];
        if (fi >= 0)
            values[fi] = fromDb(*m_fields[size_t(fi)], query.value(int(c)));
    }
    return r;
}

// --- Opening -------------------------------------------------------------------

void Dataset::open() {
    openRows(nullptr);
}

// Opens the dataset, on the kept record if one is given. Placed means that it is current, Missed
// that it was looked for in vain, and NotTried that no search was made, which is also the answer
// when the dataset was open already. reorder decides by this whether another search is worth its
// cost.
Dataset::OpenedAt Dataset::openRows(const KeptRecord* kept) {
    if (isActive())
        return OpenedAt::NotTried;
    m_waitingForMaster = false;
    fire(BeforeOpen);
    beginReset();
    int pos = -1;
    bool tried = false;
    try {
        prepareCursor();
        if (kept)
            pos = readAroundKept(*kept, tried);
        // Also reached when the kept record was not found: reading then starts with the first
        // rows.
        if (pos < 0)
            fetchChunk();
    } catch (...) {
        // The state is still Inactive here, so a failed opening leaves a closed, empty dataset,
        // and the reset is closed before the error goes on.
        m_rows.clear();
        m_visible.clear();
        m_serverEnd = 0;
        m_base = 0;
        m_cur = -1;
        m_allFetched = true;
        endReset();
        throw;
    }
    m_state = State::Browse;
    if (pos >= 0) {
        m_cur = pos;
        m_bof = m_eof = false;
    } else {
        ensureVisible(0);
        m_cur = visCount() > 0 ? 0 : -1;
        m_bof = true;
        // Standing on the first record sets m_bof; m_eof joins it only when there is no record.
        m_eof = m_cur < 0;
    }
    // The reset ends first, as emitCurrent says nothing while one is open.
    endReset();
    emitState();
    emitCurrent();
    notifyDetails();
    fire(AfterOpen);
    if (!isEmpty())
        fire(AfterScroll);
    return pos >= 0 ? OpenedAt::Placed : tried ? OpenedAt::Missed : OpenedAt::NotTried;
}

void Dataset::close() {
    if (!isActive())
        return;
    // Fired while the rows are still there, which gives a handler its last chance to post. close
    // posts nothing itself, so a change still open afterwards is dropped.
    fire(BeforeClose);
    beginReset();
    // Inactive before the rows go, so a field read from now on gives null instead of reaching for
    // a row.
    m_state = State::Inactive;
    m_fetchQueries.clear();
    m_writeStatements.clear();
    m_schemaLoaded = false; // read again at the next need: columns may have been added
    m_loadedRows = 0;
    m_keptRows = 0;
    m_rows.clear();
    m_visible.clear();
    m_serverEnd = 0;
    m_base = 0;
    m_before.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_orig.clear();
    m_assigned.clear();
    m_modified = false;
    m_allFetched = true;
    m_written.clear();
    m_tail.clear();
    m_after.clear();
    m_masterValuesKnown = false;
    m_waitingForMaster = false;
    // The expression was built on this dataset's fields. The filter's text and its switch stay as
    // they were set.
    m_filterExpr.reset();
    m_filterActive = false;
    endReset();
    emitState();
    emitCurrent();
    notifyDetails();
    fire(AfterClose);
}

// Re-reads the rows inside a model reset; on failure the dataset is left
// empty and the reset closed before the error goes on.
void Dataset::resetCursorInReset() {
    // The caller must have begun the reset.
    try {
        resetCursor();
    } catch (...) {
        m_cur = -1;
        m_eof = m_bof = true;
        // This closes the caller's reset, so a caller must not close it again when the error
        // passes through.
        endReset();
        emitCurrent();
        throw;
    }
}

void Dataset::refresh() {
    followMaster();
    checkActive();
    // A changed record is settled first, since reading the rows again would lose it.
    checkBrowseMode();
    fire(BeforeRefresh);
    rereadKeepingCurrent();
    fire(AfterRefresh);
}

// Reads the rows anew and looks for the current record by key. If it is gone, the place where it
// sorted is taken, else its old position, else the first row. No scroll event is fired, but the
// details are told at once.
void Dataset::rereadKeepingCurrent() {
    const QVariantList key = m_cur >= 0 ? rowKey(m_rows[size_t(rowIndexOf(m_cur))]) : QVariantList();
    // Far from the first record its position is not counted: where it sorts tells.
    const bool far = m_cur >= 0 && m_base < 0 && jumpable();
    // The position counts from the dataset's first record: with 200 rows before those held and
    // m_cur 5 it is 205. A negative m_base means that the rows before are not counted.
    const int oldPos = m_cur >= 0 && !far ? m_base + m_cur : -1;
    QVariantList oldSort;
    // Taken now, because the rows are replaced below. The values are in the database's form, as
    // they are compared there.
    if (far) {
        const QVector<QVariant>& values = valuesOf(rowIndexOf(m_cur));
        for (const PageSort& s : m_pageOrder) {
            const DatasetField& f = fieldByName(s.column);
            oldSort << toDb(conn().dialect(), f, values.value(f.index()));
        }
    }
    beginReset();
    int pos = -1;
    if (far) {
        // Read from where the record sorted when it is still there: one
        // read, however far from the first record it is.
        m_openParams = baseParams();
        // This way does not go through resetCursorInReset, so the master's values and the counts
        // are renewed here.
        m_lastMasterValues = masterValues();
        m_masterValuesKnown = true;
        m_serverCount = -1;
        m_keptRows = 0;
        try {
            pos = jumpTo(oldSort, key, false);
        } catch (...) {
            m_cur = -1;
            m_eof = m_bof = true;
            endReset();
            emitCurrent();
            throw;
        }
    }
    if (pos < 0) {
        resetCursorInReset();
        pos = key.isEmpty() ? -1 : findByKey(key);
    }
    // The record itself is gone: without a key the jump goes to the place where it used to sort.
    if (pos < 0 && far && jumpable())
        pos = jumpTo(oldSort, {});
    if (pos < 0 && oldPos >= 0) {
        // An old position beyond the rows read so far is jumped to, not reached by reading
        // everything above it.
        if (jumpable() && oldPos >= visCount() && !m_allFetched) {
            pos = jumpToPosition(oldPos);
        } else {
            ensureVisible(oldPos);
            // Fewer rows than before lead to the last one: old position 9 with 8 rows left gives
            // 7. With no rows it gives -1.
            pos = std::min(oldPos, visCount() - 1);
        }
    }
    if (pos < 0 && ensureVisible(0))
        pos = 0;
    m_cur = pos;
    m_eof = m_bof = pos < 0;
    endReset();
    emitCurrent();
    notifyDetails();
}

// The position of the record with this key, read around it when it is not
// held; -1 when it is gone. Runs inside a reset of the rows.
int Dataset::findByKey(const QVariantList& key) {
    // Without a key no record can be recognised, so the caller falls back on positions.
    if (keyIdx().empty())
        return -1;
    // Rows that cannot be jumped among are read from the top until the key turns up or they end.
    if (!jumpable()) {
        for (int i = 0; ensureVisible(i); ++i)
            if (rowKey(m_rows[size_t(rowIndexOf(i))]) == key)
                return i;
        return -1;
    }
    for (int i = 0; i < visCount(); ++i)
        if (rowKey(m_rows[size_t(rowIndexOf(i))]) == key)
            return i;
    // Everything is held from the first row on, so the record no longer exists and the server need
    // not be asked.
    if (m_allFetched && m_base == 0)
        return -1;
    QHash<QString, QVariant> params = m_openParams;
    QStringList cond;
    for (size_t j = 0; j < keyIdx().size(); ++j) {
        const DatasetField& f = field(keyIdx()[j]);
        // The inner query knows the column by the name it came with. The field's own name may
        // differ, through the restorer or an added _1.
        cond << QStringLiteral("vlm_q.") + q(m_boundColumns.value(f.m_column, f.name())) +
                    QStringLiteral(" = :vlm_k%1").arg(j);
        params.insert(QStringLiteral("vlm_k%1").arg(j), key.value(int(j)));
    }
    params.insert(QStringLiteral("vlm_limit"), 1);
    const QString sql = rowsSql(cond.join(QStringLiteral(" AND ")), {}, true);
    QSqlQuery qy(conn().database());
    qy.setForwardOnly(true);
    prepareAndBind(qy, sql, params);
    execOrThrow(qy, sql);
    if (!qy.next())
        return -1;
    // The jump needs the values by which the record sorts now, which may not be those it had when
    // it was last read.
    const QVariantList sort = sortValuesOf(qy);
    qy.finish();
    return jumpTo(sort, key);
}

// --- Master and detail ---------------------------------------------------------

// Every detail follows, whatever one of them meets; the first refusal is
// reported once all have.
void Dataset::notifyDetails(bool moved) {
    // moved is true only for a step to another row. After a reset the details are told at once,
    // even with m_detailsLater set.
    const std::vector<Dataset*> details = m_details;
    bool waiting = false;
    std::exception_ptr refusal;
    for (Dataset* d : details) {
        if (moved && m_detailsLater && d->canWaitForMaster()) {
            d->waitForMaster();
            waiting = true;
            continue;
        }
        try {
            d->masterChanged();
        } catch (...) {
            if (!refusal)
                refusal = std::current_exception();
        }
    }
    if (waiting) {
        // The details follow when the events run next, unless read before.
        if (!m_settleTimer) {
            m_settleTimer = new QTimer(this);
            m_settleTimer->setSingleShot(true);
            m_settleTimer->setInterval(0);
            // Nobody's command: a failure is shown as a command's would be.
            connect(m_settleTimer, &QTimer::timeout, this,
                    [this] { CommandGuard::run([this] { settleDetails(); }); });
        }
        // A timer already running is left alone, so ten steps before the events run again cost
        // each waiting detail one reading, not ten.
        if (!m_settleTimer->isActive())
            m_settleTimer->start();
    }
    // Thrown only now, with the timer started, so one detail's refusal does not keep the waiting
    // ones from following.
    if (refusal)
        std::rethrow_exception(refusal);
}

void Dataset::masterChanged() {
    if (m_whenRead && isActive() && canWaitForMaster()) {
        waitForMaster();
        return;
    }
    followNow();
}

void Dataset::followNow() {
    // Cleared first, because the work below uses this dataset, and its calls check for a master to
    // follow.
    m_waitingForMaster = false;
    if (!isActive())
        return;
    const QVariantList mv = masterValues();
    // Master records that share the linked values need the same detail rows, so a step between
    // them costs no reading and leaves an edited detail record alone.
    if (m_masterValuesKnown && mv == m_lastMasterValues)
        return;
    leaveMastersRecord();
    reloadForMaster();
}

// The master has moved on already: a changed record that cannot be posted
// belongs to a record no longer current and would be posted, and refused,
// again at every later step of the master, whatever that step is. It is
// dropped, the detail follows all the same, and the refusal is reported once.
void Dataset::leaveMastersRecord() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // When the master's own change is being cancelled, the detail's change goes with it and is not
    // posted.
    if (m_master && m_master->m_cancelling) {
        cancel();
        return;
    }
    // The cells name the row in the message. They are taken before the attempt, since afterwards
    // the row may be gone.
    const QStringList shown = shownCells(*this, m_cur);
    try {
        checkBrowseMode();
    } catch (...) {
        const std::exception_ptr refusal = std::current_exception();
        try {
            cancel();
            reloadForMaster();
        } catch (...) {
            // The refusal is the error to report.
        }
        // This always throws, so followNow does not get to its own reloadForMaster; that is why
        // the rows are reloaded above.
        throwRefusal(*this, refusal, shown, false);
    }
}

// Posts changed detail records, at any depth, ahead of the master's own. The first refusal stops
// it and leaves the refused row in editing, so that the user can correct it.
void DatasetInternal::postDetailsFirst(Dataset& master) {
    const std::vector<Dataset*> details = master.details();
    for (Dataset* d : details) {
        // A detail waiting for this record holds nothing changed; one whose
        // handlers move its master while it posts is not posted again.
        if (!d->isActive() || d->waitsForMaster() || writing(*d))
            continue;
        // A detail in browse has nothing to post, but its own details may have.
        if (d->state() != Dataset::State::Edit && d->state() != Dataset::State::Insert) {
            postDetailsFirst(*d);
            continue;
        }
        try {
            d->checkBrowseMode();
        } catch (...) {
            throwRefusal(*d, std::current_exception(), shownCells(*d, d->currentRow()), true);
        }
    }
}

// Rewords a refusal so that it names the row as the user sees it, and says whether the row stays
// in editing or was cancelled. It returns in no case: something is always thrown.
void DatasetInternal::throwRefusal(const Dataset& detail, const std::exception_ptr& refusal,
                                   const QStringList& shownRow, bool kept) {
    QString reason;
    try {
        std::rethrow_exception(refusal);
    } catch (const RefusedRowError&) {
        // The message names its row already, having come from a deeper detail, and goes on as it
        // is. An error of a type not caught here also passes unchanged.
        throw;
    } catch (const FieldValueError& e) {
        const QString title = shownTitle(detail, e.fieldName());
        reason = title.isEmpty() ? e.message() : e.inCaption(title);
    } catch (const VlmError& e) {
        reason = e.message();
    }
    // With the shown cells A1 and 12,5 the row is called «A1; 12,5»; with none shown the message
    // speaks of the record only.
    QString text = shownRow.isEmpty()
                       ? QStringLiteral("Изменения записи")
                       : QStringLiteral("Изменения строки «%1»").arg(shownRow.join(QStringLiteral("; ")));
    text += kept ? QStringLiteral(" не сохранены.\n") : QStringLiteral(" не сохранены и отменены.\n");
    text += reason;
    if (kept)
        text += QStringLiteral("\nСтрока остаётся в редактировании: исправьте её или отмените изменения.");
    throw RefusedRowError(text);
}

// Only an open detail in browse, whose own open details are, waits: a
// changed record is posted when its master moves, as it always is.
bool Dataset::canWaitForMaster() const {
    if (m_state != State::Browse)
        return false;
    for (const Dataset* d : m_details)
        if (d->isActive() && !d->canWaitForMaster())
            return false;
    return true;
}

// Waits, and so do the details that follow it: their master's record is not
// known until it follows.
void Dataset::waitForMaster() {
    m_waitingForMaster = true;
    for (Dataset* d : m_details)
        if (d->isActive())
            d->waitForMaster();
}

void Dataset::catchUpWithMaster() {
    if (!m_waitingForMaster)
        return;
    // The master comes first: while it waits itself, its current record is not yet the one to
    // follow.
    if (m_master)
        m_master->followMaster();
    // Its master's re-reading may have brought it along already.
    if (m_waitingForMaster)
        followNow();
}

// Ends a reset of the rows on the first visible one, as a scroll there.
void Dataset::showFirstAfterReset() {
    // The caller has begun the reset and fired BeforeScroll; this closes the reset and fires the
    // matching AfterScroll.
    ensureVisible(0);
    m_cur = visCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_cur < 0;
    endReset();
    emitCurrent();
    notifyDetails();
    fire(AfterScroll);
}

void Dataset::reloadForMaster() {
    fire(BeforeScroll);
    beginReset();
    // If this throws, the reset is already closed and nothing more may be done here.
    resetCursorInReset();
    showFirstAfterReset();
}

// --- Navigation ------------------------------------------------------------------

void Dataset::beginReset() {
    m_resetting = true;
    // Sent even while the controls are disabled, as is resetDone: the count holds back only the
    // signals for rows, the current row and the state.
    emit aboutToReset();
}

void Dataset::endReset() {
    // Cleared before the signal, so that what its receivers do to the dataset is reported as
    // usual.
    m_resetting = false;
    emit resetDone();
}

void Dataset::emitCurrent() {
    if (!m_disableCount && !m_resetting)
        emit currentRowChanged(m_cur);
}

void Dataset::emitState() {
    if (!m_disableCount)
        emit stateChanged();
}

void Dataset::enableControls() {
    // Calls nest: after two disables only the second enable sends the signals, once for all that
    // was held back. One enable too many does nothing.
    if (m_disableCount > 0 && --m_disableCount == 0) {
        emit rowChanged(-1);
        emit currentRowChanged(m_cur);
        emit stateChanged();
    }
}

// Callers set m_bof and m_eof beforehand, because the signal and the details' following run inside
// this call and may read them.
void Dataset::setCurrent(int row) {
    m_cur = row;
    emitCurrent();
    notifyDetails(true);
}

void Dataset::first() {
    followMaster();
    checkActive();
    checkBrowseMode();
    fire(BeforeScroll);
    // The rows held do not start at the first record, so the list is read again from the top.
    if (m_base != 0) {
        beginReset();
        resetCursorInReset();
        // Index 0 now means another record. With -1 the comparison below sees a change and reports
        // it.
        m_cur = -1;
        ensureVisible(0);
        endReset();
    }
    const int target = ensureVisible(0) ? 0 : -1;
    m_bof = true;
    m_eof = target < 0;
    if (target != m_cur)
        setCurrent(target);
    fire(AfterScroll);
}

void Dataset::last() {
    followMaster();
    checkActive();
    checkBrowseMode();
    fire(BeforeScroll);
    // All remaining rows are read into the list, which takes long for a big table.
    fetchAll();
    const int target = visCount() - 1;
    m_eof = true;
    m_bof = target < 0;
    if (target != m_cur)
        setCurrent(target);
    fire(AfterScroll);
}

int Dataset::moveBy(int distance) {
    followMaster();
    checkActive();
    checkBrowseMode();
    fire(BeforeScroll);
    int moved = 0;
    if (distance > 0 && !m_eof && m_cur >= 0) {
        int target = m_cur + distance;
        // A step past the end stops on the last row: from row 7 of rows 0..9 a distance of 5 ends
        // on 9, sets m_eof and returns 2. Merely arriving on the last row does not set m_eof.
        if (!ensureVisible(target)) {
            target = visCount() - 1;
            m_eof = true;
        }
        moved = target - m_cur;
        if (moved)
            m_bof = false;
        if (moved)
            setCurrent(target);
    } else if (distance < 0 && !m_bof && m_cur >= 0) {
        int target = m_cur + distance;
        while (target < 0 && m_base != 0) {
            const int held = m_cur;
            if (!fetchBefore())
                break;
            // Rows read before the held ones push m_cur up, and the target moves with it: from row
            // 2 by -5 the target is -3, and 100 rows more in front make them 102 and 97.
            target += m_cur - held;
        }
        if (target < 0) {
            target = 0;
            m_bof = true;
        }
        moved = target - m_cur;
        if (moved)
            m_eof = false;
        if (moved)
            setCurrent(target);
    }
    fire(AfterScroll);
    return moved;
}

void Dataset::moveTo(int row) {
    followMaster();
    checkActive();
    // Returns before checkBrowseMode, so choosing the current row again leaves a record in editing
    // as it is.
    if (row == m_cur && row >= 0)
        return;
    // A post or cancel on leaving may shift the rows; keep to the row aimed at.
    const Bookmark target = row >= 0 && row < visCount() ? m_rows[size_t(rowIndexOf(row))].id : 0;
    checkBrowseMode();
    // Mostly the row stays where it was; a search over the whole list per
    // move would make a walk over a long list grow with its square.
    if (target && !(row < visCount() && m_rows[size_t(rowIndexOf(row))].id == target)) {
        row = -1;
        for (int i = 0; i < visCount(); ++i)
            if (m_rows[size_t(rowIndexOf(i))].id == target) {
                row = i;
                break;
            }
        // The row aimed at went away while the record was settled: the current row stays.
        if (row < 0)
            return;
    }
    if (row == m_cur)
        return;
    fire(BeforeScroll);
    // A row beyond the end means the last one.
    if (!ensureVisible(row))
        row = visCount() - 1;
    m_eof = m_bof = row < 0;
    setCurrent(row);
    // A grid reaches the rows before the first one held by moving onto it.
    if (row == 0 && m_base != 0)
        fetchBefore();
    fire(AfterScroll);
}

void Dataset::setRecNo(int recNo) {
    followMaster();
    checkActive();
    // recNo counts from 1 at the dataset's first record, so rows are read backwards until it is
    // held. With 100 rows before those held, record 150 is row 49.
    while (recNo - 1 < rowsBefore() && fetchBefore()) {
    }
    moveTo(std::max(recNo - 1 - rowsBefore(), 0));
}

// The id of the current row, 0 when there is none. It is looked for only among the rows held, so
// it may stop being valid when they are read again.
Dataset::Bookmark Dataset::bookmark() const {
    followMaster();
    return m_cur >= 0 ? m_rows[size_t(rowIndexOf(m_cur))].id : 0;
}

bool Dataset::bookmarkValid(Bookmark bookmark) const {
    followMaster();
    if (!bookmark)
        return false;
    for (int i = 0; i < visCount(); ++i)
        if (m_rows[size_t(rowIndexOf(i))].id == bookmark)
            return true;
    return false;
}

void Dataset::gotoBookmark(Bookmark bookmark) {
    followMaster();
    checkActive();
    // Settled before the search, since a post may shift the rows and make a found index wrong.
    checkBrowseMode();
    int found = -1;
    for (int i = 0; bookmark && i < visCount(); ++i)
        if (m_rows[size_t(rowIndexOf(i))].id == bookmark) {
            found = i;
            break;
        }
    if (found < 0)
        throw VlmError(QStringLiteral("Запись не найдена"));
    fire(BeforeScroll);
    m_eof = m_bof = false;
    if (found != m_cur)
        setCurrent(found);
    fire(AfterScroll);
}

// Compares one row with the values searched, each in its field's own terms. A null searched
// matches only a null, and the options matter for text alone.
bool Dataset::rowMatches(const QVector<QVariant>& values, const std::vector<int>& fieldIdx,
                         const QVariantList& search, LocateOptions options) const {
    for (size_t j = 0; j < fieldIdx.size(); ++j) {
        const DatasetField& f = field(fieldIdx[j]);
        const QVariant v = values.value(fieldIdx[j]);
        const QVariant s = search.value(int(j));
        if (isNull(s)) {
            if (!isNull(v))
                return false;
            continue;
        }
        const bool text =
            f.isText() || (f.dataType() == FieldType::Unknown && v.metaType().id() == QMetaType::QString);
        if (text) {
            // An empty field counts as empty text here, so a search for "" finds it, though
            // numbers and dates treat null as no match.
            const QString a = isNull(v) ? QString() : f.textOf(v);
            const QString b = s.metaType().id() == QMetaType::Double
                                  ? DatasetFormat::floatToText(s.toDouble())
                                  : s.toString();
            const Qt::CaseSensitivity cs =
                (options & LoCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // With both options set, "ab" matches "ABC"; with neither, only "ab" itself does.
            const bool m = (options & LoPartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            if (!m)
                return false;
            continue;
        }
        if (isNull(v))
            return false;
        QVariant n;
        // A value that the field cannot hold, such as letters for a number, matches no row and is
        // not an error.
        try {
            n = f.normalize(s);
        } catch (const VlmError&) {
            return false;
        }
        if (isNull(n))
            return false;
        if (f.dataType() == FieldType::Float) {
            // Exact equality, without a tolerance.
            if (v.toDouble() != n.toDouble())
                return false;
        } else if (v != n) {
            return false;
        }
    }
    return true;
}

int Dataset::findRow(const std::vector<int>& fieldIdx, const QVariantList& values, LocateOptions options) {
    bool askedServer = false;
    for (int i = 0;; ++i) {
        // Reached once, when the rows held have brought no match and more are to be read.
        if (i >= visCount() && !m_allFetched && !askedServer) {
            askedServer = true;
            // An exact search on number fields asks the server first, so that a
            // key that is not there does not read the whole list.
            bool numeric = !fieldIdx.empty();
            for (size_t j = 0; j < fieldIdx.size(); ++j) {
                const DatasetField& f = field(fieldIdx[j]);
                // A null is left to the reading below, because = is true for no null in SQL.
                numeric = numeric && f.kind() == FieldKind::Data &&
                          (f.dataType() == FieldType::Integer || f.dataType() == FieldType::LargeInt) &&
                          !isNull(values.value(int(j)));
            }
            if (numeric) {
                QStringList cond;
                QHash<QString, QVariant> params = m_openParams;
                try {
                    for (size_t j = 0; j < fieldIdx.size(); ++j) {
                        const DatasetField& f = field(fieldIdx[j]);
                        cond << QStringLiteral("vlm_q.") + q(m_boundColumns.value(f.m_column, f.name())) +
                                    QStringLiteral(" = :vlm_l%1").arg(j);
                        params.insert(QStringLiteral("vlm_l%1").arg(j), f.normalize(values.value(int(j))));
                    }
                } catch (const VlmError&) {
                    // No row can hold such a value, so nothing needs to be read.
                    return -1;
                }
                // The question is put over the open query with its own parameters. The answer says
                // only whether such a record exists; its position still has to be found by reading
                // on.
                const QString sql = QStringLiteral("SELECT 1 FROM (\n") + m_openSql +
                                    QStringLiteral("\n) vlm_q WHERE ") + cond.join(QStringLiteral(" AND ")) +
                                    QStringLiteral(" LIMIT 1");
                QSqlQuery qy(conn().database());
                qy.setForwardOnly(true);
                prepareAndBind(qy, sql, params);
                execOrThrow(qy, sql);
                const bool exists = qy.next();
                qy.finish();
                if (!exists)
                    return -1;
            }
        }
        if (!ensureVisible(i))
            return -1;
        if (rowMatches(valuesOf(rowIndexOf(i)), fieldIdx, values, options))
            return i;
    }
}

// Locate's search. With the rows in keyed pages, a record not among those
// held is asked of the server (or read through) and shown with the rows
// around it, so a far record costs a few statements, not the rows above it.
int Dataset::locateRow(const std::vector<int>& fieldIdx, const QVariantList& values, LocateOptions options) {
    if (!jumpable()) {
        // A search must find the first match of all, so the rows have to start at the first
        // record.
        if (m_base != 0)
            restartFromTop();
        return findRow(fieldIdx, values, options);
    }
    if (m_base == 0) {
        // The first match among the rows held from the first one is the first of all.
        // From a row that let its values go on, the server tells.
        bool allLoaded = true;
        for (int i = 0; allLoaded && i < visCount(); ++i) {
            const Row& r = m_rows[size_t(rowIndexOf(i))];
            allLoaded = r.loaded;
            if (allLoaded && rowMatches(r.values, fieldIdx, values, options))
                return i;
        }
        if (m_allFetched && allLoaded)
            return -1;
    }
    QString cond;
    QHash<QString, QVariant> params = m_openParams;
    if (serverCondition(fieldIdx, values, options, cond, params)) {
        // This condition stands for a search that no row can meet, so no statement is sent.
        if (cond == QLatin1String("1 = 0"))
            return -1;
        int pos = -1;
        // False means that this way gave no answer, not that there is no record; firstMatch then
        // decides.
        if (locateAround(cond, params, pos))
            return pos;
    }
    Row row;
    QVariantList sort;
    if (!firstMatch(fieldIdx, values, options, row, sort))
        return -1;
    // The match may be held already, if the rows do not start at the first record. Moving to it is
    // then enough.
    const QVariantList key = keyValues(row.values);
    for (int i = 0; i < visCount(); ++i)
        if (rowKey(m_rows[size_t(rowIndexOf(i))]) == key)
            return i;
    return jumpInReset(sort, key, true);
}

// Replaces the rows held by those around a record and returns its new position. Pages that are
// already read are taken over; otherwise jumpTo reads them.
int Dataset::jumpInReset(const QVariantList& sort, const QVariantList& key, bool withEarlier,
                         JumpPages* read) {
    beginReset();
    int pos = -1;
    try {
        pos = read ? holdJumpPages(*read, withEarlier) : jumpTo(sort, key, withEarlier);
    } catch (...) {
        endReset();
        throw;
    }
    // Other rows are held now: the record becomes current anew.
    if (pos >= 0)
        m_cur = -1;
    endReset();
    return pos;
}

bool Dataset::locate(const QString& fields, const QVariant& values, LocateOptions options) {
    followMaster();
    checkActive();
    checkBrowseMode();
    const std::vector<int> idx = fieldIndexes(fields);
    // A list is taken apart only for several fields; for a single field it stays one value.
    const QVariantList vals = idx.size() > 1 && values.metaType().id() == QMetaType::QVariantList
                                  ? values.toList()
                                  : QVariantList{values};
    // Fired before the search, so it also comes when nothing is found. AfterScroll comes only with
    // a match, and without one the current row stays.
    fire(BeforeScroll);
    const int found = locateRow(idx, vals, options);
    if (found < 0)
        return false;
    m_eof = m_bof = false;
    if (found != m_cur)
        setCurrent(found);
    fire(AfterScroll);
    return true;
}

void Dataset::reorder(const QString& indexFields) {
    followMaster();
    KeptRecord kept;
    if (isActive() && m_cur >= 0 && !keyIdx().empty()) {
        // A change is settled before the record is copied, so the copy holds what it looks like
        // afterwards.
        checkBrowseMode();
        kept.values = valuesOf(rowIndexOf(m_cur));
        kept.key = rowKey(m_rows[size_t(rowIndexOf(m_cur))]);
        // The names go along with the values because the reopened dataset may give its fields
        // other positions.
        for (const DatasetField* f : fields())
            kept.names << f->name();
    }
    close();
    setIndexFieldNames(indexFields);
    const QVariantList& key = kept.key;
    if (key.isEmpty()) {
        open();
        return;
    }
    // Opened on the record where its values sort it, or else on the first record.
    const OpenedAt opened = openRows(&kept);
    // Any other outcome leaves the first record current for now, and the search goes on below.
    if (opened == OpenedAt::Placed || keyIdx().empty())
        return;
    fire(BeforeScroll);
    int found = -1;
    // The record may be among the first rows read, which costs no statement.
    for (int i = 0; found < 0 && i < visCount(); ++i)
        if (rowKey(m_rows[size_t(rowIndexOf(i))]) == key)
            found = i;
    if (found < 0 && opened == OpenedAt::NotTried && jumpable()) {
        // The record's place in the new order is its own values.
        QVariantList sort;
        for (const PageSort& s : m_pageOrder) {
            const DatasetField* f = findField(s.column);
            const int at = f ? int(kept.names.indexOf(f->name())) : -1;
            // A sort column that the copy lacks makes the place unknown, so the jump is left out
            // and the server is asked.
            if (at < 0) {
                sort.clear();
                break;
            }
            sort << toDb(conn().dialect(), *f, kept.values.value(at));
        }
        if (!sort.isEmpty())
            found = jumpInReset(sort, key, false);
    }
    // Its values changed meanwhile: the server tells where it is.
    if (found < 0)
        found = locateRow(keyIdx(), key, 0);
    // The record no longer exists: the dataset stays on the first one.
    if (found < 0)
        return;
    m_eof = m_bof = false;
    if (found != m_cur)
        setCurrent(found);
    fire(AfterScroll);
}

// Finds a record's values without moving the current row or firing scroll events. Null means a
// closed dataset or no match; one result field gives its value, several give a list in the order
// asked.
QVariant Dataset::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) {
    followMaster();
    if (!isActive())
        return QVariant();
    const std::vector<int> idx = fieldIndexes(keyFields);
    const QVariantList vals = idx.size() > 1 && keyValues.metaType().id() == QMetaType::QVariantList
                                  ? keyValues.toList()
                                  : QVariantList{keyValues};
    const std::vector<int> res = fieldIndexes(resultFields);
    QVector<QVariant> v;
    QString cond;
    QHash<QString, QVariant> params;
    const bool server = jumpable() && serverCondition(idx, vals, 0, cond, params);
    if (m_base != 0 || server) {
        // A record not among those held from the first one is asked of the
        // server (or read through), not read into the list.
        int found = -1;
        // Only rows held from the first record on, and with their values, can show the first
        // match. Otherwise firstMatch looks for it.
        bool allLoaded = m_base == 0;
        for (int i = 0; allLoaded && found < 0 && i < visCount(); ++i) {
            const Row& r = m_rows[size_t(rowIndexOf(i))];
            allLoaded = r.loaded;
            if (allLoaded && rowMatches(r.values, idx, vals, 0))
                found = i;
        }
        // All rows were held and compared, so there is nothing left to ask.
        if (found < 0 && allLoaded && m_allFetched)
            return QVariant();
        if (found >= 0) {
            v = valuesOf(rowIndexOf(found));
        } else {
            Row row;
            QVariantList sort;
            if (!firstMatch(idx, vals, 0, row, sort))
                return QVariant();
            v = row.values;
        }
    } else {
        // Rows that cannot be asked for singly are read into the list until one matches.
        const int found = findRow(idx, vals, 0);
        if (found < 0)
            return QVariant();
        v = valuesOf(rowIndexOf(found));
    }
    if (res.size() == 1)
        return v.value(res.front());
    QVariantList r;
    for (int i : res)
        r << v.value(i);
    return r;
}

// --- Filter ------------------------------------------------------------------------

void Dataset::setFilter(const QString& filter) {
    if (filter == m_filterText)
        return;
    m_filterText = filter;
    // While closed or not filtered the new text is only kept.
    if (isActive() && m_filtered)
        applyFilter();
}

void Dataset::setFiltered(bool filtered) {
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    if (isActive())
        applyFilter();
}

void Dataset::setFilterOptions(FilterOptions options) {
    if (options == m_filterOptions)
        return;
    m_filterOptions = options;
    if (isActive() && m_filtered)
        applyFilter();
}

void Dataset::applyFilter() {
    followMaster();
    checkBrowseMode();
    // Built before the events and the reset, so if the text is refused the old filter and its rows
    // are still in place. With no text, or switched off, there is no expression and all rows show.
    std::unique_ptr<DatasetFilter> expr;
    if (m_filtered && !m_filterText.trimmed().isEmpty())
        expr = std::make_unique<DatasetFilter>(
            m_filterText, [this](const QString& n) -> const DatasetField* { return findField(n); },
            m_filterOptions);
    fire(BeforeScroll);
    beginReset();
    if (m_base != 0) {
        // Only some rows are held: the filtered list is read from its start.
        resetCursorInReset();
        // The rows have been read anew by now, so the new filter is put over them and not over the
        // old ones.
        m_filterExpr = std::move(expr);
        m_filterActive = bool(m_filterExpr);
        rebuildVisible();
        // The first chunk may hold no row that passes, so chunks are read until one does or none
        // is left.
        while (m_filterActive && visCount() == 0 && fetchChunk()) {
        }
    } else {
        m_filterExpr = std::move(expr);
        m_filterActive = bool(m_filterExpr);
        rebuildVisible();
    }
    // The current record is not kept through a change of filter: the first row that passes becomes
    // current.
    m_cur = -1;
    showFirstAfterReset();
}
