/*
 * Runs the fixture tool and python3 scripts as child processes and turns their standard output
 * into test data. Each call goes through one helper that feeds the input, waits, and records a
 * test failure if the program cannot start or exits badly, so callers only pass the result on.
 */
#include "testsupport/ParadoxFixture.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace ParadoxFixture {

namespace {
QByteArray run(const QString& program, const QStringList& args, const QByteArray& input, bool* ok) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        *ok = false;
        return {};
    }
    p.write(input);
    // Ends the child's standard input; a program that reads to the end of its input would
    // otherwise keep waiting.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}
} // namespace

bool WriteJson(const QByteArray& description, const QString& folder) {
    bool ok = false;
    run(QStringLiteral(VLM_PXFIXTURE_PATH), {QStringLiteral("write"), folder}, description, &ok);
    return ok;
}

QByteArray ScriptOutput(const QString& script, const QStringList& args) {
    bool ok = false;
    const QByteArray out = run(QStringLiteral("python3"), QStringList{script} + args, QByteArray(), &ok);
    return ok ? out : QByteArray();
}

bool WriteScript(const QString& script, const QStringList& args, const QString& folder) {
    const QByteArray description = ScriptOutput(script, args);
    // A script that failed and one that printed nothing both give empty bytes, and the tool is
    // started for neither.
    return !description.isEmpty() && WriteJson(description, folder);
}

QJsonObject ReferenceRead(const QString& table) {
    bool ok = false;
    const QByteArray out =
        run(QStringLiteral(VLM_PXFIXTURE_PATH), {QStringLiteral("read"), table}, QByteArray(), &ok);
    // Output that is no JSON object, such as the empty bytes when the tool did not start, gives an
    // empty object.
    return QJsonDocument::fromJson(out).object();
}

} // namespace ParadoxFixture
