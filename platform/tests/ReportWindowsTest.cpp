/*
 * Drives the report preview, print and designer windows as a user would and checks what they leave
 * behind: exported files, the page texts of printed PDFs, saved templates. A test queues a handler
 * under a window's name before the call that opens that window; the handler works the widgets, and
 * the value it returns stands for the way the dialog was closed. The preview and print tests share
 * one three-page report from loadSheets, and printed pages are read back as text by sheetsOf. The
 * designer tests work on template files in the test's own directory.
 */
#include "platform/report/ReportDesignerUi.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreviewUi.h"
#include "platform/report/ReportPrintUi.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// VLM_TEST_DATA has to be a string literal, since it is joined to the slash at compile time.
QString data(const char* name) {
    return QStringLiteral(VLM_TEST_DATA "/") + QString::fromUtf8(name);
}

// Three pages: "Лист 1", "Лист 2", "Лист 3".
void loadSheets(ReportEngine& engine) {
    // The page break after each row of the band turns three rows into three pages, so a page's
    // text tells which page it is.
    engine.loadFromXml(R"(<report fontName="DejaVu Sans">
      <page size="A5">
        <band type="masterData" name="Sheet" dataset="Sheets" height="20" newPageAfter="true">
          <memo x="0" y="0" width="100" height="10">Лист [Sheets."N"]</memo>
        </band></page></report>)",
                       "sheets.frf");
    auto sheets = std::make_shared<ReportMemoryDataSource>(QStringList{"N"});
    for (int i = 1; i <= 3; ++i)
        sheets->addRow({i});
    // The name has to match the band's dataset attribute and the prefix in the memo's expression.
    engine.setDataSource("Sheets", sheets);
}

// The "Лист N" numbers of a PDF's pages in order; a missing pdftotext fails the test.
QStringList sheetsOf(const QString& pdf) {
    const QString tool = pdftotextPath();
    if (tool.isEmpty()) {
        // This failure does not stop the test: the caller goes on with an empty list. A fatal
        // assertion cannot be used in a function that returns a value.
        ADD_FAILURE()
            << "pdftotext is not installed: install poppler-utils (scripts/setup.sh does) to run this test";
        return {};
    }
    QProcess p;
    // The last argument sends the text to standard output, and the encoding has to match the
    // fromUtf8 below.
    p.start(tool, {"-enc", "UTF-8", pdf, "-"});
    p.waitForFinished(30000);
    QStringList out;
    // The tool ends each page with a form feed, so three pages split into three texts and an empty
    // tail, which is skipped.
    for (const QString& page : QString::fromUtf8(p.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts))
        out << page.trimmed();
    return out;
}

// Finds a widget at any depth by its object name. A missing one is reported by that name and null
// is returned.
template <class T> T* child(QDialog* d, const char* name) {
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST(GuiReportPreview, NavigatesZoomsAndExports) {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    ReportEngine engine;
    // The report is not prepared here: show() gets only the template and its data, and the handler
    // still expects three pages.
    loadSheets(engine);
    const QString xlsx = env.path("Звіт.xlsx");
    // Runs inside the show() call below, so the locals it captures by reference are still alive.
    modal.expect("ReportPreview", [&](QDialog* d) {
        auto* preview = qobject_cast<ReportPreviewDialog*>(d);
        EXPECT_EQ(preview->pageCount(), 3);
        EXPECT_EQ(preview->currentPage(), 0);
        EXPECT_FALSE(child<QToolButton>(d, "PriorPage")->isEnabled());
        child<QToolButton>(d, "NextPage")->click();
        EXPECT_EQ(preview->currentPage(), 1);
        child<QToolButton>(d, "LastPage")->click();
        EXPECT_EQ(preview->currentPage(), 2);
        EXPECT_FALSE(child<QToolButton>(d, "NextPage")->isEnabled());
        // The box counts pages from 1 and currentPage() from 0, so 2 in the box is page index 1.
        child<QSpinBox>(d, "PageNumber")->setValue(2);
        EXPECT_EQ(preview->currentPage(), 1);
        child<QComboBox>(d, "Zoom")->setCurrentText("150%");
        EXPECT_DOUBLE_EQ(preview->zoom(), 1.5);

        // Every export is offered; the chosen filter gives the extension.
        for (const char* filter : {"Книга Excel (*.xlsx)", "Документ RTF (*.rtf)"}) {
            // Queued from within the running preview handler and before the click, because click()
            // returns only after the export dialog has been dealt with. That also keeps the
            // captured filter valid.
            modal.expect("ExportDialog", [&](QDialog* e) {
                auto* files = qobject_cast<QFileDialog*>(e);
                EXPECT_EQ(files->nameFilters(), QStringList({"Документ PDF (*.pdf)", "Документ RTF (*.rtf)",
                                                             "Текст (*.txt)", "Книга Excel (*.xlsx)"}));
                files->selectNameFilter(filter);
                // The name is given without a suffix: the first round has to produce Звіт.xlsx and
                // the second Звіт.rtf, the two files opened at the end.
                files->selectFile(env.path("Звіт"));
                return int(QDialog::Accepted);
            });
            child<QToolButton>(d, "Export")->click();
        }
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(ReportPreview::show(engine));
    // The checks inside a handler count only if it ran; nothing pending means the preview and both
    // export dialogs did open.
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(modal.unexpected().isEmpty());
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An xlsx file is a zip archive, which starts with these two letters.
    EXPECT_TRUE(f.readAll().startsWith("PK"));
    QFile rtf(env.path("Звіт.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().startsWith("{\\rtf1"));
}

// "По ширине" shows the page across the page area, at the first show of a
// maximised window, when chosen again and when the window is resized.
TEST(GuiReportPreview, FitToWidthFillsTheWindowsWidth) {
    ReportEngine engine;
    loadSheets(engine);
    // The dialog is built on the prepared pages, so preparing has to succeed first.
    ASSERT_TRUE(engine.prepare());
    ReportPreviewDialog dialog(engine.prepared());
    // Set before show(), so that the first layout is already that of a maximised window.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.show();
    QApplication::processEvents();
    auto* scroll = dialog.findChild<QScrollArea*>("PageScroll");
    auto* page = dialog.findChild<QWidget*>("PageView");
    auto* zoom = dialog.findChild<QComboBox*>("Zoom");
    ASSERT_TRUE(scroll && page && zoom);
    auto fills = [&](const char* when) {
        // Lets the pending resize and layout events take effect before anything is measured.
        QApplication::processEvents();
        SCOPED_TRACE(when);
        EXPECT_EQ(zoom->currentText(), "По ширине");
        // Rules out a viewport so narrow that matching its width would prove little.
        EXPECT_GT(scroll->viewport()->width(), 200);
        EXPECT_NEAR(page->width(), scroll->viewport()->width(), 3);
        // Taller than wide: the rest is reached by scrolling down.
        EXPECT_GT(page->height(), scroll->viewport()->height());
    };
    fills("first show");
    // Another choice has to come between: setting a combo box to the text it already shows signals
    // no change.
    zoom->setCurrentText("Целая страница");
    QApplication::processEvents();
    EXPECT_LE(page->height(), scroll->viewport()->height() + 3);
    zoom->setCurrentText("По ширине");
    fills("chosen again");
    // The window leaves the maximised state first so that the new size can apply. The zoom has to
    // follow the width without being chosen again.
    dialog.setWindowState(Qt::WindowNoState);
    dialog.resize(500, 400);
    fills("resized");
    dialog.close();
}

TEST(RenderReportPrint, CopiesAreCollatedOrGroupedByPage) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    TestEnv env;
    ReportEngine engine;
    loadSheets(engine);
    engine.prepare();
    const struct {
        bool collate;
        QStringList pages;
    } cases[] = {{true, {"Лист 1", "Лист 2", "Лист 3", "Лист 1", "Лист 2", "Лист 3"}},
                 {false, {"Лист 1", "Лист 1", "Лист 2", "Лист 2", "Лист 3", "Лист 3"}}};
    for (const auto& c : cases) {
        // One file per case, so the second cannot be judged by the output of the first.
        const QString pdf = env.path(c.collate ? "collated.pdf" : "grouped.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Two copies of three pages make six pages in either case; only their order differs. The
        // copies and the order are passed as arguments and not set on the printer.
        ReportPrinting::print(*engine.prepared(), printer, 2, c.collate);
        EXPECT_EQ(sheetsOf(pdf), c.pages);
    }
}

TEST(GuiReportPrint, DialogPrintsTheChosenRangeAndCopies) {
    TestEnv env;
    ScriptedModalRunner modal;
    ReportEngine engine;
    loadSheets(engine);
    engine.prepare();
    const QString pdf = env.path("range.pdf");
    modal.expect("PrintDialog", [&](QDialog* d) {
        // The choices are made on the dialog's own printer, and printing has to take them from
        // there once the dialog is accepted.
        QPrinter* printer = qobject_cast<QPrintDialog*>(d)->printer();
        EXPECT_EQ(printer->copyCount(), 1); // the template's copies
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setCopyCount(2);
        printer->setPrintRange(QPrinter::PageRange);
        // Pages count from 1 here: pages 2 to 3, two copies, not collated, come out as 2, 2, 3, 3.
        printer->setFromTo(2, 3);
        printer->setCollateCopies(false);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(ReportPrinting::printWithDialog(*engine.prepared()));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(sheetsOf(pdf), (QStringList{"Лист 2", "Лист 2", "Лист 3", "Лист 3"}));

    // A cancelled dialog is reported as false.
    modal.expect("PrintDialog", [](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_FALSE(ReportPrinting::printWithDialog(*engine.prepared()));

    // Choosing the printer for a batch: the name the dialog leaves on its printer.
    QString chosen = "прежний";
    modal.expect("PrintDialog", [](QDialog* d) {
        qobject_cast<QPrintDialog*>(d)->printer()->setPrinterName(QString());
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(ReportPrinting::choosePrinter(chosen));
    EXPECT_EQ(chosen, QString());
    modal.expect("PrintDialog", [](QDialog*) { return int(QDialog::Rejected); });
    chosen = "прежний";
    EXPECT_FALSE(ReportPrinting::choosePrinter(chosen));
    // Cancelling keeps the earlier choice.
    EXPECT_EQ(chosen, "прежний");

    try {
        ReportPrinting::printTo(*engine.prepared(), "Нет такого принтера", 1, true);
        // Reached only if the unknown printer name raised no error.
        ADD_FAILURE();
    } catch (const VlmError& e) {
        EXPECT_EQ(e.message(), "Принтер \"Нет такого принтера\" не найден");
    }
}

TEST(GuiReportDesigner, EditsTheTemplateWithALivePreviewAndSavesIt) {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    // QFile::copy does not create directories, so the folder has to exist first.
    QDir().mkpath(env.path("Reports"));
    const QString path = env.path("Reports/Порядок.frf");
    // The designer saves over its file, so it works on a copy and the test data stay as they are.
    ASSERT_TRUE(QFile::copy(data("bands.frf"), path));
    ReportEngine engine;
    engine.loadFromFile(path);
    engine.setVariable("Caption", "перевірка");
    // Both data sources have columns but no rows.
    engine.setDataSource("Items",
                         std::make_shared<ReportMemoryDataSource>(QStringList{"Id", "Name", "Amount"}));
    engine.setDataSource("Parts", std::make_shared<ReportMemoryDataSource>(QStringList{"Part"}));

    modal.expect("ReportDesigner", [&](QDialog* d) {
        auto* designer = qobject_cast<ReportDesignerDialog*>(d);
        // The preview is already there when the window opens, before any call to refreshPreview().
        EXPECT_EQ(designer->status(), "Страниц: 1");
        EXPECT_EQ(designer->preview()->pages[0].items[0].text, "Заголовок перевірка");
        // The variables and function groups are listed for the author.
        auto* list = child<QTreeWidget>(d, "FunctionList");
        EXPECT_FALSE(list->findItems("Переменные", Qt::MatchExactly).isEmpty());
        EXPECT_FALSE(list->findItems("Встроенные", Qt::MatchExactly).isEmpty());

        designer->setText(designer->text().replace("Шапка", "Нова шапка"));
        EXPECT_TRUE(designer->refreshPreview());
        EXPECT_EQ(designer->preview()->pages[0].items[1].text, "Нова шапка");

        const QString good = designer->text();
        // A second element after the root makes the text malformed XML. The refresh has to return
        // false and put the error, with the template's file name, in the status.
        designer->setText(good + "<oops/>");
        EXPECT_FALSE(designer->refreshPreview());
        EXPECT_TRUE(designer->status().startsWith("Ошибка в шаблоне \"Порядок.frf\""))
            << designer->status().toStdString();

        // The valid text goes back in before saving.
        designer->setText(good);
        EXPECT_TRUE(designer->save());
        d->reject(); // nothing unsaved: closes without a question
        return int(QDialog::Rejected);
    });
    // True although the handler returned Rejected: the result tells whether the template was
    // saved, not how the window was closed.
    EXPECT_TRUE(ReportDesigner::design(engine));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains("Нова шапка"));
    // The engine is not loaded again from the file, so this shows that it took over the saved
    // text.
    ASSERT_TRUE(engine.prepare());
    EXPECT_EQ(engine.prepared()->pages[0].items[1].text, "Нова шапка");
    EXPECT_TRUE(prompt.unexpected().isEmpty());
}

TEST(GuiReportDesigner, NewTemplateAsksForItsNameAndUnsavedChangesAreQuestioned) {
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    QDir().mkpath(env.path("Reports"));
    ReportEngine engine;
    // Leaves the engine without a template, so the designer starts from the text for a new one.
    engine.clear();
    modal.expect("ReportDesigner", [&](QDialog* d) {
        auto* designer = qobject_cast<ReportDesignerDialog*>(d);
        EXPECT_EQ(designer->text(), ReportTemplate::newTemplateXml());
        EXPECT_EQ(designer->status(), "Страниц: 1");
        // Has to be queued before save(), which asks for a file because the template has none yet.
        modal.expect("SaveTemplateDialog", [&](QDialog* s) {
            // Given without a suffix; the file has to end up as Новий.frf, and the engine takes
            // that name.
            qobject_cast<QFileDialog*>(s)->selectFile(env.path("Reports/Новий"));
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(designer->save());
        EXPECT_FALSE(designer->isModified());
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(ReportDesigner::design(engine));
    EXPECT_EQ(engine.fileName(), env.path("Reports/Новий.frf"));
    EXPECT_TRUE(QFile::exists(env.path("Reports/Новий.frf")));

    // A typed change is questioned on closing; "No" leaves the file as it was.
    modal.expect("ReportDesigner", [&](QDialog* d) {
        auto* text = child<QPlainTextEdit>(d, "TemplateText");
        // Typed into the editor widget itself, so the change has to be noticed from there.
        text->insertPlainText("<!-- правка -->");
        // The answer has to be ready before reject(), which is what brings up the question.
        prompt.expect("Сохранить изменения в шаблоне?", MbNo);
        d->reject();
        return int(QDialog::Rejected);
    });
    // Nothing was saved this time, so the result is false.
    EXPECT_FALSE(ReportDesigner::design(engine));
    // Shows that the question was really asked.
    EXPECT_EQ(prompt.pending(), 0);
    QFile f(env.path("Reports/Новий.frf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(f.readAll()).contains("правка"));
}

} // namespace
