/*
 * Builds a row of tool buttons that drive a dataset and keeps their enabled state in step with it.
 * A click goes through click(), which runs the matching dataset call under CommandGuard and then
 * recomputes the buttons. The dataset's own signals lead to the same recomputation, so moves made
 * elsewhere show here too.
 */
#include "platform/dataset/DatasetNavigatorUi.h"

#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"

#include <QHBoxLayout>
#include <QToolButton>

DatasetNavigator::DatasetNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct ButtonDef {
        const char* name;
        const char* text;
        const char* hint;
    };
    // The order must follow the Button enum: the loop index picks the entry, is the slot in
    // m_buttons and is cast to Button on a click, so entry 4 (nbEdit) runs Edit.
    static const ButtonDef defs[ButtonCount] = {
        {"nbFirst", "|◀", "Первая запись"},         {"nbPrior", "◀", "Предшествующая запись"},
        {"nbNext", "▶", "Следующая запись"},        {"nbLast", "▶|", "Последняя запись"},
        {"nbEdit", "✎", "Редактирование записи"},   {"nbPost", "✓", "Сохранить изменения"},
        {"nbCancel", "✗", "Отмена редактирования"}, {"nbRefresh", "↻", "Обновить данные"},
    };
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(defs[i].name));
        b->setText(QString::fromUtf8(defs[i].text));
        b->setToolTip(QString::fromUtf8(defs[i].hint));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    // With no dataset set yet, this disables every button.
    updateButtons();
}

void DatasetNavigator::setDataset(Dataset* dataset) {
    if (m_dataset == dataset)
        return;
    // The slots are lambdas, so the stored handles are what lets the old dataset's signals be
    // dropped; otherwise it would go on triggering updates here.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    if (dataset) {
        auto update = [this] { updateButtons(); };
        m_connections << connect(dataset, &Dataset::currentRowChanged, this, update)
                      << connect(dataset, &Dataset::stateChanged, this, update)
                      << connect(dataset, &Dataset::resetDone, this, update)
                      << connect(dataset, &Dataset::rowsInserted, this, update)
                      << connect(dataset, &Dataset::rowsRemoved, this, update);
    }
    updateButtons();
}

void DatasetNavigator::click(Button b) {
    Dataset* ds = m_dataset;
    if (!ds)
        return;
    CommandGuard::run([ds, b] {
        switch (b) {
        case First:
            ds->first();
            break;
        case Prior:
            ds->prior();
            break;
        case Next:
            ds->next();
            break;
        case Last:
            ds->last();
            break;
        case Edit:
            ds->edit();
            break;
        case Post:
            ds->post();
            break;
        case Cancel:
            ds->cancel();
            break;
        case Refresh:
            ds->refresh();
            break;
        case ButtonCount:
            break;
        }
    });
    // Recomputed even when the step emitted no signal.
    updateButtons();
}

void DatasetNavigator::updateButtons() {
    Dataset* ds = m_dataset;
    // The flags below build on this one: each is false without a dataset, and short-circuiting
    // then keeps ds from being dereferenced.
    const bool active = ds && ds->isActive();
    const bool editing =
        active && (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert);
    const bool rows = active && !ds->isEmpty();
    // Row 0 is only the first row held; earlier ones may still be unread.
    const bool notFirst = rows && (ds->currentRow() > 0 || !ds->holdsFromFirst());
    // On row 49 of 50 held, 50 < 50 fails, so canFetchAfter() decides.
    const bool notLast = rows && (ds->currentRow() + 1 < ds->bufferedCount() || ds->canFetchAfter());
    m_buttons[First]->setEnabled(notFirst);
    m_buttons[Prior]->setEnabled(notFirst);
    m_buttons[Next]->setEnabled(notLast);
    m_buttons[Last]->setEnabled(notLast);
    m_buttons[Edit]->setEnabled(rows && !editing && ds->canModify());
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(active && !editing);
}
