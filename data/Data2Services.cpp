// One-call SQL services of the connection module and the re-reading of the
// register queries.
#include "data/Data1.h"
#include "data/Data2.h"

#include "common/VlmFunctions.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/SqlRun.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

// Runs single SQL statements for the rest of the program and turns their results into a next
// number, one value or a list of strings. The statements pass through RunService, which refuses to
// work without a connection, and the single-value services then take the first column of the last
// row. A separate step re-reads the register datasets of DM1 and the streets, returning the main
// ones to the record they stood on.
QString TDM2::SqlFailureText(const QString& sql) {
    return SqlRun::failureText(sql);
}

// The connection is tested first, so that its loss is reported with the statement's text. The
// binds fill the statement's marks in order.
QSqlQuery TDM2::RunService(const QString& sql, const QVariantList& binds) {
    if (!DatabaseConnected())
        throw VlmError(SqlFailureText(sql) + QStringLiteral("\nНет соединения с базой данных"));
    return SqlRun::exec(*m_connection, sql, binds);
}

namespace {
// The first column of the last row; false without rows.
bool lastValue(QSqlQuery& query, QVariant& value) {
    // A later row replaces an earlier one: rows 3, 7, 5 give 5. A query meant to find the largest
    // number must therefore ask for MAX itself. The flag tells no rows from a Null value.
    bool any = false;
    while (query.next()) {
        value = query.value(0);
        any = true;
    }
    return any;
}

// A column value read as a whole number (a float is rounded, a text must be
// a number); Null reads as 0.
qint64 wholeNumber(const QVariant& v, bool& ok) {
    ok = true;
    if (v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        return VlmFunctions::RoundHalfEven(static_cast<long double>(v.toDouble()));
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return v.toString().trimmed().toLongLong(&ok);
    default:
        return v.toLongLong(&ok);
    }
}
} // namespace

int TDM2::GetNextInteger(const QString& sql) {
    return GetNextInteger(sql, {});
}

// The value read plus one: 41 gives 42. No rows give 1, and so does the Null that MAX returns for
// an empty table, because it reads as 0.
int TDM2::GetNextInteger(const QString& sql, const QVariantList& binds) {
    QSqlQuery query = RunService(sql, binds);
    QVariant v;
    if (!lastValue(query, v))
        return 1;
    bool ok = false;
    const qint64 n = wholeNumber(v, ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw VlmError(SqlFailureText(sql) + QStringLiteral("\n") + quotedText(v.toString()) +
                       QStringLiteral(" не является целым числом"));
    const int result = int(n) + 1;
    // Happens when the value read was -1: the statement is shown to the user and 0 is still
    // returned.
    if (result == 0)
        Prompt::error(SqlFailureText(sql));
    return result;
}

qint64 TDM2::GetNextInt64(const QString& sql) {
    return GetNextInt64(sql, {});
}

// Goes through the text and not through a floating type, so long barcodes keep all their digits.
// Leading zeros are not kept: "0012" gives 13. A text that is not a whole number throws.
qint64 TDM2::GetNextInt64(const QString& sql, const QVariantList& binds) {
    QSqlQuery query = RunService(sql, binds);
    QVariant v;
    if (!lastValue(query, v))
        return 1;
    // The value's text read as a whole number (barcodes are kept as text).
    if (v.isNull())
        return 1;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw VlmError(SqlFailureText(sql) + QStringLiteral("\n") + quotedText(v.toString()) +
                       QStringLiteral(" не является целым числом"));
    return n + 1;
}

void TDM2::GetSqlValue(const QString& sql, QVariant& value) {
    GetSqlValue(sql, {}, value);
}

void TDM2::GetSqlValue(const QString& sql, const QVariantList& binds, QVariant& value) {
    // Set before the query runs, so both a failed statement and an empty result leave 0. A Null in
    // a found row is passed on as Null.
    value = QVariant(0);
    QSqlQuery query = RunService(sql, binds);
    QVariant v;
    if (lastValue(query, v))
        value = v;
}

void TDM2::FillStringsFromSql(const QString& sql, QStringList& strings, bool clearFirst, bool closeAfter) {
    Q_UNUSED(closeAfter); // nothing stays open between calls
    // Run before anything is cleared, so a failing statement leaves the caller's strings and
    // ListIds intact.
    QSqlQuery query = RunService(sql);
    if (clearFirst)
        strings.clear();
    ListIds.clear();
    const QSqlRecord rec = query.record();
    const int columns = rec.count();
    auto isInteger = [](const QVariant& v) {
        const int id = v.metaType().id();
        return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt ||
               id == QMetaType::ULongLong || id == QMetaType::Short;
    };
    auto isFloat = [](const QVariant& v) {
        const int id = v.metaType().id();
        return id == QMetaType::Double || id == QMetaType::Float;
    };
    while (query.next()) {
        if (columns == 1) {
            const QVariant v = query.value(0);
            const QString t = v.isNull() ? QString() : v.toString();
            // A fractional number is rounded to two places; other values are trimmed, and an empty
            // one adds no string.
            if (!t.isEmpty())
                strings << (isFloat(v) ? VlmFunctions::RoundVariant(v, 2, true).toString() : t.trimmed());
        } else if (columns >= 2) {
            // The first two columns are joined with a space, so 5 and "Abc" give "5 Abc"; an empty
            // second column adds no string.
            const QString second = query.value(1).isNull() ? QString() : query.value(1).toString();
            if (!second.isEmpty())
                strings << (query.value(0).toString() + QLatin1Char(' ') + second).trimmed();
        }
        qint32 id = 0;
        if (columns == 3) {
            const QVariant third = query.value(2);
            // A Null is recognised by the column's declared type and yields 0. The id is taken
            // only from a result of exactly three columns.
            const bool integerColumn =
                isInteger(third) || (third.isNull() && (rec.field(2).metaType().id() == QMetaType::Int ||
                                                        rec.field(2).metaType().id() == QMetaType::LongLong));
            if (integerColumn)
                id = third.toInt();
        }
        ListIds << id;
    }
}

void TDM2::ReopenRegistryData() {
    if (!DM1)
        return;
    // Close and open again, back on the same record.
    auto reopen = [](Dataset* ds, const char* key) {
        if (!ds)
            return;
        const QString field = QString::fromLatin1(key);
        // The key is remembered before closing, as the current row is lost with it. It stays Null
        // for a closed or empty dataset, and then no search is made.
        QVariant current;
        if (ds->isActive() && !ds->isEmpty())
            if (const DatasetField* f = ds->findField(field))
                current = f->Value();
        ds->close();
        ds->open();
        if (!current.isNull())
            ds->locate(field, current, Dataset::LoCaseInsensitive);
    };
    auto refresh = [](Dataset* ds) {
        if (ds && ds->isActive())
            ds->refresh();
    };
    // reopen also opens a dataset that was closed, whereas refresh leaves a closed one alone.
    reopen(DM1->QbObject, "ID_OBJECT");
    refresh(DM1->QsObject);
    reopen(DM1->QbGosAkt, "ID_GOSAKT");
    reopen(DM1->QbRegCard, "ID_RegCARD");
    // Reopened without a search, so these lists lose their current record.
    for (Dataset* ds : {DM1->QbFirm, DM1->QbPeople, TbStreet}) {
        ds->close();
        ds->open();
    }
    refresh(DM1->QsPeople);
    refresh(DM1->QsFirm);
    refresh(DM1->QbDecision);
    // The card queries are read again only if they are in use.
    for (Dataset* ds : {DM1->qbCardLand, DM1->qbCardUser, DM1->qbCardDec})
        if (ds->isActive()) {
            ds->close();
            ds->open();
        }
    // Left closed here; they have to be opened again before their next use.
    DM1->QiObject->close();
    DM1->QiDecision->close();
}
