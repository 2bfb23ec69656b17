#pragma once
#include "shell/ReportRunner.h"
#include "shell/ShellLinks.h"
#include "shell/StartData.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class TFileDialog;
class TfrVlmLib;

// The main frame: the MDI window with the menu and toolbar from which the
// register windows are opened. It keeps the register windows following one
// another's current parcel and, on closing, saves the window state and the
// program's version. It holds the shared report engine and runs templates
// (TReportRunner: RunReportTemplate, SetReportVariable, frReport).
class TStart : public QMainWindow, public TStartData, public TReportRunner {
    Q_OBJECT
public:
    explicit TStart(QWidget* parent = nullptr);
    ~TStart() override;

    QMdiArea* mdiArea() const { return m_mdi; }

    // The open and save dialogs the import and export commands share
    // (shell/FileDialogUi.h); kept for the whole run.
    static TFileDialog& OpenDialog1();
    static TFileDialog& SaveDialog1();

    // The help contents page, with forward slashes only.
    QString HelpFile;

    // Menu "База"
    QMenu* mBase = nullptr;
    QAction* nQuit = nullptr;
    // Menu "Просмотр" (empty)
    QMenu* mView = nullptr;
    // Menu "Окна"
    QMenu* mWindows = nullptr;
    QAction* wOrder = nullptr;
    QAction* wCertificate = nullptr;
    QAction* wObject = nullptr;
    QAction* wBuilding = nullptr;
    QAction* wTechDoc = nullptr;
    QAction* wGosAkt = nullptr;
    QAction* wLease = nullptr;
    QAction* wBookReg = nullptr;
    QAction* wRegCard = nullptr;
    QAction* wMap = nullptr;
    QAction* N18 = nullptr; // cascade
    QAction* N19 = nullptr; // arrange icons
    QAction* N20 = nullptr; // tile vertically
    QAction* N9 = nullptr;  // tile horizontally
    // Menu "Помощь"
    QMenu* mHelp = nullptr;
    QAction* nHelp = nullptr;
    QAction* mInfo = nullptr;

    // Toolbar "Основная"
    QToolBar* ToolBar1 = nullptr;
    QAction* tbOpenSql = nullptr;
    QAction* tbSave = nullptr;
    QAction* tbOrder = nullptr;
    QAction* tbObject = nullptr;
    QAction* tbBuilding = nullptr;
    QAction* tbGosAkt = nullptr;
    QAction* tbRegCard = nullptr;
    QAction* tbMap = nullptr;
    QAction* tbGlobalSeek = nullptr;

    // The current parcel's address and cadastral number.
    QLabel* LabelAddress = nullptr;
    QLabel* LabelIKN = nullptr;

    void LoadSymbols();
    void SyncParcelWithActiveWindow();
    void RefreshParcelPanel();

    // The register window of that kind once created, else null.
    QWidget* RegisterWindow(RegisterWindowKind kind) const;
    // The kind of the active MDI child; Count when it is none of them.
    RegisterWindowKind ActiveKind() const;

    // First show: the land-parcel register, then the information window.
    void FormShow();
    // The closing sequence; false when the user keeps the program running.
    bool FormClose();

    void wObjectClick();
    void wOrderClick();
    void wCertificateClick();
    void wBuildingClick();
    void wTechDocClick();
    void wGosAktClick();
    void wLeaseClick();
    void wBookRegClick();
    void wRegCardClick();
    void wMapClick();
    void tbMapClick();
    void tbGlobalSeekClick();
    void tbSaveClick();
    void nHelpClick();
    void nQuitClick();
    void mInfoClick();
    void N18Click();
    void N19Click();
    void N20Click();
    void N9Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void markLinkedItems();
    void loadCursors();
    QAction* item(const QString& name) const;
    void openRegisterWindow(RegisterWindowKind kind, const QString& registerItem);
    QWidget* createWindow(RegisterWindowKind kind);
    void showWindow(QWidget* window);

    QMdiArea* m_mdi = nullptr;
    std::array<QPointer<QWidget>, size_t(RegisterWindowKind::Count)> m_windows;
    bool m_firstShowDone = false;
    QHash<QString, QAction*> m_items;
    std::shared_ptr<TfrVlmLib> m_vlmLib;
};

extern TStart* Start;
