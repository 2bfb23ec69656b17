#pragma once
#include "common/LaterLink.h"
#include "register/DetailCommands.h"

#include <QString>
#include <utility>

// A link installed for a test's lifetime, then emptied again.
template <class Signature> struct Installed {
    LaterLink<Signature>& link;
    template <class F> Installed(LaterLink<Signature>& l, F f) : link(l) { link = std::move(f); }
    ~Installed() { link = nullptr; }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

// The mode as the card's Hint spells it.
inline QString modeName(Details::CardMode mode) {
    return mode == Details::CardMode::New ? QStringLiteral("New") : QStringLiteral("Edit");
}
