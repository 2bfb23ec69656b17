#pragma once
// What the register windows' card tests share: a grid told it got the focus
// (as a click would, offscreen) and a field set as a card's box would.
#include "forms/FormProtocol.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QWidget>

inline void focus(QWidget* w) {
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(w, &in);
}

// The row is put into editing first when it is browsed.
inline void setField(Dataset* ds, const char* field, const QVariant& v) {
    if (!Forms::editing(*ds))
        ds->edit();
    ds->fieldByName(QString::fromLatin1(field)).setValue(v);
}
