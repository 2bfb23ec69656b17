// A modal window gives the focus back to the window that opened it, even
// when the window manager hands it to another window (the main frame) as
// the dialog closes; a window the dialog's work newly shows keeps it.
#include "platform/dialogs/ModalRunnerUi.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {
void activate(QWidget* w) {
    w->activateWindow();
    QApplication::processEvents();
}

struct Windows {
    QWidget frame, editor;
    Windows() {
        frame.setObjectName(QStringLiteral("frame"));
        editor.setObjectName(QStringLiteral("editor"));
        frame.show();
        editor.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
        activate(&editor);
    }
};
} // namespace

TEST(GuiModalOpener, TheOpenerIsActiveAgainWhenTheDialogCloses) {
    Windows w;
    ASSERT_EQ(QApplication::activeWindow(), &w.editor);
    // The dialog has no parent, as the windows kept in globals have none.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Dialog"));
    ScriptedModalRunner modal;
    modal.expect(QStringLiteral("Dialog"), [&w](QDialog* d) {
        d->show();
        activate(d);
        EXPECT_EQ(QApplication::activeWindow(), d);
        // Closing: the window manager activates the main frame.
        d->hide();
        activate(&w.frame);
        return int(QDialog::Accepted);
    });
    Modal::exec(&dialog);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w.editor);

    // Closed without any window activated afterwards.
    modal.expect(QStringLiteral("Dialog"), [](QDialog* d) {
        d->show();
        activate(d);
        d->hide();
        QApplication::processEvents();
        return int(QDialog::Rejected);
    });
    Modal::exec(&dialog);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w.editor);
    EXPECT_EQ(modal.pending(), 0);
}

TEST(GuiModalOpener, AWindowTheDialogOpenedKeepsTheFocus) {
    Windows w;
    std::unique_ptr<QWidget> opened;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Dialog"));
    ScriptedModalRunner modal;
    modal.expect(QStringLiteral("Dialog"), [&opened](QDialog* d) {
        d->show();
        activate(d);
        d->hide();
        opened = std::make_unique<QWidget>();
        opened->show();
        activate(opened.get());
        return int(QDialog::Accepted);
    });
    Modal::exec(&dialog);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), opened.get());
}
