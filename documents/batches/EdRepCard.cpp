/*
 * Edits one replication through text boxes bound to the current row of DM1.QbReplication. The name
 * can be typed or composed from the date and number on screen. Saving checks the three required
 * texts first, then runs the general card save, and only after that succeeds re-reads the
 * replications.
 */
#include "documents/batches/EdRepCard.h"

#include "documents/batches/CardBatches.h"
#include "documents/batches/CardBatchesUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace CardBatches {

const Cards::CardSpec& ReplicationSpec() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid for every window made from it.
    static const Cards::CardSpec s =
        batchSpec("NewReplication", "EdRepCard", "DM1.QbReplication", "RepCard", "Создание новой репликации",
                  "Изменение параметров репликации", "Rep_Date");
    return s;
}
} // namespace CardBatches

TNewReplication::TNewReplication(QWidget* parent) : TCardWindow(CardBatches::ReplicationSpec(), parent) {
    QLineEdit* key = CardBatches::bound(this, fields, QStringLiteral("ID_RepCard"));
    // The record key is shown for information only and cannot be typed over.
    key->setReadOnly(true);
    m_form->addRow(u"Код записи"_s, key);
    m_form->addRow(u"Дата репликации"_s, CardBatches::bound(this, fields, QStringLiteral("Rep_Date")));
    m_form->addRow(u"Номер"_s, CardBatches::bound(this, fields, QStringLiteral("Rep_Number")));
    m_form->addRow(u"Наименивание"_s, CardBatches::bound(this, fields, QStringLiteral("Rep_Name")));
    SpeedButton14 = CardUi::button(this, "SpeedButton14", u"Формирование наименования"_s);
    m_form->addRow(QString(), SpeedButton14);
    m_form->addRow(u"Количество карточек"_s, CardBatches::bound(this, fields, QStringLiteral("Rep_Sum")));
    m_form->addRow(u"Передано карточек"_s, CardBatches::bound(this, fields, QStringLiteral("REP_TAKE")));
    connect(SpeedButton14, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton14Click(); }); });
}

using CardBatches::shown;

void TNewReplication::SpeedButton14Click() {
    // Pending typing is committed before the boxes are read, so the name is composed from what the
    // user has just entered.
    commitTyping();
    Dataset* ds = logic.dataset();
    // A row already being edited or inserted takes the new name as it is; only a row that is
    // merely browsed has to be put into editing first.
    if (ds->state() == Dataset::State::Browse)
        ds->edit();
    // The name goes into the field, not the box, and the bound box follows. A shown date
    // 01.02.2003 and number 7 give "01.02.2003 № 7".
    ds->fieldByName(QStringLiteral("Rep_Name"))
        .setAsString(CardBatches::ReplicationName(shown(fields, "Rep_Date"), shown(fields, "Rep_Number")));
}

void TNewReplication::save() {
    commitTyping();
    // A failed check returns before the general save, so the user can fill in the missing box and
    // save again.
    if (!CardBatches::ReplicationCanSave(shown(fields, "Rep_Date"), shown(fields, "Rep_Number"),
                                         shown(fields, "Rep_Name"))) {
        Prompt::error(CardBatches::ReplicationMessage());
        return;
    }
    TCardWindow::save();
    if (Hint() == QLatin1String("Ok"))
        CardBatches::SaveReplication(*logic.dataset());
}
