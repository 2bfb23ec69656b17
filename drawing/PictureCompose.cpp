// The frame of the parcel picture's composition: set-up, layer order and
// switches, the label index, the output file, status and overlays.
#include "drawing/PictureCompose.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "drawing/DrawingSql.h"
#include "drawing/PictureOverlays.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/AppPaths.h"
#include "shell/ReportRunner.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
// PaletteColor repeats the size 25 in its range check, so the two must change together.
constexpr quint32 kPalette[25] = {16776960, 65535,    255,      16711680, 65280,   16744703, 33023,
                                  16744576, 8388863,  16750037, 16422399, 9999871, 16753557, 16770197,
                                  12976021, 9830338,  9830376,  9824511,  9813503, 9803263,  12505302,
                                  13031357, 14138816, 14007002, 12696537};

int roundInt(long double v) {
    return int(VlmFunctions::RoundHalfEven(v));
}

// Keeps a null field apart from a stored 0: the status line then shows nothing for the former and
// the number for the latter.
std::optional<double> optionalNumber(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

QString displayText(const std::optional<double>& v) {
    return v ? VlmFunctions::FloatToStrLocale(*v) : QString();
}

// Writes `bytes` to `fileName` whole or not at all.
void writeWhole(const QString& fileName, const QByteArray& bytes) {
    QSaveFile f(fileName);
    // The commit is reached only after every byte was accepted. Otherwise QSaveFile discards its
    // temporary file when destroyed and the previous file stays in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(fileName));
}
} // namespace

PictureComposer::PictureComposer(DrawingDocument& doc) : Doc(doc) {
    Doc.Host.Picture.Install(*this);
    // The link reads the document at the moment it is called, so a report sees the sizes and
    // switches of that time. It captures this object, so it must not outlive it.
    ReportRunnerLinks::SetDrawingEditor([this]() -> std::optional<DrawingEditorState> {
        DrawingEditorState s;
        s.WmfWidth = Doc.WmfWidth;
        s.WmfHeight = Doc.WmfHeight;
        s.Active = Doc.Host.Active;
        s.LinesColor = Doc.Host.CheckBox11;
        s.AspectX = Doc.AspectX;
        s.AspectY = Doc.AspectY;
        s.ImageWidth = Doc.Host.VlmImageWidth;
        s.ImageHeight = Doc.Host.VlmImageHeight;
        return s;
    });
}

// Undoes both registrations of the constructor; without the null link a report could call into a
// destroyed composer.
PictureComposer::~PictureComposer() {
    Doc.Host.Picture.Release(*this);
    ReportRunnerLinks::SetDrawingEditor(nullptr);
}

quint32 PictureComposer::PaletteColor(int index) {
    // The index counts from 1: 1 takes the first entry and 25 the last, while anything else gives
    // 0.
    return index >= 1 && index <= 25 ? kPalette[index - 1] : 0;
}

// Needs C, which Compose sets only while the layers are drawn. At 96 dpi the page point (2540,
// -2540) becomes pixel (96, 96), the sign of y being turned because page units grow upwards.
QPoint PictureComposer::ToDevice(const QPoint& page) const {
    // The composition keeps no world transform: page units straight to the
    // device's pixels, y down, halves to the even neighbour.
    return QPoint(roundInt((long double)page.x() * C->dpiX() / 2540),
                  roundInt(-(long double)page.y() * C->dpiY() / 2540));
}

// Writes the shared Label as it stands, so the caller fills it first. The index exists from
// startComposition until Compose ends; outside that span this throws.
void PictureComposer::WriteLabelRecord() {
    if (!m_labels)
        throw VlmError(QStringLiteral("Файл меток %1 не открыт").arg(LabelIndex::FileName()));
    m_labels->WriteLabelRecord(Label);
}

bool PictureComposer::TraverseLabelExists(const QString& Text, double E, double N) const {
    if (!m_labels)
        throw VlmError(QStringLiteral("Файл меток %1 не открыт").arg(LabelIndex::FileName()));
    return m_labels->HasLabel(E, N, Text);
}

QString PictureComposer::TmpFileName() {
    return QDir(StartData().StartPath).filePath(QStringLiteral("Tmp.svg"));
}

// A White.svg in the folder named by Edit30 takes precedence. The fallback in the resource folder
// is returned without checking that it exists; writeOutput reports it if it cannot be opened.
QString PictureComposer::WhiteFileName() {
    const QString work = Settings::Text(Setting::Edit30).trimmed();
    if (!work.isEmpty()) {
        const QString own = QDir(work).filePath(QStringLiteral("White.svg"));
        if (QFile::exists(own))
            return own;
    }
    return QDir(AppPaths::resourceFolder()).filePath(QStringLiteral("White.svg"));
}

void PictureComposer::readParcel() {
    Obj = Parcel();
    // The document's current parcel comes first, then the row of the open parcel query, then 0.
    // Checking that the query is active and not empty comes before its field is read.
    Obj.ID_Object = Doc.Current
                        ? Doc.Current().ID_Object
                        : (DM1 && DM1->QbObject && DM1->QbObject->isActive() && !DM1->QbObject->isEmpty()
                               ? DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger()
                               : 0);
    DrawingSql sql(Doc.Db());
    auto& q = sql.run(QStringLiteral("SELECT {Address}, {Area}, {Perimetr}, {Area_Control}, {Area_Type}, "
                                     "{Area_Show}, {Rotate}, {XCenter}, {YCenter}, {Sx}, {Sy} FROM {Object} "
                                     "WHERE {ID_Object} = ?"),
                      {Obj.ID_Object});
    // Without a row, Obj keeps just its ID and the defaults set above, and the composition carries
    // on with them.
    if (!q.next())
        return;
    // The positions follow the column order of the SELECT, so a column added in the middle shifts
    // all the later ones.
    Obj.Address = q.value(0).toString();
    Obj.Area = optionalNumber(q.value(1));
    Obj.Perimetr = optionalNumber(q.value(2));
    Obj.AreaControl = optionalNumber(q.value(3));
    Obj.AreaType = q.value(4).toInt();
    Obj.AreaShow = q.value(5).toBool();
    Obj.Rotate = q.number(6);
    Obj.XCenter = q.number(7);
    Obj.YCenter = q.number(8);
    Obj.Sx = q.number(9);
    Obj.Sy = q.number(10);
}

// Resets what an earlier composition left behind. The parcel is read before the caption, which
// needs its address.
void PictureComposer::startComposition() {
    // 1. The label index starts anew.
    m_labels = std::make_unique<LabelIndexWriter>(LabelIndex::FileName());
    Labels.clear();
    Neighbours.clear();
    Label.Reset();
    readParcel();

    // 2. Caption.
    QString holder;
    // A supplied HolderName decides alone, even when it returns an empty text; the data module is
    // asked only when there is none.
    if (HolderName)
        holder = HolderName();
    else if (DM1 && DM1->TbUser && DM1->TbUser->isActive() && !DM1->TbUser->isEmpty())
        holder = DM1->TbUser->fieldByName(QStringLiteral("NameUser")).AsString();
    Caption = QStringLiteral("Земельный участок     ") + Obj.Address + QStringLiteral("     ") + holder;

    // 3. Offsets and line factor.
    Doc.OffsetE = 0;
    Doc.OffsetN = 0;
    Doc.LineFactor = 1;
    LastContourFirstPoint = 0;
}

// A control 960 pixels wide at 96 dpi gives a page 25400 units wide, in hundredths of a
// millimetre.
QSize PictureComposer::pageSize(double dpi) const {
    // 5. The page: the picture control's size at the reference resolution.
    const EditorHost& h = Doc.Host;
    return QSize(roundInt((long double)h.VlmImageWidth * 2540 / dpi),
                 roundInt((long double)h.VlmImageHeight * 2540 / dpi));
}

// Prepares the canvas and also publishes the scale, page size and aspect in the document, so it
// must run before any layer that relies on them.
void PictureComposer::setUpPage(Canvas& canvas, int W, int H) {
    const EditorHost& h = Doc.Host;
    canvas.brush.color = Qt::white;
    canvas.font.name = Settings::Text(Setting::DBFontName);
    canvas.font.charset = Gdi::RUSSIAN_CHARSET;
    canvas.pen.style = Gdi::PS_INSIDEFRAME;
    canvas.brush.style = Gdi::BS_CLEAR;

    // 6. Points are turned one by one; the canvas keeps no world transform.
    Doc.PointRotation = 1;
    Doc.Rotate = Obj.Rotate;

    // 7.
    canvas.setGraphicsMode(Gdi::GM_ADVANCED);
    canvas.setBkMode(Gdi::TRANSPARENT);
    canvas.setMapMode(Gdi::MM_HIMETRIC);

    // 8. The page outline, white.
    canvas.pen.color = Qt::white;
    // In MM_HIMETRIC y grows upwards, so the page lies below the origin and its bottom edge is at
    // -H.
    canvas.rectangle(0, 0, W, -H);
    canvas.pen.color = Qt::black;

    // 9. Scale and page.
    QString& scale = StartData().CurrentScale;
    if (scale.isEmpty() || scale == QLatin1String("0"))
        scale = QStringLiteral("500");
    const int denominator = scale.toInt();
    // Page units per metre: a metre is 100000 hundredths of a millimetre, so 1:500 gives 200. Text
    // that is not a whole number converts to 0 and yields 0 instead of a division by zero.
    Doc.ViewScale = denominator ? 100000.0 / denominator : 0;
    Doc.WmfWidth = W;
    Doc.WmfHeight = H;
    // Page units per control pixel, about 26.46 at 96 dpi; 0 when the control has no width.
    Doc.AspectX = h.VlmImageWidth ? double(W) / h.VlmImageWidth : 0;
    Doc.AspectY = h.VlmImageHeight ? double(H) / h.VlmImageHeight : 0;
}

void PictureComposer::drawOtherLayers(Canvas& canvas) {
    // 10 to 20. The layers of other owners, each under its switch.
    const EditorHost& h = Doc.Host;
    // A layer without a function is skipped, so an owner may leave it unset. The call order is the
    // stacking order: later layers paint over earlier ones.
    auto run = [this](const Layer& layer) {
        if (layer)
            layer(*this);
    };
    if (h.LayerShown(MapLayersRow)) {
        run(DrawMapLayers);
        // The map layers draw on the same canvas, so pen, brush and font are set again before the
        // notes use them.
        canvas.pen = CanvasPen{Qt::black, Gdi::PS_INSIDEFRAME, 1};
        canvas.brush = CanvasBrush{Qt::white, Gdi::BS_CLEAR};
        canvas.font.name = Settings::Text(Setting::DBFontName);
        canvas.font.charset = Gdi::RUSSIAN_CHARSET;
    }
    // Any one of these four rows runs all three note layers.
    if (h.LayerShown(EditorHost::RowNotes) || h.LayerShown(EditorHost::RowSituation) ||
        h.LayerShown(EditorHost::RowDrawing) || h.LayerShown(EditorHost::RowCatalogue)) {
        run(DrawPictureNotes);
        run(DrawGeometricNotes);
        run(DrawTextNotes);
    }
    // Step 14 starts from the same pen, brush and font whether neighbours
    // are drawn or not.
    canvas.brush = CanvasBrush{Qt::white, Gdi::BS_CLEAR};
    canvas.font.name = Settings::Text(Setting::DBFontName);
    canvas.font.charset = Gdi::RUSSIAN_CHARSET;
    canvas.font.color = Qt::black;
    canvas.pen = CanvasPen{Qt::black, Gdi::PS_INSIDEFRAME, 0};
    if (h.CheckBox7 || h.NViewAll)
        run(DrawNeighbours);
    if (h.CheckBox6)
        run(DrawGrid);
    if (h.LayerShown(EditorHost::RowPlan))
        run(DrawPlan);
    if (h.LayerShown(EditorHost::RowSoil))
        run(DrawSoil);
    if (h.N98)
        run(DrawOtherUse);
    if (h.LayerShown(EditorHost::RowServitudes))
        run(DrawServitudes);
    if (h.LayerShown(EditorHost::RowRestrictions))
        run(DrawRestrictions);
    // The switch picks one of the two traverse drawings; they never run together here.
    if (h.LayerShown(EditorHost::RowTraverse))
        run(h.nShowGeoLine ? DrawTraverseLayer : DrawTraversePoints);
}

void PictureComposer::writeOutput(const VectorPicture& picture) {
    // 25. Output: the picture, or the blank page when it is not shown.
    if (Doc.Host.CheckBox12) {
        const QString tmp = TmpFileName();
        const QString part = tmp + QStringLiteral(".part");
        // Saving goes to a side file first, so a failed save leaves the previous Tmp.svg
        // untouched.
        if (!picture.saveSvg(part)) {
            QFile::remove(part);
            throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(tmp));
        }
        // QFile::rename does not overwrite an existing file, so the old one has to go first.
        QFile::remove(tmp);
        if (!QFile::rename(part, tmp))
            throw VlmError(QStringLiteral("Не удалось записать файл %1").arg(tmp));
    } else {
        QFile white(WhiteFileName());
        if (!white.open(QIODevice::ReadOnly))
            throw VlmError(QStringLiteral("Не найден файл %1").arg(white.fileName()));
        writeWhole(TmpFileName(), white.readAll());
    }
}

void PictureComposer::DrawVertexMarkers(int object, int vertex) {
    if (Overlays)
        Overlays->DrawVertexMarkers(object, vertex);
}

// Runs after the picture is stored and C is cleared, so nothing called here may use ToDevice. The
// markers go through the host's installed picture.
void PictureComposer::drawOverlays() {
    // 28. Overlays.
    EditorHost& h = Doc.Host;
    h.Picture->DrawVertexMarkers(-1, -1);
    if (RedrawTableOverlay)
        RedrawTableOverlay();
    // The remembered vertex may name an object beyond the end of the model's list, hence the bound
    // check before its markers are drawn.
    if (h.CurrentVertex.Active && h.CurrentVertex.Object < Doc.Model.Items.size())
        h.Picture->DrawVertexMarkers(h.CurrentVertex.Object, h.CurrentVertex.Index);
    if (!Doc.Selection.Items.isEmpty() && DrawSelectionFrame)
        DrawSelectionFrame();
    if (LabelSelectionCount && LabelSelectionCount() >= 2 && DrawSelectedLabels)
        DrawSelectedLabels();
    // Comes last, after the overlays above have been drawn.
    if (SaveWindowImage)
        SaveWindowImage();
}

// Runs the whole composition in a fixed order: reset, page, other layers, the parcel itself,
// output, status, overlays. The parcel's contours come after the other layers and so lie on top of
// them.
void PictureComposer::Compose() {
    EditorHost& h = Doc.Host;
    // The destructor also runs when a step throws. It clears C before the pointer can dangle, and
    // copies the label records to Labels before the writer that holds them is destroyed.
    struct Cleanup {
        PictureComposer& p;
        ~Cleanup() {
            p.C = nullptr;
            if (p.m_labels)
                p.Labels = p.m_labels->Records();
            p.m_labels.reset();
        }
    } cleanup{*this};

    startComposition();
    const double dpi = VectorPicture::screenDpi();
    const QSize page = pageSize(dpi);
    auto picture = std::make_shared<VectorPicture>(dpi);
    picture->setSize(page.width(), page.height());
    Canvas canvas(*picture);
    C = &canvas;
    setUpPage(canvas, page.width(), page.height());
    drawOtherLayers(canvas);

    readBoundary();
    // 21 to 23. North arrow, the parcel's contours, the parcel caption.
    drawNorthArrow();
    drawContours();
    // The caption is drawn here only when AreaShow is off and CheckBox1 is on.
    if (!Obj.AreaShow && h.CheckBox1)
        drawParcelCaption();

    // 24. The index is complete; the picture too.
    m_labels->Close();
    C = nullptr;

    writeOutput(*picture);
    // Reached only if the output was written; after a failure the former picture and status texts
    // remain. Picture holds the composed drawing even when the file received the blank page, and
    // ShowsComposed tells the two cases apart.
    Picture = picture;
    ShowsComposed = h.CheckBox12;

    // 26. Status.
    const QString& scale = StartData().CurrentScale;
    StatusBar[0] = QStringLiteral("Масштаб 1:") + scale;
    StatusBar[1] = QStringLiteral("S = ") + displayText(Obj.Area);
    StatusBar[2] = QStringLiteral("S (контр.) = ") + displayText(Obj.AreaControl);
    StatusBar[3] = QStringLiteral("Периметр = ") + displayText(Obj.Perimetr);

    // 27.
    Doc.LineFactor = 1;

    drawOverlays();
}

// The flags must be set before the document composes, since they are shared through StartData. The
// guard resets them even if composing throws. PrintMode goes back to 0, not to its earlier value,
// and is left alone when print is false.
void ComposePictureFor(DrawingDocument& doc, bool print) {
    struct Guard {
        bool print;
        ~Guard() {
            StartData().ComposingPicture = false;
            if (print)
                StartData().PrintMode = 0;
        }
    } guard{print};
    StartData().ComposingPicture = true;
    if (print)
        StartData().PrintMode = 1;
    doc.ComposeParcelPicture();
}
