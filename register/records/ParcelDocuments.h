#pragma once
#include "common/LaterLink.h"
#include "register/DetailCommands.h"
#include "register/records/RegistryNumbers.h"

#include <QString>

// A parcel's documents from the register: technical documents and
// certificates made or changed for the current parcel and holder, and the
// right documents' attached files. The document cards are windows of later
// steps; without one a command does nothing.
namespace ParcelDocuments {

// The document cards, connected by app/: the mode in, true when the card
// answers "Ok".
extern LaterLink<bool(Details::CardMode)> GosaktCard;     // "NewGosakt"
extern LaterLink<bool(Details::CardMode)> RegCardCard;    // "NewRegCard"
extern LaterLink<bool(Details::CardMode)> TechDocCard;    // "NewTechDoc"
extern LaterLink<bool(Details::CardMode)> CertificatCard; // "NewCertificat"
// The certificate's holder card ("NewCertUser"), after a new certificate.
extern LaterLink<bool(Details::CardMode)> CertUserCard;

// State acts and registration cards (RegistryNumbers::Document).
// The toolbar's command (and a double click on the document's grid): the
// parcel's current document on its card, else, for a parcel with a holder,
// a new one; with automatic numbering on, its number is asked first. On the
// card's "Ok" the document is linked to the parcel and holder; otherwise
// nothing is linked.
void DocumentCommand(RegistryNumbers::Document document);
// Pop-up "Изменить": the parcel's current document on its card; the
// message when the parcel has none or the register does not hold it.
void EditDocument(RegistryNumbers::Document document);
// Pop-up "Создать": the number is always asked; the document and its link
// are stored together before the card opens, and stay whatever it answers.
void AppendDocument(RegistryNumbers::Document document);
inline QString NotFoundMessage(RegistryNumbers::Document document) {
    return document == RegistryNumbers::Document::GosAkt
               ? QStringLiteral(
                     "Государственный акт не найден, попробуйте перейти в реестр государственных актов "
                     "и найти его вручную !")
               : QStringLiteral("Регистрационная карточка не найдена, попробуйте перейти в реестр "
                                "регистрационных карточек и найти её вручную !");
}
inline QString NoParcelMessage() {
    return QStringLiteral("Необходимо создать земемельный участок !");
}
inline QString NoHolderMessage() {
    return QStringLiteral("Необходимо создать субъекта права !");
}

// The toolbar's technical document: the parcel's current one changed, or a
// new one.
void TechDocCommand();
// "Изменить": the parcel's current technical document on its card.
void EditTechDoc();
// "Создать": a new technical document; on "Ok" linked to the parcel and
// its holder.
void CreateTechDoc();

// "Создать": a new certificate of the parcel's farm, then its first holder;
// a parcel without a farm is refused with the message.
void CreateCertificat();
// "Изменить": the parcel's current certificate; the message when the
// certificate register does not hold it.
void EditCertificat();
inline QString NoFarmMessage() {
    return QStringLiteral(
        "Перед созданием сертификата необходимо выбрать хозяйство в параметрах земельного участка !");
}

// Pop-up enabling of the state-act, card, technical-document and
// certificate grids ("pMenuGosakt", "pMenuRegCard", "pMenuTechDoc",
// "pMenuCertificat"): "Изменить" when the parcel's list of the document
// holds a row, "Создать" when there is a parcel with a holder and the login
// holds the right of that document's register.
bool CanEdit(const QString& popup);
bool CanCreate(const QString& popup);

// "Просмотр": the current right document's attached file.
void ViewUserDoc();

} // namespace ParcelDocuments
