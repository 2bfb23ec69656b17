#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

class Dataset;

// The land-right registration of one parcel and its current right holder in
// one pass: what opening the form prepares, the three commands that start a
// new document, the save and the cancel, over the working data modules and
// without the window. The form's free boxes come in as one record.
namespace RegistrationSave {

// The form's free text boxes (the bound ones write their rows directly).
struct Boxes {
    // Parcel: the street-kind and street boxes.
    QString streetKind, street;
    // Decision: name memo, number, blank, territorial code, date, kind,
    // issuing body and its representative.
    QString decName, decNumber, decBlank, decIkn, decDate, decType, decFirm, decPeople;
    // Subject: code, name, dative and genitive names, address, territorial
    // code, street kind and street, house, block, flat, country of
    // residence, citizenship (a firm's country of registration), document
    // kind, series (a firm's document) and number, issued by, issue date (a
    // firm's registration date), birth date.
    QString userCode, userName, family2, family3, userAddress, userIkn, userStreetKind, userStreet, userHouse,
        userBlock, userFlat, country1, country2, typeDoc, docSerial, docNumber, docTake, dateTake, birthes;
};

// Which document panels are shown: a hidden one is left alone by the save.
struct Panels {
    bool techDoc = false, gosAkt = false, regCard = false;
};

// Opening: the parcel and the holder (appended when the parcel has none) put
// in edit, the newest technical document, registration card and state act
// of the parcel and holder made current and put in edit. The panels of the
// documents found.
Panels Open();

// Whether the holder's owner kind is a legal entity; false for a person or
// an owner kind not found.
bool SubjectIsFirm();
// Whether the holder's owner kind is found.
bool OwnerKindFound();

// A new technical document for the parcel.
void NewTechDoc();
// The next blank number after the last act in the acts' order (by blank
// number unless the register chose another); the number after an empty
// text without acts.
QString NextBlankNumber();
// A new state act for the parcel with that number proposed.
void NewGosAkt();
QString NextCardNumber();
// A new registration card for the parcel: number proposed, date today,
// kinds of right and subject from the owner kind, the newest act's key and
// legal ground, the note from the decision.
void NewRegCard();

// A new document's barcode is made from the first five characters of its
// cadastral number. What is wrong with the number of a new document the
// save would store (an import's placeholder "б/н" of a parcel without a
// number, or a number that does not begin with five digits), in the form's
// terms; empty when every such number will do.
QString DocumentNumberProblem(const Panels& panels);

// The save of everything in one transaction; refused at once, nothing
// touched, with DocumentNumberProblem's message. A failure stores nothing:
// the datasets are read again, the parcel's, holder's and documents'
// pending edits put back, and the error goes on to the caller.
void Save(const Boxes& boxes, const Panels& panels, const QDate& today = QDate::currentDate());

// Cancels the pending edits of the parcel, the holder (dropping one
// appended on opening) and the three documents.
void Cancel();

// A typed date: converted when longer than 7 characters, else null.
QVariant TypedDate(const QString& text);

// The birth date a tax number gives: 01.01.1900 plus N - 1 days, N the
// number of its first five characters; invalid when those are not five
// digits.
QDate BirthDateFromCode(const QString& code);

} // namespace RegistrationSave
