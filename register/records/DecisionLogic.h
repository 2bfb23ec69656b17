#pragma once
#include <QChar>
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

class Dataset;

// Decisions (the table Decision): the text other cards show, the decision
// card's composed texts and pickers, the list's quick find, orders and
// deletion, and the search window's result.
namespace Decisions {

// Name + " № " + number + " від " + the date as dd.MM.yyyy (nothing for an
// empty date).
QString DecisionText(const QString& name, const QString& number, const QDate& date);
// Of the current record of a dataset with Name, Dec_Num and Dec_Date.
QString DecisionText(const Dataset& decision);

// The card's composed texts: the territorial names of ID_Kuatu, the issuing
// body and, only with a body found, its representative.
struct Info {
    QString area, region, advice, place, firm, working;
};
Info ShowDecisionInfo(const Dataset& decision);
// The body chosen in DM1.QbFirm goes into ID_Firm; when it has employees
// (DM1.TbWorking holds a row) the current one goes into ID_People.
void TakeFirm(Dataset& decision);
// The employee chosen in DM1.TbWorking goes into ID_People.
void TakeWorking(Dataset& decision);
// Positions DM1.QbFirm on the decision's body; false without one.
bool LocateFirm(const Dataset& decision);
// The name of the employee current in DM1.TbWorking.
QString WorkingName();

// A typed character starts the quick find: a digit, or a Windows-1251 code
// of 165 and above.
bool StartsQuickFind(QChar typed);
inline QString QuickFindCaption() {
    return QStringLiteral("Найти документ");
}
// Moves the list to the first record, in its order, whose number (a typed
// digit) or name begins with the answer, case-sensitively. The not-found
// message, or an empty text when found.
QString QuickFind(Dataset& list, QChar typed, const QString& answer);

// The list's orders: "PR_Decision" (the key), "SE_Decision_Date",
// "SE_Decision_Name"; reopens on the current record.
void SortBy(Dataset& list, const QString& indexName);

// Rows of other tables that refer to the decision.
int References(int decisionId);
// The list's delete: nothing on an empty list; a decision still referred
// to is refused with a message giving the count; otherwise asked, then
// deleted. True when it was deleted.
bool DeleteCommand(Dataset& list);

// The search window's result: numbers beginning with the text, names and
// form numbers containing it; the text is matched literally and without
// regard to case. The matches are visited in a circle.
class Search : public QObject {
    Q_OBJECT
public:
    enum Option { Number = 0, Name = 1, Blank = 2 };
    explicit Search(QObject* parent = nullptr);
    // Closes the result; with a text that is not blank, runs it and shows
    // the first match. False when nothing was searched.
    bool search(int option, const QString& text);
    // Shows the current match in DM1.QbDecision and steps to the next,
    // after the last back to the first.
    void findNext();
    bool canFindNext() const;
    Dataset* QbSelect = nullptr;
};

} // namespace Decisions
