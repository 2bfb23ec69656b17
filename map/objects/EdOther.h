#pragma once
#include "forms/FormWindowsUi.h"

class QComboBox;
class QLineEdit;
class QToolButton;

// The card of one land use by others (DM1.TbOther): the user's name, the
// position and the point symbol. "New" appends the row, "Edit" edits the
// current one; "Ok" after a save, "Cancel" otherwise.
class TNewOther : public Forms::CardWindow {
    Q_OBJECT
public:
    explicit TNewOther(QWidget* parent = nullptr);

    struct Logic : Forms::CardProtocol {
        Dataset* dataset() const override;
    } logic;
    QString& Hint() { return logic.Hint; }

    QLineEdit *Note, *X, *Y, *Address, *Area, *Perimetr;
    QComboBox* ID_TypePoint;
    QToolButton* SpeedButton5;

    // Before it shows: the caption of the mode, the row appended or edited,
    // the parcel's data, the focus on the name.
    void prepare();
    // The point-symbol list in "Select"; on "Ok" its row's symbol.
    void SpeedButton5Click();
    void save() override;

protected:
    Forms::CardProtocol& protocol() override { return logic; }
};
