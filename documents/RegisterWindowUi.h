#pragma once
#include "documents/RegisterBase.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class DatasetNavigator;
class Dataset;
class QAction;
class QBoxLayout;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QMenuBar;
class QKeyEvent;
class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace Documents {
// The one-line prompt with the caption and the typed character; on "Ok"
// find runs on the answer, and its message, when it gives one, follows a beep.
void AskAndFind(const QString& caption, const QString& typed,
                const std::function<QString(const QString&)>& find);
// The parcel and holder chosen in the parcel-and-holder picker, preset to a
// territorial code; false unless it answered "Ok".
struct ParcelHolder {
    int object = 0, user = 0;
    QString ikn, address, nameUser;
};
bool PickParcelHolder(const QString& kuatu, ParcelHolder& pick);
// The read-only names of a territorial code above a card's fields: oblast,
// raion, council, settlement (edNameObl, edNameRay, edNameAdvice, edNamePlace).
struct TerritoryNames {
    QLineEdit *edNameObl = nullptr, *edNameRay = nullptr, *edNameAdvice = nullptr, *edNamePlace = nullptr;
    void show(const Territory& names) const;
};
// The four rows in a form of their own under the layout's items.
TerritoryNames AddTerritoryNames(QWidget* owner, QBoxLayout* into);
// The four rows as the next rows of a card's form.
TerritoryNames AddTerritoryNames(QWidget* owner, QFormLayout* form);
// A list picker ("ListPeople", "ListDecision") shown in "Select", first
// positioned on the key when it is above 0; true when it answered "Ok".
bool PickRow(Dataset* list, const QString& keyField, const QVariant& key, const QString& listName);
} // namespace Documents

// The frame of a documents register window (an MDI child): its toolbar, the
// navigator over the dataset of the grid that last got the focus, a row of
// sort buttons and the grids. A character typed into a grid reaches
// typed(); the create, edit and delete commands act on the followed grid.
class DocumentRegisterWindow : public QWidget {
    Q_OBJECT
public:
    DocumentRegisterWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    DatasetNavigator* Navigator;
    // The sort buttons by objectName, in order.
    QList<QToolButton*> sortButtons;

    // The grid the navigator and the commands follow.
    QTableView* followedGrid() const { return m_followed; }

protected:
    // A toolbar command running inside the command guard.
    QAction* command(const char* name, const QString& hint, std::function<void()> run);
    // A grid over the dataset with the columns and their titles; followed
    // when it gets the focus.
    QTableView* addGrid(const char* name, Dataset* dataset, const QStringList& columns,
                        const QStringList& titles);
    // The sort buttons of the table; the one named pressed goes down first.
    // A click runs sort with the button's name.
    void addSortButtons(const QList<Documents::SortOrder>& sorts, const QString& pressed,
                        std::function<void(const QString&)> sort);
    // A popup item that first makes the grid followed, then runs the command.
    QAction* addGridItem(QMenu* menu, const QString& text, QTableView* grid, std::function<void()> run);
    // The menu "Окна": the register windows' items, each clicking the main
    // frame's item of its name (the window's own item does nothing), then
    // the arrangements of the windows. Returns the register windows' items.
    QList<QAction*> addWindowsMenu(QMenuBar* bar, const char* ownItem);
    // The items take the enabled state of the main frame's items.
    static void mirrorFrameItems(const QList<QAction*>& items);
    // A character typed into a grid; true when the window took it.
    virtual bool typed(QTableView*, const QString&) { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void follow(QTableView* grid);

    QVBoxLayout* m_layout;
    QHBoxLayout* m_sortRow;

private:
    QTableView* m_followed = nullptr;
    QList<QTableView*> m_grids;
};
