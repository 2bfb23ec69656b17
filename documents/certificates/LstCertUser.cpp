/*
 * Sets up the picker for holder entries: a fixed spec names its window and dataset, the
 * constructor adds the columns, and the entries are offered just before showing.
 */
#include "documents/certificates/LstCertUser.h"

#include "documents/certificates/CertificatLogic.h"

#include <QAction>

namespace Certificats {
// Built on the first call and kept, so the returned reference stays valid for every window that
// uses it.
const Cards::PickerSpec& EntryListSpec() {
    static const Cards::PickerSpec spec = [] {
        Cards::PickerSpec s;
        s.name = QStringLiteral("ListCertUser");
        s.unit = QStringLiteral("LstCertUser");
        s.dataset = QStringLiteral("DM1.TsCertUser");
        s.caption = QStringLiteral("Список субъектов права");
        return s;
    }();
    return spec;
}
} // namespace Certificats

TListCertUser::TListCertUser(QWidget* parent)
    : TListWindow(Certificats::EntryListSpec(),
                  {QStringLiteral("DateFirst"), QStringLiteral("DateLast"), QStringLiteral("NameUser"),
                   QStringLiteral("Part")},
                  parent) {
    setTitles({{"DateFirst", "Возн.права"},
               {"DateLast", "Оконч.права"},
               {"NameUser", "Субъект права"},
               {"Part", "Часть"}});
    // The entries are chosen here, never changed.
    for (const char* name : {"ToolButton1", "ToolButton3", "ToolButton26"})
        if (QAction* a = buttons.value(QString::fromLatin1(name)))
            a->setEnabled(false);
}

// Which entries are offered depends on the current certificate, so this cannot be settled in the
// constructor.
void TListCertUser::beforeShow() {
    Certificats::OfferEntries();
}
