#pragma once
#include "forms/FormWindowsUi.h"

class QAction;

// The land used by others on the parcel (DM1.TbOther) and its cards, which
// append or edit the row themselves.
class TListOther : public Forms::ListWindow {
    Q_OBJECT
public:
    explicit TListOther(QWidget* parent = nullptr);

    struct Logic : Forms::ListProtocol {
        Dataset* dataset() const override;
    } logic;
    QString& Hint() { return logic.Hint; }

    QAction *ToolButton3, *ToolButton26, *ToolButton1, *tbFirst, *tbPrior, *tbNext, *tbLast;

    void prepare();
    void CreateClick();
    void EditClick();
    void DeleteClick();

protected:
    Forms::ListProtocol& protocol() override { return logic; }
};
