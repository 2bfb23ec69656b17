#include "common/Projector.h"
#include "platform/VlmError.h"

#include <cmath>
#include <proj.h>

namespace {
QString keyOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return (eq < 0 ? line : line.left(eq)).trimmed();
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
    // As proj_torad computes it, without a call per value.
    double a = Lon * M_PI / 180;
    double b = Lat * M_PI / 180;
    transform(a, b, true);
    X = a;
    Y = b;
}

void TProjector::PlaneToGeo(double& Lon, double& Lat, double X, double Y) const {
    double a = X;
    double b = Y;
    transform(a, b, false);
    Lon = a * 180 / M_PI;
    Lat = b * 180 / M_PI;
}
