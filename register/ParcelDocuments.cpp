/*
 * Creates and edits a parcel's technical documents and certificates by moving the shared DM1
 * datasets into edit or append state and then running a card window on them. Qi datasets hold the
 * parcel's own list, Qb datasets the register in which the record is changed. The card's answer
 * decides whether linked records are added, and the lists are reopened to show the result.
 */
#include "register/ParcelDocuments.h"

#include "data/Data1.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "register/DetailCardsLogic.h"
#include "register/DetailCommands.h"
#include "register/RegisterMain.h"

namespace ParcelDocuments {

namespace {
const QString kOk = QStringLiteral("Ok");

bool hasRows(const Dataset* ds) {
    return ds && ds->isActive() && !ds->isEmpty();
}
QVariant value(const Dataset* ds, const char* column) {
    return ds->fieldByName(QString::fromLatin1(column)).Value();
}
void set(Dataset* ds, const char* column, const QVariant& v) {
    ds->fieldByName(QString::fromLatin1(column)).setValue(v);
}
void reopen(Dataset* ds) {
    ds->close();
    ds->open();
}
// Always returns true, so that it can stand inside a condition between two tests; a failure to
// open would have to come as an exception.
bool open(Dataset* ds) {
    if (!ds->isActive())
        ds->open();
    return true;
}
// The parcel's holder, when it has one.
bool holder() {
    return hasRows(DM1->QbObject) && hasRows(DM1->TbUser);
}
} // namespace

// Edits when the listed document is also found in the register; an empty list or a failed locate
// leads to a new document.
void TechDocCommand() {
    Dataset* list = DM1->QiTechDoc;
    if (hasRows(list) && open(DM1->QbTechDoc) &&
        DM1->QbTechDoc->locate(QStringLiteral("ID_TechDoc"), value(list, "ID_TechDoc")))
        EditTechDoc();
    else
        CreateTechDoc();
}

void EditTechDoc() {
    const QString card = QStringLiteral("NewTechDoc");
    Dataset* list = DM1->QiTechDoc;
    Dataset* docs = DM1->QbTechDoc;
    if (!Details::Later::Has(card) || !hasRows(list))
        return;
    open(docs);
    const QVariant id = value(list, "ID_TechDoc");
    // After TechDocCommand the register already stands on this document, so the locate below is
    // skipped. Keys are compared as 64-bit numbers, whatever type the two queries return.
    const bool there = hasRows(docs) && value(docs, "ID_TechDoc").toLongLong() == id.toLongLong();
    if (!there && !docs->locate(QStringLiteral("ID_TechDoc"), id))
        return;
    // The record is put into edit state before the card opens, since the card works on the
    // dataset's current row.
    docs->edit();
    if (Details::Later::Exec(card, QStringLiteral("Edit")) == kOk)
        MainData().RefreshParcelPanels();
}

void CreateTechDoc() {
    const QString card = QStringLiteral("NewTechDoc");
    if (!Details::Later::Has(card) || !holder())
        return;
    Dataset* docs = DM1->QbTechDoc;
    open(docs);
    docs->append();
    if (Details::Later::Exec(card, QStringLiteral("New")) != kOk) {
        // The card may have ended the append itself, so cancel is called only while the record is
        // still pending.
        if (docs->state() != Dataset::State::Browse)
            docs->cancel();
        return;
    }
    Dataset* link = DM1->TbTechDocLnk;
    open(link);
    // The link is made only after "Ok". It copies the address and holder's name beside their keys,
    // so later changes to the parcel or holder do not reach it by themselves.
    link->append();
    set(link, "ID_Object", value(DM1->QbObject, "ID_Object"));
    set(link, "Address", value(DM1->QbObject, "Address"));
    set(link, "ID_User", value(DM1->TbUser, "ID_User"));
    set(link, "NameUser", value(DM1->TbUser, "NameUser"));
    link->post();
    // The list is a query and shows the new document only once it is run again.
    reopen(DM1->QiTechDoc);
    MainData().RefreshParcelPanels();
}

void CreateCertificat() {
    const QString card = QStringLiteral("NewCertificat");
    if (!Details::Later::Has(card) || !holder())
        return;
    // A null farm converts to 0, so both an unset and a zero ID_KSP are refused here, before any
    // record is appended.
    if (value(DM1->QbObject, "ID_KSP").toInt() < 1) {
        Prompt::information(NoFarmMessage());
        return;
    }
    Dataset* certificates = DM1->QbCertificat;
    open(certificates);
    certificates->append();
    set(certificates, "ID_Ksp", value(DM1->QbObject, "ID_KSP"));
    if (Details::Later::Exec(card, QStringLiteral("New")) == kOk) {
        // The first holder is offered from the parcel's current one, and only once the certificate
        // card has answered "Ok".
        Dataset* holders = DM1->TbCertUser;
        open(holders);
        holders->append();
        set(holders, "ID_People", value(DM1->TbUser, "ID_People"));
        set(holders, "ID_Object", value(DM1->QbObject, "ID_Object"));
        set(holders, "NameUser", value(DM1->TbUser, "NameUser"));
        Details::Later::Exec(QStringLiteral("NewCertUser"), QStringLiteral("New"));
        // The holder card's answer is not needed: a record still pending after it was not saved
        // and is dropped, while the certificate stays.
        if (holders->state() != Dataset::State::Browse)
            holders->cancel();
    } else if (certificates->state() != Dataset::State::Browse) {
        certificates->cancel();
    }
    // Runs after a cancelled card too, then goes to the last row.
    reopen(DM1->QiCertificat);
    DM1->QiCertificat->last();
}

void EditCertificat() {
    const QString card = QStringLiteral("NewCertificat");
    Dataset* list = DM1->QiCertificat;
    Dataset* certificates = DM1->QbCertificat;
    if (!Details::Later::Has(card) || !hasRows(list))
        return;
    // The register's filter could hide the certificate from locate, so it is switched off; it is
    // not restored afterwards.
    certificates->setFiltered(false);
    open(certificates);
    if (!certificates->locate(QStringLiteral("ID_Certificat"), value(list, "ID_Certificat"))) {
        Prompt::information(QStringLiteral("Сертификат ") + value(list, "Cert_Num").toString() +
                            QStringLiteral(" не найден в базе сертификатов !"));
        return;
    }
    certificates->edit();
    Details::Later::Exec(card, QStringLiteral("Edit"));
}

void ViewUserDoc() {
    if (hasRows(DM1->TbUserDoc))
        DetailCards::OpenAttached(value(DM1->TbUserDoc, "AttachDoc").toString());
}

} // namespace ParcelDocuments
