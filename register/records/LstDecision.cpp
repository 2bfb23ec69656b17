/*
 * Supplies the decision list's commands on top of TListWindow. Create, edit and find open other
 * register windows by name, while deletion, sorting and quick find are passed to the Decisions
 * functions. The search position belongs to the TSeekDecision window, so find-next reaches into
 * that window instead of keeping a position here.
 */
#include "register/records/LstDecision.h"
#include "register/records/RegisterCards.h"
#include "register/records/RegisterWindowsUi.h"

#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "register/records/DecisionLogic.h"
#include "register/records/FSeekDecision.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TListDecision::TListDecision(QWidget* parent)
    : TListWindow(*Cards::picker(QStringLiteral("ListDecision")),
                  {QStringLiteral("Dec_Date"), QStringLiteral("Dec_Num"), QStringLiteral("Name"),
                   QStringLiteral("Blank_Num")},
                  parent) {
    setTitles({{"Dec_Date", "Дата"}, {"Dec_Num", "Номер"}, {"Name", "Наименование"}, {"Blank_Num", "Бланк"}});
    const QList<QToolButton*> sorts =
        addSortButtons({{"sbSortCode", "Сортировка по порядку", "PR_Decision"},
                        {"sbSortNumber", "Сортировка по индивидуальному коду", "SE_Decision_Date"},
                        {"sbSortName", "Сортировка по фамилии", "SE_Decision_Name"}},
                       Decisions::SortBy);
    // The buttons are taken by position, so these three indexes must follow the order of the list
    // above.
    sbSortCode = sorts[0];
    sbSortNumber = sorts[1];
    sbSortName = sorts[2];
    sbSortNumber->setChecked(true);
}

void TListDecision::createCommand() {
    RegisterWindows::exec(QStringLiteral("NewDecision"), QStringLiteral("New"));
}

void TListDecision::editCommand() {
    if (logic.hasRows())
        RegisterWindows::exec(QStringLiteral("NewDecision"), QStringLiteral("Edit"));
}

void TListDecision::deleteCommand() {
    Decisions::DeleteCommand(*logic.dataset());
}

void TListDecision::findCommand() {
    RegisterWindows::exec(QStringLiteral("SeekDecision"), QString());
}

void TListDecision::findNextCommand() {
    // Only a search window that already exists can continue; otherwise the command does nothing.
    if (auto* seek =
            qobject_cast<TSeekDecision*>(RegisterWindows::existing(QStringLiteral("SeekDecision")))) {
        seek->sbFindNext->setEnabled(seek->search.canFindNext());
        // Called directly and not through the button, so it runs even when the button is disabled
        // and then starts a new search.
        seek->sbFindNextClick();
    }
}

void TListDecision::doubleClick() {
    // When the list was opened for choosing, a double click picks the row instead of opening its
    // card.
    if (Hint() == QLatin1String("Select"))
        selectCommand();
    else
        editCommand();
}

bool TListDecision::typed(const QString& text) {
    // The text must hold at least one character, as at(0) does not allow an empty string.
    const QChar key = text.at(0);
    if (!Decisions::StartsQuickFind(key))
        return false;
    QString answer = text;
    if (!DirectoryWindows::AskLine(Decisions::QuickFindCaption(), answer))
        return true;
    // The key passed on is the one first pressed, even if the answer was rewritten in the
    // question.
    const QString message = Decisions::QuickFind(*logic.dataset(), key, answer);
    if (!message.isEmpty()) {
        QApplication::beep();
        Prompt::information(message);
    }
    return true;
}
