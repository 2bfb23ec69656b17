#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs the .xls reader process ("velmora-xls", built and installed beside
// the program) and collects what it writes, so that a hostile workbook can
// at worst end that process.
namespace XlsReaderProcess {

// How long one workbook may take to read.
constexpr int kTimeoutMs = 30000;
// More output than this is no workbook's cells.
constexpr qsizetype kMaxOutput = qsizetype(1) << 30;

struct Run {
    enum class End { Finished, Crashed, TimedOut, TooLarge, NotStarted };
    End end = End::NotStarted;
    int exitCode = -1; // of a finished run
    QByteArray output;
};

// The reader's path: "velmora-xls" beside the running program, else the one
// of the build tree; empty when neither is there.
QString program();
// Starts program with arguments, reads its standard output until it ends and
// kills it after timeoutMs or past kMaxOutput bytes.
Run run(const QString& program, const QStringList& arguments, int timeoutMs = kTimeoutMs);

} // namespace XlsReaderProcess
