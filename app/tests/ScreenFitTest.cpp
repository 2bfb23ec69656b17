// Every window opens inside the screen's available area, its frame
// included, with its Save or OK button in sight: checked on screens of
// 1366 x 768 and 1024 x 768, each in a run of this program of its own
// started on such a screen. The windows are those of the folders' tables,
// the main frame, the drawing editor and its map print preview.
#include "app/tests/ProgramFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "drawing/FDrawVlm.h"
#include "geodesy/LstProject.h"
#include "map/MapWindowsUi.h"
#include "map/print/FMapPreView.h"
#include "register/records/RegisterWindowsUi.h"
#include "shell/FStart.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const char* const kScreenVariable = "VLM_SCREEN_FIT";

QString rect(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The buttons that save or confirm: a card's Save, a dialog's OK.
bool confirms(const QAbstractButton* b) {
    static const QSet<QString> names = {QStringLiteral("SpeedButton1"), QStringLiteral("btnSave"),
                                        QStringLiteral("BitBtn1"),      QStringLiteral("btnOk"),
                                        QStringLiteral("OKBtn"),        QStringLiteral("ButtonOk")};
    QString text = b->text();
    text.remove(QLatin1Char('&'));
    return names.contains(b->objectName()) || text == QStringLiteral("Сохранить") ||
           text.compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("ОК") ||
           text == QStringLiteral("Ок");
}

// What of the shown window lies outside the screen's available area: its
// frame, or a Save or OK button out of sight; empty when nothing does.
QStringList outside(QWidget* w, const QRect& avail) {
    QApplication::processEvents();
    QStringList out;
    const QRect frame = w->frameGeometry();
    if (!avail.contains(frame))
        out << QStringLiteral("frame ") + rect(frame);
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!confirms(b) || !b->isVisibleTo(w))
            continue;
        const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (b->visibleRegion().isEmpty() || !avail.contains(onScreen))
            out << b->objectName() + QStringLiteral(" out of sight at ") + rect(onScreen);
    }
    return out;
}

// Runs this test again in a program of its own on a screen of the size.
void runOnScreen(const char* size) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList wh = QString::fromLatin1(size).split(QLatin1Char('x'));
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                               "\"height\": %2, \"logicalDpi\": 96}]}")
                    .arg(wh.value(0), wh.value(1))
                    .toUtf8());
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QString::fromLatin1(kScreenVariable), QString::fromLatin1(size));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=") +
               QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
               QLatin1Char('.') +
               QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name())});
    ASSERT_TRUE(run.waitForFinished(10 * 60 * 1000));
    const QByteArray output = run.readAll();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << size << "\n" << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Shows the window as its command does, checks it and hides it again.
void check(QWidget* w, const QString& name, const QRect& avail, QStringList& failed) {
    ScriptedPrompt prompt;
    prompt.allowUnexpected();
    CommandWalk::ClosingRunner modal;
    w->show();
    const QStringList wrong = outside(w, avail);
    if (!wrong.isEmpty())
        failed << name + QStringLiteral(": ") + wrong.join(QStringLiteral(", "));
    w->hide();
}
} // namespace

TEST(GuiScreenFit, EveryWindowOpensInsideTheScreen) {
    const QByteArray size = qgetenv(kScreenVariable);
    if (size.isEmpty()) {
        for (const char* s : {"1366x768", "1024x768"})
            runOnScreen(s);
        return;
    }
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QStringLiteral("%1x%2").arg(avail.width()).arg(avail.height()), QString::fromLatin1(size));
    RunningProgram program(false);
    ASSERT_TRUE(program.up());
    QStringList failed;
    {
        ScriptedPrompt prompt;
        prompt.allowUnexpected();
        SquareParcel made;
        TDrawVlm* editor = EditorOnSquareParcel(QStringLiteral("вул. Польова, 3"), 20, made);
        ASSERT_NE(editor, nullptr);
        check(editor->window(), QStringLiteral("drawing editor"), avail, failed);
        TMapPreView preview(editor->Doc, editor->Composer);
        check(&preview, QStringLiteral("map print preview"), avail, failed);
    }
    {
        ScriptedPrompt prompt;
        prompt.allowUnexpected();
        CommandWalk::ClosingRunner modal;
        Start->show();
        QApplication::processEvents();
        const QStringList wrong = outside(Start, avail);
        if (!wrong.isEmpty())
            failed << QStringLiteral("main frame: ") + wrong.join(QStringLiteral(", "));
    }
    const std::pair<const char*, Forms::WindowRegistry& (*)()> registries[] = {
        {"RegisterWindows", &RegisterWindows::windows},
        {"DocumentWindows", &DocumentWindows::windows},
        {"MapWindows", &MapWindows::windows},
        {"GeodesyWindows", &GeodesyWindows::windows},
        {"DirectoryWindows", &DirectoryWindows::windows},
    };
    int windows = 0;
    for (const auto& [space, registry] : registries)
        for (const QString& name : registry().names()) {
            QDialog* w = registry().window(name);
            ASSERT_NE(w, nullptr) << space << "::" << name.toStdString();
            check(w, QLatin1String(space) + QStringLiteral("::") + name, avail, failed);
            ++windows;
        }
    EXPECT_GT(windows, 100);

    EXPECT_TRUE(failed.isEmpty()) << size.toStdString() << ":\n" << failed.join(u'\n').toStdString();
}
