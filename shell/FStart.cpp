/*
 * Builds the main frame: menus, toolbars, a panel naming the current parcel, and an MDI area whose
 * register windows are created on first request and then kept. Opening a register window first
 * moves the shared parcel dataset to the parcel of the window being left, then lets the parcel
 * register click the matching item, and shows the window last. Other modules are reached through
 * ShellLinks (datasets, window factories, services), where a missing entry mostly means that
 * nothing happens. The constructor hands out callbacks into the frame, and the destructor
 * withdraws several of them. Closing asks first, settles pending edits, and then stores positions
 * for the next start.
 */
#include "shell/FStart.h"
#include "shell/ReportTemplates.h"

#include "common/ScreenCursors.h"
#include "common/VlmFunctions.h"
#include "platform/VlmError.h"
#include "platform/dataset/PendingEditsUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "platform/report/ReportPreviewUi.h"
#include "platform/system/AppPaths.h"
#include "platform/system/IniFile.h"
#include "shell/FInfo.h"
#include "shell/Help.h"
#include "shell/MdiMenuMergeUi.h"
#include "shell/MenuStatusTipsUi.h"
#include "shell/ProgramEnd.h"
#include "shell/Settings.h"
#include "shell/frVlmLib.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindowStateChangeEvent>

// The constructor does not set this pointer. The destructor clears it, but only while it still
// points at the frame being destroyed.
TStart* Start = nullptr;

namespace {
// The template of the registers' general inquiry.
const QString kInquiryTemplate = QStringLiteral("Общий запрос информации из реестра.frf");
} // namespace

namespace {
// FormClose writes its settings values under this one name, so they stay together in the settings
// file.
const QString kInterface = QStringLiteral("Интерфейс");
// Set on a frame's window while it is minimised: it was maximised before.
const char* const kMaximizedBefore = "vlmMaximizedBefore";

// The file in the program folder when it is there, else the shipped one;
// the program folder's path when neither exists.
QString locateIn(const QString& folder, const QString& relative) {
    const QString own = AppPaths::join(folder, relative);
    if (QFileInfo::exists(own))
        return own;
    const QString shipped = AppPaths::join(AppPaths::resourceFolder(), relative);
    return QFileInfo::exists(shipped) ? shipped : own;
}

// SyncParcelWithActiveWindow tries the key first and falls back on the cadastral text. An empty
// textSet means that the window offers no text, so the parcel is found by key or not at all.
struct SyncRow {
    RegisterWindowKind kind;
    QString list;    // the window's dataset that must have records
    QString textSet; // cadastral text
    QString textField;
    QString keySet; // parcel key
    QString keyField;
};

// Where the parcel of the active register window's current record is read.
const QList<SyncRow>& syncTable() {
    namespace D = ShellLinks::Ds;
    using K = RegisterWindowKind;
    // Several windows keep the parcel key in a separate link dataset, so list and keySet may
    // differ: the order list is QbOrder, but its key is read from TbOrderLnk. The map has no row,
    // so leaving it does not move the parcel. The Main row reads QbObject itself, so the key
    // always equals the current one and no move follows.
    static const QList<SyncRow> rows = {
        {K::Order, D::QbOrder, D::QbOrder, QStringLiteral("ID_IKN"), D::TbOrderLnk,
         QStringLiteral("ID_Code")},
        {K::Certificat, D::TbCertUser, QString(), QString(), D::TbCertUser, QStringLiteral("ID_Object")},
        {K::Main, D::QbObject, QString(), QString(), D::QbObject, QStringLiteral("ID_Object")},
        {K::Building, D::QbBuilding, D::QbBuilding, QStringLiteral("ID_IKN"), D::QbBuilding,
         QStringLiteral("ID_Object")},
        {K::TechDoc, D::QbTechDoc, D::QbTechDoc, QStringLiteral("ID_Kuatu"), D::TbTechDocLnk,
         QStringLiteral("ID_Object")},
        {K::Gosakt, D::QbGosAkt, D::QbGosAkt, QStringLiteral("ID_Kuatu"), D::TbGosAktLnk,
         QStringLiteral("ID_Object")},
        {K::Lease, D::QbLease, D::QbLease, QStringLiteral("ID_Kuatu"), D::TbLeasePoly,
         QStringLiteral("ID_Object")},
        {K::BookReg, D::TbBookRec, D::TbBookRec, QStringLiteral("ID_Kuatu"), D::TbBookLnk,
         QStringLiteral("ID_Object")},
        {K::RegCard, D::QbRegCard, D::QbRegCard, QStringLiteral("IKN"), D::TbRegCardLnk,
         QStringLiteral("ID_Object")},
    };
    // The list is static: it is built on the first call and the same reference is returned
    // afterwards.
    return rows;
}

// An empty name, an unknown dataset and a closed one all give null, so callers need a single test
// before reading fields. An open set may still be empty; callers that care check IsEmpty
// themselves.
RecordLink* openSet(const QString& name) {
    RecordLink* r = name.isEmpty() ? nullptr : ShellLinks::Dataset(name);
    return r && r->IsOpen() ? r : nullptr;
}

// Toolbar pictures, drawn so that the program needs no picture files.
QIcon drawnIcon(const QString& name) {
    // A picture file named after the action, such as icons/tbSave.png, takes precedence over the
    // drawing below.
    const QString file = AppPaths::locate(QStringLiteral("icons/") + name + QStringLiteral(".png"));
    if (QFileInfo::exists(file))
        return QIcon(file);
    // The drawing coordinates below assume this 24 by 24 canvas, which matches the icon size set
    // in buildToolBar.
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x30, 0x30);
    g.setPen(QPen(ink, 1.2));
    if (name == QLatin1String("tbOpenSql")) { // database
        g.setBrush(QColor(0xF0, 0xD0, 0x70));
        g.drawRect(QRectF(5, 6, 14, 12));
        g.drawEllipse(QRectF(5, 3, 14, 6));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 degrees and spanning 180 draws the lower half of the ellipse, which
        // reads as the rim of a disk.
        g.drawArc(QRectF(5, 9, 14, 6), 180 * 16, 180 * 16);
        g.drawArc(QRectF(5, 15, 14, 6), 180 * 16, 180 * 16);
    } else if (name == QLatin1String("tbSave")) { // refresh
        g.setPen(QPen(QColor(0x20, 0x80, 0x30), 2.2));
        // The arc runs from 30 to 310 degrees and leaves an 80 degree gap on the right; the
        // triangle below sits at its 30 degree end as the arrow head.
        g.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
        g.setBrush(QColor(0x20, 0x80, 0x30));
        // Without this the arrow head would get the arc's 2.2 wide outline and look swollen.
        g.setPen(Qt::NoPen);
        g.drawPolygon(QPolygonF({QPointF(15, 2), QPointF(21, 7), QPointF(14, 9)}));
    } else if (name == QLatin1String("tbOrder")) { // clipboard
        g.setBrush(QColor(0xD8, 0xB0, 0x80));
        g.drawRoundedRect(QRectF(4, 3, 16, 19), 2, 2);
        g.setBrush(Qt::white);
        g.drawRect(QRectF(7, 7, 10, 12));
        g.drawLine(QPointF(9, 10), QPointF(15, 10));
        g.drawLine(QPointF(9, 13), QPointF(15, 13));
        g.drawLine(QPointF(9, 16), QPointF(13, 16));
        g.setBrush(QColor(0x80, 0x80, 0x80));
        g.drawRect(QRectF(9, 2, 6, 3));
    } else if (name == QLatin1String("tbObject")) { // parcel
        g.setBrush(QColor(0xA8, 0xD0, 0x70));
        g.drawPolygon(
            QPolygonF({QPointF(3, 8), QPointF(14, 3), QPointF(21, 10), QPointF(17, 21), QPointF(5, 18)}));
        g.setBrush(Qt::red);
        // These are the corners of the polygon above; when its shape changes, both lists must
        // change together.
        for (const QPointF& v :
             {QPointF(3, 8), QPointF(14, 3), QPointF(21, 10), QPointF(17, 21), QPointF(5, 18)})
            g.drawEllipse(v, 1.4, 1.4);
    } else if (name == QLatin1String("tbBuilding")) { // house
        g.setBrush(QColor(0xE8, 0xC8, 0xA0));
        g.drawRect(QRectF(5, 11, 14, 10));
        g.setBrush(QColor(0xB0, 0x40, 0x30));
        g.drawPolygon(QPolygonF({QPointF(3, 12), QPointF(12, 3), QPointF(21, 12)}));
        g.setBrush(QColor(0x70, 0x90, 0xC0));
        g.drawRect(QRectF(10, 15, 4, 6));
    } else if (name == QLatin1String("tbGosAkt")) { // deed with a seal
        g.setBrush(QColor(0xF8, 0xF0, 0xD8));
        g.drawRect(QRectF(4, 2, 15, 20));
        g.drawLine(QPointF(7, 6), QPointF(16, 6));
        g.drawLine(QPointF(7, 9), QPointF(16, 9));
        g.drawLine(QPointF(7, 12), QPointF(12, 12));
        g.setBrush(QColor(0xC0, 0x20, 0x20));
        g.drawEllipse(QRectF(12, 13, 8, 8));
    } else if (name == QLatin1String("tbRegCard")) { // card
        g.setBrush(QColor(0xD0, 0xE0, 0xF8));
        g.drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
        g.setBrush(QColor(0x60, 0x80, 0xB0));
        g.drawRect(QRectF(4, 8, 6, 8));
        g.drawLine(QPointF(12, 9), QPointF(20, 9));
        g.drawLine(QPointF(12, 12), QPointF(20, 12));
        g.drawLine(QPointF(12, 15), QPointF(18, 15));
    } else if (name == QLatin1String("tbMap")) { // folded map
        g.setBrush(QColor(0xB8, 0xD8, 0xE8));
        g.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(8, 3), QPointF(16, 5), QPointF(22, 3),
                                 QPointF(22, 19), QPointF(16, 21), QPointF(8, 19), QPointF(2, 21)}));
        g.drawLine(QPointF(8, 3), QPointF(8, 19));
        g.drawLine(QPointF(16, 5), QPointF(16, 21));
        g.setPen(QPen(QColor(0x20, 0x80, 0x30), 1.5));
        g.drawLine(QPointF(4, 16), QPointF(11, 9));
        g.drawLine(QPointF(11, 9), QPointF(20, 13));
    } else if (name == QLatin1String("tbGlobalSeek")) { // magnifier over a list
        g.setBrush(Qt::white);
        g.drawRect(QRectF(3, 3, 13, 16));
        g.drawLine(QPointF(5, 7), QPointF(13, 7));
        g.drawLine(QPointF(5, 10), QPointF(13, 10));
        // The alpha of 200 lets the lines of the list show faintly through the lens.
        g.setBrush(QColor(0xC8, 0xE8, 0xF8, 200));
        g.setPen(QPen(ink, 1.8));
        g.drawEllipse(QRectF(10, 10, 8, 8));
        g.setPen(QPen(ink, 2.6));
        g.drawLine(QPointF(17, 17), QPointF(22, 22));
    }
    // A name that matches no branch yields a fully transparent icon, so a new button needs either
    // a picture file or a branch here.
    return QIcon(p);
}

// The register's item that moves a window's query to the current parcel.
QString registerItemOf(RegisterWindowKind kind) {
    // Kinds without such an item, Main and the map among them, give an empty string, which
    // openRegisterWindow takes as nothing to click.
    switch (kind) {
    case RegisterWindowKind::Order:
        return QStringLiteral("wOrder");
    case RegisterWindowKind::Certificat:
        return QStringLiteral("wCertificate");
    case RegisterWindowKind::Building:
        return QStringLiteral("wBuilding");
    case RegisterWindowKind::TechDoc:
        return QStringLiteral("wTechDoc");
    case RegisterWindowKind::Gosakt:
        return QStringLiteral("wGosAkt");
    case RegisterWindowKind::Lease:
        return QStringLiteral("wLease");
    case RegisterWindowKind::BookReg:
        return QStringLiteral("wBookReg");
    case RegisterWindowKind::RegCard:
        return QStringLiteral("wRegCard");
    default:
        return QString();
    }
}
} // namespace

TStart::TStart(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Start"));
    SetStartData(this);
    // Both paths start out as the same folder but serve different files: cursors and Object.Sql go
    // by StartPath, the symbols by WorkPath.
    StartPath = AppPaths::workFolder();
    WorkPath = StartPath;
    ComposingPicture = false;
    PrintMode = 0;
    setWindowTitle(QStringLiteral("Velmora v.") + VersionText + QLatin1Char(' ') + EditionText);

    HelpFile = Help::HelpFile();
    HelpFile.replace(QLatin1Char('\\'), QLatin1Char('/'));

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    // The order matters: markLinkedItems looks up actions that buildMenus and buildToolBar
    // register in m_items, and it uses tbSave and tbGlobalSeek directly. The menu groups below
    // need the menus to exist as well.
    buildMenus();
    buildToolBar();
    markLinkedItems();
    MdiMenuMerge::SetGroup(mBase, MdiMenuMerge::FileGroup);
    MdiMenuMerge::SetGroup(mView, MdiMenuMerge::CommandGroup);
    MdiMenuMerge::SetGroup(mWindows, MdiMenuMerge::WindowGroup);
    MdiMenuMerge::SetGroup(mHelp, MdiMenuMerge::FrameHelpGroup);
    new MdiMenuMerge(menuBar(), m_mdi);
    // Where the menus' status tips show, the reasons of disabled items too.
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    MenuStatusTips::Install();
    // Both callbacks capture this frame, so the destructor has to reset them before the frame is
    // gone.
    ShellLinks::SetMainFrameItems([this](const QString& name) { return item(name); });
    ShellLinks::SetParcelMovedListener([this] { RefreshParcelPanel(); });

    // The whole screen also where no window manager maximises the frame.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());

    loadCursors();
    LoadSymbols();
    // The labels were created in buildToolBar; they stay blank here unless the parcel dataset is
    // already open and has records.
    RefreshParcelPanel();

    // The report runner: every template is shown in the preview window.
    SetReportRunner(this);
    // The preview belongs to the window that printed (the drawing editor,
    // the map), so that this window, not the main frame, is in front again
    // when it closes.
    SetShowReport([this](ReportEngine& engine) {
        // The active window is asked for when a report is shown, not when the callback is set.
        // With no active window the frame itself becomes the owner.
        QWidget* opener = QApplication::activeWindow();
        ReportPreview::show(engine, opener ? opener : this);
    });
    // The library is kept in a member so that the destructor can unregister the very same object.
    m_vlmLib = std::make_shared<TfrVlmLib>();
    ReportFunctionLibrary::registerLibrary(m_vlmLib);
    // This fills the service slot that tbGlobalSeekClick, or any other user of the services, calls
    // to run a template.
    ShellLinks::services().RunReportTemplate = [this](const QString& file) { RunReportTemplate(file, true); };
}

TStart::~TStart() {
    // These hooks refer to the frame or to its library. If they stayed set, a later call would
    // reach a destroyed object.
    ShellLinks::services().RunReportTemplate = nullptr;
    ReportFunctionLibrary::unregisterLibrary(m_vlmLib.get());
    SetReportRunner(nullptr);
    ShellLinks::SetMainFrameItems(nullptr);
    ShellLinks::SetParcelMovedListener(nullptr);
    SetStartData(nullptr);
    if (Start == this)
        Start = nullptr;
}

// The frame's own items: register windows have items of the same names.
QAction* TStart::item(const QString& name) const {
    // Returns null for a name that neither buildMenus nor buildToolBar has registered.
    return m_items.value(name, nullptr);
}

void TStart::buildMenus() {
    // Adds an item and enters it in m_items under its object name, which is how item() finds it
    // later. Without a handler nothing is connected. With one, the command runs inside
    // CommandGuard::run, so handlers need no guard of their own.
    auto act = [this](QMenu* menu, const QString& name, const QString& text,
                      void (TStart::*handler)() = nullptr) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        m_items.insert(name, a);
        if (handler)
            connect(a, &QAction::triggered, this,
                    [this, handler] { CommandGuard::run([&] { (this->*handler)(); }); });
        return a;
    };

    mBase = menuBar()->addMenu(QStringLiteral("База"));
    mBase->setObjectName(QStringLiteral("mBase"));
    // The frame's own file items carry no command (the register is opened
    // at start-up): shown disabled, so that nothing pretends to work.
    act(mBase, QStringLiteral("nNew"), QStringLiteral("Создать"))->setEnabled(false);
    act(mBase, QStringLiteral("nOpen"), QStringLiteral("Открыть"))->setEnabled(false);
    QMenu* reopen = mBase->addMenu(QStringLiteral("Повторно открыть"));
    reopen->setObjectName(QStringLiteral("nReopen"));
    act(reopen, QStringLiteral("nReopenVlm"), QStringLiteral("VLM"))->setEnabled(false);
    // Disabling the submenu itself keeps it from opening onto its single disabled entry.
    reopen->setEnabled(false);
    act(mBase, QStringLiteral("nSave"), QStringLiteral("Сохранить"))->setEnabled(false);
    act(mBase, QStringLiteral("nClose"), QStringLiteral("Закрыть"))->setEnabled(false);
    mBase->addSeparator();
    nQuit = act(mBase, QStringLiteral("nQuit"), QStringLiteral("Выход"), &TStart::nQuitClick);

    mView = menuBar()->addMenu(QStringLiteral("Просмотр"));
    mView->setObjectName(QStringLiteral("mView"));

    mWindows = menuBar()->addMenu(QStringLiteral("Окна"));
    mWindows->setObjectName(QStringLiteral("mWindows"));
    // The item names from wOrder to wRegCard, except wObject, are also the ones registerItemOf
    // passes to the register's ClickWindowItem. Renaming one here does not rename its counterpart
    // there.
    wOrder = act(mWindows, QStringLiteral("wOrder"), QStringLiteral("Заказы"), &TStart::wOrderClick);
    wCertificate = act(mWindows, QStringLiteral("wCertificate"), QStringLiteral("Сертификаты"),
                       &TStart::wCertificateClick);
    wObject =
        act(mWindows, QStringLiteral("wObject"), QStringLiteral("Земельные участки"), &TStart::wObjectClick);
    wBuilding =
        act(mWindows, QStringLiteral("wBuilding"), QStringLiteral("Недвижимость"), &TStart::wBuildingClick);
    wTechDoc = act(mWindows, QStringLiteral("wTechDoc"), QStringLiteral("Техническая документация"),
                   &TStart::wTechDocClick);
    wGosAkt = act(mWindows, QStringLiteral("wGosAkt"), QStringLiteral("Государственные акты"),
                  &TStart::wGosAktClick);
    wLease = act(mWindows, QStringLiteral("wLease"), QStringLiteral("Договора аренды"), &TStart::wLeaseClick);
    wBookReg = act(mWindows, QStringLiteral("wBookReg"), QStringLiteral("Книги регистрации"),
                   &TStart::wBookRegClick);
    wRegCard = act(mWindows, QStringLiteral("wRegCard"), QStringLiteral("Регистрационные карточки"),
                   &TStart::wRegCardClick);
    wMap = act(mWindows, QStringLiteral("wMap"), QStringLiteral("Карта"), &TStart::wMapClick);
    mWindows->addSeparator();
    N18 = act(mWindows, QStringLiteral("N18"), QStringLiteral("Каскад"), &TStart::N18Click);
    N19 = act(mWindows, QStringLiteral("N19"), QStringLiteral("Мозаика"), &TStart::N19Click);
    N20 = act(mWindows, QStringLiteral("N20"), QStringLiteral("Вертикально"), &TStart::N20Click);
    N9 = act(mWindows, QStringLiteral("N9"), QStringLiteral("Горизонтально"), &TStart::N9Click);

    mHelp = menuBar()->addMenu(QStringLiteral("Помощь"));
    mHelp->setObjectName(QStringLiteral("mHelp"));
    nHelp = act(mHelp, QStringLiteral("nHelp"), QStringLiteral("Помощь"), &TStart::nHelpClick);
    nHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // With application scope F1 works in whichever of the program's windows has the focus, not
    // just in the main frame.
    nHelp->setShortcutContext(Qt::ApplicationShortcut);
    mInfo = act(mHelp, QStringLiteral("mInfo"), QStringLiteral("О программе"), &TStart::mInfoClick);
}

// The items whose commands reach windows and services of later modules.
void TStart::markLinkedItems() {
    using Kind = RegisterWindowKind;
    // Each row ties a menu item and its toolbar twin to the link of one window kind, so both are
    // marked alike. A null second name means that the window has no toolbar button.
    const struct {
        const char* items[2];
        Kind kind;
    } windows[] = {
        {{"wObject", "tbObject"}, Kind::Main},
        {{"wOrder", "tbOrder"}, Kind::Order},
        {{"wCertificate", nullptr}, Kind::Certificat},
        {{"wBuilding", "tbBuilding"}, Kind::Building},
        {{"wTechDoc", nullptr}, Kind::TechDoc},
        {{"wGosAkt", "tbGosAkt"}, Kind::Gosakt},
        {{"wLease", nullptr}, Kind::Lease},
        {{"wBookReg", nullptr}, Kind::BookReg},
        {{"wRegCard", "tbRegCard"}, Kind::RegCard},
        {{"wMap", "tbMap"}, Kind::Plotvue},
    };
    for (const auto& w : windows)
        for (const char* name : w.items)
            if (name)
                LaterLinkBase::markItem(item(QString::fromLatin1(name)), {&ShellLinks::WindowLink(w.kind)});
    // The addresses of the service slots are passed, not their present values: the constructor
    // assigns RunReportTemplate only after this method has run.
    const ShellLinks::Services& s = ShellLinks::services();
    LaterLinkBase::markItem(tbSave, {&s.ReopenRegistryData});
    LaterLinkBase::markItem(
        tbGlobalSeek, {&s.AskLine, &s.OpenRegistryInquiry, &s.CloseRegistryInquiry, &s.RunReportTemplate});
}

void TStart::buildToolBar() {
    ToolBar1 = new QToolBar(QStringLiteral("Основная"), this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setAllowedAreas(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // The name does triple duty: it selects the picture, becomes the object name and is the key in
    // m_items. The widget gets the suffix "Button", so that searching by object name can tell it
    // from its action.
    auto button = [this](const QString& name, const QString& hint, void (TStart::*handler)()) {
        QAction* a = ToolBar1->addAction(drawnIcon(name), hint);
        a->setObjectName(name);
        m_items.insert(name, a);
        a->setToolTip(hint);
        if (QWidget* w = ToolBar1->widgetForAction(a))
            w->setObjectName(name + QStringLiteral("Button"));
        if (handler)
            connect(a, &QAction::triggered, this,
                    [this, handler] { CommandGuard::run([&] { (this->*handler)(); }); });
        return a;
    };
    // This button has no command of its own; MenuButtonPopup gives it an arrow that opens the
    // attached menu, which is created empty here.
    tbOpenSql = button(QStringLiteral("tbOpenSql"), QStringLiteral("База данных"), nullptr);
    tbOpenSql->setMenu(new QMenu(this));
    // widgetForAction returns a plain QWidget, hence the cast before the popup mode can be set.
    if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(tbOpenSql)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    tbSave = button(QStringLiteral("tbSave"), QStringLiteral("Обновление баз данных"), &TStart::tbSaveClick);
    ToolBar1->addSeparator();
    tbOrder = button(QStringLiteral("tbOrder"), QStringLiteral("Заказы"), &TStart::wOrderClick);
    tbObject = button(QStringLiteral("tbObject"), QStringLiteral("Земельные участки"), &TStart::wObjectClick);
    tbBuilding =
        button(QStringLiteral("tbBuilding"), QStringLiteral("Недвижимость"), &TStart::wBuildingClick);
    tbGosAkt =
        button(QStringLiteral("tbGosAkt"), QStringLiteral("Государственные акты"), &TStart::wGosAktClick);
    tbRegCard = button(QStringLiteral("tbRegCard"), QStringLiteral("Регистрационные карточки"),
                       &TStart::wRegCardClick);
    tbMap = button(QStringLiteral("tbMap"), QStringLiteral("Карта"), &TStart::tbMapClick);
    ToolBar1->addSeparator();
    tbGlobalSeek = button(QStringLiteral("tbGlobalSeek"),
                          QStringLiteral("Формирование общего запроса информации из реестров"),
                          &TStart::tbGlobalSeekClick);

    // The current parcel beside the toolbar.
    auto* panelBar = new QToolBar(QStringLiteral("Участок"), this);
    panelBar->setObjectName(QStringLiteral("ControlBar1"));
    panelBar->setMovable(false);
    auto* panel = new QWidget(panelBar);
    panel->setObjectName(QStringLiteral("PanelObject"));
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(8, 0, 8, 0);
    auto* a = new QLabel(QStringLiteral("Участок"), panel);
    LabelAddress = new QLabel(panel);
    LabelAddress->setObjectName(QStringLiteral("LabelAddress"));
    // The minimum widths keep the panel from collapsing and shifting when there is no parcel and
    // both texts are empty.
    LabelAddress->setMinimumWidth(220);
    LabelAddress->setFrameShape(QFrame::StyledPanel);
    auto* k = new QLabel(QStringLiteral("Кад.номер"), panel);
    LabelIKN = new QLabel(panel);
    LabelIKN->setObjectName(QStringLiteral("LabelIKN"));
    LabelIKN->setMinimumWidth(160);
    LabelIKN->setFrameShape(QFrame::StyledPanel);
    h->addWidget(a);
    h->addWidget(LabelAddress);
    h->addSpacing(8);
    h->addWidget(k);
    h->addWidget(LabelIKN);
    panelBar->addWidget(panel);
    addToolBar(Qt::TopToolBarArea, panelBar);
}

void TStart::loadCursors() {
    // Pairs a picture name with the number under which ScreenCursors keeps the cursor. For
    // example, "zoomin" is sought as cur/zoomin.png under StartPath and then in the resource
    // folder.
    static const struct {
        const char* file;
        int number;
    } cursors[] = {
        {"zoomin", ScreenCursors::ZoomIn},
        {"zoomout", ScreenCursors::ZoomOut},
        {"handmove", ScreenCursors::HandMove},
        {"pointsins", ScreenCursors::PointsIns},
        {"pick", ScreenCursors::Pick},
        {"rotate", ScreenCursors::Rotate},
        {"rotateleft", ScreenCursors::RotateLeft},
        {"rotatetop", ScreenCursors::RotateTop},
        {"polygon", ScreenCursors::Polygon},
        {"polygonline", ScreenCursors::PolygonLine},
        {"polygonedit", ScreenCursors::PolygonEdit},
        {"polygonmove", ScreenCursors::PolygonMove},
        {"pointnew", ScreenCursors::PointNew},
    };
    for (const auto& c : cursors)
        ScreenCursors::loadFile(c.number, locateIn(StartPath, QStringLiteral("cur/") + QLatin1String(c.file) +
                                                                  QStringLiteral(".png")));
}

void TStart::LoadSymbols() {
    // Unlike the cursors, the symbols are sought under WorkPath first, then in the resource
    // folder.
    VlmSymbols::Load(locateIn(WorkPath, QStringLiteral("Symbols.glb")), Symbols);
}

QWidget* TStart::RegisterWindow(RegisterWindowKind kind) const {
    // Null until createWindow has stored a window of this kind. The kind is used directly as an
    // index, so Count, which ActiveKind returns for no window, must not be passed.
    return m_windows[size_t(kind)];
}

RegisterWindowKind TStart::ActiveKind() const {
    // The current child, also while a modal window has the focus.
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    // Count serves as the answer for no register window. It matches no row of syncTable, so a
    // synchronisation then reads no key and no text.
    if (!sub)
        return RegisterWindowKind::Count;
    // A subwindow only wraps the register window, so the comparison is with its inner widget.
    // Slots of windows not created yet are null and are skipped.
    for (size_t i = 0; i < m_windows.size(); ++i)
        if (m_windows[i] && m_windows[i] == sub->widget())
            return RegisterWindowKind(i);
    return RegisterWindowKind::Count;
}

void TStart::SyncParcelWithActiveWindow() {
    // Zero and an empty text mean that nothing was found; they stay so when no row fits, or when
    // the window's list is closed or empty.
    qint64 key = 0;
    QString text;
    const RegisterWindowKind active = ActiveKind();
    for (const SyncRow& row : syncTable()) {
        if (row.kind != active)
            continue;
        RecordLink* list = openSet(row.list);
        if (!list || list->IsEmpty())
            break;
        // Text and key are read independently, so either one may be missing when its dataset is
        // closed.
        if (RecordLink* t = openSet(row.textSet))
            text = t->FieldValue(row.textField).toString();
        if (RecordLink* k = openSet(row.keySet))
            key = k->FieldValue(row.keyField).toLongLong();
        break;
    }
    RecordLink* parcel = openSet(ShellLinks::Ds::QbObject);
    // Without an open parcel dataset there is nothing to move, and the panel keeps what it showed.
    if (!parcel)
        return;
    const QString id = QStringLiteral("ID_Object");
    // The key is tried first. With the parcel on 12 and an order linked to 57, this locates
    // ID_Object 57. When the parcel is already on 57, no search is made.
    if (key != 0 && key != parcel->FieldValue(id).toLongLong())
        parcel->Locate(id, key);
    // Reached with effect when the key was absent or its search did not land on it. With key 0 and
    // the parcel on 12 the numbers differ, so the parcel is sought by its cadastral text, unless
    // the current one already bears that text. After a successful key search the numbers agree and
    // this step is skipped.
    if (parcel->FieldValue(id).toLongLong() != key && !text.isEmpty() &&
        text != parcel->FieldValue(QStringLiteral("IKN")).toString())
        parcel->Locate(QStringLiteral("IKN"), text);
    RefreshParcelPanel();
}

void TStart::RefreshParcelPanel() {
    RecordLink* parcel = openSet(ShellLinks::Ds::QbObject);
    // A closed or empty dataset blanks both labels, so no address of an earlier parcel is left
    // standing.
    const bool has = parcel && !parcel->IsEmpty();
    LabelAddress->setText(has ? parcel->FieldValue(QStringLiteral("Address")).toString() : QString());
    LabelIKN->setText(has ? parcel->FieldValue(QStringLiteral("IKN")).toString() : QString());
}

QWidget* TStart::createWindow(RegisterWindowKind kind) {
    const ShellLinks::WindowFactory factory = ShellLinks::GetWindowFactory(kind);
    if (!factory)
        return nullptr; // that window is not part of this build yet
    QWidget* w = factory();
    if (!w)
        return nullptr;
    // From here on RegisterWindow finds the window, so it is not created a second time.
    m_windows[size_t(kind)] = w;
    QMdiSubWindow* sub = m_mdi->addSubWindow(w);
    // A subwindow that the MDI area creates itself is deleted on closing by default. That would
    // leave a dangling pointer in m_windows.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // The filter is what turns closing into minimising and tracks the maximised state; a window
    // added without it would lack both.
    sub->installEventFilter(this);
    return w;
}

void TStart::showWindow(QWidget* window) {
    // A widget placed by createWindow has its subwindow as parent. Anything else is left alone.
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub)
        return;
    // A minimised window comes back as it was before: maximised, or at its
    // own size.
    if (sub->isMinimized() && sub->property(kMaximizedBefore).toBool())
        sub->showMaximized();
    else if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    // Showing the subwindow does not bring back an inner widget that was hidden explicitly, so the
    // widget is shown as well.
    window->show();
    m_mdi->setActiveSubWindow(sub);
}

// Register windows stay for the whole run: closing one only minimises it,
// once its record in edit is saved or dropped as the user says.
bool TStart::eventFilter(QObject* watched, QEvent* event) {
    // Minimised from maximised, a window notes it; shown again by any way
    // (its own restore button too) it forgets it.
    if (event->type() == QEvent::WindowStateChange)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
            // The mark is cleared on any change that leaves the window not minimised, so it never
            // outlives a restore.
            if (!sub->isMinimized())
                sub->setProperty(kMaximizedBefore, false);
            else if (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized)
                sub->setProperty(kMaximizedBefore, true);
        }
    if (event->type() == QEvent::Close) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
            // The event is both ignored and, by returning true, kept from the subwindow, whose own
            // closing code therefore never runs.
            event->ignore();
            // When the user cancels or the record cannot be settled, the window stays exactly as
            // it is.
            if (PendingEdits::settleWindow(sub->widget())) {
                // The state has to be noted before showMinimized, which changes it. showWindow
                // reads the note to choose between showMaximized and showNormal.
                sub->setProperty(kMaximizedBefore, sub->isMaximized());
                sub->showMinimized();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TStart::openRegisterWindow(RegisterWindowKind kind, const QString& registerItem) {
    QWidget* w = RegisterWindow(kind);
    // When the window is already the current child, nothing is synchronised or clicked, so its
    // query and current record stay put.
    if (w && ActiveKind() == kind)
        return;
    if (!w)
        w = createWindow(kind);
    // Still null when no factory is set for this kind or the factory gave nothing; the parcel is
    // then not moved either.
    if (!w)
        return;
    // This must precede showWindow, which makes the new window active: the parcel is to be taken
    // from the window the user is leaving. It must also precede the click below, since the
    // register item moves the query to the current parcel.
    SyncParcelWithActiveWindow();
    // If the parcel register has not been created, the cast of a null pointer gives null, the
    // click is skipped and the window is still shown.
    if (!registerItem.isEmpty())
        if (auto* reg = dynamic_cast<ParcelRegisterLink*>(RegisterWindow(RegisterWindowKind::Main)))
            reg->ClickWindowItem(registerItem);
    showWindow(w);
}

void TStart::wObjectClick() {
    // The register passes no item because it is itself the window that holds those items.
    openRegisterWindow(RegisterWindowKind::Main, QString());
}
void TStart::wOrderClick() {
    // This and the handlers below differ only in kind: each has its window's query moved to the
    // current parcel by the register item of the same kind.
    openRegisterWindow(RegisterWindowKind::Order, registerItemOf(RegisterWindowKind::Order));
}
void TStart::wCertificateClick() {
    openRegisterWindow(RegisterWindowKind::Certificat, registerItemOf(RegisterWindowKind::Certificat));
}
void TStart::wBuildingClick() {
    openRegisterWindow(RegisterWindowKind::Building, registerItemOf(RegisterWindowKind::Building));
}
void TStart::wTechDocClick() {
    openRegisterWindow(RegisterWindowKind::TechDoc, registerItemOf(RegisterWindowKind::TechDoc));
}
void TStart::wGosAktClick() {
    openRegisterWindow(RegisterWindowKind::Gosakt, registerItemOf(RegisterWindowKind::Gosakt));
}
void TStart::wLeaseClick() {
    openRegisterWindow(RegisterWindowKind::Lease, registerItemOf(RegisterWindowKind::Lease));
}
void TStart::wBookRegClick() {
    openRegisterWindow(RegisterWindowKind::BookReg, registerItemOf(RegisterWindowKind::BookReg));
}
void TStart::wRegCardClick() {
    openRegisterWindow(RegisterWindowKind::RegCard, registerItemOf(RegisterWindowKind::RegCard));
}

// The map window is not synchronised: created when missing and shown.
void TStart::wMapClick() {
    QWidget* w = RegisterWindow(RegisterWindowKind::Plotvue);
    if (!w)
        w = createWindow(RegisterWindowKind::Plotvue);
    if (w)
        showWindow(w);
}
void TStart::tbMapClick() {
    wMapClick();
}

void TStart::tbGlobalSeekClick() {
    const ShellLinks::Services& s = ShellLinks::services();
    // An empty service means that no module supplies the question, and the command ends silently.
    if (!s.AskLine)
        return;
    QString ikn;
    // Returning here comes before closeInquiry exists, so a cancelled question does not close an
    // inquiry that was never opened.
    if (!s.AskLine(QStringLiteral("Кадастровый номер"), ikn))
        return;
    // The inquiry is closed also when its opening or the report fails.
    struct CloseInquiry {
        // Being a destructor, this runs on normal exit as well as when an exception leaves the
        // method. The service is looked up at that moment and skipped when empty.
        ~CloseInquiry() {
            if (const auto& close = ShellLinks::services().CloseRegistryInquiry)
                close();
        }
    } closeInquiry;
    // The inquiry is opened for the entered number before the template runs, and closeInquiry ends
    // it after the template call returns.
    if (s.OpenRegistryInquiry)
        s.OpenRegistryInquiry(ikn);
    if (s.RunReportTemplate)
        s.RunReportTemplate(ReportTemplates::Path(kInquiryTemplate));
}

void TStart::tbSaveClick() {
    if (const auto& reopen = ShellLinks::services().ReopenRegistryData)
        reopen();
}

void TStart::nHelpClick() {
    Help::ShowTopic(QStringLiteral("VLM6"));
}

void TStart::nQuitClick() {
    // Passes through closeEvent, so the menu item asks the same questions as the frame's close
    // button.
    close();
}

void TStart::mInfoClick() {
    // The information window is created on first use and reused later; as a child of the frame it
    // is destroyed with it.
    if (!Info)
        Info = new TInfo(this);
    Info->Execute();
}

void TStart::N18Click() {
    m_mdi->cascadeSubWindows();
}

// Minimised children are lined up along the bottom edge.
void TStart::N19Click() {
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList();
    int x = 0;
    for (QMdiSubWindow* s : subs) {
        if (!s->isMinimized())
            continue;
        // Each window is placed after the widths of those before it. In a viewport 600 high, two
        // windows of 160 by 30 go to (0, 570) and (160, 570). The row does not wrap.
        s->move(x, m_mdi->viewport()->height() - s->height());
        x += s->width();
    }
}

namespace {
// Lays the visible, not minimised children side by side (Horizontal) or one
// above the other (Vertical), each taking the whole other dimension.
void tileShown(QMdiArea* mdi, Qt::Orientation across) {
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* s : mdi->subWindowList())
        if (!s->isMinimized() && s->isVisible())
            shown << s;
    // Besides saving work, this keeps the divisions by n below from dividing by zero.
    if (shown.isEmpty())
        return;
    const QRect area = mdi->viewport()->rect();
    const int n = int(shown.size());
    for (int i = 0; i < n; ++i) {
        // A maximised window must return to its normal state first, so that the geometry set next
        // takes effect.
        shown[i]->showNormal();
        if (across == Qt::Horizontal) {
            // Integer division may leave a narrow strip free: a width of 1000 for three windows
            // gives 333 each, at 0, 333 and 666, so the last pixel column stays uncovered. Heights
            // below behave the same way.
            const int w = area.width() / n;
            shown[i]->setGeometry(i * w, 0, w, area.height());
        } else {
            const int h = area.height() / n;
            shown[i]->setGeometry(0, i * h, area.width(), h);
        }
    }
}
} // namespace

void TStart::N20Click() {
    // The orientation is the direction in which the windows follow one another, so Horizontal
    // yields full-height columns; N9Click passes Vertical and gets full-width rows.
    tileShown(m_mdi, Qt::Horizontal);
}

void TStart::N9Click() {
    tileShown(m_mdi, Qt::Vertical);
}

void TStart::FormShow() {
    // showEvent can queue this more than once before the first call runs, so the flag is checked
    // here again.
    if (m_firstShowDone)
        return;
    // The flag is set before the windows open, so that a show event arriving meanwhile does not
    // start the sequence anew.
    m_firstShowDone = true;
    // The two commands are guarded separately, so a failure to open the register does not stop the
    // information window from being tried.
    CommandGuard::run([this] { wObjectClick(); });
    CommandGuard::run([this] { mInfoClick(); });
}

void TStart::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The inquiry's template, looked up once the working folder is known.
    ReportTemplates::MarkAction(tbGlobalSeek, {kInquiryTemplate});
    // After the frame is on screen, so that the information window opens over it.
    if (!m_firstShowDone)
        QTimer::singleShot(0, this, [this] { FormShow(); });
}

bool TStart::FormClose() {
    // The question comes before anything is saved or settled, so declining leaves the open windows
    // untouched.
    if (!Prompt::confirm(QStringLiteral("Вы уверены, что хотите выйти из программы ?")))
        return false;
    // Every window's record still in edit is saved or dropped as the user
    // says; Отмена or a refused save keeps the program open.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (!PendingEdits::settleWindow(sub->widget()))
            return false;
    // This is a second loop on purpose: no window is told that the program is ending until every
    // one has agreed. Each call has its own guard, so one failure does not keep the others from
    // their work.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (auto* work = dynamic_cast<ProgramEndWork*>(sub->widget()))
            CommandGuard::run([work] { work->ProgramEnding(); });
    // A failure is reported, but never keeps the user from leaving.
    CommandGuard::run([this] {
        // Each value is written only when its dataset is open or its window exists; otherwise the
        // entry from an earlier run remains in the settings file.
        IniFile ini(Settings::FileName());
        if (RecordLink* users = openSet(ShellLinks::Ds::TbUser))
            ini.WriteInteger(kInterface, QStringLiteral("Код владельца"),
                             users->FieldValue(QStringLiteral("ID_User")).toInt());
        if (RecordLink* parcel = openSet(ShellLinks::Ds::QbObject))
            ini.WriteInteger(kInterface, QStringLiteral("Код участка"),
                             parcel->FieldValue(QStringLiteral("ID_Object")).toInt());
        if (auto* reg = dynamic_cast<ParcelRegisterLink*>(RegisterWindow(RegisterWindowKind::Main))) {
            ini.WriteInteger(kInterface, QStringLiteral("Ширина панели пользователей"),
                             reg->PanelUsersHeight());
            ini.WriteInteger(kInterface, QStringLiteral("Ширина правой панели"), reg->PanelRightWidth());
            ini.WriteString(kInterface, QStringLiteral("Код КУАТУ"), reg->EditSQLText());
        }
        if (RecordLink* buildings = openSet(ShellLinks::Ds::QbBuilding))
            ini.WriteInteger(kInterface, QStringLiteral("Код объекта"),
                             buildings->FieldValue(QStringLiteral("ID_Building")).toInt());
        if (RecordLink* owners = openSet(ShellLinks::Ds::TbOwner))
            ini.WriteInteger(kInterface, QStringLiteral("Код субъекта права"),
                             owners->FieldValue(QStringLiteral("ID_Owner")).toInt());
        if (auto* b = dynamic_cast<BuildingWindowLink*>(RegisterWindow(RegisterWindowKind::Building))) {
            ini.WriteInteger(kInterface, QStringLiteral("Ширина панели в окне недвижимость"),
                             b->PanelUsersHeight());
            ini.WriteString(kInterface, QStringLiteral("Код КУАТУ в окне недвижимость"), b->EditSQLText());
        }
        // The working data module reads the parcel query back at the next start.
        if (RecordLink* parcel = ShellLinks::Dataset(ShellLinks::Ds::QbObject)) {
            // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
            // write leaves the previous Object.Sql intact.
            QSaveFile f(AppPaths::join(StartPath, QStringLiteral("Object.Sql")));
            // Opening, writing and committing are tested in turn. The exception skips the version
            // entry below, but the settings written above have already been handed to the settings
            // file.
            if (!f.open(QIODevice::WriteOnly) || f.write(parcel->SqlText().toUtf8()) < 0 || !f.commit())
                throw VlmError(QStringLiteral("Не удалось записать файл ") + f.fileName());
        }
        if (!VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product, QStringLiteral("Version"),
                                          VersionText))
            throw VlmError(QStringLiteral("Не удалось записать номер версии в реестр"));
    });
    // Returned even when the saving above failed: past the settling of edits, nothing stops the
    // exit any more.
    return true;
}

void TStart::closeEvent(QCloseEvent* event) {
    // FormClose does the asking and saving itself, so a false result means that the program goes
    // on and the event must be refused.
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends the message loop even while a non-modal window (progress) is up.
    QCoreApplication::exit(0);
}
