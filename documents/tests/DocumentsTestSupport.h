#pragma once
// What the documents' window tests share: typing into a widget and finding
// a dialog's control by name.
#include "testsupport/Typing.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The control of that name; a test failure when there is none.
template <class T> T* child(QObject* d, const char* name) {
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}
