/*
 * Shows the symbol library as a scrolling grid of pictures and lets the user pick one. The model
 * supplies only the number of cells; the delegate turns row and column into a library index and
 * asks cellPicture() for the pixmap, which is built on first use and then cached. A click
 * describes the symbol in the status bar, and a double click stores it and closes the window.
 * prepare() must run before showing, since it fits the row count to the library.
 */
#include "map/symbols/FSSymbol.h"

#include "common/VlmSymbols.h"
#include "map/symbols/StylePickers.h"
#include "platform/dialogs/CommandGuard.h"
#include "shell/StartData.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

// Rows of eight cells; what a cell shows is drawn by the delegate.
class SymbolGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rows = 1;
    void setRows(int r) {
        // The reset makes the view drop its selection and read the row count again.
        beginResetModel();
        rows = r;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // Qt asks for the children of a cell with a valid parent; a flat table has to answer 0.
        return parent.isValid() ? 0 : rows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : StylePickers::SymbolColumns;
    }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
};

namespace {
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(TSelectSymbols* picker) : QStyledItemDelegate(picker), m_picker(picker) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // With 8 columns, row 2 and column 3 give 2 * 8 + 3 = 19. The last row may run past the
        // library; those cells get a null picture and stay blank.
        const int i = index.row() * StylePickers::SymbolColumns + index.column();
        // The base paint() is not called, so a selected cell gets no highlight or focus frame.
        const QPixmap& picture = m_picker->cellPicture(i);
        if (!picture.isNull())
            painter->drawPixmap(option.rect.topLeft(), picture);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(StylePickers::SymbolCell, StylePickers::SymbolCell);
    }

private:
    TSelectSymbols* m_picker;
};
} // namespace

TSelectSymbols::TSelectSymbols(QWidget* parent) : QDialog(parent), m_model(new SymbolGridModel(this)) {
    setObjectName(QStringLiteral("SelectSymbols"));
    setWindowTitle(QStringLiteral("Графические примитивы"));
    DrawGrid1 = new QTableView(this);
    DrawGrid1->setObjectName(QStringLiteral("DrawGrid1"));
    DrawGrid1->setModel(m_model);
    // The delegate is a child of this dialog because a view does not take ownership of its
    // delegate.
    DrawGrid1->setItemDelegate(new CellDelegate(this));
    DrawGrid1->horizontalHeader()->hide();
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->horizontalHeader()->setDefaultSectionSize(StylePickers::SymbolCell);
    DrawGrid1->verticalHeader()->setDefaultSectionSize(StylePickers::SymbolCell);
    DrawGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DrawGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DrawGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DrawGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const int widths[3] = {80, 100, 100};
    for (int i = 0; i < 3; ++i) {
        Panels[i] = new QLabel(StatusBar1);
        Panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        Panels[i]->setFixedWidth(widths[i]);
        StatusBar1->addWidget(Panels[i]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DrawGrid1, 1);
    layout->addWidget(StatusBar1);
    const int frame = 2 * DrawGrid1->frameWidth();
    // Width for all columns plus the scroll bar, so the bar does not cover the last column; height
    // for four rows, the rest being reached by scrolling.
    setFixedSize(StylePickers::SymbolColumns * StylePickers::SymbolCell + frame +
                     DrawGrid1->verticalScrollBar()->sizeHint().width(),
                 4 * StylePickers::SymbolCell + frame + StatusBar1->sizeHint().height());
    connect(DrawGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) {
        CommandGuard::run([this, i] { DrawGrid1Click(i.row(), i.column()); });
    });
    connect(DrawGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        CommandGuard::run([this, i] { DrawGrid1DblClick(i.row(), i.column()); });
    });
}

TSelectSymbols::~TSelectSymbols() = default;

const TVlmSymbols& TSelectSymbols::library() const {
    return StartData().Symbols;
}

void TSelectSymbols::prepare() {
    // SymbolRows() turns the symbol count into grid rows.
    m_model->setRows(StylePickers::SymbolRows(int(library().Symbols.size())));
}

// The reference points into m_cells or at the static empty pixmap. Use it at once, because a
// change of library replaces the whole cache.
const QPixmap& TSelectSymbols::cellPicture(int index) {
    static const QPixmap none;
    const TVlmSymbols& lib = library();
    const int count = int(lib.Symbols.size());
    // The library counts as changed when its data address or its size differs; every picture is
    // then dropped and made again on demand.
    if (m_cachedData != lib.Symbols.constData() || m_cachedCount != count) {
        m_cachedData = lib.Symbols.constData();
        m_cachedCount = count;
        m_cells = QVector<QPixmap>(count);
        m_made = QVector<bool>(count, false);
    }
    // Checked after the cache is matched to the library, so the index is tested against the
    // present count.
    if (index < 0 || index >= count)
        return none;
    // A separate flag is needed because a symbol without an area keeps a null pixmap; testing for
    // null would retry it on every paint.
    if (!m_made[index]) {
        m_made[index] = true;
        ++CellsBuilt;
        const TVlmSymbol& symbol = lib.Symbols[index];
        const QRect cell(0, 0, StylePickers::SymbolCell, StylePickers::SymbolCell);
        // Placed in a cell that starts at 0,0, as each picture is a pixmap of its own; the
        // delegate moves it to its spot in the grid.
        const QRect target = StylePickers::SymbolPictureRect(symbol, cell);
        // A primitive without a width or a height leaves its cell empty.
        if (!target.isEmpty()) {
            QPixmap picture(cell.size());
            // Lets the grid's own background show around the symbol.
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            VlmSymbols::Draw(painter, symbol, QRectF(target));
            // Painting has to end before the pixmap is copied into the cache.
            painter.end();
            m_cells[index] = picture;
        }
    }
    return m_cells[index];
}

void TSelectSymbols::DrawGrid1Click(int row, int column) {
    const TVlmSymbols& lib = library();
    const int index = StylePickers::SymbolIndex(row, column, int(lib.Symbols.size()));
    // A click on a blank cell behind the last symbol leaves the status bar as it was.
    if (index < 0)
        return;
    const StylePickers::SymbolStatus s = StylePickers::StatusOf(lib.Symbols[index]);
    Panels[0]->setText(s.size);
    // A null kind leaves the text of this panel standing, while an empty but non-null one would
    // clear it.
    if (!s.kind.isNull())
        Panels[1]->setText(s.kind);
    Panels[2]->setText(s.name);
}

void TSelectSymbols::DrawGrid1DblClick(int row, int column) {
    const TVlmSymbols& lib = library();
    const int index = StylePickers::SymbolIndex(row, column, int(lib.Symbols.size()));
    if (index < 0)
        return;
    // Must come before the next line: StoreSymbol() needs Hint as the caller set it, and Hint is
    // then reused to report "Ok". If storing throws, Hint and the two result fields keep their
    // values and the window stays open.
    StylePickers::StoreSymbol(Hint, index);
    Hint = QStringLiteral("Ok");
    SymbolIndex = index;
    // Index and name are left in the members for the caller to read after accept().
    SymbolName = StylePickers::SymbolName(lib.Symbols[index]);
    accept();
}
