// The objects of a Digital map file stored as plan contours and signs of a
// new parcel.
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "exchange/RingCheck.h"
#include "exchange/StoreSupport.h"
#include "exchange/gis/Dmf.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/Transaction.h"

#include <cmath>

namespace Dmf {
namespace {

QString cut(const QString& s, int n) {
    return s.left(n);
}

// Pending edits are cancelled before the refresh, since a failed import can leave a parcel, plan
// or sign row half entered. The two point tables are only refreshed. Null datasets are passed
// over, and closed ones are not opened here.
void reread(TDM1& dm1) {
    for (Dataset* ds : {dm1.QbObject, dm1.TbPlan, dm1.TbNote}) {
        if (!ds)
            continue;
        if (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert)
            ds->cancel();
    }
    for (Dataset* ds : {dm1.QbObject, dm1.TbPlan, dm1.TbPlanPoint, dm1.TbNote, dm1.TbNotePoint})
        if (ds && ds->isActive())
            ds->refresh();
}

// The points stored: X or Y above 0, and all three finite.
QList<QVariantHash> pointRows(const Object& o, const QString& name, Result& result) {
    QList<QVariantHash> rows;
    for (const Point& p : o.Points) {
        // The first test drops a point only when neither coordinate is above 0: (0, 5) is kept,
        // (0, 0) is dropped and counted. It is written as a negation so that two NaN coordinates
        // fail it too; an infinite X would pass it, hence the finite checks.
        if (!(p.X > 0 || p.Y > 0) || !std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) {
            ++result.SkippedPoints;
            continue;
        }
        QVariantHash row{{QStringLiteral("X"), p.X}, {QStringLiteral("Y"), p.Y}, {QStringLiteral("Z"), p.Z}};
        // Without a name the key is left out of the row altogether, as for plan contours, instead
        // of an empty text being stored.
        if (!name.isEmpty())
            row.insert(QStringLiteral("Name"), cut(name, 20));
        rows.append(row);
    }
    return rows;
}

void set(Dataset& ds, const char* column, const QVariant& value) {
    ds.fieldByName(QString::fromLatin1(column)).setValue(value);
}

// A sign's text: the layer's name, or the part of the object's name from its
// third character up to the mark 5 when the name holds that mark.
QString signText(const Layer& layer, const Object& o) {
    // With the name "AB12", the mark and more text behind it, the mark is at index 4 and the text
    // is two characters from index 2, "12". A mark within the first three characters gives an
    // empty text, not the layer's name.
    const qsizetype mark = o.Name.indexOf(QChar(5));
    if (o.Name.isEmpty() || mark < 0)
        return layer.Name;
    return o.Name.mid(2, std::max<qsizetype>(0, mark - 2));
}

} // namespace

Result Apply(TDM1& dm1, DbConnection& connection, const File& file, const QString& address,
             GreedGauges& gauges) {
    Result result;
    // An empty file leaves here before the gauges are shown or a transaction begins, so no parcel
    // is made for it.
    if (file.Objects.empty())
        return result;
    gauges.Show();
    gauges.SetMax(int(file.Objects.size()));
    // Closes the gauges on every way out, exceptions included. It is declared before `waiting`, so
    // it is destroyed after it, and the gauges that `waiting` was given are still up while that
    // one ends.
    struct Closer {
        GreedGauges& g;
        ~Closer() { g.Close(); }
    } closer{gauges};
    StoreSupport::Waiting waiting(gauges);
    try {
        // The transaction lives inside the try block, so it is already gone when a handler below
        // runs, and the datasets are then reread without the rows of the failed import.
        Transaction tx(connection);
        Dataset& parcel = *dm1.QbObject;
        parcel.append();
        set(parcel, "Address", cut(address, 250));
        // The register needs a cadastral number: the file gives none.
        set(parcel, "IKN", QStringLiteral("б/н"));
        parcel.post();
        // Read after the post because each plan and sign row below is tied to the parcel by this
        // key.
        const QVariant id = parcel.fieldByName(QStringLiteral("ID_Object")).Value();
        result.Parcels = 1;
        for (Dataset* ds : {dm1.TbPlan, dm1.TbNote})
            if (!ds->isActive())
                ds->open();
        int index = 0; // of the object in the file, from 1
        for (const Object& o : file.Objects) {
            // Counted before any object is skipped, so that the numbers listed in FaultyRings
            // match the places of the objects in the file.
            ++index;
            gauges.Step();
            const Layer* layer = o.Points.empty() ? nullptr : FindLayer(file, o.LayerCode);
            if (!layer)
                continue;
            // A Kind of 0x01000001 has class 1 and sub-kind 1 and becomes a plan contour;
            // 0x02000000 becomes a sign with its own text; classes 3 and 4 become signs whatever
            // the sub-kind. Objects of other kinds are passed over without a count.
            const int cls = layer->Class(), sub = layer->SubKind();
            if ((cls == 1 || cls == 2) && sub == 1) {
                Dataset& plan = *dm1.TbPlan;
                plan.append();
                set(plan, "ID_Object", id);
                set(plan, "Name", cut(layer->Name, 150));
                plan.post();
                const QVariant key = plan.fieldByName(QStringLiteral("ID_Land")).Value();
                const QList<QVariantHash> rows = pointRows(o, QString(), result);
                // The contour row stays even when all its points were left out; it then has no
                // vertices. The ring check below likewise sees only the points kept.
                if (!rows.isEmpty())
                    dm1.AppendVertices(dm1.TbPlanPoint, rows, {key, QVariant()});
                std::vector<RingCheck::Place> ring;
                for (const QVariantHash& row : rows)
                    ring.push_back({row.value(QStringLiteral("X")).toDouble(),
                                    row.value(QStringLiteral("Y")).toDouble()});
                // A faulty ring is only noted for the closing message; the contour is already
                // posted and still counts.
                if (RingCheck::Check(ring) != RingCheck::Fault::None)
                    result.FaultyRings.append(QString::number(index));
                ++result.Plans;
                continue;
            }
            const bool named = cls == 1 || cls == 2;
            if (!((named && sub == 0) || cls == 3 || cls == 4))
                continue;
            const QString text = named ? signText(*layer, o) : layer->Name;
            Dataset& note = *dm1.TbNote;
            note.append();
            set(note, "ID_Object", id);
            set(note, "Note", cut(text, 50));
            set(note, "PenWidth", layer->PenWidth);
            set(note, "PenColor", layer->PenColor);
            set(note, "BrushColor", layer->BrushColor);
            set(note, "BrushStyle", layer->BrushStyle);
            set(note, "FontName", cut(layer->FontName, 50));
            set(note, "FontSize", layer->FontSize);
            set(note, "ID_Layer", 2);
            set(note, "PenStyle", 1);
            if (named) {
                // Judged by the points in the file, not by those kept: an object of two points
                // with one left out still gets type 3.
                const bool single = o.Points.size() == 1;
                set(note, "ID_Type", single ? 2 : 3);
                if (single && !o.Name.isEmpty()) {
                    set(note, "ShowPoints", true);
                    set(note, "ShowNames", true);
                }
            } else {
                set(note, "ID_Type", cls == 3 ? 2 : 1);
            }
            note.post();
            const QVariant key = note.fieldByName(QStringLiteral("ID_Note")).Value();
            // Points carry the sign's text only when the object has a name of its own. If that
            // name lacks the mark, the text is the layer's name; `pointRows` cuts it to 20
            // characters.
            const QList<QVariantHash> rows =
                pointRows(o, named && !o.Name.isEmpty() ? text : QString(), result);
            if (!rows.isEmpty())
                dm1.AppendVertices(dm1.TbNotePoint, rows, {key, QVariant()});
            ++result.Signs;
        }
        tx.commit();
    } catch (const LockWaitStopped&) {
        // The counts gathered so far describe rows that were not stored, so they are cleared
        // before Stopped is set. Control then goes on to the reread below, as after a success.
        result = Result();
        result.Stopped = true;
    } catch (...) {
        // The datasets are brought back first, because the next call passes the failure on to the
        // caller.
        StoreSupport::RereadAfterFailure([&dm1] { reread(dm1); });
        StoreSupport::RethrowFailure(connection, QStringLiteral("Импорт файла %1").arg(address),
                                     QStringLiteral("запись участка и его объектов"));
    }
    reread(dm1);
    return result;
}

QString Summary(const Result& result) {
    QStringList lines;
    // After a stopped import the counts are zero and the list of rings is empty, so the user who
    // ended the wait gets no message.
    if (result.SkippedPoints != 0)
        lines << QStringLiteral("Пропущено точек с X и Y не больше 0: %1").arg(result.SkippedPoints);
    const QString rings = RingCheck::Summary(result.FaultyRings);
    if (!rings.isEmpty())
        lines << rings;
    return lines.join(QLatin1Char('\n'));
}

} // namespace Dmf
