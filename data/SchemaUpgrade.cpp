#include "data/SchemaUpgrade.h"

#include "data/ModuleHost.h"
#include "data/Schema.h"
#include "data/SchemaDdl.h"
#include "data/ScriptRunner.h"
#include "platform/system/AppPaths.h"
#include "platform/sql/SqlTokens.h"
#include "platform/VlmError.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The whole number written by the digits of a type text ("VarChar(250)" gives 250, "Int" 0).
int widthOf(const QString& typeText) {
    QString digits;
    for (const QChar c : typeText)
        if (c.isDigit())
            digits += c;
    return digits.isEmpty() ? 0 : digits.toInt();
}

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
    QSqlQuery q(m_connection.database());
    const QString text = m_connection.dialect().adaptSql(sql);
    if (!q.exec(text))
        throw VlmError(QStringLiteral("Не можливо виконати SQL запрос:\n%1\n%2").arg(sql, q.lastError().text()));
    return q.next();
}

QString SchemaUpgrade::FindUpdateScript(const QString& fileName) {
    const QStringList candidates = {fileName, QStringLiteral("Sql/") + fileName, QStringLiteral("Sql/Table/") + fileName};
    const QString found = existingOf(candidates);
    return found.isEmpty() ? AppPaths::join(AppPaths::workFolder(), candidates.last()) : found;
}

void SchemaUpgrade::RunUpdateScript(const QString& fileName) { RunSqlScript(FindUpdateScript(fileName)); }

void SchemaUpgrade::RunSqlScript(const QString& path) {
    QSqlDatabase db = m_connection.database();
    ScriptRunner(db, m_connection.dialect()).runFile(path);
}

void SchemaUpgrade::changeColumn(const QString& table, const QString& column, const QString& type, bool add) {
    SchemaDdl::ColumnSpec spec;
    QString why;
    if (!SchemaDdl::parseColumnType(type, spec, &why))
        throw VlmError(QStringLiteral("Поле %1 для базы %2: %3").arg(column, table, why));
    spec.column.name = column;
    QSqlDatabase db = m_connection.database();
    const bool owned = db.transaction();
    try {
        if (add)
            SchemaDdl::addColumn(db, m_connection.dialect(), table, spec.column);
        else
            SchemaDdl::alterColumn(db, m_connection.dialect(), table, spec.column);
    } catch (...) {
        if (owned)
            db.rollback();
        throw;
    }
    if (owned && !db.commit()) {
        const QString reason = db.lastError().text();
        db.rollback();
        throw VlmError(reason);
    }
}

void SchemaUpgrade::UpdateTableColumns(const QString& table, const QList<VlmTypes::TUpdateDb>& columns) {
    const QString bare = SqlTokens::bareName(table);
    for (const VlmTypes::TUpdateDb& entry : columns) {
        const auto c = m_connection.dialect().column(m_connection.database(), bare, entry.Column);
        if (!c) {
            ShowLoadStep(QStringLiteral("Создание поля ") + entry.Column + QStringLiteral(" для базы ") + table);
            changeColumn(bare, entry.Column, entry.SqlType, true);
            continue;
        }
        const int width = widthOf(entry.SqlType);
        if (c->dataType == QLatin1String("varchar") && width > 0 && width != c->maxLength) {
            ShowLoadStep(QStringLiteral("Изменение поля ") + entry.Column + QStringLiteral(" для базы ") + table);
            changeColumn(bare, entry.Column, entry.SqlType, false);
        }
    }
}

void SchemaUpgrade::RunVersionProbes() {
    // A row probe on a table that is not there yet: the feature is missing.
    auto rowProbe = [this](const QString& table, const QString& sql) { return TableExists(table) && SqlHasRows(sql); };
    if (!ColumnHasType(QStringLiteral("ObjShp"), QStringLiteral("Polygon"), 0, QStringLiteral("image")))
        RunUpdateScript(QStringLiteral("Update6006.Sql"));
    if (!TableExists(QStringLiteral("Building")))
        RunUpdateScript(QStringLiteral("Update6010.Sql"));
    if (!rowProbe(QStringLiteral("TypeStatus"),
                  QStringLiteral("Select ID_TypeStatus From TypeStatus Where ID_TypeStatus = 4")))
        RunUpdateScript(QStringLiteral("Update6013.Sql"));
    if (!IndexExists(QStringLiteral("Object"), QStringLiteral("SE_Object_IKN")))
        RunUpdateScript(QStringLiteral("Update6015.Sql"));
    if (!ColumnHasType(QStringLiteral("Decision"), QStringLiteral("Name"), 250, QStringLiteral("varchar")))
        RunUpdateScript(QStringLiteral("Update6017.Sql"));
    if (!IndexExists(QStringLiteral("TypeLand"), QStringLiteral("SE_TypeLandGroupe")))
        RunUpdateScript(QStringLiteral("Update6018.Sql"));
    if (!TableExists(QStringLiteral("Access")))
        RunUpdateScript(QStringLiteral("Update6019.Sql"));
    if (!rowProbe(QStringLiteral("TypeRole"), QStringLiteral("Select ID_TypeRole From TypeRole Where ID_TypeRole = 21")))
        RunUpdateScript(QStringLiteral("Update6021.Sql"));
    if (!ColumnExists(QStringLiteral("TypeLand"), QStringLiteral("ID_Type"))) {
        RunUpdateScript(QStringLiteral("Update6030a.Sql"));
        RunUpdateScript(QStringLiteral("Update6030b.Sql"));
    }
    if (!rowProbe(QStringLiteral("TypeRole"), QStringLiteral("Select ID_TypeRole From TypeRole Where ID_TypeRole = 40")))
        RunUpdateScript(QStringLiteral("Update6031.Sql"));
}

void SchemaUpgrade::CreateTableIfMissing(const QString& table) {
    if (TableExists(table))
        return;
    RunSqlScript(AppPaths::locate(QStringLiteral("Sql/") + SqlTokens::bareName(table) + QStringLiteral(".Sql")));
}

bool SchemaUpgrade::HasRegisterTables() const {
    for (const QString& name : m_connection.dialect().tableNames(m_connection.database()))
        if (Schema::table(name))
            return true;
    return false;
}

void SchemaUpgrade::CreateWholeSchema() {
    QSqlDatabase db = m_connection.database();
    const SqlDialect& d = m_connection.dialect();
    const SchemaDdl::Options options = SchemaDdl::prepareDatabase(db, d);
    ScriptRunner runner(db, d);
    const bool owned = db.transaction();
    try {
        for (const Schema::Table& t : Schema::tables()) {
            if (d.tableExists(db, t.name))
                continue;
            const QString script = existingOf({QStringLiteral("Sql/") + t.name + QStringLiteral(".Sql"),
                                               QStringLiteral("Sql/Table/") + t.name + QStringLiteral(".Sql")});
            if (!script.isEmpty())
                runner.runFile(script, false);
            else
                SchemaDdl::exec(db, SchemaDdl::createTable(t, d, options));
        }
    } catch (...) {
        if (owned)
            db.rollback();
        throw;
    }
    if (owned && !db.commit()) {
        const QString reason = db.lastError().text();
        db.rollback();
        throw VlmError(reason);
    }
    RunVersionProbes();
}
