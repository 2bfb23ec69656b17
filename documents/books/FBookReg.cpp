/*
 * Builds the window of registration books and runs its commands over datasets shared through DM1:
 * the books, the current book's entries, the entry's parcel links and the statistics per district.
 * Toolbar buttons, menu items and double clicks mostly end in appendCommand, editCommand and
 * deleteCommand, which choose their dataset by the grid being followed. Records are edited in
 * modal cards opened by name that work on the same DM1 datasets, so the entry handlers set the
 * insert or edit state before the card opens and cancel what is left after it closes. The totals
 * under the statistics do not follow the dataset: ShowTotals has to run after a change.
 */
#include "documents/books/FBookReg.h"

#include "shell/ReportTemplates.h"

#include "common/FGreed.h"
#include "data/Data1.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/FieldClipboard.h"
#include "documents/books/BookLogic.h"
#include "documents/books/BooksExchange.h"
#include "documents/finding/FSeekDialogs.h"
#include "documents/regcards/RegCardLogic.h"
#include "documents/scanning/FScan.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/dialogs/Prompt.h"
#include "register/records/LstObjUser.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/ReportTemplates.h"
#include "shell/ShellLinks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The literals are read as UTF-8, so one helper serves both the ASCII field names and the Cyrillic
// column titles. addGrid gets two such lists that pair up by position, so a field added to one
// needs its title at the same place in the other.
QStringList L(std::initializer_list<const char*> items) {
    QStringList r;
    for (const char* i : items)
        r << QString::fromUtf8(i);
    return r;
}
const QString kBookKey = QStringLiteral("ID_Bookreg");
} // namespace

// The order matters: the actions exist before markPrint uses them, the datasets are closed,
// changed and opened before their grids are made, and the menus and double clicks come last
// because they capture the grid pointers.
TBookReg::TBookReg(QWidget* parent)
    : DocumentRegisterWindow(QStringLiteral("BookReg"), u"Книги регистрации"_s, parent) {
    tbAppend = command("tbAppend", u"Создать новую запись"_s, [this] { appendCommand(); });
    tbEdit = command("tbEdit", u"Изменить текущую запись"_s, [this] { editCommand(); });
    tbDelete = command("tbDelete", u"Удалить текущую запись"_s, [this] { deleteCommand(); });
    tbFind = command("tbFind", u"Поиск ..."_s, [] { DocumentFinding::Show(QStringLiteral("SeekRecord")); });
    // Uses the same "SeekRecord" key as tbFind, so F3 goes on with the search begun by Ctrl+F.
    // tbSeek opens another dialog, "SelectBook".
    tbFindNext = command("tbFindNext", u"Продолжение поиска"_s,
                         [] { DocumentFinding::FindNext(QStringLiteral("SeekRecord"), false); });
    tbSeek = command("tbSeek", u"Отбор записей ..."_s,
                     [] { DocumentFinding::Show(QStringLiteral("SelectBook")); });
    tbFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    tbFindNext->setShortcut(QKeySequence(QStringLiteral("F3")));
    tbSeek->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    // The waybill and the exchange come with their own windows.
    tbSave = command("tbSave", u"Сохранить изменения"_s, [] {
        // Closing and opening runs both queries again, so the lists show what the database holds
        // now. The books come first because the entries shown are those of the current book.
        for (Dataset* ds : {DM1->QbBookReg, DM1->TbBookRec}) {
            ds->close();
            ds->open();
        }
    });
    tbPrintBookReg = command("tbPrintBookReg", u"Печать книги регистрации"_s, [] {
        // Checked again here: the button's state may be older than the login's rights.
        if (DM1->CanExportBooks)
            Books::PrintBook();
    });
    ToolButton1 = command("ToolButton1", u"Формирование накладной"_s, [] { ToolButton1Click(); });
    tbExport = command("tbExport", u"Экспорт книг регистрации"_s, [] { tbExportClick(); });
    tbImport = command("tbImport", u"Импорт книг регистрации"_s, [] { tbImportClick(); });
    tbImpFromExcel =
        command("tbImpFromExcel", u"Импорт книги регистрации из MS Excel (собственность, пользование)"_s,
                [] { ImportFromExcel(BooksExchange::Layout::Ownership); });
    tbImpFromExcel2 = command("tbImpFromExcel2", u"Импорт книги регистрации из MS Excel (аренда)"_s,
                              [] { ImportFromExcel(BooksExchange::Layout::Lease); });
    // The rights are read once here, while the window is being built. The handlers of export,
    // import and print therefore test them again when they run.
    tbExport->setEnabled(DM1->CanExportBooks);
    for (QAction* a : {tbImport, tbImpFromExcel, tbImpFromExcel2})
        a->setEnabled(DM1->CanImportBooks);
    tbPrintBookReg->setEnabled(DM1->CanExportBooks);

    Dataset* books = DM1->QbBookReg;
    // The current book's template: while it is missing the print is
    // disabled, the template named in its tip.
    if (DM1->CanExportBooks) {
        // An empty name stands for two cases, no current book and a kind without a template. Both
        // hand MarkAction an empty list instead of a list holding one empty name. Without the
        // export right nothing here is connected, and the print button stays disabled as set
        // above.
        const auto markPrint = [this, books] {
            const QString name =
                Forms::hasRows(*books)
                    ? Books::TemplateFor(books->fieldByName(QStringLiteral("ID_Type")).AsInteger())
                    : QString();
            ReportTemplates::MarkAction(tbPrintBookReg, name.isEmpty() ? QStringList() : QStringList{name});
        };
        // The window is the context object, so Qt drops the connection when the window is
        // destroyed, while the dataset lives on in DM1. The direct call that follows covers the
        // row that is current already, for which no signal comes.
        connect(books, &Dataset::currentRowChanged, this, markPrint);
        markPrint();
    }
    books->close();
    // The kind's name in the books' last column.
    if (!books->findField(QStringLiteral("NameType"))) {
        // The dataset is shared, so a window opened later finds the field in place. The check
        // keeps it from adding the field twice and from wrapping OnCalcFields once more around
        // itself.
        books->addCalculatedField(QStringLiteral("NameType"), FieldType::String, 200);
        auto previous = books->OnCalcFields;
        // The earlier handler is kept by value and runs first, so calculated fields that were
        // filled before this window existed are still filled.
        books->OnCalcFields = [previous](Dataset& d) {
            if (previous)
                previous(d);
            d.fieldByName(QStringLiteral("NameType"))
                .setAsString(Books::KindName(d.fieldByName(QStringLiteral("ID_Type")).AsInteger()));
        };
    }
    // The list opens ordered by kind and, within a kind, by number. The SQL is set while the
    // dataset is closed.
    books->setSql(Books::BookSql(QStringLiteral("Order By ID_Type, Number")));
    books->open();
    addSortButtons(Books::BookSorts(), QStringLiteral("sbSortNum"),
                   [](const QString& b) { Books::SortBooks(b); });
    // Nine fields and nine titles, paired by position. NameType is the calculated field added
    // above, so the grid has to come after it.
    DBGrid = addGrid("DBGrid", books,
                     L({"Barcode", "ID_Kuatu", "Number", "DateCorrect", "DateScan", "DateInput", "Count",
                        "CountPai", "NameType"}),
                     L({"Штрих-код", "Код КУАТУ", "Номер", "Проверен", "Отсканирован", "Оцифрован",
                        "Документов", "в т.ч. паи", "Книга регистрации"}));
    DBGrid->setAlternatingRowColors(true);
    QPalette p = DBGrid->palette();
    p.setColor(QPalette::AlternateBase, QColor(0xE4, 0xE4, 0xE4));
    DBGrid->setPalette(p);
    DBGridLnk = addGrid("DBGridLnk", DM1->TbBookRec,
                        L({"Number", "ID_Kuatu", "Address", "Area", "User_Name", "Ot_Name", "TypeUses"}),
                        L({"№ п/п", "Кадастровый номер", "Адрес участка", "Площадь",
                           "Владелец/Пользователь/Арендодатель", "Арендатор", "Целевое назначение"}));
    DBGrid1 =
        addGrid("DBGrid1", DM1->TbBookLnk, L({"IKN", "Address"}), L({"Кадастровый номер", "Адрес участка"}));
    Dataset* stats = DM1->QbBookStat;
    stats->close();
    stats->setSql(Books::StatisticsSql(QStringLiteral("Order By IKN")));
    stats->open();
    QStringList statColumns = L({"IKN", "S_Name", "CountBook", "RealBook", "CountRec", "RealRec"});
    QStringList statTitles = L({"КУАТУ", "Район", "Вс.книг", "Оц.книг", "Вс.зап.", "Оц.зап."});
    // Two-digit padding makes the names match the fields: k = 1 gives S01 under the title "01", k
    // = 14 gives S14. S15 gets no column here; ShowTotals reads it for the overall total.
    for (int k = 1; k <= 14; ++k) {
        statColumns << QStringLiteral("S%1").arg(k, 2, 10, QLatin1Char('0'));
        statTitles << QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
    }
    DBGridStatistics = addGrid("DBGridStatistics", stats, statColumns, statTitles);

    auto* main = new QSplitter(Qt::Horizontal, this);
    // FormShow finds this splitter and "PanelLeft" by object name. With another name here
    // findChild returns null there and the stored sizes are skipped without a message.
    main->setObjectName(QStringLiteral("SplitterMain"));
    auto* left = new QSplitter(Qt::Vertical, main);
    left->setObjectName(QStringLiteral("PanelLeft"));
    left->addWidget(DBGrid);
    left->addWidget(DBGridLnk);
    auto* linksPanel = new QWidget(left);
    auto* linksLayout = new QVBoxLayout(linksPanel);
    linksLayout->setContentsMargins(0, 0, 0, 0);
    linksLayout->addWidget(new QLabel(u"   Связь с земельным участком"_s, linksPanel));
    linksLayout->addWidget(DBGrid1);
    left->addWidget(linksPanel);
    auto* scroll = new QScrollArea(main);
    scroll->setObjectName(QStringLiteral("PanelRight"));
    scroll->setWidgetResizable(true);
    auto* right = new QWidget;
    // The scroll area resizes its widget, but not below this width, so in a narrower pane the
    // twenty statistics columns scroll sideways instead of being squeezed.
    right->setMinimumWidth(1110);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(new QLabel(u"   Статистика по районам"_s, right));
    auto* statSortRow = new QHBoxLayout;
    rightLayout->addLayout(statSortRow);
    rightLayout->addWidget(DBGridStatistics, 1);
    auto* totalsGrid = new QGridLayout;
    totalsGrid->addWidget(new QLabel(u"Итого"_s, right), 0, 0);
    for (int k = 1; k <= 14; ++k) {
        auto* head = new QLabel(QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')), right);
        head->setToolTip(QStringLiteral("%1 - книга ").arg(k, 2, 10, QLatin1Char('0')) + Books::KindName(k));
        // Column 0 holds the row captions and column 1 the overall total, so the head of kind k
        // goes to column k + 1: kind 1 to column 2, kind 14 to column 15.
        totalsGrid->addWidget(head, 0, k + 1);
    }
    totalsGrid->addWidget(new QLabel(u"всего"_s, right), 1, 0);
    totalsGrid->addWidget(new QLabel(u"в т.ч. паи"_s, right), 2, 0);
    // Index 0 is the overall total in column 1, index k the kind k under its head. Row 1 fills
    // totals and row 2 fills shares, and ShowTotals relies on this order when it writes by index.
    for (int i = 0; i <= 14; ++i) {
        for (int row = 1; row <= 2; ++row) {
            auto* l = new QLabel(right);
            l->setAutoFillBackground(true);
            QPalette lp = l->palette();
            lp.setColor(QPalette::Window, row == 1 ? QColor(0xFF, 0xFF, 0xB7) : QColor(0xCC, 0xFF, 0xCC));
            l->setPalette(lp);
            totalsGrid->addWidget(l, row, i + 1);
            (row == 1 ? totals : shares) << l;
        }
    }
    rightLayout->addLayout(totalsGrid);
    scroll->setWidget(right);
    main->addWidget(left);
    main->addWidget(scroll);
    m_layout->addWidget(main, 1);
    // The statistics' sort buttons, one pressed at a time.
    {
        // m_sortRow is swapped for the length of the call so that the statistics' buttons go into
        // the row above their own grid. It is put back afterwards, or later buttons would land in
        // the wrong row.
        QHBoxLayout* keep = m_sortRow;
        m_sortRow = statSortRow;
        const QList<QToolButton*> before = sortButtons;
        addSortButtons(Books::StatisticsSorts(), QStringLiteral("sbSortRegID"),
                       [](const QString& b) { Books::SortStatistics(b); });
        m_sortRow = keep;
        statSortRow->addStretch(1);
        Q_UNUSED(before);
    }

    pMenu = new QMenu(this);
    pMenu->setObjectName(QStringLiteral("pMenu"));
    addGridItem(pMenu, u"Создать"_s, DBGrid, [this] { appendCommand(); });
    addGridItem(pMenu, u"Изменить"_s, DBGrid, [this] { editCommand(); });
    addGridItem(pMenu, u"Удалить"_s, DBGrid, [this] { deleteCommand(); });
    // The items for entries call the entry handlers directly, so they work on the current book's
    // entries whichever grid is followed. The other menus go through the shared commands, except
    // for the creation of a parcel link.
    pMenuLinks = new QMenu(this);
    pMenuLinks->setObjectName(QStringLiteral("pMenuLinks"));
    nLinksAppend = pMenuLinks->addAction(u"Создать"_s, this,
                                         [this] { CommandGuard::run([this] { nLinksAppendClick(); }); });
    nLinksEdit = pMenuLinks->addAction(u"Изменить"_s, this,
                                       [this] { CommandGuard::run([this] { nLinksEditClick(); }); });
    nLinksDelete =
        pMenuLinks->addAction(u"Удалить"_s, this, [] { CommandGuard::run([] { Books::DeleteEntry(); }); });
    N2 = pMenuLinks->addAction(u"Удаление всех записей"_s, this,
                               [] { CommandGuard::run([] { Books::DeleteAllEntries(); }); });
    N2->setObjectName(QStringLiteral("N2"));
    N3 = pMenuLinks->addAction(u"Копировать"_s, this, [this] { CommandGuard::run([this] { N3Click(); }); });
    N3->setObjectName(QStringLiteral("N3"));
    N4 = pMenuLinks->addAction(u"Вставить"_s, this, [] { CommandGuard::run([] { N4Click(); }); });
    N4->setObjectName(QStringLiteral("N4"));
    // The states are worked out at each opening of the menu, because the rows may have changed
    // since the last one. Creating needs just a current book; editing and deleting need a book and
    // an entry.
    connect(pMenuLinks, &QMenu::aboutToShow, this, [this] {
        nLinksAppend->setEnabled(Forms::hasRows(*DM1->QbBookReg));
        nLinksEdit->setEnabled(Forms::hasRows(*DM1->QbBookReg) && Forms::hasRows(*DM1->TbBookRec));
        nLinksDelete->setEnabled(nLinksEdit->isEnabled());
    });
    pMenuObject = new QMenu(this);
    pMenuObject->setObjectName(QStringLiteral("pMenuObject"));
    pMenuObject->addAction(u"Создать"_s, this,
                           [this] { CommandGuard::run([this] { nObjectAppendClick(); }); });
    addGridItem(pMenuObject, u"Удалить"_s, DBGrid1, [this] { deleteCommand(); });
    PopupMenuStatistics = new QMenu(this);
    PopupMenuStatistics->setObjectName(QStringLiteral("PopupMenuStatistics"));
    addGridItem(PopupMenuStatistics, u"Создать"_s, DBGridStatistics, [this] { appendCommand(); });
    addGridItem(PopupMenuStatistics, u"Изменить"_s, DBGridStatistics, [this] { editCommand(); });
    addGridItem(PopupMenuStatistics, u"Удалить"_s, DBGridStatistics, [this] { deleteCommand(); });
    for (const auto& [grid, menu] :
         {std::pair{DBGrid, pMenu}, std::pair{DBGridLnk, pMenuLinks}, std::pair{DBGrid1, pMenuObject},
          std::pair{DBGridStatistics, PopupMenuStatistics}}) {
        PopupKeys::PopUpOn(menu, grid);
    }
    for (QTableView* grid : {DBGrid, DBGridLnk, DBGrid1, DBGridStatistics})
        connect(grid, &QTableView::doubleClicked, this, [this, grid] {
            CommandGuard::run([this, grid] {
                // Following the clicked grid comes first: Navigator->dataset() and the shared
                // commands below must already mean this grid's records.
                follow(grid);
                // A link has no editor. A double click creates the first link of an entry that has
                // none, and does nothing when links exist or there is no entry.
                if (grid == DBGrid1) {
                    if (Forms::hasRows(*DM1->TbBookRec) && !Forms::hasRows(*DM1->TbBookLnk))
                        nObjectAppendClick();
                    return;
                }
                // An entry needs a book to belong to, so without one the click is ignored.
                // Otherwise an empty list starts a new record and a filled one opens the current
                // record.
                if (grid == DBGridLnk && !Forms::hasRows(*DM1->QbBookReg))
                    return;
                if (Forms::hasRows(*Navigator->dataset()))
                    editCommand();
                else
                    appendCommand();
            });
        });
    // Gives the commands a grid to act on before the user has clicked anywhere.
    follow(DBGrid);
}

// Qt sends a show event at each showing, not just the first, so the pane sizes, the list positions
// and the totals are set again every time.
void TBookReg::showEvent(QShowEvent* event) {
    DocumentRegisterWindow::showEvent(event);
    CommandGuard::run([this] { FormShow(); });
}

// Applies the stored sizes. With the defaults PanelRight 736 and PanelTop 244, a main splitter
// 1600 wide is split into 864 and 736, and the left panes get 244, 244 and 122. QSplitter fits
// such numbers to the real height by their ratio, here 2:2:1. qMax keeps the left size positive
// when the window is narrower than the right pane.
void TBookReg::FormShow() {
    const Books::Panels p = Books::ReadPanels(RegCards::PanelsFile());
    if (auto* main = findChild<QSplitter*>(QStringLiteral("SplitterMain")))
        main->setSizes({qMax(1, main->width() - p.PanelRight), p.PanelRight});
    if (auto* left = findChild<QSplitter*>(QStringLiteral("PanelLeft")))
        left->setSizes({p.PanelTop, p.PanelTop, p.PanelTop / 2});
    Books::PositionLists(p);
    ShowTotals();
}

// Builds one query that sums S01 to S15 and P01 to P15 over the whole BookStat table, whatever
// rows the statistics grid shows. Only stored rows count, so callers run it after the card has
// closed or the row is deleted.
void TBookReg::ShowTotals() {
    // The totals are the sums of the statistics rows.
    Dataset* sums = DM1->QbBookSum;
    sums->close();
    QStringList s, pai;
    for (int k = 1; k <= 15; ++k) {
        // The alias repeats the column's own name, as in "Sum(S03) As S03", so the labels below
        // can read the sums by the familiar field names.
        s << QStringLiteral("Sum(S%1) As S%1").arg(k, 2, 10, QLatin1Char('0'));
        pai << QStringLiteral("Sum(P%1) As P%1").arg(k, 2, 10, QLatin1Char('0'));
    }
    sums->setSql(QStringLiteral("Select ") + s.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                 pai.join(QStringLiteral(", ")) + QStringLiteral("\nFrom BookStat"));
    sums->setReadOnly(true);
    sums->open();
    for (int i = 0; i <= 14; ++i) {
        // Label 0 shows the overall figure, kept in S15 and P15; the others match their kind. So i
        // = 0 reads S15 and P15, and i = 3 reads S03 and P03.
        const int k = i == 0 ? 15 : i;
        totals[i]->setText(
            sums->fieldByName(QStringLiteral("S%1").arg(k, 2, 10, QLatin1Char('0'))).AsString());
        shares[i]->setText(
            sums->fieldByName(QStringLiteral("P%1").arg(k, 2, 10, QLatin1Char('0'))).AsString());
    }
}

// Entries and links have their own handlers because they need a parent record first. Books and
// statistics rows open their card at once.
void TBookReg::appendCommand() {
    QTableView* grid = followedGrid();
    if (grid == DBGrid)
        DocumentWindows::exec(QStringLiteral("NewBookReg"), Forms::kNew);
    else if (grid == DBGridLnk)
        nLinksAppendClick();
    else if (grid == DBGrid1)
        nObjectAppendClick();
    else if (grid == DBGridStatistics) {
        DocumentWindows::exec(QStringLiteral("NewBookStat"), Forms::kNew);
        // Runs whatever the card returned; after a cancelled card the query gives the same sums
        // again.
        ShowTotals();
    }
}

// The grid of parcel links has no branch, since a link is created or deleted but not edited. With
// an empty list no card is opened.
void TBookReg::editCommand() {
    QTableView* grid = followedGrid();
    if (grid == DBGrid) {
        if (Forms::hasRows(*DM1->QbBookReg))
            DocumentWindows::exec(QStringLiteral("NewBookReg"), Forms::kEdit);
    } else if (grid == DBGridLnk) {
        nLinksEditClick();
    } else if (grid == DBGridStatistics && Forms::hasRows(*DM1->QbBookStat)) {
        DocumentWindows::exec(QStringLiteral("NewBookStat"), Forms::kEdit);
        ShowTotals();
    }
}

// Books::DeleteBook and Books::DeleteEntry put their own questions to the user. Links and
// statistics rows are confirmed here, and the row check comes first so that nothing is asked about
// an empty list.
void TBookReg::deleteCommand() {
    QTableView* grid = followedGrid();
    if (grid == DBGrid)
        Books::DeleteBook(*DM1->QbBookReg);
    else if (grid == DBGridLnk)
        Books::DeleteEntry();
    else if (grid == DBGrid1) {
        if (Forms::hasRows(*DM1->TbBookLnk) &&
            Prompt::confirm(u"Вы уверены, что хотите удалить текущую связь с земельным участком ?"_s))
            DM1->TbBookLnk->deleteRecord();
    } else if (grid == DBGridStatistics && Forms::hasRows(*DM1->QbBookStat)) {
        if (Prompt::confirm(u"Вы уверены, что хотите удалить статиску по району - "_s +
                            DM1->QbBookStat->fieldByName(QStringLiteral("S_Name")).AsString() + u" ?"_s))
            DM1->QbBookStat->deleteRecord();
        ShowTotals();
    }
}

// The new row is started and tied to its book before the card opens, so the card works on a
// pending record. The kind chooses the editor: 3 opens NewBookRec, 4 opens NewBookOre.
void TBookReg::nLinksAppendClick() {
    Dataset* books = DM1->QbBookReg;
    if (!Forms::hasRows(*books))
        return;
    Dataset* entries = DM1->TbBookRec;
    entries->append();
    entries->fieldByName(QStringLiteral("ID_BookReg")).setValue(books->fieldByName(kBookKey).Value());
    DocumentWindows::exec(Books::EntryEditor(books->fieldByName(QStringLiteral("ID_Type")).AsInteger()),
                          Forms::kNew);
    // A card closed without saving, or one cancelled after a copy, leaves the row in the insert
    // state. Cancelling it returns the dataset to browsing, so no later command posts a
    // half-filled entry.
    if (Forms::editing(*entries))
        entries->cancel();
}

// Works like nLinksAppendClick, but puts the current entry into the edit state. Changes that the
// card did not post are dropped after it closes.
void TBookReg::nLinksEditClick() {
    Dataset* books = DM1->QbBookReg;
    Dataset* entries = DM1->TbBookRec;
    if (!Forms::hasRows(*books) || !Forms::hasRows(*entries))
        return;
    entries->edit();
    DocumentWindows::exec(Books::EntryEditor(books->fieldByName(QStringLiteral("ID_Type")).AsInteger()),
                          Forms::kEdit);
    if (Forms::editing(*entries))
        entries->cancel();
}

void TBookReg::nObjectAppendClick() {
    Dataset* entries = DM1->TbBookRec;
    if (!Forms::hasRows(*entries))
        return;
    Documents::ParcelHolder pick;
    // The entry's own ID_Kuatu is handed to the choice of a parcel. When the user backs out,
    // nothing has been appended yet and the links stay untouched.
    if (!Documents::PickParcelHolder(entries->fieldByName(QStringLiteral("ID_Kuatu")).AsString(), pick))
        return;
    Dataset& links = *DM1->TbBookLnk;
    // The entry names each parcel once: a parcel linked already is said so
    // in plain words and the link kept as it is.
    if (links.locate(QStringLiteral("ID_Object"), pick.object)) {
        // The successful locate has also moved the links list to the existing link, so the user
        // sees the one the message is about.
        Prompt::warning(u"Запись книги уже связана с земельным участком "_s + pick.ikn);
        return;
    }
    links.append();
    links.fieldByName(QStringLiteral("ID_Object")).setValue(pick.object);
    links.fieldByName(QStringLiteral("Address")).setValue(pick.address);
    links.fieldByName(QStringLiteral("IKN")).setValue(pick.ikn);
    // A refused link is not kept for the next command to post again.
    links.postOrCancel();
}

// Turns a key typed into a grid into a quick find and returns true when it took the key. The text
// must not be empty, as its first character is read unchecked. Books take digits alone, entries
// take what StartsEntryFind accepts, and the other two grids leave the key unused.
bool TBookReg::typed(QTableView* grid, const QString& text) {
    const QChar c = text.at(0);
    if (grid == DBGrid) {
        if (!c.isDigit())
            return false;
        Documents::AskAndFind(u"Найти штрих-код"_s, text,
                              [](const QString& answer) { return Books::BookFind(*DM1->QbBookReg, answer); });
        return true;
    }
    if (grid == DBGridLnk) {
        if (!Books::StartsEntryFind(c))
            return false;
        // The search gets both the key first typed and the confirmed answer: typing 3 and
        // confirming 35 finds entry 35.
        Documents::AskAndFind(u"Найти запись"_s, text, [c](const QString& answer) {
            return Books::EntryFind(*DM1->TbBookRec, c, answer);
        });
        return true;
    }
    return false;
}

// The column under the cursor decides what is copied. Without a valid current cell, or with a
// model of another type, the column name is empty and CopyText is called with that.
void TBookReg::N3Click() {
    const QModelIndex at = DBGridLnk->currentIndex();
    auto* model = qobject_cast<DatasetModel*>(DBGridLnk->model());
    const QString column = at.isValid() && model ? model->fieldName(at.column()) : QString();
    QGuiApplication::clipboard()->setText(
        FieldClipboard::CopyText(FieldClipboard::BookData(), column, *DM1->TbBookRec));
}

void TBookReg::N4Click() {
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard text leaves the entry as it is.
    if (!text.isEmpty())
        FieldClipboard::Paste(FieldClipboard::BookData(), text, *DM1->TbBookRec);
}

// The firm is chosen first, then the person, and backing out of either ends the command before the
// scan session is touched. The keys and names are read from the current rows of QbFirm and
// QbPeople, so nothing may move those datasets between the choice and the reading.
void TBookReg::ToolButton1Click() {
    if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != Forms::kOk)
        return;
    if (DirectoryWindows::exec(QStringLiteral("ListPeople"), QStringLiteral("Select")) != Forms::kOk)
        return;
    auto* scan = qobject_cast<TFormScan*>(DocumentWindows::window(QStringLiteral("FormScan")));
    if (!scan)
        return;
    // The mode, both keys and the captions are set before FormShow() is called and the window runs
    // modally.
    scan->session.mode = BarcodeScan::Waybill;
    scan->session.assignId = DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).AsInteger();
    scan->session.assignId2 = DM1->QbPeople->fieldByName(QStringLiteral("ID_People")).AsInteger();
    scan->Label2->setText(u"подготовка накладной"_s);
    scan->Label4->setText(u"передано "_s + DM1->QbFirm->fieldByName(QStringLiteral("Name_Who")).AsString() +
                          u" через "_s + DM1->QbPeople->fieldByName(QStringLiteral("Family3")).AsString());
    scan->FormShow();
    Modal::exec(scan);
}

void TBookReg::tbExportClick() {
    // Checked again here: the button's state may be older than the login's rights.
    if (!DM1->CanExportBooks)
        return;
    // The dialog is shared through TStart, so extension, folder and filter are set anew before it
    // is shown; otherwise those of its last use would remain.
    TFileDialog& save = TStart::SaveDialog1();
    save.DefaultExt = BooksExchange::BookFile();
    save.InitialDir.clear();
    save.Filter = u"База данных Paradox (*.db)|*.db"_s;
    if (!save.Execute())
        return;
    GreedOnScreen screen;
    // Just the folder of the chosen name is used: picking D:/out/a.db exports into D:/out. The
    // screen object is made after the dialog has closed and lives until the export returns.
    BooksExchange::Export(QFileInfo(save.FileName).absolutePath());
}

void TBookReg::tbImportClick() {
    if (!DM1->CanImportBooks)
        return;
    TFileDialog& open = TStart::OpenDialog1();
    open.DefaultExt = BooksExchange::BookFile();
    open.InitialDir = QStringLiteral(".");
    open.Filter = u"База данных Paradox (BookReg.db)|BookReg.db"_s;
    if (!open.Execute())
        return;
    GreedOnScreen screen;
    // As with the export, the folder is passed on and not the file itself.
    BooksExchange::Import(QFileInfo(open.FileName).absolutePath());
}

// The entries go into the current book, so the command needs a book as well as the right to
// import. The layout tells the importer which of the two kinds of sheet to expect.
void TBookReg::ImportFromExcel(BooksExchange::Layout layout) {
    if (!DM1->CanImportBooks || !Forms::hasRows(*DM1->QbBookReg))
        return;
    TFileDialog& open = TStart::OpenDialog1();
    open.DefaultExt = QStringLiteral("*.xls");
    open.InitialDir = QStringLiteral(".");
    open.Filter = u"Файлы MS Excel (*.xls)|*.xls;*.xlsx"_s;
    // Stops when the user backs out or the named file does not exist, before the importer is
    // called. Here the file's own path is passed, not its folder.
    if (!open.Execute() || !QFileInfo::exists(open.FileName))
        return;
    GreedOnScreen screen;
    BooksExchange::ImportWorkbook(open.FileName, layout);
}
