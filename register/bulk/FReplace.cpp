/*
 * Lets the user pick a table, a column and either a value to assign or a text to find and replace,
 * and passes the choice to ReplaceValues::Run. Picking a table refills the column list, and
 * picking the mode switches between the two input panels. FormShow prepares the lists both at
 * construction and on each show, without disturbing choices already made. The dialog checks
 * nothing itself: an incomplete request is recognised by Run and reported here afterwards.
 */
#include "register/bulk/FReplace.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "register/Summaries.h"
#include "register/bulk/ReplaceValues.h"
#include "register/bulk/SelectCondition.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Adds the text to the box's drop-down list when it is not there yet.
void RememberValue(QComboBox* box) {
    // The editable boxes use NoInsert, so Qt adds no typed text by itself and their lists grow
    // only through this function. Texts that differ in case count as different entries.
    const QString t = box->currentText();
    if (!t.isEmpty() && box->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        box->addItem(t);
        box->setCurrentText(t);
    }
}

// The column list of the chosen table, keeping the chosen column when the
// new list has it.
void FillColumns(QComboBox* tables, QComboBox* columns) {
    // Read before clear(), which would wipe it.
    const QString keep = columns->currentText();
    columns->clear();
    DbConnection* c = DbConnection::main();
    if (tables->currentText().isEmpty() || !c || !c->isOpen())
        return;
    columns->addItems(SelectCondition::ColumnNames(*c, tables->currentText()));
    // Filling an empty box makes Qt select the first entry. If the former column is missing from
    // the new list, findText gives -1 and the box is left without a choice, so no column is picked
    // by accident.
    columns->setCurrentIndex(columns->findText(keep, Qt::MatchExactly));
}
} // namespace

TReplace::TReplace(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Replace"));
    setWindowTitle(u"Присвоение и замена значений полей"_s);
    auto combo = [this](QComboBox*& box, const char* name, bool editable) {
        box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(editable);
        if (editable)
            box->setInsertPolicy(QComboBox::NoInsert);
    };
    combo(ComboBox2, "ComboBox2", false);
    combo(ComboBox3, "ComboBox3", false);
    combo(ComboBox1, "ComboBox1", false);
    combo(ComboBox4, "ComboBox4", true);
    combo(ComboBox5, "ComboBox5", true);
    combo(ComboBox6, "ComboBox6", true);
    ComboBox1->addItems({u"присвоить"_s, u"заменить"_s});
    ComboBox1->setCurrentIndex(-1);
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* find = new QFormLayout(Panel4);
    find->addRow(u"Найти"_s, ComboBox4);
    find->addRow(u"Заменить"_s, ComboBox5);
    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* assign = new QFormLayout(Panel5);
    assign->addRow(u"Значение"_s, ComboBox6);
    SpeedButton2 = new QPushButton(u"Присвоить"_s, this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QPushButton(u"Отменить"_s, this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));

    auto* form = new QFormLayout;
    form->addRow(u"База данных"_s, ComboBox2);
    form->addRow(u"Поле"_s, ComboBox3);
    form->addRow(u"Параметр"_s, ComboBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Panel4);
    layout->addWidget(Panel5);
    layout->addLayout(buttons);

    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] { FillColumns(ComboBox2, ComboBox3); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    // Also when the window is run without being shown.
    FormShow();
}

void TReplace::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Runs again each time the window is shown, so each step acts only on what is still unset: the
// mode is chosen if there is none, and the tables are listed if the list is empty.
void TReplace::FormShow() {
    if (ComboBox1->currentIndex() < 0)
        ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
    if (ComboBox2->count() == 0) {
        // Without the blocker, adding the first table would select it and set off FillColumns. The
        // index is then put back to -1 so that the user has to choose a table.
        const QSignalBlocker block(ComboBox2);
        ComboBox2->addItems(SelectCondition::TableNames());
        ComboBox2->setCurrentIndex(-1);
    }
}

void TReplace::ComboBox1Change() {
    Panel4->setVisible(ComboBox1->currentText() == u"заменить"_s);
    Panel5->setVisible(ComboBox1->currentText() == u"присвоить"_s);
}

void TReplace::SpeedButton2Click() {
    if (!Main)
        return;
    ReplaceValues::Request r;
    r.table = ComboBox2->currentText();
    r.column = ComboBox3->currentText();
    r.mode = ComboBox1->currentText();
    // Only the fields of the chosen mode are filled; the others stay empty in the request, even if
    // the hidden panel still holds text.
    if (r.mode == u"заменить"_s) {
        RememberValue(ComboBox4);
        RememberValue(ComboBox5);
        r.find = ComboBox4->currentText();
        r.replacement = ComboBox5->currentText();
    } else {
        RememberValue(ComboBox6);
        r.value = ComboBox6->currentText();
    }
    ReplaceValues::Outcome outcome;
    int changed = 0;
    {
        GreedOnScreen screen;
        outcome = ReplaceValues::Run(*Main, GreedGauges::instance(), r, 500, &changed);
    }
    // The dialog closes after this message, but a window kept by keptWindow still has its entries
    // at the next call.
    if (outcome == ReplaceValues::Outcome::Incomplete) {
        Prompt::error(u"Заполнены не все параметры"_s);
        accept();
        return;
    }
    if (outcome == ReplaceValues::Outcome::Done || outcome == ReplaceValues::Outcome::Stopped)
        Summaries::TellChanged(changed);
    // After Stopped or NoRight the dialog stays open.
    if (outcome == ReplaceValues::Outcome::Done)
        accept();
}
