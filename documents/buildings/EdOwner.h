#pragma once
#include "register/records/HolderCardUi.h"

namespace Buildings {
const Cards::CardSpec& OwnerCardSpec();
} // namespace Buildings

// The card of one holder of a building: the entry's kind, the form of
// ownership, the dates and share, the person or legal entity, the document
// of the right and the links to the building's other holders.
class TNewOwner : public THolderCard {
    Q_OBJECT
public:
    explicit TNewOwner(QWidget* parent = nullptr);

    void sbListUsersClick() override;
    void nLinksAppendClick() override;
    void nLinksEditClick() override;
    void nLinksDeleteClick() override;
    void save() override;

protected:
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
