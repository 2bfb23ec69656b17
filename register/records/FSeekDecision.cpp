/*
 * Lets the user look for a decision by one of three keys and continue from the last hit. A radio
 * button and an edit box form a pair, and eventFilter keeps the checked option on the box being
 * used. Pressing Enter in a box or clicking sbFind leads to sbFindClick, which hands the option
 * and the text to search. The dialog holds no search position itself: sbFindNext is enabled from
 * search.canFindNext() after a search and when the window is shown.
 */
#include "register/records/FSeekDecision.h"

#include "platform/dialogs/CommandGuard.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TSeekDecision::TSeekDecision(QWidget* parent) : QDialog(parent), search(this) {
    setObjectName(QStringLiteral("SeekDecision"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto* form = new QFormLayout;
    const auto row = [&](QRadioButton*& option, const char* optionName, const char* caption, QLineEdit*& edit,
                         const char* editName) {
        option = new QRadioButton(QString::fromUtf8(caption), this);
        option->setObjectName(QString::fromLatin1(optionName));
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        // Focus and key events of the box pass through eventFilter first, which ties the box to
        // its option.
        edit->installEventFilter(this);
        form->addRow(option, edit);
    };
    row(rbNumber, "rbNumber", "Номер решения", EditNumber, "EditNumber");
    row(rbName, "rbName", "Наименование", EditName, "EditName");
    row(rbBlank, "rbBlank", "Серия и номер бланка", EditBlank, "EditBlank");
    rbNumber->setChecked(true);
    sbFind = new QPushButton(QStringLiteral("&Найти"), this);
    sbFind->setObjectName(QStringLiteral("sbFind"));
    sbFindNext = new QPushButton(QStringLiteral("&Найти далее"), this);
    sbFindNext->setObjectName(QStringLiteral("sbFindNext"));
    sbFindNext->setEnabled(false);
    sbCancel = new QPushButton(QStringLiteral("&Отменить"), this);
    sbCancel->setObjectName(QStringLiteral("sbCancel"));
    // Push buttons in a QDialog are auto-default, so Enter could press one by itself. With that
    // off, Enter in a box is left to eventFilter.
    for (QPushButton* b : {sbFind, sbFindNext, sbCancel})
        b->setAutoDefault(false);
    connect(sbFind, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { sbFindClick(); }); });
    connect(sbFindNext, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbFindNextClick(); }); });
    connect(sbCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbFind);
    buttons->addWidget(sbFindNext);
    buttons->addWidget(sbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TSeekDecision::sbFindClick() {
    // Switched off before the search, so an exception from it leaves no way to continue an old
    // search.
    sbFindNext->setEnabled(false);
    const int option = rbName->isChecked()    ? Decisions::Search::Name
                       : rbBlank->isChecked() ? Decisions::Search::Blank
                                              : Decisions::Search::Number;
    // The option doubles as the index, so the boxes must stand in the order of the Search values:
    // Number, Name, Blank.
    QLineEdit* edits[] = {EditNumber, EditName, EditBlank};
    search.search(option, edits[option]->text());
    sbFindNext->setEnabled(search.canFindNext());
}

void TSeekDecision::sbFindNextClick() {
    // TListDecision calls this directly, without the button, so the state is tested again; with
    // nothing to continue, a new search starts.
    if (!search.canFindNext()) {
        sbFindClick();
        return;
    }
    search.findNext();
}

void TSeekDecision::showEvent(QShowEvent* event) {
    sbFindNext->setEnabled(search.canFindNext());
    QDialog::showEvent(event);
}

bool TSeekDecision::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* edits[] = {EditNumber, EditName, EditBlank};
    QRadioButton* options[] = {rbNumber, rbName, rbBlank};
    for (int i = 0; i < 3; ++i) {
        if (watched != edits[i])
            continue;
        if (event->type() == QEvent::FocusIn)
            options[i]->setChecked(true);
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                options[i]->setChecked(true);
                sbFind->click();
                // The key is consumed here, so QDialog does not act on it a second time. The same
                // holds for Escape below.
                return true;
            }
            if (k == Qt::Key_Escape) {
                sbCancel->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
