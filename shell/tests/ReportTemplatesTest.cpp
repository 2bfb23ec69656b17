// Templates by name: the working folder's "Reports" first, then the shipped
// ones; a command whose template is missing is disabled and names it.
#include "shell/ReportTemplates.h"
#include "platform/system/AppPaths.h"
#include "shell/ReportTemplatesUi.h"
#include "shell/StartData.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A working folder and a folder of shipped resources, both empty at first.
struct Folders {
    TestEnv env;
    QTemporaryDir shipped;
    QByteArray previous = qgetenv("VLM_RESOURCES");
    Folders() { qputenv("VLM_RESOURCES", shipped.path().toUtf8()); }
    ~Folders() {
        if (previous.isEmpty())
            qunsetenv("VLM_RESOURCES");
        else
            qputenv("VLM_RESOURCES", previous);
    }
    static void touch(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<report/>");
    }
};
} // namespace

TEST(ReportTemplates, WorkingFolderFirstThenShipped) {
    Folders f;
    const QString name = u("Договор аренды сельхоз земель 01.frf");
    const QString work = f.env.path("Reports/" + name);
    const QString shipped = f.shipped.filePath("Reports/" + name);

    // Neither: the working folder's path, composed with "/" only.
    EXPECT_EQ(ReportTemplates::Path(name), work);
    EXPECT_FALSE(ReportTemplates::Path(name).contains(QLatin1Char('\\')));
    EXPECT_FALSE(ReportTemplates::Exists(name));
    EXPECT_EQ(ReportTemplates::Folder(), f.env.path("Reports"));

    Folders::touch(shipped);
    EXPECT_EQ(ReportTemplates::Path(name), shipped);
    EXPECT_TRUE(ReportTemplates::Exists(name));
    // The open dialog starts where the templates are.
    EXPECT_EQ(ReportTemplates::Folder(), f.shipped.filePath("Reports"));

    Folders::touch(work);
    EXPECT_EQ(ReportTemplates::Path(name), work);
    EXPECT_EQ(ReportTemplates::Folder(), f.env.path("Reports"));
    // A name written with the old separators finds the same file.
    EXPECT_EQ(ReportTemplates::Path(u("\\") + name), work);
    EXPECT_FALSE(ReportTemplates::Exists(QString()));
}

TEST(ReportTemplates, MissingTemplateDisablesTheCommand) {
    Folders f;
    const QString a = u("Поземельная книга.frf"), b = u("Кадастровое дело.frf");
    QAction action(u("Поземельной книги"));
    action.setToolTip(u("Печать поземельной книги"));
    ReportTemplates::MarkAction(&action, {a, b});
    EXPECT_FALSE(action.isEnabled());
    EXPECT_EQ(action.toolTip(), a + u(", ") + b);

    Folders::touch(f.shipped.filePath("Reports/" + a));
    ReportTemplates::MarkAction(&action, {a, b});
    EXPECT_FALSE(action.isEnabled());
    EXPECT_EQ(action.toolTip(), b);

    Folders::touch(f.env.path("Reports/" + b));
    ReportTemplates::MarkAction(&action, {a, b});
    EXPECT_TRUE(action.isEnabled());
    EXPECT_EQ(action.toolTip(), u("Печать поземельной книги"));

    // A command disabled for another reason stays so.
    action.setEnabled(false);
    ReportTemplates::MarkAction(&action, {a, b});
    EXPECT_FALSE(action.isEnabled());
}

// A menu's print commands are marked when it is built and again whenever it
// opens: a template copied in meanwhile enables its command.
TEST(ReportTemplates, MenuMarksItsCommandsWhenItOpens) {
    Folders f;
    const QString plan = u("План.frf"), sheet = u("Ведомость координат объектов.frf");
    QMenu menu;
    QAction* first = menu.addAction(u("План"));
    QAction* second = menu.addAction(u("Ведомость координат"));
    ReportTemplates::MarkMenu(&menu, {first, second},
                              [&](QAction* a) { return QStringList{a == first ? plan : sheet}; });
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(second->isEnabled());
    EXPECT_EQ(second->toolTip(), sheet);
    Folders::touch(f.env.path("Reports/" + plan));
    emit menu.aboutToShow();
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(second->isEnabled());
}
