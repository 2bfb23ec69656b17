/*
 * Builds the card for one visit row and fills in the two people it names, who received the visitor
 * and who came. The dataset holds only their keys, so the card shows family names looked up by SQL
 * and changes the keys through list windows. A pick puts the row into edit mode, sets the key and
 * shows the name again. Saving, along with the kind of visit, is left to the base card.
 */
#include "documents/orders/EdVisit.h"

#include "data/Data1.h"
#include "directories/FDirectory.h"
#include "documents/RegisterWindowUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/sql/SqlRun.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Orders {
// Built once, on the first call, and kept for the life of the program. The table name also matters
// after an insert: the base card's save() derives the key column from it, here "ID_Visit".
const Cards::CardSpec& VisitCardSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewVisit");
        s.unit = QStringLiteral("EdVisit");
        s.dataset = QStringLiteral("DM1.TbVisit");
        s.table = QStringLiteral("Visit");
        s.captionNew = QStringLiteral("Создание информации о посищении");
        s.captionEdit = QStringLiteral("Изменение информации о посищении");
        s.focus = QStringLiteral("DateInput");
        return s;
    }();
    return spec;
}
} // namespace Orders

namespace {
// A null, zero or negative key means nobody is chosen and gives an empty string without a query; a
// key with no matching row also ends up empty.
QString family(const QVariant& people) {
    if (people.isNull() || people.toInt() <= 0)
        return QString();
    return SqlRun::firstRow(QStringLiteral("Select Family From People Where ID_People = ?"), {people})
        .value(0)
        .toString();
}
void editing(Dataset& ds) {
    if (!Forms::editing(ds))
        ds.edit();
}
} // namespace

TNewVisit::TNewVisit(QWidget* parent)
    : KindCardWindow(Orders::VisitCardSpec(), Orders::VisitKind(), "cbTypeVisit", parent) {
    // The order of these calls is the order of the form's rows. The base constructor has already
    // created the kind box, but it gets its place in the form only through addKindBox.
    addEdit(u"Дата посещения"_s, QStringLiteral("DateInput"));
    addEdit(u"Код записи"_s, QStringLiteral("ID_Visit"))->setReadOnly(true);
    addKindBox(u"Вид посищения"_s);
    addEdit(u"Описание"_s, QStringLiteral("Note"));
    EditRegPeople = addPicked(u"Принял"_s, QStringLiteral("EditRegPeople"), sbRegPeople,
                              QStringLiteral("sbRegPeople"), u"Список представителей"_s);
    EditVisitor = addPicked(u"Посетитель"_s, QStringLiteral("EditVisitor"), sbVisitor,
                            QStringLiteral("sbVisitor"), u"Список физических лиц"_s);
    connect(sbRegPeople, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbRegPeopleClick(); }); });
    connect(sbVisitor, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbVisitorClick(); }); });
}

void TNewVisit::refresh() {
    // The base refresh loads the kinds and shows the row's own; the two names are added after it.
    KindCardWindow::refresh();
    Dataset* ds = logic.dataset();
    EditVisitor->setText(family(ds->fieldByName(QStringLiteral("ID_People")).Value()));
    EditRegPeople->setText(family(ds->fieldByName(QStringLiteral("Reg_People")).Value()));
}

// The receiver is chosen from the staff of the order's Reg_Firm, so QbFirm is moved to that firm
// before the list opens. With no firm on the order, or one that QbFirm does not contain, the click
// does nothing.
void TNewVisit::sbRegPeopleClick() {
    const QVariant firm = DM1->QbOrder->fieldByName(QStringLiteral("Reg_Firm")).Value();
    if (firm.isNull() || firm.toInt() <= 0 || !DM1->QbFirm->locate(QStringLiteral("ID_Firm"), firm))
        return;
    if (DirectoryWindows::exec(QStringLiteral("ListWorking"), Forms::kSelect) != Forms::kOk)
        return;
    Dataset* ds = logic.dataset();
    // Edit mode starts only after a confirmed choice, so a cancelled list leaves the row as it
    // was.
    editing(*ds);
    ds->fieldByName(QStringLiteral("Reg_People"))
        .setValue(DM1->TbWorking->fieldByName(QStringLiteral("ID_People")).Value());
    EditRegPeople->setText(family(ds->fieldByName(QStringLiteral("Reg_People")).Value()));
}

void TNewVisit::sbVisitorClick() {
    Dataset* ds = logic.dataset();
    if (!Documents::PickRow(DM1->QbPeople, QStringLiteral("ID_People"),
                            ds->fieldByName(QStringLiteral("ID_People")).Value(),
                            QStringLiteral("ListPeople")))
        return;
    editing(*ds);
    ds->fieldByName(QStringLiteral("ID_People"))
        .setValue(DM1->QbPeople->fieldByName(QStringLiteral("ID_People")).Value());
    // The name is looked up from the key just stored, so the box shows what the row now holds.
    EditVisitor->setText(family(ds->fieldByName(QStringLiteral("ID_People")).Value()));
}
