/*
 * Edits the drawing, label, scale and search settings of one layer in a modal dialog, and runs the
 * SQL statement of its table. ShowLayer copies the settings into the widgets through fill, and
 * Save collects them again through boxes and stores them in the layer. The fill style and the line
 * type have no box: choosing one writes it to the layer at once, and the previews read it from
 * there. The popup menus are shared by several buttons, so popup notes the target in the
 * document's ModeText and MenuChosen reads it back. Query commands pass the layer index and the
 * memo's text to m_query before they run it.
 */
#include "map/layers/FProLayer.h"

#include "common/MapFunctionsText.h"
#include "map/MapWindowsUi.h"
#include "map/plotvue/FPlotvue.h"
#include "map/symbols/FSLines.h"
#include "map/symbols/FSStyles.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/picture/PictureTypes.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Makes a line edit that can be found by its object name; the helpers below do the same for the
// other widgets.
QLineEdit* edit(QWidget* owner, const char* name) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    return e;
}
QCheckBox* check(QWidget* owner, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, owner);
    c->setObjectName(QLatin1String(name));
    return c;
}
QComboBox* combo(QWidget* owner, const char* name) {
    auto* c = new QComboBox(owner);
    c->setObjectName(QLatin1String(name));
    // Editable, so that a stored field name can be shown even when it is not in the list, or
    // before the list is filled.
    c->setEditable(true);
    return c;
}
QToolButton* button(QWidget* owner, const char* name, const QString& text, const QString& hint = {}) {
    auto* b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}
// Paints a colour box with the colour its number stands for. It runs at each change of the text,
// so it has to accept half-typed input; an empty box keeps its present background.
void setColourBackground(QLineEdit* box) {
    if (box->text().isEmpty())
        return;
    try {
        const QColor c = Gdi::colorFromRef(uint32_t(MapFunctions::StrToIntRound(box->text())));
        box->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
    } catch (...) {
        // A colour still being typed: the background waits.
    }
}
} // namespace

TProLayer::TProLayer(TPlotvue& map, QWidget* parent) : QDialog(parent), m_map(map), m_query(map.Doc()) {
    setObjectName(QStringLiteral("ProLayer"));
    setWindowTitle(QStringLiteral("Редактирование паремтров слоя"));
    auto* top = new QVBoxLayout(this);

    auto* kinds = new QToolBar(this);
    const QStringList hints{QStringLiteral("Точки"),
                            QStringLiteral("Линии"),
                            QStringLiteral("Полигоны"),
                            QStringLiteral("Текст"),
                            QStringLiteral("Символы"),
                            QStringLiteral("Обозначения"),
                            QString()};
    // Button i stands for object kind i + 1, a mapping that fill and boxes both rely on. The last
    // button has no hint.
    for (int i = 0; i < 7; ++i) {
        KindButtons[i] = button(this, "", QString::number(i + 1), hints[i]);
        KindButtons[i]->setObjectName(QStringLiteral("tbKind%1").arg(i + 1));
        KindButtons[i]->setCheckable(true);
        KindButtons[i]->setAutoExclusive(true);
        // The toolbar becomes the parent of the buttons, and automatic exclusion works among
        // children of one parent.
        kinds->addWidget(KindButtons[i]);
    }
    top->addWidget(kinds);

    auto* grid = new QGridLayout;
    top->addLayout(grid);
    int row = 0;
    // Adds one captioned row and moves the shared row counter on. Rows placed straight into the
    // grid must advance the counter themselves, or the next row lands on top of them.
    auto line = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr, QWidget* extra2 = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(w, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        if (extra2)
            grid->addWidget(extra2, row, 3);
        ++row;
    };
    EditName = edit(this, "EditName");
    EditFileName = edit(this, "EditFileName");
    line(QStringLiteral("Наменование слоя"), EditName);
    line(QStringLiteral("Наименование файла"), EditFileName);

    // Label font.
    EditFont = edit(this, "EditFont");
    BtnFont = button(this, "BtnFont", QStringLiteral("..."));
    line(QStringLiteral("Шрифт"), EditFont, BtnFont);
    EditSize = edit(this, "EditSize");
    SBSize = button(this, "SBSize", QStringLiteral("▼"));
    line(QStringLiteral("Размер"), EditSize, SBSize);
    EditTextColor = edit(this, "EditTextColor");
    BtnFontColor = button(this, "BtnFontColor", QStringLiteral("Цвет"), QStringLiteral("Выбор цвета линии"));
    line(QStringLiteral("Цвет"), EditTextColor, BtnFontColor);
    EditTextScale = edit(this, "EditTextScale");
    SBScale2 = button(this, "SBScale2", QStringLiteral("▼"));
    line(QStringLiteral("Масштаб 1:"), EditTextScale, SBScale2);
    EditRotate = edit(this, "EditRotate");
    BtnRotateUp = button(this, "BtnRotateUp", QStringLiteral("+"), QStringLiteral("Увеличение"));
    BtnRotateDown = button(this, "BtnRotateDown", QStringLiteral("-"), QStringLiteral("Уменьшение"));
    line(QStringLiteral("Поворот"), EditRotate, BtnRotateUp, BtnRotateDown);
    cbBold = check(this, "cbBold", QStringLiteral("двойной"));
    cbItalic = check(this, "cbItalic", QStringLiteral("наклонный"));
    cbUnderline = check(this, "cbUnderline", QStringLiteral("подчёркивание"));
    grid->addWidget(cbBold, row, 0);
    grid->addWidget(cbItalic, row, 1);
    // The three check boxes share one row, so only the last of them advances the counter.
    grid->addWidget(cbUnderline, row++, 2);
    EditSymbol = edit(this, "EditSymbol");
    // One character at most; setText is cut to this length too, so a longer choice from
    // chooseSymbol keeps only its first character.
    EditSymbol->setMaxLength(1);
    BtnSymbol = button(this, "BtnSymbol", QStringLiteral("..."));
    line(QStringLiteral("Символ"), EditSymbol, BtnSymbol);
    EditPntBitmap = edit(this, "EditPntBitmap");
    line(QStringLiteral("Обозначение"), EditPntBitmap);

    // Line.
    EditWidth = edit(this, "EditWidth");
    SpeedButton8 = button(this, "SpeedButton8", QStringLiteral("▼"));
    line(QStringLiteral("Толщина, мм"), EditWidth, SpeedButton8);
    ImageLine = new QLabel(this);
    ImageLine->setObjectName(QStringLiteral("ImageLine"));
    // DrawLinePreview makes its image in the label's size, so this also sets the size of the
    // preview, even before the dialog is first shown.
    ImageLine->setFixedSize(77, 9);
    BtnLineStyle =
        button(this, "BtnLineStyle", QStringLiteral("..."), QStringLiteral("Следующий вариант стиля линии"));
    line(QStringLiteral("Стиль"), ImageLine, BtnLineStyle);
    EditPenColor = edit(this, "EditPenColor");
    BtnPenColor = button(this, "BtnPenColor", QStringLiteral("Цвет"), QStringLiteral("Выбор цвета линии"));
    line(QStringLiteral("Цвет"), EditPenColor, BtnPenColor);
    EditPenMode = edit(this, "EditPenMode");
    line(QStringLiteral("Режим"), EditPenMode);

    // Fill.
    BrushGroup = new QGroupBox(QStringLiteral("Фон"), this);
    BrushGroup->setObjectName(QStringLiteral("BrushGroup"));
    auto* brush = new QGridLayout(BrushGroup);
    ImageBrush = new QLabel(BrushGroup);
    ImageBrush->setObjectName(QStringLiteral("ImageBrush"));
    ImageBrush->setFixedSize(77, 9);
    SpeedButton11 = button(BrushGroup, "SpeedButton11", QStringLiteral("▼"));
    brush->addWidget(new QLabel(QStringLiteral("Стиль"), BrushGroup), 0, 0);
    brush->addWidget(ImageBrush, 0, 1);
    brush->addWidget(SpeedButton11, 0, 2);
    EditBrushColor = edit(BrushGroup, "EditBrushColor");
    BtnBrushColor =
        button(BrushGroup, "BtnBrushColor", QStringLiteral("Цвет"), QStringLiteral("Выбор цвета фона"));
    brush->addWidget(new QLabel(QStringLiteral("Цвет"), BrushGroup), 1, 0);
    brush->addWidget(EditBrushColor, 1, 1);
    brush->addWidget(BtnBrushColor, 1, 2);
    // Spans all four columns that the captioned rows can use.
    grid->addWidget(BrushGroup, row++, 0, 1, 4);

    // What is shown.
    cbViewPoints = check(this, "cbViewPoints", QStringLiteral("Отображение узловых точек"));
    cbViewShadow = check(this, "cbViewShadow", QStringLiteral("Отображение тени"));
    cbViewNameObj = check(this, "cbViewNameObj", QStringLiteral("Наименования объектов"));
    cbForAllObjects = check(this, "cbForAllObjects", QStringLiteral("Стиль слоя для всех объектов"));
    cbViewInScale = check(this, "cbViewInScale", QStringLiteral("Отображение в пределах масштаба"));
    for (QCheckBox* c : {cbViewPoints, cbViewShadow, cbViewNameObj, cbForAllObjects, cbViewInScale})
        grid->addWidget(c, row++, 0, 1, 3);
    cbViewField = combo(this, "cbViewField");
    line(QStringLiteral("Поле"), cbViewField);
    EditScaleMin = edit(this, "EditScaleMin");
    SBMinSize = button(this, "SBMinSize", QStringLiteral("▼"));
    line(QStringLiteral("Мин. масштаб 1:"), EditScaleMin, SBMinSize, new QLabel(QStringLiteral("м"), this));
    EditScaleMax = edit(this, "EditScaleMax");
    SBMaxSize = button(this, "SBMaxSize", QStringLiteral("▼"));
    line(QStringLiteral("Макс. масштаб 1:"), EditScaleMax, SBMaxSize, new QLabel(QStringLiteral("м"), this));

    auto* search = new QGroupBox(QStringLiteral("Параметры поиска"), this);
    auto* sl = new QGridLayout(search);
    cbObject = combo(search, "cbObject");
    cbStreet = combo(search, "cbStreet");
    cbHouse = combo(search, "cbHouse");
    sl->addWidget(new QLabel(QStringLiteral("Объект"), search), 0, 0);
    sl->addWidget(cbObject, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("Улица"), search), 1, 0);
    sl->addWidget(cbStreet, 1, 1);
    sl->addWidget(new QLabel(QStringLiteral("Дом"), search), 2, 0);
    sl->addWidget(cbHouse, 2, 1);
    grid->addWidget(search, row++, 0, 1, 4);

    // The table.
    MapMemo = new QPlainTextEdit(this);
    MapMemo->setObjectName(QStringLiteral("MapMemo"));
    MapMemo->setFixedHeight(60);
    top->addWidget(MapMemo);
    auto* sqlButtons = new QHBoxLayout;
    BtnOpenDb = new QPushButton(QStringLiteral("Открыть базу данных"), this);
    BtnOpenDb->setObjectName(QStringLiteral("BtnOpenDb"));
    BtnExecSql = new QPushButton(QStringLiteral("Выполнить запрос"), this);
    BtnExecSql->setObjectName(QStringLiteral("BtnExecSql"));
    sqlButtons->addWidget(BtnOpenDb);
    sqlButtons->addWidget(BtnExecSql);
    top->addLayout(sqlButtons);
    MapDBGrid = new QTableWidget(this);
    MapDBGrid->setObjectName(QStringLiteral("MapDBGrid"));
    // The grid only displays query results; nothing reads its cells back.
    MapDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    top->addWidget(MapDBGrid);
    auto* buttons = new QHBoxLayout;
    BtnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отменить"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnCancel);
    top->addLayout(buttons);

    // The map window's menus, their values in the items' data.
    auto menu = [this](const char* name) {
        // Makes a menu whose choices all arrive in MenuChosen. The menu's object name tells the
        // menus apart and the item's data carries the value, so captions can change freely but the
        // names cannot.
        auto* m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        connect(m, &QMenu::triggered, this, [this, m](QAction* a) {
            CommandGuard::run([this, m, a] { MenuChosen(m->objectName(), a->data()); });
        });
        return m;
    };
    PMenuZoom = menu("PMenuZoom");
    // The item for 0 gets a caption in words, but its data is still 0 and goes through ScaleText
    // like the others.
    for (int d : LayerSettings::ScaleItems())
        PMenuZoom->addAction(d == 0 ? QStringLiteral("без масштабирования") : QStringLiteral("1:%1").arg(d))
            ->setData(d);
    PMenuSize = menu("PMenuSize");
    for (int s : LayerSettings::FontSizeItems())
        PMenuSize->addAction(QString::number(s))->setData(s);
    PMenuWidth = menu("PMenuWidth");
    for (double w : LayerSettings::LineWidthItems())
        PMenuWidth->addAction(QString::number(w) + QStringLiteral(" мм"))->setData(w);
    PMenuStylePlan = menu("PMenuStylePlan");
    for (const auto& [caption, style] : LayerSettings::FillStyleItems())
        PMenuStylePlan->addAction(caption)->setData(style);

    // Runs each button's command inside CommandGuard, so that an exception does not leave the Qt
    // slot.
    auto guarded = [this](QAbstractButton* b, std::function<void()> f) {
        connect(b, &QAbstractButton::clicked, this, [f] { CommandGuard::run(f); });
    };
    // One scale menu serves three boxes; the target text alone tells MenuChosen which of them to
    // fill.
    guarded(SBMinSize, [this] { popup(PMenuZoom, QStringLiteral("LayerScaleMin"), EditScaleMin); });
    guarded(SBMaxSize, [this] { popup(PMenuZoom, QStringLiteral("LayerScaleMax"), EditScaleMax); });
    guarded(SBScale2, [this] { popup(PMenuZoom, QStringLiteral("LayerTextScale"), EditTextScale); });
    // For these three menus the target is the same word, since the menu's name already decides
    // what is set.
    guarded(SBSize, [this] { popup(PMenuSize, QStringLiteral("Layer"), EditSize); });
    guarded(SpeedButton8, [this] { popup(PMenuWidth, QStringLiteral("Layer"), EditWidth); });
    guarded(SpeedButton11, [this] { popup(PMenuStylePlan, QStringLiteral("Layer"), ImageBrush); });
    guarded(BtnFont, [this] { chooseFont(); });
    guarded(BtnFontColor, [this] { chooseColour(EditTextColor); });
    // The line preview is drawn from the text of this box, so it follows the choice. It is also
    // redrawn, to no harm, when the colour dialog was cancelled.
    guarded(BtnPenColor, [this] {
        chooseColour(EditPenColor);
        DrawLinePreview();
    });
    guarded(BtnBrushColor, [this] { chooseColour(EditBrushColor); });
    guarded(BtnSymbol, [this] { chooseSymbol(); });
    guarded(BtnLineStyle, [this] { chooseLineStyle(); });
    // The rotation buttons change nothing.
    guarded(BtnRotateUp, [this] { m_map.Doc().ModeText = QStringLiteral("Layer"); });
    guarded(BtnRotateDown, [this] { m_map.Doc().ModeText = QStringLiteral("Layer"); });
    guarded(BtnOpenDb, [this] { OpenDatabase(); });
    guarded(BtnExecSql, [this] { ExecuteQuery(); });
    guarded(BtnSave, [this] { Save(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged is raised by setText as well as by typing, so fill and chooseColour update the
    // background without calling for it.
    for (QLineEdit* box : {EditPenColor, EditBrushColor})
        connect(box, &QLineEdit::textChanged, this, [box] { setColourBackground(box); });
}

// Gives null when the index is outside the project's list. The pointer goes into that list, so the
// methods ask for it anew instead of keeping it.
MapTypes::TMapLayer* TProLayer::layer() const {
    auto& layers = m_map.Doc().View.Project.Layers;
    return Layer >= 0 && Layer < layers.size() ? &layers[Layer] : nullptr;
}

// Puts every setting into its widget; boxes is the reverse. A setting added to one must be added
// to the other, or Save would store the default of Boxes in its place.
void TProLayer::fill(const LayerSettings::Boxes& b) {
    EditName->setText(b.Name);
    EditFileName->setText(b.FileName);
    EditFont->setText(b.FontName);
    EditSize->setText(b.FontSize);
    EditTextColor->setText(b.TextColor);
    EditTextScale->setText(b.TextScale);
    EditRotate->setText(b.TextRotate);
    cbBold->setChecked(b.Bold);
    cbItalic->setChecked(b.Italic);
    cbUnderline->setChecked(b.Underline);
    EditSymbol->setText(b.Symbol);
    EditPntBitmap->setText(b.PntBitmap);
    EditWidth->setText(b.PenWidth);
    EditPenColor->setText(b.PenColor);
    EditPenMode->setText(b.PenMode);
    EditBrushColor->setText(b.BrushColor);
    cbViewPoints->setChecked(b.ViewPoints);
    cbViewShadow->setChecked(b.ViewShadow);
    cbViewNameObj->setChecked(b.ViewNameObj);
    // Sets only the text, not an item; fillFieldLists later fills the list and keeps this text.
    cbViewField->setEditText(b.ViewFieldName);
    cbForAllObjects->setChecked(b.ForAllObjects);
    cbViewInScale->setChecked(b.ViewInScale);
    EditScaleMin->setText(b.ScaleMin);
    EditScaleMax->setText(b.ScaleMax);
    cbObject->setEditText(b.FieldNameObject);
    cbStreet->setEditText(b.FieldNameStreet);
    cbHouse->setEditText(b.FieldNameHouse);
    for (int i = 0; i < 7; ++i) {
        // Qt refuses to uncheck the pressed button of an exclusive set, so exclusion is lifted
        // while each button is set. Kind 3 presses the button at index 2; a kind outside 1 to 7
        // leaves them all released, which would otherwise keep the kind of the layer shown before.
        KindButtons[i]->setAutoExclusive(false);
        KindButtons[i]->setChecked(b.ObjType == i + 1);
        KindButtons[i]->setAutoExclusive(true);
    }
}

// Collects the widgets as they stand, with numbers still as text. The fill style and line type are
// not among them, since they were written to the layer when chosen.
LayerSettings::Boxes TProLayer::boxes() const {
    LayerSettings::Boxes b;
    b.Name = EditName->text();
    b.FileName = EditFileName->text();
    b.FontName = EditFont->text();
    b.FontSize = EditSize->text();
    b.TextColor = EditTextColor->text();
    b.TextScale = EditTextScale->text();
    b.TextRotate = EditRotate->text();
    b.Bold = cbBold->isChecked();
    b.Italic = cbItalic->isChecked();
    b.Underline = cbUnderline->isChecked();
    b.Symbol = EditSymbol->text();
    b.PntBitmap = EditPntBitmap->text();
    b.PenWidth = EditWidth->text();
    b.PenColor = EditPenColor->text();
    b.PenMode = EditPenMode->text();
    b.BrushColor = EditBrushColor->text();
    b.ViewPoints = cbViewPoints->isChecked();
    b.ViewShadow = cbViewShadow->isChecked();
    b.ViewNameObj = cbViewNameObj->isChecked();
    b.ViewFieldName = cbViewField->currentText();
    b.ForAllObjects = cbForAllObjects->isChecked();
    b.ViewInScale = cbViewInScale->isChecked();
    b.ScaleMin = EditScaleMin->text();
    b.ScaleMax = EditScaleMax->text();
    b.FieldNameObject = cbObject->currentText();
    b.FieldNameStreet = cbStreet->currentText();
    b.FieldNameHouse = cbHouse->currentText();
    // The button at index 2 gives kind 3. With none pressed, ObjType keeps the default of Boxes.
    for (int i = 0; i < 7; ++i)
        if (KindButtons[i]->isChecked())
            b.ObjType = i + 1;
    return b;
}

void TProLayer::ShowLayer() {
    // Fixed for the whole session, so Save and the queries work on the layer that was active at
    // opening.
    Layer = m_map.Doc().ActiveLayer();
    MapTypes::TMapLayer* l = layer();
    if (!l)
        return;
    // Must come before the previews, which read the colour and width from the boxes.
    fill(LayerSettings::Read(*l));
    DrawBrushPreview();
    DrawLinePreview();
    // Only a layer with a table file gets a statement for it in the memo, and it must be there
    // before OpenDatabase takes the text.
    if (!LayerSettings::TablePath(*l, m_map.Doc().LayerFolder).isEmpty())
        MapMemo->setPlainText(LayerSettings::TableStatement(*l));
    // Needed here as well as in OpenDatabase, because that method returns before setting the index
    // when the layer is one of the register's.
    m_query.LayerIndex = Layer;
    // A statement that cannot be opened leaves the field lists unfilled.
    if (CommandGuard::run([this] { OpenDatabase(); }))
        fillFieldLists();
    Modal::exec(this);
}

// Offers field names in the four combo boxes. The layer must exist, as layer() is used without a
// test; ShowLayer has checked it before the call.
void TProLayer::fillFieldLists() {
    QStringList table;
    if (m_query.IsOpen()) {
        // An open statement offers its own result columns, so a field it does not select is
        // missing from this part of the list.
        table = m_query.Rows().Columns;
    } else if (LayerSettings::DatabaseLayer(*layer())) {
        // The register's layers run no statement: their table's fields as they stand.
        const QString file = LayerSettings::TablePath(*layer(), m_map.Doc().LayerFolder);
        if (!file.isEmpty()) {
            const std::shared_ptr<LayerSql> sandbox = LayerSql::ForFile(file);
            for (const DbaseField& f : sandbox->Fields())
                table << f.Name;
        }
    }
    const QStringList names = LayerSettings::FieldNames(*layer(), table, LayerSettings::RegisterFields);
    for (QComboBox* c : {cbObject, cbStreet, cbHouse, cbViewField}) {
        // clear empties the edit text, and adding items to an empty combo box selects the first
        // one. Without saving and restoring the text, the stored field name would be replaced by
        // the first field.
        const QString text = c->currentText();
        c->clear();
        c->addItems(names);
        c->setEditText(text);
    }
}

// Shows whatever rows m_query holds, with each value as text.
void TProLayer::showRows() {
    // Removes the cells and the headings but keeps the row and column counts, which are set anew
    // below.
    MapDBGrid->clear();
    const LayerSql::Rows& rows = m_query.Rows();
    // The columns must exist before their headings are set, since Qt ignores labels beyond the
    // column count.
    MapDBGrid->setColumnCount(int(rows.Columns.size()));
    MapDBGrid->setHorizontalHeaderLabels(rows.Columns);
    MapDBGrid->setRowCount(int(rows.Values.size()));
    for (int r = 0; r < rows.Values.size(); ++r)
        for (int c = 0; c < rows.Values[r].size(); ++c)
            MapDBGrid->setItem(r, c, new QTableWidgetItem(rows.Values[r][c].toString()));
}

// Opens the statement in the memo for this layer. A layer of the register runs no statement, so
// the method returns without an error and ShowLayer still goes on to fill the field lists.
void TProLayer::OpenDatabase() {
    const MapTypes::TMapLayer* l = layer();
    if (!l || LayerSettings::DatabaseLayer(*l))
        return;
    m_query.LayerIndex = Layer;
    m_query.SqlText = MapMemo->toPlainText();
    try {
        m_query.OpenDatabase(); // an empty box opens nothing
    } catch (...) {
        // On failure the grid is still brought in line with m_query. The exception then goes on to
        // CommandGuard, whose result tells ShowLayer to skip the field lists.
        showRows();
        throw;
    }
    showRows();
}

// Runs the memo's text as a command. Unlike OpenDatabase it has no handler of its own: if the
// query throws, showRows is not reached and the grid keeps its earlier contents. The field lists
// are not refilled here.
void TProLayer::ExecuteQuery() {
    const MapTypes::TMapLayer* l = layer();
    if (!l || LayerSettings::DatabaseLayer(*l))
        return;
    m_query.LayerIndex = Layer;
    m_query.SqlText = MapMemo->toPlainText();
    m_query.ExecuteQuery();
    showRows();
}

void TProLayer::Save() {
    MapTypes::TMapLayer* l = layer();
    if (!l)
        return;
    // The layer is written first, because the list entry, the layer list and the map are then
    // renewed from it.
    LayerSettings::Store(boxes(), *l);
    m_map.Doc().RefreshLayerOfList(Layer);
    m_map.RebuildLayerList();
    m_map.Redraw();
    accept();
}

// Combines the colour in the box, which may not be saved yet, with the style already in the layer;
// without a layer the style is 0. The group box's window colour is passed as the background.
void TProLayer::DrawBrushPreview() {
    const MapTypes::TMapLayer* l = layer();
    QImage image(ImageBrush->size(), QImage::Format_RGB32);
    LayerSettings::DrawBrushPreview(image, EditBrushColor->text(), l ? l->BrushStyle : 0,
                                    BrushGroup->palette().color(QPalette::Window));
    ImageBrush->setPixmap(QPixmap::fromImage(image));
}

// Uses the pen colour, width and fill colour from the boxes, and both styles from the layer, or 0
// without one. Callers must therefore store a new line type before calling it.
void TProLayer::DrawLinePreview() {
    const MapTypes::TMapLayer* l = layer();
    QImage image(ImageLine->size(), QImage::Format_RGB32);
    LayerSettings::DrawLinePreview(image, EditPenColor->text(), EditWidth->text(), EditBrushColor->text(),
                                   l ? l->PenStyle : 0, l ? l->BrushStyle : 0);
    ImageLine->setPixmap(QPixmap::fromImage(image));
}

// QMenu::popup returns at once, so the target has to be noted before the menu opens; MenuChosen
// runs later and has no other way to know which button was pressed.
void TProLayer::popup(QMenu* menu, const QString& target, QWidget* under) {
    m_map.Doc().ModeText = target;
    // The menu opens at the lower left corner of the widget: under the 9 pixel high ImageBrush
    // that is the point (0, 9) of the label.
    menu->popup(under->mapToGlobal(QPoint(0, under->height())));
}

// Sends a menu value to its place. The target in ModeText selects the box for the scale menu,
// while for the others the menu's name does.
void TProLayer::MenuChosen(const QString& menu, const QVariant& value) {
    const QString target = m_map.Doc().ModeText;
    if (menu == QLatin1String("PMenuZoom")) {
        const QString text = LayerSettings::ScaleText(value.toInt());
        if (target == QLatin1String("LayerScaleMin"))
            EditScaleMin->setText(text);
        else if (target == QLatin1String("LayerScaleMax"))
            EditScaleMax->setText(text);
        else if (target == QLatin1String("LayerTextScale"))
            EditTextScale->setText(text);
        // The scale menu is finished here, since its targets would not pass the test for the plain
        // layer target below.
        return;
    }
    // ModeText belongs to the document and can hold another target, in which case the choice is
    // dropped.
    if (target != QLatin1String("Layer"))
        return;
    if (menu == QLatin1String("PMenuSize")) {
        EditSize->setText(QString::number(value.toInt()));
    } else if (menu == QLatin1String("PMenuWidth")) {
        EditWidth->setText(LayerSettings::NumberText(value.toDouble()));
        // Setting the text of EditWidth does not redraw the preview by itself.
        DrawLinePreview();
    } else if (menu == QLatin1String("PMenuStylePlan")) {
        // The fill style is the layer's at once.
        if (MapTypes::TMapLayer* l = layer())
            l->BrushStyle = uint8_t(value.toInt());
        // Drawn after the style is stored, because the preview reads it from the layer.
        DrawBrushPreview();
    }
}

void TProLayer::chooseFont() {
    QFont font(EditFont->text());
    // Qt accepts only point sizes above 0, so a size of 0 in the box opens the dialog with 1.
    font.setPointSize(std::max(1, MapFunctions::StrToIntRound(EditSize->text())));
    QFontDialog dialog(font, this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return;
    // Only the family and the size come back; bold, italic and underline have check boxes of their
    // own.
    EditFont->setText(dialog.selectedFont().family());
    EditSize->setText(QString::number(dialog.selectedFont().pointSize()));
}

// Lets the user pick a colour, starting from the number in the box. Cancelling leaves the box
// untouched.
void TProLayer::chooseColour(QLineEdit* box) {
    QColorDialog dialog(Gdi::colorFromRef(uint32_t(MapFunctions::StrToIntRound(box->text()))), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return;
    const QColor c = dialog.currentColor();
    // Red is the lowest byte and blue the third: red 16, green 32, blue 48 gives 16 + 8192 +
    // 3145728 = 3153936. The setColourBackground helper reads the number back in the same order.
    box->setText(QString::number(uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16));
}

// Takes a font and a character from the symbol window. If the window of that name is missing or of
// another class, the cast gives null and nothing happens.
void TProLayer::chooseSymbol() {
    auto* styles = qobject_cast<TSelectStyles*>(MapWindows::window(QStringLiteral("SelectStyles")));
    if (!styles)
        return;
    MapWindows::placeUnder(styles, EditSymbol);
    // The window gets the present font before it is run, and its selection is read only after exec
    // has returned.
    styles->MemoFont->setText(EditFont->text());
    MapWindows::exec(QStringLiteral("SelectStyles"), QString(""));
    // Font and character are taken together or not at all, since a character depends on the font
    // it was picked from.
    if (!styles->selectedFont().isEmpty() && !styles->selectedCharacter().isEmpty()) {
        EditFont->setText(styles->selectedFont());
        EditSymbol->setText(styles->selectedCharacter());
    }
}

// Lets the user pick a line type. A negative code means that there is nothing to store, while 0 is
// a valid type.
void TProLayer::chooseLineStyle() {
    auto* lines = qobject_cast<TSelectLines*>(MapWindows::window(QStringLiteral("SelectLines")));
    if (lines) {
        MapWindows::placeUnder(lines, ImageLine);
        MapWindows::exec(QStringLiteral("SelectLines"), QString(""));
        // The line type is the layer's at once.
        if (lines->selectedCode() >= 0)
            if (MapTypes::TMapLayer* l = layer())
                l->PenStyle = uint8_t(lines->selectedCode());
    }
    // Comes after the type is stored, since the preview reads PenStyle from the layer. It runs
    // even if no type was chosen or the window was not found.
    DrawLinePreview();
}
