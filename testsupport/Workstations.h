#pragma once
// Two workstations at once: two more copies of this test program running
// one test on the same database.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

// Runs `test` (Suite.Name) in two copies of this program at once; copy i
// (0 or 1) gets this program's environment with what `prepare` adds for it,
// which tells the copy that it is a workstation. Each copy must end within
// `msecs` without a failure; their outputs in order.
inline QStringList runTwoWorkstations(const QString& test,
                                      const std::function<void(int, QProcessEnvironment&)>& prepare,
                                      int msecs = 600000) {
    QProcess programs[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        prepare(i, environment);
        programs[i].setProcessEnvironment(environment);
        programs[i].setProcessChannelMode(QProcess::MergedChannels);
        programs[i].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=") + test});
    }
    QStringList outputs;
    for (QProcess& p : programs) {
        const bool finished = p.waitForFinished(msecs);
        const QString output = QString::fromUtf8(p.readAll());
        EXPECT_TRUE(finished) << output.toStdString();
        if (!finished)
            p.kill();
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
        outputs << output;
    }
    return outputs;
}
