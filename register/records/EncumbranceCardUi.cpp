/*
 * Provides the rows shared by the encumbrance cards and the code that fills their linked texts. A
 * derived card calls the add functions while it is being built, and supplies ShowLinkedNames,
 * which runs again when the term is changed. showEncumbrance reads the record once, updates the
 * shared widgets and returns the same info for the card's remaining texts.
 */
#include "register/records/EncumbranceCardUi.h"

#include "data/ClassifierListUi.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TEncumbranceRows::addKind(const QString& label, const QString& column, Dataset* directory,
                               const QString& key, QPushButton*& picker, const char* pickerName,
                               const QString& hint) {
    // The box is named after its column and registered in fields under that name, so two kinds on
    // one card need different columns.
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(column);
    bindLookupCombo(DBLookupComboBox1, logic.dataset(), column, directory, key, QStringLiteral("Name"));
    fields.insert(column, DBLookupComboBox1);
    // The button is handed back through the reference and is not connected here; the calling card
    // does that.
    picker = CardUi::button(this, pickerName, hint);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(DBLookupComboBox1, 1);
    kindRow->addWidget(picker);
    m_form->addRow(label, kindRow);
}

void TEncumbranceRows::pickKind(const QString& list, const QString& column, Dataset* directory,
                                const QString& key) {
    if (DirectoryWindows::exec(list, Forms::kSelect) != Forms::kOk)
        return;
    // The key is taken from the directory's current row, so the window must leave its cursor on
    // the chosen one.
    store(column, directory->fieldByName(key).Value());
}

void TEncumbranceRows::addTermAndDates(const QString& term, const QString& dateFirst,
                                       const QString& dateLast) {
    QButtonGroup* termin = addRadio(term, QStringLiteral("ID_TypeTermin"),
                                    {QStringLiteral("постоянный"), QStringLiteral("временный")}, {0, 1});
    // The signal comes from a user's click, not from a button being checked by code, so loading a
    // record does not trigger it. Clicking the term, stored as 0 for permanent and 1 for
    // temporary, redraws the end date.
    connect(termin, &QButtonGroup::idClicked, this,
            [this] { CommandGuard::run([this] { ShowLinkedNames(); }); });
    addEdit(dateFirst, QStringLiteral("DateFirst"));
    DateLastEdit = addEdit(dateLast, QStringLiteral("DateLast"));
    LabelDateLast = qobject_cast<QLabel*>(m_form->labelForField(DateLastEdit));
}

void TEncumbranceRows::addSubjectKind(std::function<void()> chosen) {
    DBLookupComboBox2 = new QComboBox(this);
    DBLookupComboBox2->setObjectName(QStringLiteral("ID_TypeUser"));
    bindLookupCombo(DBLookupComboBox2, logic.dataset(), QStringLiteral("ID_TypeUser"), DM2->TbTypeUser,
                    QStringLiteral("ID_TypeUser"), QStringLiteral("Name"));
    WatchEmptyClassifier(DBLookupComboBox2, DM2->TbTypeUser, QStringLiteral("Вид субъекта"),
                         QStringLiteral("TypeUser"));
    m_form->addRow(QStringLiteral("Вид субъекта"), DBLookupComboBox2);
    // activated reports a choice made by the user, so filling or rebinding the box does not run
    // the callback.
    connect(DBLookupComboBox2, &QComboBox::activated, this,
            [chosen = std::move(chosen)] { CommandGuard::run(chosen); });
}

// Needs addTermAndDates to have run, and the derived card to have set EditDecision and EditUser,
// because these pointers start as null and are used without a check.
DetailCards::LiminationInfo TEncumbranceRows::showEncumbrance() {
    const DetailCards::LiminationInfo info = DetailCards::ShowLiminationInfo(*logic.dataset());
    // Hidden or shown, the stored end date stays.
    DateLastEdit->setVisible(info.endDateShown);
    // The caption is a separate widget and would stay on screen if just the edit were hidden.
    if (LabelDateLast)
        LabelDateLast->setVisible(info.endDateShown);
    EditDecision->setText(info.decision);
    EditUser->setText(info.holder);
    return info;
}
