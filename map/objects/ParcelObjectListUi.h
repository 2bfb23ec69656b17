#pragma once
#include "forms/FormWindowsUi.h"

class QAction;

// A list of one kind of the parcel's objects: "Создать", "Изменить" and
// "Удалить" on its toolbar and in its menu, the navigator, and the grid
// whose double click edits a row. Deleting asks the member's question about
// the row's Note.
class TParcelObjectList : public Forms::ListWindow {
    Q_OBJECT
public:
    TParcelObjectList(const QString& name, const QString& caption, QWidget* parent = nullptr);

    struct Logic : Forms::ListProtocol {
        Dataset* Rows = nullptr;
        Dataset* dataset() const override { return Rows; }
    } logic;
    QString& Hint() { return logic.Hint; }

    QAction *ToolButton3, *ToolButton26, *ToolButton1, *tbFirst, *tbPrior, *tbNext, *tbLast;

    void prepare();
    virtual void CreateClick() = 0;
    virtual void EditClick() = 0;
    void DeleteClick();

protected:
    Forms::ListProtocol& protocol() override { return logic; }
    // The grid's columns and their titles over `rows`.
    void showRows(Dataset* rows, const QStringList& columns, const QStringList& titles, bool multiSelect);
    // A command put on the toolbar after "Удалить".
    QAction* addCommand(const char* name, const QString& text, const QString& tip);
    virtual QString deleteQuestion(const QString& note) const = 0;

private:
    QAction* m_navigator = nullptr;
};
