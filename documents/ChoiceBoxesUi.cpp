/*
 * Ties drop-down lists to columns of a record in both directions. add builds a list and turns the
 * user's choice into a write to the column; refresh goes the other way and selects the item whose
 * value the column holds. Item and value are paired by position, so items and values must have the
 * same order. Both directions ask m_dataset for the record each time they run.
 */
#include "documents/ChoiceBoxesUi.h"

#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

#include <QComboBox>

ChoiceBoxes::ChoiceBoxes(QWidget* owner, std::function<Dataset*()> dataset)
    : QObject(owner), m_owner(owner), m_dataset(std::move(dataset)) {}

QComboBox* ChoiceBoxes::add(const char* name, const char* column, const QStringList& items,
                            const QList<QVariant>& values, std::function<void()> changed) {
    auto* box = new QComboBox(m_owner);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    const QString col = QString::fromLatin1(column);
    m_choices << Choice{box, col, values};
    // activated comes from the user's choice alone, so the setCurrentIndex in refresh does not
    // write back to the record.
    connect(box, &QComboBox::activated, this, [this, col, values, changed](int index) {
        CommandGuard::run([&] {
            Dataset* ds = m_dataset();
            if (!Forms::editing(*ds))
                ds->edit();
            ds->fieldByName(col).setValue(values.value(index));
            if (changed)
                changed();
        });
    });
    return box;
}

void ChoiceBoxes::refresh() {
    Dataset* ds = m_dataset();
    for (const Choice& c : std::as_const(m_choices)) {
        const QVariant v = ds->fieldByName(c.column).Value();
        int index = -1;
        // With values 1, 2, 5 and a column holding 5 the index becomes 2; a null column skips the
        // loop and leaves -1, which shows no item.
        for (int i = 0; i < c.values.size() && !v.isNull(); ++i) {
            const QVariant& want = c.values[i];
            if (want.typeId() == QMetaType::Bool ? v.toBool() == want.toBool() : v.toInt() == want.toInt())
                index = i;
        }
        c.box->setCurrentIndex(index);
    }
}
