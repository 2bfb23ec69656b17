/*
 * Shows a finished report one page at a time in a modal window, from which it can be printed or
 * exported. The page view alone holds the current page index and zoom; the dialog reads both back
 * from it and shares the report with it. A page change runs through showPage(), which sets the
 * page, refits the zoom, scrolls to the top and refreshes the controls. A zoom change runs through
 * applyZoom() into the view, which resizes itself so that the scroll area shows bars as needed.
 * show() first has the engine prepare the report, while showPrepared() takes one already prepared.
 */
#include "platform/report/ReportPreviewUi.h"

#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrintUi.h"
#include "platform/system/AppPaths.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kGap = 12; // pixels of grey around the page

// Positions of the first two entries in the zoom box. The percentages follow, so entry 2 is
// kPercents[0]; the tests against 2 in the dialog rely on this order.
enum ZoomItem { FitPage, FitWidth };
const int kPercents[] = {50, 75, 100, 150, 200};
} // namespace

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PageView"));
}

// The page goes back to 0 because the old index may lie past the end of the new report; the zoom
// stays.
void ReportPageView::setReport(std::shared_ptr<const PreparedReport> report) {
    m_report = std::move(report);
    m_page = 0;
    updateGeometry();
    adjustSize();
    update();
}

// An empty report returns early, since clamp() needs an upper bound no lower than 0.
void ReportPageView::setPage(int index) {
    if (!m_report || m_report->pages.empty())
        return;
    m_page = std::clamp(index, 0, static_cast<int>(m_report->pages.size()) - 1);
    updateGeometry();
    // The scroll area does not resize its widget, so the view must take its new size hint itself
    // whenever page or zoom changes.
    adjustSize();
    update();
}

void ReportPageView::setZoom(double zoom) {
    // The lower limit also catches fitting zooms that come out zero or negative when the page area
    // is narrower than the two gaps.
    m_zoom = std::clamp(zoom, 0.05, 8.0);
    updateGeometry();
    adjustSize();
    update();
}

double ReportPageView::dotsPerMm() const {
    return logicalDpiX() / 25.4;
}

// Without a page the size is that of A4. At 96 dpi and zoom 1 A4 gives 793 by 1122 pixels, plus 24
// for the gaps: 817 by 1146.
QSize ReportPageView::sizeHint() const {
    QSizeF mm(210, 297);
    if (m_report && !m_report->pages.empty())
        mm = m_report->pages[static_cast<size_t>(m_page)].size;
    const double k = dotsPerMm() * m_zoom;
    return QSize(static_cast<int>(mm.width() * k) + 2 * kGap, static_cast<int>(mm.height() * k) + 2 * kGap);
}

void ReportPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (!m_report || m_report->pages.empty())
        return;
    const PreparedPage& page = m_report->pages[static_cast<size_t>(m_page)];
    const double k = dotsPerMm() * m_zoom;
    const QRectF paper(kGap, kGap, page.size.width() * k, page.size.height() * k);
    p.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
    p.fillRect(paper, Qt::white);
    // Clipping is set while coordinates are still the widget's, then the origin moves to the
    // paper's corner as paintPage() expects. The shadow is drawn before because it lies partly
    // outside the clip.
    p.setClipRect(paper);
    p.translate(paper.topLeft());
    ReportRender::paintPage(p, page, k);
}

ReportPreviewDialog::ReportPreviewDialog(std::shared_ptr<const PreparedReport> report, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр - ") + (m_report ? m_report->name : QString()));
    resize(900, 1000);

    auto tool = [this](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        return b;
    };
    m_first = tool("FirstPage", QStringLiteral("|<"), QStringLiteral("Первая страница"));
    m_prior = tool("PriorPage", QStringLiteral("<"), QStringLiteral("Предыдущая страница"));
    m_next = tool("NextPage", QStringLiteral(">"), QStringLiteral("Следующая страница"));
    m_last = tool("LastPage", QStringLiteral(">|"), QStringLiteral("Последняя страница"));
    QToolButton* print = tool("Print", QStringLiteral("Печать"), QStringLiteral("Печать отчёта (Ctrl+P)"));
    QToolButton* exportButton =
        tool("Export", QStringLiteral("Экспорт"), QStringLiteral("Сохранить в PDF, RTF, текст или Excel"));
    QToolButton* close = tool("Close", QStringLiteral("Закрыть"), QStringLiteral("Закрыть просмотр"));

    m_pageNumber = new QSpinBox(this);
    m_pageNumber->setObjectName(QStringLiteral("PageNumber"));
    m_pageNumber->setRange(1, std::max(1, pageCount()));
    m_pageCount = new QLabel(QStringLiteral("из %1").arg(pageCount()), this);
    m_pageCount->setObjectName(QStringLiteral("PageCount"));

    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("Zoom"));
    m_zoom->addItem(QStringLiteral("Целая страница"));
    m_zoom->addItem(QStringLiteral("По ширине"));
    for (int percent : kPercents)
        m_zoom->addItem(QStringLiteral("%1%").arg(percent));

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_first, m_prior, m_pageNumber, m_pageCount, m_next,
                                                      m_last, m_zoom, print, exportButton})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(close);

    // Created without a parent: setWidget() below makes the scroll area its owner.
    m_view = new ReportPageView;
    m_view->setReport(m_report);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageScroll"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    // Connected only now, because the handlers reach m_view and m_scroll, which were not set
    // earlier.
    connect(m_first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(m_prior, &QToolButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });
    // Choosing the item already shown fits the page again.
    connect(m_zoom, &QComboBox::activated, this, [this] { applyZoom(); });
    m_scroll->viewport()->installEventFilter(this);
    connect(print, &QToolButton::clicked, this, &ReportPreviewDialog::printReport);
    connect(exportButton, &QToolButton::clicked, this, &ReportPreviewDialog::exportReport);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);

    // A first guess only: the viewport gets its real size when the window is laid out, and
    // eventFilter() then fits the page again.
    m_zoom->setCurrentIndex(FitWidth);
    applyZoom();
    updateControls();
}

int ReportPreviewDialog::pageCount() const {
    return m_report ? static_cast<int>(m_report->pages.size()) : 0;
}
int ReportPreviewDialog::currentPage() const {
    return m_view->page();
}

void ReportPreviewDialog::showPage(int index) {
    if (pageCount() == 0)
        return;
    m_view->setPage(std::clamp(index, 0, pageCount() - 1));
    // Pages may differ in size, so a fitting zoom has to be worked out anew for each; a percentage
    // stays.
    if (m_zoom->currentIndex() < 2)
        applyZoom();
    m_scroll->verticalScrollBar()->setValue(0);
    updateControls();
}

// Works through the box's change signal, so choosing the index already current does not refit.
void ReportPreviewDialog::setZoomItem(int index) {
    m_zoom->setCurrentIndex(index);
}
double ReportPreviewDialog::zoom() const {
    return m_view->zoom();
}

void ReportPreviewDialog::applyZoom() {
    const int item = m_zoom->currentIndex();
    if (item >= 2) {
        m_view->setZoom(kPercents[item - 2] / 100.0);
        return;
    }
    if (pageCount() == 0)
        return;
    const QSizeF mm = m_report->pages[static_cast<size_t>(currentPage())].size;
    // The area without scroll bars, whether they show now or not: the zoom
    // does not depend on the bars it makes appear or go.
    const QSize area = m_scroll->maximumViewportSize();
    const double k = m_view->dotsPerMm();
    // With 4 pixels per mm, an A4 page and an area of 864 by 600, byWidth is 840/840 = 1 and
    // byHeight 576/1188 = 0.48. At zoom 1 the page needs 1212 pixels of height, so fitting the
    // width allows for the bar: if it takes 16 pixels, the zoom becomes 824/840 = 0.98.
    const double byHeight = (area.height() - 2 * kGap) / (mm.height() * k);
    double byWidth = (area.width() - 2 * kGap) / (mm.width() * k);
    if (item == FitWidth && mm.height() * k * byWidth + 2 * kGap > area.height()) {
        // The page is taller than the area: the vertical bar takes its width.
        const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
        byWidth = (area.width() - bar - 2 * kGap) / (mm.width() * k);
    }
    m_view->setZoom(item == FitWidth ? byWidth : std::min(byWidth, byHeight));
}

void ReportPreviewDialog::updateControls() {
    const int page = currentPage();
    const int count = pageCount();
    // An empty report has page 0 and count 0, which disables all four buttons.
    m_first->setEnabled(page > 0);
    m_prior->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < count);
    m_last->setEnabled(page + 1 < count);
    // Otherwise setValue() would emit valueChanged and run showPage() again from within itself.
    const QSignalBlocker block(m_pageNumber);
    m_pageNumber->setValue(page + 1);
}

void ReportPreviewDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageDown)
        showPage(currentPage() + 1);
    else if (event->key() == Qt::Key_PageUp)
        showPage(currentPage() - 1);
    else if (event->key() == Qt::Key_Home && event->modifiers() & Qt::ControlModifier)
        showPage(0);
    else if (event->key() == Qt::Key_End && event->modifiers() & Qt::ControlModifier)
        showPage(pageCount() - 1);
    else if (event->key() == Qt::Key_P && event->modifiers() & Qt::ControlModifier)
        printReport();
    else
        QDialog::keyPressEvent(event);
}

// Refitting can show or hide a scroll bar, which resizes the viewport and leads back here.
// applyZoom() measures the area without bars, so the second pass finds the same zoom and the loop
// ends. The event is passed on, not consumed.
bool ReportPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // The page area gets its size only when the window is laid out, after
    // the window's own resize: the fitting zooms are applied then.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom->currentIndex() < 2)
        applyZoom();
    return QDialog::eventFilter(watched, event);
}

void ReportPreviewDialog::printReport() {
    if (!m_report)
        return;
    CommandGuard::run([this] { ReportPrinting::printWithDialog(*m_report, this, m_printerName); });
}

void ReportPreviewDialog::exportReport() {
    if (!m_report)
        return;
    QFileDialog dialog(this, QStringLiteral("Экспорт отчёта"), AppPaths::workFolder());
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("Документ RTF (*.rtf)"),
                           QStringLiteral("Текст (*.txt)"), QStringLiteral("Книга Excel (*.xlsx)")});
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QStringList kSuffixes = {QStringLiteral("pdf"), QStringLiteral("rtf"), QStringLiteral("txt"),
                                          QStringLiteral("xlsx")};
    // A known extension wins over the chosen filter. Otherwise one is appended, not substituted:
    // report.v2 with the RTF filter becomes report.v2.rtf.
    if (!kSuffixes.contains(suffix)) {
        // The extension of the chosen filter.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\*(\\.\\w+)")).match(dialog.selectedNameFilter());
        path += m.hasMatch() ? m.captured(1) : QStringLiteral(".pdf");
    }
    CommandGuard::run([&] { ReportExport::toFile(*m_report, path); });
}

namespace ReportPreview {

bool show(ReportEngine& engine, QWidget* parent) {
    if (!engine.prepare())
        return false;
    showPrepared(engine.prepared(), engine.printerName(), parent);
    return true;
}

// Returns only after the dialog closes; until then the dialog's shared pointer keeps the report
// alive.
void showPrepared(std::shared_ptr<const PreparedReport> report, const QString& printerName, QWidget* parent) {
    ReportPreviewDialog dialog(std::move(report), parent);
    dialog.setPrinterName(printerName);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    Modal::exec(&dialog);
}

} // namespace ReportPreview
