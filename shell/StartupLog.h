#pragma once
#include "platform/VlmVersion.h"

#include <QFile>
#include <QString>
#include <QTextStream>
#include <functional>
#include <memory>

// The state and the start-up log of the splash window: its start checks, the
// log "vlm.log" in the working folder, and the steps every data module shows
// while it opens its tables. The splash window draws what this decides.
class StartupLog {
public:
    StartupLog();
    ~StartupLog();

    QString VersionText;
    QString EditionText;
    QString WorkFolder;
    bool StartFailed = false;
    bool LogOpen = false;

    // Called with the display text of every step (the splash label and gauge).
    std::function<void(const QString&)> onStep;

    // Activation: resets the state, runs the three start checks (each shows
    // its message and raises StartFailed) and writes the log's head.
    // engineVersion throws when the database driver is missing.
    void Activate(const QString& workFolder, const std::function<QString()>& engineVersion);

    static bool PathLengthOk(const QString& folder);
    static bool PathCharactersOk(const QString& folder);

    // The step as shown ("Открытие таблицы " before a one-word text); also
    // written to the log while it is open.
    QString ShowLoadStep(const QString& text);
    void CloseLog();

    QString logFileName() const;

    // The instance the data modules report to (the splash's), or null.
    static StartupLog* current();
    static void setCurrent(StartupLog* log);

private:
    void writeLine(const QString& line);
    std::unique_ptr<QFile> m_file;
};
