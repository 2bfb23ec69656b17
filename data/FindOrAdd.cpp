/*
 * Finds the directory row that matches an imported person or firm, or appends one. Each public
 * function normalises its texts, builds a list of keys from the most specific to the loosest and
 * leaves out keys with an empty part. findFirst runs one query per key until a row answers and
 * moves the dataset to it. Only when every key fails and a name is present does appendRow post a
 * new row.
 */
#include "data/FindOrAdd.h"

#include "data/Data1.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"

#include <QSqlQuery>
#include <utility>
#include <vector>

namespace {
using Match = std::vector<std::pair<const char*, QString>>;

// The smallest key of the rows whose columns equal the texts without regard
// to case; 0 when none.
int findKey(Dataset& ds, const char* table, const char* key, const Match& match) {
    // The search runs as a query on the dataset's own connection, so it looks at the whole table
    // whichever record is current.
    DbConnection& conn = DbConnection::required(ds.connection());
    const SqlDialect& d = conn.dialect();
    QStringList where;
    // The match must hold at least one pair; with none the WHERE clause would have no condition.
    for (const auto& m : match)
        where << d.likeCondition(d.quoteIdentifier(QString::fromLatin1(m.first)));
    // MIN yields one row even when nothing matches, and its null converts to 0. Among duplicates
    // it picks the lowest key, so repeated imports settle on the same row.
    const QString sql =
        QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3")
            .arg(d.quoteIdentifier(QString::fromLatin1(key)), d.quoteIdentifier(QString::fromLatin1(table)),
                 where.join(QStringLiteral(" AND ")));
    // The patterns are bound by position and must follow the order of the conditions above.
    QVariantList binds;
    for (const auto& m : match)
        binds << SqlDialect::likePattern(m.second, SqlDialect::Match::Exact);
    return SqlRun::firstRow(conn, sql, binds, SqlText::Ready).value(0).toInt();
}

// The keys in order; the first that finds a row makes it current.
int findFirst(Dataset& ds, const char* table, const char* key, const std::vector<Match>& keys) {
    // Opened even when the key list is empty, since both the move to a found row and a later
    // append need an active dataset.
    if (!ds.isActive())
        ds.open();
    for (const Match& m : keys) {
        const int id = findKey(ds, table, key, m);
        if (id != 0) {
            ds.locate(QString::fromLatin1(key), id);
            return id;
        }
    }
    return 0;
}

int appendRow(Dataset& ds, const char* key, const Match& values) {
    ds.append();
    try {
        // An empty text is stored as null, so missing data does not look like a value.
        for (const auto& v : values)
            ds.fieldByName(QString::fromLatin1(v.first)).setValue(v.second.isEmpty() ? QVariant() : v.second);
        ds.post();
    } catch (...) {
        // Leaves insert mode, so that a refused row does not stay pending in the shared dataset.
        ds.cancel();
        throw;
    }
    // The key is not among the values set above, so it is read from the row after the post.
    return ds.fieldByName(QString::fromLatin1(key)).AsInteger();
}
} // namespace

int FindOrAddPeople(TDM1& dm1, const QString& taxCode, const QString& koatu, const QString& family,
                    const QString& /*unused*/, const QString& passSerial, const QString& passNumber,
                    const QString& passTake) {
    const QString tax = taxCode.trimmed();
    // Cut to 10 characters before both searching and storing, so the two agree: "123456789012" is
    // looked up and saved as "1234567890".
    const QString kuatu = koatu.trimmed().left(10);
    const QString fam = family.trimmed();
    std::vector<Match> keys;
    if (!tax.isEmpty())
        keys.push_back({{"Taxcode", tax}});
    // Series and number count only together; a series alone would fit many people.
    if (!passSerial.isEmpty() && !passNumber.isEmpty())
        keys.push_back({{"Pas_Serial", passSerial}, {"Pas_Number", passNumber}});
    if (!fam.isEmpty() && !kuatu.isEmpty())
        keys.push_back({{"ID_Kuatu", kuatu}, {"Family", fam}});
    // This last key ignores the territory, so a person is added only when no row at all has the
    // family name.
    if (!fam.isEmpty())
        keys.push_back({{"Family", fam}});
    Dataset& ds = *dm1.QbPeople;
    if (const int id = findFirst(ds, "People", "ID_People", keys))
        return id;
    // A tax code or passport without a family name can find a person but never creates one.
    if (fam.isEmpty())
        return 0;
    return appendRow(ds, "ID_People",
                     {{"Taxcode", tax},
                      {"ID_Kuatu", kuatu},
                      {"Family", fam},
                      {"Pas_Serial", passSerial.trimmed()},
                      {"Pas_Number", passNumber.trimmed()},
                      {"Pas_Take", passTake.trimmed()}});
}

int FindOrAddFirm(TDM1& dm1, const QString& code, const QString& koatu, const QString& name,
                  const QString& address, const QString& phone) {
    const QString id = code.trimmed();
    const QString kuatu = koatu.trimmed().left(10);
    const QString full = name.trimmed();
    // Trimmed again because the cut can end on a space: if character 100 is a space, the short
    // name has at most 99 characters.
    const QString small = full.left(100).trimmed();
    std::vector<Match> keys;
    if (!id.isEmpty())
        keys.push_back({{"ID_Code", id}});
    if (!full.isEmpty() && !kuatu.isEmpty()) {
        keys.push_back({{"ID_Kuatu", kuatu}, {"Name_Who", full}});
        // For a name of up to 100 characters both texts are equal, but this key searches the other
        // column and so finds rows whose full name is written differently.
        keys.push_back({{"ID_Kuatu", kuatu}, {"Name_Small", small}});
    }
    if (!full.isEmpty()) {
        keys.push_back({{"Name_Who", full}});
        keys.push_back({{"Name_Small", small}});
    }
    Dataset& ds = *dm1.QbFirm;
    if (const int found = findFirst(ds, "Firm", "ID_Firm", keys))
        return found;
    if (full.isEmpty())
        return 0;
    return appendRow(ds, "ID_Firm",
                     {{"ID_Code", id},
                      {"ID_Kuatu", kuatu},
                      {"Name_Who", full},
                      {"Name_Small", small},
                      {"Address", address.trimmed()},
                      {"Phone", phone.trimmed()}});
}
