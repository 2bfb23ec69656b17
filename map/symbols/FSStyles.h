#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

// The font-and-character picker, a drop-down without a border: the font
// list on top, the characters 33 to 222 of the hovered or chosen font
// below, the hovered character magnified over the font list. The caller
// writes the font name into MemoFont and the mode into Hint; in "PntTypes"
// a click writes the font and the character into the point-symbol row,
// any other caller reads the two selections afterwards.
class TSelectStyles : public QDialog {
    Q_OBJECT
public:
    explicit TSelectStyles(QWidget* parent = nullptr);

    QString Hint;
    QLineEdit* MemoFont;
    QListWidget *ListVFonts, *ListVStyle;
    QToolButton* SpeedButton7;
    // The character on show over the font list; empty when none.
    QString Magnified;
    QLabel* MagnifiedLabel;

    // Filled once per run: the fonts and the characters.
    void prepare();
    // The pointer over a font item, over a character item (null: over the
    // list's empty room).
    void fontHovered(int row);
    void characterHovered(int row);
    // A click in the character list.
    void ListVStyleClick();
    // The selections; empty when the list has none.
    QString selectedFont() const;
    QString selectedCharacter() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCharactersIn(const QString& family);
    void hideMagnified();
};
