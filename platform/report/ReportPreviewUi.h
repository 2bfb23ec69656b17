#pragma once
#include "platform/report/ReportPrepared.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class ReportEngine;

// One page of a prepared report on the screen, at a zoom.
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget* parent = nullptr);
    void setReport(std::shared_ptr<const PreparedReport> report);
    void setPage(int index);
    int page() const { return m_page; }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Screen pixels per millimetre at zoom 1.
    double dotsPerMm() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const PreparedReport> m_report;
    int m_page = 0;
    double m_zoom = 1;
};

// The modal preview: page navigation, zoom, print and export.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreviewDialog(std::shared_ptr<const PreparedReport> report, QWidget* parent = nullptr);

    // The printer the print dialog starts with.
    void setPrinterName(const QString& name) { m_printerName = name; }
    int pageCount() const;
    int currentPage() const; // 0-based
    void showPage(int index);
    // Zoom items: "Целая страница", "По ширине", then percentages.
    void setZoomItem(int index);
    double zoom() const;

    void printReport();
    void exportReport();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The fitting zooms follow the page area's size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyZoom();
    void updateControls();

    std::shared_ptr<const PreparedReport> m_report;
    QString m_printerName;
    ReportPageView* m_view;
    QScrollArea* m_scroll;
    QSpinBox* m_pageNumber;
    QLabel* m_pageCount;
    QComboBox* m_zoom;
    QToolButton *m_first, *m_prior, *m_next, *m_last;
};

namespace ReportPreview {
// Prepares the engine's template and shows it in the modal preview (the
// engine's "show report"). False when there was nothing to show.
bool show(ReportEngine& engine, QWidget* parent = nullptr);
void showPrepared(std::shared_ptr<const PreparedReport> report, const QString& printerName = QString(),
                  QWidget* parent = nullptr);
} // namespace ReportPreview
