/*
 * Keeps a mutex-guarded list of the link objects alive, filled by the constructors and emptied by
 * the destructor. Items carry their links as a list of addresses in a dynamic property, which
 * markItem extends and linksOf turns back into pointers.
 */
#include "common/LaterLink.h"

#include <QObject>
#include <QVariant>

#include <algorithm>
#include <mutex>

namespace {
// Links come and go with the objects that hold them (a reset of the shell's
// services replaces them); the list follows.
struct Listed {
    std::mutex lock;
    std::vector<const LaterLinkBase*> links;
};
// Built on first use, so a static link finds the list ready, and the list is destroyed after that
// link.
Listed& listed() {
    static Listed l;
    return l;
}

constexpr const char* kItemLinks = "vlmLaterLinks";
} // namespace

LaterLinkBase::LaterLinkBase(const char* label) : m_label(label) {
    std::lock_guard<std::mutex> guard(listed().lock);
    listed().links.push_back(this);
}

// A copy is listed under its own address and needs its own entry, as its destructor removes only
// that.
LaterLinkBase::LaterLinkBase(const LaterLinkBase& other) : LaterLinkBase(other.m_label) {}

LaterLinkBase::~LaterLinkBase() {
    std::lock_guard<std::mutex> guard(listed().lock);
    auto& links = listed().links;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

std::vector<const LaterLinkBase*> LaterLinkBase::all() {
    std::lock_guard<std::mutex> guard(listed().lock);
    return listed().links;
}

void LaterLinkBase::markItem(QObject* item, std::initializer_list<const LaterLinkBase*> links) {
    if (!item)
        return;
    QVariantList marks = item->property(kItemLinks).toList();
    for (const LaterLinkBase* link : links)
        marks << QVariant::fromValue(reinterpret_cast<quintptr>(link));
    item->setProperty(kItemLinks, marks);
}

QList<const LaterLinkBase*> LaterLinkBase::linksOf(const QObject* item) {
    QList<const LaterLinkBase*> links;
    if (!item)
        return links;
    // A mark does not keep its link alive; whether the address is still listed can be told from
    // all().
    for (const QVariant& mark : item->property(kItemLinks).toList())
        links << reinterpret_cast<const LaterLinkBase*>(mark.value<quintptr>());
    return links;
}
