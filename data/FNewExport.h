#pragma once
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

// The editor of one row of the merge base's field list (DM2.TbExport),
// opened with Hint "New" (the list appended the row) or "Edit".
class TNewExport : public QDialog {
    Q_OBJECT
public:
    explicit TNewExport(QWidget* parent = nullptr);

    QString Hint;
    // "База данных", "Имя поля базы данных" (both typed or chosen),
    // "Имя поля во внешней базе данных", "Размер поля", "Комментарии".
    QComboBox *cbDataBase, *cbFieldName;
    QLineEdit *edName, *edSize, *edNote;
    QPushButton *btnSave, *btnCancel;

    // Before it is shown: caption, the row's values, the column list.
    void FormShow();
    // The column names of the chosen or typed source: a table's columns as
    // the database catalogue has them, the settings' names for "Setup", the
    // computed fields' names for "Vlm5".
    void RebuildColumns();
    // "Сохранить": posts a complete row; "New" goes on with a new row.
    void Save();
    // "Отменить".
    void Cancel();
    void reject() override;

    // The names offered for "Vlm5" and "Setup".
    static QStringList Vlm5Names();
    static QStringList SetupNames();

private:
    void load();
    void closeEditor();
};

extern TNewExport* NewExport;
// Creates the editor on first use, sets its Hint and shows it modally.
void ShowNewExport(const QString& hint);
