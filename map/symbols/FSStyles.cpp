/*
 * Offers the installed font families and a grid of characters, and keeps the two in step while the
 * pointer moves. Hovering a font shows the grid in that face; hovering a character returns to the
 * selected font, if there is one, and magnifies the character over the font list. Releasing the
 * mouse in the grid passes both selections to StylePickers, redraws the point-symbol card when
 * that succeeds, and closes the window.
 */
#include "map/symbols/FSStyles.h"

#include "map/MapWindowsUi.h"
#include "map/symbols/EdTypePoint.h"
#include "map/symbols/StylePickers.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/picture/VectorPicture.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

TSelectStyles::TSelectStyles(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("SelectStyles"));
    setFixedSize(220, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    SpeedButton7 = MapWindows::addDropDownStrip(this, layout);
    MemoFont = new QLineEdit(this);
    MemoFont->setObjectName(QStringLiteral("MemoFont"));
    layout->addWidget(MemoFont);
    ListVFonts = new QListWidget(this);
    ListVFonts->setObjectName(QStringLiteral("ListVFonts"));
    ListVFonts->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListVFonts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListVFonts->setMouseTracking(true);
    layout->addWidget(ListVFonts, 1);
    ListVStyle = new QListWidget(this);
    ListVStyle->setObjectName(QStringLiteral("ListVStyle"));
    ListVStyle->setViewMode(QListView::IconMode);
    ListVStyle->setResizeMode(QListView::Adjust);
    ListVStyle->setMovement(QListView::Static);
    ListVStyle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListVStyle->setMouseTracking(true);
    ListVStyle->setFixedHeight(203);
    layout->addWidget(ListVStyle);
    // Mouse events of an item view arrive at its viewport, so a filter on the list itself would
    // miss them.
    ListVStyle->viewport()->installEventFilter(this);

    MagnifiedLabel = new QLabel(ListVFonts->viewport());
    MagnifiedLabel->setObjectName(QStringLiteral("MagnifiedLabel"));
    // The label lies across the font list, so it must let hovers and clicks through to the items
    // beneath.
    MagnifiedLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    MagnifiedLabel->setAlignment(Qt::AlignCenter);
    MagnifiedLabel->hide();

    connect(ListVFonts, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { fontHovered(ListVFonts->row(item)); });
    connect(ListVStyle, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { characterHovered(ListVStyle->row(item)); });
}

void TSelectStyles::prepare() {
    // A filled font list means an earlier call did the work; later showings keep the items and
    // their selections.
    if (ListVFonts->count() > 0)
        return;
    ListVFonts->addItems(QFontDatabase::families());
    ListVStyle->clear();
    QFont f = ListVStyle->font();
    f.setPointSize(11);
    ListVStyle->setFont(f);
    ListVStyle->addItems(StylePickers::Characters());
}

// Changes the family only, so the 11 points set in prepare() remain.
void TSelectStyles::showCharactersIn(const QString& family) {
    QFont f = ListVStyle->font();
    f.setFamily(PictureFonts::resolveFace(family));
    ListVStyle->setFont(f);
}

void TSelectStyles::hideMagnified() {
    MagnifiedLabel->hide();
    // Cleared along with the label, or characterHovered() would take the same character for still
    // visible and not show it again.
    Magnified.clear();
}

void TSelectStyles::fontHovered(int row) {
    QListWidgetItem* item = ListVFonts->item(row);
    if (!item)
        return;
    // Hovering changes the font box and the grid's face but not the selection, so selectedFont()
    // is unaffected.
    MemoFont->setText(item->text());
    showCharactersIn(item->text());
    if (!Magnified.isEmpty())
        hideMagnified();
}

void TSelectStyles::characterHovered(int row) {
    // On its way to the grid the pointer may cross other fonts. With Arial selected and Courier
    // crossed last, this puts Arial back; with nothing selected, the last hovered font stays.
    if (QListWidgetItem* chosen = ListVFonts->currentItem(); chosen && chosen->isSelected()) {
        showCharactersIn(chosen->text());
        MemoFont->setText(chosen->text());
    }
    QListWidgetItem* item = ListVStyle->item(row);
    // Row -1 yields no item, so over empty room only the font is restored and the magnified
    // character stays up.
    if (!item || item->text() == Magnified)
        return;
    QFont big = ListVStyle->font();
    big.setPointSize(64);
    MagnifiedLabel->setFont(big);
    MagnifiedLabel->setStyleSheet(QStringLiteral("color: blue; background: transparent"));
    MagnifiedLabel->setText(item->text());
    // Measured anew each time, as a scroll bar can change the viewport's size.
    MagnifiedLabel->setGeometry(ListVFonts->viewport()->rect());
    MagnifiedLabel->show();
    Magnified = item->text();
}

QString TSelectStyles::selectedFont() const {
    const QList<QListWidgetItem*> s = ListVFonts->selectedItems();
    return s.isEmpty() ? QString() : s.first()->text();
}

QString TSelectStyles::selectedCharacter() const {
    const QList<QListWidgetItem*> s = ListVStyle->selectedItems();
    return s.isEmpty() ? QString() : s.first()->text();
}

void TSelectStyles::ListVStyleClick() {
    // The card may not have been created yet; the cast then gives null and the redraw is skipped.
    if (StylePickers::StoreFontAndCharacter(Hint, selectedFont(), selectedCharacter()))
        if (auto* card = qobject_cast<TNewTypePoint*>(MapWindows::existing(QStringLiteral("NewTypePoint"))))
            CommandGuard::run([card] { card->DrawSymbolPreview(); });
    // Always a reject(), so callers learn of a choice from the selections or the stored row, not
    // from the dialog result.
    reject();
}

bool TSelectStyles::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListVStyle->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            // itemEntered says nothing about empty room, so that case is found here. The event
            // position is already in viewport coordinates, which indexAt() expects.
            const QModelIndex at =
                ListVStyle->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (!at.isValid())
                characterHovered(-1);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The press has selected the item under the pointer by now.
            CommandGuard::run([this] { ListVStyleClick(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}
