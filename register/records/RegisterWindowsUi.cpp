/*
 * Connects window names with the dialogs of the parcel register and runs those dialogs modally. A
 * name is looked up in the one registry that windows() holds, which is filled from table(). exec()
 * fetches the dialog, then either takes the change history through its own prepare, show and
 * finish steps or hands the dialog to the shared Forms runner. The registry outlives each call, so
 * a dialog keeps its state from one run to the next until reset() is called.
 */
#include "register/records/RegisterWindowsUi.h"

#include "platform/dialogs/ModalRunnerUi.h"
#include "register/records/EdAgro.h"
#include "register/records/EdDecision.h"
#include "register/records/EdLimination.h"
#include "register/records/EdMortgage.h"
#include "register/records/EdObject.h"
#include "register/records/EdPlan.h"
#include "register/records/EdPoint.h"
#include "register/records/EdPolygon.h"
#include "register/records/EdPrivilege.h"
#include "register/records/EdRoom.h"
#include "register/records/EdUser.h"
#include "register/records/EdUserDoc.h"
#include "register/records/EdVector.h"
#include "register/records/FSeekDecision.h"
#include "register/records/LstDecision.h"
#include "register/records/LstEvent.h"
#include "register/records/LstObjUser.h"
#include "register/records/LstObject.h"
#include "register/records/LstUser.h"
#include "register/records/PointCardsUi.h"

// ---- Windows by name ----

namespace RegisterWindows {

namespace {
// The keys are the names that callers pass to window() and exec(). Each value is the address of a
// maker function, so building the table constructs no dialog.
Forms::WindowTable table() {
    return {
        {QStringLiteral("NewDecision"), &Forms::make<TNewDecision>},
        {QStringLiteral("ListDecision"), &Forms::make<TListDecision>},
        {QStringLiteral("SeekDecision"), &Forms::make<TSeekDecision>},
        {QStringLiteral("NewObject"), &Forms::make<TNewObject>},
        {QStringLiteral("ListObject"), &Forms::make<TListObject>},
        {QStringLiteral("NewUser"), &Forms::make<TNewUser>},
        {QStringLiteral("ListUser"), &Forms::make<TListUser>},
        {QStringLiteral("ListObjUser"), &Forms::make<TListObjUser>},
        {QStringLiteral("ListEvent"), &Forms::make<TListEvent>},
        {QStringLiteral("NewPolygon"), &Forms::make<TNewPolygon>},
        {QStringLiteral("NewPoints"), &Forms::make<TNewPoints>},
        {QStringLiteral("NewVector"), &Forms::make<TNewVector>},
        {QStringLiteral("NewPlan"), &Forms::make<TNewPlan>},
        {QStringLiteral("NewRoom"), &Forms::make<TNewRoom>},
        {QStringLiteral("NewPlanPoint"), &Forms::make<TNewPlanPoint>},
        {QStringLiteral("NewAgro"), &Forms::make<TNewAgro>},
        {QStringLiteral("NewAgroPoint"), &Forms::make<TNewAgroPoint>},
        {QStringLiteral("NewLimination"), &Forms::make<TNewLimination>},
        {QStringLiteral("NewServPoint"), &Forms::make<TNewServPoint>},
        {QStringLiteral("NewLimPoint"), &Forms::make<TNewLimPoint>},
        {QStringLiteral("NewPrivilege"), &Forms::make<TNewPrivilege>},
        {QStringLiteral("NewUserDoc"), &Forms::make<TNewUserDoc>},
        {QStringLiteral("NewMortgage"), &Forms::make<TNewMortgage>},
    };
}
} // namespace

Forms::WindowRegistry& windows() {
    // A function static is set up on the first call, so the table isn't built before some caller
    // asks for a window.
    static Forms::WindowRegistry w(table());
    return w;
}

QString exec(const QString& name, const QString& mode) {
    QDialog* w = window(name);
    // The cast gives null for a dialog of another class, which then takes the common path below.
    if (auto* history = qobject_cast<TListEvent*>(w)) {
        // A null mode keeps the Hint left by the previous run, while an empty but non-null one
        // overwrites it.
        if (!mode.isNull())
            history->Hint = mode;
        // The order matters: prepare() runs before the window is shown and finish() after the
        // modal loop has ended. The history is for viewing, so the answer is a null string.
        history->prepare();
        Modal::exec(history);
        history->finish();
        return QString();
    }
    return Forms::execWindow(w, mode);
}

void reset() {
    windows().reset();
}

} // namespace RegisterWindows
