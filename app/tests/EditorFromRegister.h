#pragma once
// The drawing editor opened as a user opens it: the register window made
// current, its frame shown (the information window of the first show
// closed), the parcel's contours and points read again, and F6 pressed.
// The editor, or nullptr when the register or the editor did not come.
#include "data/Data1.h"
#include "drawing/FDrawVlm.h"
#include "platform/dataset/Dataset.h"
#include "register/main/FMain.h"
#include "shell/FStart.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

// F6 in the frame: its focused widget gets the key (the frame itself
// without one).
inline void PressF6(QWidget* frame) {
    QApplication::setActiveWindow(frame);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, Qt::Key_F6);
    QApplication::processEvents();
}

inline TDrawVlm* EditorFromRegister() {
    Start->wObjectClick();
    auto* main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    if (!main)
        return nullptr;
    QApplication::processEvents();
    for (Dataset* ds : {DM1->TbPolygon, DM1->TbPoint})
        if (ds->isActive())
            ds->refresh();
    DM1->CanEditPoints = true;
    // The key goes to the shown frame, whose bar holds the register's menus.
    QWidget* frame = main->window();
    {
        ScriptedModalRunner modal;
        modal.expect(QStringLiteral("Info"), [](QDialog*) { return int(QDialog::Rejected); });
        frame->show();
        QApplication::setActiveWindow(frame);
        QApplication::processEvents();
        EXPECT_EQ(modal.pending(), 0) << "the first show brings the information window";
    }
    PressF6(frame);
    return DrawVlm;
}
