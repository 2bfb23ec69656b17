// The rich parcel's state act and lease contracts read back page by page: a
// heading that falls at the end of a page goes on with the table it heads,
// never left alone with the table's header below it.
#include "drawing/print/tests/RichPrint.h"
#include "testsupport/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {
// The number of the first page with a line starting with `text`; 0 when none.
int pageStarting(const QStringList& pages, const QString& text) {
    for (int p = 0; p < pages.size(); ++p)
        for (const QString& line : pages[p].split(QLatin1Char('|')))
            if (line.startsWith(text))
                return p + 1;
    return 0;
}
} // namespace

VLM_BOTH_BACKENDS(GuiRichParcelPrint, HeadingsGoOnWithTheFirstRowOfTheirTable, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RichPrint p(kind, pdftotext);
    p.fieldRow();
    p.startEditor(p.rich.Holder1);
    ScriptedPrompt prompt;
    const QString holders = u("Власники (користувачі) земельної ділянки");
    const QString boundary = u("Опис меж земельної ділянки");
    const QString firstNeighbour = RichParcel::Letters().at(0) + u(" ") + RichParcel::Neighbours().at(0);
    const struct {
        const char* item;
        const char* file;
        QString heading, firstRow;
    } cases[] = {
        {"N313", "Госакт на право собственности А3.frf", holders, u("1 ") + RichParcel::Owner1},
        {"N54", "Договор аренды сельхоз земель 01.frf", boundary, firstNeighbour},
        {"N25", "Договор аренды сельхоз земель 02.frf", boundary, firstNeighbour},
        {"N211", "Договор аренды сельхоз земель 03.frf", boundary, firstNeighbour},
        {"N24", "Договор аренды сельхоз земель 04.frf", boundary, firstNeighbour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        p.run(c.item);
        EXPECT_EQ(p.file, u(c.file));
        const QStringList pages = pdfPages(pdftotext, p.pdf);
        // At these lengths the heading falls at the end of a page.
        ASSERT_GE(pages.size(), 2) << pages.join(u("\n=====\n")).toStdString();
        const int heading = pageStarting(pages, c.heading);
        EXPECT_GT(heading, 1);
        EXPECT_EQ(heading, pageStarting(pages, c.firstRow)) << pages.join(u("\n=====\n")).toStdString();
        // Printed once: nothing of it stays behind on the page before.
        EXPECT_FALSE(pages.value(heading - 2).contains(c.heading));
    }
    EXPECT_EQ(prompt.pending(), 0);
}
