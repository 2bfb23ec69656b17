/*
 * Lists the line types and paints a sample for the item under the pointer. Entering an item leads
 * to ListLinesHover(), which takes its pen from the SamplePen fields or, for the annotation card,
 * from the current row of DM1->TbNote. A click hands the selected row to StylePickers together
 * with Hint and closes the window. prepare() has to run before each showing so that no stale
 * sample is kept.
 */
#include "map/symbols/FSLines.h"

#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "map/MapWindowsUi.h"
#include "map/symbols/StylePickers.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/picture/Canvas.h"
#include "platform/picture/VectorPicture.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

TSelectLines::TSelectLines(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("SelectLines"));
    setFixedSize(246, 293);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    SpeedButton7 = MapWindows::addDropDownStrip(this, layout);

    ListLines = new QListWidget(this);
    ListLines->setObjectName(QStringLiteral("ListLines"));
    ListLines->setFont(QFont(PictureFonts::resolveFace(QStringLiteral("Arial"))));
    ListLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // itemEntered is emitted only while mouse tracking is on; without it no preview would follow
    // the pointer.
    ListLines->setMouseTracking(true);
    ListLines->addItems(StylePickers::LineTypes());
    layout->addWidget(ListLines, 1);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Box);
    panel->setFixedHeight(53);
    panel->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: white }"));
    auto* inPanel = new QVBoxLayout(panel);
    inPanel->setContentsMargins(2, 2, 2, 2);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(240, 49);
    inPanel->addWidget(Image1);
    layout->addWidget(panel);

    connect(ListLines, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
        CommandGuard::run([this, item] { ListLinesHover(ListLines->row(item)); });
    });
    connect(ListLines, &QListWidget::itemClicked, this,
            [this] { CommandGuard::run([this] { ListLinesClick(); }); });
}

void TSelectLines::prepare() {
    // Forgetting the last row makes the first hover draw again, even over the same item, since the
    // pen may have changed between showings.
    LastPreviewed = -1;
}

void TSelectLines::ListLinesHover(int row) {
    if (row < 0 || row == LastPreviewed)
        return;
    QPixmap preview(Image1->size());
    preview.fill(Qt::white);
    // Only this one type gets a drawn sample; for the other rows the picture is plain white.
    if (row == StylePickers::SampledLineType) {
        QPainter painter(&preview);
        Canvas canvas(painter);
        // The layer dialog's pen is the starting value, and the annotation below replaces only
        // what it has set.
        canvas.pen.color = SamplePenColor;
        canvas.pen.width = SamplePenWidth;
        int pointStyle = 0, arrowFirst = 0, arrowLast = 0;
        Dataset* note = DM1 ? DM1->TbNote : nullptr;
        // Fields are read only from an open table that has a row; otherwise the starting values
        // stand.
        if (Hint == StylePickers::kNote && note && note->isActive() && !note->isEmpty()) {
            const auto number = [note](const char* column) {
                return note->fieldByName(QString::fromLatin1(column)).AsInteger();
            };
            // Colour and width count only above 0, so a stored 0 keeps the SamplePen value. Point
            // style and arrows are taken as they are, 0 included.
            if (number("PenColor") > 0)
                canvas.pen.color = VlmSymbols::ColorFromWindows(quint32(number("PenColor")));
            if (number("PenWidth") > 0)
                canvas.pen.width = number("PenWidth");
            pointStyle = number("PointStyle");
            arrowFirst = number("ArrowFirst");
            arrowLast = number("ArrowLast");
        }
        const int w = preview.width(), h = preview.height();
        const int y = int(VlmFunctions::RoundHalfEven(h / 2.0));
        // Two ends and two inner vertices on one level line: a width of 240 gives x = 0, 80, 160
        // and 240.
        const QPolygon points({QPoint(0, y), QPoint(int(VlmFunctions::RoundHalfEven(w / 3.0)), y),
                               QPoint(int(VlmFunctions::RoundHalfEven(2.0 * w / 3.0)), y), QPoint(w, y)});
        VlmFunctions::DrawVertexCorners(canvas, points, canvas.pen.width, pointStyle, arrowFirst, arrowLast,
                                        500, 1.0);
    }
    Image1->setPixmap(preview);
    // Recorded after the drawing, so a sample that failed with an exception is tried again on the
    // next hover.
    LastPreviewed = row;
    ++PreviewDraws;
}

int TSelectLines::selectedCode() const {
    // Asks for the selection, not the current item, because a list can have a current item that is
    // not selected.
    const QList<QListWidgetItem*> s = ListLines->selectedItems();
    return s.isEmpty() ? -1 : ListLines->row(s.first());
}

void TSelectLines::ListLinesClick() {
    if (selectedCode() >= 0)
        StylePickers::StoreLineType(Hint, selectedCode());
    // Closes with reject() even after a choice, so the dialog result does not tell whether
    // something was picked; selectedCode() does.
    reject();
}
