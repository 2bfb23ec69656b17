/*
 * Builds the card in which one state act is entered or changed, and moves values between its
 * controls and the card's dataset. Bound edits and combos work on the dataset directly, while the
 * firm, representative and territory names are looked up from the stored ids and the code.
 * ShowNames() is the one place that redraws these names, so the picking methods store an id in the
 * dataset and then call it. Pickers and commands run through CommandGuard. Saving goes through the
 * card logic first, and the register is read again before the dialog closes.
 */
#include "documents/acts/EdGosakt.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "documents/RegisterWindowUi.h"
#include "documents/acts/GosaktLogic.h"
#include "documents/registration/RegistrationPickers.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Gosakts {
// The static is built by the lambda on the first call, and later calls return the same object. The
// card keeps to it from the constructor on, so what is set here holds for new and edited acts
// alike.
const Cards::CardSpec& CardSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewGosakt");
        s.unit = QStringLiteral("EdGosakt");
        s.dataset = QStringLiteral("DM1.QbGosAkt");
        s.table = QStringLiteral("GosAkt");
        s.captionNew = QStringLiteral("Создание нового государственного акта");
        s.captionEdit = QStringLiteral("Изменение государственного акта");
        s.captionOther = QStringLiteral("Государственный акт");
        s.focus = QStringLiteral("BLANK_NUM");
        // The same two columns that Gosakts::CanSave tests; a rule added to one place belongs in
        // the other too.
        s.checks = {{Forms::Test::NotBlank, QStringLiteral("Blank_Num")},
                    {Forms::Test::NotBlank, QStringLiteral("ID_Kuatu")}};
        s.message = SaveMessage();
        s.help = 15;
        return s;
    }();
    return spec;
}
} // namespace Gosakts

// Rows appear in the order of the calls below, so moving a call moves its row. The lambdas that
// capture by reference are used only inside the constructor.
TNewGosakt::TNewGosakt(QWidget* parent) : TCardWindow(Gosakts::CardSpec(), parent) {
    Dataset* ds = logic.dataset();
    territory = Documents::AddTerritoryNames(this, m_top);

    const auto edit = [&](const char* caption, const char* name, const char* column) {
        return addNamedEdit(QString::fromUtf8(caption), QString::fromLatin1(name),
                            QString::fromLatin1(column));
    };
    edit("Серия и номер государственного акта", "BLANK_NUM", "Blank_Num");
    QLineEdit* barcode = edit("Штрих-код", "BARCODE", "Barcode");
    // The barcode is shown but can't be typed over.
    barcode->setReadOnly(true);

    // Makes and binds the combo but adds no row, because the status combo shares its row with a
    // button.
    const auto lookup = [&](const char* name, const char* column, Dataset* list, const char* key,
                            const char* shown) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(name));
        bindLookupCombo(combo, ds, QString::fromLatin1(column), list, QString::fromLatin1(key),
                        QString::fromLatin1(shown));
        fields.insert(QString::fromLatin1(name), combo);
        return combo;
    };
    ID_TYPELEGAL = lookup("ID_TYPELEGAL", "ID_TypeLegal", DM2->TbTypeLegal, "ID_TypeLegal", "NAME");
    m_form->addRow(u"Форма государственного акта"_s, ID_TYPELEGAL);

    auto* kuatu = new QLineEdit(this);
    kuatu->setObjectName(QStringLiteral("ID_Kuatu"));
    kuatu->setFrame(false);
    bindEdit(kuatu, ds, QStringLiteral("ID_Kuatu"));
    // ShowNames() takes this entry by its name and casts it to QLineEdit without a check, so the
    // key and the widget type must stay as they are.
    fields.insert(QStringLiteral("ID_Kuatu"), kuatu);
    sbSelectKuatu = CardUi::button(this, "sbSelectKuatu", u"Список населённых пунктов"_s);
    auto* kuatuRow = new QHBoxLayout;
    kuatuRow->addWidget(kuatu, 1);
    kuatuRow->addWidget(sbSelectKuatu);
    m_form->addRow(u"Кадастровый номер"_s, kuatuRow);
    connect(kuatu, &QLineEdit::textChanged, this, [this] {
        // The window is neither active nor visible while the constructor runs. The test thus keeps
        // ShowNames() from running before addPicked() below has set the four name edits it writes
        // to. Once the card is shown, each change of the text redraws the names.
        if (isActiveWindow() || isVisible())
            CommandGuard::run([this] { ShowNames(); });
    });

    edit("Дата регистрации", "DATE_REG", "Date_Reg");
    edit("Дата выдачи", "DATE_TAKE", "Date_Take");
    edit("Зарегистрировано в книге записей номер", "REG_NUMBER", "Reg_Number");
    edit("за номером", "REG_SUBNUM", "Reg_SubNum");

    ID_TypeStatus = lookup("ID_TypeStatus", "ID_TypeStatus", DM2->TbTypeStatus, "ID_TypeStatus", "Name");
    SpeedButton5 = CardUi::button(this, "SpeedButton5", u"Список видов состояний карточки"_s);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(ID_TypeStatus, 1);
    statusRow->addWidget(SpeedButton5);
    m_form->addRow(u"Состояние"_s, statusRow);
    edit("дата", "G_DATE", "G_Date");
    QPlainTextEdit* note = addMemo(u"Комментарии"_s, QStringLiteral("G_Note"));
    note->setObjectName(QStringLiteral("G_NOTE"));

    // addPicked() returns the edit and hands back its button through the third argument, so these
    // four calls must come before the buttons are connected below.
    EditDecFirm = addPicked(u"Орган заверивший госакт"_s, QStringLiteral("EditDecFirm"), sbSelectFirm1,
                            QStringLiteral("sbSelectFirm1"), u"Список юридических лиц"_s);
    EditDecPeople = addPicked(u"Представитель"_s, QStringLiteral("EditDecPeople"), sbSelectPeople1,
                              QStringLiteral("sbSelectPeople1"), u"Список представителей"_s);
    EditLndFirm = addPicked(u"Орган земельных ресурсов"_s, QStringLiteral("EditLndFirm"), sbSelectFirm2,
                            QStringLiteral("sbSelectFirm2"), u"Список юридических лиц"_s);
    EditLndPeople = addPicked(u"Представитель"_s, QStringLiteral("EditLndPeople"), sbSelectPeople2,
                              QStringLiteral("sbSelectPeople2"), u"Список представителей"_s);
    // Lets eventFilter() see the double clicks on the two representative edits.
    EditDecPeople->installEventFilter(this);
    EditLndPeople->installEventFilter(this);
    abListEvent = CardUi::button(this, "abListEvent", u"Список изменений текщей записи"_s, u"История"_s);
    m_form->addRow(QString(), abListEvent);

    const auto on = [this](QPushButton* b, std::function<void()> command) {
        // The command is captured by copy, since the parameter is gone by the time the button is
        // clicked.
        connect(b, &QPushButton::clicked, this, [command] { CommandGuard::run(command); });
    };
    on(SpeedButton5, [this] { SpeedButton5Click(); });
    on(sbSelectKuatu, [this] { sbSelectKuatuClick(); });
    on(sbSelectFirm1, [this] { selectFirm(1); });
    on(sbSelectPeople1, [this] { selectPeople(1); });
    on(sbSelectFirm2, [this] { selectFirm(2); });
    on(sbSelectPeople2, [this] { selectPeople(2); });
    on(abListEvent, [this] { abListEventClick(); });
    resize(560, 640);
}

// A double click on a representative does the same as the button beside it. The event isn't
// consumed: it goes on to the base class after the picker has closed.
bool TNewGosakt::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == EditDecPeople)
            CommandGuard::run([this] { selectPeople(1); });
        else if (watched == EditLndPeople)
            CommandGuard::run([this] { selectPeople(2); });
    }
    return TCardWindow::eventFilter(watched, event);
}

// The code comes from the edit and not from the dataset, so the territory follows the typing
// before it is stored. The firms and people come from the id columns of the dataset; an id that
// finds nothing leaves its edit empty.
void TNewGosakt::ShowNames() {
    const Gosakts::Names n = Gosakts::ShowNames(
        *logic.dataset(), static_cast<QLineEdit*>(fields.value(QStringLiteral("ID_Kuatu")))->text());
    territory.show(n.territory);
    EditDecFirm->setText(n.decFirm);
    EditDecPeople->setText(n.decPeople);
    EditLndFirm->setText(n.lndFirm);
    EditLndPeople->setText(n.lndPeople);
}

// Typing still pending in a control is committed first, so that the logic checks and stores it.
// With a result other than Closes the card stays open and the register isn't read again.
void TNewGosakt::save() {
    commitTyping();
    if (logic.save() != Cards::Card::Saved::Closes)
        return;
    Gosakts::AfterSave(*logic.dataset());
    QDialog::accept();
}

void TNewGosakt::SpeedButton5Click() {
    if (DirectoryWindows::exec(QStringLiteral("ListTypeStatus"), QStringLiteral("Select")) != Forms::kOk)
        return;
    RegistrationPickers::TakeStatus(*logic.dataset());
}

// The names are redrawn whether or not a code was picked, as the result of PickCode isn't looked
// at.
void TNewGosakt::sbSelectKuatuClick() {
    commitTyping();
    Dataset* ds = logic.dataset();
    RegistrationPickers::PickCode(*ds, "ID_Kuatu");
    ShowNames();
}

// Body 1 works on Dec_Firm and body 2 on Lnd_Firm. TakeFirm stores the id of the row on which the
// picker left QbFirm, so nothing may move that dataset between the two calls.
void TNewGosakt::selectFirm(int body) {
    if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != Forms::kOk)
        return;
    Gosakts::TakeFirm(*logic.dataset(), body == 1 ? QStringLiteral("Dec_Firm") : QStringLiteral("Lnd_Firm"));
    (body == 1 ? EditDecFirm : EditLndFirm)
        ->setText(DM1->QbFirm->fieldByName(QStringLiteral("Name_Who")).AsString());
    // A new firm leads straight on to its representative. This may end early, when the pick is
    // cancelled, so ShowNames() follows here as well.
    selectPeople(body);
    ShowNames();
}

// Needs a firm in the matching column: with a null, zero or unknown id the list doesn't open.
// LocateFirm also puts QbFirm on that firm before the list is shown.
void TNewGosakt::selectPeople(int body) {
    Dataset* ds = logic.dataset();
    if (!Gosakts::LocateFirm(*ds, body == 1 ? QStringLiteral("Dec_Firm") : QStringLiteral("Lnd_Firm")))
        return;
    if (DirectoryWindows::exec(QStringLiteral("ListWorking"), QStringLiteral("Select")) != Forms::kOk)
        return;
    Gosakts::TakeWorking(*ds, body == 1 ? QStringLiteral("Dec_People") : QStringLiteral("Lnd_People"));
    ShowNames();
}

void TNewGosakt::abListEventClick() {
    RegisterWindows::exec(QStringLiteral("ListEvent"), QStringLiteral("gosakt"));
}
