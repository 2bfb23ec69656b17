#pragma once
#include <QDialog>

class QAction;
class QMenu;
class QTableView;
class QToolBar;

// "Список полей для экспорта во внешнюю базу данных": the merge base's
// field list (DM2.TbExport) with its commands; read-only grid.
class TListExport : public QDialog {
    Q_OBJECT
public:
    explicit TListExport(QWidget* parent = nullptr);

    QString Hint;
    // True while the window is on screen (shown through ShowListExport).
    bool Running = false;

    QToolBar* ToolBar1;
    QAction *tbFirst, *tbPrior, *tbNext, *tbLast;
    // "Удалить текущую запись", "Создать новую запись", "Изменить текущую
    // запись", "Выбор записи", "Пометить", "Создание базы данных",
    // "Редактирование базы слияния", "Печать списка полей".
    QAction *tbDelete, *tbNew, *tbEdit, *tbSelect, *tbMark, *tbCreateBase, *tbEditData, *tbPrint;
    // "Сортировка по базам данных VLM", "Сортировка по имени поля в файле слияния".
    QAction *sbSortBase, *sbSortName;
    QTableView* DBGrid1;
    QMenu* PopupMenu1;

    // Opening: a new row at once when the list is empty; the sort button
    // of the list's order pressed.
    void FormShow();
    void DeleteRecord();
    void NewRecord();
    void EditRecord();
    void SelectRecord();
    void MarkRecord();
    void CreateBase();
    void EditData();
    // "DataBase;FieldName" or "Name": the list's order, kept in the registry.
    void SortBy(const QString& indexFields);

private:
    void run(const std::function<void()>& command);
};

extern TListExport* ListExport;
// Creates the window on first use and shows it modally.
void ShowListExport();
