#pragma once
#include "common/LaterLink.h"
#include "data/ModuleHost.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAction;
class QWidget;

// How the main frame reaches the modules and windows built above it. Each
// piece is empty until its module connects it (at its creation, or in app/
// at start-up); until then the frame's command that needs it does nothing.

// The windows of the "Окна" menu.
enum class RegisterWindowKind {
    Main,
    Order,
    Certificat,
    Building,
    TechDoc,
    Gosakt,
    Lease,
    BookReg,
    RegCard,
    Plotvue,
    Count
};

// What the main frame asks of the land-parcel register TMain besides being
// a window: the register's window factory returns a widget that also derives
// from this.
class ParcelRegisterLink {
public:
    virtual ~ParcelRegisterLink() = default;
    // Runs the register's window item of that name ("wOrder", "wGosAkt", ...),
    // which moves that register's query to the current parcel's document.
    virtual void ClickWindowItem(const QString& itemName) = 0;
    // Saved at shut-down under "Интерфейс".
    virtual int PanelUsersHeight() const = 0;
    virtual int PanelRightWidth() const = 0;
    virtual QString EditSQLText() const = 0;
};

// The same for the real-estate window TBuilding.
class BuildingWindowLink {
public:
    virtual ~BuildingWindowLink() = default;
    virtual int PanelUsersHeight() const = 0;
    virtual QString EditSQLText() const = 0;
};

namespace ShellLinks {
// Dataset names the main frame reads.
namespace Ds = ::LinkedDatasets;

void SetDataset(const QString& name, RecordLink* link); // null removes it
RecordLink* Dataset(const QString& name);

// Creates the window of that kind (an MDI child the frame adopts).
using WindowFactory = std::function<QWidget*()>;
void SetWindowFactory(RegisterWindowKind kind, WindowFactory factory);
WindowFactory GetWindowFactory(RegisterWindowKind kind);
// The link through which the frame creates windows of that kind, for the
// items that open them.
const LaterLinkBase& WindowLink(RegisterWindowKind kind);

// The main frame's menu items and toolbar buttons by name ("wOrder",
// "tbOrder"), for the register that enables them by the login's rights;
// null while there is no main frame.
void SetMainFrameItems(std::function<QAction*(const QString&)> lookup);
QAction* MainFrameItem(const QString& name);

// The parcel query moved: the frame's panel shows the parcel's address and
// cadastral number. The working data module calls this after every scroll.
void SetParcelMovedListener(std::function<void()> listener);
void ParcelMoved();

// Services of later modules that the shell's commands call.
struct Services {
    // "Обновление баз данных" (connection module).
    LaterLink<void()> ReopenRegistryData{"ReopenRegistryData"};
    // Number formats of the working data module after the settings are saved.
    LaterLink<void()> ApplyNumberFormats{"ApplyNumberFormats"};
    // The one-line input dialog: caption and text in, text out; true when it answers "Ok".
    LaterLink<bool(const QString& caption, QString& text)> AskLine{"AskLine"};
    // The general registry inquiry of the buildings module for a cadastral number.
    LaterLink<void(const QString& cadastralNumber)> OpenRegistryInquiry{"OpenRegistryInquiry"};
    LaterLink<void()> CloseRegistryInquiry{"CloseRegistryInquiry"};
    // Runs a report template with the merge base refilled.
    LaterLink<void(const QString& templateFile)> RunReportTemplate{"RunReportTemplate"};
    // Shows the settings window modally (installed by the settings window).
    LaterLink<void()> ShowSettings{"ShowSettings"};
    // Names of the local database aliases for the settings window's list.
    LaterLink<QStringList()> StandardAliases{"StandardAliases"};
    // The register's "Экспорт" item of the exchange file (exchange module).
    LaterLink<void()> ExportToIn4{"ExportToIn4"};
    // The register's "Импорт" item of the exchange file (exchange module).
    LaterLink<void()> ImportFromIn4{"ImportFromIn4"};
};
Services& services();

// Forgets everything connected (end of a run, tests).
void Reset();
} // namespace ShellLinks
