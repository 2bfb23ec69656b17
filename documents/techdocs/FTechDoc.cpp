/*
 * Shows the register of technical documents with a grid of linked land parcels and holders below
 * it. Buttons, shortcuts, menus and double clicks lead to the same few handlers, which open the
 * NewTechDoc card or call the TechDocs functions. They work on datasets shared through DM1, so the
 * window keeps no copy of the data. The constructor queries the register before the grids are
 * made, and showEvent later offers a new document if it is empty.
 */
#include "documents/techdocs/FTechDoc.h"

#include "data/Data1.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/finding/FSeekDialogs.h"
#include "documents/techdocs/TechDocLogic.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/PopupKeysUi.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The key column handed to both the first query and the later rereads, which must name the same
// one.
const QString kKey = QStringLiteral("ID_TechDoc");
} // namespace

TTechDoc::TTechDoc(QWidget* parent)
    : DocumentRegisterWindow(QStringLiteral("TechDoc"), u"Техническая документация"_s, parent) {
    ToolButton3 = command("ToolButton3", u"Создать новую запись"_s, [this] { ToolButton3Click(); });
    ToolButton26 = command("ToolButton26", u"Изменить текущую запись"_s, [this] { ToolButton26Click(); });
    ToolButton1 = command("ToolButton1", u"Удалить текущую запись"_s, [this] { ToolButton1Click(); });
    ToolButton3->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    ToolButton26->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    ToolButton1->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    tbFind = command("tbFind", u"Поиск ..."_s, [] { DocumentFinding::Show(QStringLiteral("SeekTechDoc")); });
    tbFindNext = command("tbFindNext", u"Продолжение поиска"_s,
                         [] { DocumentFinding::FindNext(QStringLiteral("SeekTechDoc"), true); });
    tbSelect = command("tbSelect", u"Отбор записей"_s,
                       [] { DocumentFinding::Show(QStringLiteral("SelectTechDoc")); });
    tbFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    tbFindNext->setShortcut(QKeySequence(QStringLiteral("F3")));
    // In this window Ctrl+A opens the record filter and does not select the whole grid.
    tbSelect->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    tbSave = command("tbSave", u"Обновление баз данных"_s, [this] { tbSaveClick(); });

    Dataset* docs = DM1->QbTechDoc;
    Documents::Requery(*docs, TechDocs::InitialOrder(), kKey, false);
    // The link dataset belongs to DM1 and may already be open, so it is opened only when needed.
    if (!DM1->TbTechDocLnk->isActive())
        DM1->TbTechDocLnk->open();
    addSortButtons(TechDocs::Sorts(), QStringLiteral("sbSortDate"),
                   [](const QString& b) { TechDocs::SortBy(b); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    DBGridBarcode = addGrid("DBGridBarcode", docs, {u"ID_Kuatu"_s, u"Doc_Date"_s, u"Doc_Number"_s, u"Name"_s},
                            {u"Кадастровый номер"_s, u"Дата"_s, u"Номер"_s, u"Наименование"_s});
    DBGridBarcode->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(DBGridBarcode, &QTableView::doubleClicked, this,
            [this] { CommandGuard::run([this] { DBGridBarcodeDblClick(); }); });
    splitter->addWidget(DBGridBarcode);

    // Caption and grid share one widget, so the splitter moves them together.
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(new QLabel(u"   Земельные участки и субъекты права"_s, lower));
    DBGridCardsLnk = addGrid("DBGridCardsLnk", DM1->TbTechDocLnk, {u"Address"_s, u"NameUser"_s},
                             {u"Земельный участок"_s, u"Субъект права"_s});
    lowerLayout->addWidget(DBGridCardsLnk);
    splitter->addWidget(lower);
    m_layout->addWidget(splitter, 1);

    const auto item = [this](QMenu* menu, const char* name, const char* text, std::function<void()> run) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        // run is captured by copy, because the parameter is gone by the time the action is
        // triggered.
        connect(a, &QAction::triggered, this, [run] { CommandGuard::run(run); });
        return a;
    };
    pMenuMain = new QMenu(this);
    pMenuMain->setObjectName(QStringLiteral("pMenuMain"));
    MenuItem4 = item(pMenuMain, "MenuItem4", "Создать", [this] { ToolButton3Click(); });
    MenuItem5 = item(pMenuMain, "MenuItem5", "Изменить", [this] { ToolButton26Click(); });
    MenuItem6 = item(pMenuMain, "MenuItem6", "Удалить", [this] { ToolButton1Click(); });
    pMenuLinks = new QMenu(this);
    pMenuLinks->setObjectName(QStringLiteral("pMenuLinks"));
    nLinksAppend = item(pMenuLinks, "nLinksAppend", "Создать", [this] { nLinksAppendClick(); });
    nLinksDelete = item(pMenuLinks, "nLinksDelete", "Удалить", [this] { nLinksDeleteClick(); });
    // What is allowed depends on the data at that moment, so both items are set anew each time the
    // menu opens.
    connect(pMenuLinks, &QMenu::aboutToShow, this, [this] {
        nLinksAppend->setEnabled(TechDocs::CanAppendLink());
        nLinksDelete->setEnabled(TechDocs::CanDeleteLink());
    });
    for (auto [grid, menu] : {std::pair{DBGridBarcode, pMenuMain}, std::pair{DBGridCardsLnk, pMenuLinks}}) {
        PopupKeys::PopUpOn(menu, grid);
    }
    follow(DBGridBarcode);
}

void TTechDoc::showEvent(QShowEvent* event) {
    DocumentRegisterWindow::showEvent(event);
    // An empty register starts with a new document, once the window stands.
    if (!Forms::hasRows(*DM1->QbTechDoc))
        QTimer::singleShot(0, this, [this] {
            // The zero timer lets showEvent finish before the modal card opens. Both conditions
            // are tested again because the window may have been hidden, or a row added, in the
            // meantime.
            if (isVisible() && !Forms::hasRows(*DM1->QbTechDoc))
                CommandGuard::run([this] { appendDoc(); });
        });
}

void TTechDoc::appendDoc() {
    // The reread follows Ok alone; a cancelled card leaves the register as it stands.
    if (DocumentWindows::exec(QStringLiteral("NewTechDoc"), Forms::kNew) == Forms::kOk)
        Documents::Reread(*DM1->QbTechDoc, kKey);
}

void TTechDoc::editDoc() {
    // With no current document there is nothing to open. The card's spec names this same dataset,
    // and no reread follows as it does after a new document.
    if (Forms::hasRows(*DM1->QbTechDoc))
        DocumentWindows::exec(QStringLiteral("NewTechDoc"), Forms::kEdit);
}

void TTechDoc::ToolButton3Click() {
    appendDoc();
}

void TTechDoc::ToolButton26Click() {
    editDoc();
}

void TTechDoc::ToolButton1Click() {
    TechDocs::DeleteDoc(*DM1->QbTechDoc);
}

void TTechDoc::tbSaveClick() {
    // Makes the same call as after a new document: the register is read again and nothing is
    // written from here.
    Documents::Reread(*DM1->QbTechDoc, kKey);
}

void TTechDoc::DBGridBarcodeDblClick() {
    // editDoc does nothing on an empty register, so the choice is made here: a double click on an
    // empty grid creates the first document.
    if (Forms::hasRows(*DM1->QbTechDoc))
        editDoc();
    else
        appendDoc();
}

void TTechDoc::nLinksAppendClick() {
    // Asked again here because the menu's enabled state was set when it opened and does not guard
    // a direct call.
    if (!TechDocs::CanAppendLink())
        return;
    Documents::ParcelHolder pick;
    // The choice starts from the current document's cadastral number. The four values are passed
    // by position, so their order must match the link's fields.
    if (Documents::PickParcelHolder(DM1->QbTechDoc->fieldByName(QStringLiteral("ID_Kuatu")).AsString(), pick))
        TechDocs::AppendLink({pick.object, pick.user, pick.address, pick.nameUser});
}

void TTechDoc::nLinksDeleteClick() {
    TechDocs::DeleteLink();
}

bool TTechDoc::typed(QTableView* grid, const QString& text) {
    // Typing searches from the register grid; for the links grid the false result says that the
    // text was not taken.
    if (grid != DBGridBarcode)
        return false;
    QuickFind(text);
    return true;
}

void TTechDoc::QuickFind(const QString& typed) {
    // The first character is read next, and an empty text has none.
    if (typed.isEmpty())
        return;
    // The first typed character settles both the caption and the kind of search. A 1 leads to
    // FindNumber, a letter to HolderSearch. The choice is kept for the answer: if 1 is typed and
    // the prompt is then changed to a name, the search still goes by number.
    const QChar first = typed.at(0);
    Documents::AskAndFind(TechDocs::QuickFindCaption(first), typed, [first](const QString& answer) {
        if (first.isDigit())
            return TechDocs::FindNumber(*DM1->QbTechDoc, answer);
        return DocumentFinding::HolderSearch(answer);
    });
}
