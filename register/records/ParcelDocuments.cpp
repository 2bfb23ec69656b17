/*
 * Opens, creates and links the documents of the current parcel: state acts, cards, technical
 * documents and certificates. It works on the shared datasets of DM1, where the current rows of
 * QbObject and TbUser say which parcel and holder a new document belongs to. State acts and cards
 * share one path, with their differences held in Numbered; the other two kinds have functions of
 * their own. The editing cards are called through LaterLink objects, and a command does nothing
 * while its own card is not connected. The register is put on the right row, or given a new one,
 * before a card opens.
 */
#include "register/records/ParcelDocuments.h"

#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/Data2.h"
#include "data/ModuleHost.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "register/DetailCommands.h"
#include "register/MainRoutines.h"
#include "register/records/DetailCardsLogic.h"
#include "register/records/RegistryNumbers.h"

#include <QDateTime>

namespace ParcelDocuments {

LaterLink<bool(Details::CardMode)> GosaktCard("NewGosakt");
LaterLink<bool(Details::CardMode)> RegCardCard("NewRegCard");
LaterLink<bool(Details::CardMode)> TechDocCard("NewTechDoc");
LaterLink<bool(Details::CardMode)> CertificatCard("NewCertificat");
LaterLink<bool(Details::CardMode)> CertUserCard("NewCertUser");

namespace {
using Details::CardMode;

bool hasRows(const Dataset* ds) {
    // A null or closed dataset counts as empty, so callers can pass one without a test of their
    // own.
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
bool open(Dataset* ds) {
    if (!ds->isActive())
        ds->open();
    // The fixed true lets the call stand inside a condition, as in TechDocCommand.
    return true;
}
// The parcel's holder, when it has one.
bool holder() {
    return hasRows(DM1->QbObject) && hasRows(DM1->TbUser);
}

// A state act's or a card's datasets and texts.
struct Numbered {
    Dataset* list;      // the parcel's documents
    Dataset* documents; // the register
    Dataset* link;      // the register's holder rows
    QString key, number;
    LaterLink<bool(CardMode)>* card;
};
Numbered numbered(RegistryNumbers::Document document) {
    if (document == RegistryNumbers::Document::GosAkt)
        return {DM1->QiGosAkt,
                DM1->QbGosAkt,
                DM1->TbGosAktLnk,
                QStringLiteral("ID_Gosakt"),
                QStringLiteral("Blank_Num"),
                &GosaktCard};
    // A document other than GosAkt is taken as a card of this kind, so a further kind needs its
    // own branch.
    return {DM1->QiRegCard,
            DM1->QbRegCard,
            DM1->TbRegCardLnk,
            QStringLiteral("ID_RegCard"),
            QStringLiteral("C_Number"),
            &RegCardCard};
}

// The register on the parcel's current document.
bool onListed(const Numbered& n) {
    if (!hasRows(n.list))
        return false;
    open(n.documents);
    // Keys are compared as integers, so a difference in variant type between the two datasets does
    // not matter. A register already on the document is not searched and stays on its row.
    const QVariant id = n.list->fieldByName(n.key).Value();
    if (hasRows(n.documents) && n.documents->fieldByName(n.key).Value().toLongLong() == id.toLongLong())
        return true;
    return n.documents->locate(n.key, id);
}

// One row of a statement in the SQL Server dialect, values bound; empty
// without rows.
QVariantList firstRow(const QString& sql, const QVariantList& binds) {
    return Data1Handlers::firstRow(DbConnection::current(), sql, binds);
}

QDateTime today() {
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

// A new document's values: its number (when given), today's date and the
// parcel's number; a card also its holder's right and kind, the parcel's
// state act and the holder's decision.
void fillNew(RegistryNumbers::Document document, const Numbered& n, const QString& number) {
    Dataset* d = n.documents;
    // A null number means none was given and leaves the column alone; an empty but non-null text
    // would be written.
    if (!number.isNull())
        d->fieldByName(n.number).setAsString(number);
    const QVariant ikn = value(DM1->QbObject, "IKN");
    if (document == RegistryNumbers::Document::GosAkt) {
        set(d, "G_Date", today());
        set(d, "ID_Kuatu", ikn);
        return;
    }
    set(d, "C_Date", today());
    set(d, "IKN", ikn);
    const QVariant owner = value(DM1->TbUser, "ID_TypeOwner");
    if (!owner.isNull()) {
        const QVariantList type =
            firstRow(QStringLiteral("Select ID_TypeRight, ID_TypeUser From TypeOwner Where ID_TypeOwner = ?"),
                     {owner});
        // Owner kind 11 gives 4 whatever the row says; otherwise a true second column gives 3 and
        // a false one 1. Without a TypeOwner row neither column is set.
        if (!type.isEmpty()) {
            set(d, "ID_TypeRight", type.at(0));
            // 11: a holder of communal property; a legal entity; a person.
            set(d, "ID_TypeUser", owner.toInt() == 11 ? 4 : type.at(1).toBool() ? 3 : 1);
        }
    }
    if (hasRows(DM1->QiGosAkt)) {
        set(d, "ID_Gosakt", value(DM1->QiGosAkt, "ID_Gosakt"));
        set(d, "ID_TypeLegal", value(DM1->QiGosAkt, "ID_TypeLegal"));
    }
    const QVariant decision = value(DM1->TbUser, "ID_Decision");
    if (!decision.isNull()) {
        const QVariantList row = firstRow(
            QStringLiteral("Select Name, Blank_Num From Decision Where ID_Decision = ?"), {decision});
        // A decision named N with number 15 gives the note "N 15"; one with a blank number gives
        // no note.
        if (!row.isEmpty() && !row.at(1).toString().trimmed().isEmpty())
            set(d, "Card_Note", row.at(0).toString() + QLatin1Char(' ') + row.at(1).toString().trimmed());
    }
}

// The link row of the register's current document to the parcel and holder.
void linkToParcel(const Numbered& n) {
    open(n.link);
    n.link->append();
    set(n.link, "ID_Object", value(DM1->QbObject, "ID_Object"));
    set(n.link, "Address", value(DM1->QbObject, "Address"));
    set(n.link, "ID_User", value(DM1->TbUser, "ID_User"));
    set(n.link, "NameUser", value(DM1->TbUser, "NameUser"));
    n.link->post();
}

// Whether the login may write a document into the register of ds.
bool mayWrite(const Dataset* ds) {
    // Right 0 stands for no right being needed, so HasRight is not asked about it.
    const int right = DM1->DocumentRight(ds);
    return right == 0 || DM1->HasRight(right);
}

void cancelPending(Dataset* ds) {
    if (ds->isActive() && ds->state() != Dataset::State::Browse)
        ds->cancel();
}

// After a failed save of a document with its link: neither left pending, the
// documents read again.
void dropUnsaved(const Numbered& n) {
    // The failure may have come before the link was opened or appended, which is why cancelPending
    // tests the state of the dataset it is given.
    cancelPending(n.link);
    cancelPending(n.documents);
    reopen(n.documents);
}
} // namespace

void DocumentCommand(RegistryNumbers::Document document) {
    const Numbered n = numbered(document);
    if (!n.card->connected())
        return;
    // A listed document is opened for editing; the rest of the method runs when there is none to
    // open.
    if (onListed(n)) {
        (*n.card)(CardMode::Edit);
        CurrentMain().RefreshParcelPanels();
        return;
    }
    if (!holder())
        return;
    // Without the register's right nothing could be stored: refused before
    // the number is asked.
    DM1->CheckDocumentWrite(n.documents, false);
    const bool numbering = moduleHost().AutoNumberBlanks();
    QString number;
    if (numbering) {
        number = RegistryNumbers::Ask(document);
        // A null answer ends the command before a row is appended. Without numbering the number
        // stays null and fillNew skips it.
        if (number.isNull())
            return;
    }
    open(n.documents);
    n.documents->append();
    fillNew(document, n, number);
    // The card works on the appended, unposted row, so after a refusal it is enough to cancel that
    // row.
    if (!(*n.card)(CardMode::Edit)) {
        cancelPending(n.documents);
        return;
    }
    DetailCards::InTransaction(
        [&] {
            // The card may have posted the document itself, so it is posted here only while still
            // pending. The link comes second, in the same transaction, so that a refused link does
            // not leave a document without its parcel.
            if (n.documents->state() != Dataset::State::Browse)
                n.documents->post();
            linkToParcel(n);
        },
        [&] { dropUnsaved(n); });
    reopen(n.list);
    CurrentMain().RefreshParcelPanels();
}

void EditDocument(RegistryNumbers::Document document) {
    const Numbered n = numbered(document);
    if (!n.card->connected())
        return;
    if (!onListed(n)) {
        Prompt::information(NotFoundMessage(document));
        return;
    }
    (*n.card)(CardMode::Edit);
    CurrentMain().RefreshParcelPanels();
}

void AppendDocument(RegistryNumbers::Document document) {
    const Numbered n = numbered(document);
    if (!n.card->connected())
        return;
    if (!hasRows(DM1->QbObject)) {
        Prompt::information(NoParcelMessage());
        return;
    }
    if (!hasRows(DM1->TbUser)) {
        Prompt::information(NoHolderMessage());
        return;
    }
    DM1->CheckDocumentWrite(n.documents, false);
    // The number is asked for whatever AutoNumberBlanks says, unlike in DocumentCommand.
    const QString number = RegistryNumbers::Ask(document);
    if (number.isNull())
        return;
    open(n.documents);
    // The document and its link are stored before the card opens, the reverse of DocumentCommand,
    // so the card's answer is not looked at and leaving the card does not take the document back.
    DetailCards::InTransaction(
        [&] {
            n.documents->append();
            fillNew(document, n, number);
            n.documents->post();
            linkToParcel(n);
        },
        [&] { dropUnsaved(n); });
    (*n.card)(CardMode::Edit);
    reopen(n.list);
    CurrentMain().RefreshParcelPanels();
}

bool CanEdit(const QString& popup) {
    Dataset* list = popup == QLatin1String("pMenuGosakt")       ? DM1->QiGosAkt
                    : popup == QLatin1String("pMenuRegCard")    ? DM1->QiRegCard
                    : popup == QLatin1String("pMenuTechDoc")    ? DM1->QiTechDoc
                    : popup == QLatin1String("pMenuCertificat") ? DM1->QiCertificat
                                                                : nullptr;
    // An unknown menu name leaves the list null, which hasRows answers with false.
    return hasRows(list);
}

bool CanCreate(const QString& popup) {
    Dataset* documents = popup == QLatin1String("pMenuGosakt")       ? DM1->QbGosAkt
                         : popup == QLatin1String("pMenuRegCard")    ? DM1->QbRegCard
                         : popup == QLatin1String("pMenuTechDoc")    ? DM1->QbTechDoc
                         : popup == QLatin1String("pMenuCertificat") ? DM1->QbCertificat
                                                                     : nullptr;
    return holder() && mayWrite(documents);
}

void TechDocCommand() {
    Dataset* list = DM1->QiTechDoc;
    // The tests run in order: open comes before locate because the search needs an open register.
    // A listed document that the register lacks leads to the creation of a new one.
    if (hasRows(list) && open(DM1->QbTechDoc) &&
        DM1->QbTechDoc->locate(QStringLiteral("ID_TechDoc"), value(list, "ID_TechDoc")))
        EditTechDoc();
    else
        CreateTechDoc();
}

void EditTechDoc() {
    Dataset* list = DM1->QiTechDoc;
    Dataset* docs = DM1->QbTechDoc;
    if (!TechDocCard.connected() || !hasRows(list))
        return;
    open(docs);
    const QVariant id = value(list, "ID_TechDoc");
    // A register already on the document is not searched again; TechDocCommand arrives here that
    // way.
    const bool there = hasRows(docs) && value(docs, "ID_TechDoc").toLongLong() == id.toLongLong();
    if (!there && !docs->locate(QStringLiteral("ID_TechDoc"), id))
        return;
    docs->edit();
    if (TechDocCard(CardMode::Edit))
        CurrentMain().RefreshParcelPanels();
}

void CreateTechDoc() {
    if (!TechDocCard.connected() || !holder())
        return;
    Dataset* docs = DM1->QbTechDoc;
    open(docs);
    docs->append();
    // The link row is added after the card has accepted the document, so a refused card leaves one
    // row to cancel and no link.
    if (!TechDocCard(CardMode::New)) {
        if (docs->state() != Dataset::State::Browse)
            docs->cancel();
        return;
    }
    Dataset* link = DM1->TbTechDocLnk;
    open(link);
    link->append();
    set(link, "ID_Object", value(DM1->QbObject, "ID_Object"));
    set(link, "Address", value(DM1->QbObject, "Address"));
    set(link, "ID_User", value(DM1->TbUser, "ID_User"));
    set(link, "NameUser", value(DM1->TbUser, "NameUser"));
    link->post();
    reopen(DM1->QiTechDoc);
    CurrentMain().RefreshParcelPanels();
}

void CreateCertificat() {
    if (!CertificatCard.connected() || !holder())
        return;
    // A null farm key converts to 0 and is refused along with the keys below 1.
    if (value(DM1->QbObject, "ID_KSP").toInt() < 1) {
        Prompt::information(NoFarmMessage());
        return;
    }
    Dataset* certificates = DM1->QbCertificat;
    open(certificates);
    // The card enters a series: after each save it starts the next
    // certificate and stays open, so that it is left with "Cancel" even
    // when certificates were stored. The last one stored is the parcel's.
    const int before =
        SqlRun::firstRow(QStringLiteral("Select Max(ID_Certificat) From Certificat")).value(0).toInt();
    certificates->append();
    set(certificates, "ID_Ksp", value(DM1->QbObject, "ID_KSP"));
    bool stored = CertificatCard(CardMode::New);
    // The card can be left with a further, unsaved certificate already begun; that one is dropped
    // before the current row is read.
    if (!stored && certificates->state() != Dataset::State::Browse)
        certificates->cancel();
    // With a highest key of 40 before the card, a current row with key 42 counts as stored and one
    // with key 40 does not.
    if (!stored && hasRows(certificates))
        stored = value(certificates, "ID_Certificat").toInt() > before;
    if (stored) {
        Dataset* holders = DM1->TbCertUser;
        open(holders);
        holders->append();
        set(holders, "ID_People", value(DM1->TbUser, "ID_People"));
        set(holders, "ID_Object", value(DM1->QbObject, "ID_Object"));
        set(holders, "NameUser", value(DM1->TbUser, "NameUser"));
        // The answer is not needed: a row the card leaves unposted is cancelled just below.
        CertUserCard(CardMode::New);
        if (holders->state() != Dataset::State::Browse)
            holders->cancel();
    }
    reopen(DM1->QiCertificat);
    // The list has just been reopened, so it is moved to its last row explicitly.
    DM1->QiCertificat->last();
}

void EditCertificat() {
    Dataset* list = DM1->QiCertificat;
    Dataset* certificates = DM1->QbCertificat;
    if (!CertificatCard.connected() || !hasRows(list))
        return;
    // A filter left on the register could hide the certificate from locate, so it is switched off
    // first.
    certificates->setFiltered(false);
    open(certificates);
    if (!certificates->locate(QStringLiteral("ID_Certificat"), value(list, "ID_Certificat"))) {
        Prompt::information(QStringLiteral("Сертификат ") + value(list, "Cert_Num").toString() +
                            QStringLiteral(" не найден в базе сертификатов !"));
        return;
    }
    certificates->edit();
    CertificatCard(CardMode::Edit);
}

void ViewUserDoc() {
    if (hasRows(DM1->TbUserDoc))
        DetailCards::OpenAttached(value(DM1->TbUserDoc, "AttachDoc").toString());
}

} // namespace ParcelDocuments
