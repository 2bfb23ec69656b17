#pragma once
#include "platform/system/DbaseTable.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// The attribute table of one map layer as SQL sees it: a private in-memory
// SQLite connection holding that table alone, mirrored from the layer's
// ".dbf" under the name "<base>.Dbf". Columns are typed by their dBASE
// fields (N without decimals integer, N and F real, D date as "yyyy-MM-dd",
// L boolean, C and the rest text; a blank value is null), and each row's
// rowid is its record's position in the file, deleted records counted, so
// that an object's row keeps its number. A user's SQL reaches this table and
// nothing else: reading statements pass SqlSelectGuard, and the only
// statement that writes is an UPDATE of the table, whose changed values go
// back to the ".dbf" in one atomic rewrite.
class LayerSql {
public:
    // Loads the table file; throws VlmError naming it when it cannot be read.
    explicit LayerSql(const QString& dbfPath);
    // A table from bytes (no file behind it: nothing is ever written back).
    LayerSql(const QByteArray& bytes, const QString& name);
    ~LayerSql();
    LayerSql(const LayerSql&) = delete;
    LayerSql& operator=(const LayerSql&) = delete;

    // The sandbox of a table file, one per file for the run, reloaded when
    // the file changed since it was read.
    static std::shared_ptr<LayerSql> ForFile(const QString& dbfPath);
    // The table name of a layer's file: its name without folder, up to the
    // first ".", followed by ".Dbf".
    static QString TableNameOf(const QString& layerFileName);

    const QString& TableName() const { return m_table; }
    const QString& Path() const { return m_path; }
    const QList<DbaseField>& Fields() const { return m_fields; }
    // The dBASE field of a result column, names compared ignoring case; null when none.
    const DbaseField* FieldOf(const QString& column) const;
    // How many records the table holds, deleted ones left out.
    int RowCount() const;
    QSqlDatabase Database() const;

    // Reads the file again when its size or time moved; true when reloaded.
    bool Refresh();

    struct Rows {
        QStringList Columns;
        QVector<QVariantList> Values;
        // Per row its record's position, when the statement reads the table
        // itself row for row (a plain SELECT ... FROM the table, no join,
        // grouping or union); empty otherwise.
        QVector<qint64> RowIds;
        int Column(const QString& name) const; // ignoring case; -1 when none
    };
    // A reading statement with bound values; refused (VlmError) unless it
    // is one SELECT that only reads.
    Rows Select(const QString& sql, const QVariantList& values = {});
    // An UPDATE of the table with bound values: the changed values are
    // written to the file in one rewrite, and the table then holds what the
    // file holds. Anything else (INSERT, DELETE, DDL, a second statement) is
    // refused with a message and nothing changes; so is a value that its
    // field cannot hold. Returns the number of records changed.
    int Execute(const QString& sql, const QVariantList& values = {});
    // One value typed into a grid, by its field's type; written at once.
    void SetValue(qint64 rowId, const QString& field, const QString& text);

    // The message an INSERT, DELETE or DDL statement is refused with.
    QString RefusedMessage() const;

    enum class Mode { Internal, Reading, Updating };

private:
    static int authorize(void* data, int action, const char* a, const char* b, const char* db,
                         const char* trigger);
    void load(const DbaseEditor& table);
    void release() noexcept;
    void mirrorRow(const DbaseEditor& table, quint32 record);
    QString rowIdName() const;
    void writeBack(const QVector<qint64>& rows);

    QString m_path;
    QString m_table;
    QString m_connection;
    QList<DbaseField> m_fields;
    qint64 m_size = -1;
    QDateTime m_modified;
    Mode m_mode = Mode::Internal;
    QByteArray m_tableUtf8;
};
