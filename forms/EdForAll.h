#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;

class PromptKeyHold;

// The one-line prompt: its caption is the question, Enter answers "Ok", Esc
// "Cancel"; a caption with "штрих-код" answers by itself at the sixteenth
// character.
class TNewForAll : public QDialog {
    Q_OBJECT
public:
    explicit TNewForAll(QWidget* parent = nullptr);
    QLineEdit* Edit;
    QString Hint;
    void prepare();
    // Clears the answer, shows the prompt modally holding the keys typed
    // meanwhile (see holdKeys()); its Hint.
    QString ask();
    // A scanner ends its code with CR (or CR LF): a CR or LF arriving within
    // 100 ms of a self-confirmed barcode is the scanner's and is dropped, so
    // that it reaches no window under the prompt. Milliseconds of a steady
    // clock; tests set their own.
    static std::function<qint64()> Clock;
    // From holdKeys() until the prompt's line has the keyboard, keys that
    // reach other windows (typed while the prompt is being shown) are kept;
    // the line gets them in the order typed as soon as it has the keyboard
    // (its focus or a key of its own). releaseKeys() ends the hold: keys the
    // prompt did not take, typed after its answer, go back where they were
    // typed.
    void holdKeys();
    void releaseKeys();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PromptKeyHold* m_hold = nullptr;
};
