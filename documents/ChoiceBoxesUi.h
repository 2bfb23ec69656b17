#pragma once
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>

class Dataset;
class QComboBox;
class QWidget;

// A card's choices of fixed values (a kind, a unit, yes or no) shown as
// drop-down lists: each item stands for one value of the column.
class ChoiceBoxes : public QObject {
public:
    // dataset: the card's record, found when a choice is made.
    ChoiceBoxes(QWidget* owner, std::function<Dataset*()> dataset);
    // A list of the items for the values of the column; choosing one puts
    // the record in edit and writes its value, then runs changed.
    QComboBox* add(const char* name, const char* column, const QStringList& items,
                   const QList<QVariant>& values, std::function<void()> changed = {});
    // Every list shows its column's value (none for a value it does not list).
    void refresh();

private:
    struct Choice {
        QComboBox* box;
        QString column;
        QList<QVariant> values;
    };
    QWidget* m_owner;
    std::function<Dataset*()> m_dataset;
    QList<Choice> m_choices;
};
