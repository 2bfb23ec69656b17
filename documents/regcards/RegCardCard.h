#pragma once
#include "documents/RegisterBase.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

class Dataset;

// The registration card's editor without its window: the lists it derives
// from the card, and the state act and performer it takes from typed text.
namespace RegCardCard {

inline QString SaveMessage() {
    return QStringLiteral("Для сохранения записи необходимо заполнить поле \"Серия и номер карточки\" и "
                          "\"Кадастровый номер\" !");
}

struct Lookups {
    Documents::Territory territory;
    // Lines "key name"; the index of the card's line, -1 for none.
    QStringList rights, users;
    int right = -1, user = -1;
    bool showActs = false, showLease = false;
    QString regFirm, regPeople;
    QStringList performers;
    int performer = -1;
    QStringList acts;
    int act = -1;
};
// Derives the lists from the card; a kind of title document allowing one
// form of ownership (and then one kind of holder) writes it into a card in
// editing.
Lookups ShowCardLookups(Dataset& card);

// The card's registration body and registrar, and the performers of works
// (firms of kind 7) with the index of the card's own; -1 for none.
struct Names {
    QString regFirm, regPeople;
    QStringList performers;
    int performer = -1;
};
Names ShowNames(const Dataset& card);

// The key of a "key name" line (its first two characters); 0 for none.
int LineKey(const QString& line);

// The state act of the typed blank number: null for a text shorter than 7
// characters, else the act whose blank number is the text's normal form
// (case aside), 0 when there is none.
QVariant ActForText(const QString& text);

// The performer a typed full name names (case aside), with the name as
// stored; a text of 3 characters or fewer names none (key 0).
std::pair<int, QString> PerformerForText(const QString& text);

// After the post: the card list read again on the card, the cards of the
// current parcel too.
void AfterSave(Dataset& card);

} // namespace RegCardCard
