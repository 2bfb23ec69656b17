#pragma once
#include "map/objects/ParcelObjectListUi.h"

// The land used by others on the parcel (DM1.TbOther) and its cards, which
// append or edit the row themselves.
class TListOther : public TParcelObjectList {
    Q_OBJECT
public:
    explicit TListOther(QWidget* parent = nullptr);

    void CreateClick() override;
    void EditClick() override;

protected:
    QString deleteQuestion(const QString& note) const override;
};
