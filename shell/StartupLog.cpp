/*
 * Runs the start checks and keeps a text log of the start in the working folder. Activate gathers
 * the engine's version text, raises StartFailed for a check that fails, then opens the file and
 * writes its head. ShowLoadStep adds a line per step and passes the display text to onStep until
 * CloseLog ends the log. A file that cannot be opened leaves LogOpen false, and the steps are
 * still shown.
 */
#include "shell/StartupLog.h"

#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"
#include "platform/system/AppPaths.h"
#include "platform/system/SysInfo.h"

#include <QDateTime>
#include <QLocale>

namespace {
StartupLog* g_current = nullptr;

const QString kSupport = QStringLiteral("(служба поддержки Velmora)");
} // namespace

StartupLog::StartupLog() = default;
// Withdraws the shared pointer if it still names this object; when another log has been made
// current meanwhile, that one stays.
StartupLog::~StartupLog() {
    if (g_current == this)
        g_current = nullptr;
}

StartupLog* StartupLog::current() {
    return g_current;
}
void StartupLog::setCurrent(StartupLog* log) {
    g_current = log;
}

// Counts QString's UTF-16 units, not bytes: a path of 100 passes, 101 fails, and a Cyrillic letter
// counts as one.
bool StartupLog::PathLengthOk(const QString& folder) {
    return folder.size() <= 100;
}

// Refuses the Ukrainian letters і and ї and the apostrophe. Lower-casing first catches the
// capitals too.
bool StartupLog::PathCharactersOk(const QString& folder) {
    const QString lower = folder.toLower();
    for (const QChar c : {QChar(0x0456), QChar(0x0457), QChar('\'')})
        if (lower.contains(c))
            return false;
    return true;
}

QString StartupLog::logFileName() const {
    return AppPaths::join(WorkFolder, QStringLiteral("vlm.log"));
}

void StartupLog::writeLine(const QString& line) {
    if (!m_file)
        return;
    m_file->write(line.toUtf8());
    m_file->write("\n");
    // Flushed line by line, so the last step reached is in the file even if the program stops
    // during the next.
    m_file->flush();
}

void StartupLog::Activate(const QString& workFolder, const std::function<QString()>& engineVersion) {
    StartFailed = false;
    LogOpen = false;
    VersionText = VlmVersion::Version;
    EditionText = VlmVersion::Edition;
    WorkFolder = workFolder;

    QString engine = QStringLiteral("0");
    try {
        engine = engineVersion();
    } catch (const std::exception&) {
        Prompt::error(
            QStringLiteral("Внимание, модуль BDE не установлен, без которого\nпрограмма не будет работать !\n"
                           "Обратитесь к разработчику ") +
            kSupport);
        StartFailed = true;
        // The "BDE" line of the head then reads "BDE 0".
        engine = QStringLiteral("0");
    }
    // The checks do not stop each other: several messages may appear, and the log is still
    // written.
    if (!PathLengthOk(WorkFolder)) {
        Prompt::warning(
            QStringLiteral("Внимание, длина пути к рабочему каталогу VLM более 100 символов\n"
                           "Рекомендую Вам скорректировать наименования каталогов или перенести базы "
                           "VLM в другой каталог !"));
        StartFailed = true;
    }
    if (!PathCharactersOk(WorkFolder)) {
        Prompt::warning(
            QStringLiteral("Внимание, наименование каталога(ов) содержат недопустимые символы\n"
                           "Рекомендую Вам скорректировать наименования каталогов или перенести базы "
                           "VLM в другой каталог !"));
        StartFailed = true;
    }

    m_file = std::make_unique<QFile>(logFileName());
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        // Without the object writeLine does nothing.
        m_file.reset();
        return;
    }
    writeLine(QStringLiteral("!Velmora version ") + VersionText + QLatin1Char(' ') + EditionText);
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    writeLine(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
              locale.toString(now.time(), QLocale::LongFormat));
    LogOpen = true;
    writeLine(SysInfo::osVersionText());
    const QSize screen = SysInfo::screenSize();
    // The sign between the numbers is the Cyrillic letter х, as in "Screen 1920х1080", so a search
    // with a Latin x misses it.
    writeLine(QStringLiteral("Screen %1\u0445%2").arg(screen.width()).arg(screen.height()));
    writeLine(QStringLiteral("Computer ") + SysInfo::computerName());
    writeLine(QStringLiteral("BDE ") + engine);
    writeLine(QStringLiteral("Path ") + WorkFolder);
    writeLine(QStringLiteral(" "));
}

QString StartupLog::ShowLoadStep(const QString& text) {
    QString t = text;
    // "dbo.Owner" is logged as "Owner" and shown as "Открытие таблицы Owner"; a text with a space
    // is shown unchanged.
    if (t.startsWith(QLatin1String("dbo.")))
        t.remove(0, 4);
    if (LogOpen)
        writeLine(t);
    const QString shown = t.contains(QLatin1Char(' ')) ? t : QStringLiteral("Открытие таблицы ") + t;
    if (onStep)
        onStep(shown);
    return shown;
}

void StartupLog::CloseLog() {
    if (!LogOpen)
        return;
    writeLine(QStringLiteral(" "));
    // Destroying the QFile closes it.
    m_file.reset();
    LogOpen = false;
}
