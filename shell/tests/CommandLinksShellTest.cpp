// The settings, information and splash windows carry the commands and
// keys they must, and every one of them, pressed, works: no exception, no
// error box, no window past the scripted services.
#include "shell/FAbout.h"
#include "shell/FInfo.h"
#include "shell/FSetup.h"
#include "shell/Help.h"
#include "shell/Settings.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {
// The buttons the window lacks or carries with another caption or hint.
QStringList compareButtons(QWidget* window,
                           std::initializer_list<std::tuple<const char*, const char*, const char*>> table) {
    QStringList out;
    for (const auto& [name, caption, hint] : table) {
        auto* b = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (!b) {
            out << QString::fromLatin1(name) + QStringLiteral(": missing");
            continue;
        }
        if (caption && b->text() != QString::fromUtf8(caption))
            out << QString::fromLatin1(name) + QStringLiteral(": caption \"") + b->text() + QLatin1Char('"');
        if (hint && b->toolTip() != QString::fromUtf8(hint))
            out << QString::fromLatin1(name) + QStringLiteral(": hint \"") + b->toolTip() + QLatin1Char('"');
    }
    return out;
}

// An empty file of that name in the test's folder.
QString fixture(const TestEnv& env, const char* name) {
    const QString path = env.path(QStringLiteral("fixtures/") + QString::fromLatin1(name));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}
} // namespace

// "Сохранить " and "Отменить" stand at the bottom; every file, font and
// colour button, pressed, opens its dialog, the open-file dialogs answered
// with a file of their kind, which reaches the button's box.
namespace {
// The setup window's items that rightly change nothing visible when
// pressed, with the reason.
QHash<QString, const char*> setupQuiet() {
    return CommandWalk::Reasons({{"the option its setting holds at first, chosen already",
                                  {"button/старая", "button/вс. площадь", "button/внутри", "button/XY"}}});
}
} // namespace

TEST(GuiCommandLinksShell, SetupPressingWalk) {
    TestEnv env;
    Settings::Reset();
    auto setup = std::make_unique<TFormSetup>();
    const QStringList differ = compareButtons(setup.get(), {
                                                               {"SpeedButton1", "Сохранить ", nullptr},
                                                               {"SpeedButton3", "Отменить", nullptr},
                                                           });
    EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
    const QHash<QString, QString> files = {{QStringLiteral("exe"), fixture(env, "arj.exe")},
                                           {QStringLiteral("xls"), fixture(env, "h6_35.xls")},
                                           {QStringLiteral("db"), fixture(env, "Vlm5.db")}};
    setup->show();
    // Page by page, as the user reaches the buttons; the bottom ones once.
    CommandWalk::PressResult r;
    QHash<QString, const char*> skip;
    for (int page = 0; page < setup->PageControl1->count(); ++page) {
        setup->PageControl1->setCurrentIndex(page);
        const CommandWalk::PressResult p = CommandWalk::Press(setup.get(), skip, {}, nullptr, files);
        r.Failed << p.Failed;
        r.Pressed << p.Pressed;
        r.Answered << p.Answered;
        r.Unchanged << p.Unchanged;
        for (const QString& key : p.Pressed)
            skip.insert(key, "pressed on an earlier page");
        // Save and cancel close the window, which loses its page.
        setup->show();
    }
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    const QString quiet = r.Quiet(setupQuiet());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();
    for (const char* button :
         {"SpeedButton1", "SpeedButton3", "SpeedButton2", "SpeedButton4", "SpeedButton5", "SpeedButton6",
          "SpeedButton7", "SpeedButton9", "SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton13",
          "SpeedButton14", "SpeedButton15", "SpeedButton16"})
        EXPECT_TRUE(r.Pressed.contains(QLatin1String(button))) << button;
    // Four archivers, three templates and the merge base were answered.
    EXPECT_EQ(r.Answered.count(QStringLiteral("arj.exe")), 4);
    EXPECT_EQ(r.Answered.count(QStringLiteral("h6_35.xls")), 3);
    EXPECT_EQ(r.Answered.count(QStringLiteral("Vlm5.db")), 1);
    // The chosen files reached their boxes.
    EXPECT_EQ(setup->ControlText(Setting::Edit65), files.value(QStringLiteral("exe")));
    EXPECT_EQ(setup->ControlText(Setting::Edit113), files.value(QStringLiteral("xls")));
    EXPECT_EQ(setup->ControlText(Setting::edFileName), files.value(QStringLiteral("db")));
    RecordProperty("unchanged", r.Unchanged.join(QLatin1Char(' ')).toStdString());
    setup.reset();
    Settings::Reset();
}

// The close button with its hint and the Esc action close the window; the
// web and mail labels open their addresses without closing it.
TEST(GuiCommandLinksShell, InfoPressingWalk) {
    TestEnv env;
    ScriptedPrompt prompt;
    Settings::Reset();
    QList<QUrl> opened;
    UrlOpener::SetOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    const Setting web[] = {Setting::edInfoWeb1, Setting::edInfoWeb2, Setting::edInfoWeb3,
                           Setting::edInfoWeb4, Setting::edInfoWeb5, Setting::edInfoWeb6};
    for (int i = 0; i < 6; ++i)
        Settings::SetText(web[i], QStringLiteral("https://example.org/%1").arg(i));
    const std::pair<Setting, Setting> mail[] = {{Setting::edInfoMail1, Setting::edInfoName1},
                                                {Setting::edInfoMail2, Setting::edInfoName2},
                                                {Setting::edInfoMail3, Setting::edInfoName3},
                                                {Setting::edInfoMail4, Setting::edInfoName4}};
    for (int i = 0; i < 4; ++i) {
        Settings::SetText(mail[i].first, QStringLiteral("help%1@example.org").arg(i));
        Settings::SetText(mail[i].second, QStringLiteral("Петре"));
    }
    auto info = std::make_unique<TInfo>();
    const QStringList differ = CommandWalk::Compare(info.get(), {{"aClose", "", "Esc"}}) +
                               compareButtons(info.get(), {{"SpeedButton7", nullptr, "Закрыть"}});
    EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
    info->FormShow();
    info->show();
    const CommandWalk::PressResult r = CommandWalk::Press(info.get(), {});
    EXPECT_TRUE(r.Ok()) << r.Report().toStdString();
    const QString quiet = r.Quiet({});
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

    EXPECT_TRUE(r.Pressed.contains(QStringLiteral("aClose")));
    EXPECT_TRUE(r.Pressed.contains(QStringLiteral("SpeedButton7")));
    EXPECT_TRUE(opened.isEmpty());

    // Each link, clicked, opens its own address once and leaves the window up.
    info->show();
    const QList<InfoLabel*> links = info->WebLabels + info->MailLabels;
    for (InfoLabel* l : links) {
        ASSERT_TRUE(l->isVisible()) << l->objectName().toStdString();
        QTest::mouseClick(l, Qt::LeftButton);
        EXPECT_TRUE(info->isVisible()) << l->objectName().toStdString();
    }
    ASSERT_EQ(opened.size(), links.size());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(opened[i], QUrl(QStringLiteral("https://example.org/%1").arg(i)));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(opened[6 + i].path(), QStringLiteral("help%1@example.org").arg(i));
    EXPECT_TRUE(prompt.shown().isEmpty());
    info.reset();
    UrlOpener::SetOpener(nullptr);
    Settings::Reset();
}

// The splash offers nothing to press: a picture, the step and the gauge.
TEST(GuiCommandLinksShell, SplashHasNothingToPress) {
    TestEnv env;
    TAbout splash;
    splash.show();
    EXPECT_TRUE(CommandWalk::Pressables(&splash).isEmpty());
    EXPECT_TRUE(CommandWalk::Items(&splash).isEmpty());
}
