#include "documents/registration/FReg.h"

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
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetFormat.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "register/finding/FSeekPlace.h"
#include "register/records/CardBaseUi.h"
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
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QString L(const char* s) {
    return QString::fromLatin1(s);
}
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(L(field)).Value();
}
void setCombo(QComboBox* c, const QString& text) {
    const QSignalBlocker block(c);
    if (c->isEditable()) {
        c->setCurrentIndex(c->findText(text));
        c->setEditText(text);
    } else {
        c->setCurrentIndex(c->findText(text));
    }
}
// A directory list shown for a choice; true when the user chose.
bool chosen(const char* list) {
    return DirectoryWindows::exec(L(list), QStringLiteral("Select")) == Forms::kOk;
}
void fill(QComboBox* c, const char* sql) {
    QStringList lines;
    DM2->FillStringsFromSql(L(sql), lines, true, true);
    const QSignalBlocker block(c);
    const QString kept = c->currentText();
    c->clear();
    c->addItems(lines);
    setCombo(c, kept);
}
} // namespace

TRegistration::TRegistration(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Registration"));
    setWindowTitle(u"Регистрация собственности и пользования земельными участками"_s);
    auto* top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(PageControl1, 1);

    QFormLayout* form = nullptr;
    const auto page = [&](const char* caption) {
        auto* w = new QWidget(PageControl1);
        form = new QFormLayout(w);
        PageControl1->addTab(w, QString::fromUtf8(caption));
        return w;
    };
    const auto edit = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(L(name));
        return e;
    };
    const auto bound = [&](const char* caption, const char* name, Dataset* ds, const char* column) {
        QLineEdit* e = edit(name);
        bindEdit(e, ds, L(column));
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    const auto free = [&](const char* caption, const char* name) {
        QLineEdit* e = edit(name);
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    const auto combo = [&](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(L(name));
        c->setEditable(editable);
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    const auto withButton = [&](const char* caption, QWidget* w, QPushButton* b) {
        auto* r = new QHBoxLayout;
        r->addWidget(w, 1);
        r->addWidget(b);
        form->addRow(QString::fromUtf8(caption), r);
    };
    const auto names = [&](QLineEdit*& obl, QLineEdit*& ray, QLineEdit*& advice, QLineEdit*& place,
                           const char* prefix) {
        QLineEdit** boxes[] = {&obl, &ray, &advice, &place};
        const char* captions[] = {"Область", "Район", "Совет", "Нас.пункт"};
        const char* suffixes[] = {"NameObl", "NameRay", "NameAdvice", "NamePlace"};
        for (int i = 0; i < 4; ++i) {
            *boxes[i] = CardUi::readOnly(this, (std::string(prefix) + suffixes[i]).c_str());
            form->addRow(QString::fromUtf8(captions[i]), *boxes[i]);
        }
    };
    const auto choice = [&](const char* caption, const char* name, Dataset* ds, const char* column,
                            std::initializer_list<const char*> items) {
        QComboBox* c = combo(name, false);
        QStringList lines;
        for (const char* item : items)
            lines << QString::fromUtf8(item);
        new RegistrationChoiceBinder(c, ds, L(column), lines);
        form->addRow(QString::fromUtf8(caption), c);
        return c;
    };
    const auto heading = [&](const char* caption) {
        form->addRow(new QLabel(QString::fromUtf8(caption), this));
    };
    TDM1& dm = *DM1;

    // 0: the parcel.
    page("Земельный участок");
    SpeedButton13 = CardUi::button(
        this, "SpeedButton13", u"Сформировать адрес участка из внесённой улицы, дома, корпуса и квартиры"_s);
    Address = edit("Address");
    bindEdit(Address, dm.QbObject, QStringLiteral("Address"));
    withButton("Адрес земельного участка", Address, SpeedButton13);
    IKN = edit("IKN");
    IKN->setFrame(false);
    bindEdit(IKN, dm.QbObject, QStringLiteral("IKN"));
    sbSelectIKN = CardUi::button(this, "sbSelectIKN", u"Выбор кода КУАТУ"_s);
    withButton("Кадастровый номер", IKN, sbSelectIKN);
    names(edNameObl, edNameRay, edNameAdvice, edNamePlace, "ed");
    cbTypeStreet = combo("cbTypeStreet", false);
    form->addRow(u"Вид проезда"_s, cbTypeStreet);
    cbStreet = combo("cbStreet", true);
    form->addRow(u"Улица"_s, cbStreet);
    Num_House = bound("Дом", "Num_House", dm.QbObject, "Num_House");
    Num_GrpHouse = bound("Корпус", "Num_GrpHouse", dm.QbObject, "Num_GrpHouse");
    Num_Flat = bound("Квартира", "Num_Flat", dm.QbObject, "Num_Flat");
    Area = bound("Площадь участка", "Area", dm.QbObject, "Area");
    Perimetr = bound("Периметр", "Perimetr", dm.QbObject, "Perimetr");
    choice("Единица измерения площади", "Area_Type", dm.QbObject, "Area_Type",
           {"квадратные метры", "гектары"});
    heading("В том числе, под:");
    Area_Ground = bound("огород", "Area_Ground", dm.QbObject, "Area_Ground");
    Area_Field = bound("сенокос", "Area_Field", dm.QbObject, "Area_Field");
    Area_Garden = bound("сад", "Area_Garden", dm.QbObject, "Area_Garden");
    sbCalcAreaBuild =
        CardUi::button(this, "sbCalcAreaBuild", u"Подсчёт площади под проездами и постройками"_s);
    Area_Build = edit("Area_Build");
    bindEdit(Area_Build, dm.QbObject, QStringLiteral("Area_Build"));
    withButton("застройку", Area_Build, sbCalcAreaBuild);
    heading("Денежная оценка:");
    bound("налоговая", "CostTax", dm.QbObject, "CostTax");
    bound("дата", "DateTax", dm.QbObject, "DateTax");
    bound("рыночная", "CostMarket", dm.QbObject, "CostMarket");
    bound("дата", "DateMarket", dm.QbObject, "DateMarket");
    choice("Система координат", "Coord_system", dm.QbObject, "Coord_System",
           {"СК 42 (6° - зона)", "СК 42 (3° - зона)", "СК 63", "местная", "WGS 84"});
    {
        QComboBox* param = combo("Coord_param", true);
        for (const char* item : {"30", "33", "Х", "С", "Р", "Т", "6315"})
            param->addItem(QString::fromUtf8(item));
        bindEdit(param->lineEdit(), dm.QbObject, QStringLiteral("Coord_Param"));
        form->addRow(u"Параметры системы координат"_s, param);
    }
    choice("Способ определения координат", "Coord_definition", dm.QbObject, "Coord_Definition",
           {"геодезическими измерениями", "GPS - съёмкой", "оцифровкой картографической основы",
            "фотограмметрическими методами"});

    // 1: the right and its decision.
    page("Право собственности");
    choice("Вид записи", "ID_Type", dm.TbUser, "ID_Type",
           {"возникновение права", "прекращение права", "переход права"});
    DBLookupComboBox1 = combo("DBLookupComboBox1", false);
    bindLookupCombo(DBLookupComboBox1, dm.TbUser, QStringLiteral("ID_TypeOwner"), DM2->TbTypeOwner,
                    QStringLiteral("ID_TypeOwner"), QStringLiteral("NameFull"));
    form->addRow(u"Форма собственности"_s, DBLookupComboBox1);
    DateFirst = bound("Возникновение права", "DateFirst", dm.TbUser, "DateFirst");
    DateLast = bound("Прекращение права", "DateLast", dm.TbUser, "DateLast");
    Part = edit("Part");
    bindEdit(Part, dm.TbUser, QStringLiteral("Part"));
    labelPart = new QLabel(u"Часть"_s, this);
    form->addRow(labelPart, Part);
    SpeedButton4 = CardUi::button(this, "SpeedButton4", u"Список видов использования земель"_s);
    edUses = CardUi::readOnly(this, "edUses");
    withButton("Функциональное назначение", edUses, SpeedButton4);
    SpeedButton5 = CardUi::button(this, "SpeedButton5", u"Видов категорий землепользователей (6Зем)"_s);
    edTypePerson = CardUi::readOnly(this, "edTypePerson");
    withButton("Вид землепользователя", edTypePerson, SpeedButton5);
    form->addRow(new QLabel(u"Документ подтверждающий право собственности"_s, this));
    meDecName = new QPlainTextEdit(this);
    meDecName->setObjectName(QStringLiteral("meDecName"));
    meDecName->setTabChangesFocus(true);
    form->addRow(u"Наименование"_s, meDecName);
    edDecNumber = free("Номер", "edDecNumber");
    edDecBlank = free("Бланк номер", "edDecBlank");
    edDecIKN = edit("edDecIKN");
    edDecIKN->setFrame(false);
    SpeedButton3 = CardUi::button(this, "SpeedButton3", u"Выбор кода КУАТУ"_s);
    withButton("Код КУАТУ", edDecIKN, SpeedButton3);
    edDecData = free("Дата", "edDecData");
    edDecType = combo("edDecType", false);
    form->addRow(u"Вид основания"_s, edDecType);
    edDecFirm = free("Орган", "edDecFirm");
    edDecPeople = free("представитель", "edDecPeople");
    sbListDecisuion = CardUi::button(this, "sbListDecisuion", u"Список решений"_s);
    form->addRow(QString(), sbListDecisuion);

    // 2: the subject.
    page("Субъект права");
    edUserCode = edit("edUserCode");
    labelCode = new QLabel(u"Индивидуальный номер/код"_s, this);
    form->addRow(labelCode, edUserCode);
    cbUserName = combo("cbUserName", true);
    form->addRow(u"Владелец   (кто ?)"_s, cbUserName);
    SpeedButton60 = CardUi::button(this, "SpeedButton60", u"Склонение фамилии"_s);
    edFamily2 = edit("edFamily2");
    withButton("Владельцу (кому ?)", edFamily2, SpeedButton60);
    SpeedButton61 = CardUi::button(this, "SpeedButton61", u"Склонение фамилии"_s);
    edFamily3 = edit("edFamily3");
    withButton("Владельца (кого ?)", edFamily3, SpeedButton61);
    SpeedButton9 = CardUi::button(
        this, "SpeedButton9", u"Сформировать адрес владельца из внесённой улицы, дома, корпуса и квартиры"_s);
    edUserAddress = edit("edUserAddress");
    withButton("Адрес владельца", edUserAddress, SpeedButton9);
    rdUserIKN = edit("rdUserIKN");
    rdUserIKN->setFrame(false);
    sbSelectIKN2 = CardUi::button(this, "sbSelectIKN2", u"Выбор кода КУАТУ"_s);
    withButton("Код КУАТУ", rdUserIKN, sbSelectIKN2);
    sbFindKuatu = CardUi::button(this, "sbFindKuatu", u"Найти населённый пункт ..."_s);
    form->addRow(QString(), sbFindKuatu);
    names(edUserNameObl, edUserNameRay, edUserNameAdvice, edUserNamePlace, "edUser");
    cbUserTypeStreet = combo("cbUserTypeStreet", false);
    form->addRow(u"Вид проезда"_s, cbUserTypeStreet);
    cbUserStreet = combo("cbUserStreet", true);
    form->addRow(u"Улица"_s, cbUserStreet);
    edUserHouse = free("Дом", "edUserHouse");
    edUserBlock = free("Корпус", "edUserBlock");
    edUserFlat = free("Квартира", "edUserFlat");
    cbCountry1 = combo("cbCountry1", false);
    labelCountry1 = new QLabel(u"Страна проживания"_s, this);
    form->addRow(labelCountry1, cbCountry1);
    cbCountry2 = combo("cbCountry2", false);
    labelCountry2 = new QLabel(u"Гражданство"_s, this);
    form->addRow(labelCountry2, cbCountry2);
    cbTypeDoc = combo("cbTypeDoc", false);
    form->addRow(u"Тип документа"_s, cbTypeDoc);
    edUserDocSer = edit("edUserDocSer");
    edUserDocNum = edit("edUserDocNum");
    {
        auto* r = new QHBoxLayout;
        r->addWidget(edUserDocSer);
        r->addWidget(edUserDocNum, 1);
        form->addRow(u"Документ серия/номер"_s, r);
    }
    edUserDocTake = edit("edUserDocTake");
    labelTake = new QLabel(u"выдан"_s, this);
    form->addRow(labelTake, edUserDocTake);
    edUserDateTake = edit("edUserDateTake");
    labelDateTake = new QLabel(u"дата выдачи"_s, this);
    form->addRow(labelDateTake, edUserDateTake);
    edUserBirthes = edit("edUserBirthes");
    sbDateBirthes =
        CardUi::button(this, "sbDateBirthes", u"Формирование даты рождения по идентификационному коду"_s);
    labelBirthes = new QLabel(u"Дата рождения"_s, this);
    {
        auto* r = new QHBoxLayout;
        r->addWidget(edUserBirthes, 1);
        r->addWidget(sbDateBirthes);
        form->addRow(labelBirthes, r);
    }

    // 3-5: the documents, each on a panel shown when there is one.
    const auto panel = [&](const char* caption, const char* name, QWidget*& into, QPushButton*& create,
                           const char* createName, const char* createHint) {
        QWidget* p = page(caption);
        create =
            CardUi::button(this, createName, QString::fromUtf8(createHint), QString::fromUtf8(createHint));
        into = new QWidget(p);
        into->setObjectName(L(name));
        form = new QFormLayout(into);
        auto* holder = static_cast<QFormLayout*>(p->layout());
        holder->addRow(create);
        holder->addRow(into);
    };
    panel("Техническая документация", "PanelTechDoc", PanelTechDoc, SpeedButton20, "SpeedButton20",
          "Создать новую техническую документацию");
    bound("Штрих-код ", "TechDocBarcode", dm.QbTechDoc, "Barcode")->setReadOnly(true);
    bound("Наименование", "NAME", dm.QbTechDoc, "Name");
    const auto picked = [&](const char* caption, const char* name, QPushButton*& b, const char* buttonName,
                            const char* hint) {
        QLineEdit* e = CardUi::readOnly(this, name);
        b = CardUi::button(this, buttonName, QString::fromUtf8(hint));
        withButton(caption, e, b);
        return e;
    };
    const auto boundWithButton = [&](const char* caption, const char* name, Dataset* ds, const char* column,
                                     QPushButton*& b, const char* buttonName, const char* hint) {
        QLineEdit* e = edit(name);
        bindEdit(e, ds, L(column));
        b = CardUi::button(this, buttonName, QString::fromUtf8(hint));
        withButton(caption, e, b);
        return e;
    };
    EditTypeDoc =
        picked("Вид документации", "EditTypeDoc", SpeedButton6, "SpeedButton6", "Список видов документации");
    boundWithButton("Кадастровый номер", "TechDocKuatu", dm.QbTechDoc, "ID_Kuatu", sbSelectKuatu,
                    "sbSelectKuatu", "Список населённых пунктов");
    bound("Номер документации", "DOC_NUMBER", dm.QbTechDoc, "Doc_Number");
    bound("Дата принятия документов", "DOC_DATE", dm.QbTechDoc, "Doc_Date");
    bound("Регистрационный номер", "TechDocRegNumber", dm.QbTechDoc, "Reg_Number");
    bound("Дата выполнения работ", "TechDocRegDate", dm.QbTechDoc, "Reg_Date");
    EditFirm = picked("Исполнитель", "EditFirm", SpeedButton7, "SpeedButton7", "Список юридических лиц");
    EditPeople = picked("Представитель", "EditPeople", SpeedButton8, "SpeedButton8", "Список представителей");
    bound("Комментарии", "NOTE", dm.QbTechDoc, "Note");
    heading("Государственная землеустроительная экспертиза ");
    bound("дата", "Exp_Date", dm.QbTechDoc, "Exp_Date");
    bound("номер", "Exp_Number", dm.QbTechDoc, "Exp_Number");
    bound("примечания", "Exp_Note", dm.QbTechDoc, "Exp_Note");
    heading("Платёжный документ");
    bound("дата", "Pay_Date", dm.QbTechDoc, "Pay_Date");
    bound("номер", "Pay_Number", dm.QbTechDoc, "Pay_Number");
    bound("уплачено, сумма", "Pay_Sum", dm.QbTechDoc, "Pay_Sum");
    bound("НДС в т.ч.", "Pay_Nds", dm.QbTechDoc, "Pay_Nds")->setReadOnly(true);
    bound("примечания", "Pay_Note", dm.QbTechDoc, "Pay_Note");

    panel("Государственный акт", "PanelGosAkt", PanelGosAkt, SpeedButton17, "SpeedButton17",
          "Создать новый государственный акт");
    bound("Штрих-код", "GosAktBarcode", dm.QbGosAkt, "Barcode")->setReadOnly(true);
    bound("Серия и номер государственного акта", "BLANK_NUM", dm.QbGosAkt, "Blank_Num");
    {
        QComboBox* legal = combo("ID_TYPELEGAL", false);
        bindLookupCombo(legal, dm.QbGosAkt, QStringLiteral("ID_TypeLegal"), DM2->TbTypeLegal,
                        QStringLiteral("ID_TypeLegal"), QStringLiteral("NAME"));
        form->addRow(u"Форма государственного акта"_s, legal);
    }
    boundWithButton("Кадастровый номер", "GosAktKuatu", dm.QbGosAkt, "ID_Kuatu", SpeedButton11,
                    "SpeedButton11", "Список населённых пунктов");
    EditDecFirm = picked("Орган заверивший госакт", "EditDecFirm", sbSelectFirm1, "sbSelectFirm1",
                         "Список юридических лиц");
    EditDecPeople =
        picked("Представитель", "EditDecPeople", sbSelectPeople1, "sbSelectPeople1", "Список представителей");
    EditLndFirm = picked("Орган земельных ресурсов", "EditLndFirm", sbSelectFirm2, "sbSelectFirm2",
                         "Список юридических лиц");
    EditLndPeople =
        picked("Представитель", "EditLndPeople", sbSelectPeople2, "sbSelectPeople2", "Список представителей");
    heading("Зарегистрировано в книге записей");
    bound("номер", "REG_NUMBER", dm.QbGosAkt, "Reg_Number");
    bound("за номером", "REG_SUBNUM", dm.QbGosAkt, "Reg_SubNum");
    bound("Дата регистрации", "DATE_REG", dm.QbGosAkt, "Date_Reg");
    bound("Дата выдачи", "DATE_TAKE", dm.QbGosAkt, "Date_Take");
    GosAktTypeStatus = combo("GosAktTypeStatus", false);
    bindLookupCombo(GosAktTypeStatus, dm.QbGosAkt, QStringLiteral("ID_TypeStatus"), DM2->TbTypeStatus,
                    QStringLiteral("ID_TypeStatus"), QStringLiteral("Name"));
    SpeedButton10 = CardUi::button(this, "SpeedButton10", u"Список видов состояний карточки"_s);
    withButton("Состояние", GosAktTypeStatus, SpeedButton10);
    bound("дата", "G_DATE", dm.QbGosAkt, "G_Date");
    bound("Комментарии", "G_NOTE", dm.QbGosAkt, "G_Note");

    panel("Регистрационная карточка", "PanelRegCard", PanelRegCard, SpeedButton19, "SpeedButton19",
          "Создать новую регистрационную карточку");
    {
        QComboBox* status = combo("RegCardTypeStatus", false);
        bindLookupCombo(status, dm.QbRegCard, QStringLiteral("ID_TypeStatus"), DM2->TbTypeStatus,
                        QStringLiteral("ID_TypeStatus"), QStringLiteral("Name"));
        form->addRow(u"Состояние карточки"_s, status);
    }
    bound("Дата состояния", "C_Date", dm.QbRegCard, "C_Date");
    bound("Штрих-код", "RegCardBarcode", dm.QbRegCard, "Barcode")->setReadOnly(true);
    bound("Серия и номер карточки", "C_Number", dm.QbRegCard, "C_Number");
    bound("Регистрационный номер", "RegCardRegNumber", dm.QbRegCard, "Reg_Number");
    {
        auto* landBook = new QCheckBox(u"Поземельная книга сформирована"_s, this);
        landBook->setObjectName(QStringLiteral("LandBook"));
        bindCheckBox(landBook, dm.QbRegCard, QStringLiteral("Landbook"));
        form->addRow(QString(), landBook);
    }
    DBLookupComboBoxTypeLegal = combo("DBLookupComboBoxTypeLegal", false);
    bindLookupCombo(DBLookupComboBoxTypeLegal, dm.QbRegCard, QStringLiteral("ID_TypeLegal"), DM2->TbTypeLegal,
                    QStringLiteral("ID_TypeLegal"), QStringLiteral("NAME"));
    form->addRow(u"Правоустанавливающий документ"_s, DBLookupComboBoxTypeLegal);
    ComboBoxTypeRight = combo("ComboBoxTypeRight", false);
    form->addRow(u"Форма собственности"_s, ComboBoxTypeRight);
    ComboBoxTypeUser = combo("ComboBoxTypeUser", false);
    form->addRow(u"Субъект права"_s, ComboBoxTypeUser);
    boundWithButton("Кадастровый номер", "RegCardIKN", dm.QbRegCard, "IKN", SpeedButton14, "SpeedButton14",
                    "Список населённых пунктов");
    RegCardReplication = combo("RegCardReplication", false);
    bindLookupCombo(RegCardReplication, dm.QbRegCard, QStringLiteral("ID_Replication"), dm.QbReplication,
                    QStringLiteral("ID_RepCard"), QStringLiteral("Rep_Name"));
    SpeedButton12 = CardUi::button(this, "SpeedButton12", u"Список репликаций"_s);
    withButton("Репликация", RegCardReplication, SpeedButton12);
    EditRegFirm = picked("Орган государственной регистрации", "EditRegFirm", SpeedButton15, "SpeedButton15",
                         "Список юридических лиц");
    EditRegPeople =
        picked("Регистратор", "EditRegPeople", SpeedButton16, "SpeedButton16", "Список представителей");
    bound("Дата заполнения", "DATE_FILL", dm.QbRegCard, "Date_Fill");
    bound("Дата сверки", "DATE_EDIT", dm.QbRegCard, "Date_Edit");
    bound("Дата приёмки", "DATE_INPUT", dm.QbRegCard, "Date_Input");
    bound("Дата регистрации", "RegCardRegDate", dm.QbRegCard, "Reg_Date");
    bound("Дополнительная правовая и кадастровая информация", "CARD_NOTE", dm.QbRegCard, "Card_Note");
    bound("Изменения кадастровой информации", "CARD_EDIT", dm.QbRegCard, "Card_Edit");
    boxGosAkt = new QWidget(PanelRegCard);
    boxGosAkt->setObjectName(QStringLiteral("boxGosAkt"));
    {
        auto* r = new QHBoxLayout(boxGosAkt);
        r->setContentsMargins(0, 0, 0, 0);
        r->addWidget(new QLabel(u"Государственный акт"_s, boxGosAkt));
        // The acts by their numbers, read a window at a time; the key beside.
        auto* act = new DatasetLookupBox(boxGosAkt);
        act->setObjectName(QStringLiteral("ID_GOSAKT"));
        m_actList = bindPagedLookupCombo(act, dm.QbRegCard, QStringLiteral("ID_Gosakt"), dm.QbGosAkt,
                                         QStringLiteral("ID_Gosakt"), QStringLiteral("Blank_Num"));
        r->addWidget(act, 1);
        auto* key = new QLineEdit(boxGosAkt);
        key->setObjectName(QStringLiteral("DBEditGosAkt"));
        bindEdit(key, dm.QbRegCard, QStringLiteral("ID_Gosakt"));
        r->addWidget(key);
    }
    form->addRow(boxGosAkt);
    boxLease = new QWidget(PanelRegCard);
    boxLease->setObjectName(QStringLiteral("boxLease"));
    {
        auto* r = new QHBoxLayout(boxLease);
        r->setContentsMargins(0, 0, 0, 0);
        r->addWidget(new QLabel(u"Договор аредны"_s, boxLease));
        // The leases by their barcodes, read a window at a time; the key beside.
        auto* lease = new DatasetLookupBox(boxLease);
        lease->setObjectName(QStringLiteral("ID_Lease"));
        m_leaseList = bindPagedLookupCombo(lease, dm.QbRegCard, QStringLiteral("ID_Lease"), dm.QbLease,
                                           QStringLiteral("ID_Lease"), QStringLiteral("Barcode"));
        r->addWidget(lease, 1);
        auto* key = new QLineEdit(boxLease);
        key->setObjectName(QStringLiteral("DBEditLease"));
        bindEdit(key, dm.QbRegCard, QStringLiteral("ID_Lease"));
        r->addWidget(key);
    }
    form->addRow(boxLease);
    // The performer is only shown here; its button stores it.
    ComboBoxDoing = combo("ComboBoxDoing", false);
    ComboBoxDoing->setMaxVisibleItems(20);
    SpeedButton18 = CardUi::button(this, "SpeedButton18", u"Список физических лиц"_s);
    withButton("Исполнитель кадастровых работ", ComboBoxDoing, SpeedButton18);
    bound("Комментарии", "C_Note", dm.QbRegCard, "C_Note");

    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(u"Сохранить"_s, this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(u"Отменить"_s, this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    for (QPushButton* b : {SpeedButton1, SpeedButton2})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    top->addLayout(buttons);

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

    const auto on = [this](QPushButton* b, std::function<void()> command) {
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
        if (!Forms::editing(p))
            p.edit();
        const double agro = p.fieldByName(QStringLiteral("Area_Ground")).AsFloat() +
                            p.fieldByName(QStringLiteral("Area_Garden")).AsFloat() +
                            p.fieldByName(QStringLiteral("Area_Field")).AsFloat();
        p.fieldByName(QStringLiteral("Area_Agro")).setValue(agro);
        p.fieldByName(QStringLiteral("Area_Build"))
            .setValue(p.fieldByName(QStringLiteral("Area")).AsFloat() - agro);
    });
    on(sbSelectIKN, [this] {
        commitTyping();
        RegistrationPickers::PickCode(*DM1->QbObject, "IKN");
        ShowSubjectKind();
    });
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
        const QVariant key = value(*DM1->QbDecision, "ID_Decision");
        holder.fieldByName(QStringLiteral("ID_Decision")).setValue(key);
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
    const auto action = [this](const char* name, const char* caption, const char* keys, bool mark) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(L(name));
        a->setShortcut(QKeySequence(L(keys)));
        addAction(a);
        connect(a, &QAction::triggered, this, [this, mark] {
            CommandGuard::run([this, mark] {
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
    connect(DBLookupComboBox1, &QComboBox::activated, this,
            [this] { CommandGuard::run([this] { ShowSubjectKind(); }); });
    connect(DBLookupComboBoxTypeLegal, &QComboBox::activated, this,
            [this] { CommandGuard::run([this] { ShowRegCard(); }); });
    for (auto [list, column] :
         {std::pair{ComboBoxTypeRight, "ID_TypeRight"}, std::pair{ComboBoxTypeUser, "ID_TypeUser"}})
        connect(list, &QComboBox::activated, this, [this, list, column](int index) {
            CommandGuard::run([this, list, column, index] {
                RegistrationForm::TakeKindLine(*DM1->QbRegCard, column, list->itemText(index));
                ShowRegCard();
            });
        });
    connect(IKN, &QLineEdit::textChanged, this, [this] {
        if (isVisible() && !m_filling)
            CommandGuard::run([this] { ShowSubjectKind(); });
    });
    for (QLineEdit* code : {rdUserIKN, edDecIKN})
        connect(code, &QLineEdit::textChanged, this, [this] {
            if (isVisible() && !m_filling)
                CommandGuard::run([this] { ShowSubjectKind(); });
        });
    connect(edDecNumber, &QLineEdit::textEdited, this, [this] { searchTyped(edDecNumber); });
    connect(cbUserName->lineEdit(), &QLineEdit::textEdited, this, [this] { searchTyped(cbUserName); });
    connect(edUserCode, &QLineEdit::textEdited, this, [this] {
        CommandGuard::run([this] {
            RegistrationSave::Boxes b = boxes();
            const bool firms = value(*DM1->TbUser, "ID_TypeOwner").toInt() > 3;
            if (RegistrationForm::TakeCode(edUserCode->text(), firms, b))
                setBoxes(b);
        });
    });
    connect(lbUserName, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        CommandGuard::run([this, item] { searchClicked(lbUserName->row(item)); });
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { hideSearchList(); });
    qApp->installEventFilter(this);
    resize(640, 720);
}

TRegistration::~TRegistration() {
    if (qApp)
        qApp->removeEventFilter(this);
}

void TRegistration::commitTyping() {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w))
            continue;
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
}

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

void TRegistration::setBoxes(const RegistrationSave::Boxes& b) {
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

void TRegistration::FormShow() {
    hideSearchList();
    m_panels = RegistrationSave::Open();
    fill(cbTypeDoc, "Select Name From TypeDoc Order by ID_TypeDoc");
    fill(cbTypeStreet, "Select Name From TypeStreet Order by Name");
    fill(cbUserTypeStreet, "Select Name From TypeStreet Order by Name");
    fill(cbStreet, "Select NameStreet From Street Group by NameStreet");
    fill(cbUserStreet, "Select NameStreet From Street Group by NameStreet");
    fill(cbCountry1, "Select Name From Country Order by Name");
    fill(cbCountry2, "Select Name From Country Order by Name");
    fill(edDecType, "Select Name From TypeDec Order by Name");
    RegistrationSave::Boxes b;
    RegistrationForm::ShowDecision(value(*DM1->TbUser, "ID_Decision"), b);
    RegistrationForm::ShowSubject(true, b);
    const auto [kind, street] = RegistrationForm::StreetNames(value(*DM1->QbObject, "ID_Street"));
    b.streetKind = kind;
    b.street = street;
    setBoxes(b);
    ShowSubjectKind();
    PanelTechDoc->setVisible(m_panels.techDoc);
    PanelGosAkt->setVisible(m_panels.gosAkt);
    PanelRegCard->setVisible(m_panels.regCard);
    if (m_panels.regCard)
        ShowRegCard();
    ShowTechDoc();
    ShowGosAkt();
    ShowHolder();
    for (DatasetLookupComboBinder* list : {m_actList, m_leaseList})
        list->refill();
}

void TRegistration::ShowSubjectKind() {
    const bool person = RegistrationForm::IsPersonKind();
    for (QWidget* w : std::initializer_list<QWidget*>{labelBirthes, edUserBirthes, sbDateBirthes, labelTake,
                                                      edUserDocTake, edUserDocNum, labelCountry1, cbCountry1})
        w->setVisible(person);
    labelCountry2->setText(person ? u"Гражданство"_s : u"Регистрация"_s);
    labelDateTake->setText(person ? u"дата выдачи"_s : u"дата регистрации"_s);
    labelCode->setText(person ? u"Индивидуальный номер"_s : u"Код предприятия"_s);
    QVariant right;
    DM2->GetSqlValue(QStringLiteral("Select ID_TypeRight From TypeOwner Where ID_TypeOwner = ?"),
                     {value(*DM1->TbUser, "ID_TypeOwner")}, right);
    labelPart->setVisible(right.toInt() == 2);
    Part->setVisible(right.toInt() == 2);
    const Documents::TerritoryNames parcelNames{edNameObl, edNameRay, edNameAdvice, edNamePlace};
    parcelNames.show(Documents::TerritoryOf(IKN->text(), value(*DM1->QbObject, "ID_KSP").toInt()));
    const Documents::TerritoryNames userNames{edUserNameObl, edUserNameRay, edUserNameAdvice,
                                              edUserNamePlace};
    userNames.show(Documents::TerritoryOf(rdUserIKN->text()));
}

void TRegistration::ShowRegCard() {
    const RegistrationForm::CardKinds k = RegistrationForm::ShowRegCard(*DM1->QbRegCard);
    boxGosAkt->setVisible(k.showAct);
    boxLease->setVisible(k.showLease);
    for (auto [list, lines, line] :
         {std::tuple{ComboBoxTypeRight, k.rights, k.right}, std::tuple{ComboBoxTypeUser, k.users, k.user}}) {
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(lines);
        list->setCurrentIndex(list->findText(line));
    }
    const RegCardCard::Names names = RegCardCard::ShowNames(*DM1->QbRegCard);
    EditRegFirm->setText(names.regFirm);
    EditRegPeople->setText(names.regPeople);
    const QSignalBlocker block(ComboBoxDoing);
    ComboBoxDoing->clear();
    ComboBoxDoing->addItems(names.performers);
    ComboBoxDoing->setCurrentIndex(names.performer);
}

void TRegistration::ShowTechDoc() {
    const TechDocs::Names n = TechDocs::ShowNames(*DM1->QbTechDoc, QString());
    EditTypeDoc->setText(n.typeDoc);
    EditFirm->setText(n.firm);
    EditPeople->setText(n.people);
}

void TRegistration::ShowGosAkt() {
    const Gosakts::Names n = Gosakts::ShowNames(*DM1->QbGosAkt, QString());
    EditDecFirm->setText(n.decFirm);
    EditDecPeople->setText(n.decPeople);
    EditLndFirm->setText(n.lndFirm);
    EditLndPeople->setText(n.lndPeople);
}

void TRegistration::ShowHolder() {
    const Holders::Info info = Holders::ShowHolderInfo(*DM1->TbUser);
    edUses->setText(info.uses);
    edTypePerson->setText(info.person);
}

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
    Holders::TakeKey(holder, "ID_TypePerson", value(*DM2->TbTypePerson, "ID_TypePerson"));
    ShowHolder();
}

void TRegistration::sbFindKuatuClick() {
    if (!m_seekPlace)
        m_seekPlace = new TSeekPlace(this);
    Modal::exec(m_seekPlace);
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

void TRegistration::selectActFirm(int body) {
    if (!chosen("ListFirm"))
        return;
    Gosakts::TakeFirm(*DM1->QbGosAkt, body == 1 ? QStringLiteral("Dec_Firm") : QStringLiteral("Lnd_Firm"));
    ShowGosAkt();
    selectActPeople(body);
}

void TRegistration::selectActPeople(int body) {
    Dataset& act = *DM1->QbGosAkt;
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
    if (DocumentWindows::exec(QStringLiteral("ListReplication"), QStringLiteral("Select")) != Forms::kOk)
        return;
    RegistrationPickers::TakeReplication(*DM1->QbRegCard);
}

void TRegistration::SpeedButton15Click() {
    if (!chosen("ListFirm"))
        return;
    RegistrationPickers::TakeFirm(*DM1->QbRegCard, "ID_Firm");
    ShowRegCard();
    SpeedButton16Click();
}

void TRegistration::SpeedButton16Click() {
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
    commitTyping();
    RegistrationSave::Save(boxes(), m_panels);
    hideSearchList();
    accept();
}

void TRegistration::SpeedButton2Click() {
    RegistrationSave::Cancel();
    hideSearchList();
    QDialog::reject();
}

void TRegistration::reject() {
    CommandGuard::run([this] { SpeedButton2Click(); });
}

void TRegistration::SpeedButton20Click() {
    commitTyping();
    RegistrationSave::NewTechDoc();
    m_panels.techDoc = true;
    PanelTechDoc->show();
    ShowTechDoc();
}

void TRegistration::SpeedButton17Click() {
    commitTyping();
    RegistrationSave::NewGosAkt();
    m_panels.gosAkt = true;
    PanelGosAkt->show();
    ShowGosAkt();
}

void TRegistration::SpeedButton19Click() {
    commitTyping();
    RegistrationSave::NewRegCard();
    m_panels.regCard = true;
    PanelRegCard->show();
    ShowRegCard();
}

void TRegistration::composeAddress(bool parcel) {
    commitTyping();
    const QString current = parcel ? Address->text() : edUserAddress->text();
    if (!current.isEmpty() &&
        !Prompt::confirm(parcel ? u"Выполнить формирование значения для поля \"Адрес земельного участка\" ?"_s
                                : u"Выполнить формирование значения для поля \"Адрес владельца\" ?"_s))
        return;
    const QString parcelIkn = value(*DM1->QbObject, "IKN").toString();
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

void TRegistration::declension(bool dative) {
    QLineEdit* box = dative ? edFamily2 : edFamily3;
    if (!box->text().isEmpty())
        return;
    const QString name = cbUserName->currentText().trimmed();
    box->setText(dative ? VlmFunctions::NamesToDative(name) : VlmFunctions::NamesToGenitiveShort(name));
}

void TRegistration::searchTyped(QWidget* box) {
    CommandGuard::run([this, box] {
        const bool decisions = box == edDecNumber;
        const QString text = decisions ? edDecNumber->text() : cbUserName->currentText();
        if (text.isEmpty()) {
            hideSearchList();
            return;
        }
        const QList<RegistrationForm::SearchLine> lines =
            decisions ? RegistrationForm::SearchDecisions(edDecIKN->text(), text)
                      : RegistrationForm::SearchNames(text, value(*DM1->TbUser, "ID_TypeOwner").toInt() > 3);
        lbUserName->clear();
        m_searchKeys.clear();
        for (const RegistrationForm::SearchLine& l : lines) {
            lbUserName->addItem(l.text);
            m_searchKeys << l.key;
        }
        showSearchList(box);
    });
}

void TRegistration::searchClicked(int row) {
    if (row < 0 || row >= m_searchKeys.size())
        return;
    RegistrationSave::Boxes b = boxes();
    if (m_searchUnder == edDecNumber) {
        if (edDecNumber->text().isEmpty())
            return;
        Dataset& holder = *DM1->TbUser;
        if (!Forms::editing(holder))
            holder.edit();
        holder.fieldByName(QStringLiteral("ID_Decision")).setValue(m_searchKeys.at(row));
        RegistrationForm::ShowDecision(m_searchKeys.at(row), b);
    } else {
        RegistrationForm::TakeName(lbUserName->item(row)->text(),
                                   value(*DM1->TbUser, "ID_TypeOwner").toInt() > 3, b);
    }
    setBoxes(b);
    hideSearchList();
}

void TRegistration::showSearchList(QWidget* under) {
    m_searchUnder = under;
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
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const auto over = [&at](QWidget* w) { return w->rect().contains(w->mapFromGlobal(at)); };
        if (!over(m_searchUnder) && !over(PanelListUsers))
            hideSearchList();
    }
    return QDialog::eventFilter(watched, event);
}

namespace Registration {
void Run() {
    auto* form = qobject_cast<TRegistration*>(DocumentWindows::window(QStringLiteral("Registration")));
    if (!form || !DM1 || !Forms::hasRows(*DM1->QbObject))
        return;
    form->FormShow();
    Modal::exec(form);
    // Closed some other way than its buttons: nothing stays half-edited.
    if (form->result() != QDialog::Accepted)
        RegistrationSave::Cancel();
}
} // namespace Registration
