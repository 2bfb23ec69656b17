#pragma once
#include "forms/FormWindowsUi.h"

class QAction;

// The directory of point symbols, also the picker of a point's symbol: the
// caller writes "Select" (or any mode) into Hint and takes the current row
// of DM2.TbTypePoint on "Ok". Without a choice Hint keeps what the caller
// wrote.
class TListTypePoint : public Forms::ListWindow {
    Q_OBJECT
public:
    explicit TListTypePoint(QWidget* parent = nullptr);

    struct Logic : Forms::ListProtocol {
        Dataset* dataset() const override;
    } logic;
    QString& Hint() { return logic.Hint; }

    QAction *tbNew, *tbEdit, *tbDelete, *tbSelect, *tbFirst, *tbPrior, *tbNext, *tbLast;

    // Before it shows: ordered by name; an empty directory opens the card
    // of a new symbol at once.
    void prepare();
    void CreateClick();
    void EditClick();
    void DeleteClick();
    void ChooseClick();

protected:
    Forms::ListProtocol& protocol() override { return logic; }
};
