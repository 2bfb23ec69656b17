#pragma once
#include "forms/FormWindowsUi.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The card of one point symbol: its caller has appended the row ("New") or
// put the current row into edit ("Edit"); "Ok" after a save, "Cancel"
// otherwise, and every way out ends with a post or a cancel.
class TNewTypePoint : public Forms::CardWindow {
    Q_OBJECT
public:
    explicit TNewTypePoint(QWidget* parent = nullptr);

    struct Logic : Forms::CardProtocol {
        Dataset* dataset() const override;
    } logic;
    QString& Hint() { return logic.Hint; }

    QLineEdit *ID_TypePoint, *Name, *TextSymbol, *TextFont, *TextSize, *Buffer, *TextColor, *BrushColor,
        *MoveX, *MoveY;
    QPlainTextEdit* Note;
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
    // The preview picture, 121 x 118.
    QLabel* Image1;

    // What the preview shows last, and how often it was drawn.
    QString PreviewFont, PreviewCharacter;
    int PreviewSize = 0;
    int PreviewDraws = 0;

    // Before it shows: caption of the mode, focus on the name, the preview.
    void prepare();
    // The character in its font and size centred on white; a size that is
    // no number throws the conversion error.
    void DrawSymbolPreview();
    // "Выбор символа": the font-and-character picker under the font box.
    void SpeedButton3Click();
    void save() override;

protected:
    Forms::CardProtocol& protocol() override { return logic; }
    bool eventFilter(QObject* watched, QEvent* event) override;
};
