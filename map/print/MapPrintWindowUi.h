#pragma once
#include "map/print/MapPrintLayout.h"

#include <QDialog>
#include <QPoint>
#include <QPrinter>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;
class TiledMapReport;

// What the two map print windows share: the sheet layout on the screen with
// its zoom, paper, orientation and margin controls, the mouse tools and the
// report's printer. The drawing laid out and the scale are each window's own.
class MapPrintWindow : public QDialog {
public:
    explicit MapPrintWindow(QWidget* parent = nullptr);

    TiledMapReport& Report;
    MapPrintLayout Layout;
    // The printer the report prints on; its page layout gives the
    // unprintable margins.
    QPrinter Printer{QPrinter::HighResolution};

    // Controls by their names.
    QAction *SpeedButton4 = nullptr, *N10 = nullptr, *N9 = nullptr, *N3 = nullptr;
    QAction *ToolButton2 = nullptr, *ToolButton3 = nullptr;
    QAction *N16 = nullptr, *N17 = nullptr, *N19 = nullptr, *N20 = nullptr;
    QAction *TBZoom = nullptr, *TBMove = nullptr;
    QLineEdit *EditScale = nullptr, *EditScale2 = nullptr, *EditFormat = nullptr;
    QLineEdit *hEdit = nullptr, *vEdit = nullptr;
    QLineEdit *leftEdit = nullptr, *topEdit = nullptr, *rightEdit = nullptr, *bottomEdit = nullptr;
    QToolButton *tbPortrait = nullptr, *tbLandscape = nullptr;
    QToolButton *tbPageArrow = nullptr, *tbPageBorder = nullptr, *tbPageNumber = nullptr;
    QMenu *pMenuSelScale = nullptr, *PMenuScale = nullptr, *pMenuSelFormat = nullptr;
    QMenu* PrintMenu = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QScrollArea* PanelScroll = nullptr;
    QLabel* MapImage = nullptr;
    QLabel* StatusPanel1 = nullptr;

    // The report's page settings into the controls.
    virtual void ShowPageSettings();
    // The report's inputs, its grid and the layout on the screen.
    void DrawLayout();
    void FitZoom(int mode);
    // The whole sheet area is fitted again once the window has its shown
    // size, and on each resize until the user chooses a zoom.
    void FitWhenShown() { m_fitWhenShown = true; }
    void SetZoom(double zoom);
    // The zoom menu's item by its caption.
    void ZoomMenuClick(const QString& caption);
    // The paper menu's item: "A0" ... "A5"; "произвольный" does nothing.
    void FormatMenuClick(const QString& caption);
    // Enter in hEdit or vEdit: a custom paper of that width or length.
    void PaperEditEntered(bool width);
    // Enter in a margin edit.
    virtual void MarginEntered(QLineEdit* edit);
    void OrientationClick(int orientation);
    // The printer's set-up, then the refresh.
    void N16Click();
    // The page settings; here only the refresh.
    virtual void N17Click() { refresh(); }
    // The report's sheets in the report viewer, then the refresh.
    void N19Click();
    // The printer's dialog; when confirmed the sheets are printed. The
    // refresh follows in any case.
    void N20Click();
    // Runs a command as the user's: an error shows its message.
    static void guarded(const std::function<void()>& command);

protected:
    // The report's drawing, scale and options for a layout or a print.
    virtual void FillReport() = 0;
    // "1:500".
    virtual QString ScaleText() const = 0;
    // The scale menu's item: the index into the scale list and its denominator.
    virtual void ScaleMenuClick(int index, int denominator) = 0;
    // Tools: with TBPick down a drag moves the drawing.
    virtual void PickDrag(QPoint /*delta*/) {}
    virtual bool PickTool() const { return false; }

    void refresh();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Adds a checkable toggle button to the panel's toggle row.
    QToolButton* toggle(const char* name, const QString& text, bool down);
    QAction* action(const char* name, const QString& caption, const std::function<void()>& run,
                    const QKeySequence& key = {});

    QWidget* Panel = nullptr;
    class QHBoxLayout* ToggleRow = nullptr;
    class QToolBar* Tools = nullptr;
    class QActionGroup* ToolGroup = nullptr;

private:
    QPoint m_down;
    bool m_hasDown = false;
    bool m_pressed = false;
    bool m_fitWhenShown = false;
    void fitIfPending();
};
