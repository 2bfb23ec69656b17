/*
 * Turns the text lines of the import pane into vertex rows and writes them to the points table of
 * the chosen target. Save makes two passes: checkLines parses everything without keeping it, then
 * AppendVertexRun pulls the same lines again, in chunks, through linesSource. Both passes, and
 * ParseLines, go through parseLine, so a line is accepted or refused by the same rules each time.
 * The pane and its options must therefore stay unchanged until Save returns. BaseOf and VertexRow
 * supply the numbering for the vertex targets, while a note gets a new annotation row first and
 * its vertices after it.
 */
#include "exchange/points/PointSave.h"
#include "exchange/StoreSupport.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsPoints.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/Transaction.h"

#include <functional>
#include <optional>

namespace PointSave {
namespace {
// The width of the vertex tables' Name.
constexpr int kNameWidth = 20;

double number(Dataset* ds, const char* field) {
    return ds->fieldByName(QString::fromLatin1(field)).AsFloat();
}

Dataset* pointsOf(TDM1& dm1, Target target) {
    switch (target) {
    case Target::Parcel:
        return dm1.TbPoint;
    case Target::Plan:
        return dm1.TbPlanPoint;
    case Target::Agro:
        return dm1.TbAgroPoint;
    case Target::Restriction:
        return dm1.TbLimPoint;
    case Target::Note:
        return dm1.TbNotePoint;
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return nullptr;
}

QString keyOf(Target target) {
    // Only the restriction's points have a key field of another name; a new target with its own
    // key needs a case here.
    return target == Target::Restriction ? QStringLiteral("ID_LimPoint") : QStringLiteral("ID_Point");
}

void reread(std::initializer_list<Dataset*> sets) {
    for (Dataset* ds : sets) {
        if (!ds || !ds->isActive())
            continue;
        // A row still being edited or inserted is given up before the refresh, so that a
        // half-written record does not outlive the failed save.
        if (ds->state() == Dataset::State::Edit || ds->state() == Dataset::State::Insert)
            ds->cancel();
        ds->refresh();
    }
}
} // namespace

QString Question(Target target) {
    switch (target) {
    case Target::Parcel:
        return QStringLiteral("Вы уверены, что хотите импортировать координаты в текущий участок ?");
    case Target::Plan:
        return QStringLiteral("Вы уверены, что хотите импортировать координаты в текущий план участка ?");
    case Target::Agro:
        return QStringLiteral(
            "Вы уверены, что хотите импортировать координаты в текущую почвенную характеристику участка ?");
    case Target::Restriction:
        return QStringLiteral("Вы уверены, что хотите импортировать координаты для текущего ограничения ?");
    case Target::Note:
        return QStringLiteral(
            "Вы уверены, что хотите импортировать координаты в косметический слой для текущего участка ?");
    }
    return QString();
}

namespace {
// How many blank-separated words a text holds, counted up to most.
int wordsUpTo(const QString& text, int most) {
    int n = 0;
    bool in = false;
    for (const QChar c : text) {
        const bool blank = c == u' ' || c == u'\t';
        // A word is counted at its first character, so the scan can stop early: with most 3, "12
        // 100 200 5" returns 3 at the "2" of "200" and never looks at the rest.
        if (!blank && !in && ++n == most)
            return n;
        in = !blank;
    }
    return n;
}

// Reads pane line i into l; false for a blank line. A line with a number
// and no X, or X but no Y, is refused, not read as a coordinate 0.
bool parseLine(const PointPane& pane, qsizetype i, bool withOffsets, Line& l) {
    const QString text = pane.Lines.at(i).trimmed();
    if (text.isEmpty())
        return false;
    VlmTypes::TMapPoint p;
    try {
        // Three is enough to know, as only counts of one and two are refused. The text was trimmed
        // and is not empty, so the count is at least one.
        const int words = wordsUpTo(text, 3);
        if (words == 1)
            throw VlmError(QStringLiteral("нет координат X и Y"));
        if (words == 2)
            throw VlmError(QStringLiteral("нет координаты Y"));
        VlmFunctions::ParsePointLine(text, p);
    } catch (const VlmError& e) {
        throw VlmError(QStringLiteral("Строка %1: %2").arg(i + 1).arg(e.message()));
    }
    // The index is the place in the pane, not a running count of points, so blank lines leave gaps
    // in it. On a blank line l is not touched at all and keeps its former contents; callers must
    // look at the result before using it.
    l.Index = int(i);
    l.X = p.X;
    l.Y = p.Y;
    l.H = p.H;
    l.Name = p.Name;
    if (withOffsets)
        pane.ApplyOffsets(l.X, l.Y);
    return true;
}

// Reads every line from the start line on (the offset fields first) without
// keeping them: how many hold a point, none after a stop on the gauges.
std::optional<qsizetype> checkLines(const PointPane& pane, bool withOffsets, GreedGauges& gauges) {
    const int start = pane.StartLine();
    pane.OffsetX();
    pane.OffsetY();
    qsizetype count = 0;
    Line l;
    for (qsizetype i = start; i < pane.Lines.size(); ++i) {
        // The stop is asked for once in 1024 lines, counted from the start line: with start 2, at
        // indexes 2, 1026 and 2050.
        if ((i - start) % 1024 == 0 && gauges.Stopped())
            return std::nullopt;
        if (parseLine(pane, i, withOffsets, l))
            ++count;
        gauges.SetProgress(int(i));
    }
    return count;
}

// The pane's lines from the start line on as vertex rows, a chunk at a time.
TDM1::VertexSource linesSource(const PointPane& pane, bool withOffsets, int chunkRows,
                               const std::function<TDM1::VertexValues(const Line&)>& row) {
    // The position i lives in the closure, which is why the lambda is mutable: each call goes on
    // where the last one ended. The pane is held by reference and must outlive the source; row is
    // copied.
    return [&pane, withOffsets, chunkRows, row,
            i = qsizetype(pane.StartLine())](std::vector<TDM1::VertexValues>& chunk) mutable {
        Line l;
        // Blank lines take no room in the chunk. With 1200 points, chunks of 500 and an empty
        // vector at each call, the calls yield 500, 500 and 200 rows, and after that nothing is
        // added, which marks the end.
        for (; chunk.size() < size_t(chunkRows) && i < pane.Lines.size(); ++i)
            if (parseLine(pane, i, withOffsets, l))
                chunk.push_back(row(l));
    };
}
} // namespace

// Keeps the parsed lines in memory, unlike the two passes of Save. A stop on the gauges gives an
// empty list, the same as a pane without points, so a caller that must tell them apart has to ask
// the gauges.
QVector<Line> ParseLines(const PointPane& pane, bool withOffsets, GreedGauges* gauges) {
    const int start = pane.StartLine();
    // The offset fields are checked before any line, whichever option is on,
    // so that a bad one stops the save whatever the lines hold.
    pane.OffsetX();
    pane.OffsetY();
    QVector<Line> out;
    for (qsizetype i = start; i < pane.Lines.size(); ++i) {
        if (gauges && (i - start) % 1024 == 0 && gauges->Stopped())
            return {};
        Line l;
        if (!parseLine(pane, i, withOffsets, l))
            continue;
        out << l;
        if (gauges)
            gauges->SetProgress(int(i));
    }
    return out;
}

// For AfterLast the cursor is moved and left on the last row; for the other orders it stays put,
// which Save relies on when it reads the current row's key afterwards.
Base BaseOf(Dataset* points, PointPane::SaveOrder order) {
    Base b;
    if (!points || !points->isActive() || points->isEmpty())
        return b;
    points->checkBrowseMode();
    if (order != PointPane::SaveOrder::AfterLast) {
        b.Sort = number(points, "SortNumber");
        b.Number = number(points, "Number");
        return b;
    }
    points->last();
    b.Sort = number(points, "SortNumber");
    b.Number = number(points, "Number");
    points->prior();
    // In a closed ring numbered 1, 2, 3, 4, 1 the last row gives 1 and the row before it 4. The
    // larger, 4, is taken, so the new points go on from 5 and do not repeat 2.
    b.Number = qMax(b.Number, number(points, "Number"));
    points->last();
    return b;
}

// Only AfterLast and Between set SortNumber and Number; for AfterCurrent both stay as VertexValues
// made them.
TDM1::VertexValues VertexRow(const Line& line, PointPane::SaveOrder order, const Base& base, bool withName) {
    TDM1::VertexValues row;
    row.X = double(line.X);
    row.Y = double(line.Y);
    row.Z = double(line.H);
    if (order == PointPane::SaveOrder::AfterLast) {
        row.SortNumber = base.Sort + line.Index + 1;
        row.Number = base.Number + line.Index + 1;
    } else if (order == PointPane::SaveOrder::Between) {
        row.SortNumber = base.Sort;
        // A base number of 7 gives 70, 71 and 72 for indexes 0 to 2. The sort number is the same
        // for all of them.
        row.Number = base.Number * 10 + line.Index;
    }
    if (withName)
        row.Name = line.Name.left(kNameWidth);
    return row;
}

// Refuses by VlmError before the gauges appear when the right, the parcel or the restriction is
// lacking. A pane without points returns zero Points with Stopped false; a stop returns Stopped
// true. Any other failure of the write is passed on as an exception after the tables have been
// reread.
Result Save(TDM1& dm1, DbConnection& connection, const PointPane& pane, Target target, GreedGauges& gauges) {
    if (!dm1.HasRight(AccessRights::EditGeometry))
        throw VlmError(QStringLiteral("Нет прав на изменение координат и контуров"));
    Dataset* parcels = dm1.QbObject;
    if (!parcels || !parcels->isActive() || parcels->isEmpty())
        throw VlmError(QStringLiteral("Нет текущего участка"));
    if (target == Target::Restriction &&
        (!dm1.TbLimination || !dm1.TbLimination->isActive() || dm1.TbLimination->isEmpty()))
        throw VlmError(QStringLiteral("У участка нет текущего ограничения"));
    Result result;
    gauges.Show();
    // The maximum is the last line index, the same scale that checkLines reports on; an empty pane
    // gives 0, not -1.
    gauges.SetMax(int(qMax<qsizetype>(pane.Lines.size() - 1, 0)));
    // Closes the gauges on every way out, exceptions included.
    struct Closer {
        GreedGauges& g;
        ~Closer() { g.Close(); }
    } closer{gauges};
    // Declared after closer and so destroyed before it, while the gauges are still open.
    StoreSupport::Waiting waiting(gauges);

    // Every line is read before anything is written, and read again as
    // the rows are written, a chunk at a time.
    const bool withOffsets = target != Target::Note;
    const std::optional<qsizetype> lines = checkLines(pane, withOffsets, gauges);
    // checkLines asks only once in 1024 lines, so a stop pressed after its last question is caught
    // here, before the first write.
    if (!lines || gauges.StopRequested()) {
        result.Stopped = true;
        return result;
    }
    if (*lines == 0)
        return result;

    Dataset* points = pointsOf(dm1, target);
    if (target != Target::Note) {
        const PointPane::SaveOrder order = pane.Order;
        // Taken once, before any row is added; read during the run, it would shift with the rows
        // just written.
        const Base base = BaseOf(points, order);
        const bool named = target == Target::Parcel && pane.Comments == PointPane::Comment::PointName;
        TDM1::VertexPlace place;
        // After stays null for the other orders and for an empty table, where there is no current
        // row to follow.
        if (order == PointPane::SaveOrder::AfterCurrent && points->isActive() && !points->isEmpty())
            place.After = points->fieldByName(keyOf(target)).Value();
        try {
            dm1.AppendVertexRun(points, TDM1::VertexZ | (named ? TDM1::VertexName : 0),
                                linesSource(pane, true, dm1.VertexChunkRows,
                                            [&](const Line& l) { return VertexRow(l, order, base, named); }),
                                place);
        } catch (const LockWaitStopped&) {
            StoreSupport::RereadAfterFailure([points] { reread({points}); });
            result.Stopped = true;
            return result;
        } catch (...) {
            StoreSupport::RereadAfterFailure([points] { reread({points}); });
            // This call has to leave by an exception: were it to return, the lines below would
            // report the points as saved.
            StoreSupport::RethrowFailure(connection, QStringLiteral("Сохранение точек"),
                                         QStringLiteral("запись %1 вершин").arg(*lines));
        }
        result.Points = int(*lines);
        return result;
    }

    Dataset* notes = dm1.TbNote;
    try {
        // Holds the note row and its vertices together. When something throws, tx is destroyed
        // before the handlers below run, so their reread comes after the transaction has ended.
        Transaction tx(connection);
        if (!notes->isActive())
            notes->open();
        notes->append();
        notes->fieldByName(QStringLiteral("Note"))
            .setAsString(QStringLiteral("Создан из окна импорта координат"));
        notes->fieldByName(QStringLiteral("ID_Layer")).setValue(2);
        notes->fieldByName(QStringLiteral("ID_Type")).setValue(2);
        notes->fieldByName(QStringLiteral("ShowNames")).setValue(true);
        notes->fieldByName(QStringLiteral("FontSize")).setValue(10);
        notes->fieldByName(QStringLiteral("TextColor")).setValue(16711680);
        // Posted before the vertices are written, because they are attached by the ID_Note read
        // from this row.
        notes->post();
        // A note takes its coordinates as typed, without the offsets, carries names whatever the
        // pane's comment option is, and gets no sort number or number from here.
        dm1.AppendVertexRun(points, TDM1::VertexZ | TDM1::VertexName,
                            linesSource(pane, false, dm1.VertexChunkRows,
                                        [](const Line& l) {
                                            TDM1::VertexValues row;
                                            row.X = double(l.X);
                                            row.Y = double(l.Y);
                                            row.Z = double(l.H);
                                            row.Name = l.Name.left(kNameWidth);
                                            return row;
                                        }),
                            {notes->fieldByName(QStringLiteral("ID_Note")).Value(), QVariant()});
        tx.commit();
    } catch (const LockWaitStopped&) {
        StoreSupport::RereadAfterFailure([notes, points] { reread({notes, points}); });
        result.Stopped = true;
        return result;
    } catch (...) {
        // If the failure came before the post, notes is still in its insert state and reread
        // cancels that row.
        StoreSupport::RereadAfterFailure([notes, points] { reread({notes, points}); });
        StoreSupport::RethrowFailure(
            connection, QStringLiteral("Сохранение точек"),
            QStringLiteral("запись объекта косметического слоя и его %1 вершин").arg(*lines));
    }
    // The count comes from the first pass; it matches the rows written because the second pass
    // skips the same blank lines.
    result.Points = int(*lines);
    return result;
}

} // namespace PointSave
