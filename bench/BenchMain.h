#pragma once
// The main of a benchmark that takes the divisor of its sizes as its first
// argument (1 when none is given): a VlmError is reported with exit code 2.
#include "platform/VlmError.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <cstdio>

namespace Bench {
inline int runWithDivisor(int argc, char** argv, int (*run)(int divisor)) {
    QCoreApplication app(argc, argv);
    try {
        return run(argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 1);
    } catch (const VlmError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 2;
    }
}
} // namespace Bench
