/*
 * Edits the row of card counts kept for one performer. The firm comes from the directory list,
 * whose choice is read from the current row of DM1.QbFirm, or its code and name are typed. Saving
 * checks both values in the row, runs the general card save and, once that answers "Ok", re-reads
 * the statistics.
 */
#include "documents/batches/EdStatFirm.h"

#include "data/Data1.h"
#include "directories/FDirectory.h"
#include "documents/batches/CardBatches.h"
#include "documents/batches/CardBatchesUi.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace CardBatches {

const Cards::CardSpec& PerformerSpec() {
    // The row lives in RegCardStat, the table the district editor also writes, but is reached
    // through a dataset of its own.
    static const Cards::CardSpec s = batchSpec("NewStatFirms", "EdStatFirm", "DM1.QbStatFirm", "RegCardStat",
                                               "Создание новой записи", "Изменение параметров записи", "IKN");
    return s;
}
} // namespace CardBatches

TNewStatFirms::TNewStatFirms(QWidget* parent) : TCardWindow(CardBatches::PerformerSpec(), parent) {
    QLineEdit* ikn = CardBatches::bound(this, fields, QStringLiteral("IKN"));
    // Matches the five characters that a statistics row keeps of a code: firm 123456 is stored as
    // 12345.
    ikn->setMaxLength(5);
    m_form->addRow(QString::fromUtf8("Код юридического лица"), ikn);
    SpeedButton4 = CardUi::button(this, "SpeedButton4", QString::fromUtf8("Список юридических лиц"));
    m_form->addRow(QString(), SpeedButton4);
    m_form->addRow(QString::fromUtf8("Наименование"),
                   CardBatches::bound(this, fields, QStringLiteral("S_Name")));
    CardBatches::addStateCounts(this, fields, m_form);
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton4Click(); }); });
}

void TNewStatFirms::SpeedButton4Click() {
    commitTyping();
    // Closing the list without a choice leaves the code and name as they were.
    if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != Forms::kOk)
        return;
    // The list hands back no key. Its choice is the row on which it leaves DM1.QbFirm, so the key
    // and name must be read here before anything moves that dataset.
    CardBatches::TakePerformer(*logic.dataset(),
                               DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).AsInteger(),
                               DM1->QbFirm->fieldByName(QStringLiteral("Name_Who")).AsString());
}

void TNewStatFirms::save() {
    commitTyping();
    Dataset* ds = logic.dataset();
    // The check reads the dataset's fields and not the boxes, so typing has to be committed before
    // it.
    if (!CardBatches::PerformerCanSave(ds->fieldByName(QStringLiteral("IKN")).AsString(),
                                       ds->fieldByName(QStringLiteral("S_Name")).AsString())) {
        Prompt::error(CardBatches::PerformerMessage());
        return;
    }
    TCardWindow::save();
    // Any answer but "Ok" means the general save did not go through, and the statistics are then
    // not re-read.
    if (Hint() == QLatin1String("Ok"))
        CardBatches::SaveStatistics(*ds);
}
