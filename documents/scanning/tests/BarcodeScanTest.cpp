// Scanned barcodes: the cards' values and the waybill of books, without
// windows and through the scanning window.
#include "documents/scanning/BarcodeScan.h"
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/regcards/RegCardLogic.h"
#include "documents/scanning/FScan.h"
#include "documents/tests/DocumentsDb.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/sql/SqlDialect.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Gives the tests cards that differ in number and barcode alone, so a changed state, date or
// territory can be put down to the code being tested.
struct ScanDb : DocumentsDb {
    explicit ScanDb(DbKind kind) : DocumentsDb(kind) {
        atEnd = [] { RegCards::Requery({}, RegCards::InitialOrder()); };
    }
    // The starting values differ from what the tests assign: state 1 becomes 4, the date of 2001
    // becomes one of 2026, and the territory 3510100000 becomes 3510200000. The returned key is
    // what the tests later select by.
    int card(const char* number, const char* barcode) {
        return build.card({.C_Number = u(number),
                           .IKN = u("3510100000"),
                           .Barcode = u(barcode),
                           .ID_TypeStatus = 1,
                           .C_Date = QDateTime(QDate(2001, 1, 1), QTime())});
    }
    QVariant value(const char* sql, const QVariant& key) { return m.value(QString::fromLatin1(sql), {key}); }
};
} // namespace

// Three codes, two known (one stored with fifteen digits): the state and
// today's date written, the panels counted; codes of 15 and 17 characters
// are neither looked up nor counted.
VLM_BOTH_BACKENDS(BarcodeScan, CardsTakeTheValue, DbKind kind) {
    ScanDb db(kind);
    const int first = db.card("КВ000001", "3510101000000001");
    // Stored without its leading zero: the scan of 0510101000000002 below has to find this row
    // through its fifteen-digit form.
    const int second = db.card("КВ000002", "510101000000002");
    const int other = db.card("КВ000003", "3510101000000003");
    // The requery follows the inserts, so that the new rows are in the register Apply searches.
    RegCards::Requery({}, RegCards::InitialOrder());
    const QDate today(2026, 3, 4);
    BarcodeScan::Session s;
    s.mode = BarcodeScan::State;
    s.assignId = 4;
    // The first code matches as it stands, the second after trimming and in its shorter form, the
    // third is a miss. The fourth equals a stored barcode but has 15 characters, and the fifth has
    // 17, so both are ignored. That gives 2 selected + 1 not found = 3 scanned.
    for (const char* code : {"3510101000000001", " 0510101000000002 ", "3510101000000099", "510101000000002",
                             "35101010000000031"})
        BarcodeScan::Apply(s, u(code), today);
    EXPECT_EQ(BarcodeScan::Panels(s), (QStringList{u("Отсканировано 3"), u("Выбрано 2"), u("Не найдено 1")}));
    for (int key : {first, second}) {
        EXPECT_EQ(db.value("Select ID_TypeStatus From RegCard Where ID_RegCard = ?", key).toInt(), 4);
        EXPECT_EQ(
            SqlDialect::dateFromDb(db.value("Select C_Date From RegCard Where ID_RegCard = ?", key)).date(),
            today);
    }
    // The third card was not scanned and must keep the state it was built with, which shows that
    // the edits went to the located rows.
    EXPECT_EQ(db.value("Select ID_TypeStatus From RegCard Where ID_RegCard = ?", other).toInt(), 1);

    // The other card modes each write a single column, so one card serves them in turn.
    const struct {
        int mode;
        const char* column;
        QVariant expected;
    } modes[] = {{BarcodeScan::Replication, "ID_Replication", 7},
                 {BarcodeScan::Performer, "ID_Performer", 7},
                 {BarcodeScan::Territory, "IKN", u("3510200000")}};
    for (const auto& m : modes) {
        // A fresh session for each mode makes the expected count 1 every time.
        BarcodeScan::Session t;
        t.mode = m.mode;
        t.assignId = 7;
        // Both the number and the text are set, so a mode that took the wrong one would show: the
        // territory would read 7 instead of 3510200000.
        t.assignText = u("3510200000");
        BarcodeScan::Apply(t, u("3510101000000003"), today);
        EXPECT_EQ(t.selected, 1);
        // A column name cannot be bound as a parameter, so it is put into the SQL text and the key
        // alone is bound. Comparing as text lets one check serve both numbers and strings.
        EXPECT_EQ(db.value(QStringLiteral("Select %1 From RegCard Where ID_RegCard = ?")
                               .arg(QString::fromLatin1(m.column))
                               .toLatin1()
                               .constData(),
                           other)
                      .toString(),
                  m.expected.toString())
            << m.column;
    }
}

// The waybill: a book found by its barcode takes the firm, the person and
// today's date; an unknown code counts as not found.
VLM_BOTH_BACKENDS(BarcodeScan, WaybillFillsTheBook, DbKind kind) {
    ScanDb db(kind);
    const int book =
        db.build.insert(QStringLiteral("BookReg"),
                        {QStringLiteral("Number"), QStringLiteral("ID_Type"), QStringLiteral("ID_Kuatu"),
                         QStringLiteral("Barcode")},
                        {u("К-1"), 1, u("3510100000"), u("3510112000000005")}, QStringLiteral("ID_Bookreg"));
    // The book was inserted through the builder and not through this dataset, so it is reopened to
    // read the new row before Apply looks for it.
    db.m.dm1->QbBookReg->close();
    db.m.dm1->QbBookReg->open();
    BarcodeScan::Session s;
    s.mode = BarcodeScan::Waybill;
    // The firm and the person get different numbers, so writing one into the other's column would
    // fail the checks.
    s.assignId = 11;
    s.assignId2 = 12;
    BarcodeScan::Apply(s, u("3510112000000005"), QDate(2026, 3, 4));
    // This code differs from the stored one in its last digit. It adds 1 to the misses and none to
    // the selected, hence 2 scanned in the panels.
    BarcodeScan::Apply(s, u("3510112000000006"), QDate(2026, 3, 4));
    EXPECT_EQ(BarcodeScan::Panels(s), (QStringList{u("Отсканировано 2"), u("Выбрано 1"), u("Не найдено 1")}));
    EXPECT_EQ(db.value("Select ID_Firm From BookReg Where ID_Bookreg = ?", book).toInt(), 11);
    EXPECT_EQ(db.value("Select ID_People From BookReg Where ID_Bookreg = ?", book).toInt(), 12);
    EXPECT_EQ(
        SqlDialect::dateFromDb(db.value("Select DateState From BookReg Where ID_Bookreg = ?", book)).date(),
        QDate(2026, 3, 4));
}

// The window: a digit typed into the memo opens the barcode prompt with
// that digit; the answered codes are applied and counted in the panels.
VLM_BOTH_BACKENDS(GuiBarcodeScan, MemoScansCodes, DbKind kind) {
    ScanDb db(kind);
    db.card("КВ000001", "3510101000000001");
    db.card("КВ000002", "3510101000000002");
    RegCards::Requery({}, RegCards::InitialOrder());
    DirectoryWindows::install();
    auto* scan = qobject_cast<TFormScan*>(DocumentWindows::window(QStringLiteral("FormScan")));
    ASSERT_TRUE(scan);
    scan->session.mode = BarcodeScan::Replication;
    scan->session.assignId = 3;
    // A count left from an earlier showing. FormShow has to clear it, or the two cards found below
    // would bring the selected panel to 7 instead of 2.
    scan->session.selected = 5;
    scan->FormShow();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    // One scripted answer for each digit typed below: two known codes, an unknown one, and one of
    // six characters that is not counted.
    for (const char* code : {"3510101000000001", "3510101000000002", "3510101000000077", "351010"}) {
        runner.expect("NewForAll", [code](QDialog* d) {
            auto* p = static_cast<TNewForAll*>(d);
            EXPECT_EQ(p->windowTitle(), u("Найти штрих-код"));
            // The digit that opened the prompt is already in its edit. The script then replaces
            // the whole text with the full code.
            EXPECT_EQ(p->Edit->text(), u("3"));
            p->Edit->setText(u(code));
            p->Hint = QStringLiteral("Ok");
            return int(QDialog::Accepted);
        });
    }
    // The x must be swallowed without a prompt and the 3 must open one, so four rounds use up
    // exactly the four expected prompts.
    for (int i = 0; i < 4; ++i)
        typeInto(scan->MemoScan, QStringLiteral("x3"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_TRUE(scan->MemoScan->toPlainText().isEmpty());
    QStringList panels;
    for (QLabel* l : scan->panels)
        panels << l->text();
    EXPECT_EQ(panels, (QStringList{u("Отсканировано 3"), u("Выбрано 2"), u("Не найдено 1")}));
    // Read from the table and not from the window: the two cards found carry the assigned number.
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCard Where ID_Replication = 3")).toInt(), 2);
}

// A keyboard-wedge scanner on a real X screen (ctest runs this under
// xvfb-run): sixteen digits and Enter typed at 5 ms a key into the memo
// reach the prompt the first digit opens, in order, and count once.
TEST(GuiXvfbScan, ScannerKeysCountOnce) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X screen (ctest runs it under xvfb-run)";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is missing";
    ScanDb db(DbKind::SQLite);
    db.card("КВ000001", "3510101000000001");
    RegCards::Requery({}, RegCards::InitialOrder());
    DirectoryWindows::install();
    auto* scan = qobject_cast<TFormScan*>(DocumentWindows::window(QStringLiteral("FormScan")));
    ASSERT_TRUE(scan);
    scan->session.mode = BarcodeScan::Replication;
    scan->session.assignId = 3;
    scan->FormShow();
    scan->show();
    scan->activateWindow();
    scan->MemoScan->setFocus();
    // xdotool types into whichever window has the keyboard focus, so the window must be active and
    // the memo focused before typing starts.
    ASSERT_TRUE(QTest::qWaitForWindowActive(scan));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan->MemoScan->hasFocus(); }));

    // The prompts run as the program runs them, each one counted.
    struct RealModal : ModalRunner {
        // Taken at construction, before this runner is installed. The destructor puts the earlier
        // runner back, so later tests do not call an object that no longer exists.
        ModalRunner* before = Modal::current();
        int prompts = 0;
        QStringList codes;
        ~RealModal() override { Modal::install(before); }
        int exec(QDialog* d) override {
            auto* prompt = qobject_cast<TNewForAll*>(d);
            // Counted before the dialog runs, so a prompt that has to be closed by the watchdog is
            // counted too.
            prompts += prompt ? 1 : 0;
            const int result = d->exec();
            // The text is read after the dialog has closed, when it holds the code as it was
            // answered.
            if (prompt)
                codes << prompt->Edit->text();
            return result;
        }
    } shows;
    Modal::install(&shows);
    // A prompt found open by the watchdog, every ten seconds, is closed, so
    // the test ends even when a loaded machine opens it late.
    QString stuck;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (auto* p = qobject_cast<TNewForAll*>(DirectoryWindows::existing(QStringLiteral("NewForAll"))))
            if (p->isVisible()) {
                // The text stays null unless the watchdog had to act, which is what the isNull
                // check at the end relies on. It also shows how many digits had arrived.
                stuck = p->Edit->text();
                p->reject();
            }
    });
    watchdog.start(10000);
    QProcess typing;
    // Sixteen digits and Enter are 17 keys, about 85 ms at 5 ms each. Some may therefore reach the
    // memo while the prompt is still opening, the case the window's event filter handles.
    typing.start(xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"),
                           QStringLiteral("3510101000000001\n")});
    ASSERT_TRUE(typing.waitForStarted());
    const auto panels = [&] {
        QStringList texts;
        for (QLabel* l : scan->panels)
            texts << l->text();
        return texts;
    };
    // The wait also runs the event loop, in which the typed keys arrive and the prompt opens.
    EXPECT_TRUE(QTest::qWaitFor([&] { return typing.state() == QProcess::NotRunning; }, 10000));
    // The typing process may end before its last keys are handled, so the panel itself is waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panels().value(0) == u("Отсканировано 1"); }, 5000));
    // The Enter after the code opens nothing and counts nothing.
    QTest::qWait(200);
    scan->hide();
    EXPECT_TRUE(stuck.isNull()) << "prompt left open with " << stuck.toStdString();
    // A second prompt would mean that a late digit or the Enter had been taken for a new code.
    EXPECT_EQ(shows.prompts, 1);
    // The full text shows that no digit was lost, doubled or moved between the memo and the
    // prompt.
    EXPECT_EQ(shows.codes, QStringList{u("3510101000000001")});
    EXPECT_EQ(panels(), (QStringList{u("Отсканировано 1"), u("Выбрано 1"), u("Не найдено 0")}));
    EXPECT_EQ(db.m.value(QStringLiteral("Select Count(*) From RegCard Where ID_Replication = 3")).toInt(), 1);
    EXPECT_TRUE(scan->MemoScan->toPlainText().isEmpty());
}
