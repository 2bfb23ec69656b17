#pragma once
#include <QDialog>
#include <QPixmap>
#include <QVector>

class QLabel;
class QStatusBar;
class QTableView;
class SymbolGridModel;
struct TVlmSymbols;

// The graphic-primitive picker over the loaded library "Symbols.glb": eight
// cells a row, each the primitive fitted into 80 x 80 pixels. A double-click
// on a primitive writes its index into the caller's record by the mode in
// Hint ("Plan", "Servitut", "Limination"; nothing for "Note"), answers "Ok"
// with SymbolIndex and SymbolName, and closes.
class TSelectSymbols : public QDialog {
    Q_OBJECT
public:
    explicit TSelectSymbols(QWidget* parent = nullptr);
    ~TSelectSymbols() override;

    QString Hint;
    int SymbolIndex = 0;
    QString SymbolName;
    QTableView* DrawGrid1;
    QStatusBar* StatusBar1;
    QLabel* Panels[3];
    // Cell pictures made since the window was created.
    int CellsBuilt = 0;

    // On show: the rows the library needs.
    void prepare();
    void DrawGrid1Click(int row, int column);
    void DrawGrid1DblClick(int row, int column);
    // The cell's picture, made once per library and kept while scrolling;
    // null for an index outside the library or a primitive without size.
    const QPixmap& cellPicture(int index);

private:
    const TVlmSymbols& library() const;
    SymbolGridModel* m_model;
    // Which library the kept pictures belong to.
    const void* m_cachedData = nullptr;
    int m_cachedCount = -1;
    QVector<QPixmap> m_cells;
    QVector<bool> m_made;
};
