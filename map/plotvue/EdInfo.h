#pragma once
#include "map/plotvue/ObjectInfo.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class TPlotvue;

// The object information panel: the selected objects above, the fields of
// the current one below, editable in place. Not modal; every activation
// refills it from the map's selection, and leaving it saves the current
// object's fields.
class TEditInfo : public QWidget {
public:
    explicit TEditInfo(TPlotvue& map, QWidget* parent = nullptr);

    ObjectInfo& Info() { return m_info; }
    // Refills both lists from the selection.
    void Refill();
    // Saves the current object's fields (the values typed so far).
    void Save();

    QTreeWidget* InfoList = nullptr;
    QTableWidget* InfoListEdit = nullptr;
    QLabel* LabelLayer = nullptr;
    QPushButton* BtnPrior = nullptr;
    QPushButton* BtnNext = nullptr;
    QPushButton* BtnAssign = nullptr;
    QPushButton* BtnInsertFile = nullptr;

    // The panel of the map window, made on first use.
    static TEditInfo* Open(TPlotvue& map);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showFields();
    void takeEdits();
    void moveTo(int index);
    // "Вставить файл": the current field takes a chosen file's name.
    void insertFile();

    ObjectInfo m_info;
    bool m_filling = false;
};
