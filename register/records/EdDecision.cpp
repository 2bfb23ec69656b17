/*
 * Builds the decision card and keeps its derived texts, the territory labels and the names of the
 * issuing body and its representative, in step with the keys in the record. Bound boxes carry
 * typed values, while the buttons open pickers whose result is written to the record by a handler
 * or by the Decisions functions. ShowDecisionInfo then reads the record again and turns its keys
 * into names; it also serves as the card's refresh.
 */
#include "register/records/EdDecision.h"
#include "register/records/RegisterCards.h"

#include "data/ClassifierListUi.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DecisionLogic.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TNewDecision::TNewDecision(QWidget* parent)
    : TCardWindow(*Cards::card(QStringLiteral("NewDecision")), parent) {
    Dataset* ds = logic.dataset();
    auto* panel = new QFormLayout;
    const auto label = [&](const char* caption, const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        panel->addRow(QString::fromUtf8(caption), l);
        return l;
    };
    lbArea = label("Область", "lbArea");
    lbRegion = label("Район", "lbRegion");
    lbAdvice = label("Совет", "lbAdvice");
    lbPlace = label("Нас.пункт", "lbPlace");
    m_top->addLayout(panel);

    QLineEdit* key = addEdit(QStringLiteral("Код записи"), QStringLiteral("ID_Decision"));
    // The record's key is shown for reference and cannot be typed over.
    key->setReadOnly(true);
    addMemo(QStringLiteral("Наименование"), QStringLiteral("Name"));
    addEdit(QStringLiteral("Номер"), QStringLiteral("Dec_Num"), 10);
    addEdit(QStringLiteral("Бланк номер"), QStringLiteral("Blank_Num"));

    // Assembled by hand because the box shares its form row with a button; limit, binding and the
    // entry in fields are therefore set here.
    auto* kuatu = new QLineEdit(this);
    kuatu->setObjectName(QStringLiteral("ID_Kuatu"));
    kuatu->setMaxLength(10);
    bindEdit(kuatu, ds, QStringLiteral("ID_Kuatu"));
    fields.insert(QStringLiteral("ID_Kuatu"), kuatu);
    sbSelectKuatu = new QPushButton(QStringLiteral("..."), this);
    sbSelectKuatu->setObjectName(QStringLiteral("sbSelectKuatu"));
    sbSelectKuatu->setToolTip(QStringLiteral("Список населённых пунктов"));
    sbSelectKuatu->setAutoDefault(false);
    auto* kuatuRow = new QHBoxLayout;
    kuatuRow->addWidget(kuatu, 1);
    kuatuRow->addWidget(sbSelectKuatu);
    m_form->addRow(QStringLiteral("Код КУАТУ"), kuatuRow);
    // textChanged fires for typing as well as for text set by code, so the labels also follow a
    // code that the binding puts into the box.
    connect(kuatu, &QLineEdit::textChanged, this,
            [this] { CommandGuard::run([this] { ShowDecisionInfo(); }); });

    addEdit(QStringLiteral("Дата"), QStringLiteral("Dec_Date"));

    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMaxVisibleItems(20);
    // The combo shows NAME from the directory and ties its ID_TypeDec to the record's
    // ID_Typeorgan; the two key columns differ in name.
    bindLookupCombo(DBLookupComboBox1, ds, QStringLiteral("ID_Typeorgan"), DM2->TbTypeDec,
                    QStringLiteral("ID_TypeDec"), QStringLiteral("NAME"));
    fields.insert(QStringLiteral("ID_Typeorgan"), DBLookupComboBox1);
    WatchEmptyClassifier(DBLookupComboBox1, DM2->TbTypeDec, QStringLiteral("Вид основания"),
                         QStringLiteral("TypeDec"));
    SpeedButton3 = new QPushButton(QStringLiteral("..."), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setToolTip(QStringLiteral("Список видов основания"));
    SpeedButton3->setAutoDefault(false);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(DBLookupComboBox1, 1);
    typeRow->addWidget(SpeedButton3);
    m_form->addRow(QStringLiteral("Вид основания"), typeRow);

    EditFirm = addPicked(QStringLiteral("Орган"), QStringLiteral("EditFirm"), sbSelectFirm,
                         QStringLiteral("sbSelectFirm"), QStringLiteral("Список юридических лиц"));
    EditWorking = addPicked(QStringLiteral("представитель"), QStringLiteral("EditWorking"), sbSelectWorking,
                            QStringLiteral("sbSelectWorking"), QStringLiteral("Список сотрудников"));

    // Routes a button's click to a member function through CommandGuard, so the four commands are
    // run the same way.
    const auto on = [this](QPushButton* b, void (TNewDecision::*command)()) {
        connect(b, &QPushButton::clicked, this,
                [this, command] { CommandGuard::run([this, command] { (this->*command)(); }); });
    };
    on(sbSelectKuatu, &TNewDecision::sbSelectKuatuClick);
    on(SpeedButton3, &TNewDecision::SpeedButton3Click);
    on(sbSelectFirm, &TNewDecision::sbSelectFirmClick);
    on(sbSelectWorking, &TNewDecision::sbSelectWorkingClick);
    resize(520, 520);
}

// Works from the record, not from the boxes. Both names are cleared before the lookup, so if it
// throws, the names of an earlier record do not stay on the card.
void TNewDecision::ShowDecisionInfo() {
    EditFirm->clear();
    EditWorking->clear();
    const Decisions::Info info = Decisions::ShowDecisionInfo(*logic.dataset());
    lbArea->setText(info.area);
    lbRegion->setText(info.region);
    lbAdvice->setText(info.advice);
    lbPlace->setText(info.place);
    EditFirm->setText(info.firm);
    EditWorking->setText(info.working);
}

void TNewDecision::sbSelectKuatuClick() {
    // The picker is handed the code from the record, so a code still being typed has to get there
    // first.
    commitTyping();
    Dataset* ds = logic.dataset();
    const QString code = DM2->PickKoatuu(ds->fieldByName(QStringLiteral("ID_Kuatu")).AsString(), 0);
    if (ds->state() == Dataset::State::Browse)
        ds->edit();
    ds->fieldByName(QStringLiteral("ID_Kuatu")).setAsString(code);
    // Called directly because textChanged stays silent when the box's text does not change.
    ShowDecisionInfo();
}

// After "Ok" the current row of TbTypeDec is the chosen kind, and its key is copied under the
// record's own column name. On any other result the record is not touched.
void TNewDecision::SpeedButton3Click() {
    if (DirectoryWindows::exec(QStringLiteral("ListTypeDec"), QStringLiteral("Select")) !=
        QLatin1String("Ok"))
        return;
    Dataset* ds = logic.dataset();
    if (ds->state() == Dataset::State::Browse)
        ds->edit();
    ds->fieldByName(QStringLiteral("ID_Typeorgan"))
        .setValue(DM2->TbTypeDec->fieldByName(QStringLiteral("ID_TypeDec")).Value());
}

void TNewDecision::sbSelectFirmClick() {
    if (DirectoryWindows::exec(QStringLiteral("ListFirm"), QStringLiteral("Select")) != QLatin1String("Ok"))
        return;
    // Read before TakeFirm so the shown representative can be put back. If TbWorking then has
    // rows, the name comes from WorkingName; if it is closed or empty, the earlier text stays.
    const QString working = EditWorking->text();
    Decisions::TakeFirm(*logic.dataset());
    EditFirm->setText(DM1->QbFirm->fieldByName(QStringLiteral("Name_Who")).AsString());
    // isActive is tested first, so a closed dataset is never asked whether it is empty.
    const bool employees = DM1->TbWorking->isActive() && !DM1->TbWorking->isEmpty();
    EditWorking->setText(employees ? Decisions::WorkingName() : working);
}

void TNewDecision::sbSelectWorkingClick() {
    // Without a firm located for this record the command ends quietly and the employee list does
    // not open, so the issuing body has to be chosen before the representative.
    if (!Decisions::LocateFirm(*logic.dataset()))
        return;
    if (DirectoryWindows::exec(QStringLiteral("ListWorking"), QStringLiteral("Select")) !=
        QLatin1String("Ok"))
        return;
    Decisions::TakeWorking(*logic.dataset());
    EditWorking->setText(Decisions::WorkingName());
}
