/*
 * Closes runs of points and numbers them ring by ring, swapping x and y on the way.
 */
#include "exchange/ImportedRun.h"

namespace ImportedRun {

// Compares x and y exactly and ignores z; a single point stays single.
void Close(Run& run) {
    if (run.isEmpty())
        return;
    const Point& first = run.first();
    const Point& last = run.last();
    if (last.x != first.x || last.y != first.y)
        run.append(first);
}

QVector<Stored> Numbered(const QVector<Run>& runs) {
    QVector<Stored> out;
    int counter = 1, ringNumber = 1, ringCount = 0;
    Point ringFirst;
    int j = 0;
    for (const Run& run : runs) {
        // A new run starts a ring at its first stored point.
        ringNumber = counter;
        ringCount = 0;
        for (const Point& p : run) {
            const int position = j++;
            // A repeated point is dropped, even across two runs, but still uses up its position.
            if (!out.isEmpty() && p.y == out.last().X && p.x == out.last().Y)
                continue;
            Stored s{p.y, p.x, p.z, 0, position + 1};
            if (ringCount == 0 || p.x != ringFirst.x || p.y != ringFirst.y) {
                if (ringCount == 0)
                    ringFirst = p;
                s.Number = counter++;
                ++ringCount;
            } else {
                // Back at the ring's first point: A B C D A is numbered 1 2 3 4 1, and the next
                // ring starts at 5.
                s.Number = ringNumber;
                ringNumber = counter;
                ringCount = 0;
            }
            out.append(s);
        }
    }
    return out;
}

} // namespace ImportedRun
