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

namespace CardBatches {

const Cards::CardSpec& ReplicationSpec() {
    static const Cards::CardSpec s =
        batchSpec("NewReplication", "EdRepCard", "DM1.QbReplication", "RepCard", "Создание новой репликации",
                  "Изменение параметров репликации", "Rep_Date");
    return s;
}
} // namespace CardBatches

namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TNewReplication::TNewReplication(QWidget* parent) : TCardWindow(CardBatches::ReplicationSpec(), parent) {
    QLineEdit* key = CardBatches::bound(this, fields, QStringLiteral("ID_RepCard"));
    key->setReadOnly(true);
    m_form->addRow(S("Код записи"), key);
    m_form->addRow(S("Дата репликации"), CardBatches::bound(this, fields, QStringLiteral("Rep_Date")));
    m_form->addRow(S("Номер"), CardBatches::bound(this, fields, QStringLiteral("Rep_Number")));
    m_form->addRow(S("Наименивание"), CardBatches::bound(this, fields, QStringLiteral("Rep_Name")));
    SpeedButton14 = CardUi::button(this, "SpeedButton14", S("Формирование наименования"));
    m_form->addRow(QString(), SpeedButton14);
    m_form->addRow(S("Количество карточек"), CardBatches::bound(this, fields, QStringLiteral("Rep_Sum")));
    m_form->addRow(S("Передано карточек"), CardBatches::bound(this, fields, QStringLiteral("REP_TAKE")));
    connect(SpeedButton14, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton14Click(); }); });
}

using CardBatches::shown;

void TNewReplication::SpeedButton14Click() {
    commitTyping();
    Dataset* ds = logic.dataset();
    if (ds->state() == Dataset::State::Browse)
        ds->edit();
    ds->fieldByName(QStringLiteral("Rep_Name"))
        .setAsString(CardBatches::ReplicationName(shown(fields, "Rep_Date"), shown(fields, "Rep_Number")));
}

void TNewReplication::save() {
    commitTyping();
    if (!CardBatches::ReplicationCanSave(shown(fields, "Rep_Date"), shown(fields, "Rep_Number"),
                                         shown(fields, "Rep_Name"))) {
        Prompt::error(CardBatches::ReplicationMessage());
        return;
    }
    TCardWindow::save();
    if (Hint() == QLatin1String("Ok"))
        CardBatches::SaveReplication(*logic.dataset());
}
