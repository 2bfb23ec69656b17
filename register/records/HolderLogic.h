#pragma once
#include <QString>
#include <QVariant>

class Dataset;

// The holder card's composed texts, its subject test, pickers' writes and
// links, and the holder list's deletion, without windows.
namespace Holders {

// The holder's ownership form in DM2.TbTypeOwner: whether it is found,
// whether it names a legal entity (ID_TypeUser) and whether its right kind
// is a share (ID_TypeRight 2).
struct Form {
    bool found = false, legal = false, share = false;
};
Form OwnershipForm(const Dataset& holder);

// The key Save requires by the form: ID_People of a person, ID_Firm of a
// legal entity; 1 (nothing required) when the form is not found.
QVariant SubjectKey(const Dataset& holder);

struct Info {
    QString user, decision, uses, person;
    bool share = false; // the share field shown
    bool links = false; // the links panel shown
};
Info ShowHolderInfo(const Dataset& holder);

// The person (DM1.QbPeople) or legal entity (DM1.QbFirm) chosen: its key
// and NameUser.
void TakeSubject(Dataset& holder, bool legal);
// The decision chosen in DM1.QbDecision; DateFirst from its date when empty.
void TakeDecision(Dataset& holder);
// A directory row chosen: the key written into the holder.
void TakeKey(Dataset& holder, const char* column, const QVariant& value);

// Links to the holder chosen in DM1.TsUser, posted at once; a refused post
// leaves no link row behind. A new holder not stored yet has no key to link
// by: a link is refused with NewHolderLinkMessage.
void AppendLink(Dataset& links);
void ChangeLink(Dataset& links);
inline QString NewHolderLinkMessage() {
    return QStringLiteral("Связь создаётся для сохранённой записи субъекта права: сохраните запись, затем "
                          "откройте её для изменения и добавьте связь");
}
// Asks, then deletes the current link.
bool DeleteLink(Dataset& links);

// Save's own steps after the tests: the post and the re-reads.
void Save(Dataset& holder);

// The holder list's delete: right 21 needed; the list's current holder is
// found in DM1.TbUser, asked about and deleted (with its dependent rows,
// by the data module).
bool DeleteHolder();

// The parcel-holder list (DM1.QbObjUser): the pairs of parcels whose number
// begins with the code (all with an empty code) and their holder records of
// kinds below 3, in the sort's order, on the parcel that was current.
enum class PairSort { Code, Number, Holder, Address };
void OpenPairs(const QString& code, PairSort sort);
// The current pair, copied when the list closes; the query is closed.
struct Pair {
    int object = 0, user = 0;
    QString ikn, address, nameUser;
    double area = 0;
};
Pair ClosePairs();

} // namespace Holders
