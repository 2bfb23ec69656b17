#include "documents/DocumentWindowsUi.h"

#include "documents/EdBookReg.h"
#include "documents/EdBuilding.h"
#include "documents/EdBuildingSrv.h"
#include "documents/EdCertUser.h"
#include "documents/EdCertificat.h"
#include "documents/EdGosakt.h"
#include "documents/EdLease.h"
#include "documents/EdOrder.h"
#include "documents/EdOrderDoc.h"
#include "documents/EdOwner.h"
#include "documents/EdPledge.h"
#include "documents/EdRegCard.h"
#include "documents/EdRepCard.h"
#include "documents/EdRestriction.h"
#include "documents/EdStatFirm.h"
#include "documents/EdStatistics.h"
#include "documents/EdTechDoc.h"
#include "documents/EdVisit.h"
#include "documents/FBookReg.h"
#include "documents/FBuilding.h"
#include "documents/FCertificat.h"
#include "documents/FGosakt.h"
#include "documents/FGroupe.h"
#include "documents/FLease.h"
#include "documents/FOrder.h"
#include "documents/FReg.h"
#include "documents/FRegCard.h"
#include "documents/FScan.h"
#include "documents/FTechDoc.h"
#include "documents/LstCertUser.h"
#include "documents/LstOwner.h"
#include "documents/LstPlan.h"
#include "documents/LstRepCard.h"
#include "documents/finding/FSeekDialogs.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/CommandMap.h"
#include "register/DetailCommands.h"
#include "register/records/ParcelDocuments.h"
#include "shell/ShellLinks.h"

namespace DocumentWindows {

namespace {
// The registers' cards and lists, then the search and pick windows.
Forms::WindowTable table() {
    Forms::WindowTable all = {
        {QStringLiteral("NewGosakt"), &Forms::make<TNewGosakt>},
        {QStringLiteral("NewLease"), &Forms::make<TNewLease>},
        {QStringLiteral("NewCertificat"), &Forms::make<TNewCertificat>},
        {QStringLiteral("NewCertUser"), &Forms::make<TNewCertUser>},
        {QStringLiteral("ListCertUser"), &Forms::make<TListCertUser>},
        {QStringLiteral("NewRegCard"), &Forms::make<TNewRegCard>},
        {QStringLiteral("NewBookReg"), &Forms::make<TNewBookReg>},
        {QStringLiteral("NewBookRec"), &Forms::make<TNewBookRec>},
        {QStringLiteral("NewBookOre"), &Forms::make<TNewBookOre>},
        {QStringLiteral("NewBookStat"), &Forms::make<TNewBookStat>},
        {QStringLiteral("NewTechDoc"), &Forms::make<TNewTechDoc>},
        {QStringLiteral("Registration"), &Forms::make<TRegistration>},
        {QStringLiteral("NewStatistics"), &Forms::make<TNewStatistics>},
        {QStringLiteral("NewStatFirms"), &Forms::make<TNewStatFirms>},
        {QStringLiteral("NewReplication"), &Forms::make<TNewReplication>},
        {QStringLiteral("ListReplication"), &Forms::make<TListReplication>},
        {QStringLiteral("AddGroupeCards"), &Forms::make<TAddGroupeCards>},
        {QStringLiteral("FormScan"), &Forms::make<TFormScan>},
        {QStringLiteral("NewOrder"), &Forms::make<TNewOrder>},
        {QStringLiteral("NewVisit"), &Forms::make<TNewVisit>},
        {QStringLiteral("NewOrderDoc"), [] { return new TNewOrderDoc(Orders::OrderDocCardSpec()); }},
        {QStringLiteral("NewOwnerDoc"), [] { return new TNewOrderDoc(Orders::OwnerDocCardSpec()); }},
        {QStringLiteral("NewBuilding"), &Forms::make<TNewBuilding>},
        {QStringLiteral("ListPlan"), &Forms::make<TListPlan>},
        {QStringLiteral("NewOwner"), &Forms::make<TNewOwner>},
        {QStringLiteral("ListOwner"), &Forms::make<TListOwner>},
        {QStringLiteral("NewBuildingSrv"), &Forms::make<TNewBuildingSrv>},
        {QStringLiteral("NewRestriction"), &Forms::make<TNewRestriction>},
        {QStringLiteral("NewPledge"), &Forms::make<TNewPledge>},
    };
    all += DocumentFinding::windows();
    return all;
}

bool card(const QString& name, Details::CardMode mode) {
    return exec(name, mode == Details::CardMode::New ? Forms::kNew : Forms::kEdit) == Forms::kOk;
}
} // namespace

Forms::WindowRegistry& windows() {
    static Forms::WindowRegistry w(table());
    return w;
}

QString exec(const QString& name, const QString& mode) {
    QDialog* w = window(name);
    if (!qobject_cast<TCardWindow*>(w) && !qobject_cast<TListWindow*>(w)) {
        if (w)
            Modal::exec(w);
        return Forms::kCancel;
    }
    return Forms::execWindow(w, mode);
}

void install() {
    ShellLinks::SetWindowFactory(RegisterWindowKind::Gosakt, [] { return new TGosakt; });
    ParcelDocuments::GosaktCard = [](Details::CardMode mode) {
        return card(QStringLiteral("NewGosakt"), mode);
    };
    ShellLinks::SetWindowFactory(RegisterWindowKind::RegCard, [] { return new TRegCard; });
    ShellLinks::SetWindowFactory(RegisterWindowKind::Lease, [] { return new TLease; });
    Details::LeaseCard = [](Details::CardMode mode) { return card(QStringLiteral("NewLease"), mode); };
    ShellLinks::SetWindowFactory(RegisterWindowKind::Certificat, [] { return new TCertificat; });
    ParcelDocuments::CertificatCard = [](Details::CardMode mode) {
        return card(QStringLiteral("NewCertificat"), mode);
    };
    ParcelDocuments::CertUserCard = [](Details::CardMode mode) {
        return card(QStringLiteral("NewCertUser"), mode);
    };
    ShellLinks::SetWindowFactory(RegisterWindowKind::BookReg, [] { return new TBookReg; });
    ParcelDocuments::RegCardCard = [](Details::CardMode mode) {
        return card(QStringLiteral("NewRegCard"), mode);
    };
    ShellLinks::SetWindowFactory(RegisterWindowKind::TechDoc, [] { return new TTechDoc; });
    ParcelDocuments::TechDocCard = [](Details::CardMode mode) {
        return card(QStringLiteral("NewTechDoc"), mode);
    };
    CommandMap::Registration = [] { Registration::Run(); };
    ShellLinks::SetWindowFactory(RegisterWindowKind::Order, [] { return new TOrder; });
    ShellLinks::SetWindowFactory(RegisterWindowKind::Building, [] { return new TBuilding; });
}

void reset() {
    windows().reset();
    ShellLinks::SetWindowFactory(RegisterWindowKind::Gosakt, nullptr);
    ParcelDocuments::GosaktCard = nullptr;
    ShellLinks::SetWindowFactory(RegisterWindowKind::RegCard, nullptr);
    ShellLinks::SetWindowFactory(RegisterWindowKind::Lease, nullptr);
    Details::LeaseCard = nullptr;
    ShellLinks::SetWindowFactory(RegisterWindowKind::Certificat, nullptr);
    ParcelDocuments::CertificatCard = nullptr;
    ParcelDocuments::CertUserCard = nullptr;
    ShellLinks::SetWindowFactory(RegisterWindowKind::BookReg, nullptr);
    ParcelDocuments::RegCardCard = nullptr;
    ShellLinks::SetWindowFactory(RegisterWindowKind::TechDoc, nullptr);
    ParcelDocuments::TechDocCard = nullptr;
    CommandMap::Registration = nullptr;
    ShellLinks::SetWindowFactory(RegisterWindowKind::Order, nullptr);
    ShellLinks::SetWindowFactory(RegisterWindowKind::Building, nullptr);
}

} // namespace DocumentWindows
