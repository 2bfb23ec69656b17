#pragma once
#include "register/records/DetailCardsLogic.h"
#include "register/records/DetailCardsUi.h"

#include <functional>

class QLabel;

// What the servitude and restriction cards of parcels and of buildings
// share: the kind beside its directory's picker, the term that shows or
// hides the end date, the subject's kind, and the texts of the decision and
// of the subject in whose favour it is set.
class TEncumbranceRows : public TDetailCard {
    Q_OBJECT
public:
    using TDetailCard::TDetailCard;

    QComboBox *DBLookupComboBox1 = nullptr, *DBLookupComboBox2 = nullptr;
    QLabel* LabelDateLast = nullptr;
    QLineEdit *DateLastEdit = nullptr, *EditDecision = nullptr, *EditUser = nullptr;

    // The end date shown for a temporary term, the decision's and the
    // subject's texts.
    virtual void ShowLinkedNames() = 0;

protected:
    // The kind's drop-down over `column` (its `directory` by `key`) with the
    // directory's picker button beside it.
    void addKind(const QString& label, const QString& column, Dataset* directory, const QString& key,
                 QPushButton*& picker, const char* pickerName, const QString& hint);
    // The directory `list` chosen from: its row's key stored in `column`.
    void pickKind(const QString& list, const QString& column, Dataset* directory, const QString& key);
    // "постоянный" or "временный" term, then the dates.
    void addTermAndDates(const QString& term, const QString& dateFirst, const QString& dateLast);
    // "Вид субъекта": `chosen` runs when one is picked.
    void addSubjectKind(std::function<void()> chosen);
    // The shared texts; the rest of what is shown is the card's.
    DetailCards::LiminationInfo showEncumbrance();
};
