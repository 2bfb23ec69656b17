/*
 * Lets the user pick a parcel together with its holder from a list built for a territorial code.
 * The constructor adds the code field and four sort buttons, OpenList hands the code and m_sort to
 * the Holders query and titles its columns, and finished reads the chosen pair back out. The list
 * is built before the window shows and again on Enter in the code field, so a new code or order
 * takes effect at that point. OpenPairs and ClosePairs bracket the query, so finished must follow
 * OpenList.
 */
#include "register/records/LstObjUser.h"
#include "register/records/RegisterCards.h"

#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

TListObjUser::TListObjUser(QWidget* parent)
    : TListWindow(*Cards::picker(QStringLiteral("ListObjUser")),
                  {QStringLiteral("ID_Object"), QStringLiteral("ID_User"), QStringLiteral("IKN"),
                   QStringLiteral("Address"), QStringLiteral("NameUser"), QStringLiteral("Area")},
                  parent) {
    setWindowTitle(QStringLiteral("Земельные участки и субъекты права"));
    for (const char* name : {"ToolButton1", "ToolButton3", "ToolButton26"})
        buttons.value(QString::fromLatin1(name))->setEnabled(false);
    // The code and the sort buttons in a row that scrolls sideways on a
    // narrow screen.
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Код КУАТУ"), this));
    EditKuatu = new QLineEdit(this);
    EditKuatu->setObjectName(QStringLiteral("EditKuatu"));
    // Enter in this field must rebuild the list, so its key events pass through eventFilter first.
    EditKuatu->installEventFilter(this);
    row->addWidget(EditKuatu);
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("ToolButton6"));
    pick->setToolTip(QStringLiteral("Выбрать код КУАТУ"));
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, [this] { CommandGuard::run([this] { ToolButton6Click(); }); });
    row->addWidget(pick);
    // A button group is exclusive by default, so checking one order unchecks the one before it.
    auto* group = new QButtonGroup(this);
    const auto sort = [&](const char* name, const char* hint, Holders::PairSort order) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(hint));
        b->setCheckable(true);
        group->addButton(b);
        row->addWidget(b);
        // The order applies at the next build of the list.
        connect(b, &QToolButton::clicked, this, [this, order] { m_sort = order; });
        return b;
    };
    sbSortCode = sort("sbSortCode", "Сортировка по порядку", Holders::PairSort::Code);
    sbSortNumber = sort("sbSortNumber", "Сортировка по кадастровому номеру", Holders::PairSort::Number);
    sbSortFamily =
        sort("sbSortFamily", "Сортировка по наименованию субїекта права", Holders::PairSort::Holder);
    sbSortAddress =
        sort("sbSortAddress", "Сортировка по адресу земельного участка", Holders::PairSort::Address);
    // setChecked does not emit clicked, so m_sort is not written here; the checked button has to
    // agree with its initial value, Number.
    sbSortNumber->setChecked(true);
    row->addStretch();
    auto* sideways = new QScrollArea(this);
    sideways->setObjectName(QStringLiteral("SortScroll"));
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setWidgetResizable(true);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->setWidget(strip);
    // The height is taken once the row is filled, with room added for the horizontal bar so that
    // it does not cover the buttons.
    sideways->setFixedHeight(strip->sizeHint().height() +
                             sideways->horizontalScrollBar()->sizeHint().height());
    m_layout->insertWidget(1, sideways);
}

void TListObjUser::OpenList() {
    Holders::OpenPairs(EditKuatu->text(), m_sort);
    Dataset* ds = logic.dataset();
    const std::pair<const char*, const char*> titles[] = {{"IKN", "Кадастровый номер"},
                                                          {"Address", "Адрес земельного участка"},
                                                          {"NameUser", "Субъект права"},
                                                          {"Area", "Площадь"}};
    // A column the dataset does not have is passed over, since findField's result is tested.
    for (const auto& t : titles)
        if (DatasetField* f = ds->findField(QString::fromLatin1(t.first)))
            f->setDisplayLabel(QString::fromUtf8(t.second));
}

void TListObjUser::ToolButton6Click() {
    // Replaces the code alone: the list keeps its rows until Enter is pressed in the field, as
    // setText sends no key press.
    EditKuatu->setText(DM2->PickKoatuu(EditKuatu->text(), 0));
}

void TListObjUser::finished() {
    const Holders::Pair p = Holders::ClosePairs();
    SelIDObject = p.object;
    SelIDUser = p.user;
    SelIKN = p.ikn;
    SelAddress = p.address;
    SelNameUser = p.nameUser;
    SelArea = p.area;
}

bool TListObjUser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditKuatu && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the keypad's. Answering true stops the key here, so the
        // field does not receive it as well.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            CommandGuard::run([this] { OpenList(); });
            return true;
        }
    }
    return TListWindow::eventFilter(watched, event);
}
