/*
 * Describes the card of one technical document and builds the window that edits it. The edits are
 * bound to columns of the card's dataset, and the picker buttons change that same dataset and then
 * call ShowNames, which redraws the names belonging to the stored codes. The dataset, not the
 * widgets, is therefore what saving works from. save() commits pending typing, checks the name and
 * the cadastral number, saves through logic, runs AfterSave and then closes the window.
 */
#include "documents/techdocs/EdTechDoc.h"

#include "data/Data1.h"
#include "directories/FDirectory.h"
#include "documents/RegisterWindowUi.h"
#include "documents/registration/RegistrationPickers.h"
#include "documents/techdocs/TechDocLogic.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace TechDocs {
const Cards::CardSpec& CardSpec() {
    // Built on the first call and shared from then on, so the returned reference stays valid while
    // the program runs.
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewTechDoc");
        s.unit = QStringLiteral("EdTechDoc");
        s.dataset = QStringLiteral("DM1.QbTechDoc");
        s.table = QStringLiteral("TechDoc");
        s.captionNew = QStringLiteral("Создание технической документации");
        s.captionEdit = QStringLiteral("Изменение технической документации");
        s.captionOther = QStringLiteral("Техническая документация");
        // The same key under which the constructor puts the name box's line edit into fields; the
        // two must match.
        s.focus = QStringLiteral("NAME");
        s.message = SaveMessage();
        s.help = 14;
        return s;
    }();
    return spec;
}
} // namespace TechDocs

TNewTechDoc::TNewTechDoc(QWidget* parent) : TCardWindow(TechDocs::CardSpec(), parent) {
    Dataset* ds = logic.dataset();
    // The widget's name and the column are separate arguments because they can differ in case, as
    // DOC_NUMBER and Doc_Number do.
    const auto edit = [&](const char* caption, const char* name, const char* column) {
        return addNamedEdit(QString::fromUtf8(caption), QString::fromLatin1(name),
                            QString::fromLatin1(column));
    };
    const auto row = [&](const char* caption, QWidget* w, QPushButton* b) {
        auto* r = new QHBoxLayout;
        r->addWidget(w, 1);
        r->addWidget(b);
        m_form->addRow(QString::fromUtf8(caption), r);
    };
    edit("Штрих-код ", "Barcode", "Barcode")->setReadOnly(true);

    NAME = new QComboBox(this);
    NAME->setObjectName(QStringLiteral("NAME"));
    NAME->setEditable(true);
    // Without this, Enter in the box would add the typed text to the list.
    NAME->setInsertPolicy(QComboBox::NoInsert);
    // The column follows the line edit, so a name that is not in the list can be stored too.
    bindEdit(NAME->lineEdit(), ds, QStringLiteral("Name"));
    fields.insert(QStringLiteral("NAME"), NAME->lineEdit());
    m_form->addRow(u"Наименование"_s, NAME);
    // A name taken from the list is a change as typing is.
    connect(NAME, &QComboBox::activated, this, [this](int index) {
        // activated comes from a user's choice and not from setCurrentIndex, so filling the list
        // in refresh() does not put the document into edit.
        CommandGuard::run([this, index] {
            Dataset* d = logic.dataset();
            if (!Forms::editing(*d))
                d->edit();
            d->fieldByName(QStringLiteral("Name")).setAsString(NAME->itemText(index));
        });
    });

    EditTypeDoc = CardUi::readOnly(this, "EditTypeDoc");
    sbListTypeTech = CardUi::button(this, "sbListTypeTech", u"Список видов документации"_s);
    row("Вид документации", EditTypeDoc, sbListTypeTech);

    ID_Kuatu = new QLineEdit(this);
    ID_Kuatu->setObjectName(QStringLiteral("ID_Kuatu"));
    bindEdit(ID_Kuatu, ds, QStringLiteral("ID_Kuatu"));
    fields.insert(QStringLiteral("ID_Kuatu"), ID_Kuatu);
    sbSelectKuatu = CardUi::button(this, "sbSelectKuatu", u"Список населённых пунктов"_s);
    row("Кадастровый номер", ID_Kuatu, sbSelectKuatu);
    territory = Documents::AddTerritoryNames(this, m_form);
    // While the window is hidden a changed code redraws nothing; refresh() calls ShowNames itself.
    // ShowNames does not write to this edit, so the two cannot call each other in a loop.
    connect(ID_Kuatu, &QLineEdit::textChanged, this, [this] {
        if (isVisible())
            CommandGuard::run([this] { ShowNames(); });
    });

    edit("Номер документации", "DOC_NUMBER", "Doc_Number");
    edit("Дата принятия документов", "DOC_DATE", "Doc_Date");
    edit("Регистрационный номер", "Reg_Number", "Reg_Number");
    edit("Дата выполнения работ", "Reg_Date", "Reg_Date");
    // addPicked also supplies the button pointer passed to it, so the click connections further
    // down must stay after this call.
    EditFirm = addPicked(u"Исполнитель"_s, QStringLiteral("EditFirm"), sbSelectFirm,
                         QStringLiteral("sbSelectFirm"), u"Список юридических лиц"_s);
    EditPeople = addPicked(u"Представитель"_s, QStringLiteral("EditPeople"), sbSelectPeople,
                           QStringLiteral("sbSelectPeople"), u"Список представителей"_s);
    edit("Комментарии", "NOTE", "Note");

    m_form->addRow(new QLabel(u"Государственная землеустроительная экспертиза "_s, this));
    edit("дата", "Exp_Date", "Exp_Date");
    edit("номер", "Exp_Number", "Exp_Number");
    edit("примечания", "Exp_Note", "Exp_Note");
    m_form->addRow(new QLabel(u"Платёжный документ"_s, this));
    edit("дата", "Pay_Date", "Pay_Date");
    edit("номер", "Pay_Number", "Pay_Number");
    edit("уплачено, сумма", "Pay_Sum", "Pay_Sum");
    edit("НДС в т.ч.", "Pay_Nds", "Pay_Nds")->setReadOnly(true);
    edit("примечания", "Pay_Note", "Pay_Note");

    const auto on = [this](QPushButton* b, std::function<void()> command) {
        connect(b, &QPushButton::clicked, this, [command] { CommandGuard::run(command); });
    };
    on(sbListTypeTech, [this] { sbListTypeTechClick(); });
    on(sbSelectKuatu, [this] { sbSelectKuatuClick(); });
    on(sbSelectFirm, [this] { sbSelectFirmClick(); });
    on(sbSelectPeople, [this] { sbSelectPeopleClick(); });
    resize(560, 640);
}

void TNewTechDoc::refresh() {
    // The names used before; the box keeps the document's own.
    const QString kept = NAME->lineEdit()->text();
    {
        const QSignalBlocker block(NAME);
        NAME->clear();
        NAME->addItems(TechDocs::UsedNames());
        // Adding items to an empty box selects the first one. Index -1 undoes that, so a used name
        // does not stand in for the document's own.
        NAME->setCurrentIndex(-1);
        NAME->lineEdit()->setText(kept);
    }
    ShowNames();
}

void TNewTechDoc::ShowNames() {
    // The code comes from the edit's text and not from the field, so the territory names follow
    // the code as it is typed.
    const TechDocs::Names n = TechDocs::ShowNames(*logic.dataset(), ID_Kuatu->text());
    territory.show(n.territory);
    EditTypeDoc->setText(n.typeDoc);
    EditFirm->setText(n.firm);
    EditPeople->setText(n.people);
}

void TNewTechDoc::save() {
    // Must come before the check: text still in an edit would otherwise be missing from the fields
    // that CanSave reads.
    commitTyping();
    const Dataset* ds = logic.dataset();
    if (!TechDocs::CanSave(ds->fieldByName(QStringLiteral("Name")).AsString(),
                           ds->fieldByName(QStringLiteral("ID_Kuatu")).AsString())) {
        Prompt::error(TechDocs::SaveMessage());
        return;
    }
    // With any other result the window stays open and AfterSave does not run.
    if (logic.save() != Cards::Card::Saved::Closes)
        return;
    TechDocs::AfterSave(*logic.dataset());
    // The qualified call goes straight to QDialog, past any accept() that the card window may
    // override.
    QDialog::accept();
}

void TNewTechDoc::sbListTypeTechClick() {
    // Leaving the list without Ok returns before TakeKind, so the document keeps its kind.
    if (DirectoryWindows::exec(QStringLiteral("ListTypeTech"), QStringLiteral("Select")) != Forms::kOk)
        return;
    TechDocs::TakeKind(*logic.dataset());
    ShowNames();
}

void TNewTechDoc::sbSelectKuatuClick() {
    // A code typed by hand is committed first, so the picker starts from what the user sees.
    commitTyping();
    Dataset* ds = logic.dataset();
    RegistrationPickers::PickCode(*ds, "ID_Kuatu");
    ShowNames();
}

void TNewTechDoc::sbSelectFirmClick() {
    if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != Forms::kOk)
        return;
    TechDocs::TakeFirm(*logic.dataset());
    ShowNames();
}

void TNewTechDoc::sbSelectPeopleClick() {
    // The firm is located before the list of its people opens; when that fails, no list is shown
    // and the person stays as it was.
    if (!TechDocs::LocateFirm(*logic.dataset()))
        return;
    if (DirectoryWindows::exec(QStringLiteral("ListWorking"), QStringLiteral("Select")) != Forms::kOk)
        return;
    TechDocs::TakeWorking(*logic.dataset());
    ShowNames();
}
