// The current parcel's points read into the pane.
#include "data/Data1.h"
#include "exchange/points/PointPane.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"

// Reads the points table chosen by source from its first row to its last, one SourcePoint per row,
// and then returns the cursor to where it stood. A table that is null, closed or empty gives an
// empty list, not an error. For a parcel, each point also takes the OpisDel texts of TbVector,
// reread after every step of the outer loop.
QVector<PointPane::SourcePoint> PointPane::PointsOf(TDM1& dm1, Source source) const {
    Dataset* ds = source == Source::Parcel ? dm1.TbPoint
                  : source == Source::Plan ? dm1.TbPlanPoint
                  : source == Source::Agro ? dm1.TbAgroPoint
                                           : dm1.TbLimPoint;
    QVector<SourcePoint> out;
    if (!ds || !ds->isActive() || ds->isEmpty())
        return out;
    ds->checkBrowseMode();
    Dataset* vectors = source == Source::Parcel ? dm1.TbVector : nullptr;
    const Dataset::Bookmark here = ds->bookmark();
    auto text = [ds](const char* name) { return ds->fieldByName(QString::fromLatin1(name)).displayText(); };
    ds->disableControls();
    // The destructor also runs when a field read throws part way, so the controls cannot stay
    // disabled. The return to the bookmarked row comes first, while they are still off.
    struct Restore {
        Dataset* ds;
        Dataset::Bookmark here;
        ~Restore() {
            if (ds->bookmarkValid(here))
                ds->gotoBookmark(here);
            ds->enableControls();
        }
    } restore{ds, here};
    for (ds->first(); !ds->eof(); ds->next()) {
        SourcePoint p;
        p.X = ds->fieldByName(QStringLiteral("X")).AsFloat();
        p.Y = ds->fieldByName(QStringLiteral("Y")).AsFloat();
        p.Z = ds->fieldByName(QStringLiteral("Z")).AsFloat();
        if (source == Source::Agro || source == Source::Restriction) {
            p.Base = text("LenLine");
        } else {
            switch (Comments) {
            case Comment::Distance:
                p.Base = text("LenLine");
                break;
            case Comment::Number:
                p.Base = text("Number");
                break;
            case Comment::Neighbour:
                // A parcel's neighbour text is not set here but below, from its first segment; the
                // plan shows its sort number instead.
                if (source == Source::Plan)
                    p.Base = text("SortNumber");
                break;
            case Comment::PointName:
                if (source == Source::Parcel)
                    p.Base = text("Name");
                break;
            }
        }
        if (vectors) {
            if (!vectors->isActive())
                vectors->open();
            for (vectors->first(); !vectors->eof(); vectors->next())
                p.Segments << vectors->fieldByName(QStringLiteral("OpisDel")).AsString();
            // value(0) gives an empty text when the point has no segments, where at(0) would go
            // out of range.
            if (Comments == Comment::Neighbour)
                p.Base = p.Segments.value(0);
        }
        out << p;
    }
    return out;
}
