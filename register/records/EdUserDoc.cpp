/*
 * Builds the right-document card and lets the user attach a file and open it. The record's
 * AttachDoc column holds the file's path as text, so attaching stores a path and viewing reads it
 * back from the record.
 */
#include "register/records/EdUserDoc.h"
#include "register/records/RegisterCards.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/records/DetailCardsLogic.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TNewUserDoc::TNewUserDoc(QWidget* parent) : TDetailCard(*Cards::card(QStringLiteral("NewUserDoc")), parent) {
    addParcelPanel(true);
    addCombo(QStringLiteral("Наименование документа"), QStringLiteral("Name"), DetailCards::DocumentNames(),
             250);
    addCombo(QStringLiteral("Вид права"), QStringLiteral("Right"),
             {QStringLiteral("власність"), QStringLiteral("користування")});
    // The third value is passed to addEdit as the size; 0 marks the columns that are given none
    // here. Captions are Cyrillic and need fromUtf8 below, while the column names are plain ASCII.
    const std::tuple<const char*, const char*, int> edits[] = {
        {"Дата", "DocDate", 0},
        {"Номер", "DocNumber", 0},
        {"Часть", "Part", 10},
        {"Дата регистрации", "RegDate", 0},
        {"Регистрационный номер", "RegNumber", 0},
        {"Дата возникновения права", "DateFirst", 0},
        {"Дата прекращения права", "DateLast", 0},
        {"Дополнительные данные", "Note", 250},
    };
    for (const auto& [label, column, size] : edits)
        addEdit(QString::fromUtf8(label), QString::fromLatin1(column), size);
    QLineEdit* attach = addEdit(QStringLiteral("Документ"), QStringLiteral("AttachDoc"), 250);
    // addEdit has already placed the edit in a row of its own. That row is taken off the form so
    // the same edit can share a new row with its two buttons and still be tied to AttachDoc.
    CardUi::takeRow(m_form, attach);
    SpeedButton3 = CardUi::button(this, "SpeedButton3", QStringLiteral("Присоединить документ"));
    SpeedButton4 = CardUi::button(this, "SpeedButton4", QStringLiteral("Просмотр документа"));
    auto* row = new QHBoxLayout;
    row->addWidget(attach, 1);
    row->addWidget(SpeedButton3);
    row->addWidget(SpeedButton4);
    m_form->addRow(QStringLiteral("Документ"), row);
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton3Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton4Click(); }); });
}

void TNewUserDoc::SpeedButton3Click() {
    QString path;
    // If no file is chosen, the stored path is left alone.
    if (chooseFile(this, path))
        store(QStringLiteral("AttachDoc"), path);
}

void TNewUserDoc::SpeedButton4Click() {
    // A path just typed by hand must reach the record first, since the next line reads the record
    // and not the edit.
    commitTyping();
    DetailCards::OpenAttached(logic.dataset()->fieldByName(QStringLiteral("AttachDoc")).AsString());
}
