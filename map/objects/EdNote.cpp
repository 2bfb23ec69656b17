/*
 * Edits one annotation of a drawing, the current row of DM1->TbNote, together with its points in
 * DM1->TbNotePoint. The constructor builds a style panel per kind of object and binds its boxes
 * straight to the columns, so several panels show the same column and there is no separate copy of
 * the values. Opening goes through prepare(), which picks the panel by ID_Type; buttons and menus
 * then write a column and redraw the names and samples that no column feeds. A column may be
 * written only while the row is in editing, so the writing code checks that first. save() takes
 * over the last typing, stores the row and closes the card.
 */
#include "map/objects/EdNote.h"

#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsText.h"
#include "common/VlmSymbols.h"
#include "data/Data1.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingInteraction.h"
#include "drawing/ScaleMenuUi.h"
#include "drawing/popup/LabelPopup.h"
#include "geometry/DrawingPrimitives.h"
#include "map/MapWindowsUi.h"
#include "map/objects/NoteCardData.h"
#include "map/objects/NoteRegistration.h"
#include "map/symbols/FSLines.h"
#include "map/symbols/FSStyles.h"
#include "map/symbols/FSSymbol.h"
#include "map/symbols/StylePickers.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/Canvas.h"
#include "platform/sql/DbConnection.h"
#include "register/records/DetailCardsUi.h"
#include "shell/StartData.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Returns the chosen path, or an empty string when the dialog is cancelled. The filters also admit
// .tab, .rtr and world files, so the result need not be a picture itself;
// NoteRegistration::ParseFile sorts that out.
QString pickImage(QWidget* owner) {
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("OpenImageFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {u"All (*.jpg *.jpeg *.bmp *.tif *.tiff *.tab *.rtr *.bmpw *.jpgw *.jpegw *.tifw *.tiffw)"_s,
         u"JPEG Image File (*.jpg)"_s, u"Bitmap Image File (*.bmp)"_s, u"Mapinfo tab (*.tab)"_s,
         u"RTR Data File (*.rtr)"_s, u"Tiff Image File (*.tif *.tiff)"_s,
         u"World Image File (*.bmpw *.jpgw *.jpegw *.tifw *.tiffw)"_s});
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

// Writes a column of the annotation, putting the row into editing first.
void put(Dataset& note, const char* column, const QVariant& value) {
    // Checking first keeps edit() from being called on a row already in editing, so two writes in
    // a row, as in fontButton, open it once.
    if (!Forms::editing(note))
        note.edit();
    note.fieldByName(QString::fromLatin1(column)).setValue(value);
}

// A read-only box that no column feeds.
QLineEdit* shownBox(QWidget* owner, const char* name) {
    // ShowStyleNames fills the boxes made here with the names of stored style numbers. After a
    // style column changes it has to be called, or the box goes on showing the old name.
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// The menu popped up under the widget.
void popupUnder(QMenu* menu, QWidget* under) {
    // (0, height) is the widget's lower left corner, turned into screen coordinates because a
    // popup is placed on the screen and not inside its parent.
    menu->popup(under->mapToGlobal(QPoint(0, under->height())));
}

// A box with its button beside it.
QHBoxLayout* beside(QLineEdit* box, QToolButton* b) {
    auto* row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(b);
    return row;
}

int intOf(Dataset& ds, const char* column) {
    return ds.fieldByName(QString::fromLatin1(column)).AsInteger();
}
} // namespace

// Gives null while the data module does not exist. eventFilter allows for that, but the panels
// bind to this dataset and buildPointsPage uses DM1 directly, so the module has to exist before
// the card is created.
Dataset* TNewNote::Logic::dataset() const {
    return DM1 ? DM1->TbNote : nullptr;
}

// The order of the build calls matters. m_styles has to exist before the style panels are added to
// it, and connectStyleMenus comes after the panels because it copies their button and check box
// pointers into its connections.
TNewNote::TNewNote(QWidget* parent)
    : Forms::CardWindow(QStringLiteral("NewNote"), "SpeedButton1", "SpeedButton2", false, parent) {
    setWindowTitle(u"Создание (кооректирование) условных обозначений"_s);
    buildWidthMenu();
    QFormLayout* head = buildKindAndLayer();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* objects = new QWidget;
    auto* objectsLayout = new QVBoxLayout(objects);
    m_styles = new QStackedWidget(objects);
    objectsLayout->addWidget(m_styles);
    buildTextPanel();
    buildSymbolPanel();
    buildPointsPanel();
    buildLinePanel();
    buildPolygonPanel();
    buildImagePanel();
    buildLabelPanel(objects);
    // The label panel sits below the stack and not inside it, so it can be shown together with
    // whichever style panel is current.
    objectsLayout->addWidget(PanelTextLabel);
    PageControl1->addTab(objects, u"Объекты"_s);
    buildPointsPage();
    PageControl1->addTab(m_pointsPage, u"Координаты"_s);
    connectStyleMenus();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttonRow());
    layout->addWidget(StatusBar1);
}

// The box takes the column as its object name, and DrawSymbolSample finds its inputs by that name.
// The same column appears on several panels, so a search has to start from the panel; from the
// window it could return a box of another one.
QLineEdit* TNewNote::boundEdit(QWidget* owner, const char* column, bool readOnly) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(column));
    bindEdit(e, logic.dataset(), QString::fromLatin1(column));
    e->setReadOnly(readOnly);
    return e;
}

// Makes a button whose click runs the action through CommandGuard. Buttons whose menu is built
// later, or needs the button itself, are created with an empty action and get the real one from a
// second connection.
QToolButton* TNewNote::toolButton(QWidget* owner, const char* name, const QString& text,
                                  std::function<void()> run) {
    auto* b = new QToolButton(owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    // The action is copied into the connection, since the argument is gone long before the first
    // click.
    connect(b, &QToolButton::clicked, this, [run] { CommandGuard::run(run); });
    return b;
}

QCheckBox* TNewNote::boundCheck(QWidget* owner, const char* name, const char* column, const char* caption) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), owner);
    c->setObjectName(QString::fromLatin1(name));
    bindCheckBox(c, logic.dataset(), QString::fromLatin1(column));
    return c;
}

// Opens the colour dialog for a column and writes the choice back. The connection keeps the column
// pointer itself, so the name has to be a string literal or something else that lives as long as
// the button.
QToolButton* TNewNote::colourButton(QWidget* owner, const char* name, const char* column) {
    return toolButton(owner, name, QStringLiteral("..."), [this, column] {
        Dataset& note = *logic.dataset();
        const QVariant stored = note.fieldByName(QString::fromLatin1(column)).Value();
        int chosen = 0;
        // A stored value above 0 is offered as the starting colour, for example 255. Zero and
        // below count as not set and go in as an empty value. When the dialog is cancelled the
        // column is left alone.
        if (TDetailCard::chooseColour(this, stored.toInt() > 0 ? stored : QVariant(), chosen))
            put(note, column, chosen);
        DrawLineSamples();
    });
}

// Keeps just the family and the point size of the chosen font; bold, italic and the like have no
// column written here. The dialog starts from the stored family, or from its own default when
// there is none.
QToolButton* TNewNote::fontButton(QWidget* owner, const char* name) {
    return toolButton(owner, name, QStringLiteral("..."), [this] {
        Dataset& note = *logic.dataset();
        QFontDialog dialog(this);
        dialog.setObjectName(QStringLiteral("FontDialog1"));
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        const QString family = note.fieldByName(QStringLiteral("FontName")).AsString();
        if (!family.isEmpty())
            dialog.setCurrentFont(QFont(family));
        if (Modal::exec(&dialog) != QDialog::Accepted)
            return;
        put(note, "FontName", dialog.currentFont().family());
        put(note, "FontSize", dialog.currentFont().pointSize());
    });
}

// The menu has to open under the button, which exists only once toolButton has returned. That is
// why the action passed in is empty and a second connection, holding a copy of b, does the work.
QToolButton* TNewNote::widthButton(QWidget* owner, const char* name) {
    QToolButton* b = toolButton(owner, name, QStringLiteral("..."), [] {});
    connect(b, &QToolButton::clicked, this, [=, this] { popupUnder(PMenuWidth, b); });
    return b;
}

// The picker is a shared window, so it is moved under the given box each time before it runs. Its
// result is not looked at; the samples are redrawn from the row whether or not a line was chosen.
QToolButton* TNewNote::linesButton(QWidget* owner, const char* name, QWidget* under) {
    return toolButton(owner, name, QStringLiteral("..."), [this, under] {
        QDialog* picker = MapWindows::window(QStringLiteral("SelectLines"));
        MapWindows::placeUnder(picker, under);
        MapWindows::exec(QStringLiteral("SelectLines"), QStringLiteral("Note"));
        DrawLineSamples();
    });
}

// Adding the panel to the stack also makes the stack its parent and owner. ArrangePanels selects
// pages by pointer, so the order in which the panels are built has no effect on which one is
// shown.
QWidget* TNewNote::stylePanel(const char* name) {
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    m_styles->addWidget(p);
    return p;
}

void TNewNote::buildWidthMenu() {
    PMenuWidth = new QMenu(this);
    PMenuWidth->setObjectName(QStringLiteral("PMenuWidth"));
    for (int w = 1; w <= 9; ++w) {
        QAction* a = PMenuWidth->addAction(QString::number(w));
        // The object name is N, the width and "10", so width 3 becomes N310.
        a->setObjectName(QStringLiteral("N%1").arg(w) + QStringLiteral("10"));
        // w is copied, as the loop variable no longer exists when the menu is used. The redraw
        // follows because the samples are pictures and do not follow the PenWidth column by
        // themselves.
        connect(a, &QAction::triggered, this, [this, w] {
            CommandGuard::run([this, w] {
                put(*logic.dataset(), "PenWidth", w);
                DrawLineSamples();
            });
        });
    }
}

// The two boxes are read-only: the user sees the names but changes the kind and the layer through
// the menus, which write ID_Type and ID_Layer by way of SetKind and SetLayer.
QFormLayout* TNewNote::buildKindAndLayer() {
    auto* head = new QFormLayout;
    NameType = boundEdit(this, "NameType", true);
    NameLayer = boundEdit(this, "NameLayer", true);
    PSelectType = new QMenu(this);
    PSelectType->setObjectName(QStringLiteral("PSelectType"));
    // The value is what goes into the column. The first entry of both menus has an empty value,
    // which ArrangePanels and save() handle together with the numbers below 1 as the text kind.
    struct Choice {
        const char* name;
        const char* caption;
        QVariant value;
        bool enabled;
    };
    // Kinds 5 and 6 are shown but disabled, and ArrangePanels has no style panel for them.
    // Enabling one needs a panel there as well.
    for (const Choice& c : {Choice{"N2", "текст", QVariant(), true}, Choice{"N10", "символы", 1, true},
                            Choice{"N3", "точки", 2, true}, Choice{"N4", "линия", 3, true},
                            Choice{"N1", "полигон", 4, true}, Choice{"N5", "квадрат", 5, false},
                            Choice{"N6", "круг", 6, false}, Choice{"N11", "изображение", 7, true}}) {
        QAction* a = PSelectType->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QString::fromLatin1(c.name));
        a->setEnabled(c.enabled);
        // c refers into a list that lives only as long as the loop, so the value is copied out for
        // the connection to keep.
        const QVariant value = c.value;
        connect(a, &QAction::triggered, this, [this, value] { CommandGuard::run([&] { SetKind(value); }); });
    }
    PSelectLayer = new QMenu(this);
    PSelectLayer->setObjectName(QStringLiteral("PSelectLayer"));
    for (const Choice& c : {Choice{"MenuItem1", "обозначения", QVariant(), true},
                            Choice{"N7", "землепользование", 1, false}, Choice{"N8", "ситуация", 2, true},
                            Choice{"N9", "чертёж", 3, true}, Choice{"N12", "каталог координат", 4, true}}) {
        QAction* a = PSelectLayer->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QString::fromLatin1(c.name));
        a->setEnabled(c.enabled);
        const QVariant value = c.value;
        connect(a, &QAction::triggered, this, [this, value] { CommandGuard::run([&] { SetLayer(value); }); });
    }
    SpeedButton3 = toolButton(this, "SpeedButton3", QStringLiteral("..."), [] {});
    SpeedButton5 = toolButton(this, "SpeedButton5", QStringLiteral("..."), [] {});
    // The menu opens under the name box and not under the button, so it lines up with the text it
    // replaces.
    connect(SpeedButton3, &QToolButton::clicked, this, [=, this] { popupUnder(PSelectType, NameType); });
    connect(SpeedButton5, &QToolButton::clicked, this, [=, this] { popupUnder(PSelectLayer, NameLayer); });
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(NameType, 1);
    typeRow->addWidget(SpeedButton3);
    auto* layerRow = new QHBoxLayout;
    layerRow->addWidget(NameLayer, 1);
    layerRow->addWidget(SpeedButton5);
    head->addRow(u"Тип объекта"_s, typeRow);
    head->addRow(u"Слой"_s, layerRow);
    return head;
}

void TNewNote::buildTextPanel() {
    PanelText = stylePanel("PanelText");
    auto* f = new QFormLayout(PanelText);
    auto* note = boundEdit(PanelText, "Note");
    // eventFilter recognises this box by the name DBEdit103 and offers a sample text on a double
    // click. The name boundEdit gave it, Note, is also carried by the comment boxes of the other
    // panels, which must not react that way.
    note->setObjectName(QStringLiteral("DBEdit103"));
    note->installEventFilter(this);
    fields.insert(QStringLiteral("Note"), note);
    f->addRow(u"Текст"_s, note);
    f->addRow(u"Шрифт"_s, beside(boundEdit(PanelText, "FontName"), fontButton(PanelText, "ToolButton36")));
    SpeedButton16 = toolButton(PanelText, "SpeedButton16", QStringLiteral("..."), [] {});
    auto* size = new QHBoxLayout;
    size->addWidget(boundEdit(PanelText, "FontSize"), 1);
    size->addWidget(SpeedButton16);
    f->addRow(u"Размер"_s, size);
    f->addRow(QStringLiteral("X"), boundEdit(PanelText, "X"));
    f->addRow(QStringLiteral("Y"), boundEdit(PanelText, "Y"));
    SpeedButton20 = toolButton(PanelText, "SpeedButton20", QStringLiteral("..."), [] {});
    auto* rotate = new QHBoxLayout;
    rotate->addWidget(boundEdit(PanelText, "Rotate"), 1);
    rotate->addWidget(SpeedButton20);
    f->addRow(u"Поворот"_s, rotate);
    f->addRow(u"Цвет"_s, beside(boundEdit(PanelText, "TextColor"),
                                colourButton(PanelText, "SpeedButton15", "TextColor")));
    auto* pos = new QHBoxLayout;
    // The position in this list is the number stored in TextPos: 0 is below, 1 above, 2 left, 3
    // right and 4 centred. Reordering would change the meaning of stored rows, and buildLabelPanel
    // has to keep the same order.
    const char* names[] = {"rbBottomS", "rbTopS", "rbLeftS", "rbRightS", "rbCenterS"};
    const char* captions[] = {"снизу", "сверху", "слева", "справа", "по центру"};
    for (int i = 0; i < 5; ++i) {
        // Radio buttons exclude one another within the same parent. This set belongs to PanelText
        // and the other to PanelTextLabel, so each can have a button pressed without releasing one
        // in the other.
        TextPosS[i] = new QRadioButton(QString::fromUtf8(captions[i]), PanelText);
        TextPosS[i]->setObjectName(QString::fromLatin1(names[i]));
        pos->addWidget(TextPosS[i]);
    }
    f->addRow(u"Положение"_s, pos);
}

void TNewNote::buildSymbolPanel() {
    PanelSymbol = stylePanel("PanelSymbol");
    auto* f = new QFormLayout(PanelSymbol);
    f->addRow(u"Комментарий"_s, boundEdit(PanelSymbol, "Note"));
    f->addRow(u"Символ"_s, boundEdit(PanelSymbol, "TextSymbol"));
    SpeedButton4 = toolButton(PanelSymbol, "SpeedButton4", u"Выбор символа"_s, [this] { ChooseSymbol(); });
    auto* font = new QHBoxLayout;
    font->addWidget(boundEdit(PanelSymbol, "FontName"), 1);
    font->addWidget(SpeedButton4);
    font->addWidget(fontButton(PanelSymbol, "SpeedButton26"));
    f->addRow(u"Шрифт"_s, font);
    SpeedButton17 = toolButton(PanelSymbol, "SpeedButton17", QStringLiteral("..."), [] {});
    f->addRow(u"Размер"_s, beside(boundEdit(PanelSymbol, "FontSize"), SpeedButton17));
    f->addRow(u"Цвет"_s, beside(boundEdit(PanelSymbol, "TextColor"),
                                colourButton(PanelSymbol, "SpeedButton18", "TextColor")));
    f->addRow(u"Цвет фона"_s, beside(boundEdit(PanelSymbol, "TextBgColor"),
                                     colourButton(PanelSymbol, "SpeedButton21", "TextBgColor")));
    f->addRow(u"Поворот"_s, boundEdit(PanelSymbol, "Rotate"));
    f->addRow(u"Смещение X"_s, boundEdit(PanelSymbol, "MoveX"));
    f->addRow(u"Смещение Y"_s, boundEdit(PanelSymbol, "MoveY"));
    SpeedButton19 = toolButton(PanelSymbol, "SpeedButton19", QStringLiteral("..."), [] {});
    f->addRow(u"Масштаб"_s, beside(boundEdit(PanelSymbol, "Scale"), SpeedButton19));
    DBCheckBox2 = boundCheck(PanelSymbol, "DBCheckBox2", "ShowNames", "имена точек");
    f->addRow(DBCheckBox2);
    Image1 = new QLabel(PanelSymbol);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(240, 49);
    Image1->setFrameShape(QFrame::Box);
    // A QLabel has no click signal, so a press on the sample is caught in eventFilter, which
    // redraws it.
    Image1->installEventFilter(this);
    f->addRow(Image1);
    // textChanged fires for typed text and also when the binding fills the box, so the sample
    // follows both. The boxes are looked up inside this panel, as other panels have boxes with the
    // same names.
    for (const char* box :
         {"TextSymbol", "FontName", "FontSize", "TextColor", "Rotate", "Scale", "TextBgColor"})
        if (auto* e = PanelSymbol->findChild<QLineEdit*>(QString::fromLatin1(box)))
            connect(e, &QLineEdit::textChanged, this, [this] { DrawSymbolSample(); });
}

// Hands the current font to the picker before it opens and takes the choice back afterwards. Font
// and character are written together or not at all, because the same character can be a quite
// different sign in another font.
void TNewNote::ChooseSymbol() {
    auto* picker = qobject_cast<TSelectStyles*>(MapWindows::window(QStringLiteral("SelectStyles")));
    Dataset& note = *logic.dataset();
    picker->MemoFont->setText(note.fieldByName(QStringLiteral("FontName")).AsString());
    MapWindows::exec(QStringLiteral("SelectStyles"), QStringLiteral("Note"));
    // The picker's font and character, when it has both.
    if (!picker->selectedFont().isEmpty() && !picker->selectedCharacter().isEmpty()) {
        if (!Forms::editing(note))
            note.edit();
        note.fieldByName(QStringLiteral("FontName")).setValue(picker->selectedFont());
        note.fieldByName(QStringLiteral("TextSymbol")).setValue(picker->selectedCharacter());
    }
}

void TNewNote::buildPointsPanel() {
    PanelPoints = stylePanel("PanelPoints");
    auto* f = new QFormLayout(PanelPoints);
    f->addRow(u"Комментарий"_s, boundEdit(PanelPoints, "Note"));
    // PenColor is shared by points, lines and polygons. A colour chosen here therefore stays with
    // the annotation when its kind is switched to one of those.
    f->addRow(u"Цвет точек"_s, beside(boundEdit(PanelPoints, "PenColor"),
                                      colourButton(PanelPoints, "SpeedButton6", "PenColor")));
    EditPointStyle = shownBox(PanelPoints, "EditPointStyle");
    SpeedButton28 = toolButton(PanelPoints, "SpeedButton28", QStringLiteral("..."), [] {});
    auto* row = new QHBoxLayout;
    row->addWidget(EditPointStyle, 1);
    row->addWidget(SpeedButton28);
    f->addRow(u"Стиль точек"_s, row);
    DBCheckBox3 = boundCheck(PanelPoints, "DBCheckBox3", "ShowNames", "имена точек");
    f->addRow(DBCheckBox3);
}

void TNewNote::buildLinePanel() {
    PanelLine = stylePanel("PanelLine");
    auto* f = new QFormLayout(PanelLine);
    f->addRow(u"Комментарий"_s, boundEdit(PanelLine, "Note"));
    f->addRow(u"Цвет"_s,
              beside(boundEdit(PanelLine, "PenColor"), colourButton(PanelLine, "SpeedButton12", "PenColor")));
    // The box is kept in a variable because the line picker has to open under it, not under the
    // button.
    QLineEdit* style = boundEdit(PanelLine, "PenStyle");
    f->addRow(u"Стиль"_s, beside(style, linesButton(PanelLine, "SpeedButton10", style)));
    f->addRow(u"Толщина"_s,
              beside(boundEdit(PanelLine, "PenWidth"), widthButton(PanelLine, "SpeedButton11")));
    ImageLine = new QLabel(PanelLine);
    ImageLine->setObjectName(QStringLiteral("ImageLine"));
    // DrawLineSamples makes its picture the size of this label, so the fixed 240 by 49 also sets
    // the size of the sample and the place of its middle line.
    ImageLine->setFixedSize(240, 49);
    f->addRow(ImageLine);
    f->addRow(u"Длина"_s, boundEdit(PanelLine, "Perimetr", true));
    EditPointStyle1 = shownBox(PanelLine, "EditPointStyle1");
    // This button and the two for the line ends get their menus in connectStyleMenus; until then a
    // click does nothing.
    SpeedButton29 = toolButton(PanelLine, "SpeedButton29", QStringLiteral("..."), [] {});
    auto* row = new QHBoxLayout;
    row->addWidget(EditPointStyle1, 1);
    row->addWidget(SpeedButton29);
    f->addRow(u"Стиль точек"_s, row);
    EditArrowFirst = shownBox(PanelLine, "EditArrowFirst");
    EditArrowLast = shownBox(PanelLine, "EditArrowLast");
    SpeedButton31 = toolButton(PanelLine, "SpeedButton31", QStringLiteral("..."), [] {});
    SpeedButton32 = toolButton(PanelLine, "SpeedButton32", QStringLiteral("..."), [] {});
    auto* ends = new QHBoxLayout;
    ends->addWidget(EditArrowFirst, 1);
    ends->addWidget(SpeedButton31);
    ends->addWidget(EditArrowLast, 1);
    ends->addWidget(SpeedButton32);
    f->addRow(u"Концы линии"_s, ends);
    f->addRow(boundCheck(PanelLine, "DBCheckBox4", "ShowPoints", "узловые точки"));
    DBCheckBox5 = boundCheck(PanelLine, "DBCheckBox5", "ShowNames", "имена точек");
    DBCheckBox9 = boundCheck(PanelLine, "DBCheckBox9", "ShowLength", "длины линий");
    f->addRow(DBCheckBox5);
    f->addRow(DBCheckBox9);
    f->addRow(u"Смещение линии"_s, boundEdit(PanelLine, "MoveLine"));
    f->addRow(u"Поворот выноски"_s, boundEdit(PanelLine, "MoveLenD"));
}

void TNewNote::buildPolygonPanel() {
    PanelPolygon = stylePanel("PanelPolygon");
    auto* f = new QFormLayout(PanelPolygon);
    f->addRow(u"Комментарий"_s, boundEdit(PanelPolygon, "Note"));
    f->addRow(u"Цвет линии"_s, beside(boundEdit(PanelPolygon, "PenColor"),
                                      colourButton(PanelPolygon, "SpeedButton14", "PenColor")));
    // Same arrangement as on the line panel and the same columns, so pen colour, style and width
    // carry over between line and polygon. Just the panel on show has its sample redrawn.
    QLineEdit* style = boundEdit(PanelPolygon, "PenStyle");
    f->addRow(u"Стиль"_s, beside(style, linesButton(PanelPolygon, "SpeedButton7", style)));
    f->addRow(u"Толщина"_s,
              beside(boundEdit(PanelPolygon, "PenWidth"), widthButton(PanelPolygon, "SpeedButton13")));
    ImageLine1 = new QLabel(PanelPolygon);
    ImageLine1->setObjectName(QStringLiteral("ImageLine1"));
    ImageLine1->setFixedSize(240, 49);
    f->addRow(ImageLine1);
    f->addRow(u"Периметр"_s, boundEdit(PanelPolygon, "Perimetr", true));
    f->addRow(u"Площадь"_s, boundEdit(PanelPolygon, "Area", true));
    f->addRow(u"Цвет заливки"_s, beside(boundEdit(PanelPolygon, "BrushColor"),
                                        colourButton(PanelPolygon, "SpeedButton8", "BrushColor")));
    EditBrushStyle = shownBox(PanelPolygon, "EditBrushStyle");
    SpeedButton9 = toolButton(PanelPolygon, "SpeedButton9", QStringLiteral("..."), [this] { ChooseFill(); });
    auto* fill = new QHBoxLayout;
    fill->addWidget(EditBrushStyle, 1);
    fill->addWidget(SpeedButton9);
    f->addRow(u"Заливка"_s, fill);
    EditPointStyle2 = shownBox(PanelPolygon, "EditPointStyle2");
    SpeedButton30 = toolButton(PanelPolygon, "SpeedButton30", QStringLiteral("..."), [] {});
    auto* row = new QHBoxLayout;
    row->addWidget(EditPointStyle2, 1);
    row->addWidget(SpeedButton30);
    f->addRow(u"Стиль точек"_s, row);
    DBCheckBox7 = boundCheck(PanelPolygon, "DBCheckBox7", "ShowNames", "имена точек");
    DBCheckBox10 = boundCheck(PanelPolygon, "DBCheckBox10", "ShowLength", "длины линий");
    f->addRow(DBCheckBox7);
    f->addRow(DBCheckBox10);
}

// The fill number is written only when the picker ends with OK. The names are refreshed in either
// case, since EditBrushStyle is not bound to the column and would otherwise keep the old name
// after a choice.
void TNewNote::ChooseFill() {
    if (MapWindows::exec(QStringLiteral("SelectSymbols"), QStringLiteral("Note")) == Forms::kOk)
        if (auto* picker =
                qobject_cast<TSelectSymbols*>(MapWindows::existing(QStringLiteral("SelectSymbols")))) {
            Dataset& note = *logic.dataset();
            if (!Forms::editing(note))
                note.edit();
            note.fieldByName(QStringLiteral("BrushStyle")).setValue(picker->SymbolIndex);
        }
    ShowStyleNames();
}

void TNewNote::buildImagePanel() {
    PanelImage = stylePanel("PanelImage");
    auto* f = new QFormLayout(PanelImage);
    f->addRow(u"Изображение"_s, boundEdit(PanelImage, "Note"));
    // Choosing a picture here does more than fill the panel: once a file is picked and registered,
    // ChooseAndRegisterPicture saves the annotation and closes the card.
    SpeedButton27 = toolButton(PanelImage, "SpeedButton27", u"Выбор растрового изображения"_s,
                               [this] { SpeedButton27Click(); });
    SpeedButton33 =
        toolButton(PanelImage, "SpeedButton33", QStringLiteral("Export"), [this] { SpeedButton33Click(); });
    auto* row = new QHBoxLayout;
    row->addWidget(SpeedButton27);
    row->addWidget(SpeedButton33);
    f->addRow(row);
    f->addRow(boundCheck(PanelImage, "DBCheckBox11", "ShowNames", "имена точек"));
    f->addRow(boundCheck(PanelImage, "DBCheckBox12", "ShowPoints", "опорные точки"));
}

void TNewNote::buildLabelPanel(QWidget* objects) {
    PanelTextLabel = new QWidget(objects);
    PanelTextLabel->setObjectName(QStringLiteral("PanelTextLabel"));
    auto* f = new QFormLayout(PanelTextLabel);
    auto* row = new QHBoxLayout;
    // The order has to match the list in buildTextPanel, because both sets store their position in
    // the same TextPos column.
    const char* names[] = {"rbBottom", "rbTop", "rbLeft", "rbRight", "rbCenter"};
    const char* captions[] = {"снизу", "сверху", "слева", "справа", "по центру"};
    for (int i = 0; i < 5; ++i) {
        TextPos[i] = new QRadioButton(QString::fromUtf8(captions[i]), PanelTextLabel);
        TextPos[i]->setObjectName(QString::fromLatin1(names[i]));
        row->addWidget(TextPos[i]);
    }
    f->addRow(u"Положение"_s, row);
    SpeedButton23 = toolButton(PanelTextLabel, "SpeedButton23", QStringLiteral("..."), [] {});
    f->addRow(u"Размер"_s, beside(boundEdit(PanelTextLabel, "FontSize"), SpeedButton23));
    SpeedButton22 = colourButton(PanelTextLabel, "SpeedButton22", "TextColor");
    f->addRow(u"Цвет"_s, beside(boundEdit(PanelTextLabel, "TextColor"), SpeedButton22));
    SpeedButton25 = colourButton(PanelTextLabel, "SpeedButton25", "TextBgColor");
    f->addRow(u"Цвет фона"_s, beside(boundEdit(PanelTextLabel, "TextBgColor"), SpeedButton25));
    SpeedButton24 = toolButton(PanelTextLabel, "SpeedButton24", QStringLiteral("..."), [] {});
    f->addRow(u"Масштаб"_s, beside(boundEdit(PanelTextLabel, "Scale"), SpeedButton24));
}

// Both grids stand over the same points. DBGridImage leaves out Z and LenLine and adds Xpt, Ypt,
// Xer and Yer; ArrangePanels shows it for kind 7 and the other grid for the remaining kinds above
// 0.
void TNewNote::buildPointsPage() {
    m_pointsPage = new QWidget;
    auto* pointsLayout = new QVBoxLayout(m_pointsPage);
    DBGridTable = new QTableView(m_pointsPage);
    DBGridTable->setObjectName(QStringLiteral("DBGridTable"));
    bindGrid(DBGridTable, DM1->TbNotePoint,
             {QStringLiteral("SortNumber"), QStringLiteral("Number"), QStringLiteral("Name"),
              QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("LenLine")});
    DBGridImage = new QTableView(m_pointsPage);
    DBGridImage->setObjectName(QStringLiteral("DBGridImage"));
    bindGrid(DBGridImage, DM1->TbNotePoint,
             {QStringLiteral("SortNumber"), QStringLiteral("Number"), QStringLiteral("Name"),
              QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Xpt"), QStringLiteral("Ypt"),
              QStringLiteral("Xer"), QStringLiteral("Yer")});
    for (QTableView* g : {DBGridTable, DBGridImage}) {
        pointsLayout->addWidget(g);
        // Lets eventFilter see when a grid receives the focus, the moment at which the annotation
        // has to be stored so that points can belong to it.
        g->installEventFilter(this);
    }
    PMenuTable = new QMenu(this);
    PMenuTable->setObjectName(QStringLiteral("PMenuTable"));
    for (QTableView* g : {DBGridTable, DBGridImage})
        PopupKeys::PopUpOn(PMenuTable, g);
    // The caption is also the key: pointMenu compares it with the same texts to tell which command
    // was chosen. A caption changed here has to be changed there too.
    for (const char* item : {"Создать", "Изменить", "Удалить", "Сбросить высоты Z в поле Имя"}) {
        const QString caption = QString::fromUtf8(item);
        QAction* a = PMenuTable->addAction(caption);
        connect(a, &QAction::triggered, this,
                [this, caption] { CommandGuard::run([&] { pointMenu(caption); }); });
    }
    connect(PMenuTable, &QMenu::aboutToShow, this, [this] {
        // The active check comes first, so a closed table is not asked whether it is empty. The
        // loop below starts at 1 and so leaves the first command, which creates a point, enabled
        // even when there are no points yet.
        const bool any = DM1->TbNotePoint->isActive() && !DM1->TbNotePoint->isEmpty();
        const QList<QAction*> items = PMenuTable->actions();
        for (int i = 1; i < items.size(); ++i)
            items[i]->setEnabled(any);
    });
}

// Gives the buttons that were created with an empty action their menus. It copies the current
// button and box pointers, so it has to run after the panels are built.
void TNewNote::connectStyleMenus() {
    // The style menus of the drawing editor, over their value tables.
    for (QToolButton* b : {SpeedButton16, SpeedButton17, SpeedButton23})
        connect(b, &QToolButton::clicked, this, [=, this] { popupUnder(styleMenu("PMenuSize"), b); });
    // The scale pop-up of the drawing editor in its annotation mode.
    PMenuScale = new QMenu(this);
    PMenuScale->setObjectName(QStringLiteral("PMenuScale"));
    // FillScaleMenu supplies the entries and calls this function to turn each one into an action.
    // The hint, not the caption, is what NoteScaleClick receives, so it is copied into the
    // connection.
    FillScaleMenu([this](const QString& caption, const QString& hint) {
        QAction* a = PMenuScale->addAction(caption);
        connect(a, &QAction::triggered, this, [this, hint] {
            CommandGuard::run([&] {
                DrawingInteraction::NoteScaleClick(hint);
                DrawSymbolSample();
            });
        });
        return a;
    });
    for (QToolButton* b : {SpeedButton19, SpeedButton24})
        connect(b, &QToolButton::clicked, this, [=, this] { popupUnder(PMenuScale, b); });
    connect(SpeedButton20, &QToolButton::clicked, this,
            [=, this] { popupUnder(styleMenu("PMenuRotate"), SpeedButton20); });
    for (QToolButton* b : {SpeedButton28, SpeedButton29, SpeedButton30})
        connect(b, &QToolButton::clicked, this, [=, this] { popupUnder(styleMenu("PMenuStylePoint"), b); });
    connect(SpeedButton31, &QToolButton::clicked, this,
            [=, this] { popupUnder(styleMenu("PMenuStyleArrowLeft"), EditArrowFirst); });
    connect(SpeedButton32, &QToolButton::clicked, this,
            [=, this] { popupUnder(styleMenu("PMenuStyleArrowRight"), EditArrowLast); });
    // The label panel follows the clicked names box.
    for (QCheckBox* c : {DBCheckBox2, DBCheckBox3, DBCheckBox5, DBCheckBox7, DBCheckBox9, DBCheckBox10}) {
        // A click on one of the two length boxes goes by the names box, so showing lengths alone
        // does not open the label panel. The signal is clicked, which the user causes; a box
        // filled from the row does not send it, and ArrangePanels sets the panel then.
        QCheckBox* names = (c == DBCheckBox9 || c == DBCheckBox10) ? DBCheckBox5 : c;
        connect(c, &QCheckBox::clicked, this,
                [this, names] { PanelTextLabel->setVisible(names->isChecked()); });
    }
}

// Builds a menu on first use and afterwards finds it again by its object name, so the buttons that
// share one, such as the three for the font size, do not add copies. A name that is not in the
// table gives an empty menu.
QMenu* TNewNote::styleMenu(const char* name) {
    const QString objectName = QString::fromLatin1(name);
    if (auto* m = findChild<QMenu*>(objectName))
        return m;
    auto* menu = new QMenu(this);
    menu->setObjectName(objectName);
    for (const LabelPopup::StyleMenu& sm : LabelPopup::StyleMenus()) {
        if (objectName != QLatin1String(sm.Name))
            continue;
        for (const LabelPopup::StyleItem& item : sm.Items) {
            QAction* a = menu->addAction(QString::fromUtf8(item.Caption));
            a->setObjectName(QString::fromLatin1(item.Name));
            // The action holds references to the table entries and not copies, so the table that
            // StyleMenus() returns has to live at least as long as this menu.
            connect(a, &QAction::triggered, this, [this, &sm, &item] {
                CommandGuard::run([&] {
                    TDrawLabelPopup::StyleClick(sm, item);
                    // Needed because the boxes with the style names are not bound to columns and
                    // would not notice the new number.
                    ShowStyleNames();
                });
            });
        }
    }
    return menu;
}

// Carries out a command of the points menu, told apart by its caption. Changing and deleting do
// nothing without a current point; deleting also asks first and names the point's number.
void TNewNote::pointMenu(const QString& item) {
    Dataset& points = *DM1->TbNotePoint;
    Dataset& note = *logic.dataset();
    if (item == u"Создать"_s) {
        // A point belongs to a stored annotation, so pending changes are stored before the point
        // is added. The row goes straight back into editing, and the user can carry on with the
        // other tab. A row not in editing has nothing to store.
        if (Forms::editing(note)) {
            note.post();
            note.edit();
        }
        points.append();
    } else if (item == u"Изменить"_s) {
        if (points.isActive() && !points.isEmpty())
            points.edit();
    } else if (item == u"Удалить"_s) {
        if (!points.isActive() || points.isEmpty())
            return;
        if (Prompt::confirm(u"Вы уверены, что хотите удалить току косметического объекта номер "_s +
                            points.fieldByName(QStringLiteral("Number")).AsString() + QStringLiteral(" ?")))
            points.deleteRecord();
    }
    // "Сбросить высоты Z в поле Имя" has no effect.
}

// Brings the card in line with the current row when it opens. Hint() tells whether the annotation
// is new or being changed, which decides the title and whether a picture is asked for at once.
void TNewNote::prepare() {
    PageControl1->setCurrentIndex(0);
    setWindowTitle(Forms::caption(Hint(), u"Создание нового условного обозначения"_s,
                                  u"Изменение параметров условного обозначения"_s, windowTitle()));
    ArrangePanels();
    ShowStyleNames();
    Dataset& note = *logic.dataset();
    const int pos = intOf(note, "TextPos");
    // The same number is pressed in both sets, because the kind may still change and save() reads
    // the set that fits the kind at that time. A value outside 0 to 4 would run past the arrays
    // and is passed over.
    if (pos >= 0 && pos < 5) {
        TextPosS[pos]->setChecked(true);
        TextPos[pos]->setChecked(true);
    }
    // A new annotation of the picture kind starts with the file dialog. If a file is chosen and
    // registered, the card saves and closes by itself; on cancel it stays open.
    if (Hint() == Forms::kNew && intOf(note, "ID_Type") == 7)
        CommandGuard::run([this] { ChooseAndRegisterPicture(); });
}

// Shows what suits the kind and hides the rest. It has to run after a change of ID_Type, as
// SetKind does, because nothing here watches the column.
void TNewNote::ArrangePanels() {
    Dataset& note = *logic.dataset();
    const int type = intOf(note, "ID_Type");
    // Tab 1 holds the coordinates. Text has no points of its own and keeps its X and Y on the text
    // panel, so the tab is closed to it.
    PageControl1->setTabEnabled(1, type > 0);
    QWidget* const panels[] = {PanelText, PanelSymbol, PanelPoints, PanelLine, PanelPolygon};
    // The kinds 1 to 4 are positions in the list, so 3 gives PanelLine. Kind 7 has its own panel
    // outside the list, 0 and below mean text, and the others, such as 5, get null, which hides
    // the whole stack.
    QWidget* style =
        type == 7 ? PanelImage : (type >= 1 && type <= 4 ? panels[type] : (type <= 0 ? PanelText : nullptr));
    m_styles->setVisible(style != nullptr);
    if (style)
        m_styles->setCurrentWidget(style);
    const bool names = note.fieldByName(QStringLiteral("ShowNames")).AsInteger() != 0;
    PanelTextLabel->setVisible(names && (type == 2 || type == 3 || type == 4 || type == 7));
    DBGridTable->setVisible(type > 0 && type != 7);
    DBGridImage->setVisible(type == 7);
    // Has to follow the switch of the panel, because DrawLineSamples passes over a label whose
    // panel is not on show.
    DrawLineSamples();
    if (style == PanelSymbol)
        DrawSymbolSample();
}

// Translates the stored style numbers into names. The three point style boxes stand for one column
// on three panels, so they are filled together and stay right whichever panel is shown next.
void TNewNote::ShowStyleNames() {
    Dataset& note = *logic.dataset();
    EditBrushStyle->setText(NoteCardData::FillName(intOf(note, "BrushStyle")));
    const QString point = NoteCardData::PointStyleName(intOf(note, "PointStyle"));
    for (QLineEdit* e : {EditPointStyle, EditPointStyle1, EditPointStyle2})
        e->setText(point);
    EditArrowFirst->setText(NoteCardData::ArrowName(intOf(note, "ArrowFirst")));
    EditArrowLast->setText(NoteCardData::ArrowName(intOf(note, "ArrowLast")));
    DrawLineSamples();
}

void TNewNote::DrawLineSamples() {
    Dataset& note = *logic.dataset();
    for (QLabel* image : {ImageLine, ImageLine1}) {
        // isVisibleTo asks whether the label would show once the card is open. In prepare() the
        // card may not be on screen yet, when isVisible() would be false and the sample would stay
        // empty. Labels on a panel or tab not on show are skipped.
        if (!image->isVisibleTo(this))
            continue;
        QPixmap sample(image->size());
        sample.fill(Qt::white);
        {
            // The surrounding block ends the painter before setPixmap takes the picture, so the
            // label does not receive one that is still being painted.
            QPainter painter(&sample);
            Canvas canvas(painter);
            const int colour = intOf(note, "PenColor");
            // Zero and below mean that no colour is set and are drawn black. A width of zero or
            // less is raised to 1, so the sample line stays visible.
            canvas.pen.color = colour > 0 ? VlmSymbols::ColorFromWindows(quint32(colour)) : QColor(Qt::black);
            canvas.pen.width = std::max(1, intOf(note, "PenWidth"));
            // The label is 49 pixels high, so the middle is 24.5, and rounding the half to the
            // even number gives 24.
            const int w = sample.width(), y = int(VlmFunctions::RoundHalfEven(sample.height() / 2.0));
            if (intOf(note, "PenStyle") == 33) {
                // Style 33 is drawn by its vertices, so the sample needs inner points as well as
                // ends. With a width of 240 they fall at x = 0, 80, 160 and 240, all on the middle
                // line, and show the point style and both arrow ends.
                const QPolygon points({QPoint(0, y), QPoint(int(VlmFunctions::RoundHalfEven(w / 3.0)), y),
                                       QPoint(int(VlmFunctions::RoundHalfEven(2.0 * w / 3.0)), y),
                                       QPoint(w, y)});
                const bool line = image == ImageLine;
                VlmFunctions::DrawVertexCorners(canvas, points, canvas.pen.width, intOf(note, "PointStyle"),
                                                intOf(note, "ArrowFirst"), intOf(note, "ArrowLast"),
                                                line ? 500 : 1, line ? 1.0 : 500.0);
            } else {
                // The other styles need just a straight line across the whole width, drawn in the
                // chosen style.
                Geometry::DrawStyledLine(canvas, QPolygon({QPoint(0, y), QPoint(w, y)}),
                                         intOf(note, "PenStyle"), canvas.pen.width, 1.0);
            }
        }
        image->setPixmap(sample);
        ++SampleDraws;
    }
}

// Draws the chosen character in the middle of Image1. The boxes are read before the row, because
// the text being typed is not in the column yet; a box that is empty or holds just spaces falls
// back to the stored value.
void TNewNote::DrawSymbolSample() {
    Dataset& note = *logic.dataset();
    // Without an open annotation there are no stored values to fall back on, so nothing is drawn.
    if (!Image1 || !note.isActive())
        return;
    auto box = [this](const char* name) {
        const auto* e = PanelSymbol->findChild<QLineEdit*>(QString::fromLatin1(name));
        return e ? e->text().trimmed() : QString();
    };
    const QString font = box("FontName");
    const QString size = box("FontSize");
    const QString colour = box("TextColor");
    const QString symbol = box("TextSymbol");
    QPixmap sample(Image1->size());
    sample.fill(Qt::white);
    {
        QPainter painter(&sample);
        Canvas canvas(painter);
        canvas.font.name = font.isEmpty() ? note.fieldByName(QStringLiteral("FontName")).AsString() : font;
        canvas.font.charset = Gdi::DEFAULT_CHARSET;
        // The typed size may have a fraction but the font takes a whole number. Halves go to the
        // even neighbour: 10.5 becomes 10 and 11.5 becomes 12.
        canvas.setFontSize(size.isEmpty()
                               ? intOf(note, "FontSize")
                               : int(VlmFunctions::RoundHalfEven(VlmFunctions::StrToFloatLenient(size, 0))));
        const int textColour =
            colour.isEmpty() ? intOf(note, "TextColor") : VlmFunctions::StrToIntLenient(colour);
        // A negative colour is raised to 0, which is black, before the conversion. Unsigned, -1
        // would otherwise turn into 4294967295.
        canvas.font.color = VlmSymbols::ColorFromWindows(quint32(std::max(0, textColour)));
        canvas.setBkMode(Gdi::TRANSPARENT);
        const QString text =
            symbol.isEmpty() ? note.fieldByName(QStringLiteral("TextSymbol")).AsString() : symbol;
        const QSize extent = canvas.textExtent(text);
        // Half of the space left over goes before the text. A character 40 by 20 pixels in size
        // starts at (240 - 40) / 2 = 100 and (49 - 20) / 2 = 14. One larger than the label gets a
        // negative start and is cut on both sides.
        canvas.textOut((sample.width() - extent.width()) / 2, (sample.height() - extent.height()) / 2, text);
    }
    Image1->setPixmap(sample);
    ++SymbolSampleDraws;
}

// Writes the kind and switches the panels at once; an empty value stands for text. The row is left
// in editing, so the change is stored later by save() or when the points need it.
void TNewNote::SetKind(const QVariant& type) {
    Dataset& note = *logic.dataset();
    if (!Forms::editing(note))
        note.edit();
    note.fieldByName(QStringLiteral("ID_Type")).setValue(type);
    ArrangePanels();
}

void TNewNote::SetLayer(const QVariant& layer) {
    Dataset& note = *logic.dataset();
    if (!Forms::editing(note))
        note.edit();
    note.fieldByName(QStringLiteral("ID_Layer")).setValue(layer);
    ArrangePanels();
}

void TNewNote::SpeedButton27Click() {
    ChooseAndRegisterPicture();
}

// Takes a file, works out its registration, and puts the result into the annotation and its
// points. Parsing comes before anything is written, so a file that makes ParseFile throw leaves
// the row as it was. An empty name means the choice was cancelled.
void TNewNote::ChooseAndRegisterPicture() {
    // When OpenImageFile is set, it is asked for the path in place of the dialog.
    const QString file = OpenImageFile ? OpenImageFile() : pickImage(this);
    if (file.isEmpty())
        return;
    const NoteRegistration::Result r = NoteRegistration::ParseFile(file, NoteCardData::ReadPictureSize);
    NoteCardData::ApplyRegistration(r, *logic.dataset(), *DM1->TbNotePoint, DbConnection::current());
    // Ends in the normal save, so the same check for a blank note applies: if it fails, the card
    // stays open with the registration already written to the row.
    save();
}

void TNewNote::SpeedButton33Click() {
    ExportPictureLayer();
}

void TNewNote::ExportPictureLayer() {
    NoteCardData::ExportPicture(*logic.dataset(), *DM1->TbNotePoint, StartData().StartPath);
}

void TNewNote::save() {
    // Comes first because the text of the box being edited may not have reached its column yet.
    // The blank check below would otherwise judge the old note, and the post would store it.
    commitTyping();
    Dataset& note = *logic.dataset();
    if (NoteCardData::NoteBlank(note)) {
        Prompt::error(NoteCardData::BlankNoteMessage());
        return;
    }
    if (!Forms::editing(note))
        note.edit();
    // Text, the kind below 1, uses the buttons on its own panel, and the other kinds use those of
    // the label panel. If no button of the set is pressed, TextPos keeps its value.
    QRadioButton* const* set = intOf(note, "ID_Type") < 1 ? TextPosS : TextPos;
    for (int i = 0; i < 5; ++i)
        if (set[i]->isChecked())
            note.fieldByName(QStringLiteral("TextPos")).setValue(i);
    note.post();
    // Hint() came in saying whether the annotation is new or being changed, and goes out as the
    // result. It is set after the post, so an error while storing does not leave an OK behind.
    Hint() = Forms::kOk;
    accept();
}

// Catches three events of watched widgets: focus coming to a points grid, a double click on the
// text box and a press on the symbol sample. The event is then passed to the base class whichever
// branch ran, so the widget's usual behaviour is not cut off here.
bool TNewNote::eventFilter(QObject* watched, QEvent* event) {
    Dataset* note = logic.dataset();
    if (event->type() == QEvent::FocusIn && (watched == DBGridTable || watched == DBGridImage) && note &&
        Forms::editing(*note)) {
        // The points need their annotation stored.
        CommandGuard::run([note] {
            // The post stores the annotation, and the edit right after it opens the row again, so
            // the boxes on the first tab stay writable. The branch is entered only for a row in
            // editing, as there is nothing to store otherwise.
            note->post();
            note->edit();
        });
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               watched->objectName() == QLatin1String("DBEdit103") && note &&
               NoteCardData::NoteBlank(*note)) {
        // Offers a sample text in a blank note. The condition above tests for blank, so a double
        // click used to select a word does not overwrite text that is already there.
        CommandGuard::run([note] {
            if (!Forms::editing(*note))
                note->edit();
            note->fieldByName(QStringLiteral("Note")).setValue(QString::fromUtf8("ділянка № 1"));
        });
    } else if (event->type() == QEvent::MouseButtonPress && watched == Image1) {
        CommandGuard::run([this] { DrawSymbolSample(); });
    }
    return Forms::CardWindow::eventFilter(watched, event);
}
