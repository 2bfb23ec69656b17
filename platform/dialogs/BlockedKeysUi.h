#pragma once
// Keys that the X server delivers to a window a modal dialog blocks.
//
// While a modal dialog is being shown, the keyboard focus of the X server
// stays a short while on the window that opened it: keys typed meanwhile (a
// barcode scanner types sixteen digits within a few milliseconds) arrive for
// the blocked window, and the toolkit drops them. `BlockedKeys` catches such
// key presses and releases before they are dropped and hands them on as key
// events, with the widget of the blocked window that had the focus. Only
// digits, Enter and Esc are translated (what a keyboard-wedge scanner and
// the prompts it answers use); other keys of a blocked window are dropped as
// before. On platforms other than X11 it does nothing.
#include <QAbstractNativeEventFilter>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>

class BlockedKeys : public QAbstractNativeEventFilter {
public:
    // Receives each caught key with the widget it was meant for (may be null).
    using Sink = std::function<void(QWidget* target, std::unique_ptr<QKeyEvent> key)>;

    // `modal` is the dialog whose blocking is watched: keys for its own
    // window pass as usual.
    BlockedKeys(QWidget* modal, Sink sink);
    ~BlockedKeys() override;

    // Starts and stops watching. Start installs the application filter and
    // delivers the events already read from the server, so it is called
    // after the caller's own key filters are in place and before the dialog
    // is shown.
    void start();
    void stop();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    struct Key {
        int key = 0;
        QString text;
        bool keypad = false;
    };
    // The key a key code gives, from the first two key symbols of the code
    // (keypad digits count with Num Lock on); none when not a translated key.
    static bool keyFromSymbols(unsigned firstSymbol, unsigned secondSymbol, bool numLock, Key* out);

private:
    void loadKeymap();

    QPointer<QWidget> m_modal;
    Sink m_sink;
    bool m_on = false;
    bool m_installed = false;
    std::unordered_map<unsigned, std::pair<unsigned, unsigned>> m_symbols;
};
