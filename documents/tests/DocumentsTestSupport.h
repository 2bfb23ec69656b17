#pragma once
// What the documents' window tests share: typing into a widget and finding
// a dialog's control by name.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The text typed into the widget key by key.
inline void typeInto(QWidget* w, const QString& text) {
    w->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

// The control of that name; a test failure when there is none.
template <class T> T* child(QObject* d, const char* name) {
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}
