/*
 * Builds the window for picking a land parcel by cadastral number, address or area. The
 * constructor sets the titles, disables the buttons this picker has no use for and adds the sort
 * buttons, whose clicks reorder the shared dataset through ParcelCard. Selecting stores the
 * parcel's key in SelIDObject and then hands over to the common picker logic.
 */
#include "register/LstObject.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/ParcelCardLogic.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

TListObject::TListObject(QWidget* parent)
    : TListWindow(*Cards::picker(QStringLiteral("ListObject")),
                  {QStringLiteral("IKN"), QStringLiteral("Address"), QStringLiteral("Area")}, parent) {
    setWindowTitle(QStringLiteral("Список земельных участков"));
    Dataset* ds = logic.dataset();
    const std::pair<const char*, const char*> titles[] = {
        {"IKN", "Кадастровый номер"}, {"Address", "Адрес земельного участка"}, {"Area", "Площадь"}};
    for (const auto& t : titles)
        if (DatasetField* f = ds->findField(QString::fromLatin1(t.first)))
            f->setDisplayLabel(QString::fromUtf8(t.second));
    // Create, edit and delete are not the picker's; find and find next do nothing.
    for (const char* name : {"ToolButton1", "ToolButton3", "ToolButton26"})
        buttons.value(QString::fromLatin1(name))->setEnabled(false);
    auto* sorts = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    // Used only while the constructor runs, so reference captures suffice; the slot keeps its own
    // copy of the index name for later clicks.
    const auto sort = [&](const char* name, const char* hint, const char* index) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(hint));
        b->setCheckable(true);
        group->addButton(b);
        sorts->addWidget(b);
        const QString indexName = QString::fromLatin1(index);
        connect(b, &QToolButton::clicked, this, [this, indexName] {
            // CommandGuard wraps the sort because it runs from a Qt slot, where an exception must
            // not escape into the event loop.
            CommandGuard::run([this, indexName] { ParcelCard::SortBy(*logic.dataset(), indexName); });
        });
        return b;
    };
    sbSortCode = sort("sbSortCode", "Сортировка по порядку", "PR_Object");
    sbSortNumber = sort("sbSortNumber", "Сортировка по индивидуальному коду", "SE_Object_IKN");
    sbSortFamily = sort("sbSortFamily", "Сортировка по фамилии", "SE_Object_Adr");
    sorts->addStretch();
    // Shows cadastral number order as the chosen one; setChecked emits no clicked signal, so the
    // dataset is not sorted by this line.
    sbSortNumber->setChecked(true);
    m_layout->insertLayout(1, sorts);
}

// On an empty list nothing is selected and SelIDObject keeps its former value.
void TListObject::selectCommand() {
    if (!logic.hasRows())
        return;
    // The key is stored before select() so that it is already set when the selection takes effect.
    SelIDObject = logic.dataset()->fieldByName(QStringLiteral("ID_Object")).AsInteger();
    logic.select();
}
