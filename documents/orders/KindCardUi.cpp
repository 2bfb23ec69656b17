/*
 * Gives a card an editable box of kinds, filled from a directory table, and saves the typed kind
 * together with the row through Orders::SaveWithKind.
 */
#include "documents/orders/KindCardUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"

#include <QComboBox>
#include <QFormLayout>

// The kind description is kept by reference, so it must outlive the window; VisitKind() and
// DocumentKind() return statics.
KindCardWindow::KindCardWindow(const Cards::CardSpec& spec, const Orders::KindCard& kind, const char* boxName,
                               QWidget* parent)
    : TCardWindow(spec, parent), m_kind(kind) {
    KindBox = new QComboBox(this);
    KindBox->setObjectName(QString::fromLatin1(boxName));
    KindBox->setEditable(true);
    KindBox->setInsertPolicy(QComboBox::NoInsert);
}

void KindCardWindow::addKindBox(const QString& label) {
    m_form->addRow(label, KindBox);
}

void KindCardWindow::refresh() {
    Dataset* ds = logic.dataset();
    KindBox->clear();
    KindBox->addItems(Orders::KindNames(m_kind.table));
    // Set last, because filling an empty box selects its first item.
    KindBox->setEditText(Orders::KindName(m_kind.table, ds->fieldByName(m_kind.keyColumn).Value()));
}

void KindCardWindow::save() {
    commitTyping();
    Dataset* ds = logic.dataset();
    // Read before saving, since posting ends the insert state.
    const bool inserted = ds->state() == Dataset::State::Insert;
    const QString refusal = Orders::SaveWithKind(*ds, m_kind, KindBox->currentText());
    if (!refusal.isEmpty()) {
        Prompt::error(refusal);
        return;
    }
    if (inserted) {
        // The key is read before closing, then used to find the new row again after the reopen.
        const int key = ds->fieldByName(QStringLiteral("ID_") + logic.spec().table).AsInteger();
        ds->close();
        ds->open();
        ds->locate(QStringLiteral("ID_") + logic.spec().table, key);
    }
    logic.Hint = Forms::kOk;
    QDialog::accept();
}
