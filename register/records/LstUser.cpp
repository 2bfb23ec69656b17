/*
 * Shows the holders of the current parcel and lets them be created, edited and deleted from the
 * list. Creating and editing go through the NewUser window in a mode given as text, after which
 * the list is read again; deleting is left to Holders::DeleteHolder. Editing first moves
 * DM1->TbUser to the holder on the list's current row.
 */
#include "register/records/LstUser.h"
#include "register/records/RegisterCards.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "register/records/HolderLogic.h"

#include <QAction>

TListUser::TListUser(QWidget* parent)
    : TListWindow(*Cards::picker(QStringLiteral("ListUser")),
                  {QStringLiteral("DateFirst"), QStringLiteral("DateLast"), QStringLiteral("NameUser"),
                   QStringLiteral("Part")},
                  parent) {
    setWindowTitle(QStringLiteral("Список субъектов права"));
    Dataset* ds = logic.dataset();
    const std::pair<const char*, const char*> titles[] = {{"DateFirst", "Возн.права"},
                                                          {"DateLast", "Оконч.права"},
                                                          {"NameUser", "Субъект права"},
                                                          {"Part", "Часть"}};
    for (const auto& t : titles)
        if (DatasetField* f = ds->findField(QString::fromLatin1(t.first)))
            f->setDisplayLabel(QString::fromUtf8(t.second));
    for (const char* name : {"ToolButton8", "ToolButton9"})
        buttons.value(QString::fromLatin1(name))->setEnabled(false);
}

void TListUser::beforeShow() {
    // Deleting a holder needs right 21, as in the register.
    buttons.value(QStringLiteral("ToolButton1"))->setEnabled(DM1->CanDelete);
}

void TListUser::createCommand() {
    RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("New"));
    // A closed list is left closed; an open one is read again so that a new holder appears.
    if (logic.dataset()->isActive())
        logic.dataset()->refresh();
}

void TListUser::editCommand() {
    if (!logic.hasRows())
        return;
    // Puts TbUser on the listed holder by key; when the key is not found, the card stays shut
    // rather than opening on another holder.
    if (!DM1->TbUser->locate(QStringLiteral("ID_User"),
                             logic.dataset()->fieldByName(QStringLiteral("ID_User")).Value()))
        return;
    RegisterWindows::exec(QStringLiteral("NewUser"), QStringLiteral("Edit"));
    logic.dataset()->refresh();
}

void TListUser::deleteCommand() {
    Holders::DeleteHolder();
}
