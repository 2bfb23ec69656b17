#pragma once
#include "drawing/ContourOffsets.h"
#include "drawing/DoubleClick.h"
#include "drawing/EditorServices.h"
#include "drawing/ParcelRecords.h"
#include "drawing/PointGridCommands.h"

#include <QObject>

#include <functional>

class DatasetNavigator;
class QAction;
class QKeySequence;
class QMenu;
class QTabBar;
class QTableView;
class TDrawVlm;

// The right-hand panel of the drawing editor: the contour tabs
// TabControlPolygon, the navigator, the point grid DBGrid4 and the
// adjacency grid DBGridVector, with the menus "Участок" and "Координаты",
// the grids' popups and the tool buttons of the parcel's records. The work
// is ParcelRecords'; this binds it to the controls. It serves the window's
// steps of the drawing model: the contour tabs and the double click.
class ParcelPanel : public QObject, public EditorWindowSteps {
public:
    explicit ParcelPanel(TDrawVlm& window);

    // The contour tabs, with the panel's table shown or not.
    void FillContourTabs() override;
    void VlmImageDblClick() override;

    TDrawVlm& Window;
    ParcelRecords Records;
    PointGridCommands Grid{Records};
    DrawingDoubleClick DoubleClick;
    ContourCommands Contours;
    QWidget* PanelTable = nullptr;
    QTabBar* TabControlPolygon = nullptr;
    DatasetNavigator* DBNavigator = nullptr;
    QTableView* DBGrid4 = nullptr;
    QTableView* DBGridVector = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* pMenuPolygon = nullptr;
    QMenu* pMenuVector = nullptr;

    // The keys of DBGrid4's selected rows in their table order; with
    // currentAlone, the current row alone counts as selected.
    std::vector<int> SelectedPoints(bool currentAlone = false) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* command(const char* name, const QString& caption, std::function<void()> run, QMenu* menu,
                     const QKeySequence& key);
    void build();
    void buildMenus();
    void showTabs(const QStringList& tabs, int current);
    void bindNavigator(ParcelRecords::Focus focus);
    bool m_filling = false;
};
