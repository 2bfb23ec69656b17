/*
 * Builds the room card, where the kind is free text on screen but a directory key, ID_Type, in the
 * record. FillRoomKinds turns the key into a name for display, and the beforePost hook turns the
 * text back into a key when the room is saved.
 */
#include "register/records/EdRoom.h"
#include "register/records/RegisterCards.h"

#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

TNewRoom::TNewRoom(QWidget* parent) : TDetailCard(*Cards::card(QStringLiteral("NewRoom")), parent) {
    QStringList floors;
    for (int i = 0; i <= 9; ++i)
        floors << QString::number(i);
    addCombo(QStringLiteral("Этаж"), QStringLiteral("Floor"), floors, 10);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    m_form->addRow(QStringLiteral("Вид назначения"), ComboBox1);
    addEdit(QStringLiteral("Площадь, м.кв"), QStringLiteral("Area"));
    addMemo(QStringLiteral("Комментарии"), QStringLiteral("Note"));
    // ComboBox1 is not bound to a column, so its text is supplied through this hook; the requested
    // name is ignored.
    logic.composed = [this](const QString&) { return QVariant(ComboBox1->currentText()); };
    logic.beforePost = [this] {
        store(QStringLiteral("ID_Type"), DetailCards::FindOrAddRoomKind(ComboBox1->currentText().trimmed()));
    };
    // The kind a room brings and the room are stored together or not at all.
    disconnect(SpeedButton1, &QPushButton::clicked, this, nullptr);
    // The earlier click handler is removed so that one click does not also save outside the
    // transaction. The directory is reread after the transaction call, which lets a newly added
    // kind appear in it.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        CommandGuard::run([this] {
            DetailCards::InTransaction([this] { save(); });
            if (DM2->TbTypeRoom->isActive())
                DM2->TbTypeRoom->refresh();
        });
    });
}

void TNewRoom::refresh() {
    TDetailCard::refresh();
    FillRoomKinds();
}

void TNewRoom::FillRoomKinds() {
    const QString shown =
        DetailCards::RoomKindName(logic.dataset()->fieldByName(QStringLiteral("ID_Type")).Value());
    // Clearing the box drops its text, and filling an empty box selects its first item, so the
    // name read above is put back last.
    ComboBox1->clear();
    ComboBox1->addItems(DetailCards::RoomKinds());
    ComboBox1->setEditText(shown);
}
