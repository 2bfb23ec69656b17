#include "shell/ReportDatasets.h"

#include "common/PrecisionRounding.h"
#include "common/VlmFunctions.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetFilter.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/report/ReportDatasetSource.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/QueryTimeLimit.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/SqlSelectGuard.h"
#include "platform/system/Registry.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <climits>
#include <cmath>

namespace {
const QString kQuerySql = QStringLiteral("dm1.QuerySQL");

// A connection to the same database that cannot write: SQLite opened
// read-only; a PostgreSQL session whose transactions are read-only, each
// query run inside its own READ ONLY transaction besides. It belongs to the
// query it serves, so it lives exactly as long as the query may read from it.
class ReadOnlyCopy : public QObject {
public:
    ReadOnlyCopy(QObject* owner, const DbConnection& source) : QObject(owner), sourceKey(keyOf(source)) {
        setObjectName(QStringLiteral("vlm_report_readonly"));
        const QSqlDatabase from = source.database();
        if (source.target().kind == DbKind::SQLite) {
            connection.open(source.target(), QString(), QString());
            QSqlDatabase db = connection.database();
            db.close();
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open())
                throw VlmError(QStringLiteral("Не удалось соединиться с базой данных %1:\n%2")
                                   .arg(source.target().describe(), db.lastError().text()));
            connection.dialect().prepareConnection(db);
            run(QStringLiteral("PRAGMA query_only = ON"));
        } else {
            // The login of the working connection; its password stays in the driver's memory.
            connection.open(source.target(), from.userName(), from.password());
            run(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
            // Texts are told apart from the rest as the SQL standard writes them.
            run(QStringLiteral("SET standard_conforming_strings = on"));
        }
    }

    void run(const QString& sql) { SqlRun::exec(connection, sql, {}, SqlText::Ready); }

    bool isPostgres() const { return connection.target().kind == DbKind::PostgreSQL; }

    // The connection it copies: the same object may be opened again elsewhere.
    static QString keyOf(const DbConnection& c) {
        return c.connectionName() + QLatin1Char('|') + c.target().describe() + QLatin1Char('|') +
               c.database().userName();
    }

    DbConnection connection;
    QString sourceKey;
};

ReadOnlyCopy& readOnlyCopyFor(Dataset& query, const DbConnection& source) {
    auto* copy =
        query.findChild<ReadOnlyCopy*>(QStringLiteral("vlm_report_readonly"), Qt::FindDirectChildrenOnly);
    if (copy && (copy->sourceKey != ReadOnlyCopy::keyOf(source) || !copy->connection.isOpen())) {
        delete copy;
        copy = nullptr;
    }
    if (!copy)
        copy = new ReadOnlyCopy(&query, source);
    return *copy;
}

// Datasets on the connection module's own connection, not tables or queries
// of the working database: templates may count, move and locate them, but
// not filter them.
const char* const kConnectionDatasets[] = {
    "dm1.qbobject",   "dm1.qiobject",    "dm1.qidecision",  "dm1.qbobjshp",      "dm1.qiobjshp",
    "dm1.qipoint",    "dm1.qbgosakt",    "dm1.qbregcard",   "dm1.qbtechdoc",     "dm1.qbcertificat",
    "dm1.qblease",    "dm1.qbbookreg",   "dm1.qborder",     "dm1.qbreplication", "dm1.qbbank",
    "dm1.qsbank",     "dm1.qbado",       "dm2.tbarea",      "dm2.tbaccess",      "dm2.tbrole",
    "dm2.tbtyperole", "dm2.tbtyperight", "dm2.tbtypepoint", "dm2.qbevent",       "dm2.qbeventuser",
    "dm2.adosql",     "dm2.adoquery",
};

// A table or query of the working database that its module lets templates filter.
bool filterable(const QString& name) {
    const QString n = name.trimmed().toLower();
    for (const char* c : kConnectionDatasets)
        if (n == QLatin1String(c))
            return false;
    return DatasetRegistry::isFilterable(name);
}

// Only these module parts address datasets from templates.
bool knownModule(const QString& name) {
    const QString n = name.toLower();
    return n.startsWith(QLatin1String("dm1.")) || n.startsWith(QLatin1String("dm2.")) ||
           n.startsWith(QLatin1String("dm3."));
}
} // namespace

namespace ReportDatasets {

int QueryTimeLimitSeconds() {
    bool ok = false;
    const int seconds =
        VlmFunctions::RegReadString(RegRoot::LocalMachine, RegKeys::Product, kQueryTimeLimitName, QString())
            .trimmed()
            .toInt(&ok);
    return ok && seconds > 0 ? seconds : 60;
}

Dataset* FindDatasetByName(const QString& name) {
    return knownModule(name) ? DatasetRegistry::find(name) : nullptr;
}

bool RunReportQuery(const QString& sql) {
    Dataset* q = DatasetRegistry::find(kQuerySql);
    if (!q)
        return false;
    q->close();
    q->setFiltered(false);
    // One SELECT by the tokenizer's reading, then by the server's: the text
    // as the dataset will send it is parsed there as one statement first.
    const QString text = SqlSelectGuard::checkedText(sql);
    DbConnection* previous = &DbConnection::required(q->connection());
    ReadOnlyCopy& copy = readOnlyCopyFor(*q, *previous);
    const QString sent = SqlSelectGuard::checkedText(copy.connection.dialect().adaptSql(text));
    SqlSelectGuard::checkOnServer(copy.connection.database(), sent);

    q->setSql(text);
    q->setConnection(&copy.connection);
    // Every row is read inside the read-only transaction: nothing of the
    // statement runs again later, when the query is back on its own connection.
    q->setMaxLoadedRows(INT_MAX);
    auto restore = [&] {
        q->setMaxLoadedRows(0);
        q->setConnection(previous == DbConnection::main() ? nullptr : previous);
    };
    try {
        if (copy.isPostgres())
            copy.run(QStringLiteral("BEGIN READ ONLY"));
        {
            const QueryTimeLimit limit(copy.connection.database(), QueryTimeLimitSeconds());
            try {
                q->open();
                while (q->canFetchMore())
                    q->fetchMore();
            } catch (const VlmError&) {
                if (limit.reached())
                    throw VlmError(limit.message());
                throw;
            }
        }
        if (copy.isPostgres())
            copy.run(QStringLiteral("ROLLBACK"));
    } catch (...) {
        if (copy.isPostgres())
            QSqlQuery(copy.connection.database()).exec(QStringLiteral("ROLLBACK"));
        q->close();
        restore();
        throw;
    }
    restore();
    return q->isActive();
}

bool FilterDatasetByName(const QString& name, const QString& filter) {
    Dataset* ds = FindDatasetByName(name);
    if (!ds || !filterable(name))
        return false;
    if (filter.trimmed().isEmpty()) {
        ds->setFiltered(false);
        ds->setFilter(filter);
        return false;
    }
    // Parsed first, so that a text the parser refuses changes nothing.
    if (ds->isActive())
        DatasetFilter probe(
            filter, [ds](const QString& n) -> const DatasetField* { return ds->findField(n); },
            ds->filterOptions());
    ds->setFilter(filter);
    ds->setFiltered(true);
    return false;
}

namespace {
// The datasets a printed catalogue stands on the closing row of, with how
// many catalogues do.
QHash<const Dataset*, int>& closingRows() {
    static QHash<const Dataset*, int> rows;
    return rows;
}

// A detail of a dataset on such a closing row: the row repeats a ring's
// first point and has no rows of its own (a typed closing point has none).
bool underClosingRow(const Dataset* ds) {
    return ds && ds->master() && closingRows().value(ds->master()) > 0;
}
} // namespace

int RecordCountByName(const QString& name) {
    Dataset* ds = FindDatasetByName(name);
    return ds && !underClosingRow(ds) ? ds->recordCount() : 0;
}

bool MoveDatasetByName(const QString& name, int action) {
    Dataset* ds = FindDatasetByName(name);
    if (!ds)
        return false;
    switch (action) {
    case MoveNext:
        ds->next();
        return false;
    case MovePrior:
        ds->prior();
        return false;
    case TestEof:
        return ds->eof();
    case TestBof:
        return ds->bof();
    default:
        return false;
    }
}

bool LocateInDatasetByName(const QString& name, const QString& field, const QVariant& value) {
    Dataset* ds = FindDatasetByName(name);
    return ds && ds->locate(field, value, Dataset::LoCaseInsensitive);
}

std::optional<double> SideLength(const std::vector<SideVertex>& v, int at) {
    const int n = int(v.size());
    if (at < 0 || at >= n)
        return std::nullopt;
    // The ring holding the vertex: rings follow one another, each closed
    // where a vertex repeats the number of its first one.
    int start = 0;
    for (int i = 1; i <= at; ++i) {
        if (i == start || v[size_t(i)].Number != v[size_t(start)].Number)
            continue;
        if (i == at)
            return std::nullopt; // it closes its ring
        start = i + 1;
    }
    const auto distance = [](const SideVertex& a, const SideVertex& b) {
        return std::round(std::hypot(b.X - a.X, b.Y - a.Y) * 100) / 100;
    };
    const SideVertex& from = v[size_t(at)];
    if (at + 1 < n) {
        const SideVertex& to = v[size_t(at) + 1];
        return to.LenLine ? *to.LenLine : distance(from, to);
    }
    if (at == start)
        return std::nullopt; // a ring of one vertex
    return distance(from, v[size_t(start)]);
}

QVariant SideLengthByName(const QString& name) {
    Dataset* ds = FindDatasetByName(name);
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->recNo() <= 0 || closingRows().value(ds) > 0)
        return QVariant();
    static const QStringList fields = {QStringLiteral("Number"), QStringLiteral("X"), QStringLiteral("Y"),
                                       QStringLiteral("LenLine")};
    for (const QString& f : fields)
        if (!ds->findField(f))
            return QVariant();
    std::vector<SideVertex> vertices;
    for (const QVariantList& r : ds->rowsInOrder(fields)) {
        SideVertex s{r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toDouble(), std::nullopt};
        if (!r.value(3).isNull())
            s.LenLine = r.value(3).toDouble();
        vertices.push_back(s);
    }
    const std::optional<double> len = SideLength(vertices, ds->recNo() - 1);
    return len ? QVariant(*len) : QVariant();
}

namespace {
const QString kBoundaryPoints = QStringLiteral("dm1.TbPoint");
const QString kParcels = QStringLiteral("dm1.QbObject");

// The boundary points of the current contour as a catalogue: the dataset
// walked row by row as the registered source walks it, with the closing
// row of an open ring added after the contour's last row (only a contour's
// last ring can be left open).
class CatalogueSource : public ReportDataSource {
public:
    CatalogueSource(std::shared_ptr<ReportDataSource> rows, Dataset* ds)
        : m_rows(std::move(rows)), m_ds(ds) {}
    ~CatalogueSource() override { setClosing(false); }

    void first() override {
        setClosing(false);
        m_read = false;
        m_rows->first();
        read();
        keepRingStart();
    }
    void next() override {
        if (m_closing) {
            setClosing(false);
            m_rows->next();
            return;
        }
        read();
        if (m_open && !m_rows->eof() && at() == m_count - 1) {
            setClosing(true);
            return;
        }
        m_rows->next();
        keepRingStart();
    }
    void prior() override {
        if (m_closing) {
            setClosing(false);
            return;
        }
        read();
        if (m_open && m_rows->eof()) {
            m_rows->prior(); // back on the last row
            setClosing(true);
            return;
        }
        m_rows->prior();
    }
    bool eof() const override { return !m_closing && m_rows->eof(); }
    bool bof() const override { return !m_closing && m_rows->bof(); }
    bool hasField(const QString& name) const override { return m_rows->hasField(name); }
    QVariant fieldValue(const QString& name) const override {
        const bool length = name.compare(QLatin1String("LenLine"), Qt::CaseInsensitive) == 0;
        if (m_closing) {
            if (length)
                return m_closingLength;
            // Its own letters are none: the neighbours stand at the first row.
            if (name.compare(QLatin1String("Litera"), Qt::CaseInsensitive) == 0)
                return QString();
            const auto kept = m_ringStart.constFind(name.toLower());
            return kept != m_ringStart.constEnd() ? *kept : m_rows->fieldValue(name);
        }
        if (length && !m_rows->eof() && m_read && m_starts.contains(at()))
            return QVariant(); // a ring's first point: no side arrives at it
        return m_rows->fieldValue(name);
    }
    int recordCount() const override {
        const_cast<CatalogueSource*>(this)->read();
        return m_rows->recordCount() + (m_open ? 1 : 0);
    }
    void beginReport() override { m_rows->beginReport(); }
    void endReport() override {
        setClosing(false);
        m_rows->endReport();
    }

private:
    int at() const { return m_ds ? m_ds->recNo() - 1 : -1; }

    void setClosing(bool on) {
        if (on == m_closing)
            return;
        m_closing = on;
        if (!m_ds)
            return;
        int& count = closingRows()[m_ds];
        count += on ? 1 : -1;
        if (count <= 0)
            closingRows().remove(m_ds);
    }

    // The rings of the rows the dataset shows now: where each begins, and
    // whether the last is left open and encloses an area.
    void read() {
        if (m_read)
            return;
        m_read = true;
        m_starts.clear();
        m_open = false;
        m_count = 0;
        m_ringStart.clear();
        if (!m_ds || !m_ds->isActive() || m_ds->isEmpty())
            return;
        static const QStringList fields = {QStringLiteral("Number"), QStringLiteral("X"),
                                           QStringLiteral("Y")};
        for (const QString& f : fields)
            if (!m_ds->findField(f))
                return;
        const std::vector<QVariantList> rows = m_ds->rowsInOrder(fields);
        m_count = int(rows.size());
        if (m_count == 0)
            return;
        const auto number = [&rows](int i) { return rows[size_t(i)].value(0).toDouble(); };
        const auto x = [&rows](int i) { return rows[size_t(i)].value(1).toDouble(); };
        const auto y = [&rows](int i) { return rows[size_t(i)].value(2).toDouble(); };
        // A ring ends at the row carrying its first row's number; the row
        // after it begins the next.
        int start = 0;
        m_starts.insert(0);
        for (int i = 1; i < m_count; ++i) {
            if (i + 1 < m_count && number(i) == number(start)) {
                start = i + 1;
                m_starts.insert(start);
                ++i;
            }
        }
        m_lastStart = start;
        const int last = m_count - 1;
        if (!polygonParcel() || m_count < 3 || number(last) == number(start) ||
            (x(last) == x(start) && y(last) == y(start)))
            return;
        QList<std::pair<double, double>> places;
        for (int i = start; i < m_count && places.size() < 3; ++i)
            if (!places.contains(std::pair{x(i), y(i)}))
                places.append({x(i), y(i)});
        if (places.size() < 3)
            return;
        m_open = true;
        m_closingLength = Precision::Round2(std::hypot(x(start) - x(last), y(start) - y(last)));
    }

    // The open ring's first row, as its closing row repeats it.
    void keepRingStart() {
        if (!m_open || m_rows->eof() || at() != m_lastStart)
            return;
        m_ringStart.clear();
        for (const DatasetField* f : m_ds->fields())
            m_ringStart.insert(f->name().toLower(), f->Value());
    }

    // The current parcel's kind: 0 (or Null) a polygon, 1 a line, 2 a point.
    static bool polygonParcel() {
        const Dataset* parcels = DatasetRegistry::find(kParcels);
        if (!parcels || !parcels->isActive() || parcels->isEmpty())
            return true;
        const DatasetField* kind = parcels->findField(QStringLiteral("ID_Type"));
        return !kind || kind->Value().toInt() < 1;
    }

    std::shared_ptr<ReportDataSource> m_rows;
    QPointer<Dataset> m_ds;
    bool m_read = false;
    bool m_open = false;
    bool m_closing = false;
    int m_count = 0;
    int m_lastStart = 0;
    QSet<int> m_starts;
    QVariant m_closingLength;
    QHash<QString, QVariant> m_ringStart;
};

// A detail of the boundary points (their neighbours): no rows while the
// catalogue stands on a closing row.
class UnderCatalogueSource : public ReportDataSource {
public:
    UnderCatalogueSource(std::shared_ptr<ReportDataSource> rows, Dataset* ds)
        : m_rows(std::move(rows)), m_ds(ds) {}

    void first() override {
        if (!hidden())
            m_rows->first();
    }
    void next() override {
        if (!hidden())
            m_rows->next();
    }
    void prior() override {
        if (!hidden())
            m_rows->prior();
    }
    bool eof() const override { return hidden() || m_rows->eof(); }
    bool bof() const override { return hidden() || m_rows->bof(); }
    bool hasField(const QString& name) const override { return m_rows->hasField(name); }
    QVariant fieldValue(const QString& name) const override {
        return hidden() ? QVariant() : m_rows->fieldValue(name);
    }
    int recordCount() const override { return hidden() ? 0 : m_rows->recordCount(); }
    void beginReport() override { m_rows->beginReport(); }
    void endReport() override { m_rows->endReport(); }

private:
    bool hidden() const { return underClosingRow(m_ds); }

    std::shared_ptr<ReportDataSource> m_rows;
    QPointer<Dataset> m_ds;
};
} // namespace

std::shared_ptr<ReportDataSource> ReportSource(const QString& name) {
    std::shared_ptr<ReportDataSource> source = ReportDatasetSource::fromRegistry(name);
    auto* rows = dynamic_cast<ReportDatasetSource*>(source.get());
    Dataset* points = DatasetRegistry::find(kBoundaryPoints);
    if (!rows || !rows->dataset() || !points)
        return source;
    Dataset* ds = rows->dataset();
    if (ds == points)
        return std::make_shared<CatalogueSource>(std::move(source), ds);
    if (ds->master() == points)
        return std::make_shared<UnderCatalogueSource>(std::move(source), ds);
    return source;
}

} // namespace ReportDatasets
