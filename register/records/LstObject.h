#pragma once
#include "forms/CardKitUi.h"

class QToolButton;

// "Список земельных участков": a picker of parcels; the chosen parcel's key
// is in SelIDObject.
class TListObject : public TListWindow {
    Q_OBJECT
public:
    explicit TListObject(QWidget* parent = nullptr);
    int SelIDObject = 0;
    QToolButton *sbSortCode, *sbSortNumber, *sbSortFamily;

protected:
    void beforeShow() override { SelIDObject = 0; }
    void selectCommand() override;
};
