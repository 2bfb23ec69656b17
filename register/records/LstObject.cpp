/*
 * Lists parcels for picking and keeps the chosen one's key in SelIDObject. The constructor sets
 * the titles and the sort buttons, whose orders are carried out by ParcelCard::SortBy. The key is
 * zeroed before the window shows and written on selection, so a zero afterwards means nothing was
 * picked.
 */
#include "register/records/LstObject.h"
#include "register/records/RegisterCards.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/ParcelCardLogic.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

TListObject::TListObject(QWidget* parent)
    : TListWindow(*Cards::picker(QStringLiteral("ListObject")),
                  {QStringLiteral("IKN"), QStringLiteral("Address"), QStringLiteral("Area")}, parent) {
    setWindowTitle(QStringLiteral("Список земельных участков"));
    setTitles({{"IKN", "Кадастровый номер"}, {"Address", "Адрес земельного участка"}, {"Area", "Площадь"}});
    // Create, edit and delete are not the picker's; find and find next do nothing.
    for (const char* name : {"ToolButton1", "ToolButton3", "ToolButton26"})
        buttons.value(QString::fromLatin1(name))->setEnabled(false);
    const QList<QToolButton*> sorts =
        addSortButtons({{"sbSortCode", "Сортировка по порядку", "PR_Object"},
                        {"sbSortNumber", "Сортировка по индивидуальному коду", "SE_Object_IKN"},
                        {"sbSortFamily", "Сортировка по фамилии", "SE_Object_Adr"}},
                       ParcelCard::SortBy);
    // The positions follow the table above, so a button added in its middle shifts them.
    sbSortCode = sorts[0];
    sbSortNumber = sorts[1];
    sbSortFamily = sorts[2];
    sbSortNumber->setChecked(true);
}

void TListObject::selectCommand() {
    if (!logic.hasRows())
        return;
    // The key is read before select, while the row is still current.
    SelIDObject = logic.dataset()->fieldByName(QStringLiteral("ID_Object")).AsInteger();
    logic.select();
}
