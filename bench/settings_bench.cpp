// The settings-file reader on large files: a file of 6,000 keys and one of
// 60,000 (in one section and spread over sections) is read and every key
// looked up. Prints the cost per key of both; the large file's must be at
// most 1.5 times the small one's (no quadratic work in reading or look-ups).
#include "platform/VlmError.h"
#include "platform/system/IniFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
QString keyName(int i) {
    return QStringLiteral("Ключ_%1").arg(i);
}

void writeFile(const QString& path, int keys, int perSection) {
    QByteArray text;
    for (int i = 0; i < keys; ++i) {
        if (i % perSection == 0)
            text += QStringLiteral("[Раздел %1]\n").arg(i / perSection).toUtf8();
        text += (keyName(i) + QStringLiteral("=значение %1\n").arg(i)).toUtf8();
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        throw VlmError(QStringLiteral("cannot write ") + path);
}

// Seconds to read the file and look up every key (the fastest of the runs:
// the least disturbed by other load on the machine).
double readAll(const QString& path, int keys, int perSection, int runs) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        IniFile ini(path);
        qsizetype found = 0;
        for (int i = 0; i < keys; ++i)
            found += ini.ReadString(QStringLiteral("раздел %1").arg(i / perSection), keyName(i).toUpper(),
                                    QString())
                         .size();
        times.push_back(double(timer.nsecsElapsed()) * 1e-9);
        if (found == 0)
            throw VlmError(QStringLiteral("no key found in ") + path);
    }
    return *std::min_element(times.begin(), times.end());
}

int run() {
    QTemporaryDir dir;
    const int small = 6000, large = 60000;
    double worst = 0;
    for (int perSection : {large, 100}) {
        const QString smallPath = dir.filePath(QStringLiteral("small.ini"));
        const QString largePath = dir.filePath(QStringLiteral("large.ini"));
        writeFile(smallPath, small, perSection);
        writeFile(largePath, large, perSection);
        const double tSmall = readAll(smallPath, small, perSection, 21);
        const double tLarge = readAll(largePath, large, perSection, 7);
        const char* layout = perSection == large ? "one section" : "100 keys per section";
        std::printf("%s, %5d keys: %8.3f ms, %6.3f us per key\n", layout, small, tSmall * 1e3,
                    tSmall / small * 1e6);
        std::printf("%s, %5d keys: %8.3f ms, %6.3f us per key\n", layout, large, tLarge * 1e3,
                    tLarge / large * 1e6);
        worst = std::max(worst, (tLarge / large) / (tSmall / small));
    }
    std::printf("per-key cost, %d / %d keys: %.2f (limit 1.5)\n", large, small, worst);
    return worst <= 1.5 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const VlmError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 2;
    }
}
