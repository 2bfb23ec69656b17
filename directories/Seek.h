#pragma once
#include <QChar>
#include <QObject>
#include <QString>

class Dataset;
class DbConnection;

// The typed-key find of the person, firm and street lists and the searches
// that step a list from match to match. Search texts are matched literally
// ("%", "_" and "\" are plain characters) and without regard to case; an
// empty text finds every row.
namespace Seek {

enum class Subject { People, Firm, Street };

// A typed character starts the find when it is a digit or its Windows-1251
// code is 165 or above (the Cyrillic letters and a few signs).
bool StartsTypedFind(QChar typed);

// The prompt's caption for the subject ("Найти физическое лицо", ...).
QString TypedFindCaption(Subject subject);

// Moves the list's dataset to the first record, in its order, whose tax
// code (a typed digit: the answer's digits) or name begins with the answer,
// case-sensitively. The not-found message ("Индивидуальный код 3 123 не
// найден в базе !"), or an empty text when found.
QString TypedFind(Subject subject, QChar typed, const QString& answer);

// The street list's settlement: the filter of DM2.TbStreet keeps the
// streets of this ten-digit code (empty: no settlement). A code with other
// characters than digits is refused with VlmError.
void SetStreetFilter(const QString& koatuu);
QString StreetFilterCode();

// How a "contains" search of a column narrows through the column's
// substring index (SQLite): the condition on the row key, written with the
// parameter :Trigrams, and that parameter's value. Empty when the column has
// no index, the text is too short or too rare a kind for it, or the index
// holds so many candidates that reading in order is sooner.
struct Narrowing {
    QString condition;
    QString trigrams;
    bool isEmpty() const { return condition.isEmpty(); }
};
Narrowing NarrowContains(DbConnection* connection, const QString& table, const QString& column,
                         const QString& keyExpression, const QString& text);

// A search window's result: the rows found and the step through them.
class Search : public QObject {
    Q_OBJECT
public:
    // option: 0 the name ("contains"), 1 the address ("contains"), 2 the
    // code ("begins with"); streets have only the name.
    explicit Search(Subject subject, QObject* parent = nullptr);
    ~Search() override;

    // The result of the text; then the first match is shown. A street
    // search keeps to the list's settlement while the street list filters.
    void search(int option, const QString& text);
    // Shows the current match in the list and steps to the next, after the
    // last back to the first. Nothing without a result.
    void findNext();
    bool canFindNext() const;
    bool isEmpty() const;
    Dataset* QbSelect = nullptr;

private:
    Subject m_subject;
};

} // namespace Seek
