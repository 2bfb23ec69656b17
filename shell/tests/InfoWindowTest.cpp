/*
 * Tests the information window: which address labels show, what a click on them opens, and how the
 * window closes. The fixture replaces the URL opener with one that records each address, so no
 * browser or mail program starts. Settings are written before make(), or FormShow is called again,
 * because the labels take their addresses there.
 */
#include "shell/FInfo.h"
#include "shell/Help.h"
#include "shell/Settings.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct InfoWindow {
    TestEnv env;
    ScriptedPrompt prompt;
    QList<QUrl> opened;
    // Set to false to play a system that cannot open the address.
    bool openerWorks = true;
    std::unique_ptr<TInfo> w;
    InfoWindow() {
        Settings::Reset();
        // The opener captures this fixture, so the destructor has to take it out again.
        UrlOpener::SetOpener([this](const QUrl& u) {
            opened << u;
            return openerWorks;
        });
    }
    ~InfoWindow() {
        // The window goes first, while the environment, prompt and opener it may use still exist.
        w.reset();
        UrlOpener::SetOpener(nullptr);
        Settings::Reset();
    }
    TInfo* make() {
        w = std::make_unique<TInfo>();
        w->FormShow();
        w->show();
        return w.get();
    }
};
} // namespace

TEST(GuiInfo, AddressesComeFromTheSettingsAndAreEmptyByDefault) {
    InfoWindow f;
    TInfo* w = f.make();
    EXPECT_EQ(w->size(), QSize(640, 480));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_EQ(w->WebLabels.size(), 6);
    ASSERT_EQ(w->MailLabels.size(), 4);
    for (InfoLabel* l : w->WebLabels + w->MailLabels)
        EXPECT_FALSE(l->isVisible()) << l->objectName().toStdString();
    EXPECT_EQ(w->SpeedButton7->toolTip(), "Закрыть");

    Settings::SetText(Setting::edInfoWeb2, "www.example.org/vlm");
    Settings::SetText(Setting::edInfoMail1, "support@example.org");
    Settings::SetText(Setting::edInfoName1, "Олено");
    // The window is already showing; this second call brings the three new settings to the labels.
    w->FormShow();
    InfoLabel* web = w->findChild<InfoLabel*>("Label4");
    InfoLabel* mail = w->findChild<InfoLabel*>("Label1");
    EXPECT_TRUE(web->isVisible());
    EXPECT_EQ(web->toolTip(), "www.example.org/vlm");
    EXPECT_EQ(mail->toolTip(), "support@example.org");
    EXPECT_EQ(web->cursor().shape(), Qt::PointingHandCursor);
    // Its own address is still empty, so it stays hidden while its neighbours appear.
    EXPECT_FALSE(w->findChild<InfoLabel*>("Label3")->isVisible());
}

TEST(GuiInfo, LinksOpenWithoutClosingAndMailCarriesTheVersion) {
    InfoWindow f;
    Settings::SetText(Setting::edInfoWeb1, "https://example.org/vlm");
    Settings::SetText(Setting::edInfoMail3, "help@example.org");
    Settings::SetText(Setting::edInfoName3, "Петре");
    TInfo* w = f.make();
    InfoLabel* web = w->findChild<InfoLabel*>("Label3");
    InfoLabel* mail = w->findChild<InfoLabel*>("Label7");
    // Spaces and Cyrillic stand unencoded in this text; the subject carries the version and the
    // body the name from the settings.
    EXPECT_EQ(w->MailText(mail),
              "mailto:help@example.org?subject=Re: VLM 6.0.3.5 QZ&body=   Добрый день, Петре !%0d");

    QTest::mouseClick(web, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible()); // a link does not close the window
    QTest::mouseClick(mail, Qt::LeftButton);
    QTest::mouseClick(mail, Qt::LeftButton); // two clicks, two messages
    // One click on the web label and two on the mail label.
    ASSERT_EQ(f.opened.size(), 3);
    EXPECT_EQ(f.opened[0], QUrl("https://example.org/vlm"));
    EXPECT_EQ(f.opened[1].scheme(), "mailto");
    EXPECT_EQ(f.opened[1].path(), "help@example.org");
    // Decoded fully, because the URL may hold the Cyrillic greeting percent-encoded.
    EXPECT_TRUE(f.opened[1].query(QUrl::FullyDecoded).contains("Добрый день, Петре !"));
    EXPECT_TRUE(w->isVisible());

    f.openerWorks = false;
    f.prompt.expect("Auto method failed.");
    QTest::mouseClick(mail, Qt::LeftButton);
    EXPECT_TRUE(f.prompt.unexpected().isEmpty());
    // Nothing pending means that the failure message did appear.
    EXPECT_EQ(f.prompt.pending(), 0);
}

TEST(GuiInfo, PictureCloseLabelButtonAndEscCloseTheWindow) {
    const char* ways[] = {"picture", "Label10", "SpeedButton7", "Esc"};
    for (const char* way : ways) {
        // A new window for each way, since the previous one has been closed.
        InfoWindow f;
        TInfo* w = f.make();
        const QString how = QString::fromLatin1(way);
        if (how == "picture")
            QTest::mouseClick(w->Image1, Qt::LeftButton, {}, QPoint(20, 20));
        else if (how == "Label10")
            QTest::mouseClick(w->Label10, Qt::LeftButton);
        else if (how == "SpeedButton7")
            w->SpeedButton7->click();
        else
            QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible()) << way;
        // A click that closes must not also follow a link.
        EXPECT_TRUE(f.opened.isEmpty());
    }
}

TEST(GuiInfo, ShownModallyThroughTheRunner) {
    InfoWindow f;
    ScriptedModalRunner modal;
    // The runner answers the dialog from the script, so Execute returns without a user.
    modal.expect("Info", [](QDialog*) { return int(QDialog::Rejected); });
    TInfo info;
    EXPECT_EQ(info.Execute(), QDialog::Rejected);
    EXPECT_TRUE(modal.unexpected().isEmpty());
}
