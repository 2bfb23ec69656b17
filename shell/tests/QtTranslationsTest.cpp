/*
 * Checks that installing Qt's translations changes the text Qt itself gives for a button, and that
 * without a catalogue the English source text stays. Translators are shared by the whole
 * application, so each test holds its own in a guard that removes it before the next check.
 */
#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {
QString qtFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString cancelText() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// The translator installed for the test, removed again at its end.
struct Installed {
    // Owned by the guard; null when nothing was installed, and then the destructor does nothing.
    QTranslator* translator;
    ~Installed() {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};
} // namespace

TEST(QtTranslations, DialogsSpeakTheLocaleLanguage) {
    const struct {
        const char* locale;
        const char* file;
        const char* cancel;
    } cases[] = {
        {"ru_RU", "qtbase_ru.qm", "Отмена"},
        {"uk_UA", "qtbase_uk.qm", "Скасувати"},
        // Another language: the program's own, Russian.
        {"en_US", "qtbase_ru.qm", "Отмена"},
    };
    for (const auto& c : cases) {
        if (!QFileInfo::exists(QDir(qtFolder()).filePath(QString::fromLatin1(c.file))))
            GTEST_SKIP() << "Qt's translations are not installed in " << qtFolder().toStdString();
        // Lives for one pass of the loop, so a case can't pass on the translator of the case
        // before it.
        Installed t{QtTranslations::Install(QLocale(QString::fromLatin1(c.locale)))};
        ASSERT_NE(t.translator, nullptr) << c.locale;
        EXPECT_EQ(cancelText(), QString::fromUtf8(c.cancel)) << c.locale;
    }
    EXPECT_EQ(cancelText(), "Cancel");
}

TEST(QtTranslations, MissingCatalogueLeavesQtInEnglish) {
    QTemporaryDir empty;
    Installed t{QtTranslations::Install(QLocale(QStringLiteral("ru_RU")), empty.path())};
    EXPECT_EQ(t.translator, nullptr);
    EXPECT_EQ(cancelText(), "Cancel");
}
