#pragma once
// What the oracle cases and the geodesy benchmark share to generate
// traverses: true points, their directions, seeded random numbers and
// random walks, and a prompt that answers every message with OK.
#include "platform/dialogs/Prompt.h"

#include <QString>

#include <cmath>
#include <random>
#include <vector>

namespace GeneratedNetworks {

// Messages of the adjustment are not the point of a generated run.
class QuietPrompt : public PromptService {
public:
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbOk; }
};

struct Pt {
    QString name;
    double x, y;
};

// Direction angle from a to b in degrees, 0 up to 360.
inline double dir(const Pt& a, const Pt& b) {
    double d = std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI;
    return d < 0 ? d + 360 : d;
}

struct Random {
    std::mt19937 rng;
    explicit Random(unsigned seed) : rng(seed) {}
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    double normal(double sigma) { return std::normal_distribution<double>(0, sigma)(rng); }
    unsigned next() { return unsigned(rng()); }
};

// count points on from `from`, each turned by up to ±turn degrees from the
// last heading, sides of minSide to maxSide metres, named prefix + 1, 2 ...
inline std::vector<Pt> walk(Random& r, Pt from, double heading, int count, const QString& prefix, double turn,
                            double minSide, double maxSide) {
    std::vector<Pt> pts;
    for (int i = 1; i <= count; ++i) {
        heading += r.uniform(-turn, turn);
        const double l = r.uniform(minSide, maxSide);
        from = {prefix + QString::number(i), from.x + l * std::cos(heading * M_PI / 180),
                from.y + l * std::sin(heading * M_PI / 180)};
        pts.push_back(from);
    }
    return pts;
}

} // namespace GeneratedNetworks
