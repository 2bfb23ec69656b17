/*
 * Finds the map windows by name, runs them modally and returns their answers as text. A registry
 * makes the windows from a name table, and exec() recognises each one's class to prepare, show and
 * question it in the right way. install() puts exec() behind hooks that the drawing and register
 * code can call, and reset() takes the hooks away before dropping the windows.
 */
#include "map/MapWindowsUi.h"

#include "data/Data1.h"
#include "drawing/DrawingLinks.h"
#include "drawing/popup/LabelPopup.h"
#include "map/objects/EdNote.h"
#include "map/objects/EdOther.h"
#include "map/objects/EdServitut.h"
#include "map/objects/LstNote.h"
#include "map/objects/LstOther.h"
#include "map/parcelview/FMapVlm.h"
#include "map/symbols/EdTypePoint.h"
#include "map/symbols/FSLines.h"
#include "map/symbols/FSStyles.h"
#include "map/symbols/FSSymbol.h"
#include "map/symbols/LstTypePoint.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/DetailCommands.h"
#include "register/SymbolPickers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace MapWindows {

namespace {
// The names are the keys callers pass to exec(). A new window needs an entry here and also a class
// that exec() recognises; otherwise it is found but never shown, and the answer is a null string.
Forms::WindowTable table() {
    return {
        {QStringLiteral("ListTypePoint"), &Forms::make<TListTypePoint>},
        {QStringLiteral("NewTypePoint"), &Forms::make<TNewTypePoint>},
        {QStringLiteral("NewServitut"), &Forms::make<TNewServitut>},
        {QStringLiteral("NewNote"), &Forms::make<TNewNote>},
        {QStringLiteral("NewOther"), &Forms::make<TNewOther>},
        {QStringLiteral("ListNote"), &Forms::make<TListNote>},
        {QStringLiteral("ListOther"), &Forms::make<TListOther>},
        {QStringLiteral("SelectStyles"), &Forms::make<TSelectStyles>},
        {QStringLiteral("SelectSymbols"), &Forms::make<TSelectSymbols>},
        {QStringLiteral("SelectLines"), &Forms::make<TSelectLines>},
    };
}

// The hint is a reference into the window and serves both ways: the mode goes in and the answer
// comes out. A null mode keeps the window's last hint, while an empty but non-null one overwrites
// it. If "Plan" goes in and the window leaves the hint alone, "Plan" comes back, which callers
// treat as not accepted.
template <class W> QString run(W* w, QString& hint, const QString& mode) {
    if (!mode.isNull())
        hint = mode;
    w->prepare();
    Modal::exec(w);
    return hint;
}
} // namespace

Forms::WindowRegistry& windows() {
    static Forms::WindowRegistry w(table());
    return w;
}

QDialog* window(const QString& name) {
    return windows().window(name);
}

QDialog* existing(const QString& name) {
    return windows().existing(name);
}

QString exec(const QString& name, const QString& mode) {
    // If there is no window, each cast below gives null and the null string at the end is
    // returned.
    QDialog* w = window(name);
    if (auto* list = qobject_cast<TListTypePoint*>(w))
        return run(list, list->Hint(), mode);
    if (auto* card = qobject_cast<TNewTypePoint*>(w)) {
        if (!mode.isNull())
            card->Hint() = mode;
        card->prepare();
        Modal::exec(card);
        // Closed some other way than its buttons.
        card->logic.closedWithoutAnswer();
        // Read only after closedWithoutAnswer(), which may still settle the hint of a card closed
        // by other means.
        return card->Hint();
    }
    if (auto* styles = qobject_cast<TSelectStyles*>(w))
        return run(styles, styles->Hint, mode);
    if (auto* symbols = qobject_cast<TSelectSymbols*>(w))
        return run(symbols, symbols->Hint, mode);
    if (auto* lines = qobject_cast<TSelectLines*>(w))
        return run(lines, lines->Hint, mode);
    if (auto* note = qobject_cast<TNewNote*>(w)) {
        if (!mode.isNull())
            note->Hint() = mode;
        // prepare() has to come before the test below, since it can finish the whole job and leave
        // the hint at Ok.
        note->prepare();
        // A new picture may have been chosen and saved already.
        if (note->Hint() != Forms::kOk)
            Modal::exec(note);
        note->logic.closedWithoutAnswer();
        return note->Hint();
    }
    if (auto* other = qobject_cast<TNewOther*>(w)) {
        if (!mode.isNull())
            other->Hint() = mode;
        other->prepare();
        Modal::exec(other);
        other->logic.closedWithoutAnswer();
        return other->Hint();
    }
    if (auto* list = qobject_cast<TParcelObjectList*>(w))
        return run(list, list->Hint(), mode);
    if (auto* servitude = qobject_cast<TNewServitut*>(w))
        return Forms::execWindow(servitude, mode);
    return QString();
}

// The card works on the dataset's current row, so that row must be located first. The dataset is
// refreshed only when the first search misses. Without a data module, or with a key still not
// found, no card is shown and the result is a null string.
QString EditServitude(int key, const QString& hint) {
    Dataset* servitudes = DM1 ? DM1->TbServitut : nullptr;
    if (!servitudes)
        return QString();
    if (!servitudes->isActive())
        servitudes->open();
    // A row another command has just stored may not be read yet.
    if (!servitudes->locate(QStringLiteral("ID_Servitut"), key)) {
        servitudes->refresh();
        if (!servitudes->locate(QStringLiteral("ID_Servitut"), key))
            return QString();
    }
    return exec(QStringLiteral("NewServitut"), hint);
}

void placeUnder(QWidget* picker, const QWidget* control) {
    // Aligns the picker with the control's lower left corner in screen coordinates: a control at
    // (100, 200) that is 24 high puts it at (100, 224). The picker has to be a top-level window
    // for move() to take these as screen positions.
    if (picker && control)
        picker->move(control->mapToGlobal(QPoint(0, control->height())));
}

QToolButton* addDropDownStrip(QDialog* owner, QVBoxLayout* layout) {
    auto* strip = new QWidget(owner);
    strip->setFixedHeight(13);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // The two lines share what the button leaves. In a strip 200 wide, two gaps of 1 and the
    // button's 12 leave 93 for each.
    for (int i = 0; i < 2; ++i) {
        auto* bevel = new QFrame(strip);
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Raised);
        row->addWidget(bevel, 1);
    }
    auto* close = new QToolButton(strip);
    close->setObjectName(QStringLiteral("SpeedButton7"));
    close->setFixedSize(12, 11);
    close->setAutoRaise(true);
    close->setText(QStringLiteral("x"));
    row->addWidget(close);
    layout->addWidget(strip);
    // Closing by the small button rejects the dialog, as a cancel would. The returned button
    // belongs to the strip, so the caller must not delete it.
    QObject::connect(close, &QToolButton::clicked, owner, &QDialog::reject);
    return close;
}

void install() {
    MapViewWindow::Install();
    DrawingLinks::NoteCard = [](const QString& hint) {
        return exec(QStringLiteral("NewNote"), hint) == Forms::kOk;
    };
    DrawingLinks::OtherCard = [](const QString& hint) {
        return exec(QStringLiteral("NewOther"), hint) == Forms::kOk;
    };
    // The list hooks pass a null mode and drop the answer, as nothing is chosen there.
    DrawingLinks::ListNote = [] { exec(QStringLiteral("ListNote"), QString()); };
    DrawingLinks::ListOther = [] { exec(QStringLiteral("ListOther"), QString()); };
    // Uses existing() so that a change of label style does not create a card merely to refresh its
    // sample.
    TDrawLabelPopup::RefreshNoteSample = [] {
        if (auto* card = qobject_cast<TNewNote*>(existing(QStringLiteral("NewNote"))))
            card->ShowStyleNames();
    };
    SymbolPickers::TypePointList = [](SymbolPickers::TypePointMode mode) {
        // Any mode but Select passes a null string, which leaves the list's hint as it was.
        return exec(QStringLiteral("ListTypePoint"),
                    mode == SymbolPickers::TypePointMode::Select ? Forms::kSelect : QString()) == Forms::kOk;
    };
    SymbolPickers::SelectSymbols = [](SymbolPickers::SymbolsOf of) {
        return exec(QStringLiteral("SelectSymbols"), of == SymbolPickers::SymbolsOf::Plan
                                                         ? QStringLiteral("Plan")
                                                         : QStringLiteral("Limination")) == Forms::kOk;
    };
    Details::ServitudeCard = [](Details::CardMode mode) {
        return exec(QStringLiteral("NewServitut"),
                    mode == Details::CardMode::New ? Forms::kNew : Forms::kEdit) == Forms::kOk;
    };
}

void reset() {
    // The hooks are cleared before the registry, so that no call through them can ask for a window
    // while the windows are being dropped. They stay empty until install() runs again.
    SymbolPickers::TypePointList = nullptr;
    SymbolPickers::SelectSymbols = nullptr;
    Details::ServitudeCard = nullptr;
    MapViewWindow::Reset();
    DrawingLinks::NoteCard = nullptr;
    DrawingLinks::OtherCard = nullptr;
    DrawingLinks::ListNote = nullptr;
    DrawingLinks::ListOther = nullptr;
    TDrawLabelPopup::RefreshNoteSample = nullptr;
    windows().reset();
}

} // namespace MapWindows
