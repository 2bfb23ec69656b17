#pragma once
#include <QColor>
#include <QDialog>

class QLabel;
class QListWidget;
class QToolButton;

// The line-type picker, a drop-down without a border: the 35 line types
// (an item's index is the stored code) and a preview of the hovered one.
// Its caller says who it is in Hint: "Note" (the annotation card), where a
// click writes PenStyle of the annotation and the sample takes the
// annotation's pen, point style and arrows; empty (the layer dialog), which
// reads the selected item afterwards and whose sample takes SamplePen.
class TSelectLines : public QDialog {
    Q_OBJECT
public:
    explicit TSelectLines(QWidget* parent = nullptr);

    QString Hint;
    QListWidget* ListLines;
    QLabel* Image1;
    QToolButton* SpeedButton7;
    // The item last previewed; -1 when none.
    int LastPreviewed = -1;
    // Previews drawn since the window was created.
    int PreviewDraws = 0;
    // The layer dialog's pen for the sample.
    QColor SamplePenColor = Qt::black;
    int SamplePenWidth = 1;

    void prepare();
    void ListLinesHover(int row);
    void ListLinesClick();
    // The code chosen; -1 when no item is selected.
    int selectedCode() const;
};
