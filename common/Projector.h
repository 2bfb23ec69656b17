#pragma once
#include <QObject>
#include <QStringList>

struct pj_ctx;
struct PJconsts;

// Converts single points between geographic coordinates (degrees) and the
// plane coordinates of one map projection. The projection is described by
// `Params`, lines "key=value" that become "+key=value" of a PROJ definition;
// it is a pure projection on its ellipsoid, without datum shifts.
// Failures (parameters PROJ refuses, a point it cannot convert, a conversion
// before ApplyParams succeeded) throw VlmError with PROJ's text.
class TProjector : public QObject {
public:
    explicit TProjector(QObject* owner = nullptr);
    ~TProjector() override;
    TProjector(const TProjector&) = delete;
    TProjector& operator=(const TProjector&) = delete;

    // The parameter lines; assigning copies the list. Changes take effect
    // with ApplyParams.
    QStringList Params;

    // Clears the parameters, adds the defaults and applies them.
    void ResetParams();
    // Completes missing "units", "ellps" and, without a "proj" line, "proj",
    // "zone" and "south". True when nothing had to be added.
    bool AddDefaultParams();
    // Sets up the projection from Params.
    void ApplyParams();
    // The PROJ definition ApplyParams builds from Params.
    QString Definition() const;
    bool Applied() const { return m_pj != nullptr; }

    // X easting and Y northing in the projection's units from degrees.
    void GeoToPlane(double& X, double& Y, double Lon, double Lat) const;
    // Degrees from easting and northing.
    void PlaneToGeo(double& Lon, double& Lat, double X, double Y) const;

private:
    void transform(double& a, double& b, bool forward) const;
    [[noreturn]] void fail(int code) const;

    pj_ctx* m_ctx = nullptr;
    PJconsts* m_pj = nullptr;
};
