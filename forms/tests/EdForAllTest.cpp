// The one-line prompt offscreen: the scanner's line end after a barcode and
// the keys typed while the prompt opens, driven through the scripted modal
// runner.
#include "forms/EdForAll.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

template <class T> T* child(QDialog* d, const char* name) {
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}
} // namespace

// The CR or LF a scanner sends after its code reaches no window when it comes
// within 100 ms of the self-confirmed barcode; a later Enter, a key between,
// or an Enter after a prompt answered by Enter reach the window as typed.
TEST(GuiOneLinePrompt, ScannerLineEndAfterABarcodeIsDropped) {
    ScriptedModalRunner runner;
    TNewForAll prompt;
    qint64 now = 1000;
    const auto clock = TNewForAll::Clock;
    TNewForAll::Clock = [&] { return now; };
    QLineEdit under;
    under.show();
    int enters = 0;
    QObject::connect(&under, &QLineEdit::returnPressed, [&] { ++enters; });
    const auto answer = [&](const char* caption, const QString& keys) {
        runner.expect("NewForAll", [keys](QDialog* d) {
            QTest::keyClicks(child<QLineEdit>(d, "Edit"), keys);
            if (static_cast<TNewForAll*>(d)->Hint.isEmpty())
                QTest::keyClick(child<QLineEdit>(d, "Edit"), Qt::Key_Return);
            return d->result();
        });
        prompt.setWindowTitle(u(caption));
        prompt.Edit->clear();
        EXPECT_EQ(prompt.ask(), QStringLiteral("Ok"));
        EXPECT_EQ(runner.pending(), 0);
    };
    const struct {
        const char* caption;
        const char* between; // a key typed under the prompt before the line ends
        qint64 after;
        int reach; // of two line ends (CR LF)
    } cases[] = {
        {"Найти штрих-код", "", 0, 0},
        {"Найти штрих-код", "", 100, 0},
        {"Найти штрих-код", "", 101, 2},
        {"Найти штрих-код", "x", 0, 2},
        {"Номер", "", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.between + " " + std::to_string(c.after));
        answer(c.caption, QStringLiteral("1234567890123456"));
        enters = 0;
        now += c.after;
        QTest::keyClicks(&under, QString::fromLatin1(c.between));
        QTest::keyClick(&under, Qt::Key_Return);
        QTest::keyClick(&under, Qt::Key_Enter);
        EXPECT_EQ(enters, c.reach);
    }
    TNewForAll::Clock = clock;
}

// A scanner types on while the prompt opens: keys that reach the window
// below before the prompt has the keyboard are the prompt's, in the order
// typed, from its focus or its first own key on; keys typed after its answer
// go back to the window below (a scanner's line end there is dropped).
TEST(GuiOneLinePrompt, KeysTypedWhileThePromptOpensReachItInOrder) {
    ScriptedModalRunner runner;
    TNewForAll prompt;
    const auto clock = TNewForAll::Clock;
    TNewForAll::Clock = [] { return qint64(5000); };
    QLineEdit below;
    below.show();
    int enters = 0;
    QObject::connect(&below, &QLineEdit::returnPressed, [&] { ++enters; });
    // '\r' is Enter, '|' gives the prompt's line the focus.
    const auto type = [](QWidget* target, QLineEdit* line, const char* keys) {
        for (const char* k = keys; *k; ++k) {
            if (*k == '|') {
                QFocusEvent in(QEvent::FocusIn);
                QCoreApplication::sendEvent(line, &in);
            } else if (*k == '\r') {
                QTest::keyClick(target, Qt::Key_Return);
            } else {
                QTest::keyClicks(target, QString(QLatin1Char(*k)));
            }
        }
    };
    const struct {
        const char* caption;
        const char* start;
        const char* typedBelow; // before the line's own keys
        const char* typedInLine;
        bool answered;
        const char* text;
        const char* leftBelow;
    } cases[] = {
        {"Номер", "1", "23", "4\r", true, "1234", ""},
        {"Номер", "", "12|", "", false, "12", ""},
        {"Номер", "", "5\r|", "", true, "5", ""},
        {"Найти штрих-код", "3", "510101000000001\r|", "", true, "3510101000000001", ""},
        {"Найти штрих-код", "3", "51010100000000", "1", true, "3510101000000001", ""},
        {"Найти штрих-код", "3", "51010100000000127|", "", true, "3510101000000001", "27"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.typedBelow + " " + c.typedInLine);
        below.clear();
        enters = 0;
        runner.expect("NewForAll", [&](QDialog* d) {
            QLineEdit* line = child<QLineEdit>(d, "Edit");
            type(&below, line, c.typedBelow);
            type(line, line, c.typedInLine);
            return d->result();
        });
        prompt.setWindowTitle(u(c.caption));
        prompt.Edit->setText(QString::fromLatin1(c.start));
        EXPECT_EQ(prompt.ask() == QLatin1String("Ok"), c.answered);
        EXPECT_EQ(prompt.Edit->text(), QString::fromLatin1(c.text));
        QCoreApplication::processEvents();
        EXPECT_EQ(below.text(), QString::fromLatin1(c.leftBelow));
        EXPECT_EQ(enters, 0);
        EXPECT_EQ(runner.pending(), 0);
    }
    // Once answered, the prompt holds nothing: keys reach the window below.
    QTest::keyClicks(&below, QStringLiteral("9"));
    EXPECT_EQ(below.text(), QStringLiteral("279"));
    TNewForAll::Clock = clock;
}
