/*
 * Builds the window that lists decisions and lets one be picked, found, edited or deleted. The
 * constructor renames the columns and adds a row of sort buttons. Cards and the search window are
 * opened by name through RegisterWindows, while sorting, deleting and quick find are left to
 * Decisions, which works on the same dataset the list shows.
 */
#include "register/LstDecision.h"

#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "register/DecisionLogic.h"
#include "register/FSeekDecision.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TListDecision::TListDecision(QWidget* parent)
    : TListWindow(*Cards::picker(QStringLiteral("ListDecision")),
                  {QStringLiteral("Dec_Date"), QStringLiteral("Dec_Num"), QStringLiteral("Name"),
                   QStringLiteral("Blank_Num")},
                  parent) {
    Dataset* ds = logic.dataset();
    const std::pair<const char*, const char*> titles[] = {
        {"Dec_Date", "Дата"}, {"Dec_Num", "Номер"}, {"Name", "Наименование"}, {"Blank_Num", "Бланк"}};
    // A title whose field is not in the dataset is skipped, so a changed query does not stop the
    // window from opening.
    for (const auto& t : titles)
        if (DatasetField* f = ds->findField(QString::fromLatin1(t.first)))
            f->setDisplayLabel(QString::fromUtf8(t.second));
    auto* sorts = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    // Captures by reference, which is sound because the lambda is called only inside the
    // constructor; the click handler outlives it and therefore takes its own copy of the index
    // name.
    const auto sort = [&](const char* name, const char* hint, const char* index) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(hint));
        b->setCheckable(true);
        // The group makes the checkable buttons exclusive, so checking one releases the other two.
        group->addButton(b);
        sorts->addWidget(b);
        const QString indexName = QString::fromLatin1(index);
        connect(b, &QToolButton::clicked, this, [this, indexName] {
            CommandGuard::run([this, indexName] { Decisions::SortBy(*logic.dataset(), indexName); });
        });
        return b;
    };
    sbSortCode = sort("sbSortCode", "Сортировка по порядку", "PR_Decision");
    sbSortNumber = sort("sbSortNumber", "Сортировка по индивидуальному коду", "SE_Decision_Date");
    sbSortName = sort("sbSortName", "Сортировка по фамилии", "SE_Decision_Name");
    sorts->addStretch();
    // Marks the button without sorting: setChecked does not emit clicked, so SortBy is not run
    // here.
    sbSortNumber->setChecked(true);
    m_layout->insertLayout(1, sorts);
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

// Repeats the search only in a search window that already exists; without one the command does
// nothing and opens nothing.
void TListDecision::findNextCommand() {
    if (auto* seek =
            qobject_cast<TSeekDecision*>(RegisterWindows::existing(QStringLiteral("SeekDecision")))) {
        // The button is brought up to date first, since the click handler is called directly and
        // not through the button.
        seek->sbFindNext->setEnabled(seek->search.canFindNext());
        seek->sbFindNextClick();
    }
}

// The Hint value "Select" means the window was opened to choose a row; with another value a double
// click edits it.
void TListDecision::doubleClick() {
    if (Hint() == QLatin1String("Select"))
        selectCommand();
    else
        editCommand();
}

// Returns true when the key was used up here, which includes a cancelled question; false leaves it
// to the caller. The text must hold at least one character.
bool TListDecision::typed(const QString& text) {
    const QChar key = text.at(0);
    if (!Decisions::StartsQuickFind(key))
        return false;
    // The question starts with the text already typed, so the first key is not lost.
    QString answer = text;
    if (!DirectoryWindows::AskLine(Decisions::QuickFindCaption(), answer))
        return true;
    const QString message = Decisions::QuickFind(*logic.dataset(), key, answer);
    // An empty message means there is nothing to report.
    if (!message.isEmpty()) {
        QApplication::beep();
        Prompt::information(message);
    }
    return true;
}
