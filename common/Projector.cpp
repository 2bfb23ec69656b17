#include "common/Projector.h"
#include "platform/VlmError.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <proj.h>

namespace {
QString keyOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return (eq < 0 ? line : line.left(eq)).trimmed();
}

// Points handed to the library per call: few enough for their values to
// stay in the cache from scaling through converting to checking.
constexpr std::size_t kChunk = 512;

constexpr double kToRad = M_PI / 180;
constexpr double kToDeg = 180 / M_PI;

inline double& nth(double* first, std::size_t i, std::size_t stride) {
    return *reinterpret_cast<double*>(reinterpret_cast<char*>(first) + i * stride);
}

// Whether n values of two arrays are all finite: the exponent bits of each
// are looked at without a branch, so plain arrays take a loop the compiler
// can vectorise.
bool allFinite(const double* a, const double* b, std::size_t n, std::size_t stride) {
    constexpr std::uint64_t exponent = 0x7FF0000000000000ULL;
    std::uint64_t bad = 0;
    if (stride == sizeof(double)) {
        for (std::size_t i = 0; i < n; ++i)
            bad |= std::uint64_t((std::bit_cast<std::uint64_t>(a[i]) & exponent) == exponent) |
                   std::uint64_t((std::bit_cast<std::uint64_t>(b[i]) & exponent) == exponent);
        return bad == 0;
    }
    for (std::size_t i = 0; i < n; ++i)
        bad |= std::uint64_t(!std::isfinite(nth(const_cast<double*>(a), i, stride))) |
               std::uint64_t(!std::isfinite(nth(const_cast<double*>(b), i, stride)));
    return bad == 0;
}

// Multiplies n values of two arrays; plain arrays in a loop the compiler
// can vectorise.
void scale(double* a, double* b, std::size_t n, std::size_t stride, double factor) {
    if (stride == sizeof(double)) {
        for (std::size_t i = 0; i < n; ++i) {
            a[i] *= factor;
            b[i] *= factor;
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        nth(a, i, stride) *= factor;
        nth(b, i, stride) *= factor;
    }
}

bool hasKey(const QStringList& lines, const QString& key) {
    for (const QString& line : lines)
        if (keyOf(line).compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

TProjector::TProjector(QObject* owner) : QObject(owner), m_ctx(proj_context_create()) {
    // Messages go to the errors we throw, not to stderr.
    proj_log_level(m_ctx, PJ_LOG_NONE);
    AddDefaultParams();
}

TProjector::~TProjector() {
    if (m_pj)
        proj_destroy(m_pj);
    proj_context_destroy(m_ctx);
}

void TProjector::ResetParams() {
    Params.clear();
    AddDefaultParams();
    ApplyParams();
}

bool TProjector::AddDefaultParams() {
    bool complete = true;
    if (!hasKey(Params, QStringLiteral("units"))) {
        Params.prepend(QStringLiteral("units=m"));
        complete = false;
    }
    if (!hasKey(Params, QStringLiteral("ellps"))) {
        Params.prepend(QStringLiteral("ellps=WGS84"));
        complete = false;
    }
    if (hasKey(Params, QStringLiteral("proj")))
        return complete;
    Params.prepend(QStringLiteral("proj=tmerc"));
    if (!hasKey(Params, QStringLiteral("zone")))
        Params.append(QStringLiteral("zone=6"));
    if (!hasKey(Params, QStringLiteral("south")))
        Params.append(QStringLiteral("south=E"));
    return false;
}

QString TProjector::Definition() const {
    QStringList parts;
    for (const QString& line : Params) {
        QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        // A line already in PROJ's own form keeps its plus sign.
        if (!t.startsWith(QLatin1Char('+')))
            t.prepend(QLatin1Char('+'));
        parts << t;
    }
    return parts.join(QLatin1Char(' '));
}

void TProjector::fail(int code) const {
    const char* text = proj_context_errno_string(m_ctx, code);
    throw VlmError(text && *text ? QString::fromUtf8(text) : QStringLiteral("PROJ error %1").arg(code));
}

void TProjector::ApplyParams() {
    if (m_pj) {
        proj_destroy(m_pj);
        m_pj = nullptr;
    }
    proj_context_errno(m_ctx); // nothing pending from a previous call
    const QByteArray def = Definition().toUtf8();
    PJ* pj = proj_create(m_ctx, def.constData());
    if (!pj) {
        const int code = proj_context_errno(m_ctx);
        fail(code ? code : PROJ_ERR_INVALID_OP);
    }
    // Only a projection between geographic and plane coordinates will do:
    // a CRS or a pipeline that is no such conversion is refused.
    if (!proj_angular_input(pj, PJ_FWD) || proj_angular_output(pj, PJ_FWD)) {
        proj_destroy(pj);
        throw VlmError(
            QStringLiteral("Параметры не задают картографическую проекцию: %1").arg(QString::fromUtf8(def)));
    }
    proj_errno_reset(pj);
    m_pj = pj;
}

// The error state is cleared where a failure is reported, so a call that
// finds it set has failed itself.
void TProjector::transform(double& a, double& b, bool forward) const {
    if (!m_pj)
        throw VlmError(QStringLiteral("Параметры проекции не применены"));
    PJ_COORD c;
    c.v[0] = a;
    c.v[1] = b;
    c.v[2] = 0;
    c.v[3] = 0;
    c = proj_trans(m_pj, forward ? PJ_FWD : PJ_INV, c);
    const int code = proj_errno(m_pj);
    if (code || !std::isfinite(c.xy.x) || !std::isfinite(c.xy.y) || c.xy.x == HUGE_VAL ||
        c.xy.y == HUGE_VAL) {
        proj_errno_reset(m_pj);
        fail(code ? code : PROJ_ERR_COORD_TRANSFM);
    }
    a = c.xy.x;
    b = c.xy.y;
}

void TProjector::GeoToPlane(double& X, double& Y, double Lon, double Lat) const {
    double a = Lon * kToRad;
    double b = Lat * kToRad;
    transform(a, b, true);
    X = a;
    Y = b;
}

void TProjector::PlaneToGeo(double& Lon, double& Lat, double X, double Y) const {
    double a = X;
    double b = Y;
    transform(a, b, false);
    Lon = a * kToDeg;
    Lat = b * kToDeg;
}

void TProjector::GeoToPlane(double* lonX, double* latY, std::size_t count, std::size_t stride) const {
    transform(lonX, latY, count, stride, true);
}

void TProjector::PlaneToGeo(double* xLon, double* yLat, std::size_t count, std::size_t stride) const {
    transform(xLon, yLat, count, stride, false);
}

// Degrees are scaled as for one point, so both paths give the same bits.
// The chunk's values are checked after the library's call: a point it
// cannot convert comes back as HUGE_VAL.
void TProjector::transform(double* a, double* b, std::size_t count, std::size_t stride, bool forward) const {
    if (!m_pj)
        throw VlmError(QStringLiteral("Параметры проекции не применены"));
    for (std::size_t first = 0; first < count; first += kChunk) {
        const std::size_t n = std::min(kChunk, count - first);
        double* ca = &nth(a, first, stride);
        double* cb = &nth(b, first, stride);
        if (forward)
            scale(ca, cb, n, stride, kToRad);
        proj_trans_generic(m_pj, forward ? PJ_FWD : PJ_INV, ca, stride, n, cb, stride, n, nullptr, 0, 0,
                           nullptr, 0, 0);
        const int code = proj_errno(m_pj);
        if (code || !allFinite(ca, cb, n, stride)) {
            proj_errno_reset(m_pj);
            fail(code ? code : PROJ_ERR_COORD_TRANSFM);
        }
        if (!forward)
            scale(ca, cb, n, stride, kToDeg);
    }
}
