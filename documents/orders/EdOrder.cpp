/*
 * Builds the card of one order and keeps the boxes that have no binding of their own in step with
 * the order's row. Plain edits and lookup lists are bound to columns. The customer, performer,
 * receiver and marker colour are picked through buttons, which put an id or a number into the row,
 * and ShowNames() then turns it into text or a background. A handler that writes the row itself
 * starts the edit only after the choice is confirmed. save() takes in the typed text, checks the
 * row, fills in the customer's name and leaves the rest to the base card.
 */
#include "documents/orders/EdOrder.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "documents/ChoiceBoxesUi.h"
#include "documents/RegisterWindowUi.h"
#include "documents/orders/OrderLogic.h"
#include "documents/registration/RegistrationPickers.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Orders {
const Cards::CardSpec& OrderCardSpec() {
    // Built on the first call and kept to the end of the program, so the returned reference stays
    // valid.
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewOrder");
        s.unit = QStringLiteral("EdOrder");
        s.dataset = QStringLiteral("DM1.QbOrder");
        s.table = QStringLiteral("Order");
        s.captionNew = QStringLiteral("Создание заказа");
        s.captionEdit = QStringLiteral("Изменение заказа");
        s.focus = QStringLiteral("DateTake");
        return s;
    }();
    return spec;
}
} // namespace Orders

namespace {
// Handlers call this just before they write a field; a row already being edited is left alone.
void editing(Dataset& ds) {
    if (!Forms::editing(ds))
        ds.edit();
}
} // namespace

TNewOrder::TNewOrder(QWidget* parent) : TCardWindow(Orders::OrderCardSpec(), parent) {
    Dataset* ds = logic.dataset();
    m_choices = new ChoiceBoxes(this, [this] { return logic.dataset(); });
    const auto edit = [&](const char* caption, const char* column) {
        return addEdit(QString::fromUtf8(caption), QString::fromLatin1(column));
    };
    // Makes a row with a lookup list and a button, and hands the button back through the
    // reference. The one column name serves as the order's field, the key of the list and the
    // object name of the box, so this works only where both tables call the id the same, as with
    // ID_TypeWork.
    const auto lookup = [&](const char* caption, const char* column, Dataset* list, QPushButton*& button,
                            const char* buttonName, const char* hint) {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* c = new QComboBox(row);
        c->setObjectName(QString::fromLatin1(column));
        bindLookupCombo(c, ds, QString::fromLatin1(column), list, QString::fromLatin1(column),
                        QStringLiteral("Name"));
        fields.insert(QString::fromLatin1(column), c);
        button = CardUi::button(row, buttonName, QString::fromUtf8(hint));
        h->addWidget(c, 1);
        h->addWidget(button);
        m_form->addRow(QString::fromUtf8(caption), row);
        return c;
    };
    edit("Дата", "DateTake");
    edit("Номер", "Number");
    edit("Штрих-код", "Barcode")->setReadOnly(true);
    edit("Код записи", "ID_Order")->setReadOnly(true);
    // The captions and codes pair up by position: a person is stored as 0 and a firm as 1.
    // sbCustomerClick() relies on the 1.
    ID_TypePerson =
        m_choices->add("ID_TypePerson", "ID_TypePerson", {Orders::PersonKind(), Orders::FirmKind()}, {0, 1});
    fields.insert(QStringLiteral("ID_TypePerson"), ID_TypePerson);
    m_form->addRow(u"Заказчик"_s, ID_TypePerson);
    // Which customer is shown depends on the kind, so the names are read again. The activated
    // signal comes only from the user's choice, so filling the box from the program does not get
    // here.
    connect(ID_TypePerson, &QComboBox::activated, this,
            [this] { CommandGuard::run([this] { ShowNames(); }); });
    EditCustomer = addPicked(u"Лицо"_s, QStringLiteral("EditCustomer"), sbCustomer,
                             QStringLiteral("sbCustomer"), u"Список субъектов права"_s);
    ID_TypeWork =
        lookup("Вид работ", "ID_TypeWork", DM2->TbTypeWork, sbTypeWork, "sbTypeWork", "Список видов работ");
    {
        // Unlike the picked names, this number can also be typed, so the box is bound to its
        // column and the button only helps to fill it.
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* ikn = new QLineEdit(row);
        ikn->setObjectName(QStringLiteral("ID_IKN"));
        bindEdit(ikn, ds, QStringLiteral("ID_IKN"));
        fields.insert(QStringLiteral("ID_IKN"), ikn);
        sbKuatu = CardUi::button(row, "sbKuatu", u"Список населённых пунктов"_s);
        h->addWidget(ikn, 1);
        h->addWidget(sbKuatu);
        m_form->addRow(u"Кадастровый номер"_s, row);
    }
    edit("Адрес объекта", "Address");
    Termin = new QComboBox(this);
    Termin->setObjectName(QStringLiteral("Termin"));
    Termin->setEditable(true);
    Termin->addItems({QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("10"),
                      QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("60"),
                      QStringLiteral("90")});
    // Binding the inner line lets the user type a term that is not in the list.
    bindEdit(Termin->lineEdit(), ds, QStringLiteral("Termin"));
    // Choosing an item sets the line's text from the program, which Qt does not report as typing,
    // so the handler writes it itself: picking 15 puts "15" into Termin.
    connect(Termin, &QComboBox::activated, this, [this, ds] {
        CommandGuard::run([this, ds] {
            editing(*ds);
            ds->fieldByName(QStringLiteral("Termin")).setAsString(Termin->currentText());
        });
    });
    m_form->addRow(u"Срок выполнения"_s, Termin);
    EditRegFirm = addPicked(u"Исполнитель"_s, QStringLiteral("EditRegFirm"), sbRegFirm,
                            QStringLiteral("sbRegFirm"), u"Список организаций"_s);
    EditRegPeople = addPicked(u"Принял"_s, QStringLiteral("EditRegPeople"), sbRegPeople,
                              QStringLiteral("sbRegPeople"), u"Список представителей"_s);
    edit("Дата выполнения", "DateComplite");
    ID_TypeState = lookup("Состояние", "ID_TypeState", DM2->TbTypeState, sbTypeState, "sbTypeState",
                          "Список состояний заказа");
    edit("Комментарии", "NOTE");
    EditColor = addPicked(u"Маркер заказа"_s, QStringLiteral("EditColor"), sbColor, QStringLiteral("sbColor"),
                          u"Выбор цвета"_s);
    edit("Сумма", "Pay_Sum");
    edit("Дата оплаты", "Pay_Date");
    edit("Примечания", "Pay_Note");
    auto* later = new QHBoxLayout;
    const auto off = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(false);
        later->addWidget(b);
        return b;
    };
    btnPrint = off("btnPrint", "Печать заказа");
    btnImportIn4 = off("btnImportIn4", "Импорт из In4");
    btnInvoice = off("btnInvoice", "Создание счёта");
    m_top->addLayout(later);

    // Used only after all the rows are built, because the button pointers get their values there.
    // The handler is passed as a member pointer and runs under CommandGuard.
    const auto click = [this](QPushButton* b, void (TNewOrder::*run)()) {
        connect(b, &QPushButton::clicked, this,
                [this, run] { CommandGuard::run([this, run] { (this->*run)(); }); });
    };
    click(sbCustomer, &TNewOrder::sbCustomerClick);
    click(sbTypeWork, &TNewOrder::sbTypeWorkClick);
    click(sbKuatu, &TNewOrder::sbKuatuClick);
    click(sbRegFirm, &TNewOrder::sbRegFirmClick);
    click(sbRegPeople, &TNewOrder::sbRegPeopleClick);
    click(sbTypeState, &TNewOrder::sbTypeStateClick);
    click(sbColor, &TNewOrder::sbColorClick);
}

// The kind box and the picked names are filled by hand, so both are brought up to date here.
void TNewOrder::refresh() {
    m_choices->refresh();
    ShowNames();
}

// Only reads the row and changes no field, so it can follow any change of an id or of the colour.
void TNewOrder::ShowNames() {
    const Orders::CardNames n = Orders::Names(*logic.dataset());
    EditRegFirm->setText(n.regFirm);
    EditRegPeople->setText(n.regPeople);
    EditCustomer->setText(n.customer);
    const QVariant color = logic.dataset()->fieldByName(QStringLiteral("Color")).Value();
    // A null, zero or negative colour gives an empty style, which also clears the marker left from
    // an earlier value.
    EditColor->setStyleSheet(
        !color.isNull() && color.toInt() > 0
            ? QStringLiteral("background: %1").arg(Orders::FromStored(color.toInt()).name())
            : QString());
}

// Typed text is committed first, or the check would judge the row without the last edit. A refusal
// shows its message and returns before the base save, so the row can be corrected.
void TNewOrder::save() {
    commitTyping();
    Dataset* ds = logic.dataset();
    const QString refusal = Orders::SaveRefusal(*ds);
    if (!refusal.isEmpty()) {
        Prompt::information(refusal);
        return;
    }
    // The name is stored beside the customer's id only when the row is already being edited, so
    // saving an untouched order starts no edit for its sake. If no name is found, the stored one
    // stays.
    if (Forms::editing(*ds)) {
        const QVariant name = Orders::CustomerName(*ds);
        if (!name.isNull())
            ds->fieldByName(QStringLiteral("Customer")).setValue(name);
    }
    TCardWindow::save();
}

// Kind 1 picks from the firms, any other value from the people. The id now in the order is passed
// to the picker, and after a confirmed choice the list's dataset stands on the chosen row, from
// which the new id is taken. Only the id of the current kind is written; the other column keeps
// its value.
void TNewOrder::sbCustomerClick() {
    Dataset* ds = logic.dataset();
    if (ds->fieldByName(QStringLiteral("ID_TypePerson")).AsInteger() == 1) {
        if (!Documents::PickRow(DM1->QbFirm, QStringLiteral("ID_Firm"),
                                ds->fieldByName(QStringLiteral("ID_Firm")).Value(),
                                QStringLiteral("ListFirm")))
            return;
        editing(*ds);
        ds->fieldByName(QStringLiteral("ID_Firm"))
            .setValue(DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value());
    } else {
        if (!Documents::PickRow(DM1->QbPeople, QStringLiteral("ID_People"),
                                ds->fieldByName(QStringLiteral("ID_People")).Value(),
                                QStringLiteral("ListPeople")))
            return;
        editing(*ds);
        ds->fieldByName(QStringLiteral("ID_People"))
            .setValue(DM1->QbPeople->fieldByName(QStringLiteral("ID_People")).Value());
    }
    ShowNames();
}

// Anything but a confirmed choice leaves the order as it was. The directory works on the same
// dataset that feeds the lookup list, so its current row is the chosen one. The list is bound to
// the column, so ShowNames() is not needed.
void TNewOrder::sbTypeWorkClick() {
    if (DirectoryWindows::exec(QStringLiteral("ListTypeWork"), Forms::kSelect) != Forms::kOk)
        return;
    Dataset* ds = logic.dataset();
    editing(*ds);
    ds->fieldByName(QStringLiteral("ID_TypeWork"))
        .setValue(DM2->TbTypeWork->fieldByName(QStringLiteral("ID_TypeWork")).Value());
}

// Follows the same steps as the kind of work, with the list of states.
void TNewOrder::sbTypeStateClick() {
    if (DirectoryWindows::exec(QStringLiteral("ListTypeState"), Forms::kSelect) != Forms::kOk)
        return;
    Dataset* ds = logic.dataset();
    editing(*ds);
    ds->fieldByName(QStringLiteral("ID_TypeState"))
        .setValue(DM2->TbTypeState->fieldByName(QStringLiteral("ID_TypeState")).Value());
}

void TNewOrder::sbKuatuClick() {
    // A number still being typed goes into the row first, so it cannot be written later over the
    // picked code.
    commitTyping();
    Dataset* ds = logic.dataset();
    RegistrationPickers::PickCode(*ds, "ID_IKN");
}

void TNewOrder::sbRegFirmClick() {
    Dataset* ds = logic.dataset();
    if (!Documents::PickRow(DM1->QbFirm, QStringLiteral("ID_Firm"),
                            ds->fieldByName(QStringLiteral("Reg_Firm")).Value(), QStringLiteral("ListFirm")))
        return;
    // The write is left to TakePerformer(), which gets the row and the firm's id; ShowNames() then
    // redraws the performer and the receiver together.
    Orders::TakePerformer(*ds, DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).AsInteger());
    ShowNames();
}

// The receiver is chosen among the workers of the performer, so the firms' dataset is put on that
// firm before the list opens. With no firm, an id of zero or less, or a firm that is not found,
// the click does nothing. The checks run in this order, so the search is tried only with a usable
// id.
void TNewOrder::sbRegPeopleClick() {
    Dataset* ds = logic.dataset();
    const QVariant firm = ds->fieldByName(QStringLiteral("Reg_Firm")).Value();
    if (firm.isNull() || firm.toInt() <= 0 || !DM1->QbFirm->locate(QStringLiteral("ID_Firm"), firm))
        return;
    if (DirectoryWindows::exec(QStringLiteral("ListWorking"), Forms::kSelect) != Forms::kOk)
        return;
    editing(*ds);
    // The list of workers gives the person's id, not the id of the worker's own row.
    ds->fieldByName(QStringLiteral("Reg_People"))
        .setValue(DM1->TbWorking->fieldByName(QStringLiteral("ID_People")).Value());
    ShowNames();
}

void TNewOrder::sbColorClick() {
    Dataset* ds = logic.dataset();
    const QVariant stored = ds->fieldByName(QStringLiteral("Color")).Value();
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    // The dialog opens on the stored colour if there is one, by the same rule of a value above
    // zero that ShowNames() uses.
    if (!stored.isNull() && stored.toInt() > 0)
        dialog.setCurrentColor(Orders::FromStored(stored.toInt()));
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return;
    editing(*ds);
    ds->fieldByName(QStringLiteral("Color")).setValue(Orders::ToStored(dialog.currentColor()));
    ShowNames();
}
