// Writes the coordinate tools' results on generated cases as JSON for
// check_transform_tools.py: keys fitted from common points, a key applied
// to many points, and plane <-> geographic conversions.
#include "common/Projector.h"
#include "geodesy/transform/CalcRotate.h"
#include "geodesy/transform/CalcTransform.h"
#include "geodesy/transform/TransformXY.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <random>

namespace {
QJsonArray pair(double a, double b) {
    return QJsonArray{a, b};
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.json>\n", argv[0]);
        return 2;
    }
    // The fixed seed makes the cases repeatable. All distributions draw from this one generator in
    // program order, so a draw added or moved changes every case generated after it.
    std::mt19937_64 random(58);
    std::uniform_real_distribution<double> place(-500, 500), noise(-0.02, 0.02);
    QJsonObject out;

    // Keys fitted from twelve common points of a local system with a little
    // noise, for rotations in every quadrant.
    QJsonArray fits;
    // 0 and 90 degrees lie on the quadrant borders, and 179 stops just short of a half turn, where
    // an angle taken from sine and cosine comes close to changing its sign.
    for (double degrees : {30.0, 120.0, -150.0, 0.0, 90.0, 179.0}) {
        const double a = degrees * M_PI / 180, k = 1.0002, cx = 5400123.25, cy = 1300456.75;
        QVector<CalcTransform::CommonPoint> points;
        QJsonArray local, reduced;
        for (int i = 0; i < 12; ++i) {
            CalcTransform::CommonPoint p;
            p.X1 = place(random);
            p.Y1 = place(random);
            // KeyPoint changes its arguments in place, so the local coordinates are copied first
            // and X1, Y1 stay as drawn.
            p.X2 = p.X1;
            p.Y2 = p.Y1;
            CalcRotate::KeyPoint(p.X2, p.Y2, k, cx, cy, std::cos(a), std::sin(a));
            // The noise goes on after the key, up to 0.02 on each axis, so no key fits the twelve
            // points exactly and FitKey has residuals to balance.
            p.X2 += noise(random);
            p.Y2 += noise(random);
            points.push_back(p);
            local.append(pair(p.X1, p.Y1));
            reduced.append(pair(p.X2, p.Y2));
        }
        const CalcTransform::TransformKey key = CalcTransform::FitKey(points);
        // The key is written as Cx, Cy, Kof, SinA, CosA, sine before cosine, while KeyPoint and
        // ApplyKey take the cosine first. The "applied" case below uses the same order.
        fits.append(QJsonObject{{"degrees", degrees},
                                {"local", local},
                                {"reduced", reduced},
                                {"key", QJsonArray{key.Cx, key.Cy, key.Kof, key.SinA, key.CosA}}});
    }
    out.insert("fits", fits);

    // One key applied to 10,000 points.
    {
        const double a = 123.456 * M_PI / 180;
        const CalcTransform::TransformKey key{5400000.5, 1300000.25, 0.9998, std::sin(a), std::cos(a)};
        CalcRotate::Engine e;
        VlmTypes::TVlmObj o;
        std::uniform_real_distribution<double> wide(-20000, 20000);
        for (int i = 0; i < 10000; ++i)
            o.Points.push_back({i, wide(random), wide(random), 0});
        // KeepSource stays true, so ApplyKey leaves the source points alone and o still holds the
        // input for the "from" list.
        e.SourceObjects = {o};
        // Round 0 means no rounding, so the results keep full double precision.
        e.ApplyKey(0, key.Kof, key.Cx, key.Cy, key.CosA, key.SinA);
        QJsonArray from, to;
        for (int i = 0; i < o.Points.size(); ++i) {
            from.append(pair(o.Points[i].X, o.Points[i].Y));
            to.append(pair(e.TargetObjects[0].Points[i].X, e.TargetObjects[0].Points[i].Y));
        }
        out.insert("applied", QJsonObject{{"key", QJsonArray{key.Cx, key.Cy, key.Kof, key.SinA, key.CosA}},
                                          {"from", from},
                                          {"to", to}});
    }

    // Plane -> geographic and back on Krassovsky's ellipsoid.
    {
        TProjector projector;
        projector.Params = TransformXY::ProjectionParams();
        projector.ApplyParams();
        TransformXY::Points plane;
        std::uniform_real_distribution<double> north(5000000, 5800000), east(6200000, 6800000);
        for (int i = 0; i < 50; ++i)
            plane.push_back({i + 1, 0, 0, north(random), east(random), 0, {}});
        const TransformXY::Points geo = TransformXY::PlaneToGeo(plane, projector);
        // The way back starts from the computed geographic points, not from the plane ones, so
        // "back" against "plane" shows the error of the whole round trip.
        const TransformXY::Points back = TransformXY::GeoToPlane(geo, projector);
        QJsonArray p, g, b;
        // The three lists are matched by index alone, so both conversions have to return the
        // points in the order given.
        for (int i = 0; i < plane.size(); ++i) {
            p.append(pair(plane[i].X, plane[i].Y));
            g.append(pair(geo[i].X, geo[i].Y));
            b.append(pair(back[i].X, back[i].Y));
        }
        out.insert(
            "projection",
            QJsonObject{{"definition", projector.Definition()}, {"plane", p}, {"geo", g}, {"back", b}});
    }

    // The file is opened only after all cases are computed, so an exception on the way leaves an
    // existing output file untouched.
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 2;
    }
    file.write(QJsonDocument(out).toJson(QJsonDocument::Compact));
    return 0;
}
