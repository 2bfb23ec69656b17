/*
 * Shows the register of state acts above the links of acts to parcels and right holders, and turns
 * toolbar, menu, mouse and keyboard input into calls of the Gosakts functions. The window holds no
 * data of its own: both grids stand on datasets of DM1, and the commands act on the current row
 * there. Acts are created and changed in the card window, links through the parcel-and-holder
 * picker. Whether a link command may run is asked twice, once when the menu opens and again on the
 * click.
 */
#include "documents/acts/FGosakt.h"

#include "data/Data1.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/acts/GosaktLogic.h"
#include "documents/finding/FSeekDialogs.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/dialogs/Prompt.h"
#include "register/records/LstObjUser.h"
#include "shell/ShellLinks.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The base class puts commands, sort buttons and grids into its own layout or lists, so here the
// calls mostly set order and names. The acts are queried before the grid over them is made.
TGosakt::TGosakt(QWidget* parent)
    : DocumentRegisterWindow(QStringLiteral("Gosakt"), u"Государственные акты"_s, parent) {
    tbAppend = command("tbAppend", u"Создать"_s, [this] { nAppendClick(); });
    tbEdit = command("tbEdit", u"Изменить"_s, [this] { nEditClick(); });
    tbDelete = command("tbDelete", u"Удалить"_s, [this] { nDeleteClick(); });
    ToolButton3 = command("ToolButton3", u"Создание записи в текущей книге регистрации"_s,
                          [this] { ToolButton3Click(); });
    tbCreateRegCard = command("tbCreateRegCard", u"Создание регистрационной карточки"_s, [] {});
    ToolButton2 = command("ToolButton2", u"Просмотр земельного участка"_s, [] {});
    tbCreateRegCard->setEnabled(false);
    ToolButton2->setEnabled(false);
    tbFind = command("tbFind", u"Найти ..."_s, [] { DocumentFinding::Show(QStringLiteral("SeekGosakt")); });
    tbFindNext = command("tbFindNext", u"Найти далее"_s,
                         [] { DocumentFinding::FindNext(QStringLiteral("SeekGosakt"), false); });
    tbSelect =
        command("tbSelect", u"Выбрать"_s, [] { DocumentFinding::Show(QStringLiteral("SelectGosAkt")); });
    tbFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    tbFindNext->setShortcut(QKeySequence(QStringLiteral("F3")));
    tbSelect->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    tbSave = command("tbSave", u"Сохранить изменения"_s, [this] { tbSaveClick(); });

    Dataset* acts = DM1->QbGosAkt;
    Documents::Requery(*acts, Gosakts::InitialOrder(), QStringLiteral("ID_Gosakt"));
    // The button shown as pressed has to match InitialOrder(): both stand for Blank_Num_Value.
    // Change one and the buttons no longer tell the order of the first list.
    addSortButtons(Gosakts::Sorts(), QStringLiteral("sbSortNumber"),
                   [](const QString& b) { Gosakts::SortBy(b); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    DBGridBarcode = addGrid(
        "DBGridBarcode", acts,
        {u"ID_Kuatu"_s, u"Blank_Num"_s, u"NameStatus"_s, u"G_Date"_s, u"NameTypeLegal"_s, u"G_Note"_s},
        {u"Кадастровый номер"_s, u"Номер"_s, u"Состояние"_s, u"Дата состояния"_s,
         u"Форма государственного акта"_s, u"Комментарии"_s});
    // Even records on grey.
    DBGridBarcode->setAlternatingRowColors(true);
    QPalette p = DBGridBarcode->palette();
    p.setColor(QPalette::AlternateBase, QColor(0xE4, 0xE4, 0xE4));
    DBGridBarcode->setPalette(p);
    connect(DBGridBarcode, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { DBGridBarcodeDblClick(); }); });
    // The acts go in first and so take the upper half of the vertical splitter.
    splitter->addWidget(DBGridBarcode);

    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(new QLabel(u"Земельные участки и субъекты права"_s, lower));
    DBGrid2 = addGrid("DBGrid2", DM1->TbGosAktLnk, {u"Address"_s, u"NameUser"_s},
                      {u"Земельный участок"_s, u"Субъект права"_s});
    lowerLayout->addWidget(DBGrid2);
    splitter->addWidget(lower);
    m_layout->addWidget(splitter, 1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    nLinksAppend = PopupMenu2->addAction(u"Создать"_s);
    nLinksAppend->setObjectName(QStringLiteral("nLinksAppend"));
    nLinksEdit = PopupMenu2->addAction(u"Изменить"_s);
    nLinksEdit->setObjectName(QStringLiteral("nLinksEdit"));
    nLinksDelete = PopupMenu2->addAction(u"Удалить"_s);
    nLinksDelete->setObjectName(QStringLiteral("nLinksDelete"));
    connect(nLinksAppend, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { nLinksAppendClick(); }); });
    connect(nLinksEdit, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { nLinksEditClick(); }); });
    connect(nLinksDelete, &QAction::triggered, this,
            [this] { CommandGuard::run([this] { nLinksDeleteClick(); }); });
    // The enabled states are worked out each time the menu opens, since rows come and go in both
    // datasets while the window lives.
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] {
        nLinksAppend->setEnabled(Gosakts::CanAppendLink());
        nLinksEdit->setEnabled(Gosakts::CanChangeLink());
        nLinksDelete->setEnabled(Gosakts::CanChangeLink());
    });
    PopupKeys::PopUpOn(PopupMenu2, DBGrid2);
    // Gives the navigator and the commands a grid to follow before one has got the focus.
    follow(DBGridBarcode);
}

// The list is read again only after "Ok"; a cancelled card leaves it as it is.
void TGosakt::appendAct() {
    if (DocumentWindows::exec(QStringLiteral("NewGosakt"), Forms::kNew) == Forms::kOk)
        Documents::Reread(*DM1->QbGosAkt, QStringLiteral("ID_Gosakt"));
}

// Does nothing on an empty list. No reading again is needed here, as the card calls
// Gosakts::AfterSave itself when it saves.
void TGosakt::editAct() {
    if (Forms::hasRows(*DM1->QbGosAkt))
        DocumentWindows::exec(QStringLiteral("NewGosakt"), Forms::kEdit);
}

void TGosakt::nAppendClick() {
    appendAct();
}

void TGosakt::nEditClick() {
    editAct();
}

void TGosakt::nDeleteClick() {
    Gosakts::DeleteAct(*DM1->QbGosAkt);
}

// The lambda is the editor that BookEntryFromAct calls once the entry is prepared. The mode tells
// the card whether the entry is new or found, and anything but "Ok" counts as declined.
void TGosakt::ToolButton3Click() {
    Gosakts::BookEntryFromAct([](const QString& mode) {
        return DocumentWindows::exec(QStringLiteral("NewBookRec"), mode) == Forms::kOk;
    });
}

void TGosakt::tbSaveClick() {
    Documents::Reread(*DM1->QbGosAkt, QStringLiteral("ID_GosAkt"));
}

// On an empty list a double click creates the first act instead of doing nothing.
void TGosakt::DBGridBarcodeDblClick() {
    if (Forms::hasRows(*DM1->QbGosAkt))
        editAct();
    else
        appendAct();
}

// Only the grid of acts has a quick find. Its characters count as taken even when QuickFind()
// returns at once, as on an empty list; those of the link grid are left to the base class.
bool TGosakt::typed(QTableView* grid, const QString& text) {
    if (grid != DBGridBarcode)
        return false;
    QuickFind(text);
    return true;
}

void TGosakt::QuickFind(const QString& typed) {
    Dataset* acts = DM1->QbGosAkt;
    // The test for an empty text also protects typed.at(0) below.
    if (!Forms::hasRows(*acts) || typed.isEmpty())
        return;
    // The first character typed settles the caption and the kind of search, even if the answer is
    // then rewritten in the prompt. After "7" the search is for a cadastral number or barcode,
    // after a letter for a blank number. The lambda holds references to locals, so it must not
    // outlive this call.
    Documents::AskAndFind(Gosakts::QuickFindCaption(typed.at(0)), typed, [&](const QString& answer) {
        return Gosakts::QuickFind(*acts, typed.at(0), answer);
    });
}

// With append a link is added, without it the current link is overwritten. The picker starts from
// the territorial code of the current act, and nothing is stored unless it answered "Ok". The
// braces fill LinkPick by position, so the order of the four values matters.
void TGosakt::pickLink(bool append) {
    Documents::ParcelHolder pick;
    if (Documents::PickParcelHolder(DM1->QbGosAkt->fieldByName(QStringLiteral("ID_Kuatu")).AsString(), pick))
        Gosakts::StoreLink(append, {pick.object, pick.user, pick.address, pick.nameUser});
}

// Tested again here because the method is public and can be called without the menu.
void TGosakt::nLinksAppendClick() {
    if (Gosakts::CanAppendLink())
        pickLink(true);
}

void TGosakt::nLinksEditClick() {
    if (Gosakts::CanChangeLink())
        pickLink(false);
}

// No test or question here: DeleteLink() does both.
void TGosakt::nLinksDeleteClick() {
    Gosakts::DeleteLink();
}
