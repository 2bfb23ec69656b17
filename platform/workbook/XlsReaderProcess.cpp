/*
 * Finds the separate .xls reader program and runs it under a limit on time and on output size.
 * run() starts the child, gathers its standard output in a loop and turns the way it ended into
 * Run::End. Output is handed over only with Finished and is empty for the other endings, so a
 * caller looks at end first and at exitCode next.
 */
#include "platform/workbook/XlsReaderProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#ifndef VLM_XLS_READER_PATH
#define VLM_XLS_READER_PATH ""
#endif

namespace XlsReaderProcess {
namespace {
bool runnable(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
} // namespace

QString program() {
    // applicationDirPath() needs a live application object; without one only the build tree's path
    // is tried.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora-xls");
        if (runnable(beside))
            return beside;
    }
    const QString built = QString::fromUtf8(VLM_XLS_READER_PATH);
    return !built.isEmpty() && runnable(built) ? built : QString();
}

Run run(const QString& program, const QStringList& arguments, int timeoutMs) {
    Run result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs))
        return result;
    // The clock starts once the child runs, so the wait for its start is not counted in it.
    const QDeadlineTimer deadline(timeoutMs);
    auto stop = [&](Run::End end) {
        // The child is killed and waited for before returning, so it is not still running when
        // process is destroyed.
        process.kill();
        process.waitForFinished(-1);
        result.end = end;
        result.output.clear();
        return result;
    };
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            return stop(Run::End::TimedOut);
        if (!process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) &&
            process.state() != QProcess::NotRunning &&
            !process.waitForFinished(int(qMax<qint64>(1, deadline.remainingTime()))))
            return stop(Run::End::TimedOut); // output closed, or silent, until the time ran out
        result.output += process.readAllStandardOutput();
        if (result.output.size() > kMaxOutput)
            return stop(Run::End::TooLarge);
    }
    // Bytes that came in between the last read and the exit are still buffered, hence a second
    // read and size check.
    result.output += process.readAllStandardOutput();
    if (result.output.size() > kMaxOutput)
        return stop(Run::End::TooLarge);
    if (process.exitStatus() == QProcess::CrashExit) {
        result.end = Run::End::Crashed;
        result.output.clear();
        return result;
    }
    result.end = Run::End::Finished;
    result.exitCode = process.exitCode();
    return result;
}

} // namespace XlsReaderProcess
