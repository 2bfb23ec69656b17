#pragma once
#include <QDialog>

class QLineEdit;
class QTreeWidget;
class TFindPlotvue;

// The quick-find box: one line of search text over all layers of the map
// document, and below it, once something is found, the list of street and
// house results, one a layer. Enter hands the text to the map's find
// window; Esc closes.
class TFirstFind : public QDialog {
public:
    explicit TFirstFind(TFindPlotvue& find, QWidget* parent = nullptr);

    static constexpr int Collapsed = 48;
    static constexpr int Expanded = 210;

    // Shown modally by the map window's quick-find command.
    void ShowQuickFind();
    // The result of a search: the list's rows and the height.
    void ShowResults(const QVector<QStringList>& items, bool expanded);
    void EditFindKeyUp(int key);
    void lvSeekDblClick();

    QLineEdit* EditFind;
    QTreeWidget* lvSeek;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFindPlotvue& m_find;
};
