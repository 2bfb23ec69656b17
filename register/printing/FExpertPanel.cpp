/*
 * Builds the findings panel into the register window and carries a completeness check from its run
 * to the list, the counters, the clipboard and the printer. ExpertControl collects lines from
 * Completeness::Run, and its scope guard hands them to showLines and stores the parcel's key in
 * m_parcel. Row, reset and removal signals of the parcel dataset lead to ParcelChanged, which
 * empties the panel once the current key differs from m_parcel. Copying and printing read the
 * findings back from the list widget and the totals from the counter labels, so a report repeats
 * what the panel holds.
 */
#include "register/printing/FExpertPanel.h"

#include "data/Data1.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/PopupKeysUi.h"
#include "register/main/FMain.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// Gives an empty string for a null, closed or empty dataset and for an unknown field, so callers
// can pass a data module's pointer without checking it.
QString currentText(Dataset* ds, const char* field) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return {};
    const DatasetField* f = ds->findField(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}
} // namespace

TExpertPanel::TExpertPanel(TMain& main) : QObject(&main), m_main(main) {
    setObjectName(QStringLiteral("ExpertPanel"));
    QWidget* panel = main.PanelExpert;
    // The parcel and detail area and the panel share a vertical splitter.
    auto* layout = qobject_cast<QBoxLayout*>(main.layout());
    SplitterExpert = new QSplitter(Qt::Vertical, &main);
    SplitterExpert->setObjectName(QStringLiteral("SplitterExpert"));
    SplitterExpert->setChildrenCollapsible(false);
    // The position must be read before addWidget below moves Splitter1 into the new splitter: that
    // takes it out of the layout, and indexOf would then return -1.
    const int at = layout ? layout->indexOf(main.Splitter1) : -1;
    if (layout && at >= 0)
        layout->insertWidget(at, SplitterExpert, 1);
    SplitterExpert->addWidget(main.Splitter1);
    SplitterExpert->addWidget(panel);
    // Extra window height goes to the parcel and detail area, while the findings panel keeps its
    // own height.
    SplitterExpert->setStretchFactor(0, 1);
    SplitterExpert->setStretchFactor(1, 0);
    panel->resize(panel->width(), 68);
    panel->hide();
    SplitterExpert->handle(1)->hide();
    // The signal's position and index are ignored; the limit is checked against the height the
    // panel really has after the move.
    connect(SplitterExpert, &QSplitter::splitterMoved, this, [this](int, int) {
        int size = m_main.PanelExpert->height();
        bool accept = true;
        SplitterExpertCanResize(size, accept);
    });

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    SpeedButton18 = new QToolButton(panel);
    SpeedButton18->setObjectName(QStringLiteral("SpeedButton18"));
    SpeedButton18->setText(QStringLiteral("×"));
    SpeedButton18->setAutoRaise(true);
    row->addWidget(SpeedButton18, 0, Qt::AlignTop);
    connect(SpeedButton18, &QToolButton::clicked, this, [this] { SpeedButton18Click(); });
    auto* findings = new QVBoxLayout;
    findings->setContentsMargins(0, 0, 0, 0);
    findings->setSpacing(0);
    LabelExpertParcel = new QLabel(panel);
    LabelExpertParcel->setObjectName(QStringLiteral("LabelExpertParcel"));
    findings->addWidget(LabelExpertParcel);
    ListBoxExpert = new QListWidget(panel);
    ListBoxExpert->setObjectName(QStringLiteral("ListBoxExpert"));
    ListBoxExpert->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    findings->addWidget(ListBoxExpert, 1);
    row->addLayout(findings, 1);
    auto* counters = new QGridLayout;
    // Adds one row of caption and number and returns the number's label. ReportHeader parses these
    // labels back with toInt, so they must hold nothing but the number.
    auto counter = [&](int r, const char* caption, const char* name) {
        auto* c = new QLabel(QString::fromUtf8(caption), panel);
        auto* l = new QLabel(QStringLiteral("0"), panel);
        l->setObjectName(QString::fromLatin1(name));
        counters->addWidget(c, r, 0);
        counters->addWidget(l, r, 1);
        return l;
    };
    LabelCountErr = counter(0, "! ошибок", "LabelCountErr");
    LabelCountWar = counter(1, "?замечаний", "LabelCountWar");
    LabelCountExpert = counter(2, "Всего", "LabelCountExpert");
    row->addLayout(counters);

    PopupMenuExpert = new QMenu(&main);
    PopupMenuExpert->setObjectName(QStringLiteral("PopupMenuExpert"));
    QAction* copy = main.AddCommand(QString(), QStringLiteral("Clipboard1"), u"Копировать"_s);
    QAction* print = main.AddCommand(QString(), QStringLiteral("N288"), u"Печать"_s);
    PopupMenuExpert->addAction(copy);
    PopupMenuExpert->addAction(print);
    PopupKeys::PopUpOn(PopupMenuExpert, ListBoxExpert);
    connect(copy, &QAction::triggered, this, [this] { Clipboard1Click(); });
    connect(print, &QAction::triggered, this, [this] { N288Click(); });

    // Without a data module nothing is connected, and the findings then stay until the next check.
    if (DM1 && DM1->QbObject) {
        Dataset* parcels = DM1->QbObject;
        // The braced list has a single element type, so only signals with the same signature can
        // share this loop.
        for (auto signal : {&Dataset::currentRowChanged, &Dataset::rowChanged})
            connect(parcels, signal, this, [this] { ParcelChanged(); });
        connect(parcels, &Dataset::resetDone, this, [this] { ParcelChanged(); });
        connect(parcels, &Dataset::rowsRemoved, this, [this] { ParcelChanged(); });
    }
}

namespace {
// The key of the current parcel, or a null value when there is no open dataset, no row or no such
// field. ParcelChanged treats that null as a change of parcel.
QVariant currentParcel() {
    Dataset* parcels = DM1 ? DM1->QbObject : nullptr;
    if (!parcels || !parcels->isActive() || parcels->isEmpty())
        return QVariant();
    const DatasetField* key = parcels->findField(QStringLiteral("ID_Object"));
    return key ? key->Value() : QVariant();
}

// "Участок 1234567801:01:002:0003, вул. Нова, 4": the number and the address
// of the current parcel, either alone when the other is empty.
QString parcelCaption() {
    Dataset* parcels = DM1 ? DM1->QbObject : nullptr;
    QStringList parts;
    for (const char* field : {"IKN", "Address"}) {
        // Trimming makes a field of blanks count as empty, so it leaves no stray comma in the
        // caption.
        const QString text = currentText(parcels, field).trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.isEmpty() ? QString() : u"Участок "_s + parts.join(QStringLiteral(", "));
}
} // namespace

// The single place that fills or empties the panel: an empty list sets the counters to 0 and hides
// the panel together with its splitter handle.
void TExpertPanel::showLines(const QStringList& lines) {
    ListBoxExpert->clear();
    ListBoxExpert->addItems(lines);
    const Completeness::Counts c = Completeness::Count(lines);
    LabelCountErr->setText(QString::number(c.Errors));
    LabelCountWar->setText(QString::number(c.Remarks));
    LabelCountExpert->setText(QString::number(c.Total));
    const bool any = !lines.isEmpty();
    m_main.PanelExpert->setVisible(any);
    SplitterExpert->handle(1)->setVisible(any);
}

void TExpertPanel::ParcelChanged() {
    // A null key means that no findings are tied to a parcel, so the frequent row signals end here
    // at once.
    if (m_parcel.isNull())
        return;
    const QVariant current = currentParcel();
    // Keys are compared as integers, so the same number held in two variant types still counts as
    // the same parcel.
    if (!current.isNull() && current.toLongLong() == m_parcel.toLongLong())
        return;
    m_parcel = QVariant();
    LabelExpertParcel->clear();
    showLines({});
}

bool TExpertPanel::ExpertControl(int Mode) {
    QStringList lines;
    // The list, the counters and the panel show what was found, also when a
    // dataset fails part way.
    struct Show {
        TExpertPanel& p;
        QStringList& lines;
        // Runs on a normal return and also while an error from Run unwinds. The guard is declared
        // after `lines`, so the list still exists here. The parcel is read after the run, and an
        // empty result leaves m_parcel null.
        ~Show() {
            p.showLines(lines);
            p.m_parcel = lines.isEmpty() ? QVariant() : currentParcel();
            p.LabelExpertParcel->setText(lines.isEmpty() ? QString() : parcelCaption());
            // From the first check on the smallest height is 20 instead of the initial 30.
            p.MinSize = 20;
            p.m_main.PanelExpert->setMinimumHeight(p.MinSize);
        }
    } show{*this, lines};
    // Old findings leave the list before the run; the counters and the panel's visibility follow
    // when the guard is destroyed.
    ListBoxExpert->clear();
    Completeness::Run(Mode, lines);
    return !lines.isEmpty();
}

QStringList TExpertPanel::Lines() const {
    QStringList r;
    for (int i = 0; i < ListBoxExpert->count(); ++i)
        r << ListBoxExpert->item(i)->text();
    return r;
}

Completeness::Header TExpertPanel::ReportHeader() const {
    Completeness::Header h;
    h.Program = Completeness::ProgramLine();
    // The date comes from the data module and only the time from the system clock.
    h.When =
        QDateTime(TMainData::Today(), QTime::currentTime()).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    h.Address = currentText(DM1 ? DM1->QbObject : nullptr, "Address");
    h.Holder = currentText(DM1 ? DM1->TbUser : nullptr, "NameUser");
    // The totals are those on screen, whereas the address and holder are read from the rows
    // current when the report is made.
    h.Totals.Errors = LabelCountErr->text().toInt();
    h.Totals.Remarks = LabelCountWar->text().toInt();
    h.Totals.Total = LabelCountExpert->text().toInt();
    return h;
}

void TExpertPanel::Clipboard1Click() {
    const QStringList report = Completeness::ReportLines(ReportHeader(), Lines());
    auto* data = new QMimeData;
    data->setText(report.join(QStringLiteral("\r\n")));
    // toLatin1 cannot carry Cyrillic; it works here because ReportRtf has already escaped it.
    data->setData(QStringLiteral("text/rtf"),
                  Completeness::ReportRtf(report, ListBoxExpert->font()).toLatin1());
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void TExpertPanel::N288Click() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, &m_main);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // The printable area in device pixels at the printer's own resolution; only its size is passed
    // on.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    Completeness::PrintReport(painter, page.width(), page.height(), printer.logicalDpiX(),
                              printer.logicalDpiY(), ListBoxExpert->font(), ReportHeader(), Lines(),
                              [&printer] { return printer.newPage(); });
    painter.end();
}

// Only hides the panel. The list, the counters and m_parcel stay, so a change of parcel still
// clears them, and the next check with findings shows the panel again.
void TExpertPanel::SpeedButton18Click() {
    m_main.PanelExpert->hide();
    SplitterExpert->handle(1)->hide();
}

void TExpertPanel::SplitterExpertCanResize(int& NewSize, bool& Accept) {
    Q_UNUSED(Accept);
    if (NewSize <= MinSize) {
        m_main.PanelExpert->setMinimumHeight(MinSize);
        // The height missing from the panel is taken from the upper area, so the sum stays the
        // same: with a minimum of 20, sizes 500 and 15 become 495 and 20.
        const QList<int> sizes = SplitterExpert->sizes();
        if (sizes.size() == 2 && sizes[1] != MinSize)
            SplitterExpert->setSizes({sizes[0] + sizes[1] - MinSize, MinSize});
    }
}
