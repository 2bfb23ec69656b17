#pragma once
#include <QPointer>
#include <QWidget>

class Dataset;
class QToolButton;

// The record navigator (DBNavigator): buttons for the first, prior, next and
// last record, edit, post, cancel and refresh of the dataset it points at,
// each enabled as the dataset's position and state allow. Pointing it at
// another dataset (a grid entered) rebinds it.
class DatasetNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Edit, Post, Cancel, Refresh, ButtonCount };

    explicit DatasetNavigator(QWidget* parent = nullptr);
    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    QToolButton* button(Button b) const { return m_buttons[b]; }
    // Runs a button's step as a click does (the error shown, the state kept).
    void click(Button b);

private:
    void updateButtons();

    QPointer<Dataset> m_dataset;
    QToolButton* m_buttons[ButtonCount] = {};
    QList<QMetaObject::Connection> m_connections;
};
