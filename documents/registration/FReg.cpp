/*
 * Builds and drives the dialog where a land parcel, the right to it, its holder and the three
 * documents behind it are edited together. Some boxes are bound straight to columns of the DM1
 * datasets; the others travel as one RegistrationSave::Boxes value, read by boxes() and put back
 * by setBoxes(). Run() calls FormShow() before the dialog appears: it opens the records, fills the
 * lists and lets the Show methods turn stored keys into readable names. A picker stores a key in a
 * record and then, where a read-only name depends on it, calls the matching Show method again.
 * Code that needs the records up to date calls commitTyping() first, and the dialog ends through
 * RegistrationSave::Save or RegistrationSave::Cancel.
 */
#include "documents/registration/FReg.h"
#include "register/records/RegisterWindowsUi.h"

#include "common/VlmFunctions.h"
#include "data/AddressFromKoatu.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/RegisterWindowUi.h"
#include "documents/acts/GosaktLogic.h"
#include "documents/regcards/RegCardCard.h"
#include "documents/registration/RegistrationChoiceUi.h"
#include "documents/registration/RegistrationForm.h"
#include "documents/registration/RegistrationPickers.h"
#include "documents/techdocs/TechDocLogic.h"
#include "forms/CardKitUi.h"
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/dialogs/ScreenFitUi.h"
#include "register/finding/FSeekPlace.h"
#include "register/records/HolderLogic.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Latin-1 suits only the ASCII names of objects, columns and lists, and SQL text. Captions in
// Cyrillic go through QString::fromUtf8 instead, because here each two-byte letter would turn into
// two wrong characters.
QString L(const char* s) {
    return QString::fromLatin1(s);
}
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(L(field)).Value();
}
// Puts a text into a combo without its signals, so filling the form does not look like a choice by
// the user. A text missing from the list leaves a fixed combo with nothing selected, while an
// editable one still shows it.
void setCombo(QComboBox* c, const QString& text) {
    const QSignalBlocker block(c);
    if (c->isEditable()) {
        // The index goes first because setting it also rewrites the edit line: with findText
        // giving -1 the line is emptied, and setEditText then puts the wanted text back.
        c->setCurrentIndex(c->findText(text));
        c->setEditText(text);
    } else {
        c->setCurrentIndex(c->findText(text));
    }
}
// A directory list shown for a choice; true when the user chose.
bool chosen(const char* list) {
    // The list window leaves the chosen row current in its own dataset, and callers read the key
    // from there, as SpeedButton4Click does with TbUses after "ListUses".
    return DirectoryWindows::exec(L(list), QStringLiteral("Select")) == Forms::kOk;
}
// Replaces the lines of a combo with the result of a query and keeps its text. An editable combo
// keeps a text that the new list lacks; a fixed one then ends with nothing selected.
void fillFromSql(QComboBox* c, const char* sql) {
    QStringList lines;
    DM2->FillStringsFromSql(L(sql), lines, true, true);
    const QSignalBlocker block(c);
    // Taken before clear(), which would drop the current text together with the lines.
    const QString kept = c->currentText();
    c->clear();
    c->addItems(lines);
    setCombo(c, kept);
}
// The rows of one page (or document panel) of the form: boxes owned by the
// form and named for their objectName, each on a captioned row.
struct FormRows {
    // Parent at creation only: once a box joins a row, the layout moves it under the page widget.
    // It stays a descendant of the form, so commitTyping() still finds it with findChildren().
    QWidget* owner;
    // edit() and combo() work without it, but the methods that add a row need it set.
    QFormLayout* form = nullptr;

    QLineEdit* edit(const char* name) const {
        auto* e = new QLineEdit(owner);
        e->setObjectName(L(name));
        return e;
    }
    // A box tied to one column of a dataset, so its value needs no place in
    // RegistrationSave::Boxes.
    QLineEdit* bound(const char* caption, const char* name, Dataset* ds, const char* column) const {
        QLineEdit* e = edit(name);
        bindEdit(e, ds, L(column));
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    }
    // A box with no column behind it: its text reaches the records only if boxes() reads it and
    // setBoxes() restores it, so a new one must be added to both.
    QLineEdit* unbound(const char* caption, const char* name) const {
        QLineEdit* e = edit(name);
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    }
    // NoInsert matters for an editable combo: by default Qt would append the typed text to the
    // list when Enter is pressed.
    QComboBox* combo(const char* name, bool editable) const {
        auto* c = new QComboBox(owner);
        c->setObjectName(L(name));
        c->setEditable(editable);
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    }
    void withButton(const char* caption, QWidget* w, QPushButton* b) const {
        auto* r = new QHBoxLayout;
        // The stretch of 1 gives the spare width to the box, and the button keeps its own size.
        r->addWidget(w, 1);
        r->addWidget(b);
        form->addRow(QString::fromUtf8(caption), r);
    }
    // The read-only names of a territorial code: oblast, raion, council, settlement.
    void names(QLineEdit*& obl, QLineEdit*& ray, QLineEdit*& advice, QLineEdit*& place,
               const char* prefix) const {
        // The three arrays are matched by index and must keep the same order and length. With the
        // prefix "edUser", index 0 makes a box named edUserNameObl under the caption "Область" and
        // stores its pointer in obl.
        QLineEdit** boxes[] = {&obl, &ray, &advice, &place};
        const char* captions[] = {"Область", "Район", "Совет", "Нас.пункт"};
        const char* suffixes[] = {"NameObl", "NameRay", "NameAdvice", "NamePlace"};
        for (int i = 0; i < 4; ++i) {
            *boxes[i] = CardUi::readOnly(owner, (std::string(prefix) + suffixes[i]).c_str());
            form->addRow(QString::fromUtf8(captions[i]), *boxes[i]);
        }
    }
    // A fixed list of captions written in the code instead of a directory table. The callers drop
    // the returned combo, since the binder alone joins it to its column.
    QComboBox* choice(const char* caption, const char* name, Dataset* ds, const char* column,
                      std::initializer_list<const char*> items) const {
        QComboBox* c = combo(name, false);
        QStringList lines;
        for (const char* item : items)
            lines << QString::fromUtf8(item);
        new RegistrationChoiceBinder(c, ds, L(column), lines);
        form->addRow(QString::fromUtf8(caption), c);
        return c;
    }
    void heading(const char* caption) const { form->addRow(new QLabel(QString::fromUtf8(caption), owner)); }
    // A read-only box with its picker button.
    QLineEdit* picked(const char* caption, const char* name, QPushButton*& b, const char* buttonName,
                      const char* hint) const {
        // The record holds a key and the box only a name, so the box is read-only. The caller
        // still has to connect the button, and a Show method has to fill the box after a pick.
        QLineEdit* e = CardUi::readOnly(owner, name);
        b = CardUi::button(owner, buttonName, QString::fromUtf8(hint));
        withButton(caption, e, b);
        return e;
    }
    // Unlike picked(), this box can also be typed in. The handlers of these buttons therefore call
    // commitTyping() before they open the code picker.
    QLineEdit* boundWithButton(const char* caption, const char* name, Dataset* ds, const char* column,
                               QPushButton*& b, const char* buttonName, const char* hint) const {
        QLineEdit* e = edit(name);
        bindEdit(e, ds, L(column));
        b = CardUi::button(owner, buttonName, QString::fromUtf8(hint));
        withButton(caption, e, b);
        return e;
    }
};

// A tab of the form; its rows go into the returned layout. The page
// scrolls when the screen is too low for it: the buttons below the tabs
// stay in sight.
QFormLayout* addPage(QTabWidget* tabs, const char* caption) {
    auto* page = new QScrollArea(tabs);
    // Lets the page widget follow the width of the scroll area; without this it would keep its own
    // preferred size and the rows would not stretch with the form.
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() takes ownership. The layout is put on it before
    // that call, as QScrollArea requires; rows may be added to the layout later.
    auto* w = new QWidget;
    auto* form = new QFormLayout(w);
    page->setWidget(w);
    tabs->addTab(page, QString::fromUtf8(caption));
    return form;
}

// A document's key in a row of its own: the document chosen by its text
// from a list read a window at a time, the key beside.
QWidget* addKeyedDocument(QWidget* parent, const char* boxName, const QString& label, const char* listName,
                          const QString& column, Dataset* list, const QString& listKey,
                          const QString& listText, const char* keyName, DatasetLookupComboBinder*& binder) {
    // One widget holds the label, the list and the key, so ShowRegCard() can show or hide the
    // whole row with a single call.
    auto* box = new QWidget(parent);
    box->setObjectName(L(boxName));
    auto* r = new QHBoxLayout(box);
    r->setContentsMargins(0, 0, 0, 0);
    r->addWidget(new QLabel(label, box));
    auto* document = new DatasetLookupBox(box);
    document->setObjectName(L(listName));
    // The list and the key box below are bound to the same column of QbRegCard, so they are two
    // views of one key. The binder is handed back because FormShow() has to refill the list once
    // the records are open.
    binder = bindPagedLookupCombo(document, DM1->QbRegCard, column, list, listKey, listText);
    r->addWidget(document, 1);
    auto* key = new QLineEdit(box);
    key->setObjectName(L(keyName));
    bindEdit(key, DM1->QbRegCard, column);
    r->addWidget(key);
    return box;
}
} // namespace

// The order of the steps matters. The pages come first because the connect methods use their boxes
// and buttons, and DM1 and DM2 must already exist because the pages bind to their datasets. The
// search list is made before connectBoxes(), whose tab change handler hides it.
TRegistration::TRegistration(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Registration"));
    setWindowTitle(u"Регистрация собственности и пользования земельными участками"_s);
    auto* top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(PageControl1, 1);

    addParcelPage();
    addRightPage();
    addSubjectPage();
    addTechDocPanel();
    addGosAktPanel();
    addRegCardPanel();
    addSaveButtons(top);
    addSearchList();
    connectButtons();
    addMarkActions();
    connectBoxes();
    // Installed on the application because mouse moves over a child widget go to that child and
    // not to the form. It comes after addSearchList(), since eventFilter() reads PanelListUsers.
    qApp->installEventFilter(this);
    resize(640, 600);
}

// Sizes the form only on the step from hidden to shown. Hiding it, or showing it while it is
// already visible, leaves a size set by the user alone.
void TRegistration::setVisible(bool visible) {
    const bool showing = visible && !isVisible();
    QDialog::setVisible(visible);
    if (!showing)
        return;
    // Shown, the pages take the room their rows ask for, as far as the
    // screen has it, and the form stays on the screen.
    auto* current = qobject_cast<QScrollArea*>(PageControl1->currentWidget());
    if (current && layout()) {
        // Brings the layout up to date first, so that the sizes of the form and the current page
        // read below belong together.
        layout()->activate();
        // Collects the largest width and the largest height over the tabs, so changing the tab
        // does not call for another size.
        QSize wanted;
        for (int i = 0; i < PageControl1->count(); ++i)
            if (auto* page = qobject_cast<QScrollArea*>(PageControl1->widget(i)); page && page->widget())
                wanted = wanted.expandedTo(page->widget()->sizeHint());
        // What the form needs around a page: margins, tab bar and buttons. For a form of 640x600
        // with a page area of 610x500 it is 30x100.
        const QSize rest = size() - current->size();
        const QRect room = ScreenFit::Room(this);
        // The width of a vertical scroll bar is added in advance: when the height is cut to the
        // screen the bar appears and would otherwise take room from the rows.
        const int bar = current->verticalScrollBar()->sizeHint().width();
        // The current size is the lower limit and the screen the upper one. With a form of
        // 640x600, a wanted page of 700x900, a bar of 15 and a rest of 30x100, the width becomes
        // 745; the height asks for 1000 and is cut to 800 on a screen with 800 free.
        resize(qMin(room.width(), qMax(width(), wanted.width() + bar + rest.width())),
               qMin(room.height(), qMax(height(), wanted.height() + rest.height())));
    }
    ScreenFit::Fit(this);
}

// Most of this page is bound to QbObject. The territory names are the exception that
// ShowSubjectKind() fills, and the two street combos travel through RegistrationSave::Boxes.
void TRegistration::addParcelPage() {
    TDM1& dm = *DM1;
    const FormRows f{this, addPage(PageControl1, "Земельный участок")};
    SpeedButton13 = CardUi::button(
        this, "SpeedButton13", u"Сформировать адрес участка из внесённой улицы, дома, корпуса и квартиры"_s);
    Address = f.edit("Address");
    bindEdit(Address, dm.QbObject, QStringLiteral("Address"));
    f.withButton("Адрес земельного участка", Address, SpeedButton13);
    IKN = f.edit("IKN");
    IKN->setFrame(false);
    bindEdit(IKN, dm.QbObject, QStringLiteral("IKN"));
    sbSelectIKN = CardUi::button(this, "sbSelectIKN", u"Выбор кода КУАТУ"_s);
    f.withButton("Кадастровый номер", IKN, sbSelectIKN);
    f.names(edNameObl, edNameRay, edNameAdvice, edNamePlace, "ed");
    // The street kind and the street have no binding because the parcel keeps only ID_Street.
    // FormShow() turns that key into these two texts with StreetNames().
    cbTypeStreet = f.combo("cbTypeStreet", false);
    f.form->addRow(u"Вид проезда"_s, cbTypeStreet);
    cbStreet = f.combo("cbStreet", true);
    f.form->addRow(u"Улица"_s, cbStreet);
    Num_House = f.bound("Дом", "Num_House", dm.QbObject, "Num_House");
    Num_GrpHouse = f.bound("Корпус", "Num_GrpHouse", dm.QbObject, "Num_GrpHouse");
    Num_Flat = f.bound("Квартира", "Num_Flat", dm.QbObject, "Num_Flat");
    Area = f.bound("Площадь участка", "Area", dm.QbObject, "Area");
    Perimetr = f.bound("Периметр", "Perimetr", dm.QbObject, "Perimetr");
    f.choice("Единица измерения площади", "Area_Type", dm.QbObject, "Area_Type",
             {"квадратные метры", "гектары"});
    f.heading("В том числе, под:");
    Area_Ground = f.bound("огород", "Area_Ground", dm.QbObject, "Area_Ground");
    Area_Field = f.bound("сенокос", "Area_Field", dm.QbObject, "Area_Field");
    Area_Garden = f.bound("сад", "Area_Garden", dm.QbObject, "Area_Garden");
    sbCalcAreaBuild =
        CardUi::button(this, "sbCalcAreaBuild", u"Подсчёт площади под проездами и постройками"_s);
    Area_Build = f.edit("Area_Build");
    bindEdit(Area_Build, dm.QbObject, QStringLiteral("Area_Build"));
    f.withButton("застройку", Area_Build, sbCalcAreaBuild);
    f.heading("Денежная оценка:");
    f.bound("налоговая", "CostTax", dm.QbObject, "CostTax");
    f.bound("дата", "DateTax", dm.QbObject, "DateTax");
    f.bound("рыночная", "CostMarket", dm.QbObject, "CostMarket");
    f.bound("дата", "DateMarket", dm.QbObject, "DateMarket");
    f.choice("Система координат", "Coord_system", dm.QbObject, "Coord_System",
             {"СК 42 (6° - зона)", "СК 42 (3° - зона)", "СК 63", "местная", "WGS 84"});
    // The binding is on the edit line inside the combo, so the listed values are suggestions and
    // another text can be typed as well.
    QComboBox* param = f.combo("Coord_param", true);
    for (const char* item : {"30", "33", "Х", "С", "Р", "Т", "6315"})
        param->addItem(QString::fromUtf8(item));
    bindEdit(param->lineEdit(), dm.QbObject, QStringLiteral("Coord_Param"));
    f.form->addRow(u"Параметры системы координат"_s, param);
    f.choice("Способ определения координат", "Coord_definition", dm.QbObject, "Coord_Definition",
             {"геодезическими измерениями", "GPS - съёмкой", "оцифровкой картографической основы",
              "фотограмметрическими методами"});
}

// The upper part of the page edits the holder record TbUser. The lower part describes the decision
// behind the right, which the holder record refers to by ID_Decision.
void TRegistration::addRightPage() {
    TDM1& dm = *DM1;
    const FormRows f{this, addPage(PageControl1, "Право собственности")};
    f.choice("Вид записи", "ID_Type", dm.TbUser, "ID_Type",
             {"возникновение права", "прекращение права", "переход права"});
    // The chosen form of ownership steers the rest of the dialog: connectBoxes() makes a choice
    // here run ShowSubjectKind(), and the search by name or code reads the same key.
    DBLookupComboBox1 = f.combo("DBLookupComboBox1", false);
    bindLookupCombo(DBLookupComboBox1, dm.TbUser, QStringLiteral("ID_TypeOwner"), DM2->TbTypeOwner,
                    QStringLiteral("ID_TypeOwner"), QStringLiteral("NameFull"));
    f.form->addRow(u"Форма собственности"_s, DBLookupComboBox1);
    DateFirst = f.bound("Возникновение права", "DateFirst", dm.TbUser, "DateFirst");
    DateLast = f.bound("Прекращение права", "DateLast", dm.TbUser, "DateLast");
    Part = f.edit("Part");
    bindEdit(Part, dm.TbUser, QStringLiteral("Part"));
    // Kept as a member because ShowSubjectKind() hides the caption together with its box.
    labelPart = new QLabel(u"Часть"_s, this);
    f.form->addRow(labelPart, Part);
    SpeedButton4 = CardUi::button(this, "SpeedButton4", u"Список видов использования земель"_s);
    edUses = CardUi::readOnly(this, "edUses");
    f.withButton("Функциональное назначение", edUses, SpeedButton4);
    SpeedButton5 = CardUi::button(this, "SpeedButton5", u"Видов категорий землепользователей (6Зем)"_s);
    edTypePerson = CardUi::readOnly(this, "edTypePerson");
    f.withButton("Вид землепользователя", edTypePerson, SpeedButton5);
    f.form->addRow(new QLabel(u"Документ подтверждающий право собственности"_s, this));
    meDecName = new QPlainTextEdit(this);
    meDecName->setObjectName(QStringLiteral("meDecName"));
    // Tab moves on to the next box here as in the one-line boxes, instead of typing a tab into the
    // text.
    meDecName->setTabChangesFocus(true);
    f.form->addRow(u"Наименование"_s, meDecName);
    // From here down the boxes of the decision are unbound: ShowDecision() supplies their texts
    // through RegistrationSave::Boxes, and boxes() collects them again.
    edDecNumber = f.unbound("Номер", "edDecNumber");
    edDecBlank = f.unbound("Бланк номер", "edDecBlank");
    edDecIKN = f.edit("edDecIKN");
    edDecIKN->setFrame(false);
    SpeedButton3 = CardUi::button(this, "SpeedButton3", u"Выбор кода КУАТУ"_s);
    f.withButton("Код КУАТУ", edDecIKN, SpeedButton3);
    edDecData = f.unbound("Дата", "edDecData");
    edDecType = f.combo("edDecType", false);
    f.form->addRow(u"Вид основания"_s, edDecType);
    edDecFirm = f.unbound("Орган", "edDecFirm");
    edDecPeople = f.unbound("представитель", "edDecPeople");
    sbListDecisuion = CardUi::button(this, "sbListDecisuion", u"Список решений"_s);
    f.form->addRow(QString(), sbListDecisuion);
}

// No box on this page is bound to a column. The values come in through setBoxes() and leave
// through boxes(), and the read-only territory names follow rdUserIKN through ShowSubjectKind().
void TRegistration::addSubjectPage() {
    const FormRows f{this, addPage(PageControl1, "Субъект права")};
    edUserCode = f.edit("edUserCode");
    labelCode = new QLabel(u"Индивидуальный номер/код"_s, this);
    f.form->addRow(labelCode, edUserCode);
    // Editable, because typing a name here also starts the search in searchTyped().
    cbUserName = f.combo("cbUserName", true);
    f.form->addRow(u"Владелец   (кто ?)"_s, cbUserName);
    SpeedButton60 = CardUi::button(this, "SpeedButton60", u"Склонение фамилии"_s);
    edFamily2 = f.edit("edFamily2");
    f.withButton("Владельцу (кому ?)", edFamily2, SpeedButton60);
    SpeedButton61 = CardUi::button(this, "SpeedButton61", u"Склонение фамилии"_s);
    edFamily3 = f.edit("edFamily3");
    f.withButton("Владельца (кого ?)", edFamily3, SpeedButton61);
    SpeedButton9 = CardUi::button(
        this, "SpeedButton9", u"Сформировать адрес владельца из внесённой улицы, дома, корпуса и квартиры"_s);
    edUserAddress = f.edit("edUserAddress");
    f.withButton("Адрес владельца", edUserAddress, SpeedButton9);
    rdUserIKN = f.edit("rdUserIKN");
    rdUserIKN->setFrame(false);
    sbSelectIKN2 = CardUi::button(this, "sbSelectIKN2", u"Выбор кода КУАТУ"_s);
    f.withButton("Код КУАТУ", rdUserIKN, sbSelectIKN2);
    sbFindKuatu = CardUi::button(this, "sbFindKuatu", u"Найти населённый пункт ..."_s);
    f.form->addRow(QString(), sbFindKuatu);
    f.names(edUserNameObl, edUserNameRay, edUserNameAdvice, edUserNamePlace, "edUser");
    cbUserTypeStreet = f.combo("cbUserTypeStreet", false);
    f.form->addRow(u"Вид проезда"_s, cbUserTypeStreet);
    cbUserStreet = f.combo("cbUserStreet", true);
    f.form->addRow(u"Улица"_s, cbUserStreet);
    edUserHouse = f.unbound("Дом", "edUserHouse");
    edUserBlock = f.unbound("Корпус", "edUserBlock");
    edUserFlat = f.unbound("Квартира", "edUserFlat");
    cbCountry1 = f.combo("cbCountry1", false);
    // The captions from here on that are kept as members are the ones ShowSubjectKind() hides or
    // rewords when the holder changes between a person and a firm.
    labelCountry1 = new QLabel(u"Страна проживания"_s, this);
    f.form->addRow(labelCountry1, cbCountry1);
    cbCountry2 = f.combo("cbCountry2", false);
    labelCountry2 = new QLabel(u"Гражданство"_s, this);
    f.form->addRow(labelCountry2, cbCountry2);
    cbTypeDoc = f.combo("cbTypeDoc", false);
    f.form->addRow(u"Тип документа"_s, cbTypeDoc);
    edUserDocSer = f.edit("edUserDocSer");
    edUserDocNum = f.edit("edUserDocNum");
    auto* document = new QHBoxLayout;
    document->addWidget(edUserDocSer);
    document->addWidget(edUserDocNum, 1);
    f.form->addRow(u"Документ серия/номер"_s, document);
    edUserDocTake = f.edit("edUserDocTake");
    labelTake = new QLabel(u"выдан"_s, this);
    f.form->addRow(labelTake, edUserDocTake);
    edUserDateTake = f.edit("edUserDateTake");
    labelDateTake = new QLabel(u"дата выдачи"_s, this);
    f.form->addRow(labelDateTake, edUserDateTake);
    edUserBirthes = f.edit("edUserBirthes");
    sbDateBirthes =
        CardUi::button(this, "sbDateBirthes", u"Формирование даты рождения по идентификационному коду"_s);
    labelBirthes = new QLabel(u"Дата рождения"_s, this);
    auto* birth = new QHBoxLayout;
    birth->addWidget(edUserBirthes, 1);
    birth->addWidget(sbDateBirthes);
    f.form->addRow(labelBirthes, birth);
}

// Makes a tab for a document that may not exist yet. The create button sits on the page itself and
// the rows in an inner panel, so the panel can be hidden while the button stays in reach. The
// panel and the button come back through the reference parameters, and the returned layout is that
// of the panel.
QFormLayout* TRegistration::addDocumentPanel(const char* caption, const char* name, QWidget*& into,
                                             QPushButton*& create, const char* createName,
                                             const char* createHint) {
    QFormLayout* holder = addPage(PageControl1, caption);
    create = CardUi::button(this, createName, QString::fromUtf8(createHint), QString::fromUtf8(createHint));
    into = new QWidget(holder->parentWidget());
    into->setObjectName(L(name));
    auto* form = new QFormLayout(into);
    holder->addRow(create);
    holder->addRow(into);
    return form;
}

void TRegistration::addTechDocPanel() {
    TDM1& dm = *DM1;
    // The call also sets PanelTechDoc and SpeedButton20, which FormShow() and connectButtons() use
    // later.
    const FormRows f{this,
                     addDocumentPanel("Техническая документация", "PanelTechDoc", PanelTechDoc, SpeedButton20,
                                      "SpeedButton20", "Создать новую техническую документацию")};
    f.bound("Штрих-код ", "TechDocBarcode", dm.QbTechDoc, "Barcode")->setReadOnly(true);
    f.bound("Наименование", "NAME", dm.QbTechDoc, "Name");
    // This box and the two for the firm and its representative show names that ShowTechDoc() looks
    // up from the record; only their buttons change the keys.
    EditTypeDoc = f.picked("Вид документации", "EditTypeDoc", SpeedButton6, "SpeedButton6",
                           "Список видов документации");
    f.boundWithButton("Кадастровый номер", "TechDocKuatu", dm.QbTechDoc, "ID_Kuatu", sbSelectKuatu,
                      "sbSelectKuatu", "Список населённых пунктов");
    f.bound("Номер документации", "DOC_NUMBER", dm.QbTechDoc, "Doc_Number");
    f.bound("Дата принятия документов", "DOC_DATE", dm.QbTechDoc, "Doc_Date");
    f.bound("Регистрационный номер", "TechDocRegNumber", dm.QbTechDoc, "Reg_Number");
    f.bound("Дата выполнения работ", "TechDocRegDate", dm.QbTechDoc, "Reg_Date");
    EditFirm = f.picked("Исполнитель", "EditFirm", SpeedButton7, "SpeedButton7", "Список юридических лиц");
    EditPeople =
        f.picked("Представитель", "EditPeople", SpeedButton8, "SpeedButton8", "Список представителей");
    f.bound("Комментарии", "NOTE", dm.QbTechDoc, "Note");
    f.heading("Государственная землеустроительная экспертиза ");
    f.bound("дата", "Exp_Date", dm.QbTechDoc, "Exp_Date");
    f.bound("номер", "Exp_Number", dm.QbTechDoc, "Exp_Number");
    f.bound("примечания", "Exp_Note", dm.QbTechDoc, "Exp_Note");
    f.heading("Платёжный документ");
    f.bound("дата", "Pay_Date", dm.QbTechDoc, "Pay_Date");
    f.bound("номер", "Pay_Number", dm.QbTechDoc, "Pay_Number");
    f.bound("уплачено, сумма", "Pay_Sum", dm.QbTechDoc, "Pay_Sum");
    f.bound("НДС в т.ч.", "Pay_Nds", dm.QbTechDoc, "Pay_Nds")->setReadOnly(true);
    f.bound("примечания", "Pay_Note", dm.QbTechDoc, "Pay_Note");
}

// Rows of QbGosAkt. The act names two bodies, each with a representative: body 1 uses the Dec
// boxes and columns, body 2 the Lnd ones, and selectActFirm() and selectActPeople() take that
// number.
void TRegistration::addGosAktPanel() {
    TDM1& dm = *DM1;
    const FormRows f{this, addDocumentPanel("Государственный акт", "PanelGosAkt", PanelGosAkt, SpeedButton17,
                                            "SpeedButton17", "Создать новый государственный акт")};
    f.bound("Штрих-код", "GosAktBarcode", dm.QbGosAkt, "Barcode")->setReadOnly(true);
    f.bound("Серия и номер государственного акта", "BLANK_NUM", dm.QbGosAkt, "Blank_Num");
    QComboBox* legal = f.combo("ID_TYPELEGAL", false);
    bindLookupCombo(legal, dm.QbGosAkt, QStringLiteral("ID_TypeLegal"), DM2->TbTypeLegal,
                    QStringLiteral("ID_TypeLegal"), QStringLiteral("NAME"));
    f.form->addRow(u"Форма государственного акта"_s, legal);
    f.boundWithButton("Кадастровый номер", "GosAktKuatu", dm.QbGosAkt, "ID_Kuatu", SpeedButton11,
                      "SpeedButton11", "Список населённых пунктов");
    EditDecFirm = f.picked("Орган заверивший госакт", "EditDecFirm", sbSelectFirm1, "sbSelectFirm1",
                           "Список юридических лиц");
    EditDecPeople = f.picked("Представитель", "EditDecPeople", sbSelectPeople1, "sbSelectPeople1",
                             "Список представителей");
    EditLndFirm = f.picked("Орган земельных ресурсов", "EditLndFirm", sbSelectFirm2, "sbSelectFirm2",
                           "Список юридических лиц");
    EditLndPeople = f.picked("Представитель", "EditLndPeople", sbSelectPeople2, "sbSelectPeople2",
                             "Список представителей");
    f.heading("Зарегистрировано в книге записей");
    f.bound("номер", "REG_NUMBER", dm.QbGosAkt, "Reg_Number");
    f.bound("за номером", "REG_SUBNUM", dm.QbGosAkt, "Reg_SubNum");
    f.bound("Дата регистрации", "DATE_REG", dm.QbGosAkt, "Date_Reg");
    f.bound("Дата выдачи", "DATE_TAKE", dm.QbGosAkt, "Date_Take");
    // Bound to ID_TypeStatus, so a status picked with SpeedButton10 needs no Show method
    // afterwards.
    GosAktTypeStatus = f.combo("GosAktTypeStatus", false);
    bindLookupCombo(GosAktTypeStatus, dm.QbGosAkt, QStringLiteral("ID_TypeStatus"), DM2->TbTypeStatus,
                    QStringLiteral("ID_TypeStatus"), QStringLiteral("Name"));
    SpeedButton10 = CardUi::button(this, "SpeedButton10", u"Список видов состояний карточки"_s);
    f.withButton("Состояние", GosAktTypeStatus, SpeedButton10);
    f.bound("дата", "G_DATE", dm.QbGosAkt, "G_Date");
    f.bound("Комментарии", "G_NOTE", dm.QbGosAkt, "G_Note");
}

// Rows of QbRegCard. What the card shows depends on its own values, so a choice of the legal
// document, of the right or of the subject runs ShowRegCard() again.
void TRegistration::addRegCardPanel() {
    TDM1& dm = *DM1;
    const FormRows f{this,
                     addDocumentPanel("Регистрационная карточка", "PanelRegCard", PanelRegCard, SpeedButton19,
                                      "SpeedButton19", "Создать новую регистрационную карточку")};
    QComboBox* status = f.combo("RegCardTypeStatus", false);
    bindLookupCombo(status, dm.QbRegCard, QStringLiteral("ID_TypeStatus"), DM2->TbTypeStatus,
                    QStringLiteral("ID_TypeStatus"), QStringLiteral("Name"));
    f.form->addRow(u"Состояние карточки"_s, status);
    f.bound("Дата состояния", "C_Date", dm.QbRegCard, "C_Date");
    f.bound("Штрих-код", "RegCardBarcode", dm.QbRegCard, "Barcode")->setReadOnly(true);
    f.bound("Серия и номер карточки", "C_Number", dm.QbRegCard, "C_Number");
    f.bound("Регистрационный номер", "RegCardRegNumber", dm.QbRegCard, "Reg_Number");
    auto* landBook = new QCheckBox(u"Поземельная книга сформирована"_s, this);
    landBook->setObjectName(QStringLiteral("LandBook"));
    bindCheckBox(landBook, dm.QbRegCard, QStringLiteral("Landbook"));
    f.form->addRow(QString(), landBook);
    DBLookupComboBoxTypeLegal = f.combo("DBLookupComboBoxTypeLegal", false);
    bindLookupCombo(DBLookupComboBoxTypeLegal, dm.QbRegCard, QStringLiteral("ID_TypeLegal"), DM2->TbTypeLegal,
                    QStringLiteral("ID_TypeLegal"), QStringLiteral("NAME"));
    f.form->addRow(u"Правоустанавливающий документ"_s, DBLookupComboBoxTypeLegal);
    // This list and the next one are not bound. ShowRegCard() fills both from the card, and a
    // choice is written back by TakeKindLine() from the text of the line.
    ComboBoxTypeRight = f.combo("ComboBoxTypeRight", false);
    f.form->addRow(u"Форма собственности"_s, ComboBoxTypeRight);
    ComboBoxTypeUser = f.combo("ComboBoxTypeUser", false);
    f.form->addRow(u"Субъект права"_s, ComboBoxTypeUser);
    f.boundWithButton("Кадастровый номер", "RegCardIKN", dm.QbRegCard, "IKN", SpeedButton14, "SpeedButton14",
                      "Список населённых пунктов");
    RegCardReplication = f.combo("RegCardReplication", false);
    bindLookupCombo(RegCardReplication, dm.QbRegCard, QStringLiteral("ID_Replication"), dm.QbReplication,
                    QStringLiteral("ID_RepCard"), QStringLiteral("Rep_Name"));
    SpeedButton12 = CardUi::button(this, "SpeedButton12", u"Список репликаций"_s);
    f.withButton("Репликация", RegCardReplication, SpeedButton12);
    EditRegFirm = f.picked("Орган государственной регистрации", "EditRegFirm", SpeedButton15, "SpeedButton15",
                           "Список юридических лиц");
    EditRegPeople =
        f.picked("Регистратор", "EditRegPeople", SpeedButton16, "SpeedButton16", "Список представителей");
    f.bound("Дата заполнения", "DATE_FILL", dm.QbRegCard, "Date_Fill");
    f.bound("Дата сверки", "DATE_EDIT", dm.QbRegCard, "Date_Edit");
    f.bound("Дата приёмки", "DATE_INPUT", dm.QbRegCard, "Date_Input");
    f.bound("Дата регистрации", "RegCardRegDate", dm.QbRegCard, "Reg_Date");
    f.bound("Дополнительная правовая и кадастровая информация", "CARD_NOTE", dm.QbRegCard, "Card_Note");
    f.bound("Изменения кадастровой информации", "CARD_EDIT", dm.QbRegCard, "Card_Edit");
    // The acts by their numbers and the leases by their barcodes.
    boxGosAkt = addKeyedDocument(PanelRegCard, "boxGosAkt", u"Государственный акт"_s, "ID_GOSAKT",
                                 QStringLiteral("ID_Gosakt"), dm.QbGosAkt, QStringLiteral("ID_Gosakt"),
                                 QStringLiteral("Blank_Num"), "DBEditGosAkt", m_actList);
    f.form->addRow(boxGosAkt);
    // The same kind of row for the lease. PanelRegCard can serve as the parent because
    // addDocumentPanel() has already set it at the top of this method.
    boxLease = addKeyedDocument(PanelRegCard, "boxLease", u"Договор аредны"_s, "ID_Lease",
                                QStringLiteral("ID_Lease"), dm.QbLease, QStringLiteral("ID_Lease"),
                                QStringLiteral("Barcode"), "DBEditLease", m_leaseList);
    f.form->addRow(boxLease);
    // The performer is only shown here; its button stores it.
    ComboBoxDoing = f.combo("ComboBoxDoing", false);
    ComboBoxDoing->setMaxVisibleItems(20);
    SpeedButton18 = CardUi::button(this, "SpeedButton18", u"Список физических лиц"_s);
    f.withButton("Исполнитель кадастровых работ", ComboBoxDoing, SpeedButton18);
    f.bound("Комментарии", "C_Note", dm.QbRegCard, "C_Note");
}

void TRegistration::addSaveButtons(QVBoxLayout* top) {
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(u"Сохранить"_s, this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(u"Отменить"_s, this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    // Push buttons in a QDialog are auto-default, so Enter in a text box could press one of them.
    // Switched off here, these two react to Enter only as the user presses them on purpose.
    for (QPushButton* b : {SpeedButton1, SpeedButton2})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    top->addLayout(buttons);
}

void TRegistration::addSearchList() {
    // A plain child of the form that belongs to no layout, so it can float over the tabs wherever
    // showSearchList() moves it. Shown this way it leaves the keyboard focus in the box being
    // typed in.
    PanelListUsers = new QFrame(this);
    PanelListUsers->setObjectName(QStringLiteral("PanelListUsers"));
    PanelListUsers->setFrameShape(QFrame::Box);
    auto* listLayout = new QVBoxLayout(PanelListUsers);
    listLayout->setContentsMargins(1, 1, 1, 1);
    lbUserName = new QListWidget(PanelListUsers);
    lbUserName->setObjectName(QStringLiteral("lbUserName"));
    listLayout->addWidget(lbUserName);
    PanelListUsers->resize(260, 180);
    PanelListUsers->hide();
}

// Joins each button to its handler. Buttons whose work is a few lines have it written here; the
// others call a method.
void TRegistration::connectButtons() {
    const auto on = [this](QPushButton* b, std::function<void()> command) {
        // Handlers run inside CommandGuard::run, so an error such as the VlmError thrown while
        // saving reaches the guard before it reaches the Qt event loop. The command is captured by
        // value because the parameter is gone by the time of a click.
        connect(b, &QPushButton::clicked, this, [command] { CommandGuard::run(command); });
    };
    on(SpeedButton1, [this] { SpeedButton1Click(); });
    on(SpeedButton2, [this] { SpeedButton2Click(); });
    on(SpeedButton20, [this] { SpeedButton20Click(); });
    on(SpeedButton17, [this] { SpeedButton17Click(); });
    on(SpeedButton19, [this] { SpeedButton19Click(); });
    on(SpeedButton13, [this] { SpeedButton13Click(); });
    on(SpeedButton9, [this] { SpeedButton9Click(); });
    on(sbDateBirthes, [this] { sbDateBirthesClick(); });
    on(SpeedButton60, [this] { declension(true); });
    on(SpeedButton61, [this] { declension(false); });
    on(sbCalcAreaBuild, [] {
        Dataset& p = *DM1->QbObject;
        // The record is put into the edit state before its fields are set; the check leaves an
        // edit already in progress as it is. The same pair of lines stands before the other direct
        // field changes in this form.
        if (!Forms::editing(p))
            p.edit();
        // The built-up area is what remains after the farmed parts. With Area 1000, Area_Ground
        // 200, Area_Garden 150 and Area_Field 50, Area_Agro becomes 400 and Area_Build 600.
        const double agro = p.fieldByName(QStringLiteral("Area_Ground")).AsFloat() +
                            p.fieldByName(QStringLiteral("Area_Garden")).AsFloat() +
                            p.fieldByName(QStringLiteral("Area_Field")).AsFloat();
        p.fieldByName(QStringLiteral("Area_Agro")).setValue(agro);
        p.fieldByName(QStringLiteral("Area_Build"))
            .setValue(p.fieldByName(QStringLiteral("Area")).AsFloat() - agro);
    });
    on(sbSelectIKN, [this] {
        // The picker works on the record and not on the box, so a code just typed has to be stored
        // there first.
        commitTyping();
        RegistrationPickers::PickCode(*DM1->QbObject, "IKN");
        ShowSubjectKind();
    });
    // The decision's code box is unbound, so the code goes from text to text and no record is
    // touched.
    on(SpeedButton3, [this] { edDecIKN->setText(DM2->PickKoatuu(edDecIKN->text(), 0)); });
    on(sbSelectIKN2, [this] {
        rdUserIKN->setText(DM2->PickKoatuu(rdUserIKN->text(), 0));
        ShowSubjectKind();
    });
    on(sbListDecisuion, [this] {
        if (RegisterWindows::exec(QStringLiteral("ListDecision"), QStringLiteral("Select")) != Forms::kOk)
            return;
        Dataset& holder = *DM1->TbUser;
        if (!Forms::editing(holder))
            holder.edit();
        // The key of the row left current by the list. It links the holder to the decision, while
        // ShowDecision() brings the decision's details into the boxes.
        const QVariant key = value(*DM1->QbDecision, "ID_Decision");
        holder.fieldByName(QStringLiteral("ID_Decision")).setValue(key);
        // Starts from what the boxes hold now: setBoxes() rewrites all the unbound boxes, and
        // holder data typed but not yet saved would be lost if the value started empty.
        RegistrationSave::Boxes b = boxes();
        RegistrationForm::ShowDecision(key, b);
        setBoxes(b);
    });
    on(SpeedButton4, [this] { SpeedButton4Click(); });
    on(SpeedButton5, [this] { SpeedButton5Click(); });
    on(sbFindKuatu, [this] { sbFindKuatuClick(); });
    on(SpeedButton6, [this] { SpeedButton6Click(); });
    on(sbSelectKuatu, [this] { sbSelectKuatuClick(); });
    on(SpeedButton7, [this] { SpeedButton7Click(); });
    on(SpeedButton8, [this] { SpeedButton8Click(); });
    on(SpeedButton10, [this] { SpeedButton10Click(); });
    on(SpeedButton11, [this] { SpeedButton11Click(); });
    on(sbSelectFirm1, [this] { selectActFirm(1); });
    on(sbSelectPeople1, [this] { selectActPeople(1); });
    on(sbSelectFirm2, [this] { selectActFirm(2); });
    on(sbSelectPeople2, [this] { selectActPeople(2); });
    on(SpeedButton14, [this] { SpeedButton14Click(); });
    on(SpeedButton12, [this] { SpeedButton12Click(); });
    on(SpeedButton15, [this] { SpeedButton15Click(); });
    on(SpeedButton16, [this] { SpeedButton16Click(); });
    on(SpeedButton18, [this] { SpeedButton18Click(); });
}

// The marking commands have no button here and work by their shortcuts.
void TRegistration::addMarkActions() {
    const auto action = [this](const char* name, const char* caption, const char* keys, bool mark) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(L(name));
        a->setShortcut(QKeySequence(L(keys)));
        // A shortcut works only for an action that belongs to a widget, so the action is added to
        // the dialog and not just parented to it.
        addAction(a);
        connect(a, &QAction::triggered, this, [this, mark] {
            CommandGuard::run([this, mark] {
                // A shortcut does not move the focus, so the text in the current box has to be
                // stored before the record is used.
                commitTyping();
                if (mark)
                    RegistrationPickers::MarkLand(*DM1->QbObject);
                else
                    RegistrationPickers::UnMarkLand(*DM1->QbObject);
            });
        });
        return a;
    };
    MarkLand = action("MarkLand", "Пометка участка", "Ctrl+Alt+M", true);
    UnMarkLand = action("UnMarkLand", "Снятие пометки с участка", "Ctrl+Alt+U", false);
}

void TRegistration::connectBoxes() {
    // The activated signal comes only from a choice by the user, not from a change made in code,
    // so refilling a combo does not start its handler again.
    connect(DBLookupComboBox1, &QComboBox::activated, this,
            [this] { CommandGuard::run([this] { ShowSubjectKind(); }); });
    connect(DBLookupComboBoxTypeLegal, &QComboBox::activated, this,
            [this] { CommandGuard::run([this] { ShowRegCard(); }); });
    // Both lists share one handler. The column names are string literals, so the captured pointers
    // stay valid for the life of the form.
    for (auto [list, column] :
         {std::pair{ComboBoxTypeRight, "ID_TypeRight"}, std::pair{ComboBoxTypeUser, "ID_TypeUser"}})
        connect(list, &QComboBox::activated, this, [this, list, column](int index) {
            CommandGuard::run([this, list, column, index] {
                // The text of the line is read before ShowRegCard(), which clears and rebuilds
                // this same list.
                RegistrationForm::TakeKindLine(*DM1->QbRegCard, column, list->itemText(index));
                ShowRegCard();
            });
        });
    // textChanged also fires when code sets the text. The check for visibility skips the loading
    // done before the dialog is shown, and m_filling skips the writes made by setBoxes().
    connect(IKN, &QLineEdit::textChanged, this, [this] {
        if (isVisible() && !m_filling)
            CommandGuard::run([this] { ShowSubjectKind(); });
    });
    for (QLineEdit* code : {rdUserIKN, edDecIKN})
        connect(code, &QLineEdit::textChanged, this, [this] {
            if (isVisible() && !m_filling)
                CommandGuard::run([this] { ShowSubjectKind(); });
        });
    // textEdited fires for typing only, so the texts written by setBoxes() do not open the search
    // list.
    connect(edDecNumber, &QLineEdit::textEdited, this, [this] { searchTyped(edDecNumber); });
    connect(cbUserName->lineEdit(), &QLineEdit::textEdited, this, [this] { searchTyped(cbUserName); });
    connect(edUserCode, &QLineEdit::textEdited, this, [this] {
        CommandGuard::run([this] {
            RegistrationSave::Boxes b = boxes();
            // Owner kinds with a key above 3 are treated as firms: 3 still searches persons, 4
            // searches firms. The two search methods use the same limit, so all three places must
            // change together.
            const bool firms = value(*DM1->TbUser, "ID_TypeOwner").toInt() > 3;
            // When TakeCode() returns false the boxes are left as the user typed them.
            if (RegistrationForm::TakeCode(edUserCode->text(), firms, b))
                setBoxes(b);
        });
    });
    connect(lbUserName, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        CommandGuard::run([this, item] { searchClicked(lbUserName->row(item)); });
    });
    // The list stands next to a box of the current tab, so it must not stay open over another tab.
    // The signal is connected after the tabs were added, as adding the first one emits it too.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { hideSearchList(); });
}

TRegistration::~TRegistration() {
    // The application object may already be gone when the form is destroyed, hence the check.
    // While it lives, the filter must not outlast the form.
    if (qApp)
        qApp->removeEventFilter(this);
}

// Makes the text boxes act as if the focus had left them, which is when a bound box passes its
// text on. It is needed before reading the records, because a shortcut, and on some platforms a
// button click, leaves the focus where it was.
void TRegistration::commitTyping() {
    // The search goes through all levels, so it also reaches the edit lines inside editable
    // combos, such as the bound one of Coord_param.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w))
            continue;
        // sendEvent() delivers at once and does not take ownership, so an event on the stack is
        // enough and the records are up to date when the method returns. The real focus does not
        // move.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
}

// Reads the unbound boxes into one value. It must cover the same fields as setBoxes(): callers
// read, change a few fields and write the whole value back, so a field missing here would be
// blanked.
RegistrationSave::Boxes TRegistration::boxes() const {
    RegistrationSave::Boxes b;
    b.streetKind = cbTypeStreet->currentText();
    b.street = cbStreet->currentText();
    b.decName = meDecName->toPlainText();
    b.decNumber = edDecNumber->text();
    b.decBlank = edDecBlank->text();
    b.decIkn = edDecIKN->text();
    b.decDate = edDecData->text();
    b.decType = edDecType->currentText();
    b.decFirm = edDecFirm->text();
    b.decPeople = edDecPeople->text();
    b.userCode = edUserCode->text();
    b.userName = cbUserName->currentText();
    b.family2 = edFamily2->text();
    b.family3 = edFamily3->text();
    b.userAddress = edUserAddress->text();
    b.userIkn = rdUserIKN->text();
    b.userStreetKind = cbUserTypeStreet->currentText();
    b.userStreet = cbUserStreet->currentText();
    b.userHouse = edUserHouse->text();
    b.userBlock = edUserBlock->text();
    b.userFlat = edUserFlat->text();
    b.country1 = cbCountry1->currentText();
    b.country2 = cbCountry2->currentText();
    b.typeDoc = cbTypeDoc->currentText();
    b.docSerial = edUserDocSer->text();
    b.docNumber = edUserDocNum->text();
    b.docTake = edUserDocTake->text();
    b.dateTake = edUserDateTake->text();
    b.birthes = edUserBirthes->text();
    return b;
}

// The reverse of boxes(). Combos are set with their signals blocked, and the line edits rely on
// m_filling.
void TRegistration::setBoxes(const RegistrationSave::Boxes& b) {
    // While this is set, a change in rdUserIKN or edDecIKN does not run ShowSubjectKind(), which
    // would otherwise read a half-filled form.
    m_filling = true;
    setCombo(cbTypeStreet, b.streetKind);
    setCombo(cbStreet, b.street);
    meDecName->setPlainText(b.decName);
    edDecNumber->setText(b.decNumber);
    edDecBlank->setText(b.decBlank);
    edDecIKN->setText(b.decIkn);
    edDecData->setText(b.decDate);
    setCombo(edDecType, b.decType);
    edDecFirm->setText(b.decFirm);
    edDecPeople->setText(b.decPeople);
    edUserCode->setText(b.userCode);
    setCombo(cbUserName, b.userName);
    edFamily2->setText(b.family2);
    edFamily3->setText(b.family3);
    edUserAddress->setText(b.userAddress);
    rdUserIKN->setText(b.userIkn);
    setCombo(cbUserTypeStreet, b.userStreetKind);
    setCombo(cbUserStreet, b.userStreet);
    edUserHouse->setText(b.userHouse);
    edUserBlock->setText(b.userBlock);
    edUserFlat->setText(b.userFlat);
    setCombo(cbCountry1, b.country1);
    setCombo(cbCountry2, b.country2);
    setCombo(cbTypeDoc, b.typeDoc);
    edUserDocSer->setText(b.docSerial);
    edUserDocNum->setText(b.docNumber);
    edUserDocTake->setText(b.docTake);
    edUserDateTake->setText(b.dateTake);
    edUserBirthes->setText(b.birthes);
    m_filling = false;
}

// Loads the whole dialog. The records are opened first, then the lists are filled, then the texts
// set, and last come the parts that depend on those texts.
void TRegistration::FormShow() {
    hideSearchList();
    // The result tells which of the three documents exist. It is kept because the create buttons
    // change it and Save() receives it.
    m_panels = RegistrationSave::Open();
    // The lists have to be filled before setBoxes(): a fixed combo can show only a text that is
    // among its lines.
    fillFromSql(cbTypeDoc, "Select Name From TypeDoc Order by ID_TypeDoc");
    fillFromSql(cbTypeStreet, "Select Name From TypeStreet Order by Name");
    fillFromSql(cbUserTypeStreet, "Select Name From TypeStreet Order by Name");
    fillFromSql(cbStreet, "Select NameStreet From Street Group by NameStreet");
    fillFromSql(cbUserStreet, "Select NameStreet From Street Group by NameStreet");
    fillFromSql(cbCountry1, "Select Name From Country Order by Name");
    fillFromSql(cbCountry2, "Select Name From Country Order by Name");
    fillFromSql(edDecType, "Select Name From TypeDec Order by Name");
    // Starts empty and is filled in turn by the decision, the holder and the street of the parcel,
    // so the boxes are written only once.
    RegistrationSave::Boxes b;
    RegistrationForm::ShowDecision(value(*DM1->TbUser, "ID_Decision"), b);
    RegistrationForm::ShowSubject(true, b);
    const auto [kind, street] = RegistrationForm::StreetNames(value(*DM1->QbObject, "ID_Street"));
    b.streetKind = kind;
    b.street = street;
    setBoxes(b);
    // Comes after setBoxes() because the names of the holder's territory are read from rdUserIKN,
    // whose change signal was held back.
    ShowSubjectKind();
    PanelTechDoc->setVisible(m_panels.techDoc);
    PanelGosAkt->setVisible(m_panels.gosAkt);
    PanelRegCard->setVisible(m_panels.regCard);
    // Asked only when there is a card, while the three methods below run in either case.
    if (m_panels.regCard)
        ShowRegCard();
    ShowTechDoc();
    ShowGosAkt();
    ShowHolder();
    // The paged lists were bound in the constructor, before Open() had loaded the records, so they
    // are read again now.
    for (DatasetLookupComboBinder* list : {m_actList, m_leaseList})
        list->refill();
}

// Adapts the captions and visible boxes to the kind of holder and refreshes both sets of territory
// names. It changes no record, so it can run after each change of a code or of the form of
// ownership.
void TRegistration::ShowSubjectKind() {
    const bool person = RegistrationForm::IsPersonKind();
    // These make sense for a person only. The second country stays for a firm too, but its caption
    // changes from citizenship to registration.
    for (QWidget* w : std::initializer_list<QWidget*>{labelBirthes, edUserBirthes, sbDateBirthes, labelTake,
                                                      edUserDocTake, edUserDocNum, labelCountry1, cbCountry1})
        w->setVisible(person);
    labelCountry2->setText(person ? u"Гражданство"_s : u"Регистрация"_s);
    labelDateTake->setText(person ? u"дата выдачи"_s : u"дата регистрации"_s);
    labelCode->setText(person ? u"Индивидуальный номер"_s : u"Код предприятия"_s);
    // The share box is shown only for forms of ownership whose ID_TypeRight is 2. A value left
    // unset counts as 0 and hides it.
    QVariant right;
    DM2->GetSqlValue(QStringLiteral("Select ID_TypeRight From TypeOwner Where ID_TypeOwner = ?"),
                     {value(*DM1->TbUser, "ID_TypeOwner")}, right);
    labelPart->setVisible(right.toInt() == 2);
    Part->setVisible(right.toInt() == 2);
    const Documents::TerritoryNames parcelNames{edNameObl, edNameRay, edNameAdvice, edNamePlace};
    // The names follow the text in the box and not the stored field, so they change while the code
    // is being typed. The parcel adds its ID_KSP to the lookup; the holder has the code alone.
    parcelNames.show(Documents::TerritoryOf(IKN->text(), value(*DM1->QbObject, "ID_KSP").toInt()));
    const Documents::TerritoryNames userNames{edUserNameObl, edUserNameRay, edUserNameAdvice,
                                              edUserNamePlace};
    userNames.show(Documents::TerritoryOf(rdUserIKN->text()));
}

// Shows again what is derived from the card: which linked document is visible, the two kind lists,
// the names and the performer.
void TRegistration::ShowRegCard() {
    const RegistrationForm::CardKinds k = RegistrationForm::ShowRegCard(*DM1->QbRegCard);
    boxGosAkt->setVisible(k.showAct);
    boxLease->setVisible(k.showLease);
    for (auto [list, lines, line] :
         {std::tuple{ComboBoxTypeRight, k.rights, k.right}, std::tuple{ComboBoxTypeUser, k.users, k.user}}) {
        // Without the block, clear() and addItems() would report changes of the index for a list
        // that is only being rebuilt. The block ends with each turn of the loop.
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(lines);
        // A line that is not in the list gives -1, which leaves nothing selected.
        list->setCurrentIndex(list->findText(line));
    }
    const RegCardCard::Names names = RegCardCard::ShowNames(*DM1->QbRegCard);
    EditRegFirm->setText(names.regFirm);
    EditRegPeople->setText(names.regPeople);
    const QSignalBlocker block(ComboBoxDoing);
    ComboBoxDoing->clear();
    ComboBoxDoing->addItems(names.performers);
    // The performer is an index into the list just added, so the items must be in place before it
    // is set.
    ComboBoxDoing->setCurrentIndex(names.performer);
}

// Shows the names behind the keys of the technical document. It runs after each pick, because the
// read-only boxes have no binding that would follow the record.
void TRegistration::ShowTechDoc() {
    const TechDocs::Names n = TechDocs::ShowNames(*DM1->QbTechDoc, QString());
    EditTypeDoc->setText(n.typeDoc);
    EditFirm->setText(n.firm);
    EditPeople->setText(n.people);
}

// Fills the names of both bodies at once, so the same call serves a pick for either of them.
void TRegistration::ShowGosAkt() {
    const Gosakts::Names n = Gosakts::ShowNames(*DM1->QbGosAkt, QString());
    EditDecFirm->setText(n.decFirm);
    EditDecPeople->setText(n.decPeople);
    EditLndFirm->setText(n.lndFirm);
    EditLndPeople->setText(n.lndPeople);
}

// The use of the land and the kind of land user are kept as keys in TbUser; this turns them into
// the two read-only texts.
void TRegistration::ShowHolder() {
    const Holders::Info info = Holders::ShowHolderInfo(*DM1->TbUser);
    edUses->setText(info.uses);
    edTypePerson->setText(info.person);
}

// The usual shape of a picker: a cancelled list returns before the record enters the edit state,
// so it leaves no edit behind. Otherwise the key of the chosen row is stored and the name is shown
// again.
void TRegistration::SpeedButton4Click() {
    if (!chosen("ListUses"))
        return;
    Dataset& holder = *DM1->TbUser;
    if (!Forms::editing(holder))
        holder.edit();
    Holders::TakeKey(holder, "ID_Uses", value(*DM2->TbUses, "ID_Uses"));
    ShowHolder();
}

void TRegistration::SpeedButton5Click() {
    if (!chosen("ListTypePerson"))
        return;
    Dataset& holder = *DM1->TbUser;
    if (!Forms::editing(holder))
        holder.edit();
    // The key comes from the directory's own dataset, where the list window has left the chosen
    // row current.
    Holders::TakeKey(holder, "ID_TypePerson", value(*DM2->TbTypePerson, "ID_TypePerson"));
    ShowHolder();
}

// The search window is made on first use and kept, with the form as its owner, so later searches
// open the same window.
void TRegistration::sbFindKuatuClick() {
    if (!m_seekPlace)
        m_seekPlace = new TSeekPlace(this);
    Modal::exec(m_seekPlace);
    // The outcome is read from the window's Hint member and not from the result of Modal::exec().
    if (m_seekPlace->Hint != Forms::kOk)
        return;
    // The code box's change shows the names.
    rdUserIKN->setText(m_seekPlace->KoatuuCode());
}

void TRegistration::SpeedButton6Click() {
    if (!chosen("ListTypeTech"))
        return;
    TechDocs::TakeKind(*DM1->QbTechDoc);
    ShowTechDoc();
}

void TRegistration::sbSelectKuatuClick() {
    // The code box is bound and can be typed in, so its text is stored before the picker works on
    // the record. The binding shows the new code, and no Show method is needed.
    commitTyping();
    RegistrationPickers::PickCode(*DM1->QbTechDoc, "ID_Kuatu");
}

void TRegistration::SpeedButton7Click() {
    if (!chosen("ListFirm"))
        return;
    TechDocs::TakeFirm(*DM1->QbTechDoc);
    ShowTechDoc();
}

void TRegistration::SpeedButton8Click() {
    // A representative is chosen within a firm: if the document's firm cannot be located, the list
    // of people is not opened.
    if (!TechDocs::LocateFirm(*DM1->QbTechDoc))
        return;
    if (!chosen("ListWorking"))
        return;
    TechDocs::TakeWorking(*DM1->QbTechDoc);
    ShowTechDoc();
}

void TRegistration::SpeedButton10Click() {
    if (!chosen("ListTypeStatus"))
        return;
    RegistrationPickers::TakeStatus(*DM1->QbGosAkt);
}

void TRegistration::SpeedButton11Click() {
    commitTyping();
    RegistrationPickers::PickCode(*DM1->QbGosAkt, "ID_Kuatu");
}

// Picks a firm for one of the two bodies of the act: body 1 writes Dec_Firm, body 2 writes
// Lnd_Firm.
void TRegistration::selectActFirm(int body) {
    if (!chosen("ListFirm"))
        return;
    Gosakts::TakeFirm(*DM1->QbGosAkt, body == 1 ? QStringLiteral("Dec_Firm") : QStringLiteral("Lnd_Firm"));
    ShowGosAkt();
    // Goes straight on to the representative, as the people offered depend on the firm. Cancelling
    // that second list leaves the firm just stored.
    selectActPeople(body);
}

void TRegistration::selectActPeople(int body) {
    Dataset& act = *DM1->QbGosAkt;
    // The column must be the one that selectActFirm() fills for the same body, so that the people
    // belong to the right firm. Body 1 pairs Dec_Firm with Dec_People, body 2 Lnd_Firm with
    // Lnd_People.
    if (!Gosakts::LocateFirm(act, body == 1 ? QStringLiteral("Dec_Firm") : QStringLiteral("Lnd_Firm")))
        return;
    if (!chosen("ListWorking"))
        return;
    Gosakts::TakeWorking(act, body == 1 ? QStringLiteral("Dec_People") : QStringLiteral("Lnd_People"));
    ShowGosAkt();
}

void TRegistration::SpeedButton14Click() {
    commitTyping();
    RegistrationPickers::PickCode(*DM1->QbRegCard, "IKN");
    ShowRegCard();
}

void TRegistration::SpeedButton12Click() {
    // This list is opened by DocumentWindows and not by DirectoryWindows, so chosen() cannot be
    // used for it.
    if (DocumentWindows::exec(QStringLiteral("ListReplication"), QStringLiteral("Select")) != Forms::kOk)
        return;
    RegistrationPickers::TakeReplication(*DM1->QbRegCard);
}

void TRegistration::SpeedButton15Click() {
    if (!chosen("ListFirm"))
        return;
    // The same helper stores the registering body under ID_Firm here and the performer under
    // ID_Performer in SpeedButton18Click(); only the column tells them apart.
    RegistrationPickers::TakeFirm(*DM1->QbRegCard, "ID_Firm");
    ShowRegCard();
    pickRegistrar();
}

void TRegistration::SpeedButton16Click() {
    pickRegistrar();
}

// Shared by the registrar's own button and by the choice of the registering body, which leads on
// to it. It ends without a message when the card's firm cannot be located.
void TRegistration::pickRegistrar() {
    if (!RegistrationPickers::LocateFirm(*DM1->QbRegCard))
        return;
    if (!chosen("ListWorking"))
        return;
    RegistrationPickers::TakeWorking(*DM1->QbRegCard);
    ShowRegCard();
}

void TRegistration::SpeedButton18Click() {
    if (!chosen("ListFirm"))
        return;
    RegistrationPickers::TakeFirm(*DM1->QbRegCard, "ID_Performer");
    ShowRegCard();
}

void TRegistration::SpeedButton1Click() {
    // Has to come before Save(): the bound boxes must have passed their text to the records, while
    // boxes() carries only the unbound ones.
    commitTyping();
    try {
        // m_panels tells which documents exist, including those created since the dialog was
        // opened.
        RegistrationSave::Save(boxes(), m_panels);
    } catch (const FieldValueError& e) {
        // Named as the form shows the field, not by its column.
        throw VlmError(DatasetCaptions::worded(e, this));
    }
    // Reached only when Save() has not thrown. After an error the dialog stays open with what was
    // typed, so the user can correct it and save again.
    hideSearchList();
    accept();
}

void TRegistration::SpeedButton2Click() {
    CancelRegistration();
}

// The one way to cancel, shared by the button, the Escape key and the closing of the window.
void TRegistration::CancelRegistration() {
    RegistrationSave::Cancel();
    hideSearchList();
    // Called on the base class by name: the plain reject() is overridden below and leads back
    // here, which would never end.
    QDialog::reject();
}

// Qt calls this for Escape and for the close button of the window, so both also undo the edits. If
// the cancelling throws, the base reject() is not reached and the dialog stays open.
void TRegistration::reject() {
    CommandGuard::run([this] { CancelRegistration(); });
}

void TRegistration::SpeedButton20Click() {
    // Text typed so far goes to the records before the new document is made.
    commitTyping();
    RegistrationSave::NewTechDoc();
    // Set only after the record has been made, so an error in NewTechDoc() leaves the panel hidden
    // and the flag unchanged. The other two create buttons keep the same order.
    m_panels.techDoc = true;
    PanelTechDoc->show();
    ShowTechDoc();
}

void TRegistration::SpeedButton17Click() {
    commitTyping();
    RegistrationSave::NewGosAkt();
    // Save() receives this flag with the others, so it must be set here and not only the panel
    // shown.
    m_panels.gosAkt = true;
    PanelGosAkt->show();
    ShowGosAkt();
}

void TRegistration::SpeedButton19Click() {
    commitTyping();
    RegistrationSave::NewRegCard();
    m_panels.regCard = true;
    PanelRegCard->show();
    // A new card has its own kinds and names, so the lists and the linked document rows are worked
    // out for it at once.
    ShowRegCard();
}

// Builds the address of the parcel or of its holder from the territory code, the street and the
// house, block and flat numbers. The two differ in the source boxes and in where the result goes.
void TRegistration::composeAddress(bool parcel) {
    // The parcel's code is read from the record below, so a code still being typed must be stored
    // first.
    commitTyping();
    const QString current = parcel ? Address->text() : edUserAddress->text();
    // The question is asked only when there is an address to overwrite; an empty box is filled
    // straight away.
    if (!current.isEmpty() &&
        !Prompt::confirm(parcel ? u"Выполнить формирование значения для поля \"Адрес земельного участка\" ?"_s
                                : u"Выполнить формирование значения для поля \"Адрес владельца\" ?"_s))
        return;
    const QString parcelIkn = value(*DM1->QbObject, "IKN").toString();
    // The condition reads as (parcel or no holder code) ? parcelIkn : holder code. A holder whose
    // code box is empty therefore gets the territory of the parcel.
    const QString code = parcel || rdUserIKN->text().isEmpty() ? parcelIkn : rdUserIKN->text();
    const QString address =
        parcel
            ? RegistrationForm::ComposeAddress(AddressFromKoatu(*DM2, code),
                                               RegistrationForm::StreetKindShort(cbTypeStreet->currentText()),
                                               cbStreet->currentText(), Num_House->text(),
                                               Num_GrpHouse->text(), Num_Flat->text())
            : RegistrationForm::ComposeAddress(
                  AddressFromKoatu(*DM2, code),
                  RegistrationForm::StreetKindShort(cbUserTypeStreet->currentText()),
                  cbUserStreet->currentText(), edUserHouse->text(), edUserBlock->text(), edUserFlat->text());
    // The holder's address box is unbound and takes the text itself. The parcel's address is
    // written to the field, and the bound box follows the record.
    if (!parcel) {
        edUserAddress->setText(address);
        return;
    }
    Dataset& p = *DM1->QbObject;
    if (!Forms::editing(p))
        p.edit();
    p.fieldByName(QStringLiteral("Address")).setAsString(address);
}

void TRegistration::SpeedButton13Click() {
    composeAddress(true);
}

void TRegistration::SpeedButton9Click() {
    composeAddress(false);
}

void TRegistration::sbDateBirthesClick() {
    const QString code = edUserCode->text().trimmed();
    const QDate date = RegistrationSave::BirthDateFromCode(code);
    // Two conditions must hold: at least five characters after trimming and a date that could be
    // read from them. A code of four characters gets the message even if a date came back.
    if (code.size() < 5 || !date.isValid()) {
        Prompt::information(u"Для выполнения операции формирования даты рождения по идентификационному коду "
                            "необходимо ввести значение идентификационного кода."_s);
        return;
    }
    if (!Prompt::confirm(
            u"Вы уверены, что хотите выполнить формирование даты рождения по идентификационному коду ?"_s))
        return;
    edUserBirthes->setText(DatasetFormat::dateToText(date));
}

// Fills the dative form into edFamily2 or the genitive into edFamily3 from the holder's name. A
// box that already has text is left alone, so a form corrected by hand is not replaced; emptying
// the box allows a new one.
void TRegistration::declension(bool dative) {
    QLineEdit* box = dative ? edFamily2 : edFamily3;
    if (!box->text().isEmpty())
        return;
    const QString name = cbUserName->currentText().trimmed();
    box->setText(dative ? VlmFunctions::NamesToDative(name) : VlmFunctions::NamesToGenitiveShort(name));
}

// Searches while the user types, for the decision number or for the holder's name. The box passed
// in decides which search runs and where the list opens.
void TRegistration::searchTyped(QWidget* box) {
    CommandGuard::run([this, box] {
        const bool decisions = box == edDecNumber;
        const QString text = decisions ? edDecNumber->text() : cbUserName->currentText();
        if (text.isEmpty()) {
            hideSearchList();
            return;
        }
        // Decisions are searched within the code in edDecIKN, and names among persons or firms
        // according to the form of ownership.
        const QList<RegistrationForm::SearchLine> lines =
            decisions ? RegistrationForm::SearchDecisions(edDecIKN->text(), text)
                      : RegistrationForm::SearchNames(text, value(*DM1->TbUser, "ID_TypeOwner").toInt() > 3);
        lbUserName->clear();
        // The keys run parallel to the lines of the list: row 2 of lbUserName belongs to
        // m_searchKeys.at(2). Both must be cleared and filled together, as searchClicked() relies
        // on it.
        m_searchKeys.clear();
        for (const RegistrationForm::SearchLine& l : lines) {
            lbUserName->addItem(l.text);
            m_searchKeys << l.key;
        }
        showSearchList(box);
    });
}

void TRegistration::searchClicked(int row) {
    // Protects the lookup of the key by row, including the -1 that QListWidget::row() gives for an
    // item it does not hold.
    if (row < 0 || row >= m_searchKeys.size())
        return;
    // Taken before the choice is applied, so the boxes that the choice does not concern keep their
    // text through setBoxes().
    RegistrationSave::Boxes b = boxes();
    // The list serves two searches, and the box it was last opened for tells which one the click
    // belongs to.
    if (m_searchUnder == edDecNumber) {
        if (edDecNumber->text().isEmpty())
            return;
        Dataset& holder = *DM1->TbUser;
        if (!Forms::editing(holder))
            holder.edit();
        // A chosen decision is linked to the holder record at once by its key, and its details
        // then fill the boxes.
        holder.fieldByName(QStringLiteral("ID_Decision")).setValue(m_searchKeys.at(row));
        RegistrationForm::ShowDecision(m_searchKeys.at(row), b);
    } else {
        // A name is taken by its text and not by its key, and no record is changed here:
        // TakeName() works on the collected values only.
        RegistrationForm::TakeName(lbUserName->item(row)->text(),
                                   value(*DM1->TbUser, "ID_TypeOwner").toInt() > 3, b);
    }
    setBoxes(b);
    hideSearchList();
}

void TRegistration::showSearchList(QWidget* under) {
    // Remembered for searchClicked() and for eventFilter(). It keeps its value after the list is
    // hidden, so it alone does not mean that the list is open.
    m_searchUnder = under;
    // The list opens at the upper right corner of the box, beside the text being typed. The point
    // is mapped to the form because the box lies deeper, inside a scrolled page, while the list is
    // a direct child of the form.
    const QPoint corner = under->mapTo(this, under->rect().topRight());
    PanelListUsers->move(corner);
    PanelListUsers->raise();
    PanelListUsers->show();
}

void TRegistration::hideSearchList() {
    PanelListUsers->hide();
}

bool TRegistration::eventFilter(QObject* watched, QEvent* event) {
    // Every mouse move of the application: the list stays only while the
    // mouse is over its box or over the list itself.
    if (event->type() == QEvent::MouseMove && !PanelListUsers->isHidden() && m_searchUnder) {
        // Global coordinates are used because the move may have been sent to any object of the
        // application, each with its own origin; every widget below maps the point back for
        // itself.
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const auto over = [&at](QWidget* w) { return w->rect().contains(w->mapFromGlobal(at)); };
        if (!over(m_searchUnder) && !over(PanelListUsers))
            hideSearchList();
    }
    // The event is passed on and not consumed, so watching the mouse changes nothing for the rest
    // of the application.
    return QDialog::eventFilter(watched, event);
}

namespace Registration {
// Entry point for the dialog. It does nothing when the window of that name is not a TRegistration
// or when QbObject has no parcel row to work on.
void Run() {
    auto* form = qobject_cast<TRegistration*>(DocumentWindows::window(QStringLiteral("Registration")));
    if (!form || !DM1 || !Forms::hasRows(*DM1->QbObject))
        return;
    // Must run before the dialog is shown: the handlers of the code boxes skip their work while
    // the form is invisible, and setVisible() measures the pages with their panels already shown
    // or hidden.
    form->FormShow();
    // Returns when the dialog has closed. After the cancel button RegistrationSave::Cancel() has
    // already run once and is called again below, so it has to accept a second call.
    Modal::exec(form);
    // Closed some other way than its buttons: nothing stays half-edited.
    if (form->result() != QDialog::Accepted)
        RegistrationSave::Cancel();
}
} // namespace Registration
