#pragma once
#include <QString>

// A parcel's documents from the register: technical documents and
// certificates made or changed for the current parcel and holder, and the
// right documents' attached files. The document cards are windows of later
// steps (Details::Later); without one a command does nothing.
namespace ParcelDocuments {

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

// "Просмотр": the current right document's attached file.
void ViewUserDoc();

} // namespace ParcelDocuments
