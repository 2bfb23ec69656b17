/*
 * Builds the search dialogs from a description of their criteria, one radio button and one edit
 * box for each, and runs the search that the checked one selects. The result stays in the dialog's
 * search object between showings, and its state decides whether "Найти далее" is enabled. The
 * DocumentFinding functions reach the dialogs by form name: they show one, continue its search, or
 * fill it in and run it without showing it.
 */
#include "documents/finding/FSeekDialogs.h"

#include "data/Data4.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/finding/FSelectDialogs.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/finding/ParcelMarks.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

TSeekDialog::TSeekDialog(const Finding::Member& member, QWidget* parent) : QDialog(parent), search(member) {
    setObjectName(member.form);
    setWindowTitle(member.caption);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Criterion i, Radio[i] and Edit[i] belong together by index; the rest of the class relies on
    // it, so the three lists must grow in step.
    for (int i = 0; i < member.criteria.size(); ++i) {
        const Finding::Criterion& c = member.criteria[i];
        auto* radio = new QRadioButton(c.name, this);
        // "edLeaser" goes with "rbLeaser"; the other boxes' buttons are numbered.
        radio->setObjectName(c.edit.startsWith(QLatin1String("ed"))
                                 ? QStringLiteral("rb") + c.edit.mid(2)
                                 : QStringLiteral("RadioButton%1").arg(i + 1));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(c.edit);
        edit->installEventFilter(this);
        grid->addWidget(radio, i, 0);
        grid->addWidget(edit, i, 1);
        Radio << radio;
        Edit << edit;
    }
    // Needs at least one criterion, since first() must not be called on an empty list.
    Radio.first()->setChecked(true);
    const bool card = member.cardVariant;
    Find = new QPushButton(QStringLiteral("&Найти"), this);
    Find->setObjectName(card ? QStringLiteral("sbFind") : QStringLiteral("SpeedButton3"));
    FindNext = new QPushButton(QStringLiteral("&Найти далее"), this);
    FindNext->setObjectName(card ? QStringLiteral("sbFindNext") : QStringLiteral("FindNext"));
    FindNext->setEnabled(false);
    Cancel = new QPushButton(QStringLiteral("&Отменить"), this);
    Cancel->setObjectName(card ? QStringLiteral("sbCancel") : QStringLiteral("SpeedButton2"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Find, FindNext, Cancel}) {
        // Without this, Enter in the dialog could press one of the buttons by itself; in the boxes
        // the key is handled by eventFilter.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    connect(Find, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { FindClick(); }); });
    connect(FindNext, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { FindNextClick(); }); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Only the variant without cards has the mark commands. They appear on no button or menu:
    // adding the actions to the dialog is what makes Ctrl+M and Ctrl+U work throughout its window.
    if (!card) {
        MarkPolygon = new QAction(this);
        MarkPolygon->setObjectName(QStringLiteral("MarkPolygon"));
        MarkPolygon->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
        UnMarkPolygon = new QAction(this);
        UnMarkPolygon->setObjectName(QStringLiteral("UnMarkPolygon"));
        UnMarkPolygon->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
        for (QAction* a : {MarkPolygon, UnMarkPolygon}) {
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        connect(MarkPolygon, &QAction::triggered, this,
                [this] { CommandGuard::run([this] { mark(true); }); });
        connect(UnMarkPolygon, &QAction::triggered, this,
                [this] { CommandGuard::run([this] { mark(false); }); });
    }
}

// Falls back to the first criterion if no button is checked, so the result is always usable as an
// index into Edit.
int TSeekDialog::checkedCriterion() const {
    for (int i = 0; i < Radio.size(); ++i)
        if (Radio[i]->isChecked())
            return i;
    return 0;
}

void TSeekDialog::FindClick() {
    // Disabled before the search runs: if Run throws, the last line is never reached and the
    // button stays disabled.
    FindNext->setEnabled(false);
    const int c = checkedCriterion();
    {
        // A failing statement leaves the result closed.
        CommandGuard::Cleanup closed([this] { showCount(); });
        search.Run(c, Edit[c]->text());
    }
    showCount();
    FindNext->setEnabled(search.IsOpen());
}

// The search may find its result closed and open it on the way. Only then is there a new count to
// show; a step within an open result leaves the number as it was.
void TSeekDialog::FindNextClick() {
    const int c = checkedCriterion();
    const bool wasOpen = search.IsOpen();
    search.FindNext(c, Edit[c]->text());
    if (!wasOpen && search.IsOpen())
        showCount();
    FindNext->setEnabled(search.IsOpen());
}

// With a closed result an empty message is shown, which wipes the count of the previous search.
void TSeekDialog::showCount() {
    StatusBar1->showMessage(search.IsOpen() ? QStringLiteral("Найдено записей: ") +
                                                  QString::number(search.QbSelect->recordCount())
                                            : QString());
}

// The building dialog marks the current row of its own dataset by ID_Building and does nothing if
// the module or the dataset is absent. Every other form marks the current parcel.
void TSeekDialog::mark(bool set) {
    if (search.member().form == QLatin1String("SeekBuilding")) {
        if (DM4 && DM4->QbBuilding)
            Finding::MarkCurrent(*DM4->QbBuilding, QStringLiteral("ID_Building"), set);
        return;
    }
    ParcelMarks::MarkCurrent(set ? ParcelMarks::MarkMode::Set : ParcelMarks::MarkMode::Clear);
}

// The dialog keeps its search while hidden, so the button is set from the result's state at each
// showing.
void TSeekDialog::showEvent(QShowEvent* event) {
    FindNext->setEnabled(search.IsOpen());
    QDialog::showEvent(event);
}

// For an object that is not a line edit the cast gives null, which is not in the list, so the
// index is -1 and the event passes through. Entering a box checks its radio button, so the search
// uses the box last typed in. Enter starts the search. Escape closes only the card variant, but is
// consumed in both, so elsewhere it does not close the dialog from a box.
bool TSeekDialog::eventFilter(QObject* watched, QEvent* event) {
    const int i = Edit.indexOf(qobject_cast<QLineEdit*>(watched));
    if (i >= 0) {
        if (event->type() == QEvent::FocusIn) {
            Radio[i]->setChecked(true);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Find->click();
                return true;
            }
            if (key == Qt::Key_Escape) {
                if (search.member().cardVariant)
                    Cancel->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace DocumentFinding {

// The strings are the form names the functions below are called with, such as "SeekLease" in
// LesseeSearch, so renaming one means changing its callers too.
Forms::WindowTable windows() {
    return {
        {QStringLiteral("SeekRecord"), &Forms::make<TSeekRecord>},
        {QStringLiteral("SeekBuilding"), &Forms::make<TSeekBuilding>},
        {QStringLiteral("SeekCard"), &Forms::make<TSeekCard>},
        {QStringLiteral("SeekTechDoc"), &Forms::make<TSeekTechDoc>},
        {QStringLiteral("SeekLease"), &Forms::make<TSeekLease>},
        {QStringLiteral("SeekOrder"), &Forms::make<TSeekOrder>},
        {QStringLiteral("SeekGosakt"), &Forms::make<TSeekGosakt>},
        {QStringLiteral("SelectBook"), &Forms::make<TSelectBook>},
        {QStringLiteral("SelectCards"), &Forms::make<TSelectCards>},
        {QStringLiteral("SelectTechDoc"), &Forms::make<TSelectTechDoc>},
        {QStringLiteral("SelectLease"), &Forms::make<TSelectLease>},
        {QStringLiteral("SelectOrder"), &Forms::make<TSelectOrder>},
        {QStringLiteral("SelectBuilding"), &Forms::make<TSelectBuilding>},
        {QStringLiteral("SelectGosAkt"), &Forms::make<TSelectGosAkt>},
    };
}

void Show(const QString& form) {
    if (QDialog* d = DocumentWindows::window(form))
        Modal::exec(d);
}

// Asks only for a dialog that already exists, so a missing one is not created just to be
// continued. The button is enabled first because click() does nothing on a disabled button. With
// no open result it either shows the dialog or does nothing, as openOtherwise says.
void FindNext(const QString& form, bool openOtherwise) {
    auto* d = qobject_cast<TSeekDialog*>(DocumentWindows::windows().existing(form));
    if (d && d->search.IsOpen()) {
        d->FindNext->setEnabled(true);
        d->FindNext->click();
    } else if (openOtherwise) {
        Show(form);
    }
}

// Fills in and runs the dialog as a user would, without showing it. The radio button has to be
// checked because FindClick searches by the checked criterion. FindClick is called directly and
// not through the button, so an exception reaches the caller. An unknown form, an unknown box, a
// closed result and an empty one all give false.
bool SearchThrough(const QString& form, const QString& edit, const QString& text) {
    auto* d = qobject_cast<TSeekDialog*>(DocumentWindows::window(form));
    if (!d)
        return false;
    for (int i = 0; i < d->Edit.size(); ++i) {
        if (d->Edit[i]->objectName() != edit)
            continue;
        d->Radio[i]->setChecked(true);
        d->Edit[i]->setText(text);
        d->FindClick();
        return d->search.IsOpen() && !d->search.QbSelect->isEmpty();
    }
    return false;
}

// An empty string means found, with the dialog's result standing open; otherwise the text is the
// message for the user.
QString HolderSearch(const QString& text) {
    return SearchThrough(QStringLiteral("SeekTechDoc"), QStringLiteral("edUser"), text)
               ? QString()
               : QStringLiteral("Заказчик ") + text + QStringLiteral(" не найден в базе !");
}

QString LesseeSearch(const QString& text) {
    return SearchThrough(QStringLiteral("SeekLease"), QStringLiteral("edLeaser"), text)
               ? QString()
               : QStringLiteral("Арендатор ") + text + QStringLiteral(" не найден в базе !");
}

} // namespace DocumentFinding
