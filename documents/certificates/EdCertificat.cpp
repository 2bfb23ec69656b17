/*
 * Builds the certificate card and lets the user choose its farm. The number and date are edit
 * boxes tied to fields, while the farm is stored as a key and shown by name in a read-only box.
 * sbSelectKspClick puts DM2.TbKsp on the chosen farm, TakeFarm copies its key into the
 * certificate, and refresh() looks the name up again.
 */
#include "documents/certificates/EdCertificat.h"

#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "documents/certificates/CertificatLogic.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Certificats {
const Cards::CardSpec& CertificatCardSpec() {
    static const Cards::CardSpec spec = [] {
        Cards::CardSpec s;
        s.name = QStringLiteral("NewCertificat");
        s.unit = QStringLiteral("EdCertificat");
        s.dataset = QStringLiteral("DM1.QbCertificat");
        s.table = QStringLiteral("Certificat");
        s.captionNew = QStringLiteral("Создание нового сертификата");
        s.captionEdit = QStringLiteral("Изменение параметров сертификата");
        s.captionOther = QStringLiteral("Сертификат");
        s.focus = QStringLiteral("Cert_Num");
        // A certificate is refused while Cert_Num is blank; the date and the farm may stay empty.
        s.checks = {{Forms::Test::NotBlank, QStringLiteral("Cert_Num")}};
        s.message = CertificatSaveMessage();
        s.afterNew = Cards::AfterNew::NextRecord;
        return s;
    }();
    return spec;
}
} // namespace Certificats

TNewCertificat::TNewCertificat(QWidget* parent) : TCardWindow(Certificats::CertificatCardSpec(), parent) {
    addEdit(u"Серия/номер"_s, QStringLiteral("Cert_Num"));
    addEdit(u"Дата выдачи"_s, QStringLiteral("Cert_Date"));
    EditKsp = addPicked(u"Хозяйство"_s, QStringLiteral("EditKsp"), sbSelectKsp, QStringLiteral("sbSelectKsp"),
                        u"Список хозяйств"_s);
    // Adds a read-only box with its caption to the form. Such a box is tied to no field, so its
    // text has to be set by code.
    const auto box = [&](const char* caption, const char* name) {
        QLineEdit* e = CardUi::readOnly(this, name);
        m_form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    edNameObl = box("Область", "edNameObl");
    edNameRay = box("Район", "edNameRay");
    edNameAdvice = box("Совет", "edNameAdvice");
    EditCreated = box("Создан", "EditCreated");
    EditChanged = box("Изменён", "EditChanged");
    EditPrinted = box("Отпечатан", "EditPrinted");
    connect(sbSelectKsp, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { sbSelectKspClick(); }); });
}

void TNewCertificat::refresh() {
    EditKsp->setText(Certificats::FarmName(logic.dataset()->fieldByName(QStringLiteral("ID_Ksp")).Value()));
    // Gives an empty text when the dataset does not exist or has no rows, so the card can be shown
    // before the area, region or council is known.
    const auto name = [](Dataset* ds) {
        return ds && Forms::hasRows(*ds) ? ds->fieldByName(QStringLiteral("Name")).AsString() : QString();
    };
    edNameObl->setText(name(DM2->TbArea));
    edNameRay->setText(name(DM2->TbRegion));
    edNameAdvice->setText(name(DM2->TbAdvice));
}

void TNewCertificat::sbSelectKspClick() {
    Dataset* ds = logic.dataset();
    const QVariant ksp = ds->fieldByName(QStringLiteral("ID_Ksp")).Value();
    // Puts the list on the certificate's present farm before it opens. A null or 0 key has no row
    // to find, so TbKsp then stays where it was.
    if (!ksp.isNull() && ksp.toInt() > 0)
        DM2->TbKsp->locate(QStringLiteral("ID_Ksp"), ksp);
    if (DirectoryWindows::exec(QStringLiteral("ListKSP"), QStringLiteral("Select")) != Forms::kOk)
        return;
    // Reads the row current in TbKsp, so it may run only after the list was confirmed; on any
    // other result the certificate keeps its farm.
    Certificats::TakeFarm(*ds);
    refresh();
}
