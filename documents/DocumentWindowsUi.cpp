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
QDialog* make(const QString& name) {
    if (name == QLatin1String("NewGosakt"))
        return new TNewGosakt;
    if (name == QLatin1String("NewLease"))
        return new TNewLease;
    if (name == QLatin1String("NewCertificat"))
        return new TNewCertificat;
    if (name == QLatin1String("NewCertUser"))
        return new TNewCertUser;
    if (name == QLatin1String("ListCertUser"))
        return new TListCertUser;
    if (name == QLatin1String("NewRegCard"))
        return new TNewRegCard;
    if (name == QLatin1String("NewBookReg"))
        return new TNewBookReg;
    if (name == QLatin1String("NewBookRec"))
        return new TNewBookRec;
    if (name == QLatin1String("NewBookOre"))
        return new TNewBookOre;
    if (name == QLatin1String("NewBookStat"))
        return new TNewBookStat;
    if (name == QLatin1String("NewTechDoc"))
        return new TNewTechDoc;
    if (name == QLatin1String("Registration"))
        return new TRegistration;
    if (name == QLatin1String("NewStatistics"))
        return new TNewStatistics;
    if (name == QLatin1String("NewStatFirms"))
        return new TNewStatFirms;
    if (name == QLatin1String("NewReplication"))
        return new TNewReplication;
    if (name == QLatin1String("ListReplication"))
        return new TListReplication;
    if (name == QLatin1String("AddGroupeCards"))
        return new TAddGroupeCards;
    if (name == QLatin1String("FormScan"))
        return new TFormScan;
    if (name == QLatin1String("NewOrder"))
        return new TNewOrder;
    if (name == QLatin1String("NewVisit"))
        return new TNewVisit;
    if (name == QLatin1String("NewOrderDoc"))
        return new TNewOrderDoc(Orders::OrderDocCardSpec());
    if (name == QLatin1String("NewOwnerDoc"))
        return new TNewOrderDoc(Orders::OwnerDocCardSpec());
    if (name == QLatin1String("NewBuilding"))
        return new TNewBuilding;
    if (name == QLatin1String("ListPlan"))
        return new TListPlan;
    if (name == QLatin1String("NewOwner"))
        return new TNewOwner;
    if (name == QLatin1String("ListOwner"))
        return new TListOwner;
    if (name == QLatin1String("NewBuildingSrv"))
        return new TNewBuildingSrv;
    if (name == QLatin1String("NewRestriction"))
        return new TNewRestriction;
    if (name == QLatin1String("NewPledge"))
        return new TNewPledge;
    return DocumentFinding::make(name);
}

bool card(const QString& name, Details::CardMode mode) {
    return exec(name, mode == Details::CardMode::New ? Forms::kNew : Forms::kEdit) == Forms::kOk;
}
} // namespace

Forms::WindowRegistry& windows() {
    static Forms::WindowRegistry w(&make);
    return w;
}

QString exec(const QString& name, const QString& mode) {
    QDialog* w = window(name);
    if (!qobject_cast<TCardWindow*>(w) && !qobject_cast<TListWindow*>(w)) {
        if (w)
            Modal::exec(w);
        return Forms::kCancel;
    }
    return RegisterWindows::execWindow(w, mode);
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
