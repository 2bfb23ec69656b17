/*
 * Chooses a language for Qt's own texts and installs the matching catalogue.
 */
#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace QtTranslations {

QTranslator* Install(const QLocale& locale, const QString& folder) {
    // A uk_UA locale is used as it is; de_DE becomes ru_RU.
    const QLocale::Language language = locale.language();
    const QLocale spoken = language == QLocale::Ukrainian || language == QLocale::Russian
                               ? locale
                               : QLocale(QLocale::Russian, QLocale::Russia);
    // Owned by the application object once loaded; a failed load deletes it before it is
    // installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(spoken, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace QtTranslations
