/*
 * Turns raw X11 key events aimed at a window blocked by a modal dialog into Qt key events for the
 * sink. Starting loads the keyboard mapping and installs an application-wide filter; each native
 * event is then checked, its key code looked up in that mapping and the symbols translated.
 * Without XCB support compiled in, the mapping stays empty and the filter lets everything through.
 */
#include "platform/dialogs/BlockedKeysUi.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#if __has_include(<xcb/xcb.h>) && defined(VLM_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#define VLM_BLOCKED_KEYS_XCB 1
#endif

namespace {
constexpr unsigned kReturn = 0xff0d, kKpEnter = 0xff8d, kEscape = 0xff1b;
constexpr unsigned kKp0 = 0xffb0, kKp9 = 0xffb9;
constexpr unsigned kNumLockMask = 0x10; // Mod2, where X servers keep Num Lock
} // namespace

BlockedKeys::BlockedKeys(QWidget* modal, Sink sink) : m_modal(modal), m_sink(std::move(sink)) {}

BlockedKeys::~BlockedKeys() {
    // The application object may already be gone at shutdown, leaving nothing to unregister from.
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void BlockedKeys::start() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (m_symbols.empty())
        loadKeymap();
    if (!m_installed) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_installed = true;
    }
    m_on = true;
    // Keys already read from the server but not yet delivered would reach
    // the window once the dialog blocks it and be dropped: delivered now,
    // while nothing blocks it, they meet the caller's key filters.
    QCoreApplication::processEvents();
}

void BlockedKeys::stop() {
    // The filter stays installed and just lets events pass, so a later start need not install it
    // again; the destructor removes it.
    m_on = false;
}

bool BlockedKeys::keyFromSymbols(unsigned first, unsigned second, bool numLock, Key* out) {
    if (first >= '0' && first <= '9') {
        *out = {Qt::Key_0 + int(first - '0'), QString(QChar(char16_t(first))), false};
        return true;
    }
    // The keypad digit is the second symbol: 0xffb5 with Num Lock on gives 5, so Qt::Key_5, text
    // "5" and the keypad flag. With Num Lock off, only the first symbol counts.
    if (numLock && second >= kKp0 && second <= kKp9) {
        const int digit = int(second - kKp0);
        *out = {Qt::Key_0 + digit, QString(QChar(char16_t('0' + digit))), true};
        return true;
    }
    if (first == kReturn) {
        *out = {Qt::Key_Return, QStringLiteral("\r"), false};
        return true;
    }
    if (first == kKpEnter) {
        *out = {Qt::Key_Enter, QStringLiteral("\r"), true};
        return true;
    }
    if (first == kEscape) {
        *out = {Qt::Key_Escape, QString(QChar(char16_t(27))), false};
        return true;
    }
    return false;
}

void BlockedKeys::loadKeymap() {
#ifdef VLM_BLOCKED_KEYS_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Key codes 8 to 255, for example, make 248 entries, which still fits the uint8_t the request
    // takes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!reply)
        return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int per = reply->keysyms_per_keycode;
    // The symbols lie in one flat array, `per` to a key code: with per = 7, the third code has its
    // two symbols at indexes 14 and 15.
    for (int i = 0; i < count && per > 0; ++i)
        m_symbols[unsigned(setup->min_keycode + i)] = {syms[i * per], per > 1 ? syms[i * per + 1] : 0u};
    free(reply);
#endif
}

bool BlockedKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef VLM_BLOCKED_KEYS_XCB
    if (!m_on || !m_modal || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by a client, so it is masked off before the types are
    // compared.
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events share one layout in xcb, so one cast serves both.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    const QWidget* modalWindow = m_modal->window();
    if (!modalWindow->isVisible() || QWidget::find(WId(key->event)) == nullptr)
        return false;
    QWidget* blocked = QWidget::find(WId(key->event))->window();
    // Keys for the dialog itself, or for a window it does not block, pass.
    if (blocked == modalWindow || !blocked->windowHandle() ||
        QGuiApplication::modalWindow() != modalWindow->windowHandle())
        return false;
    const auto found = m_symbols.find(key->detail);
    Key k;
    if (found == m_symbols.end() ||
        !keyFromSymbols(found->second.first, found->second.second, (key->state & kNumLockMask) != 0, &k))
        return false; // dropped by the toolkit as before
    Qt::KeyboardModifiers mods = k.keypad ? Qt::KeypadModifier : Qt::NoModifier;
    if (key->state & 0x1)
        mods |= Qt::ShiftModifier;
    if (key->state & 0x4)
        mods |= Qt::ControlModifier;
    auto out = std::make_unique<QKeyEvent>(type == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease,
                                           k.key, mods, k.text);
    QWidget* target = blocked->focusWidget() ? blocked->focusWidget() : blocked;
    m_sink(target, std::move(out));
    // Returning true ends Qt's own handling of the event, so the key is not processed a second
    // time.
    return true;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}
