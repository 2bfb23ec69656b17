#pragma once
// The calculation table in the drawing editor's window: the station and
// target boxes, the grid StringGrid1 with its popup PopupMenu2, the tool
// button NEdit with the construction tools, and the table's and the
// computations' menu items.
#include "drawing/EditorServices.h"

#include <QKeySequence>
#include <QObject>

#include <array>
#include <functional>

class CalcGridModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class TDrawVlm;

// The plan contour, soil group and point cards on a record of TDM1, in the
// register's windows.
class RecordCards final : public NewRowCards {
public:
    bool Opens(Card card) const override;
    void Open(Card card, int key, const QString& Hint) override;
};

class CalcTablePanel : public QObject {
public:
    explicit CalcTablePanel(TDrawVlm& window);

    TDrawVlm& Window;
    QWidget* Panel = nullptr;
    QTableView* StringGrid1 = nullptr;
    CalcGridModel* Model = nullptr;
    std::array<QLineEdit*, 12> Edits{};
    QMenu* PopupMenu2 = nullptr;
    QMenu* PMenuTbEdit = nullptr;
    QAction* NEdit = nullptr;
    QLabel* Label27 = nullptr;
    QLabel* Label28 = nullptr;
    // The editor's cards, where no other part of the window opens them.
    RecordCards Cards;

    // The controls from the table's state.
    void Refresh();

private:
    QAction* command(const char* name, const QString& caption, std::function<void()> run,
                     QMenu* menu = nullptr, const QKeySequence& key = {});
    void buildPanel();
    void buildTools();
    void buildMenus();
};
