/*
 * Offers plan objects for a modal choice and keeps the row chosen. The static Choose runs the
 * window known as ListPlan and reads the result from its Chosen member; beforeShow clears that
 * member and opens the dataset, selectCommand fills it from the current row, and finished closes
 * the dataset again.
 */
#include "documents/buildings/LstPlan.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "data/Data4.h"
#include "documents/DocumentWindowsUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

#include <QAction>
#include <QMenu>

namespace {
const Cards::PickerSpec& planListSpec() {
    static const Cards::PickerSpec spec = [] {
        Cards::PickerSpec s;
        s.name = QStringLiteral("ListPlan");
        s.unit = QStringLiteral("LstPlan");
        s.dataset = QStringLiteral("DM4.QsPlan");
        s.caption = QStringLiteral("Список объектов");
        return s;
    }();
    return spec;
}
QVariant value(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).Value();
}
} // namespace

TListPlan::TListPlan(QWidget* parent)
    : TListWindow(planListSpec(),
                  {QStringLiteral("COLUMN1"), QStringLiteral("Name"), QStringLiteral("Address"),
                   QStringLiteral("Area"), QStringLiteral("Floors")},
                  parent) {
    setTitles({{"COLUMN1", "Кадастровый номер"},
               {"Name", "Наименование"},
               {"Address", "Адрес"},
               {"Area", "Площадь"},
               {"Floors", "Этажей"}});
    for (const char* name : {"ToolButton1", "ToolButton3", "ToolButton26", "ToolButton8", "ToolButton9"})
        buttons.value(QString::fromLatin1(name))->setEnabled(false);
    nParams = PopupMenu1->addAction(QStringLiteral("Параметры"));
    nParams->setObjectName(QStringLiteral("nParams"));
    connect(nParams, &QAction::triggered, this, [this] { CommandGuard::run([this] { nParamsClick(); }); });
}

int TListPlan::Choose() {
    BuildingCard::PlanChoice chosen;
    return Choose(chosen) ? chosen.land : 0;
}

bool TListPlan::Choose(BuildingCard::PlanChoice& chosen) {
    // The cast is unchecked: the window made under this name must be a TListPlan.
    auto* list = static_cast<TListPlan*>(DocumentWindows::window(QStringLiteral("ListPlan")));
    // A confirmed dialog with a key of 0 or below still counts as no choice, and the caller's
    // value is then left untouched.
    if (DocumentWindows::exec(QStringLiteral("ListPlan"), Forms::kSelect) != Forms::kOk ||
        list->Chosen.land <= 0)
        return false;
    chosen = list->Chosen;
    return true;
}

void TListPlan::beforeShow() {
    // Without this reset a choice from an earlier showing could be taken for the present one.
    Chosen = {};
    Dataset* plans = logic.dataset();
    if (!plans->isActive())
        plans->open();
}

void TListPlan::selectCommand() {
    Dataset* plans = logic.dataset();
    if (!logic.hasRows())
        return;
    // The values are copied while the dataset is open, because finished() closes it and Choose
    // reads only this copy.
    Chosen = {value(*plans, "ID_Land").toInt(), value(*plans, "COLUMN1").toString(),
              value(*plans, "Name").toString(), value(*plans, "Area")};
    logic.select();
}

void TListPlan::finished() {
    logic.dataset()->close();
}

void TListPlan::nParamsClick() {
    Dataset* plans = logic.dataset();
    if (!logic.hasRows())
        return;
    // The list has its own dataset, so the parcel and then the contour are made current in the DM1
    // datasets first; a miss in either leaves the card unopened.
    if (!DM1->QbObject->locate(QStringLiteral("ID_Object"), value(*plans, "ID_Object")))
        return;
    Dataset* contours = DM1->TbPlan;
    if (!contours->isActive())
        contours->open();
    if (!contours->locate(QStringLiteral("ID_Land"), value(*plans, "ID_Land")))
        return;
    RegisterWindows::exec(QStringLiteral("NewPlan"), Forms::kEdit);
}
