/*
 * Brings a register database up to the schema the program expects, on PostgreSQL or SQLite. It
 * asks the catalogue, or a telling row, whether a table, column or index is there, and then runs
 * an update script or DDL made from the Schema lists only for what is missing. The larger jobs
 * look first, open a transaction, and look again before creating, because another program may be
 * starting on the same database. CreateWholeSchema joins these parts in one transaction, while the
 * other entry points repair one aspect each. Indexes that only speed up searches and sorts may
 * fail without stopping the rest, and a separate pair of methods gives a login the administrator's
 * role.
 */
#include "data/SchemaUpgrade.h"

#include "data/ModuleHost.h"
#include "data/RegisterNumberValue.h"
#include "data/Schema.h"
#include "data/SchemaDdl.h"
#include "data/ScriptRunner.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/SqlTokens.h"
#include "platform/sql/Transaction.h"
#include "platform/system/AppPaths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace {
// The whole number written by the digits of a type text ("VarChar(250)" gives 250, "Int" 0).
int widthOf(const QString& typeText) {
    // The digits are joined wherever they stand, so the text should hold a single number:
    // "Decimal(10,2)" would give 102. A number too large for an int comes back from toInt as 0,
    // the same answer as for no width.
    QString digits;
    for (const QChar c : typeText)
        if (c.isDigit())
            digits += c;
    return digits.isEmpty() ? 0 : digits.toInt();
}

// The advisory lock under which a PostgreSQL database gets its schema.
constexpr qint64 kSchemaLock = 0x766c6d736368; // "vlmsch"

// The order of names outweighs the order of folders: the first name is tried in the work folder
// and then in the resource folder before the second name is tried at all. For the same name the
// work folder's copy wins. An empty text means that none of them exists.
QString existingOf(const QStringList& relatives) {
    for (const QString& rel : relatives) {
        for (const QString& folder : {AppPaths::workFolder(), AppPaths::resourceFolder()}) {
            const QString p = AppPaths::join(folder, rel);
            if (QFileInfo::exists(p))
                return p;
        }
    }
    return QString();
}
} // namespace

SchemaUpgrade::SchemaUpgrade(DbConnection& connection) : m_connection(connection) {}

bool SchemaUpgrade::ColumnHasType(const QString& table, const QString& column, int width,
                                  const QString& typeName) const {
    // The width is a minimum, so a wider column passes too: 250 asked and 300 found is true. A
    // width of 0 leaves the type alone to decide. The type name is compared exactly, in the
    // spelling the dialect reports.
    const auto c = m_connection.dialect().column(m_connection.database(), table, column);
    return c && c->dataType == typeName && c->maxLength >= width;
}

bool SchemaUpgrade::ColumnExists(const QString& table, const QString& column) const {
    return m_connection.dialect().column(m_connection.database(), table, column).has_value();
}

bool SchemaUpgrade::TableExists(const QString& table) const {
    return m_connection.dialect().tableExists(m_connection.database(), table);
}

bool SchemaUpgrade::IndexExists(const QString& table, const QString& indexName) const {
    return m_connection.dialect().indexExists(m_connection.database(), table, indexName);
}

bool SchemaUpgrade::SqlHasRows(const QString& sql) const {
    // One step of the result is enough to answer, so the remaining rows are not fetched here.
    return SqlRun::exec(m_connection, sql).next();
}

QString SchemaUpgrade::FindUpdateScript(const QString& fileName) {
    const QStringList candidates = {fileName, QStringLiteral("Sql/") + fileName,
                                    QStringLiteral("Sql/Table/") + fileName};
    const QString found = existingOf(candidates);
    // When no copy exists the answer is still a full path, the last candidate in the work folder,
    // so the script runner is given a definite file name and not an empty one.
    return found.isEmpty() ? AppPaths::join(AppPaths::workFolder(), candidates.last()) : found;
}

void SchemaUpgrade::RunUpdateScript(const QString& fileName) {
    RunSqlScript(FindUpdateScript(fileName));
}

// The scripts run in the order of the list and are committed together. An exception from one of
// them leaves before the commit.
void SchemaUpgrade::RunUpdateStep(const QStringList& fileNames) {
    Transaction step(m_connection);
    for (const QString& fileName : fileNames)
        RunUpdateScript(fileName);
    step.commit();
}

void SchemaUpgrade::RunSqlScript(const QString& path) {
    QSqlDatabase db = m_connection.database();
    ScriptRunner(db, m_connection.dialect()).runFile(path);
}

void SchemaUpgrade::changeColumn(const QString& table, const QString& column, const QString& type, bool add) {
    SchemaDdl::ColumnSpec spec;
    QString why;
    // The type text is parsed before the transaction opens, so a text that cannot be read changes
    // nothing in the database.
    if (!SchemaDdl::parseColumnType(type, spec, &why))
        throw VlmError(QStringLiteral("Поле %1 для базы %2: %3").arg(column, table, why));
    // The parser fills in type, width and NOT NULL only; the name has to be set here before the
    // column goes on to the DDL.
    spec.column.name = column;
    QSqlDatabase db = m_connection.database();
    Transaction change(db);
    if (add)
        SchemaDdl::addColumn(db, m_connection.dialect(), table, spec.column);
    else
        SchemaDdl::alterColumn(db, m_connection.dialect(), table, spec.column);
    change.commit();
}

void SchemaUpgrade::UpdateTableColumns(const QString& table, const QList<VlmTypes::TUpdateDb>& columns) {
    // Catalogue lookups and DDL use the bare name, while the progress messages keep the name as
    // the caller wrote it.
    const QString bare = SqlTokens::bareName(table);
    for (const VlmTypes::TUpdateDb& entry : columns) {
        const auto c = m_connection.dialect().column(m_connection.database(), bare, entry.Column);
        // A missing column is added with its full definition, so there is no width left to compare
        // and the loop moves on.
        if (!c) {
            ShowLoadStep(QStringLiteral("Создание поля ") + entry.Column + QStringLiteral(" для базы ") +
                         table);
            changeColumn(bare, entry.Column, entry.SqlType, true);
            continue;
        }
        const int width = widthOf(entry.SqlType);
        // Only a varchar whose width differs is altered, in either direction. "VarChar(250)"
        // against a stored 100 gives 250 != 100 and a change; "Int" gives 0 and is left alone. A
        // difference in type or in NOT NULL alone is not acted on. Narrowing can be refused on
        // PostgreSQL when stored texts are longer than the new width.
        if (c->dataType == QLatin1String("varchar") && width > 0 && width != c->maxLength) {
            ShowLoadStep(QStringLiteral("Изменение поля ") + entry.Column + QStringLiteral(" для базы ") +
                         table);
            changeColumn(bare, entry.Column, entry.SqlType, false);
        }
    }
}

// No version number is stored or read: each probe looks for one trace in the database and runs its
// script when that trace is absent. A database that satisfies every probe runs no script, so the
// method can be called on each start. The probes go in rising order of script number, and a new
// one belongs at the end.
void SchemaUpgrade::RunVersionProbes() {
    // A row probe on a table that is not there yet: the feature is missing.
    auto rowProbe = [this](const QString& table, const QString& sql) {
        // The table is checked first because a Select on a missing table would fail, and on
        // PostgreSQL a failed statement also blocks the rest of the surrounding transaction, such
        // as the one CreateWholeSchema holds.
        return TableExists(table) && SqlHasRows(sql);
    };
    if (!ColumnHasType(QStringLiteral("ObjShp"), QStringLiteral("Polygon"), 0, QStringLiteral("image")))
        RunUpdateScript(QStringLiteral("Update6006.Sql"));
    if (!TableExists(QStringLiteral("Building")))
        RunUpdateScript(QStringLiteral("Update6010.Sql"));
    if (!rowProbe(QStringLiteral("TypeStatus"),
                  QStringLiteral("Select ID_TypeStatus From TypeStatus Where ID_TypeStatus = 4")))
        RunUpdateScript(QStringLiteral("Update6013.Sql"));
    if (!IndexExists(QStringLiteral("Object"), QStringLiteral("SE_Object_IKN")))
        RunUpdateScript(QStringLiteral("Update6015.Sql"));
    // A Name of 100 characters fails the test 100 >= 250 and brings the script in; one of 250 or
    // more is left as it is.
    if (!ColumnHasType(QStringLiteral("Decision"), QStringLiteral("Name"), 250, QStringLiteral("varchar")))
        RunUpdateScript(QStringLiteral("Update6017.Sql"));
    if (!IndexExists(QStringLiteral("TypeLand"), QStringLiteral("SE_TypeLandGroupe")))
        RunUpdateScript(QStringLiteral("Update6018.Sql"));
    if (!TableExists(QStringLiteral("Access")))
        RunUpdateScript(QStringLiteral("Update6019.Sql"));
    if (!rowProbe(QStringLiteral("TypeRole"),
                  QStringLiteral("Select ID_TypeRole From TypeRole Where ID_TypeRole = 21")))
        RunUpdateScript(QStringLiteral("Update6021.Sql"));
    // One step, both scripts: the column is never left without its values.
    if (!ColumnExists(QStringLiteral("TypeLand"), QStringLiteral("ID_Type")))
        RunUpdateStep({QStringLiteral("Update6030a.Sql"), QStringLiteral("Update6030b.Sql")});
    if (!rowProbe(QStringLiteral("TypeRole"),
                  QStringLiteral("Select ID_TypeRole From TypeRole Where ID_TypeRole = 40")))
        RunUpdateScript(QStringLiteral("Update6031.Sql"));
}

// Call this inside an open transaction: PostgreSQL frees this kind of lock when the transaction
// ends, so outside one it would be gone as soon as the statement finished. Taking it again in the
// same session succeeds at once, which lets a method that locks be called from another that
// already has. On SQLite it does nothing.
void SchemaUpgrade::lockSchema() {
    QSqlDatabase db = m_connection.database();
    if (m_connection.dialect().kind() == DbKind::PostgreSQL)
        SchemaDdl::exec(db, {QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLock)});
}

void SchemaUpgrade::CreateMissingGeneralTables() {
    // RoleLnk's script seeds Access and Role from TypeRole: it comes after them.
    static const char* const tables[] = {"TypeStatus", "TypeState", "TypeWork", "TypeBlank",
                                         "TypeVisit",  "TypeRole",  "Access",   "Role",
                                         "RoleLnk",    "EventUser", "EventEdit"};
    bool missing = false;
    // A first look without the lock, so that a database with all of these tables returns without
    // opening a transaction or waiting for another program.
    for (const char* table : tables)
        missing = missing || !TableExists(QString::fromLatin1(table));
    if (!missing)
        return;
    Transaction creation(m_connection);
    lockSchema();
    // CreateTableIfMissing tests each table again, now under the lock, so tables made by another
    // program in the meantime are passed over. The order of the list is the order of creation.
    for (const char* table : tables)
        CreateTableIfMissing(QString::fromLatin1(table));
    creation.commit();
}

namespace {

// Back ends may return names in another case than the register's, so sets are kept in lower case.
// Whatever is looked up in them must be lowered as well.
QSet<QString> lowerNames(const QStringList& names) {
    QSet<QString> r;
    for (const QString& n : names)
        r.insert(n.toLower());
    return r;
}

} // namespace

namespace {
// An index that only speeds things up, made in a transaction of its own: one
// the database refuses is reported and left out.
bool makeOptionalIndex(DbConnection& connection, const QStringList& statements) {
    // The statements stand or fall together: a text index takes several, and the rollback keeps a
    // partly made one from staying behind. Only VlmError is handled here; other exceptions pass to
    // the caller.
    Transaction one(connection);
    try {
        QSqlDatabase db = connection.database();
        SchemaDdl::exec(db, statements);
        one.commit();
        return true;
    } catch (const VlmError& e) {
        one.rollback();
        ShowLoadStep(QStringLiteral("Индекс не создан: ") + e.message());
        return false;
    }
}
} // namespace

QSet<QString> SchemaUpgrade::IndexNames() const {
    // PostgreSQL lists plain and partitioned indexes ('i' and 'I') of the current schema; SQLite
    // lists the indexes in its master table. Both are lowered before they are returned, ready for
    // comparison with lowered register names.
    QSqlQuery q = SqlRun::exec(
        m_connection,
        m_connection.dialect().kind() == DbKind::PostgreSQL
            // The names pg_indexes shows for the schema, read from pg_class
            // alone: a new session reads fewer catalogs.
            ? QStringLiteral("SELECT c.relname FROM pg_class c WHERE c.relkind IN ('i', 'I') AND "
                             "c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = "
                             "current_schema())")
            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"),
        {}, SqlText::Ready);
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return lowerNames(r);
}

// Answers how many indexes were made, counting the ordinary, the text and the value ones together.
// Unlike the other two kinds, an ordinary index that the database refuses ends the call with an
// exception.
int SchemaUpgrade::CreateMissingIndexes() {
    QSqlDatabase db = m_connection.database();
    const SqlDialect& d = m_connection.dialect();
    auto indexNames = [this] { return IndexNames(); };
    auto missingOf = [&](const QSet<QString>& have, const QSet<QString>& tablesHad) {
        QList<QPair<const Schema::Table*, const Schema::Index*>> r;
        for (const Schema::Table& t : Schema::tables()) {
            // Tables marked implied and tables the database does not hold are passed over; this
            // method adds indexes and creates no tables.
            if (t.implied || !tablesHad.contains(t.name.toLower()))
                continue;
            for (const Schema::Index& ix : t.indexes)
                if (!have.contains(ix.name.toLower()))
                    r.append({&t, &ix});
        }
        return r;
    };
    const QSet<QString> tablesHad = lowerNames(d.tableNames(db));
    // With every ordinary index in place, neither the transaction nor the lock of this method is
    // needed, and only the two optional kinds remain to be checked.
    if (missingOf(indexNames(), tablesHad).isEmpty())
        return CreateMissingTextIndexes() + CreateMissingValueIndexes();

    Transaction creation(m_connection);
    lockSchema();
    int made = 0;
    // Read again under the lock: another program may have made them meanwhile.
    for (const auto& [table, index] : missingOf(indexNames(), tablesHad)) {
        // An older table may lack a column the index names. CREATE INDEX would then fail and end
        // the whole batch, so the index is skipped and the others go on.
        QSet<QString> columns;
        for (const CatalogColumn& c : d.columns(db, table->name))
            columns.insert(c.name.toLower());
        bool complete = true;
        for (const QString& c : index->columns)
            complete = complete && columns.contains(c.toLower());
        if (!complete)
            continue;
        ShowLoadStep(QStringLiteral("Создание индекса ") + index->name);
        SchemaDdl::exec(db, {SchemaDdl::createIndex(*table, *index, d)});
        ++made;
    }
    creation.commit();
    // The optional indexes come after the commit, so trouble with them cannot undo the ordinary
    // ones just made.
    return made + CreateMissingTextIndexes() + CreateMissingValueIndexes();
}

// On SQLite an index is whole only with its full-text table and all three triggers, a count of 1 +
// 3 = 4. If one trigger is lost the count is 3 and the index is made anew, since searches would
// otherwise miss later changes. A query that fails also counts as not whole. PostgreSQL needs only
// the index itself.
bool SchemaUpgrade::TextIndexWhole(const Schema::TextIndex& index) const {
    if (m_connection.dialect().kind() == DbKind::PostgreSQL)
        return m_connection.dialect().indexExists(m_connection.database(), index.table, index.name);
    const QStringList triggers = index.triggers();
    QSqlQuery q(m_connection.database());
    q.prepare(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND lower(name) = lower(?)) "
                       "OR (type = 'trigger' AND lower(tbl_name) = lower(?) "
                       "AND lower(name) IN (lower(?), lower(?), lower(?)))"));
    // The values are bound by position, so this order must follow the question marks: full-text
    // table, owning table, then the three triggers.
    for (const QString& v : {index.name, index.table, triggers[0], triggers[1], triggers[2]})
        q.addBindValue(v);
    return q.exec() && q.next() && q.value(0).toInt() == 1 + int(triggers.size());
}

int SchemaUpgrade::CreateMissingTextIndexes() {
    const SqlDialect& d = m_connection.dialect();
    QSqlDatabase db = m_connection.database();
    auto missing = [&] {
        QList<const Schema::TextIndex*> r;
        for (const Schema::TextIndex& ix : Schema::textIndexes()) {
            if (TextIndexWhole(ix))
                continue;
            QSet<QString> columns;
            for (const CatalogColumn& c : d.columns(db, ix.table))
                columns.insert(c.name.toLower());
            // Both the key and the searched column must exist. A table that is missing yields no
            // columns and is left out by the same test.
            if (columns.contains(ix.key.toLower()) && columns.contains(ix.column.toLower()))
                r.append(&ix);
        }
        return r;
    };
    if (missing().isEmpty())
        return 0;
    Transaction creation(m_connection);
    int made = 0;
    // Read again under the write lock: another program may have made them meanwhile.
    for (const Schema::TextIndex* ix : missing()) {
        ShowLoadStep(QStringLiteral("Создание индекса ") + ix->name);
        // Only a speed-up: an SQLite without full-text search or its trigram
        // tokenizer, or a PostgreSQL without pg_trgm or the right to add it,
        // leaves the searches reading every row.
        if (makeOptionalIndex(m_connection, SchemaDdl::createTextIndex(*ix, d)))
            ++made;
    }
    creation.commit();
    return made;
}

int SchemaUpgrade::CreateMissingValueIndexes() {
    const SqlDialect& d = m_connection.dialect();
    QSqlDatabase db = m_connection.database();
    auto missing = [&] {
        QList<const RegisterNumberValue::ValueIndex*> r;
        // The index names are read once for each pass, not once for each index; the second pass,
        // under the lock, reads them afresh.
        const QSet<QString> have = IndexNames();
        for (const RegisterNumberValue::ValueIndex& ix : RegisterNumberValue::ValueIndexes()) {
            if (have.contains(ix.Name.toLower()))
                continue;
            QSet<QString> columns;
            for (const CatalogColumn& c : d.columns(db, ix.Table))
                columns.insert(c.name.toLower());
            // The index needs its value column and every leading column. One that names an absent
            // column is left out before any SQL is made for it.
            bool complete = columns.contains(ix.Column.toLower());
            for (const QString& c : ix.Leading)
                complete = complete && columns.contains(c.toLower());
            if (complete)
                r.append(&ix);
        }
        return r;
    };
    if (missing().isEmpty())
        return 0;
    Transaction creation(m_connection);
    lockSchema();
    int made = 0;
    // Read again under the write lock: another program may have made them meanwhile.
    for (const RegisterNumberValue::ValueIndex* ix : missing()) {
        ShowLoadStep(QStringLiteral("Создание индекса ") + ix->Name);
        // Only a speed-up: without it the sort by number reads every row.
        if (makeOptionalIndex(m_connection, {RegisterNumberValue::CreateIndexSql(*ix, d)}))
            ++made;
    }
    creation.commit();
    return made;
}

// Acts only while Access is empty, and answers true only when it added the login. Without all four
// tables there is nowhere to put the login, its role and its rights, so the answer is false.
bool SchemaUpgrade::SeedFirstAdministrator(const QString& login) {
    for (const char* table : {"Access", "Role", "RoleLnk", "TypeRole"})
        if (!TableExists(QString::fromLatin1(table)))
            return false;
    const QString anyLogin = QStringLiteral("Select ID_Access From Access");
    // A look without the lock spares the usual case, where logins exist, a transaction. The same
    // query goes along to be asked again under the lock, so two programs starting together do not
    // both seed.
    if (SqlHasRows(anyLogin))
        return false;
    return addAdministrator(login, anyLogin, {});
}

// Other logins do not stop this one: the only bar is a row in Access with the same login. An
// existing row is left as it is, whatever role it has, and the answer is then false.
bool SchemaUpgrade::GrantCreatorAdministration(const QString& login) {
    for (const char* table : {"Access", "Role", "RoleLnk", "TypeRole"})
        if (!TableExists(QString::fromLatin1(table)))
            return false;
    return addAdministrator(login, QStringLiteral("Select ID_Access From Access Where Login = ?"), {login});
}

// The login in the role that holds the administration right (a new one with
// every right when none does), unless `existing` finds rows once the schema
// lock is held.
bool SchemaUpgrade::addAdministrator(const QString& login, const QString& existing,
                                     const QVariantList& binds) {
    QSqlDatabase db = m_connection.database();
    const SqlDialect& d = m_connection.dialect();
    Transaction seed(m_connection);
    lockSchema();
    auto run = [&](const QString& sql, const QVariantList& values) {
        return SqlRun::exec(m_connection, sql, values);
    };
    // Nothing has been written by this point, so leaving without a commit loses nothing.
    if (run(existing, binds).next())
        return false;
    // A role that already holds the administration right, else a new one with every right.
    QSqlQuery found = run(QStringLiteral("Select Min(L.ID_Role) From RoleLnk L, Role R "
                                         "Where L.ID_TypeRole = ? And R.ID_Role = L.ID_Role"),
                          {60});
    // Min gives one row even when no role matches, and its value is then null; that is why the
    // null test below decides and not next() alone. With roles 3 and 7 holding the right, 3 is
    // taken. The join with Role leaves out links whose role no longer exists.
    QVariant role = found.next() ? found.value(0) : QVariant();
    // Closes the finished Select before the inserts that follow on the same connection.
    found.finish();
    if (role.isNull()) {
        role = d.insertRow(db, QStringLiteral("Role"), {QStringLiteral("Name"), QStringLiteral("Note")},
                           {QStringLiteral("Администраторы"), QStringLiteral("Все права")},
                           QStringLiteral("ID_Role"));
        // Copies one link for each row of TypeRole, so a new role 5 and 40 rights give 40 rows.
        // TypeRole must already be filled, or the role would hold no rights.
        run(QStringLiteral("Insert Into RoleLnk (ID_Role, ID_TypeRole) Select ?, ID_TypeRole From TypeRole"),
            {role});
    }
    d.insertRow(db, QStringLiteral("Access"),
                {QStringLiteral("ID_Status"), QStringLiteral("ID_Role"), QStringLiteral("Login"),
                 QStringLiteral("Name"), QStringLiteral("DateCreate")},
                {1, role, login, QStringLiteral("Администратор"), d.dateValue(QDateTime::currentDateTime())},
                QStringLiteral("ID_Access"));
    seed.commit();
    return true;
}

// Opens no transaction of its own and takes no lock; CreateMissingGeneralTables calls it with both
// in place.
void SchemaUpgrade::CreateTableIfMissing(const QString& table) {
    if (TableExists(table))
        return;
    RunSqlScript(
        AppPaths::locate(QStringLiteral("Sql/") + SqlTokens::bareName(table) + QStringLiteral(".Sql")));
}

// One known table is enough; this does not tell whether the schema is complete.
bool SchemaUpgrade::HasRegisterTables() const {
    for (const QString& name : m_connection.dialect().tableNames(m_connection.database()))
        if (Schema::table(name))
            return true;
    return false;
}

// Creates the missing tables, applies the version scripts, fills the classifiers of a new database
// and adds the optional indexes, with one commit at the end. Existing tables are kept, so it also
// completes a partly made schema.
void SchemaUpgrade::CreateWholeSchema(Classifiers classifiers) {
    QSqlDatabase db = m_connection.database();
    const SqlDialect& d = m_connection.dialect();
    // One writer creates the schema; another program starting on the same
    // database at the same time waits here and then finds every table made
    // and every probe satisfied. SQLite: the transaction holds the write
    // lock from its start; PostgreSQL: a lock of the transaction's own.
    Transaction creation(db);
    lockSchema();
    // Decided under the lock, so that the program that waited seeds nothing.
    const bool seed = classifiers == Classifiers::Seeded && !HasRegisterTables();
    // Comes before any CREATE TABLE because the generated definitions may use the collation and
    // the identity trigger's function; the options say which of them are available.
    const SchemaDdl::Options options = SchemaDdl::prepareDatabase(db, d);
    ScriptRunner runner(db, d);
    // The register's tables read in one statement.
    QSet<QString> existing;
    for (const QString& name : d.tableNames(db))
        existing.insert(name.toLower());
    for (const Schema::Table& t : Schema::tables()) {
        if (existing.contains(t.name.toLower()))
            continue;
        // A script found on disk takes precedence over the DDL made from the Schema list, and Sql/
        // is searched before Sql/Table/. The generated form, with its secondary indexes, serves
        // tables that have no script.
        const QString script = existingOf({QStringLiteral("Sql/") + t.name + QStringLiteral(".Sql"),
                                           QStringLiteral("Sql/Table/") + t.name + QStringLiteral(".Sql")});
        if (!script.isEmpty())
            runner.runFile(script, false);
        else
            SchemaDdl::exec(db, SchemaDdl::createTable(t, d, options));
    }
    // The probes follow the tables because their scripts work on tables that must exist by then,
    // and the classifier script follows the probes.
    RunVersionProbes();
    if (seed) {
        const QString script = existingOf({QStringLiteral("Sql/Classifiers.Sql")});
        if (!script.isEmpty())
            runner.runFile(script, false);
    }
    // Made last, after the tables, version scripts and classifiers, so the columns they need are
    // there and a text index takes in the seeded rows with its first filling.
    CreateMissingTextIndexes();
    CreateMissingValueIndexes();
    creation.commit();
}
