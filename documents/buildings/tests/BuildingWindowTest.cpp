// The real-estate register window, offscreen, on the user's main road.
#include "data/AccessRights.h"
#include "data/Data4.h"
#include "data/tests/ModulesFixture.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/buildings/BuildingLogic.h"
#include "documents/buildings/FBuilding.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/SqlSelectGuard.h"
#include "platform/system/IniFile.h"
#include "register/records/RegisterWindowsUi.h"
#include "shell/Settings.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

// The window takes the last run's building and filter; Enter in the filter
// shows the four lines; a digit and a letter open their find boxes; without
// right 21 nothing deletes and the grids are read-only; the query panel
// refuses without right 50 and refuses a writing text with it; marking all
// keeps to the filter.
VLM_BOTH_BACKENDS(GuiBuildings, RegisterWindowMainRoad, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    TDM4 dm4;
    DM4 = &dm4;
    dm4.Create();
    RegisterBuilder build(m.conn());
    // Inserts one Building row and returns its new ID_Building, so the test can later check which
    // row is current by key and not by position.
    const auto building = [&](const char* ikn, const char* address) {
        return build.insert(QStringLiteral("Building"), {QStringLiteral("ID_IKN"), QStringLiteral("Address")},
                            {QString::fromLatin1(ikn), u(address)}, QStringLiteral("ID_Building"));
    };
    // The first two numbers begin with 1234 and the third with 5234, so a prefix filter such as
    // 12345 keeps two of the three rows.
    building("1234567890:01:001:0001", "вул. Лісова, 1");
    const int second = building("1234567890:01:001:0002", "вул. Лісова, 2");
    building("5234567890:01:001:0003", "вул. Польова, 3");
    {
        // The inner block ends the IniFile before the window is made, so the building key and the
        // filter text are written by the time the window starts.
        IniFile ini(Settings::FileName());
        ini.WriteInteger(u("Интерфейс"), u("Код объекта"), second);
        ini.WriteString(u("Интерфейс"), u("Код КУАТУ в окне недвижимость"), QStringLiteral("1234"));
    }
    // The rows went in after dm4.Create(), so the query is closed and opened again to read them.
    dm4.QbBuilding->close();
    dm4.QbBuilding->open();
    // The first half of the test runs with no rights at all; the query panel's right is granted
    // further down.
    m.dm1->LoginRights.clear();
    DocumentWindows::install();
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::Building)());
    auto* win = static_cast<TBuilding*>(w.get());
    w->show();
    // The link is a separate interface of the same window. ASSERT_TRUE stops the test here,
    // because the next lines use the pointer.
    auto* link = dynamic_cast<BuildingWindowLink*>(w.get());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->EditSQLText(), QStringLiteral("1234"));
    EXPECT_EQ(dm4.QbBuilding->fieldByName(QStringLiteral("ID_Building")).AsInteger(), second);
    EXPECT_TRUE(child<QToolButton>(w.get(), "sbSortIKN")->isChecked());

    win->EditSQL->setText(QStringLiteral("12345"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the query text can be checked straight
    // away.
    QCoreApplication::sendEvent(win->EditSQL, &enter);
    EXPECT_EQ(win->MemoSQL->toPlainText(),
              QStringLiteral("Select * \nFrom Building \nWhere ID_IKN Like '12345%' \nOrder By ID_IKN"));
    // 12345% matches the numbers ending in 0001 and 0002 but not 5234567890, which gives 2. The
    // building that was current before the filter stays current.
    EXPECT_EQ(dm4.QbBuilding->recordCount(), 2);
    EXPECT_EQ(dm4.QbBuilding->fieldByName(QStringLiteral("ID_Building")).AsInteger(), second);

    QStringList asked;
    // Stands in for the question box: it notes the caption and the prefilled text, then returns
    // false, so only the opening of the search is tested. It holds a reference to the local list,
    // hence the reset to nullptr below.
    ShellLinks::services().AskLine = [&asked](const QString& caption, QString& text) {
        asked << caption + QLatin1Char('|') + text;
        return false;
    };
    typeInto(win->DBGridObject, QStringLiteral("5"));
    typeInto(win->DBGridObject, u("в"));
    EXPECT_EQ(asked, (QStringList{u("Найти кад.номер/штрих-код|5"), u("Найти адрес объекта|в")}));
    ShellLinks::services().AskLine = nullptr;

    // Without right 21: no delete, read-only grids.
    ScriptedPrompt prompt;
    EXPECT_FALSE(win->nObjectDel->isEnabled());
    // The command is triggered directly as well, since the check above covers only nObjectDel. All
    // 3 rows must remain, and the unexpected() check at the end also catches a question asked
    // here.
    win->tbRecordDel->trigger();
    EXPECT_EQ(m.value("Select Count(*) From Building").toInt(), 3);
    EXPECT_EQ(win->DBGridObject->editTriggers(), QAbstractItemView::NoEditTriggers);

    // The query panel.
    prompt.expect(u("Нет прав на выполнение запросов к базе данных"));
    // The answer is queued before the click because the command runs inside click(). LoginRights
    // is still empty, so the refusal is about rights.
    win->sbTableActive->click();
    m.dm1->LoginRights = {AccessRights::QueryPanel};
    win->MemoSQL->setPlainText(u("Update Building Set Ok = 'ю'"));
    prompt.expect(QString::fromUtf8(SqlSelectGuard::kRefused));
    win->sbTableActive->click();
    // No row got a mark, so the Update did not run, and the list still holds the 2 filtered rows.
    EXPECT_EQ(m.value("Select Count(*) From Building Where Ok Is Not Null").toInt(), 0);
    EXPECT_EQ(dm4.QbBuilding->recordCount(), 2);
    win->MemoSQL->setPlainText(QStringLiteral("Select * From Building Order By Address"));
    win->sbTableActive->click();
    EXPECT_EQ(dm4.QbBuilding->recordCount(), 3);

    // Marking all keeps to the filter.
    prompt.expect(u("Вы уверены, что хотите пометить все объекты от начала списка зелёными пометками ?"),
                  MbOk);
    // The panel's query lists 3 buildings at this point, while the filter box still holds 12345.
    // Two rows marked and two listed afterwards show that the command goes by the filter and not
    // by the panel's query.
    win->N179->trigger();
    EXPECT_EQ(m.value("Select Count(*) From Building Where Ok = ?", {u("ю")}).toInt(), 2);
    EXPECT_EQ(dm4.QbBuilding->recordCount(), 2);
    // Zero pending means each scripted message did appear; the next check makes sure that no other
    // did.
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty());
    // The window goes first because it works on dm4, a local of this test. DM4 is cleared so that
    // the global pointer does not outlive it.
    w.reset();
    DocumentWindows::reset();
    RegisterWindows::reset();
    DM4 = nullptr;
}
