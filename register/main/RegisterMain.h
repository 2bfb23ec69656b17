#pragma once
#include "geometry/GeometryDb.h"
#include "register/MainRoutines.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class Dataset;
class QAction;
class TotalsCount;

// The land-parcel register TMain without its window: the parcel query with
// its sort and territorial filter, the rights applied at creation, the texts
// of the information panels and of the status bar, the enabling of the
// record commands, the row colours and the recalculation wrappers. The window
// (register/main/FMain.h) is one of these; logic code reaches it through
// MainData() as it reaches the main frame through StartData(), and works
// with the stand-in while there is no window. Logic of the other rooms
// reaches only its MainRoutines part, through CurrentMain().
class TMainData : public MainRoutines {
public:
    TMainData();
    virtual ~TMainData();
    TMainData(const TMainData&) = delete;
    TMainData& operator=(const TMainData&) = delete;

    // The sort buttons of the parcel list, one of them down.
    enum class SortButton { IKN, Address, Area, Code, Ok, Flag };

    // --- State kept by the window (and PanelsOn, EditSQL, NavigatorSource,
    //     PanelTexts of MainRoutines) ---
    // Temporary raster copies the drawing editor made; deleted at close.
    QStringList TempFiles;
    // The parcel query's text as shown on the query panel.
    QString MemoSQL;
    SortButton Sort = SortButton::IKN;
    // Heights and widths restored at creation.
    int UsersPanelHeight = 140;
    int RightPanelWidth = 512;
    // Set by the rights at creation.
    bool QueryPanelVisible = false;
    bool GridsEditable = false;
    // Status bar panels 0 to 3.
    QString StatusText[4];
    // The contour tabs' captions.
    QStringList PolygonTabs;
    // The land balance of the last recalculation that computed one; the
    // extent of the last note recalculated.
    std::optional<Geometry::BalanceTable> LandBalance;
    Geometry::Db::NoteExtent NoteExtent;

    // Menu items and toolbar buttons of the window by name ("tbRecordDel",
    // "nObjectDel"); the window registers them, the steps below enable them.
    void SetItem(const QString& name, QAction* action);
    QAction* Item(const QString& name) const;

    // --- Steps ---
    // Creation: settings of "VLM.INI", query text, settings load, status
    // texts, rights, then PanelsOn.
    void Create();
    // Rebuilds the parcel query from the filter, the state rule and the sort
    // button, shows and reopens it, back on the parcel that was current.
    void OpenObjectQuery() override;
    // Enter in the filter: the query, then the panels.
    void EditSQLEnter();
    // Runs the query panel's text as the parcel query (right 50). Only one
    // SELECT over Object is taken; another text is refused with a message
    // and the query stays as it was.
    void TableActive();
    // "Выбор кода КУАТУ": the code picked from the territorial lists becomes
    // the filter; a changed filter rebuilds the query and the panels.
    void SelectKsp();
    // The territory text of a territorial code for the cards and exports.
    static QString AddressFromKoatu(const QString& code);
    // Sort button pressed (also the one already down): the query anew.
    void SortClick(SortButton button);
    void RefreshParcelPanels() override;
    void EnableNavigator() override;
    void ShowTotals() override;
    // The totals counted without holding up the window: the status texts
    // change once the count is done, unless ShowTotals ran meanwhile.
    void ShowTotalsInBackground();
    // Waits for a count in the background and shows its totals now.
    void WaitForTotals();
    // Activation: totals (in the background), record buttons, panels.
    void Activate();
    // The window closes: every listed temporary file that exists goes.
    void DeleteTempFiles();
    // A grid is entered: the navigator follows its dataset; the parcel and
    // holder grids then enable the record buttons anew.
    void GridEnter(Dataset* dataset);
    // Whether the delete item of a pop-up menu is enabled when it opens
    // ("pMenuPoint" -> "nPointDel" counted in DM1.TbPoint); the item's name.
    bool PopupDeleteEnabled(const QString& menuName, QString* itemName = nullptr) const;
    static QStringList PopupMenusWithDelete();

    // The query texts for the current filter, rights and sort: the text as
    // shown (the filter written as a literal, apostrophes doubled), the text
    // run (the filter bound as :Koatuu) and its values.
    struct ParcelQuery {
        QString Shown;
        QString Run;
        QVariantHash Params;
    };
    ParcelQuery BuildParcelQuery() const;

    // Row colours; an invalid colour keeps the grid's default. They compare
    // with MainRoutines::Today().
    static QColor GreyText();
    static QColor ParcelRowColor(const QVariant& idState);
    static QColor HolderRowColor(const QVariant& dateFirst, const QVariant& dateLast);
    static QColor BuildingRowColor(const QVariant& idState, const QVariant& ownerDateLast);

    // --- Recalculations over Geometry::Db, each on the current row's key
    //     with the settings of the moment, then the datasets re-read ---
    void RecalcContours() override;
    void BuildObjectShape();
    void CalcLandBalance();
    void RecalcServitut() override;
    void RecalcLimitation() override;
    void RecalcAgroGroup() override;
    void RecalcPlanContour() override;
    void RecalcNote();
    void RecalcLeasePoly() override;
    void RenumberPoints(int kind);
    // The fixed-column point line with the settings of the moment (and
    // MainRoutines::RoundByPrecision); whether a segment touches a rectangle.
    static QString FormatPointLine(const QString& number, const QString& code, long double x, long double y,
                                   long double h);
    static bool SegmentCrossesRect(double x1, double y1, double x2, double y2, double xMin, double yMin,
                                   double xMax, double yMax);

protected:
    // The window shows the state anew (memo, panels, status, rights).
    virtual void StateChanged() {}
    // Whether the window is the active form; the stand-in has none.
    virtual bool IsActiveForm() const { return false; }
    // Whether the control of that name is where the user sees it (not on a
    // hidden tab): the panels' refresh fills only those; the stand-in shows
    // them all.
    virtual bool PanelShown(const char* control) const {
        (void)control;
        return true;
    }
    // Moves the datasets to the remembered parcel and holder.
    void RestorePosition(int parcel, int holder);

private:
    void ApplyRights();
    void RefreshAfterRecalc();
    void SetTotals(int holders, int parcels);
    QHash<QString, QPointer<QAction>> m_items;
    std::unique_ptr<TotalsCount> m_totals;
    quint64 m_totalsGeneration = 0;
};

// The register window once created, else a stand-in without a window.
TMainData& MainData();
void SetMainData(TMainData* main);
