#pragma once
#include <QDialog>

class QAction;
class QTableWidget;
class QToolBar;

// "Редактирование базы слияния": the merge base's fields and values, which
// the user may change by hand before a document is printed.
class TListData : public QDialog {
    Q_OBJECT
public:
    explicit TListData(QWidget* parent = nullptr);

    QString Hint;
    // True while the window is on screen (shown through ShowListData).
    bool Running = false;

    QToolBar* ToolBar1;
    // "Обновление таблицы значений", "Создание базы данных", "Сохранение
    // изменений", "Список полей для экспорта во внешную базу данных",
    // "Печать документов в Microsoft Word".
    QAction *tbRefresh, *tbCreateBase, *tbSave, *tbFields, *tbPrint;
    // "Имя поля", "Значение", "Комментарий".
    QTableWidget* StringGrid1;

    // The grid from the merge base (built first when the file is missing);
    // "і" shows as Ukrainian again.
    void Refresh();
    // The grid's values into the merge base, "і" stored as Latin "i".
    void Save();
    void CreateBase();
    void ShowFields();

private:
    QString path() const;
};

extern TListData* ListData;
// Creates the window on first use, fills it and shows it modally; the values
// are saved when it closes.
void ShowListData();
