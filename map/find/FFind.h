#pragma once
#include "map/find/MapFind.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TFirstFind;
class TPlotvue;

// The map find window: the active layer's table searched by object, street
// and house, its rows in a grid, the chosen objects brought into view.
// Made hidden with the map window and kept; its find command shows it
// modally, its find-next command presses "Найти далее". The quick-find box
// hands its text to WMCopyData.
class TFindPlotvue : public QDialog {
public:
    explicit TFindPlotvue(TPlotvue& map, QWidget* parent = nullptr);
    ~TFindPlotvue() override;

    MapFind& Find() { return m_find; }
    TPlotvue& Map() { return m_map; }

    // Shows the window modally over the active layer.
    void ShowFind();
    void BuildLayerQuery();
    void OpenDatabase();
    void ExecuteQuery();
    void FindClick();
    void FindNextClick();
    void ChooseClick();
    void EditClick();
    // The quick-find text: searched, the map brought up to date, the result
    // in the map's status panel 5 and in the quick-find box.
    void WMCopyData(const QString& text);
    // A double-click on the quick-find list's row `index`.
    void ChooseResult(int index);
    // The quick-find box, made on first use.
    TFirstFind* FirstFind();

    QComboBox *cbNameObject, *cbNameStreet, *cbNameHouse;
    QLabel *LabelObject, *LabelStreet, *LabelHouse;
    QPlainTextEdit* MapMemo;
    QPlainTextEdit* Memo; // hidden: the last quick-find text
    QTableWidget* dbMapGrid;
    QMenu* GridMenu;
    QAction *N1, *N2, *N3;
    QPushButton *BtnOpenDb, *BtnExecSql, *BtnFind, *BtnNext, *BtnClose;

private:
    // Runs the command, then shows the query as it stands, failed or not.
    void shownAfter(const std::function<void()>& command);
    void showQuery();
    void showBoxes();
    void boxChanged();
    void mapChanged();

    TPlotvue& m_map;
    MapFind m_find;
    TFirstFind* m_firstFind = nullptr;
    bool m_filling = false;
};
