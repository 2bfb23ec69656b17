#pragma once
// What the register's window tests share: typing into controls as a user
// does (register/tests/MainWindowFixture.h adds the register window).
#include "testsupport/Typing.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

// The dialog's control of that name; a test failure when it has none.
// Picks a text in a dialog's combo box: typed into an editable one, chosen from the list otherwise.
inline void choose(QDialog* d, const char* box, const char* text) {
    auto* c = d->findChild<QComboBox*>(QString::fromLatin1(box));
    ASSERT_TRUE(c) << box;
    if (c->isEditable())
        c->setCurrentText(QString::fromUtf8(text));
    else
        c->setCurrentIndex(c->findText(QString::fromUtf8(text)));
}

template <class T> T* child(QDialog* d, const char* name) {
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}
