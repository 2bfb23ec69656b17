/*
 * Builds the find window and keeps its widgets in step with m_find, which runs the queries and
 * holds the rows. A button, combo or grid signal runs a command on m_find; showQuery then repaints
 * the SQL text and the grid from it, and mapChanged redraws the map where the view or selection
 * may have moved. While the widgets are being filled, m_filling is set, so that their change
 * signals do not come back as user commands. Quick find enters at WMCopyData and works on the same
 * m_find, so it shares the layer, the query and the current row with this window.
 */
#include "map/find/FFind.h"

#include "map/find/FFirstFind.h"
#include "map/plotvue/EdInfo.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

TFindPlotvue::TFindPlotvue(TPlotvue& map, QWidget* parent) : QDialog(parent), m_map(map), m_find(map.Doc()) {
    setObjectName(QStringLiteral("FindPlotvue"));
    setWindowTitle(QStringLiteral("Найти"));
    auto* top = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    top->addLayout(boxes);
    // Puts the caption in grid row 0 and its combo in row 1 of the same column. The label goes out
    // through the reference because showBoxes hides label and combo together.
    auto box = [this, boxes](const char* name, const QString& caption, QLabel*& label, int column) {
        label = new QLabel(caption, this);
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        // Editable, because a search may be for a fragment that is not in the value list.
        c->setEditable(true);
        boxes->addWidget(label, 0, column);
        boxes->addWidget(c, 1, column);
        return c;
    };
    cbNameObject = box("cbNameObject", QStringLiteral("Объект"), LabelObject, 0);
    cbNameStreet = box("cbNameStreet", QStringLiteral("Улица"), LabelStreet, 1);
    cbNameHouse = box("cbNameHouse", QStringLiteral("Номер дома"), LabelHouse, 2);

    MapMemo = new QPlainTextEdit(this);
    MapMemo->setObjectName(QStringLiteral("MapMemo"));
    MapMemo->setFixedHeight(70);
    top->addWidget(MapMemo);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->hide();
    auto* sql = new QHBoxLayout;
    BtnOpenDb = new QPushButton(QStringLiteral("Открыть базу данных"), this);
    BtnOpenDb->setObjectName(QStringLiteral("BtnOpenDb"));
    BtnExecSql = new QPushButton(QStringLiteral("Выполнить запрос"), this);
    BtnExecSql->setObjectName(QStringLiteral("BtnExecSql"));
    sql->addWidget(BtnOpenDb);
    sql->addWidget(BtnExecSql);
    top->addLayout(sql);

    dbMapGrid = new QTableWidget(this);
    dbMapGrid->setObjectName(QStringLiteral("dbMapGrid"));
    dbMapGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbMapGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbMapGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(dbMapGrid);
    GridMenu = new QMenu(this);
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    N1 = GridMenu->addAction(QStringLiteral("Выбор"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = GridMenu->addAction(QStringLiteral("Изменение"));
    N2->setObjectName(QStringLiteral("N2"));
    GridMenu->addSeparator();
    N3 = GridMenu->addAction(QStringLiteral("Очистка выбра"));
    N3->setObjectName(QStringLiteral("N3"));

    auto* buttons = new QHBoxLayout;
    BtnFind = new QPushButton(QStringLiteral("Найти"), this);
    BtnFind->setObjectName(QStringLiteral("BtnFind"));
    BtnNext = new QPushButton(QStringLiteral("Найти далее"), this);
    BtnNext->setObjectName(QStringLiteral("BtnNext"));
    BtnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    // Push buttons in a QDialog are auto-default, so without this Enter pressed in a combo box
    // would also click one of them.
    for (QPushButton* b : {BtnOpenDb, BtnExecSql, BtnFind, BtnNext, BtnClose})
        b->setAutoDefault(false);
    buttons->addWidget(BtnFind);
    buttons->addWidget(BtnNext);
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    top->addLayout(buttons);
    // The hint is a label of the status bar, so that the window is never
    // narrower than its text.
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    auto* hint = new QLabel(QStringLiteral("Параметры поиска регулируются в параметрах объектов"), status);
    hint->setObjectName(QStringLiteral("SearchHint"));
    status->addWidget(hint, 1);
    top->addWidget(status);

    // The slot takes no arguments, so signals of different signatures can share it. m_filling is
    // tested when the signal arrives, not when it is connected.
    auto guarded = [this](auto* sender, auto signal, std::function<void()> f) {
        connect(sender, signal, this, [this, f] {
            if (!m_filling)
                CommandGuard::run(f);
        });
    };
    guarded(BtnOpenDb, &QPushButton::clicked, [this] { OpenDatabase(); });
    guarded(BtnExecSql, &QPushButton::clicked, [this] { ExecuteQuery(); });
    guarded(BtnFind, &QPushButton::clicked, [this] { FindClick(); });
    guarded(BtnNext, &QPushButton::clicked, [this] { FindNextClick(); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Every change of the text, each keystroke included, rebuilds and runs the layer query.
    for (QComboBox* c : {cbNameObject, cbNameStreet, cbNameHouse})
        guarded(c, &QComboBox::currentTextChanged, [this] { boxChanged(); });
    guarded(dbMapGrid, &QTableWidget::cellDoubleClicked, [this] { ChooseClick(); });
    // Keeps m_find on the row the user moved to, so that "Найти далее" goes on from there.
    guarded(dbMapGrid, &QTableWidget::currentCellChanged,
            [this] { m_find.Current = dbMapGrid->currentRow(); });
    // An edit is written through SetCell and the grid is then rebuilt from m_find, so the cell
    // ends up showing what the table holds. The item's text is read inside the command, before
    // showQuery clears the grid and deletes the item.
    guarded(dbMapGrid, &QTableWidget::cellChanged, [this] {
        const int row = dbMapGrid->currentRow(), column = dbMapGrid->currentColumn();
        if (QTableWidgetItem* it = dbMapGrid->item(row, column))
            shownAfter([&] { m_find.SetCell(row, column, it->text()); });
    });
    // The actions that need a locatable row are switched just before the menu opens, since the
    // query may have changed since the last time. The point is in viewport coordinates, hence the
    // mapping through viewport().
    connect(dbMapGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        N1->setEnabled(m_find.CanLocate());
        N2->setEnabled(m_find.CanLocate());
        GridMenu->popup(dbMapGrid->viewport()->mapToGlobal(p));
    });
    PopupKeys::Attach(GridMenu, dbMapGrid);
    guarded(N1, &QAction::triggered, [this] { ChooseClick(); });
    guarded(N2, &QAction::triggered, [this] { EditClick(); });
    // Clears the grid's highlighting only; the objects selected on the map stay selected.
    connect(N3, &QAction::triggered, dbMapGrid, &QTableWidget::clearSelection);
}

TFindPlotvue::~TFindPlotvue() = default;

// The box is a child of the map window, not of this dialog, so it can be shown while this dialog
// is hidden. Qt's parent ownership deletes it.
TFirstFind* TFindPlotvue::FirstFind() {
    if (!m_firstFind)
        m_firstFind = new TFirstFind(*this, &m_map);
    return m_firstFind;
}

// Rebuilds the grid from scratch, headers included, and must run after whatever changes the rows
// of m_find. It reads state only and runs no query.
void TFindPlotvue::showQuery() {
    m_filling = true;
    MapMemo->setPlainText(m_find.SqlText);
    const LayerSql::Rows& rows = m_find.Rows();
    dbMapGrid->clear();
    dbMapGrid->setColumnCount(int(rows.Columns.size()));
    dbMapGrid->setHorizontalHeaderLabels(rows.Columns);
    dbMapGrid->setRowCount(int(rows.Values.size()));
    // Editability is decided once for the whole grid: rows that cannot be written back get no edit
    // flag.
    const Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | (m_find.Editable() ? Qt::ItemIsEditable : Qt::NoItemFlags);
    for (int r = 0; r < rows.Values.size(); ++r)
        for (int c = 0; c < rows.Values[r].size(); ++c) {
            // A NULL turns into an empty string here, so it looks the same as an empty value.
            auto* it = new QTableWidgetItem(rows.Values[r][c].toString());
            it->setFlags(flags);
            dbMapGrid->setItem(r, c, it);
        }
    // NoUpdate moves the current cell without selecting its row; otherwise EditClick would take
    // that row for one the user had picked.
    if (m_find.Current >= 0 && m_find.Current < dbMapGrid->rowCount())
        dbMapGrid->setCurrentCell(m_find.Current, 0, QItemSelectionModel::NoUpdate);
    m_filling = false;
}

void TFindPlotvue::showBoxes() {
    m_filling = true;
    // The order object, street, house must match the numbers 0, 1, 2 that BoxVisible expects.
    const QList<QPair<QComboBox*, QLabel*>> boxes{
        {cbNameObject, LabelObject}, {cbNameStreet, LabelStreet}, {cbNameHouse, LabelHouse}};
    const auto& layers = m_map.Doc().View.Project.Layers;
    for (int i = 0; i < 3; ++i) {
        const bool visible = m_find.BoxVisible(i);
        boxes[i].first->setVisible(visible);
        boxes[i].second->setVisible(visible);
        if (!visible || m_find.LayerIndex < 0 || m_find.LayerIndex >= layers.size())
            continue;
        const auto& l = layers[m_find.LayerIndex];
        const QString field = i == 0 ? l.FieldNameObject : i == 1 ? l.FieldNameStreet : l.FieldNameHouse;
        // clear() also wipes the typed text, and adding items to an empty combo makes the first
        // one current, so the text is saved here and put back last.
        const QString text = boxes[i].first->currentText();
        boxes[i].first->clear();
        boxes[i].first->addItems(m_find.FillValueList(field));
        boxes[i].first->setEditText(text);
    }
    m_filling = false;
}

// Show comes first: it picks the active layer and opens its query, and showBoxes needs the columns
// of that query to decide which boxes appear.
void TFindPlotvue::ShowFind() {
    m_find.Show();
    showQuery();
    showBoxes();
    Modal::exec(this);
}

void TFindPlotvue::boxChanged() {
    m_find.Object = cbNameObject->currentText();
    m_find.Street = cbNameStreet->currentText();
    m_find.House = cbNameHouse->currentText();
    BuildLayerQuery();
}

void TFindPlotvue::shownAfter(const std::function<void()>& command) {
    // A statement that fails leaves the query closed: the grid says so too.
    try {
        command();
    } catch (...) {
        // Repainted before the rethrow, so the caller still gets the error while the grid no
        // longer offers rows of a closed query.
        showQuery();
        throw;
    }
    showQuery();
}

void TFindPlotvue::BuildLayerQuery() {
    shownAfter([this] { m_find.BuildLayerQuery(); });
}

void TFindPlotvue::OpenDatabase() {
    // The user may have edited the text. If it is still what BuildLayerQuery produced, m_find
    // recognises it and runs it with bound values.
    m_find.SqlText = MapMemo->toPlainText();
    shownAfter([this] { m_find.OpenDatabase(); });
}

void TFindPlotvue::ExecuteQuery() {
    m_find.SqlText = MapMemo->toPlainText();
    shownAfter([this] { m_find.ExecuteQuery(); });
}

void TFindPlotvue::mapChanged() {
    m_map.Redraw();
    m_map.ShowScaleStatus();
}

void TFindPlotvue::FindClick() {
    // The criteria come from the boxes, so text typed into MapMemo is not read here. Find builds
    // and runs the query again, which is why the grid is shown once more after it.
    boxChanged();
    m_find.Find();
    showQuery();
    mapChanged();
}

void TFindPlotvue::FindNextClick() {
    m_find.FindNext();
    // Unlike in showQuery, the row is selected too. The resulting currentCellChanged merely writes
    // the same row back to m_find.
    if (m_find.Current >= 0 && m_find.Current < dbMapGrid->rowCount())
        dbMapGrid->setCurrentCell(m_find.Current, 0);
    mapChanged();
}

void TFindPlotvue::ChooseClick() {
    // currentRow is -1 when there is no current cell; m_find locates nothing then.
    m_find.Current = dbMapGrid->currentRow();
    m_find.Choose();
    mapChanged();
}

// Picked rows replace the map's selection. With none picked, the objects already selected on the
// map are edited, and nothing opens if there are none.
void TFindPlotvue::EditClick() {
    QVector<int> rows;
    for (const QModelIndex& i : dbMapGrid->selectionModel()->selectedRows())
        rows << i.row();
    if (!m_find.Edit(rows))
        return;
    mapChanged();
    TEditInfo::Open(m_map);
}

void TFindPlotvue::WMCopyData(const QString& text) {
    TFirstFind* box = FirstFind();
    // The old list goes first, so that a search that throws does not leave results behind that no
    // longer match SeekResults.
    box->ShowResults({}, false);
    MapFind::QuickResult r;
    try {
        r = m_find.WMCopyData(text);
    } catch (...) {
        // The selection and extents may have been reset before the failure, so the map is redrawn
        // on this path as well.
        mapChanged();
        throw;
    }
    Memo->setPlainText(m_find.Memo.join(QLatin1Char('\n')));
    m_map.StatusPanels[5]->setText(r.Status);
    box->ShowResults(r.Items, r.Expanded);
    mapChanged();
}

void TFindPlotvue::ChooseResult(int index) {
    m_find.ChooseResult(index);
    mapChanged();
}
