/*
 * Maps window names to the code that creates the windows, and connects the rest of the program to
 * them. The registry is built from table on first use; exec looks a window up by name and runs it
 * in the way its type needs. install hands out the callbacks: window factories for the frame, and
 * card hooks that lead back through card and exec to the registry. reset takes the same callbacks
 * away again, so a line added to install needs its counterpart in reset.
 */
#include "documents/DocumentWindowsUi.h"

#include "documents/acts/EdGosakt.h"
#include "documents/acts/FGosakt.h"
#include "documents/batches/EdRepCard.h"
#include "documents/batches/EdStatFirm.h"
#include "documents/batches/EdStatistics.h"
#include "documents/batches/FGroupe.h"
#include "documents/batches/LstRepCard.h"
#include "documents/books/EdBookReg.h"
#include "documents/books/FBookReg.h"
#include "documents/buildings/EdBuilding.h"
#include "documents/buildings/EdBuildingSrv.h"
#include "documents/buildings/EdOwner.h"
#include "documents/buildings/EdPledge.h"
#include "documents/buildings/EdRestriction.h"
#include "documents/buildings/FBuilding.h"
#include "documents/buildings/LstOwner.h"
#include "documents/buildings/LstPlan.h"
#include "documents/certificates/EdCertUser.h"
#include "documents/certificates/EdCertificat.h"
#include "documents/certificates/FCertificat.h"
#include "documents/certificates/LstCertUser.h"
#include "documents/finding/FSeekDialogs.h"
#include "documents/leases/EdLease.h"
#include "documents/leases/FLease.h"
#include "documents/orders/EdOrder.h"
#include "documents/orders/EdOrderDoc.h"
#include "documents/orders/EdVisit.h"
#include "documents/orders/FOrder.h"
#include "documents/regcards/EdRegCard.h"
#include "documents/regcards/FRegCard.h"
#include "documents/registration/FReg.h"
#include "documents/scanning/FScan.h"
#include "documents/techdocs/EdTechDoc.h"
#include "documents/techdocs/FTechDoc.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/CommandMap.h"
#include "register/DetailCommands.h"
#include "register/records/ParcelDocuments.h"
#include "shell/ShellLinks.h"

namespace DocumentWindows {

namespace {
// The registers' cards and lists, then the search and pick windows.
Forms::WindowTable table() {
    // The names are the keys that exec and the card hooks pass as plain text, so a renamed entry
    // must be renamed at its callers too. NewOrderDoc and NewOwnerDoc are one class under two
    // names: its constructor takes a card spec, so these two entries need a lambda where the
    // others use Forms::make.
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
    // The search and pick windows are listed by their own module and joined here, so one lookup by
    // name serves them and the cards alike.
    all += DocumentFinding::windows();
    return all;
}

// Reduces a card's run to yes or no for the hooks in install. CardMode::New becomes the text mode
// kNew and every other mode kEdit. Only kOk counts as yes, so a cancelled card and a name without
// a window both give false.
bool card(const QString& name, Details::CardMode mode) {
    return exec(name, mode == Details::CardMode::New ? Forms::kNew : Forms::kEdit) == Forms::kOk;
}
} // namespace

Forms::WindowRegistry& windows() {
    // The table is read once, when the first caller asks for the registry. Later calls, the one in
    // reset included, get this same object.
    static Forms::WindowRegistry w(table());
    return w;
}

// Callers compare the returned text with Forms::kOk to learn whether they may go on and use what
// was picked or stored.
QString exec(const QString& name, const QString& mode) {
    QDialog* w = window(name);
    // qobject_cast turns a null pointer into null, so an unknown name also lands in this branch
    // and ends as kCancel without a separate test.
    if (!qobject_cast<TCardWindow*>(w) && !qobject_cast<TListWindow*>(w)) {
        // A dialog that is neither a card nor a list has no mode to receive. It is only shown, and
        // its own result is not passed on: the caller gets kCancel however the dialog was closed.
        if (w)
            Modal::exec(w);
        return Forms::kCancel;
    }
    // Cards and lists take the mode before they are shown and answer with the Hint they hold
    // afterwards.
    return Forms::execWindow(w, mode);
}

// Has to run before the frame or the parcel register asks for one of these windows. The lambdas
// create nothing now: a window comes into being when its callback is called.
void install() {
    // A factory makes a new register window at each call, unlike the named windows, which the
    // registry keeps and hands out again.
    ShellLinks::SetWindowFactory(RegisterWindowKind::Gosakt, [] { return new TGosakt; });
    // A card hook gets the mode from its caller and returns true only when the card ended with
    // kOk. GosaktCard with CardMode::New, for example, runs NewGosakt in mode kNew.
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
    // Registration is a command and not a card: it takes no mode and reports no result.
    CommandMap::Registration = [] { Registration::Run(); };
    ShellLinks::SetWindowFactory(RegisterWindowKind::Order, [] { return new TOrder; });
    ShellLinks::SetWindowFactory(RegisterWindowKind::Building, [] { return new TBuilding; });
}

// Mirrors install line by line, with null in place of each callback. A callback left in place
// could still open windows after the registry was emptied, since the registry object itself lives
// on.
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
