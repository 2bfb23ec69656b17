/*
 * Builds the card for one row of DM1->TbOther and drives it from opening to saving. The
 * constructor lays out the boxes and binds those that belong to the row. Before the card is shown,
 * prepare reads the mode from Hint, puts the row into insert or edit state and copies the parcel's
 * figures in. At the end save checks the row, posts it and puts the result into the same Hint, so
 * one string carries the mode in and the answer out.
 */
#include "map/objects/EdOther.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "map/MapWindowsUi.h"
#include "map/objects/NoteLists.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

Dataset* TNewOther::Logic::dataset() const {
    return DM1 ? DM1->TbOther : nullptr;
}

TNewOther::TNewOther(QWidget* parent)
    : Forms::CardWindow(QStringLiteral("NewOther"), "SpeedButton1", "SpeedButton2", false, parent) {
    setWindowTitle(QStringLiteral("Создание (корректирование) стороннего землепользования"));
    Dataset* ds = logic.dataset();
    auto* form = new QFormLayout;
    // The column name serves three times: as object name, as bound field and as key in fields. A
    // wrong name therefore breaks the binding as well as the lookup.
    const auto edit = [&](const char* column, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(column));
        bindEdit(e, ds, QString::fromLatin1(column));
        fields.insert(e->objectName(), e);
        form->addRow(label, e);
        return e;
    };
    // These boxes are left unbound and out of fields because their values come from the parcel's
    // dataset, not from ds; prepare fills them.
    const auto shown = [&](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        form->addRow(label, e);
        return e;
    };
    Address = shown("Address", QStringLiteral("Адрес земельного участка"));
    Area = shown("Area", QStringLiteral("Площадь"));
    Perimetr = shown("Perimetr", QStringLiteral("Периметр"));
    Note = edit("Note", QStringLiteral("Землепользователь"));
    X = edit("X", QStringLiteral("Координата Х"));
    Y = edit("Y", QStringLiteral("Координата Y"));
    ID_TypePoint = new QComboBox(this);
    ID_TypePoint->setObjectName(QStringLiteral("ID_TypePoint"));
    // The row stores the ID_TypePoint key while the list shows Name. Without DM2 the combo is
    // still created and laid out, but with no binding.
    if (DM2)
        bindLookupCombo(ID_TypePoint, ds, QStringLiteral("ID_TypePoint"), DM2->TbTypePoint,
                        QStringLiteral("ID_TypePoint"), QStringLiteral("Name"));
    fields.insert(QStringLiteral("ID_TypePoint"), ID_TypePoint);
    SpeedButton5 = new QToolButton(this);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setText(QStringLiteral("..."));
    SpeedButton5->setToolTip(QStringLiteral("Список условных обозначений точек"));
    auto* row = new QHBoxLayout;
    row->addWidget(ID_TypePoint, 1);
    row->addWidget(SpeedButton5);
    form->addRow(QStringLiteral("Тип и условное обозначение"), row);
    connect(SpeedButton5, &QToolButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton5Click(); }); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttonRow());
    layout->addWidget(StatusBar1);
}

void TNewOther::prepare() {
    Dataset* ds = logic.dataset();
    // The dataset has to be open before a row can be appended or edited below.
    if (!ds->isActive())
        ds->open();
    if (Hint() == Forms::kNew) {
        setWindowTitle(QStringLiteral("Создание нового стороннего землепользования"));
        // A row the drawing editor has just placed is the new one.
        if (ds->state() != Dataset::State::Insert)
            ds->append();
    } else if (Hint() == Forms::kEdit) {
        setWindowTitle(QStringLiteral("Изменение параметров стороннего землепользования"));
        if (!Forms::editing(*ds))
            ds->edit();
    }
    // With no current parcel the three read-only boxes keep the text they had.
    if (DM1 && DM1->QbObject->isActive() && !DM1->QbObject->isEmpty()) {
        Dataset& parcel = *DM1->QbObject;
        Address->setText(parcel.fieldByName(QStringLiteral("Address")).AsString());
        Area->setText(parcel.fieldByName(QStringLiteral("Area")).AsString());
        Perimetr->setText(parcel.fieldByName(QStringLiteral("Perimetr")).AsString());
    }
    Note->setFocus();
}

// The choice comes back through the current row of the shared DM2->TbTypePoint, so that row must
// be read before anything else moves it.
void TNewOther::SpeedButton5Click() {
    if (MapWindows::exec(QStringLiteral("ListTypePoint"), Forms::kSelect) != Forms::kOk || !DM2)
        return;
    Dataset& other = *logic.dataset();
    if (!Forms::editing(other))
        other.edit();
    other.fieldByName(QStringLiteral("ID_TypePoint"))
        .setValue(DM2->TbTypePoint->fieldByName(QStringLiteral("ID_TypePoint")).Value());
}

void TNewOther::save() {
    // The check below reads the dataset and not the widgets, so text still being typed has to
    // reach the row first.
    commitTyping();
    const QString refusal = NoteLists::OtherRefusal(*logic.dataset());
    if (!refusal.isEmpty()) {
        Prompt::error(refusal);
        return;
    }
    // Posting comes before Hint is set: if it throws, the card stays open and does not report
    // success.
    logic.postPending();
    Hint() = Forms::kOk;
    accept();
}
