/*
 * Puts an event filter on a combo box that catches the clicks and keys that open its list. If the
 * directory is empty at that moment, the notice appears and the event is swallowed, so the list
 * stays closed.
 */
#include "data/ClassifierListUi.h"

#include "data/Classifiers.h"
#include "platform/dataset/Dataset.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

class EmptyClassifierFilter : public QObject {
public:
    EmptyClassifierFilter(QComboBox* box, Dataset* list, QString caption, QString table)
        : QObject(box), m_list(list), m_caption(std::move(caption)), m_table(std::move(table)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event is tested first, so other events never raise the notice.
        if (opensList(event) && Classifiers::WarnIfEmpty(m_list, m_caption, m_table))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    static bool opensList(QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool alt = key->modifiers() & Qt::AltModifier;
            // Plain arrow keys are let through; only with Alt do they open the list.
            return key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space ||
                   (alt && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up));
        }
        default:
            return false;
        }
    }

    // Turns null when the dataset is destroyed, and WarnIfEmpty counts null as empty.
    QPointer<Dataset> m_list;
    QString m_caption, m_table;
};

} // namespace

void WatchEmptyClassifier(QComboBox* box, Dataset* list, const QString& caption, const QString& table) {
    // The box is the filter's parent and deletes it.
    box->installEventFilter(new EmptyClassifierFilter(box, list, caption, table));
}
