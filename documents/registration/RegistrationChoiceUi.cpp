#include "documents/registration/RegistrationChoiceUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

#include <QComboBox>

RegistrationChoiceBinder::RegistrationChoiceBinder(QComboBox* combo, Dataset* dataset,
                                                   const QString& fieldName, const QStringList& items)
    : DatasetFieldBinder(combo, dataset, fieldName) {
    combo->setEditable(false);
    combo->addItems(items);
    connect(combo, &QComboBox::activated, this, [this](int index) {
        if (m_loading || index < 0)
            return;
        m_dirty = true;
        const bool ok = beginChange() && CommandGuard::run([this, index]() {
                            if (DatasetField* f = field())
                                f->setAsInteger(index);
                        });
        m_dirty = false;
        if (!ok)
            reload();
    });
    load();
}

QComboBox* RegistrationChoiceBinder::combo() const {
    return static_cast<QComboBox*>(m_widget.data());
}

void RegistrationChoiceBinder::load() {
    QComboBox* c = combo();
    if (!c)
        return;
    m_loading = true;
    const DatasetField* f = field();
    int index = -1;
    if (f && !f->IsNull() && f->AsInteger() >= 0 && f->AsInteger() < c->count())
        index = f->AsInteger();
    c->setCurrentIndex(index);
    c->setEnabled(editable());
    m_loading = false;
}
