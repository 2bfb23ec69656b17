/*
 * Fills the register window's menus and toolbar buttons with the commands for checks, lists,
 * services, window arrangement, help and printing. ConnectPrinting calls one helper per group; a
 * helper finds or makes its menu, adds actions under the menu's object name and ties them to code
 * elsewhere. Apart from administration, the commands connected here go through connectItem and so
 * run inside the command guard. The template commands share the one report held by ReportRunner,
 * which has to be loaded or cleared before the designer opens. Commands with missing templates are
 * marked last, once the items they are looked up by exist.
 */
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/FListExport.h"
#include "directories/FAdmin.h"
#include "directories/FDirectory.h"
#include "forms/CardKitUi.h"
#include "platform/VlmError.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/report/ReportDesignerUi.h"
#include "register/CommandMap.h"
#include "register/main/FMain.h"
#include "register/main/FMainViews.h"
#include "register/main/MainCommands.h"
#include "register/printing/FExpertPanel.h"
#include "register/printing/PrinterBatchUi.h"
#include "register/printing/RegisterPrinting.h"
#include "register/records/RegisterWindowsUi.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/Help.h"
#include "shell/MdiMenuMergeUi.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/ShellLinks.h"
#include "shell/StartData.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace {
// Connects the item to a command run inside the command guard.
template <typename F> void connectItem(TMain& main, QAction* item, F command) {
    // The command is copied into the connection because it runs long after this call has returned;
    // whatever it captures by reference must live as long as the window. With the window as
    // context, the connection ends when the window is destroyed.
    QObject::connect(item, &QAction::triggered, &main, [command] { CommandGuard::run(command); });
}
// The MDI area the register window lives in; null outside the main frame.
QMdiArea* mdiArea(QWidget* w) {
    // The search starts at the widget itself and climbs through its parents, so it works at
    // whatever depth the window sits in the area.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* area = qobject_cast<QMdiArea*>(p))
            return area;
    return nullptr;
}

// Tiles the visible, not minimised children side by side (vertical) or one
// above another (horizontal).
void tile(QMdiArea* area, bool vertical) {
    // The windows are gathered first because their number decides the share of each one.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    const QRect r = area->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        // A maximised child has to return to its normal state before the new geometry can take
        // effect.
        windows[i]->showNormal();
        // Multiplying before dividing keeps the rounding from adding up: three windows in a width
        // of 1000 start at 0, 333 and 666, each 333 wide.
        if (vertical)
            windows[i]->setGeometry(r.x() + r.width() * i / n, r.y(), r.width() / n, r.height());
        else
            windows[i]->setGeometry(r.x(), r.y() + r.height() * i / n, r.width(), r.height() / n);
    }
}

// The template chosen in the main frame's open dialog, started in the folder
// that holds the templates; empty unless the user chose a file that exists.
QString chooseTemplate() {
    // The dialog object is shared with the main frame, so every setting used here is set anew and
    // the file name of an earlier use is cleared.
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.DefaultExt = QStringLiteral("frf");
    dialog.Filter = QString::fromUtf8("Открытие отчёта (*.frf)|*.frf");
    dialog.InitialDir = ReportTemplates::Folder();
    dialog.FileName.clear();
    // Cancelling and typing the name of a file that does not exist give the same empty result, and
    // callers then do nothing.
    if (!dialog.Execute() || !QFileInfo(dialog.FileName).isFile())
        return QString();
    return dialog.FileName;
}

// Opens the designer on the runner's shared report as it stands, so the caller must load a
// template into it or clear it first.
void design(QWidget* parent) {
    ReportDesignerDialog designer(ReportRunner().frReport(), parent);
    Modal::exec(&designer);
}

// Shows a list window of "Списки" modally. A name no list window answers to
// is a fault of the command table and is reported, never passed over.
void showList(const QString& name, const QString& mode) {
    // Two names have windows of their own and are tested first; other names must be among the
    // directory windows. The mode is passed on except to ListExport, which takes none.
    if (name == QLatin1String("ListDecision"))
        RegisterWindows::exec(name, mode);
    else if (name == QLatin1String("ListExport"))
        ShowListExport();
    else if (DirectoryWindows::windows().names().contains(name))
        DirectoryWindows::exec(name, mode);
    else
        throw VlmError(u"Список не найден: "_s + name);
}

// Completeness checks and their findings panel; administration.
void connectChecks(TMain& main) {
    // The panel object is a child of the window, which deletes it, so the lambdas below can keep
    // the plain pointer.
    auto* expert = new TExpertPanel(main);
    QAction* n85 = main.AddCommand(QStringLiteral("mObject"), QStringLiteral("N85"),
                                   u"Контроль заполненной информации (для оператора)"_s);
    n85->setShortcut(QKeySequence(Qt::Key_F4));
    // The result is not needed, since the check itself shows or hides the panel. Mode 1 leaves out
    // the rules meant for the registrar only.
    connectItem(main, n85, [expert] { expert->ExpertControl(1); });
    QAction* n86 = main.AddCommand(QStringLiteral("mObject"), QStringLiteral("N86"),
                                   u"Контроль регистрационной информации (для регистратора)"_s);
    n86->setShortcut(QKeySequence(Qt::Key_F8));
    // Mode 2 applies the registrar's rules in addition to those common to both modes.
    connectItem(main, n86, [expert] { expert->ExpertControl(2); });

    // Administration of logins, after the login check.
    QAction* n46 = main.AddCommand(QStringLiteral("mService"), QStringLiteral("N46"), u"Администрирование"_s);
    QObject::connect(n46, &QAction::triggered, &main, [] { RunAdministration(); });
}

// Reference directories, between "Агрогруппы" and "Импорт".
void connectLists(TMain& main) {
    QMenu* lists = main.findChild<QMenu*>(QStringLiteral("mList"));
    if (!lists) {
        lists = new QMenu(u"Списки"_s, main.MainMenu);
        lists->setObjectName(QStringLiteral("mList"));
        // The new menu goes directly before the import menu, or to the end of the bar when there
        // is none.
        QMenu* before = main.findChild<QMenu*>(QStringLiteral("mImport"));
        if (before)
            main.MainMenu->insertMenu(before->menuAction(), lists);
        else
            main.MainMenu->addMenu(lists);
    }
    // A runner that is already set is kept, so opening another register window does not replace
    // it.
    if (!CommandMap::GetListRunner())
        CommandMap::SetListRunner(showList);
    for (const CommandMap::ListCommand& l : CommandMap::ListCommands()) {
        QAction* item = main.AddCommand(QStringLiteral("mList"), QString::fromLatin1(l.Item),
                                        QString::fromUtf8(l.Caption));
        // The lambda holds a reference to the table's own entry, not a copy, so the table behind
        // ListCommands has to outlive the window.
        connectItem(main, item, [&l] { CommandMap::RunList(l); });
    }
}

// Windows and services that other modules provide.
void connectServices(TMain& main) {
    // DM2 is tested at the click, not when the command is connected; without that data module the
    // button does nothing.
    connectItem(main, main.Item(QStringLiteral("tbMainSave")), [] {
        if (DM2)
            DM2->ReopenRegistryData();
    });
    QAction* draw =
        main.AddCommand(QStringLiteral("mCalc"), QStringLiteral("mVlmDraw"), u"Камеральные функции ..."_s);
    draw->setShortcut(QKeySequence(Qt::Key_F6));
    // The menu item and the toolbar button open the same editor; a window without the button is
    // skipped by the null check.
    for (QAction* a : {draw, main.Item(QStringLiteral("tbDrawVlm"))})
        if (a) {
            connectItem(main, a, [] { CommandMap::OpenDrawingEditor(); });
            LaterLinkBase::markItem(a, {&CommandMap::DrawingEditor});
        }
    // Each of these items that exists passes its click on to the main frame's map item. That item
    // is looked up at the click, and nothing happens when the frame has none.
    for (const char* name : {"mMap", "tbMap", "wMap"})
        if (QAction* a = main.Item(QString::fromLatin1(name))) {
            connectItem(main, a, [] {
                if (QAction* frame = ShellLinks::MainFrameItem(QStringLiteral("wMap")))
                    frame->trigger();
            });
            // The map is the frame's window: the item goes as far as the frame's.
            for (const LaterLinkBase* link :
                 LaterLinkBase::linksOf(ShellLinks::MainFrameItem(QStringLiteral("wMap"))))
                LaterLinkBase::markItem(a, {link});
        }
    QAction* n63 = main.AddCommand(QStringLiteral("mService"), QStringLiteral("N63"), u"Установки"_s);
    // The service is read at the click, so one that is provided after this connection still works,
    // and an unset one is skipped.
    connectItem(main, n63, [] {
        if (ShellLinks::services().ShowSettings)
            ShellLinks::services().ShowSettings();
    });
    LaterLinkBase::markItem(n63, {&ShellLinks::services().ShowSettings});
}

// Arranging the child windows.
void connectWindowItems(TMain& main) {
    // The commands below look up the MDI area at each click, so the window need not sit in one yet
    // while they are being connected. Outside an area they do nothing.
    QWidget* window = &main;
    connectItem(main, main.AddCommand(QStringLiteral("mWindows"), QStringLiteral("N36"), u"Каскад"_s),
                [window] {
                    if (QMdiArea* area = mdiArea(window))
                        area->cascadeSubWindows();
                });
    // Minimised children keep their places at the area's foot.
    // Arranging the minimised windows' icons is the main frame's own item.
    connectItem(main, main.AddCommand(QStringLiteral("mWindows"), QStringLiteral("N55"), u"Мозаика"_s), [] {
        // Forwards to the main frame's item, found at the click, and does nothing when there is
        // none.
        if (QAction* frame = ShellLinks::MainFrameItem(QStringLiteral("N19")))
            frame->trigger();
    });
    connectItem(main, main.AddCommand(QStringLiteral("mWindows"), QStringLiteral("N34"), u"Вертикально"_s),
                [window] {
                    if (QMdiArea* area = mdiArea(window))
                        tile(area, true);
                });
    connectItem(main, main.AddCommand(QStringLiteral("mWindows"), QStringLiteral("N35"), u"Горизонтально"_s),
                [window] {
                    if (QMdiArea* area = mdiArea(window))
                        tile(area, false);
                });
}

void connectHelp(TMain& main) {
    QMenu* help = main.findChild<QMenu*>(QStringLiteral("mHelp"));
    if (!help) {
        help = main.MainMenu->addMenu(QStringLiteral("?"));
        help->setObjectName(QStringLiteral("mHelp"));
    }
    // The group is set on a menu that was found as well as on a new one, so the help menu is
    // merged in the same way in both cases.
    MdiMenuMerge::SetGroup(help, MdiMenuMerge::ChildHelpGroup);
    QAction* n144 = main.AddCommand(QStringLiteral("mHelp"), QStringLiteral("N144"), u"Помощь"_s);
    n144->setShortcut(QKeySequence(Qt::Key_F1));
    connectItem(main, n144, [] { Help::ShowTopic(QStringLiteral("rObject")); });
}

// The print menu, between "Списки" and "Импорт".
QMenu* printMenu(TMain& main) {
    // Runs after connectLists: the lists menu then already stands before the import menu, and
    // inserting this one directly before import places it between the two. In the opposite order
    // the two new menus would change places.
    QMenu* print = main.findChild<QMenu*>(QStringLiteral("mPrint"));
    if (!print) {
        print = new QMenu(u"Печать"_s, main.MainMenu);
        print->setObjectName(QStringLiteral("mPrint"));
        QMenu* before = main.findChild<QMenu*>(QStringLiteral("mImport"));
        if (before)
            main.MainMenu->insertMenu(before->menuAction(), print);
        else
            main.MainMenu->addMenu(print);
    }
    return print;
}

// Any template: open it with the merge base, edit it, or start a new one.
void connectTemplateCommands(TMain& main) {
    QWidget* window = &main;
    connectItem(main, main.AddCommand(QStringLiteral("mPrint"), QStringLiteral("nReportOpen"), u"Открыть"_s),
                [] {
                    const QString file = chooseTemplate();
                    // An empty name means the user cancelled or the file does not exist, and the
                    // runner is left alone.
                    if (!file.isEmpty())
                        ReportRunner().RunReportTemplate(file, true);
                });
    connectItem(main, main.AddCommand(QStringLiteral("mPrint"), QStringLiteral("nReportEdit"), u"Изменить"_s),
                [window] {
                    const QString file = chooseTemplate();
                    if (file.isEmpty())
                        return;
                    // The template is loaded into the shared report, which is the one design()
                    // then shows.
                    ReportRunner().frReport().loadFromFile(file);
                    design(window);
                });
    connectItem(main,
                main.AddCommand(QStringLiteral("mPrint"), QStringLiteral("nReportCreate"), u"Создать"_s),
                [window] {
                    // The merge base is built before the designer opens; without a data module the
                    // designer still opens, only without this step.
                    if (DM1)
                        DM1->BuildMergeBase(false);
                    // The shared report may still hold the template used last, so it is emptied
                    // for a new one to start blank.
                    ReportRunner().frReport().clear();
                    design(window);
                });
    connectItem(
        main,
        main.AddCommand(QStringLiteral("mPrint"), QStringLiteral("nReportPrint"), u"Печать по отмеченным"_s),
        [window] {
            // The file is chosen first, so cancelling ends the command before a printer batch is
            // made.
            const QString file = chooseTemplate();
            if (file.isEmpty())
                return;
            // The batch is a local object that lives through the whole run of marked parcels and
            // ends with the command.
            PrinterBatch batch(window);
            RegisterPrinting::PrintMarked(file, batch);
        });
}

// The register's own printouts.
void connectRegisterPrints(TMain& main, QMenu* print) {
    QAction* regCard = main.AddCommand(QStringLiteral("mPrint"), QStringLiteral("mPrintRegCard"),
                                       u"Регистрационной карточки"_s);
    regCard->setShortcut(QKeySequence(u"Alt+R"_s));
    // The toolbar button may be absent; where it exists it prints the same card as the menu item.
    for (QAction* a : {regCard, main.Item(QStringLiteral("tbPrintRegCard"))})
        if (a)
            connectItem(main, a, [] { RegisterPrinting::RegistrationCard(); });
    // The submenu needs its object name before the loop below, because two rows of the table name
    // it as their menu.
    QMenu* sheets = print->addMenu(u"Ведомости координат участка"_s);
    sheets->setObjectName(QStringLiteral("mPrintSheets"));
    // One row per printout with a fixed template: the menu it belongs to, the item's name, its
    // caption and the template file. A further printout of this kind needs only another row here.
    const struct {
        const char* menu;
        const char* item;
        const char* caption;
        const char* file;
    } fixed[] = {
        {"mPrintSheets", "N120", "без высот", "Ведомость координат без высот.frf"},
        {"mPrintSheets", "N101", "с высотами", "Ведомость координат с высотами.frf"},
        {"mPrint", "c2", "Списка земельных участков", "Список земельных участков.frf"},
        {"mPrint", "N103", "Ведомости вычисления площадей контуров",
         "Поконтурная ведомость вычисления площадей.frf"},
        {"mPrint", "N104", "Ведомости координат плана", "Ведомость координат плана.frf"},
    };
    for (const auto& f : fixed) {
        // The name is copied into a string that the lambda owns, since the table is local and gone
        // when the command is triggered.
        const QString file = QString::fromUtf8(f.file);
        connectItem(main,
                    main.AddCommand(QString::fromLatin1(f.menu), QString::fromLatin1(f.item),
                                    QString::fromUtf8(f.caption)),
                    [file] { RegisterPrinting::RunFixed(file); });
    }
    connectItem(main,
                main.AddCommand(QStringLiteral("mPrint"), QStringLiteral("c1"),
                                u"Списка cобственников по участкам"_s),
                [] { RegisterPrinting::HoldersOfMarked(); });
    connectItem(main,
                main.AddCommand(QStringLiteral("mPrint"), QStringLiteral("N105"),
                                u"Регистрационной карточки объекта недвижимости"_s),
                [] { RegisterPrinting::RealEstateCard(); });
    if (QAction* a = main.Item(QStringLiteral("tbPrintTableClick")))
        connectItem(main, a, [] { RegisterPrinting::CoordinateSheet(); });
}

// A command whose template is missing is shown disabled and names it.
void markMissingTemplates(TMain& main, QMenu* print) {
    // The lambda below is stored in a connection, so it captures this pointer by value rather than
    // a reference to a local name.
    TMain* owner = &main;
    const auto mark = [owner] {
        for (const RegisterPrinting::TemplatedCommand& c : RegisterPrinting::TemplatedCommands())
            ReportTemplates::MarkAction(owner->Item(c.Item), c.Templates);
    };
    // Marks once now and again whenever the print menu is about to open, so a template file added
    // or removed while the program runs is noticed at the next opening.
    mark();
    QObject::connect(print, &QMenu::aboutToShow, &main, mark);
}
} // namespace

// The order of the calls matters. connectLists comes before printMenu, which fixes the places of
// their menus. printMenu comes before the two helpers that add commands under "mPrint".
// markMissingTemplates comes last because it looks up the finished commands by name.
void MainCommands::ConnectPrinting(TMain& main) {
    connectChecks(main);
    connectLists(main);
    connectServices(main);
    connectWindowItems(main);
    connectHelp(main);
    QMenu* print = printMenu(main);
    connectTemplateCommands(main);
    connectRegisterPrints(main, print);
    ConnectViews(main);
    markMissingTemplates(main, print);
}
