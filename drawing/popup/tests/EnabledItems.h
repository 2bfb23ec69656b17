/*
 * Turns a map of enabled items, whose hash order is arbitrary, into sorted names that tests can
 * compare directly.
 */
#pragma once
#include <QHash>
#include <QStringList>

// The names of the enabled items, sorted.
inline QStringList enabledItems(const QHash<QString, bool>& items) {
    QStringList on;
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it.value())
            on << it.key();
    on.sort();
    return on;
}

inline QStringList sorted(QStringList names) {
    names.sort();
    return names;
}
