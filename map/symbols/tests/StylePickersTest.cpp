// The style pickers: their lists and geometry without windows, the windows
// offscreen, and what they write into the callers' records on both back ends.
#include "map/symbols/StylePickers.h"
#include "map/MapWindowsUi.h"
#include "map/symbols/FSLines.h"
#include "map/symbols/FSStyles.h"
#include "map/symbols/FSSymbol.h"
#include "map/tests/SymbolLibrary.h"
#include "platform/dataset/DatasetField.h"
#include "register/tests/RegisterFixture.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct Windows {
    ~Windows() { MapWindows::reset(); }
};

// Whether anything but white was drawn.
bool drawsSomething(const TVlmSymbol& s) {
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    VlmSymbols::Draw(painter, s, QRectF(StylePickers::SymbolPictureRect(s, QRect(0, 0, 80, 80))));
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

TSelectSymbols* symbolPicker() {
    return static_cast<TSelectSymbols*>(MapWindows::window(QStringLiteral("SelectSymbols")));
}
} // namespace

TEST(StylePickerLists, CharactersAndLineTypes) {
    const QStringList chars = StylePickers::Characters();
    ASSERT_EQ(chars.size(), 190);
    EXPECT_EQ(chars.first(), QStringLiteral("!"));
    EXPECT_EQ(chars.last(), QString::fromUtf8("Ю"));
    EXPECT_EQ(chars.at(0xC0 - 33), QString::fromUtf8("А"));
    const QStringList& lines = StylePickers::LineTypes();
    ASSERT_EQ(lines.size(), 35);
    EXPECT_EQ(lines.at(32).size(), 38);
    EXPECT_EQ(lines.at(32).left(8), QStringLiteral("--`'--,."));
    EXPECT_EQ(lines.at(24).at(0), QChar(0x043E)); // Cyrillic
    EXPECT_EQ(lines.at(25).at(0), QLatin1Char('o'));
}

TEST(StylePickerLists, RowsAndCellsOfTheLibrary) {
    const std::pair<int, int> rows[] = {{0, 1}, {1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}};
    for (const auto& [count, expected] : rows)
        EXPECT_EQ(StylePickers::SymbolRows(count), expected) << count;
    EXPECT_EQ(StylePickers::SymbolIndex(1, 0, 9), 8);
    EXPECT_EQ(StylePickers::SymbolIndex(1, 1, 9), -1);
    EXPECT_EQ(StylePickers::SymbolIndex(0, 8, 9), -1);

    const QRect cell(80, 160, 80, 80);
    struct Case {
        int w, h;
        QRect expected;
    } cases[] = {
        {500, 500, QRect(80, 160, 80, 80)},
        {1000, 500, QRect(80, 180, 80, 40)},
        {300, 900, QRect(107, 160, 26, 80)},
        {0, 500, QRect()},
        {500, 0, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StylePickers::SymbolPictureRect(makePrimitive(QString(), 1, c.w, c.h), cell), c.expected)
            << c.w << "x" << c.h;
}

// Strokes the picker cannot draw leave the cell white: an ellipse of three
// points, a polyline of one point, a primitive without a width.
TEST(StylePickerLists, StrokesThatDrawNothing) {
    TVlmSymbol s = makePrimitive(QStringLiteral("x"));
    ASSERT_TRUE(drawsSomething(s));
    TVlmStroke& stroke = s.Strokes[0];
    stroke.Kind = 1;
    stroke.Points << QPoint(10, 10);
    EXPECT_FALSE(drawsSomething(s));
    stroke.Kind = 0;
    stroke.Points = {QPoint(10, 10)};
    EXPECT_FALSE(drawsSomething(s));
    EXPECT_FALSE(drawsSomething(makePrimitive(QStringLiteral("flat"), 1, 0, 500)));
}

// Rows follow the library on every show; a click shows size, kind and name;
// an empty cell does nothing, and its double-click neither closes nor
// answers; pictures are made once per library and kept while repainting.
TEST(GuiSymbolPicker, GridStatusAndPictures) {
    Windows w;
    ScriptedPrompt prompt;
    TSelectSymbols* p = symbolPicker();
    for (const auto& [count, rows] : {std::pair{8, 1}, std::pair{9, 2}, std::pair{0, 1}}) {
        LoadedLibrary lib(makeLibrary(count));
        p->prepare();
        EXPECT_EQ(p->DrawGrid1->model()->rowCount(), rows) << count;
    }
    TVlmSymbols made = makeLibrary(9);
    made.Symbols[3].Width = 0;
    LoadedLibrary lib(made);
    p->prepare();
    p->Hint = QStringLiteral("Plan");
    p->DrawGrid1Click(0, 2);
    EXPECT_EQ(p->Panels[0]->text(), QStringLiteral("500x500"));
    EXPECT_EQ(p->Panels[1]->text(), QString::fromUtf8("линия"));
    EXPECT_EQ(p->Panels[2]->text(), QString::fromUtf8("Знак 2"));
    p->DrawGrid1Click(1, 5);
    EXPECT_EQ(p->Panels[2]->text(), QString::fromUtf8("Знак 2"));
    p->DrawGrid1DblClick(1, 5);
    EXPECT_EQ(p->Hint, QStringLiteral("Plan"));
    EXPECT_EQ(p->result(), 0);

    p->resize(700, 400);
    p->show();
    const int before = p->CellsBuilt;
    p->DrawGrid1->viewport()->grab();
    p->DrawGrid1->viewport()->grab();
    EXPECT_EQ(p->CellsBuilt - before, 9);
    EXPECT_TRUE(p->cellPicture(3).isNull());
    EXPECT_FALSE(p->cellPicture(4).isNull());
    p->hide();
    LoadedLibrary other(makeLibrary(2));
    p->prepare();
    p->cellPicture(0);
    EXPECT_EQ(p->CellsBuilt - before, 10);
}

// The user's road through the primitive picker from the annotation card:
// a click shows the primitive in the status bar, a double-click answers
// "Ok" with its index and name and closes.
TEST(GuiSymbolPicker, ClickThenDoubleClick) {
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    LoadedLibrary lib(makeLibrary(11));
    runner.expect("SelectSymbols", [](QDialog* d) {
        auto* p = static_cast<TSelectSymbols*>(d);
        d->show();
        QWidget* cells = p->DrawGrid1->viewport();
        const QPoint cell = p->DrawGrid1->visualRect(p->DrawGrid1->model()->index(1, 1)).center();
        QTest::mouseClick(cells, Qt::LeftButton, {}, cell);
        EXPECT_EQ(p->Panels[2]->text(), QString::fromUtf8("Знак 9"));
        EXPECT_EQ(p->Panels[0]->text(), QStringLiteral("500x500"));
        QTest::mouseDClick(cells, Qt::LeftButton, {}, cell);
        return d->result();
    });
    EXPECT_EQ(MapWindows::exec(QStringLiteral("SelectSymbols"), QStringLiteral("Note")),
              QStringLiteral("Ok"));
    EXPECT_EQ(symbolPicker()->SymbolIndex, 9);
    EXPECT_EQ(symbolPicker()->SymbolName, QString::fromUtf8("Знак 9"));
    EXPECT_EQ(runner.pending(), 0);
}

// Hovering a font shows its name and the characters in it, and takes the
// magnified character away; hovering a character magnifies it once, the
// characters going back to the chosen font.
TEST(GuiStylesPicker, HoverMagnifies) {
    Windows w;
    ScriptedPrompt prompt;
    auto* p = static_cast<TSelectStyles*>(MapWindows::window(QStringLiteral("SelectStyles")));
    p->prepare();
    ASSERT_GE(p->ListVFonts->count(), 1);
    EXPECT_EQ(p->ListVStyle->count(), 190);
    p->prepare();
    EXPECT_EQ(p->ListVStyle->count(), 190);
    const QString chosen = p->ListVFonts->item(0)->text();
    p->ListVFonts->setCurrentRow(0);
    p->fontHovered(p->ListVFonts->count() - 1);
    EXPECT_EQ(p->MemoFont->text(), p->ListVFonts->item(p->ListVFonts->count() - 1)->text());
    p->characterHovered(32);
    EXPECT_EQ(p->MemoFont->text(), chosen);
    EXPECT_EQ(p->Magnified, QStringLiteral("A"));
    EXPECT_FALSE(p->MagnifiedLabel->isHidden());
    p->fontHovered(0);
    EXPECT_TRUE(p->Magnified.isEmpty());
    EXPECT_TRUE(p->MagnifiedLabel->isHidden());
}

// The line picker previews a hovered item once, and again after reopening.
TEST(GuiLinePicker, PreviewOncePerHover) {
    Windows w;
    ScriptedPrompt prompt;
    auto* p = static_cast<TSelectLines*>(MapWindows::window(QStringLiteral("SelectLines")));
    EXPECT_EQ(p->ListLines->count(), 35);
    p->Hint = QString();
    p->prepare();
    p->ListLinesHover(33);
    p->ListLinesHover(33);
    EXPECT_EQ(p->PreviewDraws, 1);
    const QImage sample = p->Image1->pixmap().toImage();
    bool drawn = false;
    for (int x = 0; x < sample.width() && !drawn; ++x)
        drawn = sample.pixel(x, sample.height() / 2) != qRgb(255, 255, 255);
    EXPECT_TRUE(drawn);
    p->ListLinesHover(5);
    EXPECT_EQ(p->PreviewDraws, 2);
    p->prepare();
    p->ListLinesHover(5);
    EXPECT_EQ(p->PreviewDraws, 3);
}

// What a double-click on a primitive writes in each mode (the record being
// edited, its state kept; nothing in "Note"), always answering "Ok" with the
// index and name. The line picker writes the annotation's PenStyle only for
// the annotation card; from the layer dialog no annotation changes.
VLM_BOTH_BACKENDS(StylePickerWrites, EachCallersRecord, DbKind kind) {
    RegisterDb db(kind, QList<int>{21, 22});
    const int parcel = db.addParcel(QStringLiteral("0512300456:01:001:0001"), 0);
    db.build.plan({.ID_Object = parcel, .Name = QStringLiteral("Сад"), .Number = 1});
    db.build.servitude({.ID_Object = parcel});
    db.build.restriction({.ID_Object = parcel});
    db.build.note(parcel, 1, 1, QStringLiteral("Напис"), {});
    db.startOn(parcel);
    LoadedLibrary lib(makeLibrary(12));
    Windows w;
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    struct Case {
        const char* mode;
        Dataset* ds;
        const char* column;
    };
    const Case cases[] = {
        {"Plan", db.dm().TbPlan, "ID_TypeFill"},
        {"Servitut", db.dm().TbServitut, "BrushStyle"},
        {"Limination", db.dm().TbLimination, "BrushStyle"},
        {"Note", db.dm().TbNote, "BrushStyle"},
    };
    for (const Case& c : cases) {
        if (!c.ds->isActive())
            c.ds->open();
        c.ds->first();
        c.ds->edit();
        runner.expect("SelectSymbols", [](QDialog* d) {
            static_cast<TSelectSymbols*>(d)->DrawGrid1DblClick(1, 2);
            return d->result();
        });
        EXPECT_EQ(MapWindows::exec(QStringLiteral("SelectSymbols"), QString::fromLatin1(c.mode)),
                  QStringLiteral("Ok"));
        EXPECT_EQ(symbolPicker()->SymbolIndex, 10);
        EXPECT_EQ(symbolPicker()->SymbolName, QString::fromUtf8("Знак 10"));
        EXPECT_EQ(c.ds->state(), Dataset::State::Edit) << c.mode;
        const bool writes = QLatin1String(c.mode) != QLatin1String("Note");
        EXPECT_EQ(c.ds->fieldByName(QString::fromLatin1(c.column)).Value().toInt() == 10, writes) << c.mode;
        c.ds->cancel();
    }

    Dataset& note = *db.dm().TbNote;
    const QVariant stored = db.m.value("Select PenStyle From Note");
    for (const auto& [mode, writes] :
         {std::pair{QStringLiteral(""), false}, std::pair{QStringLiteral("Note"), true}}) {
        runner.expect("SelectLines", [](QDialog* d) {
            auto* p = static_cast<TSelectLines*>(d);
            p->ListLines->setCurrentRow(7);
            p->ListLinesClick();
            return d->result();
        });
        MapWindows::exec(QStringLiteral("SelectLines"), mode);
        EXPECT_EQ(note.state() == Dataset::State::Edit, writes) << mode.toStdString();
        if (writes) {
            EXPECT_EQ(note.fieldByName("PenStyle").AsInteger(), 7);
            note.post();
        }
    }
    EXPECT_EQ(db.count("Select PenStyle From Note"), 7);
    EXPECT_NE(stored.toInt(), 7);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}
