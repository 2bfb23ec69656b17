#include "documents/DocumentWindowsUi.h"

#include "documents/EdBookReg.h"
#include "documents/EdCertUser.h"
#include "documents/EdCertificat.h"
#include "documents/EdGosakt.h"
#include "documents/EdLease.h"
#include "documents/EdOrder.h"
#include "documents/EdOrderDoc.h"
#include "documents/EdRegCard.h"
#include "documents/EdVisit.h"
#include "documents/FBookReg.h"
#include "documents/FBuilding.h"
#include "documents/FCertificat.h"
#include "documents/FGosakt.h"
#include "documents/FLease.h"
#include "documents/FOrder.h"
#include "documents/FRegCard.h"
#include "documents/LstCertUser.h"
#include "documents/finding/FSeekDialogs.h"
#include "platform/dialogs/ModalRunnerUi.h"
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
    if (name == QLatin1String("NewOrder"))
        return new TNewOrder;
    if (name == QLatin1String("NewVisit"))
        return new TNewVisit;
    if (name == QLatin1String("NewOrderDoc"))
        return new TNewOrderDoc(Orders::OrderDocCardSpec());
    if (name == QLatin1String("NewOwnerDoc"))
        return new TNewOrderDoc(Orders::OwnerDocCardSpec());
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
    auto* card = qobject_cast<TCardWindow*>(window(name));
    if (!card)
        return Forms::kCancel;
    if (!mode.isNull())
        card->Hint() = mode;
    card->prepare();
    Modal::exec(card);
    // Closed some other way than its buttons (a runner that just returns).
    card->logic.closedWithoutAnswer();
    return card->Hint();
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
    ShellLinks::SetWindowFactory(RegisterWindowKind::Order, nullptr);
    ShellLinks::SetWindowFactory(RegisterWindowKind::Building, nullptr);
}

} // namespace DocumentWindows
