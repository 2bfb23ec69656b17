/*
 * Finds people, firms and streets by typed key or by search text and moves the matching list
 * dataset to the record found. The typed find locates directly in the list, while Search runs its
 * own query into QbSelect and findNext carries each row's key over to the list. On SQLite a
 * "contains" search first asks a trigram index which rows can match, and its LIKE condition still
 * decides. The street settlement code is shared state: SetStreetFilter writes it, and a street
 * search reads it when it builds its SQL.
 */
#include "directories/Seek.h"

#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlDialect.h"
#include "platform/system/CodePage.h"

#include <QSet>
#include <QSqlQuery>
#include <string>

namespace Seek {

namespace {
// Kept apart from the dataset's filter text so that Search can bind it as a parameter. It is
// stored even when DM2 does not exist yet.
QString g_streetCode;

// Null while the data module does not exist; callers test for that before locating.
Dataset* listDataset(Subject subject) {
    switch (subject) {
    case Subject::People:
        return DM1 ? DM1->QbPeople : nullptr;
    case Subject::Firm:
        return DM1 ? DM1->QbFirm : nullptr;
    case Subject::Street:
        return DM2 ? DM2->TbStreet : nullptr;
    }
    return nullptr;
}

// Letters our LIKE takes for one another while the substring index, which
// knows an older Unicode, keeps these newer forms of them apart: the index
// is asked for each form.
struct OtherForms {
    char32_t letter;
    const char32_t* forms;
};
const OtherForms kOtherForms[] = {
    {U'\u0432', U"\u1C80"},       {U'\u0434', U"\u1C81"}, {U'\u043E', U"\u1C82"}, {U'\u0441', U"\u1C83"},
    {U'\u0442', U"\u1C84\u1C85"}, {U'\u044A', U"\u1C86"}, {U'\u0463', U"\u1C87"},
};

// Whether the index folds every character that our LIKE takes for this
// (folded) one as our LIKE does, the forms above aside: Latin, Cyrillic,
// the apostrophes, dashes, quotes and "№".
bool indexFolds(char32_t folded) {
    return (folded >= 0x20 && folded < 0x250) || (folded >= 0x2B0 && folded < 0x300) ||
           (folded >= 0x400 && folded < 0x528) || (folded >= 0x2000 && folded < 0x2070) || folded == 0x2116;
}

// The index's query for names containing the text: each three successive
// characters of the text, in any of their forms, occur in the name. It
// narrows the rows only; the search's own condition decides. Empty when the
// index cannot answer: a text shorter than three characters, or a character
// it might fold otherwise.
QString trigramQuery(const QString& text) {
    // One entry per code point, not per UTF-16 unit, holding the folded character first and then
    // its other forms.
    std::vector<std::u32string> forms;
    for (const char32_t c : text.toUcs4()) {
        const char32_t folded = QChar::toCaseFolded(c);
        // One character the index may fold differently drops the whole query: a trigram with it
        // could miss rows that LIKE would find.
        if (!indexFolds(folded))
            return QString();
        std::u32string alternatives(1, folded);
        for (const OtherForms& o : kOtherForms)
            if (o.letter == folded)
                alternatives += o.forms;
        forms.push_back(alternatives);
    }
    QStringList terms;
    QSet<QString> seen;
    // Written as i + 3 because size() - 3 would wrap around for a shorter text. With two
    // characters the loop does not run and the joined result is empty.
    for (size_t i = 0; i + 3 <= forms.size(); ++i) {
        QStringList alternatives;
        for (const char32_t a : forms[i])
            for (const char32_t b : forms[i + 1])
                for (const char32_t c : forms[i + 2]) {
                    // Each combination of forms is one alternative. "Дом" folds to "дом", where д
                    // and о have two forms each and м one, so its single trigram gives 2 * 2 * 1 =
                    // 4 alternatives.
                    const char32_t trigram[3] = {a, b, c};
                    QString t = QString::fromUcs4(trigram, 3);
                    // Quoted as an FTS string, so operators and punctuation in the text stay plain
                    // characters; a quote inside is doubled, a"b becoming "a""b".
                    alternatives << QLatin1Char('"') + t.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                                        QLatin1Char('"');
                }
        // The parentheses are needed because AND binds tighter than OR in the index's query
        // language.
        const QString term =
            alternatives.size() == 1
                ? alternatives.first()
                : QLatin1Char('(') + alternatives.join(QLatin1String(" OR ")) + QLatin1Char(')');
        // A repetitive text such as "аааа" yields the same trigram twice; one term is enough.
        if (!seen.contains(term)) {
            seen.insert(term);
            terms << term;
        }
    }
    return terms.join(QLatin1String(" AND "));
}

// Past this many rows holding the trigrams, reading the names in their
// order fills the list's first page sooner than fetching and sorting every
// row the index gives.
constexpr int kNarrowedRows = 1000;

// The inner LIMIT stops the count at kNarrowedRows, so a very common trigram costs no full count.
// A query that fails also answers true, which sends the caller back to the plain LIKE search.
bool manyCandidates(DbConnection& connection, const Schema::TextIndex& index, const QString& trigrams) {
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral("SELECT count(*) FROM (SELECT rowid FROM %1 WHERE %1 MATCH ? LIMIT %2)")
                  .arg(connection.dialect().quoteIdentifier(index.name))
                  .arg(kNarrowedRows));
    q.addBindValue(trigrams);
    return !q.exec() || !q.next() || q.value(0).toInt() >= kNarrowedRows;
}

// True for an empty text, which lets SetStreetFilter clear the filter. Only ASCII digits pass, so
// no apostrophe can reach the quoted filter value.
bool digitsOnly(const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

bool StartsTypedFind(QChar typed) {
    // Digits have the codes 48 to 57, below the limit of 165, and need their own test.
    if (typed >= QLatin1Char('0') && typed <= QLatin1Char('9'))
        return true;
    return CodePage::unicodeToChar(typed.unicode(), CodePage::Page::Cp1251) >= 165;
}

QString TypedFindCaption(Subject subject) {
    switch (subject) {
    case Subject::People:
        return QStringLiteral("Найти физическое лицо");
    case Subject::Firm:
        return QStringLiteral("Найти юридическое лицо");
    case Subject::Street:
        return QStringLiteral("Найти улицу(проезд)");
    }
    return QString();
}

// The typed character only chooses between code and name; it is not added to the answer. Without a
// dataset the result is empty, the same as for a record found.
QString TypedFind(Subject subject, QChar typed, const QString& answer) {
    Dataset* ds = listDataset(subject);
    if (!ds)
        return QString();
    const bool byCode = typed.isDigit();
    const QString text = byCode ? VlmFunctions::DigitsOnly(answer) : answer;
    const QString field = subject == Subject::People
                              ? (byCode ? QStringLiteral("Taxcode") : QStringLiteral("Family"))
                              : (byCode ? QStringLiteral("ID_Code") : QStringLiteral("Name_Who"));
    if (ds->locate(field, text, Dataset::LoPartialKey))
        return QString();
    // The message quotes the answer as it was entered, not the digits that were searched for.
    if (subject == Subject::People)
        return byCode ? QStringLiteral("Индивидуальный код ") + answer + QStringLiteral(" не найден в базе !")
                      : QStringLiteral("Физическое лицо ") + answer + QStringLiteral(" не найдено в базе !");
    return byCode ? QStringLiteral("Код предприятия ") + answer + QStringLiteral(" не найден в базе !")
                  : QStringLiteral("Юридическое лицо ") + answer + QStringLiteral(" не найдено в базе !");
}

// The check comes before any change, so a refused code leaves both the stored code and the list's
// filter as they were.
void SetStreetFilter(const QString& koatuu) {
    const QString code = koatuu.trimmed();
    if (!digitsOnly(code))
        throw VlmError(QStringLiteral("Код КУАТУ ") + code + QStringLiteral(" должен состоять из цифр"));
    g_streetCode = code;
    if (DM2 && DM2->TbStreet)
        DM2->TbStreet->setFilter(code.isEmpty() ? QString() : QStringLiteral("ID_Kuatu = '%1'").arg(code));
}

QString StreetFilterCode() {
    return g_streetCode;
}

// An empty result means "search without the index", not "nothing found". The key expression must
// equal the index's rowid, since the condition compares the two.
Narrowing NarrowContains(DbConnection* connection, const QString& table, const QString& column,
                         const QString& keyExpression, const QString& text) {
    const Schema::TextIndex* index = Schema::textIndex(table, column);
    if (!index || !connection || !connection->isOpen() || connection->dialect().kind() != DbKind::SQLite)
        return {};
    const QString trigrams = trigramQuery(text);
    // The order matters: the count runs only for a usable query on an index that passed the
    // wholeness check.
    if (trigrams.isEmpty() || !SchemaUpgrade(*connection).TextIndexWhole(*index) ||
        manyCandidates(*connection, *index, trigrams))
        return {};
    // The caller must bind :Trigrams whenever it uses this condition.
    return {QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH :Trigrams)")
                .arg(keyExpression, index->name),
            trigrams};
}

Search::Search(Subject subject, QObject* parent) : QObject(parent), m_subject(subject) {
    // Owned through the Qt parent, so it goes with this object.
    QbSelect = new Dataset(this);
    QbSelect->setObjectName(QStringLiteral("QbSelect"));
    QbSelect->setReadOnly(true);
}

Search::~Search() = default;

void Search::search(int option, const QString& text) {
    QbSelect->close();
    struct Query {
        const char *key, *name, *table;
        const char* columns[3];
    };
    // Indexed by the Subject value, so the rows must keep the enum's order. Streets repeat the
    // name column, which makes every option search the name.
    static const Query queries[] = {
        {"ID_People", "Family", "People", {"Family", "Address", "TaxCode"}},
        {"ID_Firm", "Name_Who", "Firm", {"Name_Who", "Address", "ID_Code"}},
        {"ID_Street", "NameStreet", "Street", {"NameStreet", "NameStreet", "NameStreet"}},
    };
    const Query& q = queries[int(m_subject)];
    const bool byCode = option == 2 && m_subject != Subject::Street;
    // An option outside 0 to 2 is clamped, so it cannot read past the columns.
    const QString column = QLatin1String(q.columns[qBound(0, option, 2)]);
    const QString wanted = text.trimmed();
    // The key must stay the first column: findNext reads field 0 as the record to locate. Further
    // conditions are appended with And, and ORDER BY comes after them.
    QString sql = QStringLiteral("select %1, %2\nfrom %3\nWHERE %4 LIKE :Text ESCAPE '\\'")
                      .arg(QLatin1String(q.key), QLatin1String(q.name), QLatin1String(q.table), column);
    // On SQLite the name's substring index narrows a "contains" search to the
    // rows holding the text's trigrams instead of reading every name.
    const Narrowing narrowing = byCode ? Narrowing()
                                       : NarrowContains(QbSelect->connection(), QLatin1String(q.table),
                                                        column, QLatin1String(q.key), wanted);
    if (!narrowing.isEmpty())
        sql += QStringLiteral(" And ") + narrowing.condition;
    // One flag decides both the condition and its parameter below, so the SQL and the bound values
    // agree.
    const bool filtered =
        m_subject == Subject::Street && DM2 && DM2->TbStreet->filtered() && !g_streetCode.isEmpty();
    if (filtered)
        sql += QStringLiteral(" And ID_Kuatu = :Kuatu");
    sql += QStringLiteral("\nORDER BY %1").arg(QLatin1String(q.name));
    QbSelect->setSql(sql);
    QbSelect->setParam(
        QStringLiteral("Text"),
        SqlDialect::likePattern(wanted, byCode ? SqlDialect::Match::Prefix : SqlDialect::Match::Contains));
    if (!narrowing.isEmpty())
        QbSelect->setParam(QStringLiteral("Trigrams"), narrowing.trigrams);
    if (filtered)
        QbSelect->setParam(QStringLiteral("Kuatu"), g_streetCode);
    QbSelect->open();
    // Shows the first match and already steps QbSelect on to the second.
    findNext();
}

// Also true for an open result without rows; isEmpty tells that case apart.
bool Search::canFindNext() const {
    return QbSelect->isActive();
}

bool Search::isEmpty() const {
    return !QbSelect->isActive() || QbSelect->isEmpty();
}

// QbSelect stands on the row to show next, not on the one shown. With rows A, B and C, search
// shows A, and further calls show B, C and then A again; a single row is shown each time.
void Search::findNext() {
    if (isEmpty())
        return;
    // The list must have a key column of the same name, because the result's field name is used to
    // locate in it.
    const QString key = QbSelect->field(0).name();
    if (Dataset* list = listDataset(m_subject))
        list->locate(key, QbSelect->field(0).Value());
    QbSelect->next();
    if (QbSelect->eof())
        QbSelect->first();
}

} // namespace Seek
