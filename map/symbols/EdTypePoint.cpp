/*
 * Edits one point-symbol row and draws a sample of its character beside the form. The constructor
 * binds inputs to columns of the row in DM2->TbTypePoint, and most text changes lead straight to
 * DrawSymbolPreview(). The font button opens the shared SelectStyles window, which can write to
 * the same row and ask this card to redraw. save() checks the row before posting it, so a refused
 * row leaves the card open for correction.
 */
#include "map/symbols/EdTypePoint.h"

#include "common/VlmFunctionsText.h"
#include "data/Data2.h"
#include "map/MapWindowsUi.h"
#include "map/symbols/FSStyles.h"
#include "map/symbols/StylePickers.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "platform/picture/VectorPicture.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

// Null while DM2 does not exist. DrawSymbolPreview() and save() dereference the result, so DM2 has
// to exist before either runs.
Dataset* TNewTypePoint::Logic::dataset() const {
    return DM2 ? DM2->TbTypePoint : nullptr;
}

TNewTypePoint::TNewTypePoint(QWidget* parent)
    : Forms::CardWindow(QStringLiteral("NewTypePoint"), "SpeedButton1", "SpeedButton2", false, parent) {
    SpeedButton1 = saveButton;
    SpeedButton2 = cancelButton;
    Dataset* ds = logic.dataset();
    auto* form = new QFormLayout;
    // One column name serves as object name, binding and key in fields, so all three stay in step.
    // Read-only boxes are bound but kept out of fields.
    const auto edit = [&](const char* column, const QString& label, bool readOnly = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(column));
        bindEdit(e, ds, QString::fromLatin1(column));
        e->setReadOnly(readOnly);
        if (!readOnly)
            fields.insert(e->objectName(), e);
        if (!label.isNull())
            form->addRow(label, e);
        return e;
    };
    ID_TypePoint = edit("ID_TypePoint", QStringLiteral("Код обозначения"));
    Name = edit("Name", QStringLiteral("Наименование"));
    Name->setMaxLength(50);
    Note = new QPlainTextEdit(this);
    Note->setObjectName(QStringLiteral("Note"));
    // Tab moves on to the next input instead of putting a tab character into the note.
    Note->setTabChangesFocus(true);
    bindMemo(Note, ds, QStringLiteral("Note"));
    fields.insert(QStringLiteral("Note"), Note);
    form->addRow(QStringLiteral("Комментарий"), Note);
    TextSymbol = edit("TextSymbol", QStringLiteral("Символ"));
    TextSymbol->setMaxLength(1);
    // The null label keeps this box out of the form for now; it joins the picker button in fontRow
    // below.
    TextFont = edit("TextFont", QString());
    TextFont->setMaxLength(50);
    SpeedButton3 = new QPushButton(QStringLiteral("Выбор символа"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    // Otherwise Enter in one of the edits could press this button and open the picker.
    SpeedButton3->setAutoDefault(false);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(TextFont, 1);
    fontRow->addWidget(SpeedButton3);
    form->addRow(QStringLiteral("Шрифт"), fontRow);
    TextSize = edit("TextSize", QStringLiteral("Размер символа"));
    Buffer = edit("Buffer", QStringLiteral("Площадь, м.кв."));
    // Both colour boxes only display their column. The preview ignores them and paints black on
    // white.
    TextColor = edit("TextColor", QStringLiteral("Цвет шрифта"), true);
    BrushColor = edit("BrushColor", QStringLiteral("Цвет фона"), true);
    form->addRow(new QLabel(QStringLiteral("Смещение символа относительно центра:"), this));
    MoveX = edit("MoveX", QStringLiteral("X"));
    MoveY = edit("MoveY", QStringLiteral("Y"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(121, 118);
    // A QLabel has no clicked signal, so a press on the picture is caught in eventFilter().
    Image1->installEventFilter(this);
    auto* body = new QHBoxLayout;
    body->addLayout(form, 1);
    body->addWidget(Image1, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttonRow());
    layout->addWidget(StatusBar1);

    // textChanged also fires when code sets the text, not only on typing. Expect several draws
    // while a row loads, each one counted in PreviewDraws.
    for (QLineEdit* e : {TextFont, TextSize, TextSymbol, Buffer, MoveX, MoveY})
        connect(e, &QLineEdit::textChanged, this,
                [this] { CommandGuard::run([this] { DrawSymbolPreview(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton3Click(); }); });
}

void TNewTypePoint::prepare() {
    setWindowTitle(Forms::caption(Hint(), QStringLiteral("Создание нового условного обозначения точки"),
                                  QStringLiteral("Изменение существующего условного обозначения точки"),
                                  windowTitle()));
    Name->setFocus();
    CommandGuard::run([this] { DrawSymbolPreview(); });
}

void TNewTypePoint::DrawSymbolPreview() {
    // This comes first because a bad size throws here: the old picture and the Preview fields then
    // stay as they were.
    const StylePickers::SymbolPreview p =
        StylePickers::PreviewOf(TextFont->text(), TextSize->text(), TextSymbol->text(), *logic.dataset());
    QPixmap picture(Image1->size());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font(PictureFonts::resolveFace(p.font));
    // QFont accepts only point sizes above 0. For 0 or less the font keeps its default size, while
    // PreviewSize still records p.size.
    if (p.size > 0)
        font.setPointSize(p.size);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF fm(font);
    const double w = fm.horizontalAdvance(p.character), h = fm.height();
    // Centres the text box on the picture: with a width of 121 and an advance of 21, left is 60.5
    // - 10.5 = 50.
    const int left = int(VlmFunctions::RoundHalfEven(picture.width() / 2.0 - w / 2));
    const int top = int(VlmFunctions::RoundHalfEven(picture.height() / 2.0 - h / 2));
    // drawText() takes the baseline, not the top edge, hence the added ascent.
    painter.drawText(QPointF(left, top + fm.ascent()), p.character);
    painter.end();
    Image1->setPixmap(picture);
    PreviewFont = p.font;
    PreviewSize = p.size;
    PreviewCharacter = p.character;
    ++PreviewDraws;
}

void TNewTypePoint::SpeedButton3Click() {
    // The window registered under this name must be a TSelectStyles, as the cast result is used
    // directly.
    auto* picker = qobject_cast<TSelectStyles*>(MapWindows::window(QStringLiteral("SelectStyles")));
    MapWindows::placeUnder(picker, TextFont);
    // Filled before the picker opens, so it starts with the font now in the card;
    // TSelectStyles::prepare() does not touch this box.
    picker->MemoFont->setText(TextFont->text());
    MapWindows::exec(QStringLiteral("SelectStyles"), StylePickers::kPntTypes);
}

void TNewTypePoint::save() {
    // Typing still held in an input has to reach the row first, because the refusal check reads
    // the dataset and not the boxes.
    commitTyping();
    const QString refusal = StylePickers::TypePointRefusal(*logic.dataset());
    if (!refusal.isEmpty()) {
        Prompt::error(refusal);
        return;
    }
    logic.postPending();
    // Set only after the post has gone through, and before accept() closes the card, so a refusal
    // or an exception never reports "Ok".
    Hint() = Forms::kOk;
    accept();
}

bool TNewTypePoint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress)
        CommandGuard::run([this] { DrawSymbolPreview(); });
    // The press is not consumed; the base class still sees it.
    return Forms::CardWindow::eventFilter(watched, event);
}
