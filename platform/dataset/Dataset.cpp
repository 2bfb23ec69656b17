#include "platform/dataset/Dataset.h"

#include "platform/dataset/DatasetFilter.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlTokens.h"
#include "platform/VlmError.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <sqlite3.h>

namespace {

// The first page is small so that a list opens at once; later pages grow so
// that walking a long list needs few statements.
constexpr int kFirstChunk = 200;
constexpr int kMaxChunk = 20000;
constexpr int kMaxOverlap = 2000;
// Values held at most (rows times fields) before far rows let theirs go,
// and rows read back at once by key.
constexpr int kLoadedValues = 2000000;
constexpr int kReloadBlock = 500;

QString msgNotFound(const QString& name) { return QStringLiteral("Поле '%1' не найдено").arg(name); }

QString sqlErrorText(const QSqlQuery& q, const QString& sql) {
    const QSqlError e = q.lastError();
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t + QLatin1Char('\n') + sql;
}

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

QStringList splitNames(const QString& names) {
    QStringList r;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            r << t;
    }
    return r;
}

// The names of ":Name" placeholders, outside quotes and comments; "::" casts are not placeholders.
QStringList placeholders(const QString& sql) {
    QStringList r;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n && sql[j] != close)
                ++j;
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                i += 2;
                continue;
            }
            int j = i + 1;
            if (j < n && (sql[j].isLetter() || sql[j] == QLatin1Char('_')) && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                bool seen = false;
                for (const QString& p : r)
                    seen = seen || p.compare(name, Qt::CaseInsensitive) == 0;
                if (!seen)
                    r << name;
            }
            i = j;
        } else {
            ++i;
        }
    }
    return r;
}

// Whether "LIMIT n OFFSET m" may be appended: a SELECT without its own limit.
bool pageable(const QString& sql) {
    const QList<SqlToken> t = SqlTokens::significant(SqlTokens::tokenize(sql));
    if (t.isEmpty() || !(t.first().isWord("SELECT") || t.first().isWord("WITH")))
        return false;
    int depth = 0;
    for (const SqlToken& k : t) {
        if (k.isPunct('('))
            ++depth;
        else if (k.isPunct(')'))
            --depth;
        else if (depth == 0 && (k.isWord("LIMIT") || k.isWord("OFFSET") || k.isWord("FETCH") || k.isWord("FOR") ||
                                k.isWord("INTO") || k.isPunct(';')))
            return false;
    }
    return true;
}

// The table of a query over one table ("Select * From Object Where ..."),
// empty for joins, groups and unions.
QString singleTable(const QString& sql) {
    const QList<SqlToken> t = SqlTokens::significant(SqlTokens::tokenize(sql));
    if (t.isEmpty() || !t.first().isWord("SELECT"))
        return QString();
    int depth = 0;
    int from = -1;
    for (int i = 0; i < t.size(); ++i) {
        const SqlToken& k = t[i];
        if (k.isPunct('('))
            ++depth;
        else if (k.isPunct(')'))
            --depth;
        else if (depth == 0) {
            if ((i == 1 && k.isWord("DISTINCT")) || k.isWord("GROUP") || k.isWord("UNION") ||
                k.isWord("INTERSECT") || k.isWord("EXCEPT") || k.isWord("HAVING") || k.isWord("JOIN"))
                return QString();
            if (from < 0 && k.isWord("FROM"))
                from = i;
        }
    }
    if (from < 0 || from + 1 >= t.size() || !t[from + 1].isName())
        return QString();
    int i = from + 1;
    QString name = t[i].text;
    while (i + 2 < t.size() && t[i + 1].isPunct('.') && t[i + 2].isName()) {
        name += QLatin1Char('.') + t[i + 2].text;
        i += 2;
    }
    ++i;
    if (i < t.size() && t[i].kind == SqlToken::Word && !t[i].isWord("WHERE") && !t[i].isWord("ORDER")) {
        if (t[i].isWord("AS"))
            ++i;
        ++i; // alias
    }
    if (i < t.size() && !(t[i].isWord("WHERE") || t[i].isWord("ORDER") || t[i].isPunct(';')))
        return QString();
    return SqlTokens::bareName(name);
}

FieldType typeFromDecl(const QString& declared, int& size) {
    const QString d = declared.trimmed().toLower();
    size = 0;
    const int open = d.indexOf(QLatin1Char('('));
    if (open >= 0)
        size = d.mid(open + 1).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(','), 0, 0).trimmed().toInt();
    const QString base = open >= 0 ? d.left(open).trimmed() : d;
    if (base.isEmpty())
        return FieldType::Unknown;
    if (base.contains(QLatin1String("char")))
        return FieldType::String;
    if (base == QLatin1String("text") || base.contains(QLatin1String("clob")))
        return FieldType::Memo;
    if (base == QLatin1String("bit") || base.contains(QLatin1String("bool")))
        return FieldType::Boolean;
    if (base.contains(QLatin1String("bigint")) || base == QLatin1String("int8"))
        return FieldType::LargeInt;
    if (base.contains(QLatin1String("int")))
        return FieldType::Integer;
    if (base.contains(QLatin1String("float")) || base.contains(QLatin1String("real")) ||
        base.contains(QLatin1String("double")) || base.contains(QLatin1String("numeric")) ||
        base.contains(QLatin1String("decimal")) || base.contains(QLatin1String("money")))
        return FieldType::Float;
    if (base == QLatin1String("date"))
        return FieldType::Date;
    if (base == QLatin1String("time"))
        return FieldType::Time;
    if (base.contains(QLatin1String("date")) || base.contains(QLatin1String("time")))
        return FieldType::DateTime;
    if (base.contains(QLatin1String("blob")) || base.contains(QLatin1String("image")) ||
        base.contains(QLatin1String("binary")) || base.contains(QLatin1String("bytea")))
        return FieldType::Blob;
    return FieldType::Unknown;
}

FieldType typeFromMeta(const QSqlField& f, int& size) {
    size = 0;
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        if (f.length() > 0) {
            size = f.length();
            return FieldType::String;
        }
        return FieldType::Memo;
    default:
        return FieldType::Unknown;
    }
}

// Declared types of the result columns on SQLite, where the driver reports
// most of them as text.
std::vector<QString> sqliteDeclTypes(const QSqlQuery& q) {
    std::vector<QString> r;
    const QSqlResult* res = q.result();
    if (!res)
        return r;
    const QVariant h = res->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return r;
    sqlite3_stmt* st = *static_cast<sqlite3_stmt* const*>(h.constData());
    if (!st)
        return r;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        const char* d = sqlite3_column_decltype(st, i);
        r.push_back(d ? QString::fromUtf8(d) : QString());
    }
    return r;
}

bool isDateType(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time; }

Dataset::ColumnNameRestorer& columnNameRestorer() {
    static Dataset::ColumnNameRestorer r;
    return r;
}

} // namespace

Dataset::Dataset(QObject* parent, DbConnection* connection) : QObject(parent), m_connection(connection) {}

void Dataset::setColumnNameRestorer(ColumnNameRestorer restorer) { columnNameRestorer() = std::move(restorer); }

Dataset::~Dataset() {
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (Dataset* d : m_details)
        d->m_master = nullptr;
}

DbConnection* Dataset::connection() const { return m_connection ? m_connection : DbConnection::main(); }

DbConnection& Dataset::conn() const {
    DbConnection* c = connection();
    if (!c || !c->isOpen())
        throw VlmError(QStringLiteral("Нет соединения с базой данных"));
    return *c;
}

QString Dataset::q(const QString& name) const { return conn().dialect().quoteIdentifier(name); }

// --- Definition ----------------------------------------------------------

void Dataset::setTableName(const QString& table) {
    close();
    m_tableName = table;
    m_schemaLoaded = false;
    m_boundColumns.clear();
}

void Dataset::setIndexFieldNames(const QString& fields) { m_indexFieldNames = fields; }

void Dataset::setSql(const QString& sql) {
    // A new text closes the query, as for a BDE query.
    close();
    m_sql = sql;
    m_paramNames = placeholders(sql);
    m_schemaLoaded = false;
    m_boundColumns.clear();
}

void Dataset::setParam(const QString& name, const QVariant& value) { m_params.insert(name.toLower(), value); }

QVariant Dataset::param(const QString& name) const { return m_params.value(name.toLower()); }

void Dataset::setUpdateTable(const QString& table) {
    m_updateTable = table;
    m_schemaLoaded = false;
}

QString Dataset::updateTable() const {
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    if (!m_tableName.isEmpty())
        return m_tableName;
    return singleTable(m_sql);
}

void Dataset::setKeyFields(const QString& fields) { m_keyFieldNames = splitNames(fields); }

QStringList Dataset::keyFields() const {
    if (!m_keyFieldNames.isEmpty())
        return m_keyFieldNames;
    if (connection())
        ensureSchema();
    return m_primaryKey;
}

void Dataset::setMaster(Dataset* master, const QString& masterFields, const QString& detailFields) {
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    m_master = master;
    m_masterFields = splitNames(masterFields);
    m_detailFields = splitNames(detailFields);
    m_paramLink = false;
    m_masterValuesKnown = false;
    if (master)
        master->m_details.push_back(this);
}

void Dataset::setMasterSource(Dataset* master) {
    setMaster(master, QString(), QString());
    m_paramLink = master != nullptr;
}

// A field declared while closed can be set up through fieldByName before the
// first opening; opening binds it to its column.
void Dataset::declare(DatasetField* f) {
    m_boundColumns.clear();
    if (!isActive() && !m_fieldByName.contains(f->name().toLower()))
        m_fieldByName.insert(f->name().toLower(), f);
}

DatasetField& Dataset::addField(const QString& name) {
    for (auto& f : m_ownedFields)
        if (f->kind() == FieldKind::Data && f->name().compare(name, Qt::CaseInsensitive) == 0) {
            f->m_declared = true;
            return *f;
        }
    m_ownedFields.push_back(std::make_unique<DatasetField>(this, name, FieldKind::Data, FieldType::Unknown, 0));
    m_ownedFields.back()->m_declared = true;
    declare(m_ownedFields.back().get());
    return *m_ownedFields.back();
}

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
    f.setReadOnly(true);
    declare(&f);
    return f;
}

DatasetField* Dataset::findField(const QString& name) const { return m_fieldByName.value(name.toLower()); }

DatasetField& Dataset::fieldByName(const QString& name) const {
    DatasetField* f = findField(name);
    if (!f)
        throw VlmError(msgNotFound(name));
    return *f;
}

QList<DatasetField*> Dataset::fields() const { return QList<DatasetField*>(m_fields.begin(), m_fields.end()); }

std::vector<int> Dataset::fieldIndexes(const QString& names) const {
    std::vector<int> r;
    for (const QString& n : splitNames(names))
        r.push_back(fieldByName(n).index());
    return r;
}

// --- Values ----------------------------------------------------------------

void Dataset::checkActive() const {
    if (m_state == State::Inactive)
        throw VlmError(QStringLiteral("Операция не применима к закрытому набору данных %1").arg(objectName()));
}

bool Dataset::canModify() const {
    if (m_readOnly || updateTable().isEmpty())
        return false;
    return !isActive() || !keyIdx().empty();
}

void Dataset::checkCanModify() const {
    if (!canModify())
        throw VlmError(QStringLiteral("Невозможно изменить набор данных, доступный только для чтения"));
}

Dataset::State Dataset::calcRowState() const { return m_state == State::CalcFields ? m_calcRowState : m_state; }

QVariant Dataset::fieldValue(int index) const {
    if (index < 0 || index >= fieldCount())
        return QVariant();
    if (m_state == State::CalcFields && m_calcValues)
        return m_calcValues->value(index);
    if (m_cur < 0 || m_state == State::Inactive)
        return QVariant();
    const int ri = rowIndexOf(m_cur);
    if (!m_rows[size_t(ri)].loaded)
        const_cast<Dataset*>(this)->ensureLoaded(ri);
    return m_rows[size_t(ri)].values.value(index);
}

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
    const QVariant v = f.normalize(value);
    ensureLoaded(rowIndexOf(m_cur));
    Row& r = m_rows[size_t(rowIndexOf(m_cur))];
    r.values[index] = v;
    if (size_t(index) < m_assigned.size())
        m_assigned[size_t(index)] = true;
    m_modified = true;
    calculate(r, m_state);
    if (!m_disableCount && !m_resetting)
        emit rowChanged(m_cur);
}

void Dataset::calculate(Row& row, State rowState) {
    if (!m_hasCalc && !OnCalcFields)
        return;
    for (int i = m_dataFieldCount; i < fieldCount(); ++i) {
        row.values[i] = QVariant();
        DatasetField& f = field(i);
        if (f.kind() != FieldKind::Lookup)
            continue;
        Dataset* other = f.lookupDataset();
        if (!other || !other->isActive())
            continue;
        QVariantList keys;
        bool anyNull = false;
        for (const QString& k : splitNames(f.keyFields())) {
            DatasetField* kf = findField(k);
            const QVariant v = kf ? row.values.value(kf->index()) : QVariant();
            anyNull = anyNull || isNull(v);
            keys << v;
        }
        if (anyNull)
            continue;
        try {
            row.values[i] = f.normalize(other->lookup(f.lookupKeyFields(),
                                                      keys.size() == 1 ? keys.first() : QVariant(keys),
                                                      f.lookupResultField()));
        } catch (const VlmError&) {
        }
    }
    if (!OnCalcFields)
        return;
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
        restore();
        throw;
    }
    restore();
}

// --- Reading -----------------------------------------------------------------

QString Dataset::baseSql() const {
    QString from;
    bool wrapped = false;
    if (!m_tableName.isEmpty()) {
        from = QStringLiteral("SELECT * FROM ") + q(m_tableName);
    } else {
        from = conn().dialect().adaptSql(m_sql).trimmed();
        while (from.endsWith(QLatin1Char(';')))
            from = from.chopped(1).trimmed();
        // A query linked by fields or sorted by the client is narrowed and
        // sorted around its own text.
        const bool linked = m_master && !m_paramLink && !m_detailFields.isEmpty();
        if (!linked && m_indexFieldNames.isEmpty())
            return from;
        from = QStringLiteral("SELECT * FROM (\n") + from + QStringLiteral("\n) vlm_s");
        wrapped = true;
    }
    QString sql = from;
    if (m_master && !m_paramLink && !m_detailFields.isEmpty()) {
        QStringList cond;
        for (int i = 0; i < m_detailFields.size(); ++i)
            cond << (wrapped ? QStringLiteral("vlm_s.") : QString()) + q(m_detailFields[i]) +
                        QStringLiteral(" = :vlm_m%1").arg(i);
        sql += QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "));
    }
    if (m_indexFieldNames.isEmpty() && !wrapped)
        ensureSchema();
    const QStringList order = m_indexFieldNames.isEmpty() ? m_primaryKey : splitNames(m_indexFieldNames);
    if (!order.isEmpty()) {
        QStringList o;
        for (const QString& f : order) {
            // "Name DESC" sorts that field downwards.
            QString name = f;
            QString dir;
            const int sp = f.lastIndexOf(QLatin1Char(' '));
            if (sp > 0) {
                const QString word = f.mid(sp + 1).toUpper();
                if (word == QLatin1String("DESC") || word == QLatin1String("ASC")) {
                    name = f.left(sp).trimmed();
                    dir = QLatin1Char(' ') + word;
                }
            }
            o << (wrapped ? QStringLiteral("vlm_s.") : QString()) + q(name) + dir;
        }
        sql += QStringLiteral(" ORDER BY ") + o.join(QStringLiteral(", "));
    }
    return sql;
}

QHash<QString, QVariant> Dataset::baseParams() const {
    QHash<QString, QVariant> p = m_params;
    const QVariantList mv = masterValues();
    if (m_master && m_paramLink) {
        int i = 0;
        for (const QString& name : m_paramNames)
            if (m_master->findField(name))
                p.insert(name.toLower(), mv.value(i++));
    } else {
        for (int i = 0; i < mv.size(); ++i)
            p.insert(QStringLiteral("vlm_m%1").arg(i), mv[i]);
    }
    return p;
}

QVariantList Dataset::masterValues() const {
    QVariantList r;
    if (!m_master)
        return r;
    const bool has = m_master->isActive() && m_master->m_cur >= 0;
    if (m_paramLink) {
        for (const QString& name : m_paramNames)
            if (DatasetField* f = m_master->findField(name))
                r << (has ? f->Value() : QVariant());
        return r;
    }
    for (const QString& name : m_masterFields) {
        DatasetField* f = m_master->findField(name);
        r << (has && f ? f->Value() : QVariant());
    }
    return r;
}

void Dataset::prepareAndBind(QSqlQuery& query, const QString& sql, const QHash<QString, QVariant>& params) const {
    if (!query.prepare(sql))
        throw VlmError(sqlErrorText(query, sql));
    for (const QString& name : placeholders(sql))
        query.bindValue(QLatin1Char(':') + name, params.value(name.toLower()));
}

void Dataset::execOrThrow(QSqlQuery& query, const QString& sql) const {
    if (!query.exec())
        throw VlmError(sqlErrorText(query, sql));
}

void Dataset::ensureSchema() const {
    const QString table = updateTable();
    if (!m_schemaLoaded || table != m_schemaTable) {
        m_schemaTable = table;
        m_tableColumns.clear();
        m_identityColumns.clear();
        m_requiredColumns.clear();
        m_primaryKey.clear();
        m_schemaLoaded = true;
        m_keyIdxKnown = false;
        if (!table.isEmpty()) {
            DbConnection& c = conn();
            const QSqlDatabase db = c.database();
            for (const CatalogColumn& col : c.dialect().columns(db, table)) {
                m_tableColumns << col.name;
                if (col.identity)
                    m_identityColumns << col.name.toLower();
                else if (!col.nullable)
                    m_requiredColumns << col.name.toLower();
            }
            for (const CatalogIndex& ix : c.dialect().indexes(db, table))
                if (ix.primary)
                    m_primaryKey = ix.columns;
        }
    }
    if (!m_keyIdxKnown && !m_fields.empty())
        applySchema();
}

// Required flags and key positions of the bound fields.
void Dataset::applySchema() const {
    m_keyIdxKnown = true;
    for (DatasetField* f : m_fields)
        if (f->kind() == FieldKind::Data && !f->m_requiredSet)
            f->m_required = m_requiredColumns.contains(f->name().toLower());
    m_keyIdx.clear();
    const QStringList keys = m_keyFieldNames.isEmpty() ? m_primaryKey : m_keyFieldNames;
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

void Dataset::bindFields(const QSqlQuery& query) {
    const QSqlRecord rec = query.record();
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i)
        cols << rec.fieldName(i);
    if (cols == m_boundColumns && !m_columnToField.empty())
        return;

    const std::vector<QString> decl = sqliteDeclTypes(query);
    for (auto& f : m_ownedFields)
        if (f->kind() == FieldKind::Data)
            f->m_column = -1;
    std::vector<DatasetField*> data;
    QStringList used;
    const QString table = columnNameRestorer() ? updateTable() : QString();
    for (int i = 0; i < cols.size(); ++i) {
        const QString column = columnNameRestorer() ? columnNameRestorer()(table, cols[i]) : cols[i];
        QString name = column;
        for (int n = 1; used.contains(name.toLower()); ++n)
            name = column + QStringLiteral("_%1").arg(n);
        used << name.toLower();
        int size = 0;
        FieldType type = size_t(i) < decl.size() && !decl[size_t(i)].isEmpty()
                             ? typeFromDecl(decl[size_t(i)], size)
                             : typeFromMeta(rec.field(i), size);
        DatasetField* f = nullptr;
        for (auto& o : m_ownedFields)
            if (o->kind() == FieldKind::Data && o->m_column < 0 && o->name().compare(name, Qt::CaseInsensitive) == 0) {
                f = o.get();
                break;
            }
        if (!f) {
            m_ownedFields.push_back(std::make_unique<DatasetField>(this, name, FieldKind::Data, type, size));
            f = m_ownedFields.back().get();
        } else {
            f->m_type = type;
            if (!f->m_declared || f->m_size == 0)
                f->m_size = size;
        }
        f->m_column = i;
        data.push_back(f);
    }
    for (auto& o : m_ownedFields)
        if (o->kind() == FieldKind::Data && o->m_declared && o->m_column < 0)
            throw VlmError(msgNotFound(o->name()));

    m_fields = data;
    m_dataFieldCount = int(data.size());
    bool hasOther = false;
    for (auto& o : m_ownedFields)
        if (o->kind() != FieldKind::Data) {
            m_fields.push_back(o.get());
            hasOther = true;
        }
    m_fieldByName.clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->m_index = int(i);
        m_fieldByName.insert(m_fields[i]->name().toLower(), m_fields[i]);
    }
    for (auto& o : m_ownedFields)
        if (o->kind() == FieldKind::Data && o->m_column < 0)
            o->m_index = -1;
    m_hasCalc = hasOther || bool(OnCalcFields);
    m_columnToField.assign(size_t(cols.size()), -1);
    for (DatasetField* f : data)
        m_columnToField[size_t(f->m_column)] = f->m_index;

    m_keyIdxKnown = false;
    m_keyIdx.clear();
    // Other columns than before: the table's description may have changed too.
    if (!m_boundColumns.isEmpty())
        m_schemaLoaded = false;
    m_boundColumns = cols;
}

std::vector<int> Dataset::columnMap(const QSqlRecord& record) const {
    std::vector<int> r(size_t(record.count()), -1);
    for (int i = 0; i < record.count(); ++i) {
        DatasetField* f = findField(record.fieldName(i));
        if (f && f->kind() == FieldKind::Data)
            r[size_t(i)] = f->index();
    }
    return r;
}

Dataset::Row Dataset::readRow(const QSqlQuery& query, const std::vector<int>& columnToField) {
    Row r;
    r.values.resize(fieldCount());
    for (size_t c = 0; c < columnToField.size(); ++c) {
        const int fi = columnToField[c];
        if (fi < 0)
            continue;
        QVariant v = query.value(int(c));
        const DatasetField& f = field(fi);
        if (isDateType(f.dataType()) && !isNull(v))
            v = SqlDialect::dateFromDb(v);
        try {
            r.values[fi] = f.normalize(v);
        } catch (const VlmError&) {
            r.values[fi] = v;
        }
    }
    return r;
}

QString Dataset::keyText(const QVector<QVariant>& values) const {
    QString r;
    for (int k : keyIdx()) {
        r += values.value(k).toString();
        r += QChar(0x1f);
    }
    return r;
}

QVariantList Dataset::keyValues(const QVector<QVariant>& values) const {
    QVariantList r;
    for (int k : keyIdx())
        r << values.value(k);
    return r;
}

QVariantList Dataset::rowKey(const Row& row) const {
    return row.loaded ? keyValues(row.values) : QVariantList{row.key};
}

int Dataset::loadBudget() const {
    if (m_maxLoadedRows > 0)
        return m_maxLoadedRows;
    return std::max(2 * kMaxChunk, kLoadedValues / std::max(1, fieldCount()));
}

const QVector<QVariant>& Dataset::valuesOf(int rowIndex) {
    ensureLoaded(rowIndex);
    return m_rows[size_t(rowIndex)].values;
}

void Dataset::ensureLoaded(int rowIndex) {
    if (m_rows[size_t(rowIndex)].loaded)
        return;
    reloadAround(rowIndex);
    trimLoaded(rowIndex);
}

void Dataset::reloadAround(int rowIndex) {
    // A block of rows around the one needed, more of them ahead, since lists
    // are mostly walked forward.
    std::vector<int> block;
    for (int j = rowIndex; j >= 0 && rowIndex - j < kReloadBlock && int(block.size()) < kReloadBlock / 5; --j)
        if (!m_rows[size_t(j)].loaded)
            block.push_back(j);
    for (int j = rowIndex + 1; j < int(m_rows.size()) && j - rowIndex < kReloadBlock &&
                               int(block.size()) < kReloadBlock;
         ++j)
        if (!m_rows[size_t(j)].loaded)
            block.push_back(j);
    const DatasetField& kf = field(keyIdx().front());
    QHash<QString, int> byKey;
    QStringList marks;
    QHash<QString, QVariant> params = m_openParams;
    for (int j : block) {
        const QString p = QStringLiteral("vlm_r%1").arg(marks.size());
        marks << QLatin1Char(':') + p;
        params.insert(p, m_rows[size_t(j)].key);
        byKey.insert(m_rows[size_t(j)].key.toString(), j);
    }
    const QString sql = QStringLiteral("SELECT * FROM (\n") + m_openSql + QStringLiteral("\n) vlm_q WHERE vlm_q.") +
                        q(m_boundColumns.value(kf.m_column, kf.name())) + QStringLiteral(" IN (") +
                        marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QSqlQuery qy(conn().database());
    qy.setForwardOnly(true);
    prepareAndBind(qy, sql, params);
    execOrThrow(qy, sql);
    const std::vector<int> map = columnMap(qy.record());
    std::vector<Row> fresh;
    while (qy.next())
        fresh.push_back(readRow(qy, map));
    qy.finish();
    for (Row& f : fresh) {
        const auto it = byKey.find(f.values.value(kf.index()).toString());
        if (it == byKey.end())
            continue;
        const int j = *it;
        byKey.erase(it);
        Row& r = m_rows[size_t(j)];
        if (r.loaded)
            continue;
        r.values = std::move(f.values);
        r.loaded = true;
        ++m_loadedRows;
        calculate(r, State::Browse);
    }
    // Rows gone from the server meanwhile keep their key and nothing else.
    for (int j : std::as_const(byKey)) {
        Row& r = m_rows[size_t(j)];
        r.values = QVector<QVariant>(fieldCount());
        r.values[kf.index()] = r.key;
        r.loaded = true;
        ++m_loadedRows;
    }
}

void Dataset::trimLoaded(int anchor) {
    if (m_loadedRows <= loadBudget() || m_calcValues)
        return;
    if (keyIdx().size() != 1)
        return;
    const int key = keyIdx().front();
    const int target = loadBudget() * 3 / 4;
    const int cur = m_cur >= 0 ? rowIndexOf(m_cur) : -1;
    int lo = 0, hi = int(m_rows.size()) - 1;
    while (m_loadedRows > target && lo <= hi) {
        const int i = anchor - lo >= hi - anchor ? lo++ : hi--;
        if (std::abs(i - anchor) < target / 2)
            break;
        Row& r = m_rows[size_t(i)];
        if (!r.loaded || r.pinned || !r.fromServer || i == cur)
            continue;
        r.key = r.values.value(key);
        r.values = QVector<QVariant>();
        r.loaded = false;
        --m_loadedRows;
    }
}

void Dataset::resetCursor() {
    m_rows.clear();
    m_visible.clear();
    m_serverEnd = 0;
    m_cur = -1;
    m_openSql = baseSql();
    m_openParams = baseParams();
    m_lastMasterValues = masterValues();
    m_masterValuesKnown = true;
    m_paged = pageable(m_openSql);
    m_allFetched = false;
    m_serverOffset = 0;
    m_chunk = kFirstChunk;
    m_overlap = 0;
    m_dedupe = false;
    m_seen.clear();
    m_serverCount = -1;
    m_needBind = true;
    m_loadedRows = 0;
    fetchChunk();
}

bool Dataset::fetchChunk() {
    if (m_allFetched || m_calcValues)
        return false;
    const QSqlDatabase db = conn().database();
    QString sql = m_openSql;
    int offset = 0, limit = 0;
    QHash<QString, QVariant> params = m_openParams;
    if (m_paged) {
        offset = std::max(0, m_serverOffset - m_overlap);
        limit = m_chunk + (m_serverOffset - offset);
        sql += QStringLiteral("\nLIMIT :vlm_limit OFFSET :vlm_offset");
        params.insert(QStringLiteral("vlm_limit"), limit);
        params.insert(QStringLiteral("vlm_offset"), offset);
    }
    // On PostgreSQL one prepared statement serves every page and every
    // re-read for a new master record; one prepared before the table changed
    // (a column added) is prepared again. SQLite prepares cheaply, and its
    // driver does not survive a statement whose columns changed.
    const QStringList names = placeholders(sql);
    const bool reusable = conn().dialect().kind() == DbKind::PostgreSQL;
    for (int attempt = 0;; ++attempt) {
        const bool reused =
            reusable && m_fetchQuery && m_fetchSql == sql && m_fetchQuery->driver() == db.driver();
        if (!reused) {
            m_fetchQuery.reset();
            m_fetchQuery = std::make_unique<QSqlQuery>(db);
            m_fetchQuery->setForwardOnly(true);
            if (!m_fetchQuery->prepare(sql)) {
                const QString msg = sqlErrorText(*m_fetchQuery, sql);
                m_fetchQuery.reset();
                throw VlmError(msg);
            }
            m_fetchSql = sql;
        }
        for (const QString& name : names)
            m_fetchQuery->bindValue(QLatin1Char(':') + name, params.value(name.toLower()));
        if (m_fetchQuery->exec())
            break;
        const QString msg = sqlErrorText(*m_fetchQuery, sql);
        m_fetchQuery.reset();
        if (!reused || attempt > 0)
            throw VlmError(msg);
    }
    QSqlQuery& qy = *m_fetchQuery;
    if (m_needBind) {
        bindFields(qy);
        m_needBind = false;
        std::unique_ptr<DatasetFilter> expr;
        if (m_filtered && !m_filterText.trimmed().isEmpty())
            expr = std::make_unique<DatasetFilter>(
                m_filterText, [this](const QString& n) -> const DatasetField* { return findField(n); },
                m_filterOptions);
        m_filterExpr = std::move(expr);
        m_filterActive = bool(m_filterExpr);
    }
    std::vector<Row> fresh;
    int n = 0;
    while (qy.next()) {
        ++n;
        Row r = readRow(qy, m_columnToField);
        if (m_dedupe) {
            const QString k = keyText(r.values);
            if (m_seen.contains(k))
                continue;
            m_seen.insert(k, 0);
        }
        r.fromServer = true;
        fresh.push_back(std::move(r));
    }
    if (qy.lastError().isValid() && qy.lastError().type() != QSqlError::NoError) {
        const QString msg = sqlErrorText(qy, sql);
        m_fetchQuery.reset();
        throw VlmError(msg);
    }
    qy.finish();
    for (Row& r : fresh)
        calculate(r, State::Browse);

    if (!m_paged || n < limit)
        m_allFetched = true;
    if (m_paged) {
        m_serverOffset = offset + n;
        m_chunk = std::min(m_chunk * 2, kMaxChunk);
    }
    if (fresh.empty())
        return false;

    std::vector<char> pass(fresh.size(), 1);
    int k = int(fresh.size());
    int visPos = m_serverEnd;
    if (m_filterActive) {
        k = 0;
        for (size_t i = 0; i < fresh.size(); ++i) {
            pass[i] = passesFilter(fresh[i].values) ? 1 : 0;
            k += pass[i];
        }
        visPos = int(std::lower_bound(m_visible.begin(), m_visible.end(), m_serverEnd) - m_visible.begin());
    }
    if (k > 0 && !m_resetting)
        emit rowsAboutToBeInserted(visPos, visPos + k - 1);
    const int at = m_serverEnd;
    const int count = int(fresh.size());
    for (Row& r : fresh)
        r.id = m_nextRowId++;
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    if (m_filterActive) {
        for (int& x : m_visible)
            if (x >= at)
                x += count;
        std::vector<int> added;
        for (int i = 0; i < count; ++i)
            if (pass[size_t(i)])
                added.push_back(at + i);
        m_visible.insert(m_visible.begin() + visPos, added.begin(), added.end());
    }
    m_serverEnd += count;
    m_loadedRows += count;
    const bool curMoved = m_cur >= visPos && k > 0;
    if (curMoved)
        m_cur += k;
    if (k > 0 && !m_resetting)
        emit rowsInserted();
    if (curMoved)
        emitCurrent();
    trimLoaded(at + count - 1);
    return true;
}

bool Dataset::ensureVisible(int row) {
    if (row < 0)
        return false;
    while (row >= visCount() && !m_allFetched)
        fetchChunk();
    return row < visCount();
}

void Dataset::fetchAll() {
    while (!m_allFetched)
        fetchChunk();
}

void Dataset::fetchMore() {
    if (canFetchMore())
        fetchChunk();
}

void Dataset::enableDedupe() {
    if (m_dedupe || m_allFetched || keyIdx().empty())
        return;
    m_dedupe = true;
    for (const Row& r : m_rows) {
        QString k;
        for (const QVariant& v : rowKey(r))
            k += v.toString() + QChar(0x1f);
        m_seen.insert(k, 0);
    }
}

QVector<QVariant> Dataset::reReadByKey(const QVariantList& key) {
    QStringList cond;
    QHash<QString, QVariant> params = m_openParams;
    for (size_t j = 0; j < keyIdx().size(); ++j) {
        const DatasetField& f = field(keyIdx()[j]);
        cond << QStringLiteral("vlm_q.") + q(m_boundColumns.value(f.m_column, f.name())) +
                    QStringLiteral(" = :vlm_k%1").arg(j);
        params.insert(QStringLiteral("vlm_k%1").arg(j), key.value(int(j)));
    }
    const QString sql = QStringLiteral("SELECT * FROM (\n") + m_openSql + QStringLiteral("\n) vlm_q WHERE ") +
                        cond.join(QStringLiteral(" AND "));
    QSqlQuery qy(conn().database());
    qy.setForwardOnly(true);
    prepareAndBind(qy, sql, params);
    execOrThrow(qy, sql);
    if (!qy.next())
        return {};
    const Row r = readRow(qy, columnMap(qy.record()));
    return r.values;
}

// --- Positions -----------------------------------------------------------------

int Dataset::visCount() const { return m_filterActive ? int(m_visible.size()) : int(m_rows.size()); }

int Dataset::rowIndexOf(int vis) const { return m_filterActive ? m_visible[size_t(vis)] : vis; }

int Dataset::bufferedCount() const { return isActive() ? visCount() : 0; }

bool Dataset::isEmpty() const { return m_cur < 0; }

bool Dataset::passesFilter(const QVector<QVariant>& values) const {
    return !m_filterExpr || m_filterExpr->matches(values);
}

void Dataset::insertRowAt(int vis, int rowIndex, Row&& row) {
    const bool inServer = rowIndex < m_serverEnd;
    row.pinned = true;
    ++m_loadedRows;
    if (!m_resetting)
        emit rowsAboutToBeInserted(vis, vis);
    m_rows.insert(m_rows.begin() + rowIndex, std::move(row));
    if (m_filterActive) {
        for (int& x : m_visible)
            if (x >= rowIndex)
                ++x;
        m_visible.insert(m_visible.begin() + vis, rowIndex);
    }
    if (inServer)
        ++m_serverEnd;
    if (!m_resetting)
        emit rowsInserted();
}

void Dataset::removeRowAt(int vis) {
    const int ri = rowIndexOf(vis);
    const bool inServer = ri < m_serverEnd;
    if (m_rows[size_t(ri)].loaded)
        --m_loadedRows;
    if (!m_resetting)
        emit rowsAboutToBeRemoved(vis, vis);
    m_rows.erase(m_rows.begin() + ri);
    if (m_filterActive) {
        m_visible.erase(m_visible.begin() + vis);
        for (int& x : m_visible)
            if (x > ri)
                --x;
    }
    if (inServer)
        --m_serverEnd;
    if (!m_resetting)
        emit rowsRemoved();
}

void Dataset::rebuildVisible() {
    m_visible.clear();
    if (!m_filterActive)
        return;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (passesFilter(valuesOf(int(i))))
            m_visible.push_back(int(i));
}

QVariant Dataset::rowValue(int row, int fieldIndex) {
    if (!isActive() || row < 0 || row >= visCount())
        return QVariant();
    return valuesOf(rowIndexOf(row)).value(fieldIndex);
}

// --- Opening -------------------------------------------------------------------

int Dataset::execSql() {
    QString sql = conn().dialect().adaptSql(m_sql).trimmed();
    QSqlQuery qy(conn().database());
    // Statements without parameters run as they are: the server cannot
    // prepare every kind of statement (CREATE TABLE on PostgreSQL).
    if (placeholders(sql).isEmpty()) {
        if (!qy.exec(sql))
            throw VlmError(sqlErrorText(qy, sql));
    } else {
        prepareAndBind(qy, sql, m_params);
        execOrThrow(qy, sql);
    }
    return qy.numRowsAffected();
}

void Dataset::open() {
    if (isActive())
        return;
    fire(BeforeOpen);
    beginReset();
    try {
        resetCursor();
    } catch (...) {
        m_rows.clear();
        m_visible.clear();
        m_serverEnd = 0;
        m_cur = -1;
        m_allFetched = true;
        endReset();
        throw;
    }
    m_state = State::Browse;
    ensureVisible(0);
    m_cur = visCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_cur < 0;
    endReset();
    emitState();
    emitCurrent();
    notifyDetails();
    fire(AfterOpen);
    if (!isEmpty())
        fire(AfterScroll);
}

void Dataset::close() {
    if (!isActive())
        return;
    fire(BeforeClose);
    beginReset();
    m_state = State::Inactive;
    m_fetchQuery.reset();
    m_schemaLoaded = false; // read again at the next need: columns may have been added
    m_loadedRows = 0;
    m_rows.clear();
    m_visible.clear();
    m_serverEnd = 0;
    m_cur = -1;
    m_eof = m_bof = true;
    m_orig.clear();
    m_assigned.clear();
    m_modified = false;
    m_allFetched = true;
    m_dedupe = false;
    m_seen.clear();
    m_masterValuesKnown = false;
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
    try {
        resetCursor();
    } catch (...) {
        m_cur = -1;
        m_eof = m_bof = true;
        endReset();
        emitCurrent();
        throw;
    }
}

void Dataset::refresh() {
    checkActive();
    checkBrowseMode();
    fire(BeforeRefresh);
    const QVariantList key = m_cur >= 0 ? rowKey(m_rows[size_t(rowIndexOf(m_cur))]) : QVariantList();
    const int oldPos = m_cur;
    beginReset();
    resetCursorInReset();
    int pos = -1;
    if (!key.isEmpty())
        pos = findByKey(key);
    if (pos < 0 && oldPos >= 0) {
        ensureVisible(oldPos);
        pos = std::min(oldPos, visCount() - 1);
    }
    if (pos < 0 && ensureVisible(0))
        pos = 0;
    m_cur = pos;
    m_eof = m_bof = pos < 0;
    endReset();
    emitCurrent();
    notifyDetails();
    fire(AfterRefresh);
}

int Dataset::findByKey(const QVariantList& key) {
    if (keyIdx().empty())
        return -1;
    for (int i = 0; ensureVisible(i); ++i)
        if (rowKey(m_rows[size_t(rowIndexOf(i))]) == key)
            return i;
    return -1;
}

// --- Master and detail ---------------------------------------------------------

void Dataset::notifyDetails() {
    const std::vector<Dataset*> details = m_details;
    for (Dataset* d : details)
        d->masterChanged();
}

void Dataset::masterChanged() {
    if (!isActive())
        return;
    const QVariantList mv = masterValues();
    if (m_masterValuesKnown && mv == m_lastMasterValues)
        return;
    checkBrowseMode();
    reloadForMaster();
}

void Dataset::reloadForMaster() {
    fire(BeforeScroll);
    beginReset();
    resetCursorInReset();
    ensureVisible(0);
    m_cur = visCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_cur < 0;
    endReset();
    emitCurrent();
    notifyDetails();
    fire(AfterScroll);
}

// --- Navigation ------------------------------------------------------------------

void Dataset::beginReset() {
    m_resetting = true;
    emit aboutToReset();
}

void Dataset::endReset() {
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
    if (m_disableCount > 0 && --m_disableCount == 0) {
        emit rowChanged(-1);
        emit currentRowChanged(m_cur);
        emit stateChanged();
    }
}

void Dataset::setCurrent(int row) {
    m_cur = row;
    emitCurrent();
    notifyDetails();
}

void Dataset::first() {
    checkActive();
    checkBrowseMode();
    fire(BeforeScroll);
    const int target = ensureVisible(0) ? 0 : -1;
    m_bof = true;
    m_eof = target < 0;
    if (target != m_cur)
        setCurrent(target);
    fire(AfterScroll);
}

void Dataset::last() {
    checkActive();
    checkBrowseMode();
    fire(BeforeScroll);
    fetchAll();
    const int target = visCount() - 1;
    m_eof = true;
    m_bof = target < 0;
    if (target != m_cur)
        setCurrent(target);
    fire(AfterScroll);
}

int Dataset::moveBy(int distance) {
    checkActive();
    checkBrowseMode();
    fire(BeforeScroll);
    int moved = 0;
    if (distance > 0 && !m_eof && m_cur >= 0) {
        int target = m_cur + distance;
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
    checkActive();
    if (row == m_cur && row >= 0)
        return;
    // A post or cancel on leaving may shift the rows; keep to the row aimed at.
    const Bookmark target = row >= 0 && row < visCount() ? m_rows[size_t(rowIndexOf(row))].id : 0;
    checkBrowseMode();
    if (target) {
        row = -1;
        for (int i = 0; i < visCount(); ++i)
            if (m_rows[size_t(rowIndexOf(i))].id == target) {
                row = i;
                break;
            }
        if (row < 0)
            return;
    }
    if (row == m_cur)
        return;
    fire(BeforeScroll);
    if (!ensureVisible(row))
        row = visCount() - 1;
    m_eof = m_bof = row < 0;
    setCurrent(row);
    fire(AfterScroll);
}

Dataset::Bookmark Dataset::bookmark() const { return m_cur >= 0 ? m_rows[size_t(rowIndexOf(m_cur))].id : 0; }

bool Dataset::bookmarkValid(Bookmark bookmark) const {
    if (!bookmark)
        return false;
    for (int i = 0; i < visCount(); ++i)
        if (m_rows[size_t(rowIndexOf(i))].id == bookmark)
            return true;
    return false;
}

void Dataset::gotoBookmark(Bookmark bookmark) {
    checkActive();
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

bool Dataset::rowMatches(const QVector<QVariant>& values, const std::vector<int>& fieldIdx, const QVariantList& search,
                         LocateOptions options) const {
    for (size_t j = 0; j < fieldIdx.size(); ++j) {
        const DatasetField& f = field(fieldIdx[j]);
        const QVariant v = values.value(fieldIdx[j]);
        const QVariant s = search.value(int(j));
        if (isNull(s)) {
            if (!isNull(v))
                return false;
            continue;
        }
        const bool text = f.isText() || (f.dataType() == FieldType::Unknown && v.metaType().id() == QMetaType::QString);
        if (text) {
            const QString a = isNull(v) ? QString() : f.textOf(v);
            const QString b = s.metaType().id() == QMetaType::Double ? DatasetFormat::floatToText(s.toDouble())
                                                                      : s.toString();
            const Qt::CaseSensitivity cs =
                (options & LoCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const bool m = (options & LoPartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            if (!m)
                return false;
            continue;
        }
        if (isNull(v))
            return false;
        QVariant n;
        try {
            n = f.normalize(s);
        } catch (const VlmError&) {
            return false;
        }
        if (isNull(n))
            return false;
        if (f.dataType() == FieldType::Float) {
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
        if (i >= visCount() && !m_allFetched && !askedServer) {
            askedServer = true;
            // An exact search on number fields asks the server first, so that a
            // key that is not there does not read the whole list.
            bool numeric = !fieldIdx.empty();
            for (size_t j = 0; j < fieldIdx.size(); ++j) {
                const DatasetField& f = field(fieldIdx[j]);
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
                    return -1;
                }
                const QString sql = QStringLiteral("SELECT 1 FROM (\n") + m_openSql + QStringLiteral("\n) vlm_q WHERE ") +
                                    cond.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1");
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

bool Dataset::locate(const QString& fields, const QVariant& values, LocateOptions options) {
    checkActive();
    checkBrowseMode();
    const std::vector<int> idx = fieldIndexes(fields);
    const QVariantList vals =
        idx.size() > 1 && values.metaType().id() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    fire(BeforeScroll);
    const int found = findRow(idx, vals, options);
    if (found < 0)
        return false;
    m_eof = m_bof = false;
    if (found != m_cur)
        setCurrent(found);
    fire(AfterScroll);
    return true;
}

QVariant Dataset::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) {
    if (!isActive())
        return QVariant();
    const std::vector<int> idx = fieldIndexes(keyFields);
    const QVariantList vals = idx.size() > 1 && keyValues.metaType().id() == QMetaType::QVariantList
                                  ? keyValues.toList()
                                  : QVariantList{keyValues};
    const std::vector<int> res = fieldIndexes(resultFields);
    const int found = findRow(idx, vals, 0);
    if (found < 0)
        return QVariant();
    const QVector<QVariant>& v = valuesOf(rowIndexOf(found));
    if (res.size() == 1)
        return v.value(res.front());
    QVariantList r;
    for (int i : res)
        r << v.value(i);
    return r;
}

int Dataset::recordCount() {
    if (!isActive())
        return 0;
    if (m_allFetched)
        return visCount();
    if (!m_filterActive) {
        if (m_serverCount < 0) {
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM (\n") + m_openSql + QStringLiteral("\n) vlm_q");
            QSqlQuery qy(conn().database());
            qy.setForwardOnly(true);
            prepareAndBind(qy, sql, m_openParams);
            execOrThrow(qy, sql);
            m_serverCount = qy.next() ? qy.value(0).toInt() : 0;
        }
        return std::max(visCount(), m_serverCount + (m_state == State::Insert ? 1 : 0));
    }
    fetchAll();
    return visCount();
}

// --- Changing rows -----------------------------------------------------------------

int Dataset::addUpdateRecordHook(std::function<void()> hook) {
    const int id = m_nextHookId++;
    m_updateHooks.emplace_back(id, std::move(hook));
    return id;
}

void Dataset::removeUpdateRecordHook(int id) {
    m_updateHooks.erase(std::remove_if(m_updateHooks.begin(), m_updateHooks.end(),
                                       [id](const auto& h) { return h.first == id; }),
                        m_updateHooks.end());
}

void Dataset::updateRecord() {
    const auto hooks = m_updateHooks;
    for (const auto& h : hooks)
        h.second();
}

void Dataset::checkBrowseMode() {
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::insert() { beginInsert(false); }
void Dataset::append() { beginInsert(true); }

void Dataset::beginInsert(bool append) {
    checkActive();
    checkBrowseMode();
    checkCanModify();
    fire(BeforeInsert);
    fire(BeforeScroll);
    m_beforeInsert = bookmark();
    Row row;
    row.id = m_nextRowId++;
    row.values.resize(fieldCount());
    int vis, ri;
    if (append || m_cur < 0) {
        if (!append)
            ensureVisible(0);
        vis = visCount();
        ri = int(m_rows.size());
        if (!append && m_allFetched)
            ri = m_serverEnd;
    } else {
        vis = m_cur;
        ri = rowIndexOf(m_cur);
    }
    insertRowAt(vis, ri, std::move(row));
    m_cur = vis;
    m_eof = m_bof = false;
    m_state = State::Insert;
    m_orig.clear();
    m_assigned.assign(size_t(fieldCount()), false);
    m_modified = false;
    try {
        // The link fields take the master's values, read-only or not.
        if (m_master && !m_paramLink) {
            const QVariantList mv = masterValues();
            Row& r = m_rows[size_t(rowIndexOf(m_cur))];
            for (int i = 0; i < m_detailFields.size(); ++i)
                if (DatasetField* f = findField(m_detailFields[i]); f && f->index() >= 0) {
                    r.values[f->index()] = f->normalize(mv.value(i));
                    m_assigned[size_t(f->index())] = true;
                }
        }
        m_inNewRecord = true;
        fire(OnNewRecord);
        m_inNewRecord = false;
    } catch (...) {
        m_inNewRecord = false;
        m_state = State::Browse;
        removeRowAt(vis);
        int back = -1;
        for (int i = 0; m_beforeInsert && i < visCount(); ++i)
            if (m_rows[size_t(rowIndexOf(i))].id == m_beforeInsert)
                back = i;
        m_cur = back >= 0 ? back : std::min(vis, visCount() - 1);
        m_eof = m_bof = m_cur < 0;
        emitState();
        emitCurrent();
        throw;
    }
    m_modified = false;
    calculate(m_rows[size_t(rowIndexOf(m_cur))], State::Insert);
    emitState();
    emitCurrent();
    notifyDetails();
    fire(AfterInsert);
    fire(AfterScroll);
}

void Dataset::edit() {
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    checkCanModify();
    fire(BeforeEdit);
    m_orig = valuesOf(rowIndexOf(m_cur));
    m_assigned.assign(size_t(fieldCount()), false);
    m_modified = false;
    m_state = State::Edit;
    emitState();
    fire(AfterEdit);
}

void Dataset::post() {
    checkActive();
    updateRecord();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    fire(BeforePost);
    const bool inserting = m_state == State::Insert;
    try {
        const Row& row = m_rows[size_t(rowIndexOf(m_cur))];
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const DatasetField& f = field(i);
            if (!f.required())
                continue;
            const QVariant& v = row.values[i];
            const bool empty = isNull(v) || (f.isText() && v.toString().isEmpty());
            if (empty)
                throw VlmError(QStringLiteral("Поле '%1' должно иметь значение").arg(f.displayLabel()));
        }
        writeRecord();
    } catch (...) {
        fire(OnPostError);
        throw;
    }
    Row& r = m_rows[size_t(rowIndexOf(m_cur))];
    r.pinned = true;
    m_state = State::Browse;
    m_orig.clear();
    m_assigned.clear();
    m_modified = false;
    calculate(r, State::Browse);
    if (!m_allFetched) {
        if (!inserting)
            m_overlap = std::min(m_overlap + 1, kMaxOverlap);
        if (m_dedupe)
            m_seen.insert(keyText(r.values), 0);
        else
            enableDedupe();
    }
    if (inserting && m_serverCount >= 0)
        ++m_serverCount;
    emitState();
    if (!m_disableCount && !m_resetting)
        emit rowChanged(m_cur);
    notifyDetails();
    fire(AfterPost);
}

namespace {
QVariant toDb(const SqlDialect& d, const DatasetField& f, const QVariant& v) {
    switch (f.dataType()) {
    case FieldType::Date:
        return d.dateValue(isNull(v) ? QDate() : v.toDate());
    case FieldType::DateTime:
        return d.dateValue(isNull(v) ? QDateTime() : v.toDateTime());
    case FieldType::Time:
        return isNull(v) ? QVariant() : QVariant(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case FieldType::Boolean:
        return isNull(v) ? QVariant() : SqlDialect::boolValue(v.toBool());
    default:
        return isNull(v) ? QVariant() : v;
    }
}
} // namespace

void Dataset::writeRecord() {
    ensureSchema();
    DbConnection& c = conn();
    const SqlDialect& d = c.dialect();
    const QString table = updateTable();
    Row& r = m_rows[size_t(rowIndexOf(m_cur))];
    const bool inserting = m_state == State::Insert;
    auto tableColumn = [&](const DatasetField& f) -> QString {
        for (const QString& col : m_tableColumns)
            if (col.compare(f.name(), Qt::CaseInsensitive) == 0)
                return col;
        return QString();
    };
    QHash<QString, QVariant> params;
    QString sql;
    bool allInTable = true;
    if (inserting) {
        QStringList cols, marks;
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const DatasetField& f = field(i);
            const QString col = tableColumn(f);
            if (col.isEmpty()) {
                allInTable = false;
                continue;
            }
            const QVariant& v = r.values[i];
            if (isNull(v) && (m_identityColumns.contains(col.toLower()) || !m_assigned[size_t(i)]))
                continue;
            const QString p = QStringLiteral("vlm_v%1").arg(cols.size());
            cols << q(col);
            marks << QLatin1Char(':') + p;
            params.insert(p, toDb(d, f, v));
        }
        sql = QStringLiteral("INSERT INTO ") + q(table) +
              (cols.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                              : QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                    marks.join(QStringLiteral(", ")) + QLatin1Char(')')) +
              QStringLiteral(" RETURNING *");
    } else {
        QStringList sets, where;
        for (int i = 0; i < m_dataFieldCount; ++i) {
            const DatasetField& f = field(i);
            const QString col = tableColumn(f);
            if (col.isEmpty()) {
                allInTable = false;
                continue;
            }
            const QVariant& v = r.values[i];
            const QVariant& o = m_orig.value(i);
            if (isNull(v) == isNull(o) && (isNull(v) || v == o))
                continue;
            const QString p = QStringLiteral("vlm_v%1").arg(sets.size());
            sets << q(col) + QStringLiteral(" = :") + p;
            params.insert(p, toDb(d, f, v));
        }
        if (sets.isEmpty())
            return;
        for (size_t j = 0; j < keyIdx().size(); ++j) {
            const DatasetField& f = field(keyIdx()[j]);
            const QString p = QStringLiteral("vlm_k%1").arg(j);
            where << q(tableColumn(f).isEmpty() ? f.name() : tableColumn(f)) + QStringLiteral(" = :") + p;
            params.insert(p, toDb(d, f, m_orig.value(keyIdx()[j])));
        }
        sql = QStringLiteral("UPDATE ") + q(table) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
              QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) + QStringLiteral(" RETURNING *");
    }
    QSqlQuery qy(c.database());
    prepareAndBind(qy, sql, params);
    execOrThrow(qy, sql);
    if (qy.next())
        mergeReturned(qy, r.values);
    else if (!inserting) {
        qy.finish();
        throw VlmError(QStringLiteral("Запись не найдена: её удалил или изменил другой пользователь"));
    }
    qy.finish();
    if (!allInTable) {
        const QVector<QVariant> fresh = reReadByKey(keyValues(r.values));
        for (int i = 0; i < std::min(int(fresh.size()), m_dataFieldCount); ++i)
            r.values[i] = fresh[i];
    }
}

void Dataset::mergeReturned(QSqlQuery& query, QVector<QVariant>& values) {
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i) {
        DatasetField* f = findField(rec.fieldName(i));
        if (!f || f->kind() != FieldKind::Data)
            continue;
        QVariant v = query.value(i);
        if (isDateType(f->dataType()) && !isNull(v))
            v = SqlDialect::dateFromDb(v);
        try {
            values[f->index()] = f->normalize(v);
        } catch (const VlmError&) {
            values[f->index()] = v;
        }
    }
}

void Dataset::cancel() {
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    fire(BeforeCancel);
    if (m_state == State::Insert) {
        const int pos = m_cur;
        m_state = State::Browse;
        removeRowAt(pos);
        int back = -1;
        for (int i = 0; m_beforeInsert && i < visCount(); ++i)
            if (m_rows[size_t(rowIndexOf(i))].id == m_beforeInsert) {
                back = i;
                break;
            }
        m_cur = back >= 0 ? back : std::min(pos, visCount() - 1);
        m_eof = m_bof = m_cur < 0;
    } else {
        Row& r = m_rows[size_t(rowIndexOf(m_cur))];
        r.values = m_orig;
        m_state = State::Browse;
        if (!m_disableCount)
            emit rowChanged(m_cur);
    }
    m_orig.clear();
    m_assigned.clear();
    m_modified = false;
    emitState();
    emitCurrent();
    notifyDetails();
    fire(AfterCancel);
}

void Dataset::deleteRecord() {
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw VlmError(QStringLiteral("Операция не применима к пустому набору данных"));
    checkCanModify();
    fire(BeforeDelete);
    fire(BeforeScroll);
    ensureLoaded(rowIndexOf(m_cur));
    Row& r = m_rows[size_t(rowIndexOf(m_cur))];
    const QVariantList key = keyValues(m_state == State::Edit ? m_orig : r.values);
    DbConnection& c = conn();
    QStringList where;
    QHash<QString, QVariant> params;
    for (size_t j = 0; j < keyIdx().size(); ++j) {
        const DatasetField& f = field(keyIdx()[j]);
        const QString p = QStringLiteral("vlm_k%1").arg(j);
        where << q(f.name()) + QStringLiteral(" = :") + p;
        params.insert(p, toDb(c.dialect(), f, key.value(int(j))));
    }
    const QString sql = QStringLiteral("DELETE FROM ") + q(updateTable()) + QStringLiteral(" WHERE ") +
                        where.join(QStringLiteral(" AND "));
    {
        QSqlQuery qy(c.database());
        prepareAndBind(qy, sql, params);
        execOrThrow(qy, sql);
    }
    const bool fromServer = r.fromServer;
    const int pos = m_cur;
    m_state = State::Browse;
    m_orig.clear();
    m_assigned.clear();
    m_modified = false;
    removeRowAt(pos);
    if (fromServer && m_paged && m_serverOffset > 0)
        --m_serverOffset;
    if (m_serverCount > 0)
        --m_serverCount;
    ensureVisible(pos);
    m_cur = std::min(pos, visCount() - 1);
    m_eof = m_bof = m_cur < 0;
    emitState();
    emitCurrent();
    notifyDetails();
    fire(AfterDelete);
    fire(AfterScroll);
}

// --- Filter ------------------------------------------------------------------------

void Dataset::setFilter(const QString& filter) {
    if (filter == m_filterText)
        return;
    m_filterText = filter;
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
    checkBrowseMode();
    std::unique_ptr<DatasetFilter> expr;
    if (m_filtered && !m_filterText.trimmed().isEmpty())
        expr = std::make_unique<DatasetFilter>(
            m_filterText, [this](const QString& n) -> const DatasetField* { return findField(n); },
            m_filterOptions);
    fire(BeforeScroll);
    beginReset();
    m_filterExpr = std::move(expr);
    m_filterActive = bool(m_filterExpr);
    rebuildVisible();
    m_cur = -1;
    ensureVisible(0);
    m_cur = visCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_cur < 0;
    endReset();
    emitCurrent();
    notifyDetails();
    fire(AfterScroll);
}
