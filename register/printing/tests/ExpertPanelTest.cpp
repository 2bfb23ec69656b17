// The findings panel of the register window: the check from the menu, the
// counters, the splitter, the copy and the print.
#include "platform/dataset/Dataset.h"
#include "register/main/FMain.h"
#include "register/printing/FExpertPanel.h"
#include "register/printing/tests/CompletenessFixture.h"
#include "shell/StartData.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace CompletenessFixture;

namespace {
// Drives the findings panel inside a real register window and reads back its labels, list,
// clipboard and printed pages. Each test seeds and alters rows, starts the database and only then
// builds Window, which hosts TMain in an MDI area and looks up its panel. The menu commands run
// the check on the current parcel. For printing, a scripted answer to the dialog sends the output
// to a temporary PDF, and runTool turns that file, or the copied RTF, into text that can be
// compared.
struct Window {
    QMdiArea area;
    TMain* main = nullptr;
    TExpertPanel* expert = nullptr;
    Window() {
        main = new TMain;
        // The sub-window made here belongs to the area and takes main as its widget, so destroying
        // the area deletes main too; tests must not delete it themselves.
        QMdiSubWindow* sub = area.addSubWindow(main);
        area.resize(1200, 800);
        area.show();
        sub->showMaximized();
        area.setActiveSubWindow(sub);
        // Lets the pending show, resize and activation events run, so that the tests start from a
        // window that is already laid out.
        QCoreApplication::processEvents();
        expert = main->findChild<TExpertPanel*>();
    }
    QString count(const char* name) const {
        return main->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // isHidden tells whether the panel itself was hidden, whatever the state of its parents, so
    // the answer does not depend on the window being visible on screen.
    bool panelShown() const { return !main->PanelExpert->isHidden(); }
    // Handle 1 is the one between the first and second widgets; QSplitter keeps handle 0 hidden,
    // so testing that one would tell nothing.
    bool splitterShown() const { return !expert->SplitterExpert->handle(1)->isHidden(); }
};

QString runTool(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel gives the tool its end of input; a filter that reads standard input to
    // the end would otherwise wait until the 30 second limit.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // Only standard output is returned. A program that does not start gives an empty string, which
    // then fails the caller's comparison.
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The body of unrtf's HTML as lines of plain text.
QStringList fromHtml(QString html) {
    html = html.mid(html.indexOf(QLatin1String("<body")));
    // Line breaks have to become newlines before the next step strips the tags, or neighbouring
    // lines would run together.
    html.replace(QRegularExpression(QStringLiteral("<br\\s*/?>")), QStringLiteral("\n"));
    // Tags go before entities are decoded, so a "<" that was written as "&lt;" in the text is not
    // taken for the start of a tag.
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    QString text;
    const QRegularExpression entity(QStringLiteral("&(#\\d+|amp|lt|gt|quot);"));
    int at = 0;
    // One pass over the entities, with at marking the end of the last one copied. Decoded text is
    // not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch e = it.next();
        text += html.mid(at, e.capturedStart() - at);
        const QString name = e.captured(1);
        // A numeric entity holds a decimal code: "&#1059;" is captured as "#1059" and gives the
        // letter "У".
        if (name.startsWith(QLatin1Char('#')))
            text += QChar(name.mid(1).toInt());
        else
            text += name == QLatin1String("amp")  ? QStringLiteral("&")
                    : name == QLatin1String("lt") ? QStringLiteral("<")
                    : name == QLatin1String("gt") ? QStringLiteral(">")
                                                  : QStringLiteral("\"");
        at = e.capturedEnd();
    }
    // The text after the last entity, or the whole text when there was none.
    text += html.mid(at);
    QStringList lines;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    return lines;
}

struct Pdf {
    QTemporaryDir dir;
    // Built from dir, so dir must stay declared first. The folder and the PDF in it disappear
    // together with this object.
    QString file = dir.filePath(QStringLiteral("findings.pdf"));
    // The print dialog answers with a PDF file.
    void expect(ScriptedModalRunner& modal) {
        // The handler runs later, when the dialog opens, and uses this object, so the Pdf must
        // still exist when the print command is triggered.
        modal.expect(QStringLiteral("PrintDialog1"), [this](QDialog* d) {
            QPrinter* printer = qobject_cast<QPrintDialog*>(d)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            return int(QDialog::Accepted);
        });
    }
    // The "-" sends the text to standard output, where runTool reads it; "-layout" keeps the
    // column gaps that the check of the three counts looks for.
    QString text(const QString& tool) const { return runTool(tool, {QStringLiteral("-layout"), file, "-"}); }
};
} // namespace

// The steps share one window and build on each other: the copy, the close button and the print all
// work on the findings left by the latest run, so their order matters.
TEST(GuiExpertPanel, ChecksCountsCopiesAndPrints) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RegisterDb db(DbKind::SQLite);
    const Seeded complete = Seed(db, 0);
    const Seeded faulty = Seed(db, 1);
    // Two errors and a remark in mode 1; the registrar adds S8.
    set(db, "Object", "Coord_System", QVariant(), "ID_Object", faulty.parcel);
    set(db, "People", "Family", QStringLiteral("Іван"), "ID_People", faulty.people);
    set(db, "UserRec", "ID_TypePerson", QVariant(), "ID_User", faulty.holder);
    set(db, "GosAkt", "Reg_Number", QVariant(), "ID_Gosakt", faulty.act);
    db.start();
    ReadUsesAgain(db);
    StartData().VersionText = QStringLiteral("6.0.3.5");
    StartData().EditionText = QStringLiteral("QZ");
    Window w;
    ASSERT_NE(w.expert, nullptr);
    TMain& m = *w.main;
    EXPECT_FALSE(w.panelShown());
    EXPECT_FALSE(w.splitterShown());
    EXPECT_EQ(m.Item("N85")->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(m.Item("N86")->shortcut(), QKeySequence(Qt::Key_F8));

    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", complete.parcel));
    // N86 runs the check in mode 2 and N85 in mode 1. A run without findings sets the counters to
    // zero and leaves the panel hidden.
    m.Item("N86")->trigger();
    EXPECT_EQ(w.expert->ListBoxExpert->count(), 0);
    EXPECT_EQ(w.count("LabelCountErr"), "0");
    EXPECT_EQ(w.count("LabelCountWar"), "0");
    EXPECT_EQ(w.count("LabelCountExpert"), "0");
    EXPECT_FALSE(w.panelShown());
    EXPECT_FALSE(w.splitterShown());

    // Copying an empty list gives the head alone.
    w.expert->Clipboard1Click();
    QStringList copied = QApplication::clipboard()->mimeData()->text().split(QStringLiteral("\r\n"));
    // The head is eight lines: title, version, date and time, address, holder and three counts.
    ASSERT_EQ(copied.size(), 8);
    EXPECT_EQ(copied[0], "Список ошибок и замечаний");
    EXPECT_EQ(copied[1], "Velmora v.6.0.3.5 QZ");
    EXPECT_TRUE(
        QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$").match(copied[2]).hasMatch())
        << copied[2].toStdString();
    EXPECT_EQ(copied.mid(3),
              QStringList({kParcelAddress, "Іваненко Іван 0", "Ошибок 0", "Замечаний 0", "Всего 0"}));

    ASSERT_TRUE(db.dm().QbObject->locate("ID_Object", faulty.parcel));
    m.Item("N86")->trigger();
    EXPECT_EQ(w.expert->Lines(),
              QStringList({"! [Участок] Выберите систему координат",
                           "?[Владелец] Проверьте правильность заполнения "
                           "ячейки \"Владелец (кто ?)\"",
                           "! [Владелец] Не указан вид землепользователя по форме 6Зем",
                           "! [Госакт] Не заполнено значение \"Зарегистрировано в книге записей - номер\""}));
    EXPECT_EQ(w.count("LabelCountExpert"), "4");
    // Mode 1 after mode 2: only the last run's lines.
    m.Item("N85")->trigger();
    // Kept for the copy and print checks further down, which compare against these three lines.
    const QStringList lines = w.expert->Lines();
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(w.count("LabelCountErr"), "2");
    EXPECT_EQ(w.count("LabelCountWar"), "1");
    EXPECT_EQ(w.count("LabelCountExpert"), "3");
    EXPECT_TRUE(w.panelShown());
    EXPECT_TRUE(w.splitterShown());

    // Copy: plain text and an RTF that another reader reads back alike.
    w.expert->Clipboard1Click();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    copied = data->text().split(QStringLiteral("\r\n"));
    // Eight head lines plus three findings. The findings start at index 8 and are numbered from 1,
    // so copied[8] is "1 " followed by the first finding.
    ASSERT_EQ(copied.size(), 11);
    EXPECT_EQ(copied.mid(3, 5),
              QStringList({kParcelAddress, "Іваненко Іван 1", "Ошибок 2", "Замечаний 1", "Всего 3"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copied[8 + i], QString::number(i + 1) + " " + lines[i]);
    ASSERT_TRUE(data->hasFormat("text/rtf"));
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    ASSERT_FALSE(unrtf.isEmpty()) << "unrtf is not installed: scripts/setup.sh installs it";
    const QStringList fromRtf = fromHtml(
        runTool(unrtf, {QStringLiteral("--html"), QStringLiteral("--nopict")}, data->data("text/rtf")));
    QStringList trimmed;
    // fromHtml returns trimmed lines, so the clipboard text has to be trimmed the same way before
    // the two are compared.
    for (const QString& l : copied)
        trimmed << l.trimmed();
    EXPECT_EQ(fromRtf.join(QLatin1Char('\n')).toStdString(), trimmed.join(QLatin1Char('\n')).toStdString());

    // The close button hides the panel and keeps the list.
    w.expert->SpeedButton18->click();
    EXPECT_FALSE(w.panelShown());
    EXPECT_EQ(w.expert->ListBoxExpert->count(), 3);
    m.Item("N85")->trigger();
    EXPECT_TRUE(w.panelShown());

    // The splitter dragged below its minimum keeps the panel 20 high.
    QCoreApplication::processEvents();
    int size = 5;
    bool accept = true;
    QSplitter* splitter = w.expert->SplitterExpert;
    // setSizes moves the widgets without emitting splitterMoved, so the handler is called by hand
    // on the next line with the same height of 5.
    splitter->setSizes({splitter->height() - 5, 5});
    w.expert->SplitterExpertCanResize(size, accept);
    // The corrected sizes must have reached the panel before its height is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(m.PanelExpert->height(), 20);

    // Print: cancel prints nothing; then a PDF with the head and the lines.
    {
        ScriptedModalRunner modal;
        Pdf pdf;
        // The rejected dialog comes first, while the file does not exist yet, so its absence shows
        // that nothing was printed.
        modal.expect(QStringLiteral("PrintDialog1"), [](QDialog*) { return int(QDialog::Rejected); });
        m.Item("N288")->trigger();
        EXPECT_FALSE(QFile::exists(pdf.file));
        pdf.expect(modal);
        m.Item("N288")->trigger();
        const QString text = pdf.text(pdftotext);
        EXPECT_TRUE(text.contains("Список ошибок и замечаний")) << text.toStdString();
        EXPECT_TRUE(text.contains("Velmora v.6.0.3.5 QZ"));
        EXPECT_TRUE(
            QRegularExpression("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d").match(text).hasMatch());
        EXPECT_TRUE(text.contains(kParcelAddress));
        EXPECT_TRUE(text.contains("Іваненко Іван 1"));
        // The layout keeps the gaps between the three counts.
        EXPECT_TRUE(QRegularExpression("Ошибок 2 {3,}Замечаний 1 {3,}Всего 3").match(text).hasMatch())
            << text.toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(text.contains(QString::number(i + 1) + " " + lines[i])) << i;
        // pdftotext ends each page with a form feed, so one form feed means one page.
        EXPECT_EQ(text.count(QLatin1Char('\f')), 1);
    }
}

TEST(GuiExpertPanel, LongListGoesOnToASecondPage) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RegisterDb db(DbKind::SQLite);
    const Seeded s = Seed(db, 0);
    // 150 natural persons not found give 150 lines.
    for (int i = 0; i < 149; ++i)
        db.m.run("Insert Into UserRec (ID_Object, ID_Type, DateFirst, ID_TypeOwner, ID_People, ID_Decision, "
                 "ID_TypePerson, ID_Uses) Values (?, 1, ?, 1, 999999, ?, 1, ?)",
                 {s.parcel, day(), s.decision, s.uses});
    set(db, "UserRec", "ID_People", 999999, "ID_User", s.holder);
    db.start();
    ReadUsesAgain(db);
    Window w;
    // No locate is needed: the only parcel in this database is the current one.
    w.main->Item("N85")->trigger();
    const QStringList lines = w.expert->Lines();
    // The 149 added rows and the seeded holder each give a line. The test asks for at least that
    // many, so a further finding would not break it.
    ASSERT_GE(lines.size(), 150);
    ScriptedModalRunner modal;
    Pdf pdf;
    pdf.expect(modal);
    w.main->Item("N288")->trigger();
    // The form feed after the last page would leave an empty piece at the end; skipping it makes
    // pages.last() the last printed page.
    const QStringList pages = pdf.text(pdftotext).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_FALSE(pages[0].contains(QString::number(lines.size()) + " " + lines.last()));
    // The number is the finding's place in the whole list, so numbering runs on across pages
    // instead of starting again on each one.
    EXPECT_TRUE(pages.last().contains(QString::number(lines.size()) + " " + lines.last()));
    EXPECT_TRUE(pages[0].contains("1 " + lines.first()));
}

TEST(GuiExpertPanel, FailingDatasetStillClosesCursorsAndShowsWhatWasFound) {
    RegisterDb db(DbKind::SQLite);
    const Seeded s = Seed(db, 0);
    set(db, "Object", "Coord_System", QVariant(), "ID_Object", s.parcel);
    db.start();
    ReadUsesAgain(db);
    Window w;
    // The registration cards can no longer be read.
    db.dm().QbRegCard->close();
    // With the table gone the check throws part-way, after the coordinate system finding has
    // already been added to the list.
    db.m.run("Drop Table RegCard");
    // Opened by hand so that there is a cursor to close even if the check fails before it reaches
    // the contours; the test would otherwise pass without any closing.
    db.dm().TsPolygon->open();
    // Called directly rather than through the menu, so that the exception reaches this statement.
    // The lines, counters and panel must be up to date although it was thrown.
    EXPECT_THROW(w.expert->ExpertControl(1), std::exception);
    EXPECT_EQ(w.expert->Lines(), QStringList({"! [Участок] Выберите систему координат"}));
    EXPECT_EQ(w.count("LabelCountErr"), "1");
    EXPECT_EQ(w.count("LabelCountExpert"), "1");
    EXPECT_TRUE(w.panelShown());
    EXPECT_FALSE(db.dm().TsPolygon->isActive());
    EXPECT_FALSE(db.dm().TsPoint->isActive());
}

// The findings name the parcel they were found for; another parcel made
// current clears them and hides the panel, the same parcel keeps them.
TEST(GuiExpertPanel, FindingsBelongToTheirParcel) {
    RegisterDb db(DbKind::SQLite);
    const Seeded complete = Seed(db, 0);
    const Seeded faulty = Seed(db, 1);
    set(db, "Object", "Coord_System", QVariant(), "ID_Object", faulty.parcel);
    db.start();
    ReadUsesAgain(db);
    Window w;
    ASSERT_NE(w.expert, nullptr);
    Dataset& parcels = *db.dm().QbObject;
    auto* named = w.main->findChild<QLabel*>("LabelExpertParcel");
    ASSERT_NE(named, nullptr);

    ASSERT_TRUE(parcels.locate("ID_Object", faulty.parcel));
    w.main->Item("N85")->trigger();
    ASSERT_TRUE(w.panelShown());
    // Read from the current row and kept, because the label is compared with it again after the
    // parcel has been left and found once more.
    const QString ikn = parcels.fieldByName("IKN").AsString();
    EXPECT_EQ(named->text(), "Участок " + ikn + ", " + QString::fromUtf8(kParcelAddress));
    // Moving back onto the same parcel (a refresh, say) keeps the findings.
    parcels.refresh();
    ASSERT_TRUE(parcels.locate("ID_Object", faulty.parcel));
    EXPECT_TRUE(w.panelShown());
    EXPECT_FALSE(w.expert->Lines().isEmpty());

    // Moving to another row is enough to clear everything; no command is triggered between this
    // and the checks below.
    ASSERT_TRUE(parcels.locate("ID_Object", complete.parcel));
    EXPECT_FALSE(w.panelShown());
    EXPECT_FALSE(w.splitterShown());
    EXPECT_TRUE(w.expert->Lines().isEmpty());
    EXPECT_TRUE(named->text().isEmpty());
    EXPECT_EQ(w.count("LabelCountExpert"), "0");
    // Back on the faulty parcel the old findings do not come back unasked.
    ASSERT_TRUE(parcels.locate("ID_Object", faulty.parcel));
    EXPECT_FALSE(w.panelShown());
    w.main->Item("N85")->trigger();
    EXPECT_TRUE(w.panelShown());
    EXPECT_EQ(named->text(), "Участок " + ikn + ", " + QString::fromUtf8(kParcelAddress));
}
