#pragma once
#include "forms/FormWindowsUi.h"

class QAction;

// The parcel's annotations (DM1.TbNote): their cards, deletion, and one
// rotation for the selected rows.
class TListNote : public Forms::ListWindow {
    Q_OBJECT
public:
    explicit TListNote(QWidget* parent = nullptr);

    struct Logic : Forms::ListProtocol {
        Dataset* dataset() const override;
    } logic;
    QString& Hint() { return logic.Hint; }

    QAction *ToolButton3, *ToolButton26, *ToolButton1, *tbRotate, *ToolButton2, *tbFirst, *tbPrior, *tbNext,
        *tbLast;

    void prepare();
    // Appends the row, then the card with "New".
    void CreateClick();
    void EditClick();
    void DeleteClick();
    // "Угол, гад" for every selected row.
    void tbRotateClick();

protected:
    Forms::ListProtocol& protocol() override { return logic; }
};
