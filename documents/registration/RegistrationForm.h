#pragma once
#include "documents/registration/RegistrationSave.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

class Dataset;

// What the land-right registration form shows and composes, without the
// window: the decision and subject boxes filled from their rows, the
// address composed from its parts, the kinds of right and subject of the
// registration card, and the search lists of decisions and subjects.
namespace RegistrationForm {

// The decision boxes for a decision key (the parcel's code when the
// decision is not found).
void ShowDecision(const QVariant& decision, RegistrationSave::Boxes& b);
// The subject boxes from the holder's person or firm; the code box only
// with withCode. Empty boxes when the holder has none.
void ShowSubject(bool withCode, RegistrationSave::Boxes& b);

// An address: the territory text, then the street (after its kind's short
// name), house, block and flat, each after ", " when something stands
// before it.
QString ComposeAddress(const QString& territory, const QString& streetKindShort, const QString& street,
                       const QString& house, const QString& block, const QString& flat);
// The kind's name and the street's name of a street key; empty for none.
std::pair<QString, QString> StreetNames(const QVariant& street);
// The short name of the street kind named; empty when none is.
QString StreetKindShort(const QString& kindName);

// The registration card's kinds: whether its act or lease box shows, the
// kinds of right and of subject its legal ground allows ("NN name"), and
// the lines of the card's own kinds. One allowed kind is set at once.
struct CardKinds {
    bool showAct = false, showLease = false;
    QStringList rights, users;
    QString right, user; // the lines of the card's kinds, empty when none
};
CardKinds ShowRegCard(Dataset& card);
// A line of a kinds list clicked: the card takes its number (the line's
// first two characters); lines of three characters or fewer do nothing.
void TakeKindLine(Dataset& card, const char* column, const QString& line);

// The search list: at most this many lines, the first in order.
constexpr int kSearchLines = 100;
struct SearchLine {
    QString text;
    QVariant key;
};
// Decisions of the code whose number begins with the text: "number date".
QList<SearchLine> SearchDecisions(const QString& code, const QString& number);
// Persons (owner kinds below 4) or firms whose names begin with the text.
QList<SearchLine> SearchNames(const QString& name, bool firms);
// A name taken from the list: for a name of more than 3 characters, the
// person or firm of that name becomes the holder's, and the subject boxes
// with the code are filled. False when nothing was taken.
bool TakeName(const QString& name, bool firms, RegistrationSave::Boxes& b);
// A code of exactly ten characters typed with the name box empty: the
// person with that tax number or the firm with that code becomes the
// holder's, and the subject boxes except the code are filled.
bool TakeCode(const QString& code, bool firms, RegistrationSave::Boxes& b);

// The owner kind's captions: a person's or a firm's.
bool IsPersonKind();

} // namespace RegistrationForm
