/*
 * Builds the small controls that the construction windows share and the common body of the windows
 * working on two points. A pick or an outside caller reaches SetPoint, which shows the point as
 * label text; the calculate button leads to the derived window's Calculate, which can fetch the
 * editor's table through table(). The controls are children of their owner, so Qt deletes them
 * with it.
 */
#include "geodesy/construction/ConstructionWidgetsUi.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "geodesy/points/LstPoint.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ConstructionWidgets {
// The object name is converted from Latin-1, so names passed here should stay plain ASCII.
QLabel* label(QWidget* owner, const char* name, const QString& text) {
    auto* l = new QLabel(text, owner);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
QLineEdit* edit(QWidget* owner, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, owner);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}
QToolButton* tool(QWidget* owner, const char* name, const QString& caption) {
    auto* b = new QToolButton(owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(caption);
    return b;
}
QStatusBar* status(QWidget* owner, const QString& text) {
    auto* s = new QStatusBar(owner);
    s->setObjectName(QStringLiteral("StatusBar1"));
    s->showMessage(text);
    return s;
}
// Both pointers are set for the caller, which connects the clicks itself; no signal is wired here.
void calcCancel(QWidget* owner, QBoxLayout* layout, QToolButton*& calc, QToolButton*& cancel) {
    auto* buttons = new QHBoxLayout;
    calc = tool(owner, "btnCalc", QStringLiteral("Просчитать"));
    cancel = tool(owner, "btnCancel", QStringLiteral("Отменить"));
    buttons->addWidget(calc);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}
// The result points into the picker, so callers copy the fields they need at once instead of
// keeping the pointer.
const TListPoint* pick(const QString& mode) {
    return ListPointWindow::Pick(mode, false);
}
// The order of the tests matters: the module must exist before its dataset is asked, and a field
// is read only from an open dataset with rows.
int currentParcel() {
    return DM1 && DM1->QbObject->isActive() && !DM1->QbObject->isEmpty()
               ? DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).AsInteger()
               : 0;
}
} // namespace ConstructionWidgets

using namespace ConstructionWidgets;

TTwoPointWindow::TTwoPointWindow(const char* name, const QString& caption, const QString& firstMode,
                                 const QString& secondMode) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The column order (key, SortNumber, Number, X, Y) must match captions and the indexes used in
    // SetPoint.
    const char* names[2][5] = {{"LabelKey1", "LabelSort1", "LabelNumber1", "LabelX1", "LabelY1"},
                               {"LabelKey2", "LabelSort2", "LabelNumber2", "LabelX2", "LabelY2"}};
    const QString captions[2][5] = {{QStringLiteral("№1 ="), QStringLiteral("S№1 ="), QStringLiteral("N№1 ="),
                                     QStringLiteral("X ="), QStringLiteral("Y =")},
                                    {QStringLiteral("№2 ="), QStringLiteral("S№2 ="), QStringLiteral("N№2 ="),
                                     QStringLiteral("X ="), QStringLiteral("Y =")}};
    QLabel** rows[2] = {Row1, Row2};
    SpeedButton1 = tool(this, "SpeedButton1", QStringLiteral("Выбор из списка первой координаты линии"));
    SpeedButton2 = tool(this, "SpeedButton2", QStringLiteral("Выбор из списка второй координаты линии"));
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(r == 0 ? QStringLiteral("от точки") : QStringLiteral("до точки"), this), r,
                        0);
        for (int c = 0; c < 5; ++c) {
            // Captions take the odd columns and values the even ones: the last pair, c = 4, lands
            // in columns 9 and 10, which leaves 11 for the picking button.
            grid->addWidget(new QLabel(captions[r][c], this), r, 1 + 2 * c);
            rows[r][c] = label(this, names[r][c]);
            grid->addWidget(rows[r][c], r, 2 + 2 * c);
        }
        grid->addWidget(r == 0 ? SpeedButton1 : SpeedButton2, r, 11);
    }
    layout->addLayout(grid);
    auto* width = new QHBoxLayout;
    width->addWidget(new QLabel(QStringLiteral("ширина"), this));
    width->addWidget(new QLabel(QStringLiteral("L ="), this));
    Edit1 = edit(this, "Edit1", QStringLiteral("4"));
    width->addWidget(Edit1);
    width->addWidget(new QLabel(QStringLiteral("м."), this));
    layout->addLayout(width);
    // Left empty and placed above the buttons, so that a derived constructor can fill it without
    // rebuilding the layout.
    m_extra = new QWidget(this);
    layout->addWidget(m_extra);
    calcCancel(this, layout, btnCalc, btnCancel);

    // The lambda is copied into both connections, and the modes with it, so nothing refers to the
    // constructor's locals after it returns. A cancelled pick leaves the row as it was.
    const auto picker = [this](int row, const QString& mode) {
        CommandGuard::run([&] {
            if (const TListPoint* p = pick(mode))
                SetPoint(row,
                         {p->logic.ID_Point, p->logic.SortNumber, p->logic.Number, p->logic.X, p->logic.Y});
        });
    };
    connect(SpeedButton1, &QToolButton::clicked, this, [picker, firstMode] { picker(0, firstMode); });
    connect(SpeedButton2, &QToolButton::clicked, this, [picker, secondMode] { picker(1, secondMode); });
    // Calculate is pure virtual here; calling it from a click rather than from the constructor
    // makes sure the derived object is complete.
    connect(btnCalc, &QToolButton::clicked, this, [this] { CommandGuard::run([this] { Calculate(); }); });
    connect(btnCancel, &QToolButton::clicked, this, &QDialog::reject);
}

// Row 0 is the first point, any other value the second. This class keeps the point only as these
// texts, with no numeric copy beside them.
void TTwoPointWindow::SetPoint(int row, const Chosen& p) {
    QLabel** cells = row == 0 ? Row1 : Row2;
    cells[0]->setText(QString::number(p.ID_Point));
    cells[1]->setText(VlmFunctions::FloatToStrLocale(p.SortNumber));
    cells[2]->setText(VlmFunctions::FloatToStrLocale(p.Number));
    cells[3]->setText(VlmFunctions::FloatToStrLocale(p.X));
    cells[4]->setText(VlmFunctions::FloatToStrLocale(p.Y));
}

// Asked anew on each call, since the editor may have gone meanwhile. Without Table the empty link
// has a null Host, and writing cells does nothing.
ConstructionTable::Link TTwoPointWindow::table() const {
    return Table ? Table() : ConstructionTable::Link();
}
