#pragma once
#include "map/objects/ParcelObjectListUi.h"

// The parcel's annotations (DM1.TbNote): their cards, deletion, and one
// rotation for the selected rows.
class TListNote : public TParcelObjectList {
    Q_OBJECT
public:
    explicit TListNote(QWidget* parent = nullptr);

    QAction *tbRotate, *ToolButton2;

    // Appends the row, then the card with "New".
    void CreateClick() override;
    void EditClick() override;
    // "Угол, гад" for every selected row.
    void tbRotateClick();

protected:
    QString deleteQuestion(const QString& note) const override;
};
