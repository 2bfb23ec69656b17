#pragma once
#include "forms/CardKitUi.h"

class QLineEdit;

namespace Certificats {
const Cards::CardSpec& CertificatCardSpec();
} // namespace Certificats

// The card of one certificate; in "New" each save starts the next
// certificate at once, so that a series is entered one after another.
class TNewCertificat : public TCardWindow {
    Q_OBJECT
public:
    explicit TNewCertificat(QWidget* parent = nullptr);

    QLineEdit *EditKsp, *edNameObl, *edNameRay, *edNameAdvice, *EditCreated, *EditChanged, *EditPrinted;
    QPushButton* sbSelectKsp;

    void sbSelectKspClick();

protected:
    void refresh() override;
};
