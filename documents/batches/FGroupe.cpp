/*
 * Asks for a series and a range of numbers and creates the cards of that range. The texts go to
 * CreateGroup as typed, which does the checking and gives the messages itself. While it runs, a
 * progress window shows how far it has come and lets the user stop it.
 */
#include "documents/batches/FGroupe.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "documents/batches/CardBatches.h"
#include "platform/dialogs/CommandGuard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TAddGroupeCards::TAddGroupeCards(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AddGroupeCards"));
    setWindowTitle(QStringLiteral("Создание группы карточек"));
    auto* form = new QFormLayout(this);
    const auto edit = [this, form](const char* name, const char* caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    Edit1 = edit("Edit1", "Серия карточки");
    Edit2 = edit("Edit2", "с номера");
    Edit3 = edit("Edit3", "по номер");
    SpeedButton1 = new QPushButton(QStringLiteral("Создать"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Отменить"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    // Without this, Enter pressed in one of the boxes would press a button of the dialog and could
    // start the run before the range is complete.
    for (QPushButton* b : {SpeedButton1, SpeedButton2})
        b->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(SpeedButton1);
    row->addWidget(SpeedButton2);
    form->addRow(row);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        CommandGuard::run([this] { SpeedButton1Click(); });
        // The dialog closes after the run, refused or not.
        accept();
    });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TAddGroupeCards::SpeedButton1Click() {
    GreedOnScreen screen;
    GreedGauges& g = GreedGauges::instance();
    g.Show();
    // Closes the progress window however the run ends, including a refused post that leaves
    // CreateGroup by an exception.
    CommandGuard::Cleanup close([&g] { g.Close(); });
    // Called before each number with the count already handled: 9 to 11 reports 0, 1 and 2 of 3.
    // Returning false ends the run before the next number, and the cards already created stay.
    CardBatches::CreateGroup(Edit1->text(), Edit2->text(), Edit3->text(), [&g](int done, int total) {
        g.SetMax(total);
        g.SetProgress(done);
        return !g.Stopped();
    });
}
