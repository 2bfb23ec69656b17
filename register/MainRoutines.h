#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

class Dataset;

// What the logic of the register's rooms reaches of the register window:
// the panels switch, the territorial filter, the navigator's dataset, the
// texts of the information panels, and the routines that show the parcel
// list, its totals and panels anew or recalculate the current parcel.
// TMainData (register/main/RegisterMain.h) is the whole window state without
// the window; code that needs only these routines includes this header.
class MainRoutines {
public:
    MainRoutines() = default;
    virtual ~MainRoutines() = default;
    MainRoutines(const MainRoutines&) = delete;
    MainRoutines& operator=(const MainRoutines&) = delete;

    // The information panels are refreshed only while this is set; false
    // until creation has finished, cleared by the batch marking loops.
    bool PanelsOn = false;
    // The territorial filter ("Код КУАТУ"): a prefix of the cadastral number.
    QString EditSQL;
    // Where the record navigator points (DM1.QbObject at start).
    Dataset* NavigatorSource = nullptr;
    // Texts of the information panels by control name; a name absent after
    // a refresh keeps its text.
    QHash<QString, QString> PanelTexts;

    // Rebuilds the parcel query from the filter, the state rule and the sort
    // button, shows and reopens it, back on the parcel that was current.
    virtual void OpenObjectQuery() = 0;
    virtual void RefreshParcelPanels() = 0;
    // A refresh of the panels still waiting for the parcel list to settle
    // on a position runs now, so that the panels' texts are the current
    // parcel's; nothing when none waits.
    virtual void SettlePanels() {}
    virtual void EnableNavigator() = 0;
    virtual void ShowTotals() = 0;

    // Recalculations over Geometry::Db, each on the current row's key with
    // the settings of the moment, then the datasets re-read.
    virtual void RecalcContours() = 0;
    virtual void RecalcServitut() = 0;
    virtual void RecalcLimitation() = 0;
    virtual void RecalcAgroGroup() = 0;
    virtual void RecalcPlanContour() = 0;
    virtual void RecalcLeasePoly() = 0;

    // The day the row colours and the batches compare with.
    static QDate Today();
    // Tests set the day the colours compare with; an invalid date goes back
    // to the clock.
    static void SetToday(const QDate& day);
    // Precision-class rounding with the settings of the moment.
    static QVariant RoundByPrecision(const QVariant& value, int kind, int decimals, bool asText);
};

// The register window once created, else a stand-in without a window.
MainRoutines& CurrentMain();
