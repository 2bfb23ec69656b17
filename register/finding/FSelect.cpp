/*
 * Collects a condition on one column of one table and passes it to
 * SelectCondition::MarkByCondition, which reports how many parcels it marked. The table list is
 * filled at the first showing. Choosing a table then fills the column list through
 * ComboBox2Change, so the table has to be chosen before the column. SpeedButton2Click gathers all
 * the fields into one request, runs it with the shared gauges and reports the outcome.
 */
#include "register/finding/FSelect.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "register/MainRoutines.h"
#include "register/Summaries.h"
#include "register/bulk/SelectCondition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TSelect::TSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Select"));
    setWindowTitle(QStringLiteral("Выбор записей удовлетворяющих условию"));
    auto combo = [this](QComboBox*& box, const char* name, bool editable) {
        box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(editable);
        // With NoInsert, Enter adds nothing to the value lists. They grow in SpeedButton2Click
        // instead, when a condition is applied.
        if (editable)
            box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("База данных"), combo(ComboBox2, "ComboBox2", false));
    form->addRow(QStringLiteral("Поле"), combo(ComboBox3, "ComboBox3", false));
    form->addRow(QStringLiteral("Параметр"), combo(ComboBox1, "ComboBox1", false));
    form->addRow(QStringLiteral("Значение"), combo(ComboBox4, "ComboBox4", true));
    form->addRow(QString(), combo(ComboBox5, "ComboBox5", true));
    ComboBox1->addItems(SelectCondition::OperatorNames());
    // No operator is chosen at first. Without this line the first name added would become current,
    // and a request could go out with an operator nobody picked.
    ComboBox1->setCurrentIndex(-1);
    RadioButton1 = new QRadioButton(QStringLiteral("И"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("ИЛИ"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* join = new QHBoxLayout;
    join->addWidget(RadioButton1);
    join->addWidget(RadioButton2);
    form->addRow(QString(), join);
    CheckBox1 = new QCheckBox(QStringLiteral("Очистка пометок"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    form->addRow(QString(), CheckBox1);
    SpeedButton2 = new QPushButton(QStringLiteral("Присвоить"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QPushButton(QStringLiteral("Отменить"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    for (QPushButton* b : {SpeedButton2, SpeedButton3})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this,
            [this] { CommandGuard::run([this] { ComboBox2Change(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelect::showEvent(QShowEvent* event) {
    // The count test keeps later showings from adding the names again and leaves the user's
    // earlier choice in place. As with the operators, the index goes back to -1 so that a table
    // must be picked.
    if (ComboBox2->count() == 0) {
        ComboBox2->addItems(SelectCondition::TableNames());
        ComboBox2->setCurrentIndex(-1);
    }
    QDialog::showEvent(event);
}

// Refills the columns for the chosen table and tries to keep the column that was selected. The
// name is compared without regard to case, so "Name" stays chosen if the new table has "NAME". If
// there is no match, findText gives -1 and no column is selected. With no table chosen the column
// list is left empty.
void TSelect::ComboBox2Change() {
    const QString kept = ComboBox3->currentText();
    ComboBox3->clear();
    if (ComboBox2->currentIndex() < 0)
        return;
    if (DbConnection* connection = DbConnection::main())
        ComboBox3->addItems(SelectCondition::ColumnNames(*connection, ComboBox2->currentText()));
    ComboBox3->setCurrentIndex(ComboBox3->findText(kept, Qt::MatchFixedString));
}

void TSelect::SpeedButton2Click() {
    // Remembers each typed value in its own list, once per exact spelling. The text is copied
    // before addItem and put back afterwards, so changing the list can't alter what the user
    // typed.
    for (QComboBox* box : {ComboBox4, ComboBox5})
        if (!box->currentText().isEmpty() && box->findText(box->currentText()) < 0) {
            const QString text = box->currentText();
            box->addItem(text);
            box->setEditText(text);
        }
    SelectCondition::Request request;
    request.table = ComboBox2->currentText();
    request.column = ComboBox3->currentText();
    request.op = ComboBox1->currentText(); // empty without an operator: incomplete
    request.condition.a = ComboBox4->currentText();
    request.condition.b = ComboBox5->currentText();
    // Only the "ИЛИ" button is read. "И" is the checked default and stands for false.
    request.condition.either = RadioButton2->isChecked();
    request.clear = CheckBox1->isChecked();
    bool done = false;
    int marked = 0;
    {
        // The block ends the life of the GreedOnScreen object before a message box opens. Only the
        // Incomplete outcome leaves done false; the others go on to report the count.
        GreedOnScreen screen;
        done = SelectCondition::MarkByCondition(CurrentMain(), GreedGauges::instance(), request, 500,
                                                &marked) != SelectCondition::Outcome::Incomplete;
    }
    if (!done) {
        Prompt::error(QStringLiteral("Заполнены не все параметры"));
        accept();
        return;
    }
    // The count is reported before the stop is tested, so a run ended by the user also shows how
    // many parcels it had marked.
    Prompt::information(Summaries::MarkedParcels(marked));
    // A stop by the user leaves the window open.
    if (GreedGauges::instance().StopRequested())
        return;
    accept();
}
