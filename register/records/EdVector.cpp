/*
 * Builds the adjacency card, whose drop-downs offer suggestions but also accept typed text. Some
 * lists are fixed when the card is built; the letters, the neighbour's name and the address depend
 * on current data and are refilled on refresh. A double click on a blank description box stores
 * its first suggestion.
 */
#include "register/records/EdVector.h"
#include "register/records/RegisterCards.h"

#include "data/Data1.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>

TNewVector::TNewVector(QWidget* parent) : TDetailCard(*Cards::card(QStringLiteral("NewVector")), parent) {
    addParcelPanel(false);
    auto* panel = new QFormLayout;
    EditPoint = CardUi::readOnly(this, "EditPoint");
    // This edit shows the point's key from DM1->TbPoint, not from the card's own record.
    bindEdit(EditPoint, DM1->TbPoint, QStringLiteral("ID_Point"));
    panel->addRow(QStringLiteral("Код записи"), EditPoint);
    m_top->addLayout(panel);
    DBComboBoxLitera = addCombo(QStringLiteral("Литера смежества"), QStringLiteral("Litera"), {});
    DBComboBoxGradus = addCombo(QStringLiteral("Угол поворота стрелки"), QStringLiteral("Gradus"),
                                DetailCards::ArrowAngles());
    DBComboBoxOpismej = addCombo(QStringLiteral("Описание смежества"), QStringLiteral("Opismej"),
                                 DetailCards::StandardDescriptions(), 150);
    DBComboBoxOpisDel = addCombo(QStringLiteral("Смежник - Ф.И.О."), QStringLiteral("OpisDel"), {}, 50);
    DBComboBoxOpisAdr = addCombo(QStringLiteral("Смежник - адрес"), QStringLiteral("OpisAdr"), {}, 100);
    // In an editable box the mouse events go to the inner line edit, so the filter is installed
    // there and not on the box.
    for (QComboBox* box : {DBComboBoxOpismej, DBComboBoxOpisDel, DBComboBoxOpisAdr})
        box->lineEdit()->installEventFilter(this);
}

void TNewVector::refresh() {
    TDetailCard::refresh();
    // Replacing the items would also replace the text, so the text loaded by the base refresh is
    // kept and restored.
    const auto refill = [](QComboBox* box, const QStringList& items) {
        const QString keep = box->currentText();
        box->clear();
        box->addItems(items);
        box->setEditText(keep);
    };
    refill(DBComboBoxLitera, DetailCards::Letters());
    // Gives a list of one value from the dataset's current row, or an empty list when the dataset
    // is closed or has no rows.
    const auto one = [](Dataset* ds, const char* column) {
        return ds->isActive() && !ds->isEmpty()
                   ? QStringList{ds->fieldByName(QString::fromLatin1(column)).AsString()}
                   : QStringList();
    };
    refill(DBComboBoxOpisDel, one(DM1->TbUser, "NameUser"));
    refill(DBComboBoxOpisAdr, one(DM1->QbObject, "Address"));
}

// Text made of spaces counts as blank; a box with text or without items is left alone. The value
// is stored under the box's object name, so that name must equal the column name.
void TNewVector::FillBlank(QComboBox* box) {
    if (!box->currentText().trimmed().isEmpty() || box->count() == 0)
        return;
    store(box->objectName(), box->itemText(0));
}

bool TNewVector::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick)
        for (QComboBox* box : {DBComboBoxOpismej, DBComboBoxOpisDel, DBComboBoxOpisAdr})
            if (watched == box->lineEdit())
                CommandGuard::run([this, box] { FillBlank(box); });
    // The double click is passed on and not consumed, so the line edit still handles it in its
    // usual way.
    return TDetailCard::eventFilter(watched, event);
}
