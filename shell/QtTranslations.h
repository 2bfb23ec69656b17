#pragma once
#include <QLibraryInfo>
#include <QLocale>
#include <QString>

class QTranslator;

namespace QtTranslations {
// Qt's own texts (file, print and colour dialogs, standard buttons) in the
// language the program speaks: the locale's when it is Ukrainian or Russian,
// else Russian. Loads the "qtbase" catalogue from the folder into the
// application; the translator installed, or null when the folder has no
// catalogue for that language (the dialogs then stay in English).
QTranslator* Install(const QLocale& locale = QLocale::system(),
                     const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
} // namespace QtTranslations
