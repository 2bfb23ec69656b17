#pragma once
#include <QList>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

class QObject;

// How a folder reaches a window or service of a later one: a typed function
// that app/ installs at start-up. Until it is installed the link is empty,
// a call does nothing and gives the result type's empty value, and a command
// that needs it checks connected() and does nothing either.
//
// Every link object is listed while it lives (all()), and a menu item or
// button whose command goes through links carries them (markItem), so the
// program's start-up test can tell which items are really connected.
class LaterLinkBase {
public:
    explicit LaterLinkBase(const char* label);
    LaterLinkBase(const LaterLinkBase& other);
    LaterLinkBase& operator=(const LaterLinkBase&) { return *this; }
    virtual ~LaterLinkBase();

    virtual bool connected() const = 0;
    // What the link reaches, for test reports ("MapView").
    const char* label() const { return m_label; }

    static std::vector<const LaterLinkBase*> all();

    // The item's command goes through these links (added to any it has).
    static void markItem(QObject* item, std::initializer_list<const LaterLinkBase*> links);
    static QList<const LaterLinkBase*> linksOf(const QObject* item);

private:
    const char* m_label;
};

template <class Signature> class LaterLink;

template <class R, class... Args> class LaterLink<R(Args...)> : public LaterLinkBase {
public:
    using Function = std::function<R(Args...)>;
    explicit LaterLink(const char* label) : LaterLinkBase(label) {}
    LaterLink& operator=(Function f) {
        m_f = std::move(f);
        return *this;
    }
    LaterLink& operator=(std::nullptr_t) {
        m_f = nullptr;
        return *this;
    }
    void install(Function f) { m_f = std::move(f); }
    void reset() { m_f = nullptr; }
    bool connected() const override { return bool(m_f); }
    explicit operator bool() const { return bool(m_f); }
    R operator()(Args... args) const {
        if (!m_f)
            return R();
        return m_f(std::forward<Args>(args)...);
    }

private:
    Function m_f;
};
