#include "platform/sql/PgDriver.h"
#include "platform/sql/LockWait.h"
#include "platform/sql/SqlDialect.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <mutex>
#include <poll.h>
#include <thread>
#include <utility>
#include <vector>

Q_DECLARE_OPAQUE_POINTER(PGconn*)
Q_DECLARE_METATYPE(PGconn*)
Q_DECLARE_OPAQUE_POINTER(PGresult*)
Q_DECLARE_METATYPE(PGresult*)

namespace {

// Type numbers of the server's built-in types.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kRegproc = 24,
    kXid = 28,
    kCid = 29,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kTimeTz = 1266,
    kBit = 1560,
    kVarbit = 1562,
    kNumeric = 1700,
};
// The length word in front of a variable-length value, counted in a type modifier.
constexpr int kVarHeader = 4;

QMetaType metaTypeOf(Oid type) {
    switch (type) {
    case kBool:
        return QMetaType(QMetaType::Bool);
    case kInt8:
        return QMetaType(QMetaType::LongLong);
    case kInt2:
    case kInt4:
    case kRegproc:
    case kXid:
    case kCid:
        return QMetaType(QMetaType::Int);
    case kNumeric:
    case kFloat4:
    case kFloat8:
        return QMetaType(QMetaType::Double);
    case kDate:
        return QMetaType(QMetaType::QDate);
    case kTime:
    case kTimeTz:
        return QMetaType(QMetaType::QTime);
    case kTimestamp:
    case kTimestampTz:
        return QMetaType(QMetaType::QDateTime);
    case kBytea:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

QSqlError makeError(PGconn* conn, const PGresult* res, const QString& what, QSqlError::ErrorType type) {
    QString message = QString::fromUtf8(conn ? PQerrorMessage(conn) : "");
    QString code;
    if (res) {
        if (message.isEmpty())
            message = QString::fromUtf8(PQresultErrorMessage(res));
        code = QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE));
        message += QLatin1Char('(') + code + QLatin1Char(')');
    }
    // A statement that found the session gone: every one after it fails too.
    if (conn && PQstatus(conn) == CONNECTION_BAD)
        type = QSqlError::ConnectionError;
    return QSqlError(QStringLiteral("QPSQL: ") + what, message, type, code);
}

// A bound value that travels as SQL NULL.
bool isNullValue(const QVariant& v) {
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QUuid:
        return v.toUuid().isNull();
    default:
        return false;
    }
}

QString offsetText(int seconds) {
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    seconds = std::abs(seconds);
    return sign + QStringLiteral("%1:%2")
                      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

// A value in the server's text input form. A date and time goes as the
// workstation's wall-clock time with its offset: a timestamp column takes
// the wall-clock time, a timestamptz column the moment.
QByteArray inputText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return QByteArrayLiteral("NaN");
        if (std::isinf(d))
            return d < 0 ? QByteArrayLiteral("-Infinity") : QByteArrayLiteral("Infinity");
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
        return QByteArrayLiteral("\\x") + v.toByteArray().toHex();
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime: {
        const QDateTime local = v.toDateTime().toLocalTime();
        return (local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + offsetText(local.offsetFromUtc()))
            .toLatin1();
    }
    default:
        return v.toString().toUtf8();
    }
}

// The notices of the server (a dropped object that did not exist, say) are
// not the program's messages.
void quietNotice(void*, const char*) {}

QString quoted(QString value) {
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

class PgResult : public QSqlResult {
public:
    explicit PgResult(const PgDriver* driver) : QSqlResult(driver) {}
    ~PgResult() override { clearResult(); }

    QVariant handle() const override { return QVariant::fromValue(m_res); }

protected:
    bool reset(const QString& sql) override {
        clearResult();
        PGconn* conn = connection();
        if (!conn)
            return false;
        const QByteArray text = sql.toUtf8();
        const auto* d = static_cast<const PgDriver*>(driver());
        d->noteStatement(text.constData());
        QSqlError stopped;
        PGresult* res = d->exchange(
            text, [&](PGconn* c) { return PQsendQuery(c, text.constData()); }, &stopped);
        if (!res && stopped.isValid()) {
            setLastError(stopped);
            return false;
        }
        return take(res, false);
    }

    bool prepare(const QString& sql) override {
        clearResult();
        m_prepared = PgDriver::numberedPlaceholders(sql).toUtf8();
        static_cast<const PgDriver*>(driver())->noteStatement(m_prepared.constData());
        return true;
    }

    bool exec() override {
        clearResult();
        PGconn* conn = connection();
        if (!conn)
            return false;
        const QList<QVariant>& values = boundValues();
        std::vector<QByteArray> texts(size_t(values.size()));
        std::vector<const char*> pointers(size_t(values.size()), nullptr);
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (isNullValue(values[i]))
                continue;
            texts[size_t(i)] = inputText(values[i]);
            pointers[size_t(i)] = texts[size_t(i)].constData();
        }
        QSqlError stopped;
        PGresult* res = static_cast<const PgDriver*>(driver())->exchange(
            m_prepared,
            [&](PGconn* c) {
                return PQsendQueryParams(c, m_prepared.constData(), int(values.size()), nullptr,
                                         pointers.data(), nullptr, nullptr, 0);
            },
            &stopped);
        if (!res && stopped.isValid()) {
            setLastError(stopped);
            return false;
        }
        return take(res, true);
    }

    bool fetch(int i) override {
        if (!isActive() || i < 0 || i >= rows())
            return false;
        if (isForwardOnly() && i < at())
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(rows() - 1); }
    bool fetchNext() override {
        if (at() == QSql::AfterLastRow)
            return false;
        return fetch(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
    }

    QVariant data(int field) override {
        if (!m_res || field < 0 || field >= PQnfields(m_res) || at() < 0 || at() >= rows())
            return QVariant();
        const Oid type = PQftype(m_res, field);
        const QMetaType meta = metaTypeOf(type);
        if (PQgetisnull(m_res, at(), field))
            return QVariant(meta, nullptr);
        const char* text = PQgetvalue(m_res, at(), field);
        const int length = PQgetlength(m_res, at(), field);
        switch (meta.id()) {
        case QMetaType::Bool:
            return QVariant(text[0] == 't');
        case QMetaType::Int:
            return QVariant(std::atoi(text));
        case QMetaType::LongLong:
            // As Qt's own driver gives them: unsigned when not negative.
            if (text[0] == '-')
                return QVariant(QByteArray::fromRawData(text, length).toLongLong());
            return QVariant(QByteArray::fromRawData(text, length).toULongLong());
        case QMetaType::Double:
            return number(type, text, length);
        case QMetaType::QDate:
            return QVariant(QDate::fromString(QLatin1String(text, length), Qt::ISODate));
        case QMetaType::QTime:
            return QVariant(QTime::fromString(QLatin1String(text, length), Qt::ISODate));
        case QMetaType::QDateTime: {
            const QDateTime d = QDateTime::fromString(QLatin1String(text, length), Qt::ISODate);
            // A wall time the local zone skips is read as the dialect reads it.
            return QVariant(d.isValid() ? d.toLocalTime()
                                        : SqlDialect::dateFromDb(QString::fromLatin1(text, length)));
        }
        case QMetaType::QByteArray: {
            size_t size = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            QByteArray r(reinterpret_cast<const char*>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return QVariant(r);
        }
        default:
            return QVariant(QString::fromUtf8(text, length));
        }
    }

    bool isNull(int field) override {
        return !m_res || at() < 0 || at() >= rows() || PQgetisnull(m_res, at(), field);
    }

    int size() override { return m_res && isSelect() && !isForwardOnly() ? rows() : -1; }

    // A forward-only read counts no rows, as with Qt's own driver, which
    // reads those row by row.
    int numRowsAffected() override {
        if (!m_res)
            return -1;
        return isSelect() && isForwardOnly() ? 0 : QByteArray(PQcmdTuples(m_res)).toInt();
    }

    QSqlRecord record() const override {
        if (!isActive() || !isSelect() || !m_res)
            return QSqlRecord();
        if (!m_record.isEmpty() || PQnfields(m_res) == 0)
            return m_record;
        for (int i = 0; i < PQnfields(m_res); ++i) {
            const Oid type = PQftype(m_res, i);
            QSqlField f(QString::fromUtf8(PQfname(m_res, i)), metaTypeOf(type));
            int length = PQfsize(m_res, i);
            int precision = PQfmod(m_res, i);
            switch (type) {
            case kTimestamp:
            case kTimestampTz:
                precision = 3;
                break;
            case kNumeric:
                if (precision != -1) {
                    length = precision >> 16;
                    precision = (precision - kVarHeader) & 0xffff;
                }
                break;
            case kBit:
            case kVarbit:
                length = precision;
                precision = -1;
                break;
            default:
                // varchar(n), char(n): the modifier holds n plus the length word.
                if (length == -1 && precision >= kVarHeader) {
                    length = precision - kVarHeader;
                    precision = -1;
                }
            }
            f.setLength(length);
            f.setPrecision(precision);
            m_record.append(f);
        }
        return m_record;
    }

    QVariant lastInsertId() const override {
        if (!m_res || !isActive())
            return QVariant();
        const Oid id = PQoidValue(m_res);
        return id == InvalidOid ? QVariant() : QVariant(id);
    }

    void detachFromResultSet() override { clearResult(); }

private:
    PGconn* connection() {
        const auto* d = static_cast<const PgDriver*>(driver());
        if (!d || !d->isOpen() || !d->connection()) {
            setLastError(QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                                   QStringLiteral("Driver not loaded"), QSqlError::ConnectionError));
            return nullptr;
        }
        return d->connection();
    }

    int rows() const { return m_res ? PQntuples(m_res) : 0; }

    // Takes the result of a statement; `prepared`: one with bound values.
    bool take(PGresult* res, bool prepared) {
        m_res = res;
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            setSelect(status == PGRES_TUPLES_OK);
            setActive(true);
            return true;
        }
        // A statement the server cannot make sense of (its syntax, names,
        // rights or the types of its values; SQLSTATE class 42) fails where
        // Qt's driver prepared it, the rest as it runs: the texts tell which.
        const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        const bool unprepared = prepared && state && qstrncmp(state, "42", 2) == 0;
        setLastError(makeError(static_cast<const PgDriver*>(driver())->connection(), res,
                               unprepared ? QStringLiteral("Unable to prepare statement")
                                          : QStringLiteral("Unable to create query"),
                               QSqlError::StatementError));
        clearResult();
        return false;
    }

    void clearResult() {
        if (m_res)
            PQclear(m_res);
        m_res = nullptr;
        m_record.clear();
        setAt(QSql::BeforeFirstRow);
        setSelect(false);
        setActive(false);
    }

    QVariant number(Oid type, const char* text, int length) const {
        if (type == kNumeric && numericalPrecisionPolicy() == QSql::HighPrecision)
            return QVariant(QString::fromLatin1(text, length));
        bool ok = false;
        double d = QByteArray::fromRawData(text, length).toDouble(&ok);
        if (!ok) {
            if (qstricmp(text, "NaN") == 0)
                d = std::numeric_limits<double>::quiet_NaN();
            else if (qstricmp(text, "Infinity") == 0)
                d = std::numeric_limits<double>::infinity();
            else if (qstricmp(text, "-Infinity") == 0)
                d = -std::numeric_limits<double>::infinity();
            else
                return QVariant();
        }
        if (type == kNumeric) {
            if (numericalPrecisionPolicy() == QSql::LowPrecisionInt64)
                return QVariant(qlonglong(d));
            if (numericalPrecisionPolicy() == QSql::LowPrecisionInt32)
                return QVariant(int(d));
        }
        return QVariant(d);
    }

    PGresult* m_res = nullptr;
    QByteArray m_prepared;
    mutable QSqlRecord m_record;
};

} // namespace

PgDriver::PgDriver(QObject* parent) : QSqlDriver(parent) {}

namespace {
std::atomic<quint64> definitions{1};

bool nameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '"' || (static_cast<unsigned char>(c) & 0x80);
}

bool wordAt(const char* s, const char* word) {
    for (; *word; ++s, ++word)
        if ((*s >= 'A' && *s <= 'Z' ? *s + ('a' - 'A') : *s) != *word)
            return false;
    return !nameChar(*s);
}

const char* skipSpace(const char* s) {
    while (*s == ' ' || *s == '\n' || *s == '\t' || *s == '\r')
        ++s;
    return s;
}

enum class TransactionEnd { None, Commit, Rollback };

// How the statement ends the open transaction: COMMIT or END, ROLLBACK or
// ABORT. A rollback to a savepoint ends nothing, nor does the commit or
// rollback of a prepared transaction (which runs outside one).
TransactionEnd transactionEnd(const char* sql) {
    const char* p = skipSpace(sql);
    const auto next = [&p](const char* word) {
        if (!wordAt(p, word))
            return false;
        p = skipSpace(p + std::strlen(word));
        return true;
    };
    if (next("commit") || next("end"))
        return next("prepared") ? TransactionEnd::None : TransactionEnd::Commit;
    if (next("abort"))
        return TransactionEnd::Rollback;
    if (!next("rollback") || next("prepared"))
        return TransactionEnd::None;
    if (!next("work"))
        next("transaction");
    return next("to") ? TransactionEnd::None : TransactionEnd::Rollback;
}

} // namespace

quint64 PgDriver::definitionsGeneration() {
    return definitions.load();
}

// A word such as CREATE anywhere in the text counts, in a quoted text too:
// a statement counted that changed nothing only costs one more read. Rights
// and roles count too, since the reads show what the login may see, and so
// does the search path, which names the tables' schema. A rollback undoes
// what its transaction changed, and a commit of a failed transaction is a
// rollback, so the end of a transaction counts when a counted statement ran
// inside it; the end forgets it.
void PgDriver::noteStatement(const char* sql) const {
    static const char* const words[] = {"create", "alter",         "drop",        "grant",
                                        "revoke", "authorization", "search_path", "role"};
    bool rollback = false;
    bool changes = false;
    for (const char* p = sql; *p; ++p) {
        if (p != sql && nameChar(p[-1]))
            continue;
        if (wordAt(p, "rollback"))
            rollback = true;
        else if (!changes)
            for (const char* word : words)
                if (wordAt(p, word)) {
                    changes = true;
                    break;
                }
    }
    // Outside a transaction a change is already kept; counting it as inside
    // one costs at most one more read after the next rollback.
    if (changes) {
        ++definitions;
        m_changedInTransaction = true;
    }
    // A COMMIT of a transaction that failed ends it as a rollback, so any
    // end of one that changed a definition counts.
    const bool ends = transactionEnd(sql) != TransactionEnd::None;
    if ((rollback || ends) && m_changedInTransaction)
        ++definitions;
    if (ends)
        m_changedInTransaction = false;
}

std::shared_ptr<const PgDriver::CatalogRows> PgDriver::keptCatalog(const QString& key) const {
    if (m_catalogGeneration != definitions.load()) {
        m_catalog.clear();
        return nullptr;
    }
    return m_catalog.value(key);
}

void PgDriver::keepCatalog(const QString& key, CatalogRows rows, quint64 generation) const {
    if (m_catalogGeneration != generation)
        m_catalog.clear();
    m_catalogGeneration = generation;
    m_catalog.insert(key, std::make_shared<const CatalogRows>(std::move(rows)));
}

PgDriver::~PgDriver() {
    close();
}

QString PgDriver::registeredName() {
    static const QString name = [] {
        const QString n = QStringLiteral("VLMPG");
        QSqlDatabase::registerSqlDriver(n, new QSqlDriverCreator<PgDriver>);
        return n;
    }();
    return name;
}

namespace {
QByteArray connectionInfo(const QString& db, const QString& user, const QString& password,
                          const QString& host, int port, const QString& connectOptions) {
    QStringList info;
    if (!host.isEmpty())
        info << QStringLiteral("host=") + quoted(host);
    if (!db.isEmpty())
        info << QStringLiteral("dbname=") + quoted(db);
    if (!user.isEmpty())
        info << QStringLiteral("user=") + quoted(user);
    if (!password.isEmpty())
        info << QStringLiteral("password=") + quoted(password);
    if (port != -1)
        info << QStringLiteral("port=") + quoted(QString::number(port));
    // The text travels as UTF-8 both ways, named with the other settings of
    // the session's start rather than in a statement after it.
    info << QStringLiteral("client_encoding=UTF8");
    if (!connectOptions.isEmpty())
        info << QString(connectOptions).replace(QLatin1Char(';'), QLatin1Char(' '));
    return info.join(QLatin1Char(' ')).toUtf8();
}

// A session made ready for a later open() of the same connection text.
struct ReadySession {
    QByteArray info;
    QString database;
    PGconn* conn = nullptr;
};
QMutex readyMutex;
std::vector<ReadySession>& readySessions() {
    static std::vector<ReadySession> sessions;
    return sessions;
}

PGconn* takeReady(const QByteArray& info) {
    QMutexLocker lock(&readyMutex);
    auto& all = readySessions();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->info == info) {
            PGconn* conn = it->conn;
            all.erase(it);
            return conn;
        }
    return nullptr;
}
} // namespace

void PgDriver::openAhead(const QString& db, const QString& user, const QString& password, const QString& host,
                         int port, const QString& connectOptions) {
    const QByteArray info = connectionInfo(db, user, password, host, port, connectOptions);
    PGconn* conn = PQconnectdb(info.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        PQfinish(conn);
        return;
    }
    QMutexLocker lock(&readyMutex);
    readySessions().push_back({info, db, conn});
}

void PgDriver::closeAhead(const QString& db) {
    std::vector<PGconn*> closing;
    {
        QMutexLocker lock(&readyMutex);
        auto& all = readySessions();
        for (auto it = all.begin(); it != all.end();) {
            if (db.isNull() || it->database == db) {
                closing.push_back(it->conn);
                it = all.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (PGconn* conn : closing)
        PQfinish(conn);
}

bool PgDriver::open(const QString& db, const QString& user, const QString& password, const QString& host,
                    int port, const QString& connectOptions) {
    close();
    const QByteArray info = connectionInfo(db, user, password, host, port, connectOptions);
    m_conn = takeReady(info);
    if (m_conn && PQstatus(m_conn) != CONNECTION_OK) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    if (!m_conn)
        m_conn = PQconnectdb(info.constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        setLastError(
            makeError(m_conn, nullptr, QStringLiteral("Unable to connect"), QSqlError::ConnectionError));
        setOpenError(true);
        PQfinish(m_conn);
        m_conn = nullptr;
        return false;
    }
    PQsetNoticeProcessor(m_conn, quietNotice, nullptr);
    // Dates and times are read in the ISO form; the server reports its
    // style as the session starts, so only another style costs a statement.
    const char* style = PQparameterStatus(m_conn, "DateStyle");
    if (!style || qstrncmp(style, "ISO", 3) != 0)
        PQclear(PQexec(m_conn, "SET DATESTYLE TO 'ISO'"));
    setOpen(true);
    setOpenError(false);
    return true;
}

void PgDriver::close() {
    m_catalog.clear();
    m_pending = false;
    m_doomed = false;
    m_cancel.reset();
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    if (isOpen()) {
        setOpen(false);
        setOpenError(false);
    }
}

bool PgDriver::hasFeature(DriverFeature feature) const {
    switch (feature) {
    case Transactions:
    case QuerySize:
    case LastInsertId:
    case LowPrecisionNumbers:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
        return true;
    default:
        return false;
    }
}

QSqlResult* PgDriver::createResult() const {
    return new PgResult(this);
}

QVariant PgDriver::handle() const {
    return QVariant::fromValue(m_conn);
}

bool PgDriver::runCommand(const char* sql, const QString& failure, QSqlError::ErrorType type) {
    if (!isOpen() || !m_conn)
        return false;
    QSqlError stopped;
    PGresult* res = exchange(
        QByteArray(sql), [sql](PGconn* c) { return PQsendQuery(c, sql); }, &stopped);
    if (!res && stopped.isValid()) {
        setLastError(stopped);
        return false;
    }
    // A COMMIT of a transaction that failed ends it as ROLLBACK.
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK &&
                    !(qstrcmp(sql, "COMMIT") == 0 && qstrcmp(PQcmdStatus(res), "ROLLBACK") == 0);
    if (!ok)
        setLastError(makeError(m_conn, res, failure, type));
    PQclear(res);
    return ok;
}

// A statement that waits for the server's answer.
namespace {
std::atomic<int> answerPatience{3000};
// How often a wait that shows asks its face (which lets the window's keys in).
constexpr int kWaitSliceMs = 250;
// How long the late answer's cancel request is given to reach the server.
constexpr auto kCancelDelivery = std::chrono::seconds(5);

enum class Answer { Came, Stopped };

// Waits until a result can be read without waiting (or the session failed).
// With a wait face the face is asked once the server has been silent for
// the patience, then after each slice, and may end the wait.
Answer awaitReady(PGconn* conn) {
    QElapsedTimer clock;
    clock.start();
    struct Shown {
        LockWaitFace* face = nullptr;
        ~Shown() {
            if (face)
                face->Over();
        }
    } shown;
    for (;;) {
        const int flushed = PQflush(conn); // 1: more to send
        if (flushed < 0 || PQsocket(conn) < 0)
            return Answer::Came;
        if (flushed == 0 && (!PQconsumeInput(conn) || !PQisBusy(conn)))
            return Answer::Came;
        LockWaitFace* face = shown.face ? shown.face : LockWait::face();
        int timeout = -1;
        if (face) {
            const qint64 left = answerPatience.load() - clock.elapsed();
            timeout = shown.face ? kWaitSliceMs : int(std::max<qint64>(left, 0));
        }
        pollfd watch{PQsocket(conn), short(POLLIN | (flushed == 1 ? POLLOUT : 0)), 0};
        const int ready = ::poll(&watch, 1, timeout);
        if (ready < 0 && errno != EINTR)
            return Answer::Came; // reading the result tells what failed
        // The patience counts from the last bytes that came: a long result
        // still arriving is no silence.
        if (ready > 0 && !shown.face)
            clock.restart();
        if (ready != 0 || !face || clock.elapsed() < answerPatience.load())
            continue;
        shown.face = face;
        if (face->StopUnanswered())
            return Answer::Stopped;
    }
}

// Reads every result of what was sent, keeping the last, as PQexec does.
Answer collect(PGconn* conn, PGresult** last) {
    for (;;) {
        if (PQisBusy(conn) && awaitReady(conn) == Answer::Stopped)
            return Answer::Stopped;
        PGresult* r = PQgetResult(conn);
        if (!r)
            return Answer::Came;
        const ExecStatusType status = PQresultStatus(r);
        if (*last)
            PQclear(*last);
        *last = r;
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH ||
            PQstatus(conn) == CONNECTION_BAD)
            return Answer::Came;
    }
}

// The first word of the text, in lower case.
QByteArray firstWord(const QByteArray& sql) {
    qsizetype from = 0;
    while (from < sql.size() && std::isspace(static_cast<unsigned char>(sql[from])))
        ++from;
    qsizetype to = from;
    while (to < sql.size() && std::isalpha(static_cast<unsigned char>(sql[to])))
        ++to;
    return sql.mid(from, to - from).toLower();
}

// A statement the server may still carry out, keeping its writes, when it
// answers again after its wait was ended: a commit, and a statement outside
// a transaction that may write.
bool mayKeepWrites(const QByteArray& sql, bool inTransaction) {
    if (transactionEnd(sql.constData()) == TransactionEnd::Commit)
        return true;
    const QByteArray word = firstWord(sql);
    if (inTransaction)
        return false;
    for (const char* quiet : {"begin", "start", "select", "show", "set", "lock", "rollback", "abort"})
        if (word == quiet)
            return false;
    return true;
}

// A statement asked for while another one on the same session waits for
// the server: an ordinary failure of that statement, not a stop of the wait.
QSqlError busy() {
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"), LockWait::BusyText(),
                     QSqlError::StatementError, LockWait::BusyCode());
}

QSqlError unansweredStop(bool unsure) {
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                     unsure ? LockWait::UnansweredUnsureText() : LockWait::UnansweredStoppedText(),
                     QSqlError::StatementError, LockWait::UnansweredStopCode());
}
} // namespace

struct PgDriver::CancelRequest {
    std::mutex mutex;
    std::condition_variable done;
    bool sent = false;
};

void PgDriver::setAnswerPatience(int milliseconds) {
    answerPatience = milliseconds;
}

int PgDriver::answerPatienceMs() {
    return answerPatience.load();
}

void PgDriver::cancelRunning() const {
    PGcancel* cancel = PQgetCancel(m_conn);
    if (!cancel)
        return;
    // Sent on a thread of its own: a silent server may take its time to
    // take the request too.
    auto request = std::make_shared<CancelRequest>();
    std::thread([cancel, request] {
        char error[256] = {};
        PQcancel(cancel, error, int(sizeof error));
        PQfreeCancel(cancel);
        {
            std::lock_guard<std::mutex> lock(request->mutex);
            request->sent = true;
        }
        request->done.notify_all();
    }).detach();
    m_cancel = request;
}

bool PgDriver::settle(bool wait, QSqlError* stopped) const {
    if (!PQconsumeInput(m_conn)) {
        // The session is gone: the next statement says so.
        m_pending = false;
        return true;
    }
    if (PQisBusy(m_conn) && !wait)
        return false;
    PGresult* late = nullptr;
    const Answer answer = collect(m_conn, &late);
    PQclear(late);
    if (answer == Answer::Stopped) {
        *stopped = unansweredStop(false);
        return false;
    }
    m_pending = false;
    // The cancel request reaches the server before anything more is sent,
    // so that it cannot end the next statement instead.
    if (const std::shared_ptr<CancelRequest> request = std::exchange(m_cancel, nullptr)) {
        std::unique_lock<std::mutex> lock(request->mutex);
        request->done.wait_for(lock, kCancelDelivery, [&] { return request->sent; });
    }
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    if ((status == PQTRANS_INTRANS || status == PQTRANS_INERROR) && PQsendQuery(m_conn, "ROLLBACK")) {
        PGresult* end = nullptr;
        const Answer ended = collect(m_conn, &end);
        PQclear(end);
        if (ended == Answer::Stopped) {
            cancelRunning();
            m_pending = true;
            *stopped = unansweredStop(false);
            return false;
        }
    }
    return true;
}

PGresult* PgDriver::exchange(const QByteArray& sql, const std::function<int(PGconn*)>& send,
                             QSqlError* stopped) const {
    // A statement asked for while another one waits (by a window's timer,
    // say) does not run; the wait goes on.
    if (m_awaiting) {
        *stopped = busy();
        return nullptr;
    }
    struct Awaiting {
        bool& flag;
        explicit Awaiting(bool& f) : flag(f) { flag = true; }
        ~Awaiting() { flag = false; }
    } awaiting(m_awaiting);
    // A rollback of the whole transaction (not to a savepoint).
    const bool rollback = transactionEnd(sql.constData()) == TransactionEnd::Rollback;
    if (m_doomed) {
        if (!rollback) {
            *stopped = unansweredStop(m_doomedUnsure);
            return nullptr;
        }
        m_doomed = false;
    }
    if (m_pending && !settle(!rollback, stopped)) {
        // A rollback asked for while the answer is still to come is done
        // when it comes.
        if (rollback && !stopped->isValid())
            return PQmakeEmptyPGresult(m_conn, PGRES_COMMAND_OK);
        return nullptr;
    }
    const PGTransactionStatusType before = PQtransactionStatus(m_conn);
    if (!send(m_conn))
        return nullptr;
    PGresult* last = nullptr;
    if (collect(m_conn, &last) == Answer::Came)
        return last;
    PQclear(last);
    cancelRunning();
    m_pending = true;
    const bool inTransaction = before == PQTRANS_INTRANS || before == PQTRANS_INERROR;
    m_doomed = inTransaction;
    m_doomedUnsure = mayKeepWrites(sql, inTransaction);
    *stopped = unansweredStop(m_doomedUnsure);
    return nullptr;
}

bool PgDriver::beginTransaction() {
    return runCommand("BEGIN", QStringLiteral("Could not begin transaction"), QSqlError::TransactionError);
}

bool PgDriver::commitTransaction() {
    // The server may end the transaction as a rollback (noteStatement).
    if (m_changedInTransaction)
        ++definitions;
    m_changedInTransaction = false;
    return runCommand("COMMIT", QStringLiteral("Could not commit transaction"), QSqlError::TransactionError);
}

bool PgDriver::rollbackTransaction() {
    if (m_changedInTransaction)
        ++definitions;
    m_changedInTransaction = false;
    return runCommand("ROLLBACK", QStringLiteral("Could not rollback transaction"),
                      QSqlError::TransactionError);
}

QString PgDriver::formatValue(const QSqlField& field, bool trimStrings) const {
    const QVariant v = field.value();
    if (field.isNull() || isNullValue(v))
        return QStringLiteral("NULL");
    switch (field.metaType().id()) {
    case QMetaType::QString: {
        if (!m_conn)
            break;
        QString s = v.toString();
        if (trimStrings)
            s = s.trimmed();
        const QByteArray in = s.toUtf8();
        QByteArray out(in.size() * 2 + 1, Qt::Uninitialized);
        const size_t n = PQescapeStringConn(m_conn, out.data(), in.constData(), size_t(in.size()), nullptr);
        out.truncate(qsizetype(n));
        return QLatin1Char('\'') + QString::fromUtf8(out) + QLatin1Char('\'');
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + QString::fromLatin1(inputText(v)) + QLatin1Char('\'');
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(v.toDouble()))
            return QLatin1Char('\'') + QString::fromLatin1(inputText(v)) + QLatin1Char('\'');
        return QString::fromLatin1(inputText(v));
    default:
        break;
    }
    return QSqlDriver::formatValue(field, trimStrings);
}

QString PgDriver::escapeIdentifier(const QString& identifier, IdentifierType) const {
    if (identifier.isEmpty() || identifier.startsWith(QLatin1Char('"')) ||
        identifier.endsWith(QLatin1Char('"')))
        return identifier;
    QString r = identifier;
    r.replace(QLatin1Char('"'), QLatin1String("\"\""));
    r.replace(QLatin1Char('.'), QLatin1String("\".\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

QString PgDriver::numberedPlaceholders(const QString& sql) {
    QString r;
    r.reserve(sql.size() + 16);
    int count = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };
    while (i < n) {
        const QChar c = sql[i];
        qsizetype end = i + 1; // one past the piece starting at i
        if (c == QLatin1Char('?')) {
            r += QLatin1Char('$') + QString::number(++count);
            i = end;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // E'...' takes backslash escapes; '' is a quote in either.
            const bool escapes =
                i > 0 && (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e')) &&
                (i == 1 || !(sql[i - 2].isLetterOrNumber() || sql[i - 2] == QLatin1Char('_')));
            while (end < n) {
                if (escapes && sql[end] == QLatin1Char('\\')) {
                    end += 2;
                    continue;
                }
                if (sql[end] == QLatin1Char('\'')) {
                    if (at(end + 1) == QLatin1Char('\'')) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (c == QLatin1Char('"')) {
            while (end < n && sql[end] != QLatin1Char('"'))
                ++end;
            end = std::min(end + 1, n);
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (end < n && sql[end] != QLatin1Char('\n'))
                ++end;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            int depth = 1;
            end = i + 2;
            while (end < n && depth > 0) {
                if (sql[end] == QLatin1Char('/') && at(end + 1) == QLatin1Char('*')) {
                    ++depth;
                    end += 2;
                } else if (sql[end] == QLatin1Char('*') && at(end + 1) == QLatin1Char('/')) {
                    --depth;
                    end += 2;
                } else {
                    ++end;
                }
            }
        } else if (c == QLatin1Char('$') &&
                   !(i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_')))) {
            // $tag$ ... $tag$ (the tag may be empty); "$1" is no quote.
            qsizetype t = i + 1;
            while (t < n &&
                   (sql[t].isLetter() || sql[t] == QLatin1Char('_') || (t > i + 1 && sql[t].isDigit())))
                ++t;
            if (at(t) == QLatin1Char('$')) {
                const QString tag = sql.mid(i, t - i + 1);
                const qsizetype close = sql.indexOf(tag, t + 1);
                end = close < 0 ? n : close + tag.size();
            }
        }
        r += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return r;
}
