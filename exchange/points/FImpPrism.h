#pragma once
#include "common/LaterLink.h"
#include "exchange/gis/ArcViewPolygons.h"
#include "exchange/points/PointPane.h"
#include "exchange/points/PointSave.h"

#include <QDialog>
#include <QHash>

class GreedGauges;
class QAction;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QToolButton;
class QTreeView;
class TFileDialog;

// The point-file import window: a pane of point lines filled from a file,
// from the current parcel or by another window, then saved into one of the
// parcel's point tables. Made once and kept; the pane and the options live
// in a PointPane between showings.
class TImpPrism : public QDialog {
    Q_OBJECT
public:
    explicit TImpPrism(QWidget* parent = nullptr);
    ~TImpPrism() override;

    PointPane Pane;

    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    // Menu items and tool buttons by their names.
    QAction* Item(const QString& name) const { return m_items.value(name); }
    QToolButton* Button(const QString& name) const { return m_buttons.value(name); }

    static TFileDialog& OpenDialog1();
    // The folder the file list shows.
    void ShowFolder(const QString& path);

    // Mode 1 reads the file list's selected file, any other the open
    // dialog's.
    void ReadPointFile(int mode);
    void N28Click();
    void N30Click();
    void N29Click();
    void N39Click();
    void N11Click();
    void N10Click();
    void N31Click();
    void N27Click();
    void Save(PointSave::Target target);
    // "Участки из Инвент-Град": parcels, plan contours or soil groups from
    // the pane's In4 text.
    void Dos1Click();
    // "Участки из формата Art": parcels from the pane's ART records.
    void AutoCad1Click();
    // "Участки из ArcView", "Внутрихозяйственный план из ArcView",
    // "Почвенную характеристику из ArcView": the pane's polygons stored
    void ArcViewClick(ArcViewPolygons::Target target);
    // "ArcView из формата Pts" and "Файл Sdr для электронного тахеометра из
    // формата PTS": the pane's lines converted, shown and offered for saving.
    void ArcViewPts1Click();
    void PTSSdr1Click();
    static TFileDialog& SaveDialog1();
    // Runs a command that stores the pane: its progress on ProgressBar1, Esc
    // asking it to stop; the window closes when store returns true.
    void RunStoring(const std::function<bool(GreedGauges&)>& store);

    // The pane to and from the controls.
    void PaneFromControls();
    void ControlsFromPane();

    // Made on first use and kept.
    static TImpPrism* instance();
    // "Pts, Txt, Dbf, ..." of the register and the point grids: the window
    // modally.
    static void mImportPointClick();
    // A point line appended to the pane without showing the window; and the
    // lines appended, then the window shown.
    static void AddLine(const QString& line);
    static void ShowWithLines(const QStringList& lines);
    // Destroys the kept window (the program's end, tests).
    static void Reset();

    // The point-to-circle window in its mode "Memo1"; the geodesy connects it.
    static LaterLink<void(const QString& mode)> PutToRound;

    // Esc during a save stops it; otherwise it closes the window.
    void reject() override;

private:
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const std::function<void()>& run);
    void addButton(QWidget* bar, const char* name, const QString& hint, const char* icon, const char* item);
    void fromFile(const QString& path);
    void appendFrom(PointPane::Source source);
    void setDropped(int dropped);
    // The converted lines in the pane, then offered for saving; header: the
    // lines before the first point's, for the saved summary.
    void ShowConverted(const QStringList& lines, int header, const QString& ext, const QString& filter);

    QHash<QString, QAction*> m_items;
    QHash<QString, QToolButton*> m_buttons;
    QFileSystemModel* m_folders = nullptr;
    QString m_folder;
    GreedGauges* m_running = nullptr;
};

extern TImpPrism* ImpPrism;
