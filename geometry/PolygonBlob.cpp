/*
 * Converts shapes to and from their binary blob and builds a parcel's shape from its contour
 * points. ObjectShape swaps the axes, rounds, measures the extent and splits the rows into parts;
 * CloseOpenRings can then complete the open rings before the shape is encoded. The blob holds only
 * part starts and points, so its reader must be given both counts separately.
 */
#include "geometry/PolygonBlob.h"

#include "geometry/GeometryRounding.h"
#include "geometry/RingClosure.h"

#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Geometry {
namespace {
// Copies the bit pattern into an integer, because byte order is converted on integers; memcpy
// avoids reading a double through a pointer of another type.
void putDouble(double v, char* out) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian<quint64>(bits, out);
}

double getDouble(const char* in) {
    const quint64 bits = qFromLittleEndian<quint64>(in);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
} // namespace

QByteArray EncodePolygonBlob(const std::vector<int32_t>& parts, const std::vector<ShpPoint>& points) {
    // The buffer starts uninitialised, so its size must equal exactly what the two loops write:
    // one part and four points take 4 + 64 = 68 bytes.
    QByteArray blob(qsizetype(parts.size() * 4 + points.size() * 16), Qt::Uninitialized);
    char* out = blob.data();
    for (const int32_t p : parts) {
        qToLittleEndian<qint32>(p, out);
        out += 4;
    }
    for (const ShpPoint& pt : points) {
        putDouble(pt.X, out);
        putDouble(pt.Y, out + 8);
        out += 16;
    }
    return blob;
}

bool PolygonBlobAccepted(qint64 blobSize, qint64 objParts, qint64 objPoints) {
    // Bounding both counts first also keeps the 64-bit size calculation below from overflowing.
    if (objParts < 0 || objPoints < 0 || objParts > INT32_MAX || objPoints > INT32_MAX)
        return false;
    return blobSize == objParts * 4 + objPoints * 16;
}

// Type and extent are not in the blob, so the result keeps the defaults of PolygonShape for them.
// Equal neighbouring part starts are accepted, as is a start equal to the point count, both
// meaning an empty part.
std::optional<PolygonShape> DecodePolygonBlob(const QByteArray& blob, qint64 objParts, qint64 objPoints) {
    if (!PolygonBlobAccepted(blob.size(), objParts, objPoints))
        return std::nullopt;
    PolygonShape s;
    s.Parts.resize(size_t(objParts));
    s.Points.resize(size_t(objPoints));
    const char* in = blob.constData();
    int32_t previous = 0;
    for (auto& p : s.Parts) {
        p = qFromLittleEndian<qint32>(in);
        in += 4;
        // A part start outside the points would send a reader past the array.
        if (p < previous || p > objPoints)
            return std::nullopt;
        previous = p;
    }
    for (auto& pt : s.Points) {
        pt.X = getDouble(in);
        pt.Y = getDouble(in + 8);
        in += 16;
    }
    return s;
}

int32_t ShapeTypeOfKind(int kind) {
    switch (kind) {
    case 1:
        return 3;
    case 2:
        return 1;
    default:
        return 5;
    }
}

bool IsCadastralBlockAddress(const QString& address) {
    return address.startsWith(QStringLiteral("Кадастровый блок"), Qt::CaseSensitive);
}

PolygonShape ObjectShape(const std::vector<ShapeVertex>& rows, int idType) {
    PolygonShape s;
    s.ObjType = ShapeTypeOfKind(idType);
    const size_t n = rows.size();
    if (n == 0)
        return s;
    s.Points.reserve(n);
    double partFirstNumber = rows[0].Number;
    size_t partStart = 0;
    for (size_t i = 1; i <= n; ++i) { // i counts rows from 1
        const ShapeVertex& r = rows[i - 1];
        // A contour left open does not run on into the next one.
        if (i > 1 && i - 1 > partStart && r.Contour != rows[i - 2].Contour) {
            partFirstNumber = r.Number;
            s.Parts.push_back(int32_t(i - 1));
            partStart = i - 1;
        }
        // The axes change places here: the rows keep north in X, the shape keeps east in X.
        const ShpPoint p{Round4(r.Y), Round4(r.X)};
        s.Points.push_back(p);
        if (i == 1) {
            s.XMin = s.XMax = p.X;
            s.YMin = s.YMax = p.Y;
        } else {
            s.XMin = std::min(s.XMin, p.X);
            s.YMin = std::min(s.YMin, p.Y);
            s.XMax = std::max(s.XMax, p.X);
            s.YMax = std::max(s.YMax, p.Y);
        }
        // For numbers 1, 2, 3, 1, 5 the fourth row closes the part and the next begins at index 4.
        // Excluding the last row prevents an empty part at the end and keeps rows[i] in range.
        if (i - partStart > 3 && i != n && (r.Number == partFirstNumber || p == s.Points.front())) {
            partFirstNumber = rows[i].Number;
            s.Parts.push_back(int32_t(i));
            partStart = i;
        }
    }
    return s;
}

// Rebuilds both arrays, since each added point shifts the starts of the parts after it. The extent
// needs no update because an added point repeats an existing one.
void CloseOpenRings(PolygonShape& shape) {
    if (shape.ObjType != 5 || shape.Points.empty())
        return;
    std::vector<ShpPoint> points;
    std::vector<int32_t> parts;
    points.reserve(shape.Points.size() + shape.Parts.size());
    parts.reserve(shape.Parts.size());
    const size_t n = shape.Points.size();
    for (size_t k = 0; k < shape.Parts.size(); ++k) {
        const size_t from = size_t(std::clamp<int32_t>(shape.Parts[k], 0, int32_t(n)));
        const size_t to =
            k + 1 < shape.Parts.size() ? size_t(std::clamp<int32_t>(shape.Parts[k + 1], 0, int32_t(n))) : n;
        // Recorded before the empty check, so empty parts survive and the part count stays the
        // same.
        parts.push_back(int32_t(points.size()));
        if (to <= from)
            continue;
        points.insert(points.end(), shape.Points.begin() + std::ptrdiff_t(from),
                      shape.Points.begin() + std::ptrdiff_t(to));
        const ShpPoint first = shape.Points[from];
        if (shape.Points[to - 1] == first)
            continue;
        RingPlaces places;
        // Stops as soon as enough distinct places are found, which spares long rings a full pass.
        for (size_t i = from; i < to && !places.encloses(); ++i)
            places.add(shape.Points[i].X, shape.Points[i].Y);
        if (places.encloses())
            points.push_back(first);
    }
    shape.Points = std::move(points);
    shape.Parts = std::move(parts);
}
} // namespace Geometry
