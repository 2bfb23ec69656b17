#pragma once
#include <QObject>
#include <QStringList>

#include <cstddef>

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

    // Many points at once, in place: `lonX[i]` and `latY[i]` hold degrees on
    // entry and easting and northing on return (PlaneToGeo the other way
    // round). `stride` is the distance in bytes from one value of an array
    // to the next: sizeof(double) for plain arrays, the size of the record
    // for two fields of an array of records. A point that cannot be
    // converted throws as for one point; the arrays are then left partly
    // converted.
    void GeoToPlane(double* lonX, double* latY, std::size_t count, std::size_t stride = sizeof(double)) const;
    void PlaneToGeo(double* xLon, double* yLat, std::size_t count, std::size_t stride = sizeof(double)) const;

private:
    void transform(double& a, double& b, bool forward) const;
    void transform(double* a, double* b, std::size_t count, std::size_t stride, bool forward) const;
    [[noreturn]] void fail(int code) const;

    pj_ctx* m_ctx = nullptr;
    PJconsts* m_pj = nullptr;
};
