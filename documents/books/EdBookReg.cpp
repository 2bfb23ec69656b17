/*
 * Builds the four card windows for registration books: the book itself, an ownership entry, a
 * lease entry and a row of book statistics. Each window hands its CardSpec (dataset, table,
 * captions, checks, refusal message) to the TCardWindow base, and its constructor binds input
 * boxes to columns of logic.dataset() and files them in the fields map. The refresh() overrides
 * fill in what those column bindings do not: the kind of book, names from other tables, list lines
 * and captions. Each save() calls commitTyping() before it tests or stores the row, and that order
 * must be kept. The entry windows also read DM1.QbBookReg, which has to stand on the book the
 * entry belongs to.
 */
#include "documents/books/EdBookReg.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "documents/books/BookLogic.h"
#include "documents/registration/RegistrationPickers.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {
// Identifiers are converted as Latin-1 and captions as UTF-8, because the captions are Cyrillic;
// mixing the two conversions up would garble the window titles.
Cards::CardSpec spec(const char* name, const char* unit, const char* dataset, const char* table,
                     const char* newCaption, const char* editCaption, const char* focus,
                     QList<Cards::Check> checks, const QString& message, Cards::Starts starts, int help) {
    Cards::CardSpec s;
    s.name = QString::fromLatin1(name);
    s.unit = QString::fromLatin1(unit);
    s.dataset = QString::fromLatin1(dataset);
    s.table = QString::fromLatin1(table);
    s.captionNew = QString::fromUtf8(newCaption);
    s.captionEdit = QString::fromUtf8(editCaption);
    // The third caption repeats the creation text, so a spec built here cannot give it wording of
    // its own.
    s.captionOther = QString::fromUtf8(newCaption);
    s.focus = QString::fromLatin1(focus);
    s.checks = std::move(checks);
    s.message = message;
    s.starts = starts;
    s.help = help;
    return s;
}
using Forms::Test;
// A text box of a column under its own objectName.
QLineEdit* edit(TCardWindow* card, QHash<QString, QWidget*>& fields, QFormLayout* form, const char* caption,
                const char* name, const char* column) {
    // The map key is the objectName, not the column: BARCODE leads to the box of column Barcode.
    // Names must differ within one card, since a second insert under the same key replaces the
    // first.
    auto* e = new QLineEdit(card);
    e->setObjectName(QString::fromLatin1(name));
    bindEdit(e, card->logic.dataset(), QString::fromLatin1(column));
    fields.insert(QString::fromLatin1(name), e);
    form->addRow(QString::fromUtf8(caption), e);
    return e;
}
// An editable list over a column, its lines from the statement.
QComboBox* list(TCardWindow* card, QHash<QString, QWidget*>& fields, QFormLayout* form, const char* caption,
                const char* column, QLabel** label = nullptr) {
    // Adds no lines to the box; that is left to the window. The column serves as both objectName
    // and map key, so a caller that renames the box afterwards does not change its key in the
    // fields map.
    auto* c = new QComboBox(card);
    c->setObjectName(QString::fromLatin1(column));
    c->setEditable(true);
    bindEdit(c->lineEdit(), card->logic.dataset(), QString::fromLatin1(column));
    // The map holds the inner line edit, not the combo box, so code that looks up a field gets the
    // widget bound to the column.
    fields.insert(QString::fromLatin1(column), c->lineEdit());
    auto* l = new QLabel(QString::fromUtf8(caption), card);
    form->addRow(l, c);
    if (label)
        *label = l;
    return c;
}
// The handler is copied into the connection and runs long after the constructor has returned, so
// it must capture by value: a captured reference to a constructor local would dangle. The card is
// the connection's context, so the link ends with the card.
void pick(TCardWindow* card, QPushButton* b, std::function<void()> run) {
    QObject::connect(b, &QPushButton::clicked, card, [run] { CommandGuard::run(run); });
}
} // namespace

namespace Books {
// Built on first use and then kept for the whole run, so the returned reference stays valid for
// the windows. A book needs a number, a nonzero kind and a settlement code; with ID_Type still 0
// the NotZero check fails.
const Cards::CardSpec& BookSpec() {
    static const Cards::CardSpec s =
        spec("NewBookReg", "EdBookReg", "DM1.QbBookReg", "BookReg", "Создание книги регистрации",
             "Изменение книги регистрации", "NUMBER",
             {{Test::NotBlank, QStringLiteral("Number")},
              {Test::NotZero, QStringLiteral("ID_Type")},
              {Test::NotBlank, QStringLiteral("ID_Kuatu")}},
             BookMessage(), Cards::Starts::Card, 17);
    return s;
}
// Shares its dataset and table with LeaseEntrySpec; the two differ in name, message and second
// check. Here the entry must have its own Number, while there it must have the key of its book.
const Cards::CardSpec& EntrySpec() {
    static const Cards::CardSpec s =
        spec("NewBookRec", "EdBookRec", "DM1.TbBookRec", "BookRec", "Создание записи в книге регистрации",
             "Изменение записи в книге регистрации", "NUMBER",
             {{Test::NotZero, QStringLiteral("Area")}, {Test::NotBlank, QStringLiteral("Number")}},
             EntryMessage(), Cards::Starts::Caller, 17);
    return s;
}
// Tests ID_BookReg instead of Number, so these checks alone do not hold back a lease entry with a
// blank Number.
const Cards::CardSpec& LeaseEntrySpec() {
    static const Cards::CardSpec s =
        spec("NewBookOre", "EdBookOre", "DM1.TbBookRec", "BookRec", "Создание записи в книге регистрации",
             "Изменение записи в книге регистрации", "NUMBER",
             {{Test::NotZero, QStringLiteral("Area")}, {Test::NotZero, QStringLiteral("ID_BookReg")}},
             LeaseEntryMessage(), Cards::Starts::Caller, 17);
    return s;
}
// The check list is empty because TNewBookStat::save tests IKN and S_Name itself before it hands
// over to the base class.
const Cards::CardSpec& StatisticsSpec() {
    static const Cards::CardSpec s =
        spec("NewBookStat", "EdBookStat", "DM1.QbBookStat", "BookStat", "Создание новой записи",
             "Изменение параметров записи", "IKN", {}, StatisticsMessage(), Cards::Starts::Card, 0);
    return s;
}
} // namespace Books

// ---- The book ----

TNewBookReg::TNewBookReg(QWidget* parent) : TCardWindow(Books::BookSpec(), parent) {
    // The click handlers below keep this pointer, so the dataset has to outlive the window's
    // connections.
    Dataset* ds = logic.dataset();
    edit(this, fields, m_form, "Штрих-код ", "BARCODE", "Barcode")->setReadOnly(true);
    edit(this, fields, m_form, "Серия и номер книги", "NUMBER", "Number");
    edit(this, fields, m_form, "Дата открытия", "DATEOPEN", "DateOpen");
    edit(this, fields, m_form, "Дата закрытия", "DATECLOSE", "DateClose");
    edit(this, fields, m_form, "Дата первой записи", "DATEFIRST", "DateFirst");
    edit(this, fields, m_form, "Номер первой записи", "NUMFIRST", "NumFirst");
    edit(this, fields, m_form, "Дата последней записи", "DATELAST", "DateLast");
    edit(this, fields, m_form, "Номер последней записи", "NUMLAST", "NumLast");
    edit(this, fields, m_form, "Количество записей", "COUNT", "Count");
    edit(this, fields, m_form, "в том числе паи", "COUNTPAI", "CountPai");
    auto* kinds = new QGroupBox(u"Книга"_s, this);
    kinds->setObjectName(QStringLiteral("ID_TYPE"));
    auto* kindsLayout = new QVBoxLayout(kinds);
    RadioGroup1 = new QButtonGroup(this);
    // The button ids equal the stored ID_Type values, 1 to 14: a click on the button with id 3
    // writes 3, and refresh() finds the button again by that number. A new kind needs a wider
    // range here and a name from KindName.
    for (int k = 1; k <= 14; ++k) {
        auto* r = new QRadioButton(Books::KindName(k), kinds);
        r->setObjectName(QStringLiteral("ID_TYPE%1").arg(k));
        RadioGroup1->addButton(r, k);
        kindsLayout->addWidget(r);
    }
    // idClicked reacts to the user's clicks but not to setChecked, so refresh() can mark a button
    // without writing to the row. With a toggle signal, merely showing a book would put it into
    // editing.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this, ds](int k) {
        CommandGuard::run([ds, k] {
            // A field can be set only while the row is being edited or inserted; a row already in
            // that state is left as it is, so values entered earlier are kept.
            if (!Forms::editing(*ds))
                ds->edit();
            ds->fieldByName(QStringLiteral("ID_Type")).setAsInteger(k);
        });
    });
    m_form->addRow(kinds);
    auto* kuatu = edit(this, fields, m_form, "Код КУАТУ", "ID_KUATU", "ID_Kuatu");
    kuatu->setFrame(false);
    sbSelectKuatu = CardUi::button(this, "sbSelectKuatu", u"Список населённых пунктов"_s);
    m_form->addRow(QString(), sbSelectKuatu);
    edit(this, fields, m_form, "Дата сверки", "DATECORRECT", "DateCorrect");
    edit(this, fields, m_form, "Дата сканирования", "DATESCAN", "DateScan");
    edit(this, fields, m_form, "Дата оцифровки", "DATEINPUT", "DateInput");
    EditFirm = addPicked(u"Книга передана"_s, QStringLiteral("EditFirm"), sbSelectFirm,
                         QStringLiteral("sbSelectFirm"), u"Список юридических лиц"_s);
    EditPeople = addPicked(u"через"_s, QStringLiteral("EditPeople"), sbSelectPeople,
                           QStringLiteral("sbSelectPeople"), u"Список физических лиц"_s);
    edit(this, fields, m_form, "Дата передачи", "DATESTATE", "DateState");
    // The connections come after the addPicked calls because those receive the button members used
    // here. The typed text is committed before PickCode works on the row, so the picker does not
    // meet a stale code.
    pick(this, sbSelectKuatu, [this, ds] {
        commitTyping();
        RegistrationPickers::PickCode(*ds, "ID_Kuatu");
    });
    pick(this, sbSelectFirm, [this] { sbSelectFirmClick(); });
    pick(this, sbSelectPeople, [this] { sbSelectPeopleClick(); });
}

void TNewBookReg::refresh() {
    // A kind from 1 to 14 marks its button. Any other value, such as 0 in a book whose kind is not
    // chosen yet, finds no button, and the mark left from before is removed.
    const int kind = logic.dataset()->fieldByName(QStringLiteral("ID_Type")).AsInteger();
    if (QAbstractButton* b = RadioGroup1->button(kind))
        b->setChecked(true);
    else if (QAbstractButton* c = RadioGroup1->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one step. Without it the window would go on showing a kind the row does
        // not have.
        RadioGroup1->setExclusive(false);
        c->setChecked(false);
        RadioGroup1->setExclusive(true);
    }
    ShowNames();
}

void TNewBookReg::ShowNames() {
    Dataset* ds = logic.dataset();
    // Both boxes are emptied first, so each early return leaves blanks rather than the names of
    // the previous choice. Without a firm the person is not looked up either, even if ID_People is
    // set.
    EditFirm->clear();
    EditPeople->clear();
    const QVariant firm = ds->fieldByName(QStringLiteral("ID_Firm")).Value();
    if (firm.isNull())
        return;
    const QVariantList f = SqlRun::firstRow(
        DbConnection::current(), QStringLiteral("Select Name_Who From Firm Where ID_Firm = ?"), {firm});
    if (f.isEmpty())
        return;
    EditFirm->setText(f.first().toString());
    // The person is found only through a Working row that ties them to this firm. If ID_People
    // belongs to someone without such a row, or is null, the query gives no row and the box stays
    // blank.
    const QVariantList p = SqlRun::firstRow(
        DbConnection::current(),
        QStringLiteral("Select P.Family From Working W, People P Where W.ID_Firm = ? And W.ID_People = ? And "
                       "P.ID_People = W.ID_People"),
        {firm, ds->fieldByName(QStringLiteral("ID_People")).Value()});
    if (!p.isEmpty())
        EditPeople->setText(p.first().toString());
}

void TNewBookReg::save() {
    commitTyping();
    // Any result other than Closes keeps the window open with the input still in it.
    if (logic.save() != Cards::Card::Saved::Closes)
        return;
    // The row is read again by its key before the window closes, so the caller goes on with the
    // row as stored.
    Documents::Reread(*logic.dataset(), QStringLiteral("ID_Bookreg"));
    QDialog::accept();
}

void TNewBookReg::sbSelectFirmClick() {
    Dataset* ds = logic.dataset();
    // Places QbFirm on the book's present firm before the list opens; a book without a firm leaves
    // QbFirm where it stands. If the list is closed without OK, the book is not touched.
    const QVariant firm = ds->fieldByName(QStringLiteral("ID_Firm")).Value();
    if (!firm.isNull())
        DM1->QbFirm->locate(QStringLiteral("ID_Firm"), firm);
    if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != Forms::kOk)
        return;
    Books::TakeFirm(*ds);
    // Looks up both names again, because the person shown before may have no Working row in the
    // new firm and then must disappear from the box.
    ShowNames();
}

// Works like the firm choice, but copies the key here: after OK, the row on which QbPeople stands
// is taken as the chosen person. Nothing may move QbPeople between the list closing and the two
// reads below.
void TNewBookReg::sbSelectPeopleClick() {
    Dataset* ds = logic.dataset();
    const QVariant people = ds->fieldByName(QStringLiteral("ID_People")).Value();
    if (!people.isNull())
        DM1->QbPeople->locate(QStringLiteral("ID_People"), people);
    if (DirectoryWindows::exec(QStringLiteral("ListPeople"), QStringLiteral("Select")) != Forms::kOk)
        return;
    // Editing starts only after OK, so a cancelled choice does not leave the row in edit state.
    if (!Forms::editing(*ds))
        ds->edit();
    ds->fieldByName(QStringLiteral("ID_People"))
        .setValue(DM1->QbPeople->fieldByName(QStringLiteral("ID_People")).Value());
    // The name comes straight from the directory row, without the Working test that ShowNames
    // applies.
    EditPeople->setText(DM1->QbPeople->fieldByName(QStringLiteral("Family")).AsString());
}

// ---- The entry ----

TNewBookRec::TNewBookRec(QWidget* parent) : TCardWindow(Books::EntrySpec(), parent) {
    EditBook = CardUi::readOnly(this, "EditBook");
    m_form->addRow(u"Книга регистрации"_s, EditBook);
    edit(this, fields, m_form, "Номер по порядку", "NUMBER", "Number");
    edit(this, fields, m_form, "Кадастровый номер", "ID_KUATU", "ID_Kuatu");
    edit(this, fields, m_form, "Адрес земельного участка по книге", "ADDRESS", "Address");
    edit(this, fields, m_form, "полный", "ADRFULL", "AdrFull");
    // These labels are members because ShowCaptions rewrites them for the book's kind; the texts
    // given here stay when no set of three captions exists for it.
    LabelUserName = new QLabel(u"ФИО/Предприятие"_s, this);
    LabelUserCode = new QLabel(u"Индивидуальный номер/код"_s, this);
    LabelUserAddress = new QLabel(u"Адрес проживания"_s, this);
    LabelUserName->setObjectName(QStringLiteral("LabelUserName"));
    LabelUserCode->setObjectName(QStringLiteral("LabelUserCode"));
    LabelUserAddress->setObjectName(QStringLiteral("LabelUserAddress"));
    // Does the work of edit() for a label that already exists. Capturing by reference is fine here
    // because the lambda is called only inside the constructor.
    const auto labelled = [&](QLabel* label, const char* name, const char* column) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        bindEdit(e, logic.dataset(), QString::fromLatin1(column));
        fields.insert(QString::fromLatin1(name), e);
        m_form->addRow(label, e);
    };
    labelled(LabelUserName, "USER_NAME", "User_Name");
    labelled(LabelUserCode, "USER_CODE", "User_Code");
    labelled(LabelUserAddress, "USER_ADDRESS", "User_Address");
    edit(this, fields, m_form, "полный", "USER_ADRFULL", "User_AdrFull");
    edit(this, fields, m_form, "Площадь", "AREA", "Area");
    TYPEUSES = list(this, fields, m_form, "Целевое назначение", "TypeUses");
    // Only the objectName changes; the fields map still knows this box as TypeUses. The same holds
    // for REG_FIRM and REG_NAME below.
    TYPEUSES->setObjectName(QStringLiteral("TYPEUSES"));
    Dec_Firm = list(this, fields, m_form, "Наименование органа", "Dec_Firm");
    edit(this, fields, m_form, "Дата принятия документа", "DEC_DATE", "Dec_Date");
    edit(this, fields, m_form, "Номер документа", "DOC_NUMBER", "Doc_Number");
    edit(this, fields, m_form, "Госакт серия и номер", "BLANK_NUM", "Blank_Num");
    edit(this, fields, m_form, "Дата регистрации", "REG_DATE", "Reg_Date");
    edit(this, fields, m_form, "Номер регистрации", "REG_NUMBER", "Reg_Number");
    REG_FIRM = list(this, fields, m_form, "Предприятие-регистратор", "Reg_Firm");
    REG_FIRM->setObjectName(QStringLiteral("REG_FIRM"));
    REG_NAME = list(this, fields, m_form, "Регистратр", "Reg_Name");
    REG_NAME->setObjectName(QStringLiteral("REG_NAME"));
    edit(this, fields, m_form, "Дата выдачи документа", "TAKE_DATE", "Take_Date");
    QLineEdit* tech = edit(this, fields, m_form, "Номер при отчуждении", "Tech_Num", "Tech_Num");
    // textChanged fires for text set by code as well as for typing. ShowCaptions does not read
    // this text; it takes the captions from the book's ID_Type again.
    connect(tech, &QLineEdit::textChanged, this, [this] { ShowCaptions(); });
    SpeedButton3 = new QPushButton(u"Копировать"_s, this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setToolTip(u"Выполняет сохранение текущей и создание новой записи"_s);
    // In a dialog a push button is auto-default, so Enter could press it and start a copy in the
    // middle of typing.
    SpeedButton3->setAutoDefault(false);
    m_form->addRow(QString(), SpeedButton3);
    pick(this, SpeedButton3, [this] { SpeedButton3Click(); });
}

// Refills the four lists with the values already used in BookRec, across all books and not just
// the current one, then puts the entry's own values back into the boxes.
void TNewBookRec::refresh() {
    EditBook->setText(DM1->QbBookReg->fieldByName(QStringLiteral("Number")).AsString());
    for (const auto& [box, column] : {std::pair{TYPEUSES, "TypeUses"}, std::pair{REG_FIRM, "Reg_Firm"},
                                      std::pair{REG_NAME, "Reg_Name"}, std::pair{Dec_Firm, "Dec_Firm"}}) {
        const QString shown = box->currentText();
        // Keeps the box's own change signals quiet while its lines are swapped; they must be
        // switched on again at the end of the pass.
        box->blockSignals(true);
        box->clear();
        // A column name cannot be a bound parameter, so it is placed in the text; it comes only
        // from the fixed pairs above and must never come from input. For Reg_Firm this gives
        // "Select Reg_Firm From BookRec Group By Reg_Firm", each value once; a null is skipped
        // below.
        QSqlQuery q = SqlRun::exec(
            DbConnection::current(),
            QStringLiteral("Select %1 From BookRec Group By %1").arg(QString::fromLatin1(column)));
        while (q.next())
            if (!q.value(0).isNull())
                box->addItem(q.value(0).toString());
        // Adding the first line to an empty combo box makes it current and shows its text. Setting
        // the text from the dataset afterwards keeps an entry from appearing to hold the first
        // value of the list.
        box->setEditText(logic.dataset()->fieldByName(QString::fromLatin1(column)).AsString());
        box->blockSignals(false);
        Q_UNUSED(shown);
    }
    ShowCaptions();
}

void TNewBookRec::ShowCaptions() {
    const QStringList captions =
        Books::HolderCaptions(DM1->QbBookReg->fieldByName(QStringLiteral("ID_Type")).AsInteger());
    // The three captions are used by position: name, code, address. With any other count the
    // labels keep their present texts, which also protects the indexing below.
    if (captions.size() != 3)
        return;
    LabelUserName->setText(captions[0]);
    LabelUserCode->setText(captions[1]);
    LabelUserAddress->setText(captions[2]);
}

void TNewBookRec::save() {
    commitTyping();
    // Unlike the book and lease windows, this one closes without rereading the row.
    if (logic.save() != Cards::Card::Saved::Closes)
        return;
    QDialog::accept();
}

void TNewBookRec::SpeedButton3Click() {
    commitTyping();
    Dataset* ds = logic.dataset();
    // The entry is tested before CopyEntry, since after the copy the window no longer works as the
    // card of the old entry. A refusal leaves the row and the window's mode unchanged.
    if (!Books::EntryCanSave(*ds)) {
        Prompt::error(Books::EntryMessage());
        return;
    }
    Books::CopyEntry(*ds);
    // A window opened to change an entry now counts as one creating an entry, so the mode and the
    // title have to switch together.
    Hint() = Forms::kNew;
    setWindowTitle(Books::EntrySpec().captionNew);
    if (QWidget* w = fields.value(QStringLiteral("NUMBER")))
        w->setFocus();
}

// ---- The lease entry ----

TNewBookOre::TNewBookOre(QWidget* parent) : TCardWindow(Books::LeaseEntrySpec(), parent) {
    // The book's number and the tabs go into m_top, above the form, so the book stays visible on
    // both tabs. All boxes of both tabs are bound to the same dataset row, and one save covers
    // them.
    EditBook = CardUi::readOnly(this, "EditBook");
    m_top->addWidget(new QLabel(u"Наименование книги"_s, this));
    m_top->addWidget(EditBook);
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    m_top->addWidget(pages);
    // m_form is borrowed while the tabs are built: page() points it at the new tab's layout, so
    // the edit() calls that follow land on that tab. A field's tab is therefore decided by its
    // place in this sequence.
    QFormLayout* keep = m_form;
    const auto page = [&](const char* caption) {
        auto* w = new QWidget(pages);
        m_form = new QFormLayout(w);
        pages->addTab(w, QString::fromUtf8(caption));
    };
    page("Аренда");
    edit(this, fields, m_form, "Номер записи", "NUMBER", "Number");
    edit(this, fields, m_form, "Арендодатель", "USER_NAME", "User_Name");
    edit(this, fields, m_form, "Индивидуальный номер/код", "USER_CODE", "User_Code");
    edit(this, fields, m_form, "Адрес арендодателя по книге", "USER_ADDRESS", "User_Address");
    edit(this, fields, m_form, "полный", "User_AdrFull", "User_AdrFull");
    edit(this, fields, m_form, "Арендатор", "OT_NAME", "Ot_Name");
    edit(this, fields, m_form, "Индивидуальный номер/код", "OT_CODE", "Ot_Code");
    edit(this, fields, m_form, "Адрес арендатора", "OT_ADDRESS", "Ot_Address");
    edit(this, fields, m_form, "Кадастровый номер", "ID_KUATU", "ID_Kuatu");
    edit(this, fields, m_form, "Адрес земельного участка по книге", "ADDRESS", "Address");
    edit(this, fields, m_form, "полный", "AdrFull", "AdrFull");
    edit(this, fields, m_form, "Площадь", "AREA", "Area");
    list(this, fields, m_form, "Целевое назначение", "TypeUses");
    edit(this, fields, m_form, "Ограничения", "MORTGAGE", "Mortgage");
    edit(this, fields, m_form, "Срок договора", "DOG_TERMIN", "Dog_Termin");
    edit(this, fields, m_form, "Дата документа", "DEC_DATE", "Dec_Date");
    edit(this, fields, m_form, "Номер документа", "DOC_NUMBER", "Doc_Number");
    list(this, fields, m_form, "Предприятие-регистратор", "Reg_Firm");
    list(this, fields, m_form, "Регистратр", "Reg_Name");
    edit(this, fields, m_form, "Серия и номер бланка", "Blank_Num", "Blank_Num");
    edit(this, fields, m_form, "Номер рег-ного дела", "Tech_Num", "Tech_Num");
    edit(this, fields, m_form, "Дата регистрации", "REG_DATE", "Reg_Date");
    edit(this, fields, m_form, "Номер регистрации", "REG_NUMBER", "Reg_Number");
    page("Субаренда");
    edit(this, fields, m_form, "Номер регистрации", "ORE_NUMBER", "Ore_Number");
    edit(this, fields, m_form, "Дата регистрации", "ORE_DATE", "Ore_Date");
    edit(this, fields, m_form, "Суборендар", "SUB_USER", "Sub_User");
    edit(this, fields, m_form, "Индивидуальный номер", "SUB_CODE", "Sub_Code");
    edit(this, fields, m_form, "Адрес арендодателя", "SUB_ADDRESS", "Sub_Address");
    edit(this, fields, m_form, "Площадь", "SUB_AREA", "Sub_Area");
    edit(this, fields, m_form, "Срок субаренды", "SUB_TERMIN", "Sub_Termin");
    edit(this, fields, m_form, "Предприятие-регистратор", "SUB_FIRM", "Sub_Firm");
    edit(this, fields, m_form, "Регистратр", "SUB_NAME", "Sub_Name");
    // Gives the card its own form back; otherwise anything added through m_form later would land
    // on the sublease tab.
    m_form = keep;
}

void TNewBookOre::refresh() {
    EditBook->setText(DM1->QbBookReg->fieldByName(QStringLiteral("Number")).AsString());
}

void TNewBookOre::save() {
    commitTyping();
    if (logic.save() != Cards::Card::Saved::Closes)
        return;
    // Same order as for a book, with the entry's key: the row is reread only after a successful
    // save and before the window closes.
    Documents::Reread(*logic.dataset(), QStringLiteral("ID_BookRec"));
    QDialog::accept();
}

// ---- The statistics row ----

TNewBookStat::TNewBookStat(QWidget* parent) : TCardWindow(Books::StatisticsSpec(), parent) {
    Dataset* ds = logic.dataset();
    edit(this, fields, m_form, "Код КУАТУ (1 и 2 уровни)", "IKN", "IKN");
    sbSelectKuatu = CardUi::button(this, "sbSelectKuatu", u"Список населённых пунктов"_s);
    m_form->addRow(QString(), sbSelectKuatu);
    edit(this, fields, m_form, "Наименование", "S_Name", "S_Name");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(u"Книга регистрации"_s, this), 0, 0);
    grid->addWidget(new QLabel(u"всего"_s, this), 0, 1);
    grid->addWidget(new QLabel(u"в том числе паи"_s, this), 0, 2);
    // Grid row 0 holds the headings, so the kind number is also its row number.
    for (int k = 1; k <= 14; ++k) {
        auto* label = new QLabel(QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')), this);
        label->setToolTip(QStringLiteral("%1 - книга ").arg(k, 2, 10, QLatin1Char('0')) + Books::KindName(k));
        grid->addWidget(label, k, 0);
        for (int c = 0; c < 2; ++c) {
            // The column name is a letter and the two-digit kind: S for the total, P for the
            // shares among it. For k = 3 and c = 1 this gives P03, placed in row 3, grid column 2.
            // The same string serves as objectName and map key, so the dataset needs S01 to S14
            // and P01 to P14.
            const QString column = QStringLiteral("%1%2")
                                       .arg(c ? QLatin1Char('P') : QLatin1Char('S'))
                                       .arg(k, 2, 10, QLatin1Char('0'));
            auto* e = new QLineEdit(this);
            e->setObjectName(column);
            bindEdit(e, ds, column);
            fields.insert(column, e);
            grid->addWidget(e, k, c + 1);
        }
    }
    m_form->addRow(grid);
    pick(this, sbSelectKuatu, [this] { sbSelectKuatuClick(); });
}

void TNewBookStat::sbSelectKuatuClick() {
    // Commits a code typed by hand first, since the picker is started from the IKN value in the
    // dataset.
    commitTyping();
    Dataset* ds = logic.dataset();
    QString code = DM2->PickKoatuu(ds->fieldByName(QStringLiteral("IKN")).AsString(), 2);
    if (!Forms::editing(*ds))
        ds->edit();
    // Keeps the first five characters, the least that save() accepts: 1234567890 becomes 12345.
    ds->fieldByName(QStringLiteral("IKN")).setAsString(code.left(5));
    // A name of three characters or fewer leaves S_Name as it was; from four characters on it
    // replaces the old name.
    if (DM2->RegionName.size() > 3)
        ds->fieldByName(QStringLiteral("S_Name")).setAsString(DM2->RegionName);
}

void TNewBookStat::save() {
    commitTyping();
    Dataset* ds = logic.dataset();
    // Stands in for the empty check list of StatisticsSpec. Outer spaces do not count, so 1234
    // followed by a space is refused and 12345 passes; there is no upper limit here. The trimming
    // serves the test only and does not change the stored values.
    if (ds->fieldByName(QStringLiteral("IKN")).AsString().trimmed().size() < 5 ||
        ds->fieldByName(QStringLiteral("S_Name")).AsString().trimmed().isEmpty()) {
        Prompt::error(Books::StatisticsMessage());
        return;
    }
    TCardWindow::save();
}
