#pragma once
#include <QString>
#include <QStringList>

#include <vector>

// Rings read from exchange files that enclose no proper area: all their
// places on one line (or fewer than three places), or a ring whose sides
// cross or touch each other. Such a ring is stored as the file gives it;
// the import's summary names the objects that hold one.
namespace RingCheck {

struct Place {
    double X = 0, Y = 0;
};

enum class Fault { None, ZeroArea, SelfIntersecting };

// A ring's places in order; a last place equal to the first closes it and
// repeated places count once.
Fault Check(const std::vector<Place>& ring);

// The line of an import's summary with the count of the objects with such
// rings and the first kSummaryNames of them (their cadastral numbers, or
// their numbers in the file), "…" after them when there are more; empty
// for none.
inline constexpr qsizetype kSummaryNames = 20;
QString Summary(const QStringList& objects);

} // namespace RingCheck
