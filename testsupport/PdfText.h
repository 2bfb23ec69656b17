#pragma once
// Tests that read the text of a PDF use pdftotext of poppler-utils, which
// scripts/setup.sh installs. Without the tool such a test fails and says so:
// it never passes unseen.
#include <QRectF>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class ReportEngine;

// The tool's path; empty when it is not installed.
QString pdftotextPath();

// The PDF's pages as pdftotext -layout reads them, each as its non-empty
// lines, simplified, joined by "|"; blank pages are left out.
QStringList pdfPages(const QString& pdftotext, const QString& pdf);

// A report as printed: its template's file name and the text of its pages
// as pdfPages reads them, joined by spaces.
struct PrintedReport {
    QString File;
    QString Text;
};
// Prepares the engine's report and exports it to `pdf` for reading back; a
// report that does not prepare fails the current test.
PrintedReport printedReport(ReportEngine& engine, const QString& pdftotext, const QString& pdf);

// Shows the engine's report in the preview window and exports it there, as a
// user would, through the export dialog to `pdf`; the PDF's pages as pdfPages
// reads them (none when nothing was written).
QStringList pdfThroughPreview(ReportEngine& engine, const QString& pdftotext, const QString& pdf);

// The dark pixels of a PDF's first page rendered by pdftoppm (of the same
// poppler-utils) at 30 dpi, and the rectangle holding them in millimetres
// from the page's top left; empty when nothing was drawn.
struct PdfInk {
    int Pixels = 0;
    QRectF Millimetres;
    QSizeF Page; // the page in millimetres
};
PdfInk pdfInk(const QString& pdf);

// Fails the current test unless pdftotext is installed; `path` gets its path.
#define VLM_REQUIRE_PDFTOTEXT(path)                                                                          \
    [[maybe_unused]] const QString path = pdftotextPath();                                                   \
    ASSERT_FALSE(path.isEmpty()) << "pdftotext is not installed: install poppler-utils (scripts/setup.sh "   \
                                    "does) to run this test"
