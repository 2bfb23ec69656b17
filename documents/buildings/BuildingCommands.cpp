/*
 * Runs the real-estate register's commands: adding and editing buildings, copying a holder,
 * deleting detail rows and printing the marked buildings. The cards come in as callbacks; a
 * command puts the shared DM4 dataset into insert or edit state, runs the card on that row and
 * cancels whatever the card leaves unposted. A card therefore has to post its row before it
 * answers. Commands that move the building list remember the current building and holder
 * beforehand and can return to them.
 */
#include "documents/buildings/BuildingCommands.h"

#include "data/Data4.h"
#include "documents/buildings/BuildingLogic.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/report/ReportPrepared.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"

using namespace Qt::StringLiterals;

namespace BuildingCommands {

namespace {
// A row still being inserted gives null like a closed or empty dataset, because it is not yet a
// place to return to.
QVariant keyOf(Dataset* ds, const char* field) {
    return ds && ds->isActive() && !ds->isEmpty() && ds->state() != Dataset::State::Insert
               ? ds->fieldByName(QString::fromLatin1(field)).Value()
               : QVariant();
}
// The building and holder that were current, stood on again.
struct Position {
    // Both keys are read when the object is created, so it has to be made before the list is
    // appended to or moved.
    QVariant building = keyOf(DM4->QbBuilding, "ID_Building");
    QVariant owner = keyOf(DM4->TbOwner, "ID_Owner");
    void restore() const {
        // The conditions run in order: the building is located first, and the holder is sought
        // only when that succeeded.
        if (!building.isNull() && DM4->QbBuilding->isActive() &&
            DM4->QbBuilding->locate(QStringLiteral("ID_Building"), building) && !owner.isNull() &&
            DM4->TbOwner->isActive())
            DM4->TbOwner->locate(QStringLiteral("ID_Owner"), owner);
    }
};
// The right and the presence of a row are checked before the question, so the user is not asked
// about a deletion that cannot happen. True means the row was deleted.
bool deleteRow(Dataset* ds, const QString& question) {
    if (!Buildings::CanDelete() || !ds->isActive() || !Forms::hasRows(*ds))
        return false;
    if (!Prompt::confirm(question))
        return false;
    ds->deleteRecord();
    return true;
}
QString field(Dataset* ds, const char* name) {
    return ds->fieldByName(QString::fromLatin1(name)).AsString();
}
} // namespace

bool NewBuilding(const Card& buildingCard, const Card& ownerCard) {
    const Position was;
    Dataset* list = DM4->QbBuilding;
    if (!list->isActive())
        list->open();
    list->append();
    // Any answer other than cancel counts as stored. The check for a pending edit is needed
    // because the card may have closed the insert itself.
    if (buildingCard(Forms::kNew) == Forms::kCancel) {
        if (Forms::editing(*list))
            list->cancel();
        was.restore();
        return false;
    }
    if (Prompt::confirm(OwnersQuestion(field(list, "Address")))) {
        Dataset* owners = DM4->TbOwner;
        if (!owners->isActive())
            owners->open();
        owners->append();
        // The key is taken from the building row after its card has run, which ties the holder to
        // the building just created.
        owners->fieldByName(QStringLiteral("ID_Building"))
            .setValue(list->fieldByName(QStringLiteral("ID_Building")).Value());
        // Here only OK keeps the row. A refused holder card does not undo the building, and the
        // command still answers true.
        if (ownerCard(Forms::kCreate) != Forms::kOk && Forms::editing(*owners))
            owners->cancel();
    }
    return true;
}

bool EditBuilding(const Card& buildingCard) {
    Dataset* list = DM4->QbBuilding;
    if (!Forms::hasRows(*list))
        return false;
    list->edit();
    const bool stored = buildingCard(Forms::kEdit) == Forms::kOk;
    // This runs after OK as well: an edit the card answered for but did not post is dropped.
    if (Forms::editing(*list))
        list->cancel();
    return stored;
}

bool CloneOwner(const Card& ownerCard) {
    Dataset* owners = DM4->TbOwner;
    // The values are read through a second dataset, because appending to the first one leaves the
    // row being copied. The refresh comes before the search so that the copy is made from current
    // data.
    Dataset* second = DM4->TsOwner;
    const QVariant key = keyOf(owners, "ID_Owner");
    if (key.isNull())
        return false;
    if (!second->isActive())
        second->open();
    second->refresh();
    if (!second->locate(QStringLiteral("ID_Owner"), key))
        return false;
    const QList<DatasetField*> from = second->fields();
    owners->append();
    // Copying starts at the third field, so TsOwner has to deliver the key and the building as its
    // first two. Fields are matched by name, and those TbOwner lacks are passed over.
    for (qsizetype i = 2; i < from.size(); ++i)
        if (DatasetField* to = owners->findField(from[i]->name()))
            to->setValue(from[i]->Value());
    const bool stored = ownerCard(Forms::kNew) == Forms::kOk;
    if (!stored && Forms::editing(*owners))
        owners->cancel();
    return stored;
}

bool DeletePlanLink() {
    Dataset* ds = DM4->TbBuildingLnk;
    return deleteRow(ds,
                     u"Вы уверены, что хотите удалить связь с объектом - "_s + field(ds, "Name") + u" ?"_s);
}

bool DeleteOwnerDoc() {
    Dataset* ds = DM4->TbOwnerDoc;
    return deleteRow(ds, u"Вы уверены, что хотите удалить документ от "_s +
                             ds->fieldByName(QStringLiteral("DateTake")).displayText() + u" ?"_s);
}

bool DeleteServitude() {
    return deleteRow(DM4->TbBuildingSrv, u"Вы уверены, что хотите удалить сервитут ?"_s);
}

bool DeleteRestriction() {
    return deleteRow(DM4->TbRestriction, u"Вы уверены, что хотите удалить ограничение ?"_s);
}

bool DeletePledge() {
    Dataset* ds = DM4->TbPledge;
    return deleteRow(ds,
                     u"Вы уверены, что хотите удалить залог номер "_s + field(ds, "Reg_Number") + u" ?"_s);
}

// The template is loaded and the printer chosen before the list is touched, so a declined printer
// returns 0 with nothing to put back. After that, both the normal end and an error go through
// putBack, and the error is thrown on afterwards.
int PrintMarked(const QString& file, RegisterPrinting::BatchOutput& output,
                const std::function<bool()>& stop) {
    Dataset& list = *DM4->QbBuilding;
    if (!list.isActive())
        return 0;
    const Position was;
    ReportEngine& engine = ReportRunner().frReport();
    engine.loadFromFile(file);
    if (!output.ChoosePrinter())
        return 0;
    const TStartData& start = StartData();
    ReportRunner().SetReportVariable(QStringLiteral("StartPath"), start.StartPath);
    ReportRunner().SetReportVariable(QStringLiteral("WorkPath"), start.WorkPath);
    ReportRunner().SetNumberFormats();
    // Each flag is set right after its step succeeds, so putBack undoes only what was really
    // begun.
    bool progressShown = false, mergeBaseOpen = false, controlsDisabled = false;
    const auto putBack = [&] {
        // A failure to close the merge base is swallowed, so that the progress window and the
        // list's controls are still restored.
        try {
            if (mergeBaseOpen)
                ReportRunner().CloseMergeBase();
        } catch (...) {
        }
        if (progressShown)
            output.ProgressEnd();
        if (controlsDisabled)
            list.enableControls();
        try {
            was.restore();
        } catch (...) {
            // The batch's own error is the one to report.
        }
    };
    int printed = 0;
    try {
        list.checkBrowseMode();
        // The marked buildings the list shows, in its order; unmarked ones are
        // neither read nor visited.
        const QList<int> keys = RegisterPrinting::MarkedShownKeys(list, QStringLiteral("Building"),
                                                                  QStringLiteral("ID_Building"));
        output.ProgressBegin(int(keys.size()));
        progressShown = true;
        list.disableControls();
        controlsDisabled = true;
        for (const int key : keys) {
            if (!list.locate(QStringLiteral("ID_Building"), key))
                continue;
            // The merge base is opened anew for each building, after the list stands on it, and
            // closed before the next one.
            ReportRunner().OpenMergeBase();
            mergeBaseOpen = true;
            // A report that could not be prepared is not counted, though the progress still
            // advances. Since stop is asked after the step, stopping after the second of five
            // printed buildings returns 2.
            if (engine.prepare() && engine.prepared()) {
                output.Print(*engine.prepared());
                ++printed;
            }
            ReportRunner().CloseMergeBase();
            mergeBaseOpen = false;
            output.ProgressStep();
            if (stop && stop())
                break;
        }
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
    return printed;
}

} // namespace BuildingCommands
