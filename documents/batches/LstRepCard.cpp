/*
 * Lists the replications and lets the user create, edit, delete or choose one. Creating and
 * editing open the NewReplication window, which works on the same dataset DM1.QbReplication, so it
 * edits the row on which the list stands.
 */
#include "documents/batches/LstRepCard.h"

#include "documents/DocumentWindowsUi.h"
#include "documents/batches/CardBatches.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"

namespace CardBatches {
const Cards::PickerSpec& ReplicationListSpec() {
    // The lambda fills the description once, on the first call; later calls return the same
    // object.
    static const Cards::PickerSpec spec = [] {
        Cards::PickerSpec s;
        s.name = QStringLiteral("ListReplication");
        s.unit = QStringLiteral("LstRepCard");
        s.dataset = QStringLiteral("DM1.QbReplication");
        s.caption = QStringLiteral("Список репликаций");
        // Only a choice made while the list is shown answers "Ok".
        s.keep = Cards::KeepOnClose::Ok;
        return s;
    }();
    return spec;
}
} // namespace CardBatches

TListReplication::TListReplication(QWidget* parent)
    : TListWindow(CardBatches::ReplicationListSpec(),
                  {QStringLiteral("ID_RepCard"), QStringLiteral("Rep_Date"), QStringLiteral("Rep_Number"),
                   QStringLiteral("Rep_Name"), QStringLiteral("Rep_Sum")},
                  parent) {
    setTitles({{"ID_RepCard", "Код"},
               {"Rep_Date", "Дата"},
               {"Rep_Number", "Номер"},
               {"Rep_Name", "Наименование"},
               {"Rep_Sum", "Количество"}});
    // The same command the list's own creation uses is also handed to the logic, which can then
    // start a new replication without the user asking, as happens when the list is opened empty.
    logic.create = [this] { createCommand(); };
}

void TListReplication::beforeShow() {
    // An answer of an earlier showing does not count.
    Hint().clear();
}

void TListReplication::createCommand() {
    DocumentWindows::exec(QStringLiteral("NewReplication"), QStringLiteral("New"));
}

void TListReplication::editCommand() {
    // With no rows there is no current record for the editor to open, so the command does nothing.
    if (logic.hasRows())
        DocumentWindows::exec(QStringLiteral("NewReplication"), QStringLiteral("Edit"));
}

void TListReplication::deleteCommand() {
    Dataset* ds = logic.dataset();
    // Checked before the question, since the question quotes the name from the current row.
    if (!logic.hasRows())
        return;
    // Deletes only after the user agrees, and exactly the row whose name was shown.
    if (Prompt::confirm(
            CardBatches::DeleteReplicationQuestion(ds->fieldByName(QStringLiteral("Rep_Name")).AsString())))
        ds->deleteRecord();
}
