#pragma once
#include "map/parcelview/ParcelView.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class MapViewImage;

// The parcel view "Просмотр объектов": maximised and modal, a read-only
// picture of one kind of the current parcel's contours (or of the drawing
// editor's selection) at a chosen scale. What it does lives in its
// ParcelView; the window shows it and passes its mouse on.
class TMapView : public QDialog {
    Q_OBJECT
public:
    explicit TMapView(QWidget* parent = nullptr);
    ~TMapView() override;

    ParcelView logic;
    QString& Hint() { return logic.Hint; }

    // Reloads the objects of the hint and redraws (every activation, also
    // when a report opened from here closes).
    void Activate();
    // Composes, saves and shows the picture and refreshes the status bar.
    void Redraw();
    void ShowStatus();

    // The register's print commands ("nReportOpen", "nReportCreate",
    // "nReportEdit"); app/ connects them.
    std::function<void(const QString& item)> RegisterCommand;

    QMenuBar* MainMenu = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction *N1 = nullptr, *N9 = nullptr, *N10 = nullptr, *N3 = nullptr;
    QAction *N7 = nullptr, *N12 = nullptr, *N11 = nullptr, *N5 = nullptr;
    QAction *cbLine = nullptr, *cbPoints = nullptr, *cbLength = nullptr, *cbNumPoints = nullptr,
            *cbNumObj = nullptr, *cbArea = nullptr, *cbPerimetr = nullptr;
    QAction *TBZoom = nullptr, *TBMove = nullptr, *tbCurrent = nullptr;
    QLineEdit* EditScale = nullptr;
    QToolButton* sbScale = nullptr;
    QMenu* PMenuScale = nullptr;
    MapViewImage* MapImage = nullptr;
    QLabel* StatusPanels[7] = {};

    // The scale box's Enter: a denominator above 0 sets the scale.
    void EditScaleReturn();
    // "Рисунка на чистом листе": the picture on a blank sheet.
    void N5Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setReportSize();
    void runRegister(const QString& item);
    void updateCursor();
    // Whether the view is still where the last fit put it.
    bool showsFit() const;

    // The objects of this showing are loaded: a resize before that (the
    // picture control is laid out as the window appears) has nothing to
    // fit yet and must leave a pending fit to the loading.
    bool m_loaded = false;
    // Scale and centre of the last fit.
    double m_fitScale = 0, m_fitE = 0, m_fitN = 0;
};

// The one view of the program, made on first use and kept; "Objects" shows
// the drawing editor's selection of editor.
namespace MapViewWindow {
TMapView* Instance();
// RefitPending, the hint, then modally.
void Show(const QString& hint, const DrawingDocument* editor = nullptr);
// Connects the register's views and the drawing editor's "Objects"; Reset
// drops them and destroys the window.
void Install();
void Reset();
} // namespace MapViewWindow
