// Every item of the register window's command map and of the main frame is
// either connected all the way at start-up (a command behind it, and every
// window or service of a later module it goes through installed) or listed
// below as inert, with the reason. A window that lands without being
// connected fails here, and so does an item still listed once it works.
// Then the register carries every command and key of its command map, each
// list of "Списки" opens its window, and every item is pressed on a parcel.
#include "app/Program.h"
#include "app/tests/ProgramFixture.h"
#include "app/tests/WalkFiles.h"
#include "common/LaterLink.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "forms/EdForAll.h"
#include "platform/VlmError.h"
#include "platform/dataset/DatasetModel.h"
#include "register/CommandMap.h"
#include "register/main/FMain.h"
#include "shell/FStart.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"
#include "testsupport/Typing.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
using CommandWalk::HasCommand;
using CommandWalk::Missing;
const auto walk = CommandWalk::Walk;

// What is left inert on purpose: the register's items by objectName, the
// frame's as "frame/<objectName>", links no item goes through as
// "link/<what it reaches>"; each with its reason.
const QHash<QString, const char*>& inert() {
    static const QHash<QString, const char*> items = {
        // Kept so by the register window and the main frame themselves.
        {"wObject", "the register's own window item does nothing"},
        {"frame/nNew", "carries no command"},
        {"frame/nOpen", "carries no command"},
        {"frame/nReopenVlm", "carries no command"},
        {"frame/nSave", "carries no command"},
        {"frame/nClose", "carries no command"},
        {"frame/tbOpenSql", "a drop-down without a command"},
        // Windows of later steps, until their issues land.
        // Import and export of outside formats, until their issues land.
        // Links no item goes through.
        {"link/StandardAliases", "optional: without it the settings window lists the local aliases itself"},
    };
    return items;
}

bool ownedBy(const QObject* o, const QObject* owner) {
    for (; o; o = o->parent())
        if (o == owner)
            return true;
    return false;
}

// Items the pressing walk leaves alone, with the reason.
const QHash<QString, const char*>& notPressed() {
    static const QHash<QString, const char*> items = {};
    return items;
}

// Items whose error box is what they give on the seeded register: item ->
// a fragment of its text.
const QHash<QString, const char*>& pressErrors() {
    static const QHash<QString, const char*> items = {};
    return items;
}

// The file dialogs the register walk closes unanswered: item -> why.
const QHash<QString, const char*>& unanswered() {
    static const QHash<QString, const char*> items = {};
    return items;
}

// The rich walk's imports that add parcels, whose file dialogs it closes,
// sorted.
QStringList richUnanswered() {
    QStringList items = {"ArcGISShp1",     "AutoCADDxf1", "DigitalDmf1",    "In41",
                         "MapinfoMifMid1", "N23",         "mImportFromVLM5"};
    items.sort();
    return items;
}

// The items whose file dialogs went unanswered, sorted.
QStringList unansweredItems(const CommandWalk::PressResult& r) {
    QStringList out;
    for (const QString& s : r.Unanswered)
        out << s.section(QStringLiteral(": "), 0, 0);
    out.removeDuplicates();
    out.sort();
    return out;
}

// The parcels of the register.
int objects() {
    QSqlQuery q(DbConnection::current().database());
    return q.exec(QStringLiteral("Select Count(*) From Object")) && q.next() ? q.value(0).toInt() : -1;
}

// Items that rightly change nothing visible when pressed on the seeded
// register (one parcel with one closed square contour, no holder, no plan,
// soil group, servitude, restriction or lease; the walk's imports add
// parcels later on), with the reason.
const QHash<QString, const char*>& registerQuiet() {
    static const QHash<QString, const char*> items = CommandWalk::Reasons({
        {"the parcel has no holder to copy, view or act for", {"mUserClone", "nUserClone", "nUserDocView"}},
        {"the parcel has no soil group, plan contour, servitude, restriction or lease",
         {"nAgroCut",   "nAgroCalc",    "nPlanCalc",   "nServitutCalc", "nLiminationCalc",
          "N261",       "N245",         "N246",        "N247",          "N279",
          "N254",       "N19",          "MenuItem25",  "MenuItem26",    "MenuItem27",
          "MenuItem29", "MenuItem30",   "MenuItem31",  "MenuItem45",    "MenuItem60",
          "tbPlanCalc", "ToolButton11", "tbShowLease", "tbCalcLease",   "ToolButton9",
          "ToolButton3"}},
        {"the stored areas already agree with the contour", {"N27"}},
        {"the register's own window item does nothing", {"wObject"}},
        {"arranging icons: minimised windows already keep their places", {"N55"}},
        {"opens the help in the system's viewer", {"N144"}},
        {"no search under way to continue", {"mNextFind", "tbFindNext"}},
        {"rewrites the contours' stored shapes, the same as shown", {"Blob1"}},
        {"acts on the \"Координаты\" page, which is not the one shown",
         {"nPolygonNew", "N151", "N177", "N249"}},
        {"copies to the clipboard", {"Clipboard1"}},
        {"holds a box of the tool bar, which is pressed on its own", {"ToolBar6/"}},
        {"nothing pending to save", {"tbMainSave"}},
        {"the map window, opened by an earlier item, comes forward", {"tbMap"}},
        {"reads the same rows again", {"nbRefresh"}},
        {"the list opens sorted by the cadastral number: sorted so again it shows the same", {"sbSortIKN"}},
        {"the table is already open", {"sbTableActive"}},
    });
    return items;
}

// The same for each document register and the map window, opened in turn
// beside the register window: window -> item -> reason. None of the
// registers holds a record on the seeded register.
const QHash<QString, QHash<QString, const char*>>& documentRegistersQuiet() {
    using CommandWalk::Reasons;
    // The frame's "Окна" items bring another window forward or open it
    // beside this one.
    const char* const frame = "opens or brings forward another window of the frame";
    static const QHash<QString, QHash<QString, const char*>> windows = {
        {"Order",
         Reasons({{"no order to change, delete, visit, document or link",
                   {"nEdit", "nDelete", "nVisitAppend", "nVisitEdit", "nVisitDelete", "nDocAppend",
                    "nDocEdit", "nDocDelete", "N2", "nLinksAppend", "nLinksDelete", "tbEdit", "tbDelete"}},
                  {"nothing pending to save", {"tbSave"}}})},
        {"Certificat",
         Reasons({{"no certificate to change, delete, mark, print or give a holder",
                   {"mCertificatEdit", "mCertificatDelete", "mCertificatMark", "mCertificatMark2",
                    "mUserAppend", "mUserEdit", "mUserDelete", "Печать/Сертификата",
                    "Печать/Отмеченных сертификатов", "tbDelete", "tbEdit", "sbSortNumber"}},
                  {"creates in the grid last entered, the holders': no certificate to give a holder",
                   {"tbAppend"}},
                  {frame,
                   {"wOrder", "wCertificate", "wObject", "wBuilding", "wLease", "wBookReg", "wRegCard"}}})},
        {"Building",
         Reasons(
             {{"no building to mark, change or give a plan, document, servitude, restriction or pledge",
               {"N75", "nObjectMark", "nObjectUnMark", "nPlanEdit", "nPlanDel", "nListDocNew", "nListDocEdit",
                "nListDocDel", "MenuItem1", "nServitutNew", "nServitutEdit", "nServitutDel",
                "nRestrictionNew", "nRestrictionEdit", "nRestrictionDel", "nPledgeNew", "nPledgeEdit",
                "nPledgeDel"}},
              {"no search under way to continue", {"tbFindNext"}},
              {frame,
               {"wOrder", "wCertificate", "wObject", "wBuilding", "wLease", "wBookReg", "wRegCard", "wMap"}},
              {"opens the help in the system's viewer", {"nHelp"}},
              {"nothing pending to save", {"tbSave"}},
              {"the table is already open", {"sbTableActive"}}})},
        {"TechDoc", Reasons({{"no documentation to change, delete or sort",
                              {"MenuItem5", "MenuItem6", "ToolButton26", "ToolButton1", "sbSortDate"}},
                             {"nothing pending to save", {"tbSave"}}})},
        {"Gosakt", Reasons({{"no state act to change, delete or enter in a book",
                             {"tbEdit", "tbDelete", "ToolButton3"}},
                            {"no search under way to continue", {"tbFindNext"}},
                            {"nothing pending to save", {"tbSave"}}})},
        {"Lease", Reasons({{"no lease to view, measure or change", {"tbDraw", "ToolButton2", "tbMainEdit"}},
                           {"no search under way to continue", {"tbFindNext"}},
                           {"nothing pending to save", {"tbSave"}}})},
        {"BookReg",
         Reasons({{"no registration book to import into, change, copy, print or sort",
                   {"tbImpFromExcel", "tbImpFromExcel2", "pMenu/Изменить", "pMenu/Удалить", "N2", "N3",
                    "pMenuObject/Создать", "pMenuObject/Удалить", "PopupMenuStatistics/Изменить",
                    "PopupMenuStatistics/Удалить", "tbEdit", "tbDelete", "tbPrintBookReg", "sbSortRegID"}},
                  {"nothing copied to paste", {"N4"}},
                  {"no search under way to continue", {"tbFindNext"}},
                  {"nothing pending to save", {"tbSave"}}})},
        {"RegCard",
         Reasons(
             {{"no registration card to count, change, link, mark, copy, scan or sort",
               {"tbRecalcSum", "mEditCards", "mDeleteCards", "nLinksAppend", "nLinksEdit", "nLinksDelete",
                "nAppendCards", "nEditCards", "nDeleteCards", "nUnSelectAllCards", "N39", "N57", "tbEdit",
                "tbDelete", "tbSetScan", "sbSortNumber"}},
              {"chooses what the bar-code scan assigns", {"SetScanMenu/Кода КУАТУ"}},
              {"nothing copied to paste", {"N58"}},
              {frame,
               {"wOrder", "wCertificate", "wObject", "wBuilding", "wLease", "wBookReg", "wRegCard", "wMap"}},
              {"nothing pending to save", {"tbSave"}}})},
        {"Plotvue",
         Reasons({{"does nothing, as the map's inert table says", {"N27", "nAbout"}},
                  {"adds the register's layer to the layer list, whose panel is hidden until it is asked "
                   "for; the seeded parcel has no stored outline for the layer to draw",
                   {"N136", "N66", "N137", "N138", "N139", "N140"}},
                  {"no search under way to continue", {"N57"}},
                  {"the layers hold no outline: no extent to view", {"nViewLayers", "nViewObjects"}},
                  {"draws or lists the same again", {"N36", "N96"}},
                  {frame, {"N116", "N126", "N124", "N125"}},
                  {"arranging icons: minimised windows already keep their places", {"N128"}},
                  {"opens the help in the system's viewer", {"nHelp"}},
                  {"a pop-up of the layer settings window, filling its boxes once that window's buttons "
                   "opened it: the window is not open",
                   {"PMenuZoom/без масштабирования",
                    "PMenuZoom/1:1",
                    "PMenuZoom/1:50",
                    "PMenuZoom/1:100",
                    "PMenuZoom/1:200",
                    "PMenuZoom/1:500",
                    "PMenuZoom/1:1000",
                    "PMenuZoom/1:2000",
                    "PMenuZoom/1:5000",
                    "PMenuZoom/1:10000",
                    "PMenuZoom/1:15000",
                    "PMenuZoom/1:25000",
                    "PMenuZoom/1:30000",
                    "PMenuZoom/1:40000",
                    "PMenuZoom/1:50000",
                    "PMenuZoom/1:100000",
                    "PMenuZoom/1:150000",
                    "PMenuZoom/1:200000",
                    "PMenuSize/6",
                    "PMenuSize/7",
                    "PMenuSize/8",
                    "PMenuSize/9",
                    "PMenuSize/10",
                    "PMenuSize/11",
                    "PMenuSize/12",
                    "PMenuSize/14",
                    "PMenuSize/16",
                    "PMenuSize/18",
                    "PMenuSize/20",
                    "PMenuSize/24",
                    "PMenuSize/36",
                    "PMenuSize/48",
                    "PMenuSize/72",
                    "PMenuSize/100",
                    "PMenuSize/150",
                    "PMenuSize/200",
                    "PMenuWidth/0.01 мм",
                    "PMenuWidth/0.05 мм",
                    "PMenuWidth/0.1 мм",
                    "PMenuWidth/0.5 мм",
                    "PMenuWidth/1 мм",
                    "PMenuWidth/2 мм",
                    "PMenuWidth/4 мм",
                    "PMenuWidth/8 мм",
                    "PMenuWidth/16 мм",
                    "PMenuWidth/24 мм",
                    "PMenuStylePlan/без заливки",
                    "PMenuStylePlan/сплошная заливка",
                    "PMenuStylePlan/наклонная с права - на лево",
                    "PMenuStylePlan/наклонная с лева - на право",
                    "PMenuStylePlan/клетка",
                    "PMenuStylePlan/клетка наклонная",
                    "PMenuStylePlan/горизонтальные линии",
                    "PMenuStylePlan/вертикальные линии",
                    "PMenuStylePlan/многолетние насаждения",
                    "PMenuStylePlan/сады цитрусовые",
                    "PMenuStylePlan/растительность высокорослая",
                    "PMenuStylePlan/растительность травяная",
                    "PMenuStylePlan/растительность влаголюбивая",
                    "PMenuStylePlan/газоны"}},
                  {"the search window's grid pop-up, acting on the rows that window found: the window is not "
                   "open",
                   {"N1", "N2", "N3"}},
                  {"the scale pop-up's items act only once the scale button opened it",
                   {"NS1", "NS2", "NS3", "NS4", "NS5", "NS6", "NS7", "NS8", "NS9", "NS10", "NS11", "NS12",
                    "NS13", "NS14", "NS15", "NS16", "NS17", "NS18", "NS19"}},
                  {"the zoom tool is already down", {"PBZoom"}},
                  {"no current object to view or find",
                   {"pnViewObjects", "pnSelectObject", "TbViewObjects", "TbSelectObject"}},
                  {"holds a box of a tool bar (the status panels' included), which is pressed on its own",
                   {"ToolBarMain/", "ToolBarView/", "/"}},
                  {"the seeded register holds one parcel: no earlier or later one",
                   {"aPriorObject", "aNextObject"}}})},
    };
    return windows;
}

// The register window open on a parcel with one square contour and nothing
// else: no holder, lease, plan, soil group, servitude or restriction.
TMain* RegisterOnAParcel() {
    RegisterBuilder b(DbConnection::current());
    const int parcel = b.parcel({.Address = QStringLiteral("вул. Лугова, 7"), .ID_State = 0});
    const int contour = b.contour({.ID_Object = parcel, .Number = 1});
    b.points(VertexTable::Parcel(), contour, SquareRing(5000, 1000, 20));
    Start->wObjectClick();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    if (main && DM1)
        DM1->QbObject->refresh();
    return main;
}

// The register window open on the rich parcel (two co-owners with their
// state act, a firm, a lease, a restriction, a servitude, a five-corner
// contour with neighbours), given a plan contour and a soil group inside it.
TMain* RegisterOnARichParcel() {
    RichParcelInRegister();
    Start->wObjectClick();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    if (main && DM1)
        DM1->QbObject->refresh();
    return main;
}

// Items that rightly change nothing visible when pressed on the rich parcel,
// with the reason.
const QHash<QString, const char*>& richRegisterQuiet() {
    static const QHash<QString, const char*> items = [] {
        // The seeded register's reasons hold here too, but for the items
        // that lacked a holder, a lease or a contour to act on.
        QHash<QString, const char*> r;
        for (auto it = registerQuiet().cbegin(); it != registerQuiet().cend(); ++it)
            if (!QLatin1String(it.value()).startsWith(QLatin1String("the parcel has no")))
                r.insert(it.key(), it.value());
        r.insert(CommandWalk::Reasons({
            {"acts on the rows of the \"План\", \"Агрогруппы\", \"Сервитуты\", \"Ограничения\" or "
             "\"Аренда\" page, read only while that page is shown; the walk shows the first page (each acts "
             "on its page: RichParcelPageItemsActOnTheirPage)",
             {"nPlanCalc", "N261", "N246", "N279", "N254", "N19", "tbPlanCalc", "nAgroCalc", "MenuItem25",
              "MenuItem26", "MenuItem27", "MenuItem30", "nServitutCalc", "MenuItem45", "ToolButton3",
              "nLiminationCalc", "MenuItem60", "ToolButton9", "tbCalcLease"}},
            {"acts on the \"Координаты\" page, which is not the one shown", {"ToolButton11"}},
            {"toggles the parcel's mark or flag, which only the parcel grid shows, and stays on the only "
             "parcel: \"Горизонтально\" (N35), pressed before, tiled the frame's windows the walk opened, "
             "leaving the register window too low to show a row of the grid (the toggles act: "
             "MarkAndFlagOfTheOnlyParcelShowInItsGrid)",
             {"nObjectMark", "nObjectFlag"}},
            {"the holder's right documents hold no attached file to view", {"nUserDocView"}},
            {"the registrar's check finds nothing to report on the rich parcel: its panel stays hidden",
             {"N86"}},
        }));
        return r;
    }();
    return items;
}

struct ProgramRun {
    ~ProgramRun() { FreeProgram(); }
};

// The program started on SQLite with its register window open; questions
// and modal windows go through the scripted services, and the program is
// freed at the end.
struct RegisterWindowRun {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    ProgramRun run;
    // The register window, or null when the program did not start.
    TMain* open() {
        if (RunProgram(false) != 0 || !DM2 || !DM2->DatabaseConnected() || !Start)
            return nullptr;
        Start->wObjectClick();
        return qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    }
};
} // namespace

TEST(GuiCommandLinks, EveryItemIsConnectedOrListedInert) {
    RegisterWindowRun program;
    TMain* main = program.open();
    ASSERT_NE(main, nullptr);

    QStringList unlisted, stale;
    QSet<QString> seen;
    QSet<const LaterLinkBase*> carried;
    const auto check = [&](const QString& key, QAction* a) {
        if (seen.contains(key))
            return;
        seen.insert(key);
        if (a)
            for (const LaterLinkBase* link : LaterLinkBase::linksOf(a))
                carried.insert(link);
        const QString lack = Missing(a);
        if (!lack.isEmpty() && !inert().contains(key))
            unlisted << key + QStringLiteral(" (") + lack + QLatin1Char(')');
        if (lack.isEmpty() && inert().contains(key))
            stale << key;
    };
    for (const CommandMap::MapItem& m : CommandMap::Items()) {
        // Shown permanently disabled: the map itself says so.
        if (m.Disabled)
            continue;
        const QString name = QString::fromLatin1(m.Item);
        check(name, main->Item(name));
    }
    for (const CommandMap::ListCommand& l : CommandMap::ListCommands()) {
        const QString name = QString::fromLatin1(l.Item);
        check(name, main->Item(name));
    }
    // The frame's own menus (an active register window's menus stand in for
    // some of them on the bar) and its toolbar.
    QList<QAction*> frame;
    for (QMenu* menu : Start->findChildren<QMenu*>())
        if (!ownedBy(menu, main))
            walk(menu->actions(), frame);
    if (auto* bar = Start->findChild<QToolBar*>(QStringLiteral("ToolBar1")))
        walk(bar->actions(), frame);
    ASSERT_TRUE(frame.contains(Start->findChild<QAction*>(QStringLiteral("nQuit"))));
    for (QAction* a : frame)
        check(QStringLiteral("frame/") + a->objectName(), a);
    // Links that no walked item goes through (card buttons, windows' own
    // services) are listed by what they reach.
    for (const LaterLinkBase* link : LaterLinkBase::all()) {
        if (carried.contains(link))
            continue;
        const QString key = QStringLiteral("link/") + QString::fromLatin1(link->label());
        if (!link->connected() && !inert().contains(key))
            unlisted << key + QStringLiteral(" (not connected)");
        if (link->connected() && inert().contains(key))
            stale << key;
    }

    EXPECT_TRUE(unlisted.isEmpty()) << "neither connected nor listed inert:\n"
                                    << unlisted.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(stale.isEmpty()) << "connected now, drop them from the inert list: "
                                 << stale.join(QStringLiteral(", ")).toStdString();
}

// The commands and keys of the register's command map, as the window must
// carry them.
TEST(GuiCommandLinks, RegisterCarriesItsCommandsAndKeys) {
    RegisterWindowRun program;
    TMain* main = program.open();
    ASSERT_NE(main, nullptr);
    const auto find = [&](const QString& name) {
        QAction* a = main->Item(name);
        return a ? a : Start->findChild<QAction*>(name);
    };
    const QStringList differ = CommandWalk::CompareBy(
        find,
        {
            {"mObjectNew", "Создать", ""},
            {"mObjectEdit", "Изменить", "Ctrl+P"},
            {"mObjectDel", "Удалить", ""},
            {"mObjectMarkDel", "Удаление отмеченных земельных участков", ""},
            {"N42", "Преобразование вырезок внутри участка", ""},
            {"nMergeObject", "Объединение двух участков", ""},
            {"N60", "Пометить все участки красной меткой", ""},
            {"N61", "Пометить участок красной меткой", ""},
            {"N64", "Убрать все красные пометки с участков", ""},
            {"N65", "Пометить участки с составными контурами", ""},
            {"N69", "Пометка участков по выбраному условию", ""},
            {"N74", "Пометить все участки зелёной меткой", ""},
            {"N75", "Пометить текущий участок", ""},
            {"nObjectUnMark", "Убрать пометку с текущего участка", ""},
            {"N78", "Убрать все зелёные пометки с участков", ""},
            {"N79", "Проинвертировать пометки", ""},
            {"N80", "Пометить участки с несколькими владельцами", ""},
            {"N82", "Пересчёт площадей для всех отмеченных участков", ""},
            {"N16", "Перенумерация и замыкание координат для отмеченных участков", ""},
            {"N119", "Пересчёт Blob поля для всех отмеченных участков", ""},
            {"N85", "Контроль заполненной информации (для оператора)", "F4"},
            {"N86", "Контроль регистрационной информации (для регистратора)", "F8"},
            {"mUserNew", "Создать", ""},
            {"mUserEdit", "Изменить", ""},
            {"mUserDel", "Удалить", ""},
            {"mUserClone", "Дублировать", ""},
            {"mFind", "Найти ...", "Ctrl+F"},
            {"mNextFind", "Продолжить поиск", "F3"},
            {"nSelectObject", "Отбор записей ...", "Ctrl+A"},
            {"mMap", "Карта", "F5"},
            {"mVlmDraw", "Камеральные функции ...", "F6"},
            {"mTransformPount", "Преобразование координат", ""},
            {"mShowPlan", "Просмотр конфигурации плана", ""},
            {"NCalcPlan", "Пересчёт и сравнение площади участка и плана", "F10"},
            {"nPlanTransform", "Преобразование координат", ""},
            {"nPlanToRound", "Преобразование точки в окружность", ""},
            {"N21", "Присвоить всем выбранный вид целевого назначения", ""},
            {"mShowAgro", "Просмотр конфигурации агрогруппы", ""},
            {"N27", "Пересчёт площади участка и агрогрупп, сравнение площадей, расчёт денежной оценки", "F9"},
            {"N29", "Сравнение площади участка и суммарной площади по агрогруппам", ""},
            {"N31", "Пересчёт площадей агрогрупп для всех участков", ""},
            {"N32", "Расчёт индексов плодородия по внесённым баллам бонитета", ""},
            {"N37", "Расчёт денежной оценки отмеченных земельных участков  (на основе коэффициента)", ""},
            {"nAgroCut", "Рассоединение совмещённых участков для текущей агрогруппы", ""},
            {"nAgroAllDel", "Удаление всех агрогрупп для текущего участка", ""},
            {"mListCountry", "Стран", ""},
            {"mListArea", "Областей", ""},
            {"mListRegion", "Районов", ""},
            {"mListAdvice", "Советов", ""},
            {"mListKSP", "Хозяйств", ""},
            {"mListPlace", "Населённых пунктов", ""},
            {"mListStreet", "Проездов", ""},
            {"mListPeople", "Физических лиц", ""},
            {"mListFirm", "Юридических лиц", ""},
            {"mListWorking", "Сотрудников", ""},
            {"mListBankScore", "Банковских счетов", ""},
            {"mListBank", "Банков", ""},
            {"mListDecision", "Решений о предоставлении участков", ""},
            {"mListExport", "Полей для экспорта во внешнюю базу данных", ""},
            {"N41", "Видов проездов", ""},
            {"N54", "Видов населённых пунктов", ""},
            {"N47", "Видов денежной оценки", ""},
            {"N28", "Видов должностей сотрудников", ""},
            {"N56", "Видов регистрирующих органов", ""},
            {"N51", "Видов использования земель", ""},
            {"N49", "Видов целевого использования земель (6Зем)", ""},
            {"N50", "Видов категорий землепользователей (6Зем)", ""},
            {"N62", "Видов угодий (6Зем)", ""},
            {"N52", "Видов сервитутов", ""},
            {"N53", "Видов ограничений", ""},
            {"N48", "Видов основания предоставления участков", ""},
            {"N43", "Видов форм собственности предприятний", ""},
            {"N44", "Видов документов регистрации предприятий", ""},
            {"N12", "Видов документов подтверждающих личность", ""},
            {"N18", "Видов документов технической документации", ""},
            {"N66", "Видов правоустанавливающих документов", ""},
            {"N1", "Виды условных обозначений точек", ""},
            {"nReportOpen", "Открыть", ""},
            {"nReportEdit", "Изменить", ""},
            {"nReportCreate", "Создать", ""},
            {"nReportPrint", "Печать по отмеченным", ""},
            {"mPrintRegCard", "Регистрационной карточки", "Alt+R"},
            {"c2", "Списка земельных участков", ""},
            {"c1", "Списка cобственников по участкам", ""},
            {"N103", "Ведомости вычисления площадей контуров", ""},
            {"N104", "Ведомости координат плана", ""},
            {"N105", "Регистрационной карточки объекта недвижимости", ""},
            {"N77", "Расчёта денежной оценки участка (по баллам бонитета)", ""},
            {"N120", "без высот", ""},
            {"N101", "с высотами", ""},
            {"N87", "текущего", ""},
            {"N88", "отмеченных", ""},
            {"N148", "Координат для текущего участка", ""},
            {"mImportPoint", "Pts, Txt, Dbf, Sdr, Wor, Art, Xyz, In4, I15, Gbd, Cat", "Ctrl+I"},
            {"IcsDatTxt1", "Результатов тахеометрической съёмки ( Ics, Dat, Txt )", ""},
            {"N17", "Коэффициентов и баллов бонитета для агрогрупп", ""},
            {"AutoCADDxf1", "Объектов из программы AutoCAD (Dxf)", ""},
            {"MapinfoMifMid1", "Объектов из программы Mapinfo (Mif/Mid)", ""},
            {"ArcGISShp1", "Участков из ArcGIS (Shp)", ""},
            {"N23", "Участков из программы Инвент-Град", ""},
            {"DigitalDmf1", "Данных из программы Digital (Dmf)", ""},
            {"nImportFromMisto", "Данных из программы \"Місто\"", ""},
            {"In41", "Данных из обменного файла кадастровой информации в формате In4", "Alt+I"},
            {"mImportFromVLM5", "Отмеченных земельных участков из программы VLM v.5.2", ""},
            {"ArcInfo1", "Полигонов в ArcInfo", ""},
            {"ArcGISShp2", "Полигонов в ArcGIS (Shp)", "Ctrl+E"},
            {"xt1", "Тахеометрической съёмки ( Txt )", ""},
            {"PrismTransform1", "Координат для преобразования в Prism Transform", ""},
            {"DBFc1", "В DBF файл списка cобственников по отмеченным участкам", ""},
            {"N68", "Кадастровой информации в текстовый файл", ""},
            {"Expertise1", "Файла обмена информации для Expertise", ""},
            {"N70", "Ведомостей координат в текстовый файл", ""},
            {"N122", "Списка собственников по участкам", ""},
            {"In42", "Участков в формат In4 программы Инвент-Град", ""},
            {"DxfAutoCAD1", "Участков в формат Dxf программы AutoCAD", ""},
            {"Art1", "Участков в формат Art", ""},
            {"MifMidMapinfo1", "Участков в формат Mif/Mid программы Mapinfo", ""},
            {"mExportToIn4", "Участков в обменный файл кадастровой информации In4", "F2"},
            {"N154", "стандартный", ""},
            {"N155", "расширенный", ""},
            {"N156", "сельскохозяйственных угодий", ""},
            {"N157", "внутрихозяйственного плана", ""},
            {"N158", "кадастровой информации", ""},
            {"N63", "Установки", ""},
            {"nServisFill", "Присвоить всем отмеченным участкам выбранные значения текущей записи", ""},
            {"nServisSet", "Присвоение и замена значений полей", ""},
            {"N142", "Автоматическое присвоение кадастрового номера", ""},
            {"mCreateIKN", "Автоматическое определение квартала и присвоение кадастрового номера", ""},
            {"N46", "Администрирование", ""},
            {"wOrder", "Заказы", ""},
            {"wCertificate", "Сертификаты", ""},
            {"wObject", "Земельные участки", ""},
            {"wBuilding", "Недвижимость", ""},
            {"wTechDoc", "Техническая документация", ""},
            {"wGosAkt", "Государственные акты", ""},
            {"wLease", "Договора аренды", ""},
            {"wBookReg", "Книги регистрации", ""},
            {"wRegCard", "Регистрационные карточки", ""},
            {"wMap", "Карта", ""},
            {"N36", "Каскад", ""},
            {"N55", "Мозаика", ""},
            {"N34", "Вертикально", ""},
            {"N35", "Горизонтально", ""},
            {"N144", "Помощь", "F1"},
            {"nObjectNew", "Создать", ""},
            {"nObjectEdit", "Изменить", ""},
            {"nObjectDel", "Удалить", "Ctrl+Del"},
            {"N179", "Пометить все участки зелёной меткой", "Shift+M"},
            {"nObjectMark", "Пометить текущий участок", "Ctrl+M"},
            {"N181", "Убрать все зелёные пометки с участков", "Alt+M"},
            {"N223", "Пометить все участки красной меткой", ""},
            {"nObjectFlag", "Пометить новый участок", "Ctrl+T"},
            {"N224", "Убрать все красные пометки с участков", ""},
            {"Blob1", "Пересчёт Blob поля", ""},
            {"nUserNew", "Создать", ""},
            {"nUserEdit", "Изменить", ""},
            {"nUserClone", "Дублировать", ""},
            {"nUserDel", "Удалить", ""},
            {"nPolygonNew", "Создать", ""},
            {"nPolygonDel", "Удалить", ""},
            {"nPolygonEdit", "Параметры", ""},
            {"N130", "Камеральные функции", ""},
            {"nPointNew", "Создать", ""},
            {"nPointEdit", "Изменить", ""},
            {"nPointDel", "Удалить", ""},
            {"N151", "Замкнуть участок текущей координатой", ""},
            {"N249", "Перенумерация и замыкание координат", ""},
            {"N176", "Пометить все координаты", "Shift+B"},
            {"N177", "Пометить текущую", "Ctrl+B"},
            {"N178", "Убрать все пометки", "Alt+B"},
            {"nImportPoint", "Импорт", ""},
            {"nTransformPount", "Преобразование", ""},
            {"nVectorNew", "Создать", ""},
            {"nVectorEdit", "Изменить", ""},
            {"nVectorDel", "Удалить", ""},
            {"nPlanNew", "Создать", ""},
            {"nPlanEdit", "Изменить", ""},
            {"nPlanDel", "Удалить", ""},
            {"nPlanCalc", "Рассчитать", ""},
            {"nShowPlan", "Просмотр", ""},
            {"nPlanPointNew", "Создать", ""},
            {"nPlanPointEdit", "Изменить", ""},
            {"nPlanPointDel", "Удалить", "Ctrl+Del"},
            {"N261", "Замкнуть текущей координатой", ""},
            {"N254", "Перенумерация и замыкание координат", ""},
            {"N19", "Перенумерация для всех объектов плана", ""},
            {"N279", "Расчёт площади, периметра и расстояний", ""},
            {"N245", "Пометить все координаты", "Shift+B"},
            {"N246", "Пометить текущую", "Ctrl+B"},
            {"N247", "Убрать все пометки", "Alt+B"},
            {"nImportPlan", "Импорт", ""},
            {"nAgroNew", "Создать", ""},
            {"nAgroEdit", "Изменить", ""},
            {"nAgroDel", "Удалить", ""},
            {"nAgroCalc", "Рассчитать", ""},
            {"nShowAgro", "Просмотр", ""},
            {"nAgroPointNew", "Создать", ""},
            {"nAgroPointEdit", "Изменить", ""},
            {"nAgroPointDel", "Удалить", "Ctrl+Del"},
            {"MenuItem25", "Замкнуть текущей координатой", ""},
            {"MenuItem26", "Перенумерация и замыкание координат", ""},
            {"MenuItem27", "Расчёт площади, периметра и расстояний", ""},
            {"MenuItem29", "Пометить все координаты", "Shift+B"},
            {"MenuItem30", "Пометить текущую", "Ctrl+B"},
            {"MenuItem31", "Убрать все пометки", "Alt+B"},
            {"nImportAgro", "Импорт", ""},
            {"nPrivilegeNew", "Создать", ""},
            {"nPrivilegeEdit", "Изменить", ""},
            {"nPrivilegeDel", "Удалить", ""},
            {"nServitutNew", "Создать", ""},
            {"nServitutEdit", "Изменить", ""},
            {"nServitutDel", "Удалить", ""},
            {"nServitutCalc", "Рассчитать", ""},
            {"nServPointNew", "Создать", ""},
            {"nServPointEdit", "Изменить", ""},
            {"nServPointDel", "Удалить", "Ctrl+Del"},
            {"MenuItem45", "Замкнуть текущей координатой", ""},
            {"nLiminationNew", "Создать", ""},
            {"nLiminationEdit", "Изменить", ""},
            {"nLiminationDel", "Удалить", ""},
            {"nLiminationCalc", "Рассчитать", ""},
            {"nLimPointNew", "Создать", ""},
            {"nLimPointEdit", "Изменить", ""},
            {"nLimPointDel", "Удалить", "Ctrl+Del"},
            {"MenuItem60", "Замкнуть текущей координатой", ""},
            {"nUserDocNew", "Создать", ""},
            {"nUserDocEdit", "Изменить", ""},
            {"nUserDocDel", "Удалить", ""},
            {"nUserDocView", "Просмотр", ""},
            {"nMortgageNew", "Создать", ""},
            {"nMortgageEdit", "Изменить", ""},
            {"nMortgageDel", "Удалить", ""},
            {"nLeaseNew", "Создать", ""},
            {"nLeaseEdit", "Изменить", ""},
            {"nLeaseDel", "Удалить", ""},
            {"nGosaktEdit", "Изменить", ""},
            {"nGosaktAppend", "Создать", ""},
        });
    EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
}

// Each list of "Списки" shows its own window, modally, and nothing else; a
// list no window answers to is an error, never passed over.
TEST(GuiCommandLinks, EveryListOpensItsWindow) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ScriptedPrompt prompt;
    Start->wObjectClick();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    ASSERT_NE(main, nullptr);
    for (const CommandMap::ListCommand& l : CommandMap::ListCommands()) {
        // An empty list offers its card for a first row before it shows.
        ScriptedModalRunner modal;
        modal.allowUnexpected();
        QAction* item = main->Item(QString::fromLatin1(l.Item));
        ASSERT_NE(item, nullptr) << l.Item;
        item->trigger();
        EXPECT_EQ(modal.shown().value(modal.shown().size() - 1), QString::fromLatin1(l.Window)) << l.Item;
        EXPECT_LE(modal.shown().size(), 2) << l.Item;
    }
    EXPECT_TRUE(prompt.shown().isEmpty()) << prompt.shown().value(0).text.toStdString();
    try {
        CommandMap::RunList({"mListNowhere", "Нигде", "ListNowhere", nullptr});
        ADD_FAILURE() << "an unknown list passed";
    } catch (const VlmError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Список не найден: ListNowhere"));
    }
}

// Every enabled item of the register window, pressed on a parcel: none
// throws, shows an error box or opens a window past the scripted services.
TEST(GuiCommandLinks, RegisterPressingWalk) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    TMain* main = RegisterOnAParcel();
    ASSERT_NE(main, nullptr);
    const WalkFiles files;
    const int parcels = objects();
    const CommandWalk::PressResult r =
        CommandWalk::Press(main, notPressed(), pressErrors(), Start, files.Files, files.SaveDir);
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    QStringList expected = unanswered().keys();
    expected.sort();
    EXPECT_EQ(unansweredItems(r), expected) << r.Unanswered.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(r.Pressed.size(), 150);
    // Each import was given its sample file: the readers of the exchange
    // file, AutoCAD, MapInfo, ArcGIS, Digital and the previous version added
    // parcels.
    for (const char* file : {"base.in4", "export.dxf", "export.mif", "polygons.shp", "packed.dmf", "Vlm.DB"})
        EXPECT_TRUE(r.Answered.contains(QLatin1String(file))) << file;
    EXPECT_GE(objects(), parcels + 6);
    const QString quiet = r.Quiet(registerQuiet());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
    RecordProperty("unchanged", r.Unchanged.join(QLatin1Char(' ')).toStdString());
    RecordProperty("answered", r.Answered.join(QLatin1Char(' ')).toStdString());
    RecordProperty("unwritten", WalkFiles::Unwritten(r).join(QLatin1Char(' ')).toStdString());
}

// Every enabled item of the register window, pressed on the rich parcel:
// the items that act on a holder, a lease, a plan, a soil group, a
// servitude or a restriction act, and none throws or shows an error box.
TEST(GuiCommandLinks, RegisterPressingWalkOnARichParcel) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    TMain* main = RegisterOnARichParcel();
    ASSERT_NE(main, nullptr);
    // An import that adds parcels leaves the last one it added current, and
    // the items pressed after it would act on that one: those imports are
    // given their files in the seeded walk, here their dialogs are closed.
    WalkFiles files;
    for (const char* adds : {"in4", "dxf", "mif", "shp", "dmf", "go.bat", "vlm.db"})
        files.Files.remove(QLatin1String(adds));
    const int parcels = objects();
    const CommandWalk::PressResult r =
        CommandWalk::Press(main, notPressed(), pressErrors(), Start, files.Files, files.SaveDir);
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    EXPECT_EQ(unansweredItems(r), richUnanswered()) << r.Unanswered.join(QLatin1Char('\n')).toStdString();
    // The walk's items acted on the rich parcel, which stays current.
    EXPECT_EQ(objects(), parcels);
    EXPECT_EQ(DM1->QbObject->fieldByName(QStringLiteral("IKN")).AsString(), RichParcel::Ikn);
    EXPECT_GT(r.Pressed.size(), 150);
    const QString quiet = r.Quiet(richRegisterQuiet());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
    RecordProperty("unchanged", r.Unchanged.join(QLatin1Char(' ')).toStdString());
}

// The items of a page's grids, pressed with that page shown on the rich
// parcel: each calculation writes the area of its plan contour or soil group
// (a square of 10 m, stored without an area) or, from its parcel, of the
// lease; the servitude's and the restriction's, which have no vertices, keep
// theirs; the lease's outline opens in the parcel view.
TEST(GuiCommandLinks, RichParcelPageItemsActOnTheirPage) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    ScriptedModalRunner modal;
    modal.allowUnexpected();
    TMain* main = RegisterOnARichParcel();
    ASSERT_NE(main, nullptr);
    const struct {
        const char* page;
        const char* item;
        const char* area;
        double expected;
    } cases[] = {
        {"План", "nPlanCalc", "Select Area From Land", 100},
        {"План", "tbPlanCalc", "Select Area From Land", 100},
        {"Агрогруппы", "nAgroCalc", "Select Area From Ground", 100},
        {"Агрогруппы", "ToolButton24", "Select Area From Ground", 100},
        {"Сервитуты", "nServitutCalc", "Select Area From Servitut", 75},
        {"Ограничения", "nLiminationCalc", "Select Area From Limination", 120},
        {"Аренда", "tbCalcLease", "Select Area From Lease", RichParcel::Area},
    };
    for (const auto& c : cases) {
        QSqlQuery reset(DbConnection::current().database());
        reset.exec(QStringLiteral("Update Land Set Area = Null"));
        reset.exec(QStringLiteral("Update Ground Set Area = Null"));
        reset.exec(QStringLiteral("Update Lease Set Area = Null"));
        int page = -1;
        for (int i = 0; i < main->PageControl1->count(); ++i)
            if (main->PageControl1->tabText(i) == QString::fromUtf8(c.page))
                page = i;
        ASSERT_GE(page, 0) << c.page;
        main->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        QAction* item = main->Item(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        ASSERT_TRUE(item->isEnabled()) << c.item;
        item->trigger();
        QSqlQuery q(DbConnection::current().database());
        ASSERT_TRUE(q.exec(QString::fromLatin1(c.area)) && q.next()) << c.item;
        EXPECT_NEAR(q.value(0).toDouble(), c.expected, 0.01) << c.item;
    }
    // The lease's outline shows in the parcel view.
    QAction* show = main->Item(QStringLiteral("tbShowLease"));
    ASSERT_NE(show, nullptr);
    show->trigger();
    EXPECT_TRUE(modal.shown().contains(QStringLiteral("MapView"))) << modal.shown().join(u' ').toStdString();
    EXPECT_TRUE(prompt.shown().isEmpty()) << prompt.shown().value(0).text.toStdString();
}

// The register's exports pressed on its marked parcel: each writes the file
// its save dialog was answered with, not empty.
TEST(GuiCommandLinks, RegisterExportsWriteTheirFiles) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    TMain* main = RegisterOnAParcel();
    ASSERT_NE(main, nullptr);
    // The parcel marked, with a plan contour and a soil group for the
    // exports of those.
    const int parcel = DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger();
    RegisterBuilder b(DbConnection::current());
    b.plan(parcel, QStringLiteral("а"), SquareRing(5000, 1000, 10));
    b.soil(parcel, QStringLiteral("Р"), SquareRing(5000, 1000, 10));
    QSqlQuery(DbConnection::current().database()).exec(QStringLiteral("Update Object Set Ok = 'ю'"));
    DM1->QbObject->refresh();
    // Every item but those of "Экспорт" is left alone.
    QSet<QString> exports;
    for (const CommandMap::MapItem& item : CommandMap::Items())
        if (QString::fromUtf8(item.Container).startsWith(QStringLiteral("Экспорт")))
            exports.insert(QString::fromLatin1(item.Item));
    QHash<QString, const char*> others;
    for (const CommandWalk::Pressable& p : CommandWalk::Pressables(main))
        if (!exports.contains(p.Key))
            others.insert(p.Key, "not an export");
    const WalkFiles files;
    const CommandWalk::PressResult r = CommandWalk::Press(main, others, {}, Start, {}, files.SaveDir);
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    EXPECT_EQ(QSet<QString>(r.Pressed.begin(), r.Pressed.end()), exports);
    // The exports that ask for the file before their window, which the walk
    // closes, write nothing.
    const QStringList closedFirst = {QStringLiteral("DxfAutoCAD1.dxf")};
    EXPECT_EQ(WalkFiles::Unwritten(r), closedFirst) << r.Saved.join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(r.Written.size(), 12) << r.Written.join(QLatin1Char(' ')).toStdString();
}

// Items whose state follows the register: a certificate needs a farm, a
// state act or card from the parcel needs its register's right, refused
// before its number is asked.
TEST(GuiCommandLinks, StateDependentItemsFollowTheirReasons) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    TMain* main = RegisterOnAParcel();
    ASSERT_NE(main, nullptr);
    RegisterBuilder b(DbConnection::current());
    b.holder({.ID_Object = DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger(),
              .NameUser = QStringLiteral("Коваль Ганна"),
              .DateFirst = DbConnection::current().dialect().dateValue(QDate(2020, 1, 1))});
    DM1->QbObject->refresh();
    DM1->TbUser->refresh();
    ASSERT_TRUE(DM1->TbUser->isActive() && !DM1->TbUser->isEmpty());

    QMenu* popup = main->PopupMenu(QStringLiteral("pMenuGosakt"));
    ASSERT_NE(popup, nullptr);
    QAction* create = main->Item(QStringLiteral("nGosaktAppend"));
    Q_EMIT popup->aboutToShow();
    EXPECT_TRUE(create->isEnabled());
    DM1->LoginRights.remove(AccessRights::StateActs);
    Q_EMIT popup->aboutToShow();
    EXPECT_FALSE(create->isEnabled());
    for (const char* item : {"tbNewGosakt", "nGosaktAppend"}) {
        ScriptedPrompt prompt;
        prompt.expect(QStringLiteral("Нет прав на изменение записей !"));
        ScriptedModalRunner modal; // no number is asked
        QAction* a = main->Item(QLatin1String(item));
        a->setEnabled(true);
        a->trigger();
        EXPECT_EQ(prompt.pending(), 0) << item;
        EXPECT_TRUE(modal.shown().isEmpty()) << item;
    }
    DM1->LoginRights.insert(AccessRights::StateActs);

    // Certificates: "Cоздать" only while the farms directory holds rows.
    QSqlQuery(DbConnection::current().database()).exec(QStringLiteral("Delete From Ksp"));
    DM2->TbKsp->refresh();
    Start->wCertificateClick();
    QWidget* certificates = Start->RegisterWindow(RegisterWindowKind::Certificat);
    ASSERT_NE(certificates, nullptr);
    QAction* append = certificates->findChild<QAction*>(QStringLiteral("mCertificatAppend"));
    ASSERT_NE(append, nullptr);
    for (QMenu* menu : certificates->findChildren<QMenu*>())
        if (menu->actions().contains(append))
            Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(append->isEnabled());
    const CommandWalk::PressResult r = CommandWalk::Press(certificates, {});
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    EXPECT_FALSE(r.Pressed.contains(QStringLiteral("mCertificatAppend")));
}

namespace {
// Every enabled item of each document register and of the map window,
// opened in turn beside the register window: none throws, shows an error
// box or opens a window past the scripted services, every file a save
// dialog was answered with is written, and what changed nothing visible is
// in the window's table of quiet items (window -> item -> reason).
void walkDocumentRegisters(WalkFiles& files, const QHash<QString, QHash<QString, const char*>>& quiet,
                           const QHash<QString, QHash<QString, const char*>>& errors = {}) {
    // What an export writes before its import reads it back: the books'
    // exchange folder, and the map's project saved as (N20) before it is
    // opened.
    files.Files.insert(QStringLiteral("bookreg.db"),
                       QDir(files.SaveDir).filePath(QStringLiteral("BookReg.db")));
    files.Files.insert(QStringLiteral("pvx"), QDir(files.SaveDir).filePath(QStringLiteral("N20.pvx")));
    // The exports that write a file of another name than the one answered:
    // the answer -> the file written beside it.
    const QHash<QString, QString> writtenAs = {
        {QStringLiteral("tbExport.bookreg.db"), QStringLiteral("BookReg.db")}, // the folder's books
        {QStringLiteral("N54.wmf"), QStringLiteral("N54.svg")}, // a metafile's picture goes to SVG
    };
    // The arrangement items of the registers' "Окна" are pressed and compared
    // with the frame's own items by the window menus' test; pressed here they
    // would leave each window a strip too low to show the rows the later
    // items act on.
    const QHash<QString, const char*> arranging = CommandWalk::Reasons(
        {{"arranges the frame's windows, as RegistersArrangeTheWindowsAsTheFrameDoes checks",
          {"Окна/Каскад", "Окна/Мозаика", "Окна/Вертикально", "Окна/Горизонтально"}}});
    QStringList answered;
    for (const RegisterWindowOpener& w : DocumentRegisterWindows()) {
        ScriptedPrompt opening;
        opening.allowUnexpected();
        CommandWalk::ClosingRunner closing;
        (Start->*w.open)();
        QWidget* window = Start->RegisterWindow(w.kind);
        ASSERT_NE(window, nullptr) << int(w.kind);
        SCOPED_TRACE(window->objectName().toStdString());
        const CommandWalk::PressResult r = CommandWalk::Press(
            window, arranging, errors.value(window->objectName()), nullptr, files.Files, files.SaveDir);
        EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
        EXPECT_TRUE(r.Unanswered.isEmpty()) << r.Unanswered.join(QLatin1Char('\n')).toStdString();
        for (auto it = errors.value(window->objectName()).cbegin();
             it != errors.value(window->objectName()).cend(); ++it)
            EXPECT_TRUE(r.Pressed.contains(it.key()))
                << it.key().toStdString() << ": its error box is listed, but it was not pressed";
        for (const QString& name : WalkFiles::Unwritten(r))
            EXPECT_GT(QFileInfo(QDir(files.SaveDir).filePath(writtenAs.value(name, name))).size(), 0)
                << name.toStdString();
        EXPECT_FALSE(r.Pressed.isEmpty());
        const QString unlisted = r.Quiet(quiet.value(window->objectName()));
        EXPECT_TRUE(unlisted.isEmpty()) << unlisted.toStdString();
        ::testing::Test::RecordProperty(window->objectName().toStdString(), int(r.Pressed.size()));
        answered << r.Answered;
    }
    // The books read back what their export wrote, the map the project it
    // saved.
    for (const char* file : {"BookReg.db", "N20.pvx"})
        EXPECT_TRUE(answered.contains(QLatin1String(file))) << file;
}

// Fills in and closes the modal windows by their objectName, whatever their
// order; a window without a handler is recorded and rejected.
class CardsByName : public ModalRunner {
public:
    using Handler = std::function<int(QDialog*)>;
    CardsByName() : m_previous(Modal::current()) { Modal::install(this); }
    ~CardsByName() override { Modal::install(m_previous); }
    CardsByName(const CardsByName&) = delete;
    CardsByName& operator=(const CardsByName&) = delete;
    int exec(QDialog* dialog) override {
        Shown << dialog->objectName();
        // A command that asks again and again is stopped, its windows
        // closed.
        if (Shown.size() > 100) {
            Unhandled << dialog->objectName();
            dialog->reject();
            return dialog->result();
        }
        if (const auto it = Handlers.constFind(dialog->objectName()); it != Handlers.constEnd())
            return (*it)(dialog);
        Unhandled << dialog->objectName();
        dialog->reject();
        return dialog->result();
    }
    QHash<QString, Handler> Handlers;
    QStringList Shown, Unhandled;

private:
    ModalRunner* m_previous;
};

template <typename W> W* child(QWidget* w, const char* name) {
    W* c = w->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The card saved with its own save button.
int saved(QDialog* d, const char* button = "SpeedButton1") {
    child<QAbstractButton>(d, button)->click();
    return d->result();
}

// A field typed in when the card left it empty.
void typeIfEmpty(QDialog* d, const char* edit, const QString& text) {
    if (auto* e = child<QLineEdit>(d, edit); e && e->text().trimmed().isEmpty())
        retype(e, text);
}

// The list's row whose column holds the text, chosen with the list's
// select button.
CardsByName::Handler choose(Dataset* rows, const char* column, const QVariant& value,
                            const char* select = "tbSelect") {
    return [=](QDialog* d) {
        EXPECT_TRUE(rows->locate(QString::fromLatin1(column), value)) << column;
        child<QAction>(d, select)->trigger();
        return d->result();
    };
}

// Triggers the window's pop-up item as the pop-up offers it.
void popupItem(QWidget* window, const char* popup, const char* item) {
    if (auto* menu = window->findChild<QMenu*>(QString::fromLatin1(popup)))
        Q_EMIT menu->aboutToShow();
    QAction* a = window->findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_NE(a, nullptr) << item;
    ASSERT_TRUE(a->isEnabled()) << item;
    a->trigger();
}

// The rows of a table.
int count(const QString& table) {
    QSqlQuery q(DbConnection::current().database());
    return q.exec(QStringLiteral("Select Count(*) From ") +
                  DbConnection::current().dialect().quoteIdentifier(table)) &&
                   q.next()
               ? q.value(0).toInt()
               : -1;
}

// The document tables, one record each once RecordsInEveryRegister made
// them.
const QStringList& documentTables() {
    static const QStringList tables = {
        QStringLiteral("Order"),   QStringLiteral("Certificat"), QStringLiteral("Building"),
        QStringLiteral("TechDoc"), QStringLiteral("GosAkt"),     QStringLiteral("Lease"),
        QStringLiteral("BookReg"), QStringLiteral("BookRec"),    QStringLiteral("RegCard")};
    return tables;
}

// The item of the window's pop-up by its caption, as the pop-up offers it.
QAction* popupCaption(QWidget* window, const char* popup, const QString& caption) {
    auto* menu = window->findChild<QMenu*>(QString::fromLatin1(popup));
    if (!menu)
        return nullptr;
    Q_EMIT menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// A record in each document register beside the rich parcel's state act
// and lease, each made as the registrar makes it: the parcel given its farm
// in its card, the farm's territory and the farm entered on the way; from
// the parcel's pop-ups a registration card under the number proposed, a
// technical documentation and a certificate for the parcel's holder; from
// their registers' windows an order of one of the parcel's owners, a
// building on the parcel, and a book of state acts with an entry for the
// parcel linked to it.
void RecordsInEveryRegister(TMain* main) {
    const int parcel = DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger();
    // The rich parcel's people and firms were written after the program
    // read its lists of them.
    for (Dataset* ds : {DM1->QbPeople, DM1->QsPeople, DM1->QbFirm, DM1->QsFirm})
        if (ds->isActive())
            ds->refresh();
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    CardsByName cards;
    auto& on = cards.Handlers;
    // A first row of an empty directory is entered in its card, which the
    // list offers before it shows.
    const auto entered = [](std::initializer_list<std::pair<const char*, QString>> boxes) {
        const QList<std::pair<const char*, QString>> typed(boxes);
        return [typed](QDialog* d) {
            for (const auto& [box, text] : typed)
                typeIfEmpty(d, box, text);
            return saved(d, "btnSave");
        };
    };
    const auto only = [](QDialog* d) {
        child<QAction>(d, "tbSelect")->trigger();
        return d->result();
    };

    // The territory and the farm, entered from "Списки" as the lists of
    // oblasts, districts, councils and farms offer their cards while empty:
    // oblast 51, district 234 and council 56789 keep the parcel's cadastral
    // number as it is.
    const auto closed = [](QDialog* d) {
        d->reject();
        return d->result();
    };
    on.insert(QStringLiteral("NewArea"),
              entered({{"ID_Area", QStringLiteral("51")}, {"Name", QStringLiteral("Вінницька")}}));
    on.insert(QStringLiteral("NewRegion"), entered({{"ID_Area", QStringLiteral("51")},
                                                    {"ID_Region", QStringLiteral("234")},
                                                    {"Name", QStringLiteral("Тульчинський")}}));
    on.insert(QStringLiteral("NewAdvice"), entered({{"ID_Area", QStringLiteral("51")},
                                                    {"ID_Region", QStringLiteral("234")},
                                                    {"ID_Advice", QStringLiteral("56789")},
                                                    {"Name", QStringLiteral("Вербівська")}}));
    on.insert(QStringLiteral("ListFirm"), choose(DM1->QbFirm, "Name_Who", RichParcel::Firm));
    on.insert(QStringLiteral("NewKSP"), [](QDialog* d) {
        typeIfEmpty(d, "ID_Ksp", QStringLiteral("1"));
        child<QAbstractButton>(d, "btnFirm")->click();
        return saved(d, "btnSave");
    });
    const char* const levels[] = {"ListArea", "ListRegion", "ListAdvice", "ListKSP"};
    for (const char* list : levels)
        on.insert(QString::fromLatin1(list), closed);
    for (const char* item : {"mListArea", "mListRegion", "mListAdvice", "mListKSP"}) {
        QAction* a = main->Item(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    for (const char* table : {"Area", "Region", "Advice", "Ksp"})
        ASSERT_EQ(count(QString::fromLatin1(table)), 1)
            << table << ": " << cards.Shown.join(u' ').toStdString();

    // The farm picked in the parcel's card, level by level.
    for (const char* list : levels)
        on.insert(QString::fromLatin1(list), only);
    on.insert(QStringLiteral("NewObject"), [](QDialog* d) {
        child<QAbstractButton>(d, "sbSelectKsp")->click();
        return saved(d);
    });
    QAction* edit = main->Item(QStringLiteral("mObjectEdit"));
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    DM1->QbObject->refresh();
    ASSERT_TRUE(DM1->QbObject->locate(QStringLiteral("ID_Object"), parcel));
    ASSERT_GT(DM1->QbObject->fieldByName(QStringLiteral("ID_KSP")).AsInteger(), 0)
        << cards.Shown.join(u' ').toStdString();
    ASSERT_EQ(DM1->QbObject->fieldByName(QStringLiteral("IKN")).AsString(), RichParcel::Ikn);

    // From the parcel's pop-ups.
    on.insert(QStringLiteral("NewForAll"), [](QDialog* d) {
        static_cast<TNewForAll*>(d)->Hint = QStringLiteral("Ok");
        return int(QDialog::Accepted);
    });
    on.insert(QStringLiteral("NewRegCard"), [](QDialog* d) { return saved(d); });
    on.insert(QStringLiteral("NewTechDoc"), [](QDialog* d) {
        retype(child<QComboBox>(d, "NAME")->lineEdit(), QStringLiteral("Технічний звіт"));
        typeIfEmpty(d, "ID_Kuatu", RichParcel::Ikn.left(10));
        return saved(d);
    });
    on.insert(QStringLiteral("NewCertificat"), [](QDialog* d) {
        typeIfEmpty(d, "Cert_Num", QStringLiteral("АА-000001"));
        return saved(d);
    });
    on.insert(QStringLiteral("NewCertUser"), [](QDialog* d) {
        typeIfEmpty(d, "DateFirst", QStringLiteral("01.02.2021"));
        return saved(d);
    });
    ASSERT_NO_FATAL_FAILURE(popupItem(main, "pMenuRegCard", "nRegCardAppend"));
    ASSERT_NO_FATAL_FAILURE(popupItem(main, "pMenuTechDoc", "nTechDocAppend"));
    ASSERT_NO_FATAL_FAILURE(popupItem(main, "pMenuCertificat", "nCertificatAppend"));

    // An order of the first owner for a survey of the parcel.
    on.insert(QStringLiteral("ListPeople"), choose(DM1->QbPeople, "Family", RichParcel::Owner1));
    on.insert(QStringLiteral("NewTypeWork"), entered({{"Name", QStringLiteral("Обмір")}}));
    on.insert(QStringLiteral("ListTypeWork"), only);
    on.insert(QStringLiteral("NewOrder"), [](QDialog* d) {
        auto* kind = child<QComboBox>(d, "ID_TypePerson");
        kind->setCurrentIndex(0);
        Q_EMIT kind->activated(0);
        child<QAbstractButton>(d, "sbCustomer")->click();
        child<QAbstractButton>(d, "sbTypeWork")->click();
        retype(child<QLineEdit>(d, "ID_IKN"), RichParcel::Ikn);
        return saved(d);
    });
    Start->wOrderClick();
    QWidget* orders = Start->RegisterWindow(RegisterWindowKind::Order);
    ASSERT_NE(orders, nullptr);
    child<QAction>(orders, "tbAppend")->trigger();

    // A building on the parcel, picked with its holder.
    on.insert(QStringLiteral("ListObjUser"), choose(DM1->QbObjUser, "ID_Object", parcel, "ToolButton2"));
    on.insert(QStringLiteral("NewBuilding"), [](QDialog* d) {
        child<QAbstractButton>(d, "sbObject")->click();
        return saved(d);
    });
    Start->wBuildingClick();
    QWidget* buildings = Start->RegisterWindow(RegisterWindowKind::Building);
    ASSERT_NE(buildings, nullptr);
    child<QAction>(buildings, "mObjectNew")->trigger();

    // A book of state acts for individuals, its entry for the parcel's
    // owners, and the entry's link to the parcel.
    on.insert(QStringLiteral("NewBookReg"), [](QDialog* d) {
        typeInto(child<QLineEdit>(d, "NUMBER"), QStringLiteral("А-1"));
        typeInto(child<QLineEdit>(d, "ID_KUATU"), RichParcel::Ikn.left(10));
        child<QAbstractButton>(d, "ID_TYPE1")->click();
        return saved(d);
    });
    on.insert(QStringLiteral("NewBookRec"), [](QDialog* d) {
        typeInto(child<QLineEdit>(d, "NUMBER"), QStringLiteral("1"));
        typeInto(child<QLineEdit>(d, "ID_KUATU"), RichParcel::Ikn);
        typeInto(child<QLineEdit>(d, "ADDRESS"), RichParcel::Address);
        typeInto(child<QLineEdit>(d, "USER_NAME"), RichParcel::Owner1);
        typeInto(child<QLineEdit>(d, "AREA"), QStringLiteral("0,11"));
        return saved(d);
    });
    Start->wBookRegClick();
    QWidget* books = Start->RegisterWindow(RegisterWindowKind::BookReg);
    ASSERT_NE(books, nullptr);
    child<QAction>(books, "tbAppend")->trigger();
    QAction* entry = popupCaption(books, "pMenuLinks", QStringLiteral("Создать"));
    ASSERT_TRUE(entry && entry->isEnabled());
    entry->trigger();

    EXPECT_TRUE(cards.Unhandled.isEmpty()) << cards.Unhandled.join(u' ').toStdString();
    for (const QString& table : documentTables())
        EXPECT_EQ(count(table), 1) << table.toStdString() << ": " << cards.Shown.join(u' ').toStdString();
    EXPECT_EQ(count(QStringLiteral("BookLnk")), 1);
    EXPECT_EQ(count(QStringLiteral("CertUser")), 1);
    // The one question on the way: the new building's holders, refused.
    QStringList asked;
    for (const auto& shown : prompt.shown())
        asked << shown.text;
    EXPECT_EQ(asked.join(u'\n').toStdString(),
              (QStringLiteral("Добавить собственника(ков) для созданного земельного участка ") +
               RichParcel::Address + QStringLiteral(" ?"))
                  .toStdString());
}
} // namespace

// Items that rightly change nothing visible when pressed on the registers
// holding a record each (RecordsInEveryRegister), with the reason: window ->
// item -> reason.
const QHash<QString, QHash<QString, const char*>>& recordsQuiet() {
    using CommandWalk::Reasons;
    const char* const frame = "opens or brings forward another window of the frame";
    const char* const pending = "nothing pending to save";
    const char* const noSearch = "no search under way to continue";
    static const QHash<QString, QHash<QString, const char*>> windows = [&] {
        QHash<QString, QHash<QString, const char*>> w = {
            {"Order",
             Reasons({{"the order has no visit, document or link to change, delete or view: the cards of "
                       "their \"Создать\" items were closed unsaved",
                       {"nVisitEdit", "nVisitDelete", "nDocEdit", "nDocDelete", "N2", "nLinksDelete"}},
                      {pending, {"tbSave"}}})},
            {"Certificat",
             Reasons({{"present with no action", {"Печать/Сертификата", "Печать/Отмеченных сертификатов"}},
                      {"one certificate: sorted by its number it shows the same", {"sbSortNumber"}},
                      {frame,
                       {"wOrder", "wCertificate", "wObject", "wBuilding", "wTechDoc", "wGosAkt", "wLease",
                        "wBookReg", "wRegCard"}}})},
            {"Building",
             Reasons({{"the building has no holder whose documents to create, change, delete or view: the "
                       "question of its holders was refused",
                       {"nListDocNew", "nListDocEdit", "nListDocDel", "MenuItem1"}},
                      {"the parcel has no plan object of a building kind, so the building has no plan link "
                       "to delete",
                       {"nPlanDel"}},
                      {"the building has no servitude, restriction or pledge to delete: the cards of their "
                       "\"Создать\" items were closed unsaved",
                       {"nServitutDel", "nRestrictionDel", "nPledgeDel"}},
                      {"clears the building's mark, which is clear: the menu's and the pop-up's \"Пометить "
                       "текущую запись\" (N75, nObjectMark), pressed before, set it and cleared it again",
                       {"nObjectUnMark"}},
                      {noSearch, {"tbFindNext"}},
                      {frame,
                       {"wOrder", "wCertificate", "wObject", "wBuilding", "wTechDoc", "wGosAkt", "wLease",
                        "wBookReg", "wRegCard", "wMap"}},
                      {"opens the help in the system's viewer", {"nHelp"}},
                      {pending, {"tbSave"}},
                      {"the table is already open", {"sbTableActive"}}})},
            {"TechDoc", Reasons({{"one documentation: sorted by its date it shows the same", {"sbSortDate"}},
                                 {pending, {"tbSave"}}})},
            {"Gosakt", Reasons({{noSearch, {"tbFindNext"}}, {pending, {"tbSave"}}})},
            {"Lease", Reasons({{"recalculates the lease's area from its outline, the parcel's: the stored "
                                "area already agrees",
                                {"ToolButton2"}},
                               {noSearch, {"tbFindNext"}},
                               {pending, {"tbSave"}}})},
            {"BookReg",
             Reasons(
                 {{"copies to the clipboard", {"N3"}},
                  {"pastes into the entry what N3 copied from it: the same value", {"N4"}},
                  {"no statistics row to change, delete or sort",
                   {"PopupMenuStatistics/Изменить", "PopupMenuStatistics/Удалить", "sbSortRegID"}},
                  {"act on the grid followed last, the statistics' (its pop-up is pressed before the tool "
                   "bar), which holds no row",
                   {"tbEdit", "tbDelete"}},
                  {noSearch, {"tbFindNext"}},
                  {pending, {"tbSave"}}})},
            {"RegCard",
             Reasons(
                 {{"the counts of cards already agree with the one card", {"tbRecalcSum"}},
                  {"act on the grid followed last, the replications' (its pop-up is pressed before the tool "
                   "bar), which holds no row",
                   {"tbEdit", "tbDelete"}},
                  {"copies to the clipboard", {"N57"}},
                  {"pastes into the card what N57 copied from it: the same value", {"N58"}},
                  {"a drop-down: what the bar-code scan assigns is chosen in its menu", {"tbSetScan"}},
                  {"assigns within the settings' oblast (35 when none is set), which the oblast directory, "
                   "holding oblast 51 only, lacks: nothing is asked",
                   {"SetScanMenu/Кода КУАТУ"}},
                  {frame,
                   {"wOrder", "wCertificate", "wObject", "wBuilding", "wTechDoc", "wGosAkt", "wLease",
                    "wBookReg", "wRegCard", "wMap"}},
                  {pending, {"tbSave"}}})},
        };
        // The map's items do what they do on the seeded register, on the
        // rich parcel alone.
        QHash<QString, const char*> map = documentRegistersQuiet().value(QStringLiteral("Plotvue"));
        map.insert(Reasons({{"adds the register's layer to the layer list, whose panel is hidden until it is "
                             "asked for; the rich parcel's contour is stored without the outline the layer "
                             "draws",
                             {"N136", "N66", "N137", "N138", "N139", "N140"}},
                            {"the register holds the rich parcel alone: no earlier or later one",
                             {"aPriorObject", "aNextObject"}},
                            {"opens or brings forward another window of the frame: the registers' windows, "
                             "open from the walk before, stand where they are",
                             {"N117", "N123"}}}));
        w.insert(QStringLiteral("Plotvue"), map);
        return w;
    }();
    return windows;
}

// The error boxes the records walk gives: window -> item -> a fragment of
// the text.
const QHash<QString, QHash<QString, const char*>>& recordsErrors() {
    static const QHash<QString, QHash<QString, const char*>> windows = {
        {"BookReg", {{"pMenu/Удалить", "содержит записи"}}},
    };
    return windows;
}

// Every enabled item of each document register and of the map window,
// pressed on the seeded register: none throws, shows an error box or opens
// a window past the scripted services.
TEST(GuiCommandLinks, DocumentRegistersPressingWalk) {
    // The files outlive the program: the map saves its project on closing.
    WalkFiles files;
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    ASSERT_NE(RegisterOnAParcel(), nullptr);
    walkDocumentRegisters(files, documentRegistersQuiet());
}

// The same walk with a record in every register, made as the registrar
// makes it: the items that act on a record act on it, and the records are
// still there afterwards.
TEST(GuiCommandLinks, DocumentRegistersPressingWalkWithRecords) {
    WalkFiles files;
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    TMain* main = RegisterOnARichParcel();
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(RecordsInEveryRegister(main));
    walkDocumentRegisters(files, recordsQuiet(), recordsErrors());
    // Every deletion was refused: the records are there, the book with the
    // registrar's entry and the four the walk's workbook added to it.
    for (const QString& table : documentTables())
        EXPECT_EQ(count(table), table == QLatin1String("BookRec") ? 5 : 1) << table.toStdString();
    EXPECT_EQ(count(QStringLiteral("BookLnk")), 1);
    EXPECT_EQ(count(QStringLiteral("CertUser")), 1);
    QSqlQuery q(DbConnection::current().database());
    ASSERT_TRUE(q.exec(QStringLiteral("Select Area From Lease")) && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), RichParcel::Area);
}

// The mark and the flag of the only parcel toggle from the parcel grid's
// pop-up and show in that grid: set by the first press, cleared by the
// second; the parcel stays current, with no next row to move to.
TEST(GuiCommandLinks, MarkAndFlagOfTheOnlyParcelShowInItsGrid) {
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    TMain* main = RegisterOnARichParcel();
    ASSERT_NE(main, nullptr);
    ScriptedPrompt prompt;
    // The frame's own windows on showing it are closed.
    CommandWalk::ClosingRunner closing;
    Start->show();
    QApplication::processEvents();
    auto* model = qobject_cast<DatasetModel*>(main->DBGridObject->model());
    ASSERT_NE(model, nullptr);
    const struct {
        const char* item;
        const char* field;
        const char* stored;
    } cases[] = {{"nObjectMark", "Ok", "ю"}, {"nObjectFlag", "Flag", "ь"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const QString field = QString::fromLatin1(c.field);
        const QModelIndex cell = model->index(0, model->columnOfField(field));
        ASSERT_TRUE(cell.isValid());
        const QImage unmarked = main->DBGridObject->grab().toImage();
        for (const QString& stored : {QString::fromUtf8(c.stored), QString()}) {
            ASSERT_NO_FATAL_FAILURE(popupItem(main, "pMenuObject", c.item));
            QApplication::processEvents();
            EXPECT_EQ(DM1->QbObject->fieldByName(QStringLiteral("IKN")).AsString(), RichParcel::Ikn);
            QSqlQuery q(DbConnection::current().database());
            ASSERT_TRUE(q.exec(QStringLiteral("Select %1 From Object").arg(field)) && q.next());
            EXPECT_EQ(q.value(0).toString(), stored);
            EXPECT_EQ(cell.data().toString(), stored);
            EXPECT_EQ(main->DBGridObject->grab().toImage() == unmarked, stored.isEmpty());
        }
    }
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// The register's own "disabled" marks are checked against the items its
// command map shows permanently disabled, not trusted: every main-menu item
// the map marks so is one of them, each of them is there and disabled on the
// window, and every other main-menu item of the map is enabled.
TEST(GuiCommandLinks, RegisterDisabledItemsAreTheMapsOwn) {
    RegisterWindowRun program;
    TMain* main = program.open();
    ASSERT_NE(main, nullptr);
    const QSet<QString> disabled = {
        QStringLiteral("Участок/Дублировать"),
        QStringLiteral("Участок/Объединение отмеченных участков по адресу"),
        QStringLiteral("Участок/Слияние двух участков"),
        QStringLiteral("Участок/Проставить смежников для всех отмеченных участков"),
        QStringLiteral("Расчёты/Паевание ..."),
        QStringLiteral("Расчёты/Расчёт и уравнивание теодолитных ходов и пикетов"),
        QStringLiteral("Агрогруппы/Расчёт среднего бала и индексов плодородия почв"),
        QStringLiteral("Печать/Расчёта денежной оценки отмеченных участков"),
        QStringLiteral("Печать/Расчёта денежной оценки остатков"),
        QStringLiteral("Печать/Описания прав на земельный участок"),
        QStringLiteral("Печать/Описания прав на объекты недвижимости"),
        QStringLiteral("Печать/Ограничений на земельный участок"),
        QStringLiteral("Печать/Ограничений на объекты недвижимости"),
        QStringLiteral("Печать/Разработки по форме 6Зем"),
        QStringLiteral("Печать/Разработки по форме 2Зем"),
        QStringLiteral("Печать/Отчёта по собственникам (пользователям) участков"),
        QStringLiteral("Импорт/MS Excel/Участков"),
        QStringLiteral("Импорт/MS Excel/Переименование участков и присвоение значений"),
        QStringLiteral("Импорт/MS Excel/Дополнительных данных для владельцев"),
        QStringLiteral("Импорт/MS Excel/Дополнительных данных для участков"),
        QStringLiteral("Импорт/MS Excel/Адресов для участков и владельцев"),
        QStringLiteral("Сервис/Дублирование текущего ограничения всем отмеченным участкам"),
        QStringLiteral("Сервис/Дублирование текущей аренды всем отмеченным участкам"),
    };
    QSet<QString> seen;
    for (const CommandMap::MapItem& m : CommandMap::Items()) {
        const QString container = QString::fromUtf8(m.Container);
        if (container.isEmpty() || container.at(0).unicode() < 0x400)
            continue; // pop-ups and tool bars are checked by their own tests
        const QString key = container + QLatin1Char('/') + QString::fromUtf8(m.Caption);
        QAction* a = main->Item(QString::fromLatin1(m.Item));
        if (m.Disabled) {
            EXPECT_TRUE(disabled.contains(key)) << "marked disabled, not by the map: " << key.toStdString();
            seen.insert(key);
            if (a) {
                EXPECT_FALSE(a->isEnabled()) << m.Item;
            }
        } else {
            EXPECT_FALSE(disabled.contains(key)) << "disabled by the map, not marked: " << key.toStdString();
        }
    }
    for (const QString& key : disabled)
        EXPECT_TRUE(seen.contains(key)) << "missing: " << key.toStdString();
}
