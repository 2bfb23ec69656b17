/*
 * Edits a layer's thematic legend in a working copy, Grid, which goes to the layer through Save.
 * ShowLegend fixes the layer index, opens the layer's table if it has one, loads Grid and blocks
 * until the dialog closes. Refilling the classes or changing their count alters Grid first, and
 * showGrid then mirrors it into the table widget; typed cells go the other way, through takeGrid.
 * Row r of Grid stands in widget row r - 1, because entry 0 of Grid.Rows is not shown. While
 * m_filling is set the code itself is writing widgets, and the signals this raises are dropped.
 */
#include "map/layers/EdLegend.h"

#include "common/MapFunctionsText.h"
#include "map/layers/LayerSettings.h"
#include "map/layers/LayerSql.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/picture/Canvas.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The sample image, the icon size and the cells of column 0 share these pixel sizes; change one
// alone and the samples no longer fit their cells.
constexpr int kSampleWidth = 65;
constexpr int kRowHeight = 20;
} // namespace

TProLegend::TProLegend(TPlotvue& map, QWidget* parent) : QDialog(parent), m_map(map) {
    setObjectName(QStringLiteral("ProLegend"));
    setWindowTitle(QStringLiteral("Параметры обозначений"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    top->addLayout(head);
    cbListLayers = new QComboBox(this);
    cbListLayers->setObjectName(QStringLiteral("cbListLayers"));
    cbListTypes = new QComboBox(this);
    cbListTypes->setObjectName(QStringLiteral("cbListTypes"));
    cbListTypes->addItems(LegendClasses::KindNames());
    head->addWidget(cbListLayers, 0, 0);
    head->addWidget(cbListTypes, 0, 1);

    FieldPanel = new QWidget(this);
    FieldPanel->setObjectName(QStringLiteral("FieldPanel"));
    auto* fields = new QGridLayout(FieldPanel);
    cbListFields = new QComboBox(FieldPanel);
    cbListFields->setObjectName(QStringLiteral("cbListFields"));
    edLegendCount = new QLineEdit(QStringLiteral("10"), FieldPanel);
    edLegendCount->setObjectName(QStringLiteral("edLegendCount"));
    cbListColor = new QComboBox(FieldPanel);
    cbListColor->setObjectName(QStringLiteral("cbListColor"));
    cbListColor->addItems(LegendClasses::PaletteNames());
    // No palette is chosen at first, so LegendClasses::Fill receives -1 as the palette until the
    // user picks one.
    cbListColor->setCurrentIndex(-1);
    sbSortDown = new QToolButton(FieldPanel);
    sbSortDown->setObjectName(QStringLiteral("sbSortDown"));
    sbSortDown->setToolTip(QStringLiteral("Значения сверху вниз"));
    sbSortDown->setText(QStringLiteral("↓"));
    sbSortUp = new QToolButton(FieldPanel);
    sbSortUp->setObjectName(QStringLiteral("sbSortUp"));
    sbSortUp->setToolTip(QStringLiteral("Значения свнизу вверх"));
    sbSortUp->setText(QStringLiteral("↑"));
    // The two buttons exclude each other because they share FieldPanel as parent.
    // FillLegendClasses therefore needs to read only sbSortUp to know the direction.
    for (QToolButton* b : {sbSortDown, sbSortUp}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    sbSortDown->setChecked(true);
    fields->addWidget(new QLabel(QStringLiteral("Наименование поля"), FieldPanel), 0, 0);
    fields->addWidget(cbListFields, 0, 1);
    fields->addWidget(edLegendCount, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("Цвета"), FieldPanel), 1, 0);
    fields->addWidget(cbListColor, 1, 1);
    fields->addWidget(sbSortDown, 1, 2);
    fields->addWidget(sbSortUp, 1, 3);
    top->addWidget(FieldPanel);

    GridPanel = new QWidget(this);
    GridPanel->setObjectName(QStringLiteral("GridPanel"));
    auto* gl = new QVBoxLayout(GridPanel);
    StringGrid = new QTableWidget(GridPanel);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setColumnCount(4);
    StringGrid->setColumnWidth(0, kSampleWidth);
    for (int c = 1; c < 4; ++c)
        StringGrid->setColumnWidth(c, 64);
    StringGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid->verticalHeader()->hide();
    StringGrid->setIconSize(QSize(kSampleWidth, kRowHeight));
    gl->addWidget(StringGrid);
    top->addWidget(GridPanel);

    auto* buttons = new QHBoxLayout;
    BtnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    BtnRefresh->setObjectName(QStringLiteral("BtnRefresh"));
    BtnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnRefresh);
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnCancel);
    top->addLayout(buttons);

    // Runs a command for a widget signal unless m_filling is set. The flag is tested when the
    // signal arrives, not when it is connected, so showGrid and ShowLegend can write widgets
    // without starting commands.
    auto guarded = [this](auto* sender, auto signal, std::function<void()> f) {
        connect(sender, signal, this, [this, f] {
            if (!m_filling)
                CommandGuard::run(f);
        });
    };
    guarded(cbListTypes, &QComboBox::currentIndexChanged, [this] { KindChanged(); });
    // A new field refills the classes only for kinds 1 to 3, the same range for which KindChanged
    // shows the panels.
    guarded(cbListFields, &QComboBox::currentIndexChanged, [this] {
        if (cbListTypes->currentIndex() >= 1 && cbListTypes->currentIndex() <= 3)
            FillLegendClasses();
    });
    guarded(cbListColor, &QComboBox::currentIndexChanged, [this] { FillLegendClasses(); });
    guarded(sbSortDown, &QToolButton::clicked, [this] { FillLegendClasses(); });
    guarded(sbSortUp, &QToolButton::clicked, [this] { FillLegendClasses(); });
    // textEdited is raised by typing and not by setText, so only the user's own change resizes the
    // classes.
    guarded(edLegendCount, &QLineEdit::textEdited, [this] { CountChanged(); });
    // The typed text is taken into Grid before the sample is drawn, since DrawLegendSamples reads
    // Grid and not the widget. With no current row, currentRow() is -1 and the argument becomes 0,
    // which redraws all samples.
    guarded(StringGrid, &QTableWidget::cellChanged, [this] {
        takeGrid();
        DrawLegendSamples(StringGrid->currentRow() + 1);
    });
    guarded(StringGrid, &QTableWidget::cellDoubleClicked, [this] { GridDoubleClick(); });
    guarded(BtnRefresh, &QPushButton::clicked, [this] { DrawLegendSamples(0); });
    guarded(BtnSave, &QPushButton::clicked, [this] { Save(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Saving and cancelling both end in finished, so the table is held only while the dialog is
    // open.
    connect(this, &QDialog::finished, this, [this] { m_table.reset(); });
}

// Looks the layer up by index at each call and gives null when the index is outside the list. The
// pointer goes into the project's own list, so fetch it again after anything that may change that
// list.
MapTypes::TMapLayer* TProLegend::layer() const {
    auto& layers = m_map.Doc().View.Project.Layers;
    return Layer >= 0 && Layer < layers.size() ? &layers[Layer] : nullptr;
}

void TProLegend::ShowLegend() {
    // The index is kept for the whole session, so Save writes to the layer that was active when
    // the dialog opened.
    Layer = m_map.Doc().ActiveLayer();
    MapTypes::TMapLayer* l = layer();
    if (!l)
        return;
    // A layer drawn from the register's tables has no table file beside it:
    // its kind and its saved classes are still set here, with no field to
    // take the classes from.
    const QString file = LayerSettings::TablePath(*l, m_map.Doc().LayerFolder);
    if (file.isEmpty())
        m_table.reset();
    else
        m_table = LayerSql::ForFile(file);
    // Clearing and filling the combo boxes changes their current index; without the flag each
    // change would run KindChanged or refill the classes over the saved ones.
    m_filling = true;
    cbListLayers->clear();
    cbListLayers->addItem(l->Name);
    cbListLayers->setCurrentIndex(0);
    cbListFields->clear();
    if (m_table)
        for (const DbaseField& f : m_table->Fields())
            cbListFields->addItem(f.Name);
    cbListFields->setCurrentIndex(cbListFields->count() >= 2 ? 1 : -1);
    // A stored kind outside 0 to 4 is shown as kind 0.
    cbListTypes->setCurrentIndex(l->TypeLegend >= 0 && l->TypeLegend <= 4 ? l->TypeLegend : 0);
    // MatchFixedString compares without regard to case. An unknown name gives -1, which leaves the
    // field text empty, and FillLegendClasses then does nothing.
    const int field = cbListFields->findText(l->FieldNameLegend, Qt::MatchFixedString);
    cbListFields->setCurrentIndex(field);
    Grid = LegendClasses::Load(*l);
    m_filling = false;
    // The kind's own signal was held back above, so the panels and headings are set here by hand.
    KindChanged();
    showGrid();
    Modal::exec(this);
}

// Shows the field and class panels for kinds 1 to 3 and hides them otherwise; Grid is left as it
// is. Only kind 3 has column headings, so the other kinds must overwrite them with empty ones.
void TProLegend::KindChanged() {
    const int kind = cbListTypes->currentIndex();
    const bool classes = kind >= 1 && kind <= 3;
    FieldPanel->setVisible(classes);
    GridPanel->setVisible(classes);
    StringGrid->setHorizontalHeaderLabels(
        kind == 3 ? QStringList{QStringLiteral("Обозначение"), QStringLiteral("Значение"),
                                QStringLiteral("Величина"), QString()}
                  : QStringList{QString(), QString(), QString(), QString()});
}

// Typed cells are already in Grid through the cellChanged handler, so rebuilding the widget from
// the resized Grid loses none of them.
void TProLegend::CountChanged() {
    Grid.Resize(LegendClasses::ReadCount(edLegendCount->text()));
    showGrid();
}

void TProLegend::FillLegendClasses() {
    // Without a table or a chosen field the present classes stay, which keeps the saved legend of
    // a layer that has no table file.
    if (!m_table || cbListFields->currentText().isEmpty())
        return;
    const int N = LegendClasses::ReadCount(edLegendCount->text());
    LegendClasses::Fill(Grid, LegendClasses::DistinctValues(*m_table, cbListFields->currentText()),
                        cbListTypes->currentIndex(), N, cbListColor->currentIndex(), sbSortUp->isChecked());
    showGrid();
    StringGrid->scrollToTop();
}

// Rebuilds the widget from Grid. With 11 entries in Grid.Rows the widget gets 10 rows, and entry 1
// goes to widget row 0.
void TProLegend::showGrid() {
    m_filling = true;
    StringGrid->setRowCount(int(Grid.Rows.size()) - 1);
    for (int r = 1; r < Grid.Rows.size(); ++r) {
        StringGrid->setItem(r - 1, 0, new QTableWidgetItem);
        // The sample cell is enabled but neither editable nor selectable, so typing cannot put
        // text into it.
        StringGrid->item(r - 1, 0)->setFlags(Qt::ItemIsEnabled);
        StringGrid->setItem(r - 1, 1, new QTableWidgetItem(Grid.Rows[r][0]));
        StringGrid->setItem(r - 1, 2, new QTableWidgetItem(Grid.Rows[r][1]));
    }
    // Cleared before the drawing, which sets and clears the flag for itself.
    m_filling = false;
    DrawLegendSamples(0);
}

// Copies widget columns 1 and 2 into elements 0 and 1 of each Grid row. The shorter of the two row
// counts ends the loop, and cells without an item keep the value in Grid.
void TProLegend::takeGrid() {
    for (int r = 1; r < Grid.Rows.size() && r - 1 < StringGrid->rowCount(); ++r)
        for (int c = 1; c <= 2; ++c)
            if (QTableWidgetItem* it = StringGrid->item(r - 1, c))
                Grid.Rows[r][c - 1] = it->text();
}

void TProLegend::DrawLegendSamples(int Row) {
    const MapTypes::TMapLayer* l = layer();
    if (!l)
        return;
    const int first = Row == 0 ? 1 : Row;
    const int last = Row == 0 ? int(Grid.Rows.size()) - 1 : Row;
    // Setting an icon raises cellChanged, which would call this method again without the flag.
    m_filling = true;
    for (int r = first; r <= last && r < Grid.Rows.size(); ++r) {
        // The first row with a blank second element ends the drawing, even if later rows are
        // filled.
        if (Grid.Rows[r][1].trimmed().isEmpty())
            break;
        QImage image(kSampleWidth, kRowHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is turned into a pixmap.
            QPainter painter(&image);
            Canvas canvas(painter);
            LegendClasses::DrawSample(canvas, cbListTypes->currentIndex(), *l, Grid.Rows[r][1], kSampleWidth,
                                      kRowHeight / 2, BitmapList);
        }
        if (QTableWidgetItem* it = StringGrid->item(r - 1, 0))
            it->setIcon(QIcon(QPixmap::fromImage(image)));
    }
    m_filling = false;
}

void TProLegend::GridDoubleClick() {
    const int row = StringGrid->currentRow() + 1;
    if (cbListTypes->currentIndex() != 1 || row < 1 || row >= Grid.Rows.size())
        return;
    const QString digits = MapFunctions::DigitsOnly(Grid.Rows[row][1]);
    QColorDialog dialog(Gdi::colorFromRef(uint32_t(MapFunctions::StrToIntRound(digits))), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return;
    const QColor c = dialog.currentColor();
    // The colour is stored as a decimal number with red in the lowest byte: red 255, green 128,
    // blue 0 gives 255 + 128 * 256 = 33023.
    Grid.Rows[row][1] =
        QString::number(uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16);
    showGrid();
}

// Takes the cells once more, then replaces the layer's legend before the redraw, so that the map
// is drawn with the new classes.
void TProLegend::Save() {
    MapTypes::TMapLayer* l = layer();
    if (!l)
        return;
    takeGrid();
    LegendClasses::Save(Grid, cbListTypes->currentIndex(), cbListFields->currentText(), *l);
    m_map.Redraw();
    accept();
}
