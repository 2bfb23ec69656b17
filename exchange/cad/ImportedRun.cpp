/*
 * Turns runs of imported points into the numbered sequence to be stored. Numbering walks the runs
 * one point per call and keeps its ring state in between, and Numbered drains the same walk into a
 * list. Coordinates are compared exactly, without a tolerance.
 */
#include "exchange/cad/ImportedRun.h"

namespace ImportedRun {

void Close(Run& run) {
    if (run.isEmpty())
        return;
    const Point& first = run.first();
    const Point& last = run.last();
    if (last.x != first.x || last.y != first.y)
        run.append(first);
}

bool Numbering::Next(Stored& out) {
    while (m_run < m_runs.size()) {
        const Run& run = m_runs[m_run];
        // A new run starts a ring at its first stored point.
        if (m_at == 0) {
            m_ringNumber = m_counter;
            m_ringCount = 0;
        }
        if (m_at >= run.size()) {
            ++m_run;
            m_at = 0;
            continue;
        }
        const Point& p = run[m_at++];
        const int position = m_position++;
        // The axes are swapped in Stored, hence y against X. Points A, A, B, A give numbers 1, 2,
        // 1 with SortNumber 1, 3, 4.
        if (m_stored && p.y == m_last.X && p.x == m_last.Y)
            continue;
        Stored s{p.y, p.x, p.z, 0, position + 1};
        if (m_ringCount == 0 || p.x != m_ringFirst.x || p.y != m_ringFirst.y) {
            if (m_ringCount == 0)
                m_ringFirst = p;
            s.Number = m_counter++;
            ++m_ringCount;
        } else {
            s.Number = m_ringNumber;
            // Points left in the run after a closure start another ring with the next free number.
            m_ringNumber = m_counter;
            m_ringCount = 0;
        }
        m_stored = true;
        m_last = s;
        out = s;
        return true;
    }
    return false;
}

QVector<Stored> Numbered(const QVector<Run>& runs) {
    QVector<Stored> out;
    Numbering numbering(runs);
    Stored s;
    while (numbering.Next(s))
        out.append(s);
    return out;
}

} // namespace ImportedRun
