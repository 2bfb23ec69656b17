// The register after the server ended the program's session: every command
// a user presses (a scroll, a refresh, a card's save) tells the loss in the
// program's words and what to do, in full once and shortly after, never the
// statement that met it nor the server's English, and the window lives on.
#include "forms/CardKitUi.h"
#include "platform/dataset/DatasetNavigatorUi.h"
#include "platform/sql/ConnectionLost.h"
#include "register/main/FMain.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/MainWindowFixture.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
struct Window : ActiveMainWindow {
    ~Window() { RegisterWindows::reset(); }
};

// The server ends the program's session, as a stopped server does.
void loseConnection(RegisterDb& db) {
    const QVariant pid = db.m.value(QStringLiteral("Select pg_backend_pid()"));
    DbConnection other;
    other.open(db.m.conn().target(), db.m.pg->user(), QString());
    TestDb::runAll(other, QStringLiteral("Select pg_terminate_backend(?)"), {pid});
}
} // namespace

TEST(PgGuiLostConnection, RegisterCommandsTellTheLossInTheProgramsWords) {
    VLM_REQUIRE_PG();
    RegisterDb db(DbKind::PostgreSQL);
    for (const char* ikn : {"0512300456:01:001:0001", "0512300456:01:001:0002", "0512300456:01:001:0003"})
        db.addParcel(QString::fromLatin1(ikn), 0);
    db.start();
    Window w;
    TMain& m = *w.main;
    ScriptedPrompt prompt;
    prompt.answerAll(MbOk);
    ScriptedModalRunner runner;

    // The server goes while a parcel's card is open: its save tells the loss
    // and the card stays open.
    runner.expect("NewObject", [&](QDialog* d) {
        typeInto(child<QLineEdit>(d, "Address"), QString::fromUtf8("вул. Садова, 9"));
        loseConnection(db);
        child<QPushButton>(d, "SpeedButton1")->click();
        EXPECT_EQ(prompt.shown().size(), 1);
        EXPECT_NE(static_cast<TCardWindow*>(d)->Hint(), QStringLiteral("Ok"));
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    m.Item(QStringLiteral("tbRecordEdit"))->trigger();
    QCoreApplication::processEvents();
    // Then a scroll, a jump to the end and a refresh.
    for (const char* button : {"nbNext", "nbLast", "nbRefresh"}) {
        auto* b = m.DBNavigator->findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        b->click();
        QCoreApplication::processEvents();
    }

    ASSERT_GE(prompt.shown().size(), 2);
    EXPECT_EQ(prompt.shown().first().text, ConnectionLost::Text());
    for (const ScriptedPrompt::Shown& s : prompt.shown()) {
        EXPECT_TRUE(s.text == ConnectionLost::Text() || s.text == ConnectionLost::ShortText())
            << s.text.toStdString();
        for (const char* word : {"SELECT", "INSERT", "From", "Object", "server", "connection", "SQL"})
            EXPECT_FALSE(s.text.contains(QString::fromLatin1(word), Qt::CaseInsensitive))
                << s.text.toStdString();
    }
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_TRUE(m.isVisible());
}
