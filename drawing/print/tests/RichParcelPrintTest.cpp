// The drawing editor's documents printed for one rich parcel from a fresh
// working folder (no "reports" folder yet) with the merge base connected and
// one row in its field list, read back from the PDF: each says what the
// register holds.
#include "drawing/print/tests/RichPrint.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFileInfo>
#include <QRectF>
#include <gtest/gtest.h>

VLM_BOTH_BACKENDS(GuiRichParcelPrint, LeaseContractsPrintTheLeaseCard, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RichPrint p(kind, pdftotext);
    p.fieldRow();
    p.startEditor(p.rich.Holder1);
    ScriptedPrompt prompt;
    const QStringList card = {
        u("12345,67 грн (Дванадцять тисяч триста сорок п`ять гривень 67 копійок) на рік"),
        u("у натуральній формі"),
        u("на рік: ") + RichParcel::YearPay,
        u("строки: ") + RichParcel::PayTerm,
        u("знаходяться: ") + RichParcel::Houses,
        u("що передаються: ") + RichParcel::Lands,
        u("Вміст гумусу: ") + RichParcel::Humus,
        u("згоди орендодавця: передбачена"),
        u("згодою орендодавця: не передбачена"),
        u("обмеження (обтяження): ") + RichParcel::LeaseRestrictions,
        u("Орендодавець має право: ") + RichParcel::LessorRight,
        u("Орендодавець зобов'язаний: ") + RichParcel::LessorDuty,
        u("Орендодавець, передаючи земельну ділянку, зобов'язується: ") + RichParcel::LessorHandOver,
        u("Орендар має право: ") + RichParcel::LesseeRight,
        u("Орендар зобов'язаний: ") + RichParcel::LesseeDuty,
        u("Орендар, приймаючи земельну ділянку, зобов'язується: ") + RichParcel::LesseeTakeOver,
        u("не пізніше ніж ") + RichParcel::Notice,
        u("цього договору: ") + RichParcel::Liability +
            u("; сума матеріальної відповідальності 2500,00 грн (Дві тисячі п`ятсот гривень 00 копійок)"),
    };
    // The temporary-use form names its parties as land owner and land user.
    QStringList temporary = card;
    for (QString& s : temporary)
        s.replace(u("Орендодавець"), u("Землевласник"))
            .replace(u("Орендар"), u("Землекористувач"))
            .replace(u("орендодавця"), u("землевласника"));
    const struct {
        const char* item;
        const char* file;
        const QStringList& shows;
    } cases[] = {
        {"N54", "Договор аренды сельхоз земель 01.frf", card},
        {"N25", "Договор аренды сельхоз земель 02.frf", card},
        {"N211", "Договор аренды сельхоз земель 03.frf", card},
        {"N24", "Договор аренды сельхоз земель 04.frf", temporary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const QString text = p.run(c.item);
        EXPECT_EQ(p.file, u(c.file));
        // Nothing writes SumTax: no rent is printed from it, nor the rent as a
        // percentage; the lessor is not named as its own representative.
        expectTexts(text, c.shows + QStringList{RichParcel::Ikn, RichParcel::LeaseNumber, RichParcel::Lessee},
                    {u("Нуль гривень"), u("12345,67 %"), u("в особі ") + RichParcel::Owner1});
    }
    // The merge base was written where a fresh working folder had no folder.
    EXPECT_TRUE(QFileInfo::exists(p.program.filePath("reports/Vlm5.dbf")));
    EXPECT_EQ(prompt.pending(), 0);
}

VLM_BOTH_BACKENDS(GuiRichParcelPrint, StateActsA3ListTheHoldersOfTheirRight, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RichPrint p(kind, pdftotext);
    p.fieldRow();
    // The firm's permanent use has its own act.
    p.db.build.act({.Blank_Num = u("ЯЯ654321"),
                    .Reg_Number = "010212300078",
                    .ID_TypeLegal = 3,
                    .Link = {p.rich.FirmHolder, p.rich.Parcel}});
    p.startEditor(p.rich.Holder1);
    ScriptedPrompt prompt;
    const QStringList owners = {RichParcel::Owner1, RichParcel::Owner2};
    const struct {
        int holder;
        int objectType;
        const char* file;
        QStringList shows, hides;
    } cases[] = {
        {p.rich.Holder1, 0, "Госакт на право собственности А3.frf", owners, {RichParcel::Firm}},
        {p.rich.Holder2, 0, "Госакт на право собственности А3.frf", owners, {RichParcel::Firm}},
        {p.rich.FirmHolder, 0, "Госакт на право постоянного пользования А3.frf", {RichParcel::Firm}, owners},
        {p.rich.FirmHolder,
         1,
         "Госакт на право постоянного пользования А3 для энергетики.frf",
         {RichParcel::Firm},
         owners},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        p.db.m.run("Update Object Set ID_Type = ? Where ID_Object = ?", {c.objectType, p.rich.Parcel});
        p.db.dm().QbObject->refresh();
        ASSERT_TRUE(p.db.dm().QbObject->locate("ID_Object", p.rich.Parcel));
        p.setHolder(c.holder);
        const QString text = p.run("N313");
        EXPECT_EQ(p.file, u(c.file));
        expectTexts(text, c.shows + QStringList{RichParcel::Ikn}, c.hides);
    }
    EXPECT_EQ(prompt.pending(), 0);
}

VLM_BOTH_BACKENDS(GuiRichParcelPrint, BoundaryDescriptionAndTechnicalReport, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    const QString instruments = u("Польові роботи виконувались приладами: тахеометр Т-5 № 123, повіреним "
                                  "12.01.2024. Камеральна обробка: програма Геодезист. Точність вихідної "
                                  "продукції: 0,05 м.");
    QStringList stretches;
    for (int i = 0; i < RichParcel::Letters().size(); ++i)
        stretches << RichParcel::Letters()[i] + u(" ") + RichParcel::Neighbours()[i];
    const struct {
        bool fieldRow;
        bool hectares;
        const char* area;
    } cases[] = {
        {true, false, "Площа: 1100,00 кв.м"},
        {true, true, "Площа: 0,11 га"},
        {false, false, "Площа: 1100,00 кв.м"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("field row ") + (c.fieldRow ? "yes" : "no") + ", " + c.area);
        RichPrint p(kind, pdftotext, c.hectares);
        if (c.fieldRow)
            p.fieldRow();
        p.startEditor(p.rich.Holder1);
        Settings::SetText(Setting::Edit70, u("тахеометр Т-5 № 123"));
        Settings::SetText(Setting::Edit71, u("повіреним 12.01.2024"));
        Settings::SetText(Setting::Edit72, u("програма Геодезист"));
        Settings::SetText(Setting::Edit73, u("0,05 м"));
        ScriptedPrompt prompt;
        expectTexts(p.run("N18"), stretches + QStringList{RichParcel::Ikn, u(c.area)});
        EXPECT_EQ(p.file, u("Описание границ земельного участка.frf"));
        // The stretches are read only while the description prints.
        EXPECT_FALSE(p.db.dm().QbVector->isActive());
        expectTexts(p.run("N224"), {instruments, RichParcel::Ikn});
        EXPECT_EQ(p.file, u("Технический отчёт.frf"));
        EXPECT_EQ(QFileInfo::exists(p.program.filePath("reports/Vlm5.dbf")), c.fieldRow);
        EXPECT_EQ(prompt.pending(), 0);
    }
}

// The boundary tables give each row the length of the side its neighbour runs
// along, the closing side included; the act's number prints whole without
// made-up series letters and with the date it was issued; the agreement names both
// co-owners; the cadastral plans list the restriction and the servitude; no
// area prints twice; the pictures print inside the page.
VLM_BOTH_BACKENDS(GuiRichParcelPrint, DocumentsPrintSidesNumbersDatesAndPictures, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RichPrint p(kind, pdftotext);
    p.fieldRow();
    p.db.m.run("Update GosAkt Set Blank_Num = ?, ID_TypeLegal = 11 Where ID_Gosakt = ?",
               {u("00000001"), p.rich.Act});
    p.db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (11, ?)",
               {u("приватної власності на землю")});
    p.startEditor(p.rich.Holder1);
    ScriptedPrompt prompt;
    // The side starting at each corner: 1-2, 2-3, 3-4, 4-5 and the closing 5-1.
    const double sides[] = {19.46, 33.66, 33.66, 19.46, 25.00};
    QStringList lengths;
    for (int i = 0; i < 5; ++i)
        lengths << QString::number(sides[i], 'f', 2).replace(u'.', u',') + u(" ") +
                       RichParcel::Neighbours()[i];
    const QString number = u("№ 00000001");
    const QString issued = u("00000001 від 01.04.2021");
    const QStringList limits = {RichParcel::RestrictionName, RichParcel::ServitudeName, u("з 01.01.2021")};
    const struct {
        const char* item;
        const char* file;
        QStringList shows;
    } cases[] = {
        {"N224", "Технический отчёт.frf", lengths + QStringList{number}},
        {"N21", "Акт приёмо-передачи земельного участка - пая.frf", lengths + QStringList{number}},
        {"N5", "Кадастровое дело.frf", lengths + QStringList{issued}},
        {"N244", "Кадастровый план земельного участка 2.frf", lengths + limits + QStringList{issued}},
        {"N314", "Кадастровый план земельного участка А3.frf", lengths + limits + QStringList{issued}},
        {"N1103", "Кадастровый план земельного участка 1.frf", limits + QStringList{issued}},
        {"N20", "Технический паспорт земельного участка.frf", {issued}},
        {"N22",
         "Акт согласования границ.frf",
         {RichParcel::Owner1 + u(", частка 1/2"), RichParcel::Owner2 + u(", частка 1/2"), number}},
        {"N61", "Госакт на право собственности А4 1996.frf", {number, u("1100,00 кв.м (0,11 га)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const QString text = p.run(c.item);
        EXPECT_EQ(p.file, u(c.file));
        expectTexts(text, c.shows, {u("Серія 00"), u("серія 00"), u("Серія №"), u("серія №"), u(" га (0,")});
    }
    // The pictures print on the page, inside its margins.
    for (const char* item : {"N19", "N1103", "N22"}) {
        SCOPED_TRACE(item);
        p.run(item);
        const PdfInk ink = pdfInk(p.pdf);
        EXPECT_GT(ink.Pixels, 500);
        EXPECT_TRUE(QRectF(QPointF(5, 5), ink.Page - QSizeF(10, 10)).contains(ink.Millimetres))
            << ink.Millimetres.left() << " " << ink.Millimetres.top() << " " << ink.Millimetres.right() << " "
            << ink.Millimetres.bottom();
    }
    // In hectares the area prints once.
    p.db.m.run("Update Object Set Area_Type = 1");
    p.db.dm().QbObject->refresh();
    ASSERT_TRUE(p.db.dm().QbObject->locate("ID_Object", p.rich.Parcel));
    p.setHolder(p.rich.Holder1);
    expectTexts(p.run("N61"), {u("площею 0,11 га, кадастровий")}, {u(" га (0,")});
    EXPECT_EQ(prompt.pending(), 0);
}

// The neighbours typed on the adjacency card, corner after corner, give the
// corners their letters, and every boundary table prints them: the A4 state
// acts of each form, the technical passport, the lease contracts' appendix,
// the A3 act past its first page and the boundary agreement, whose table is
// the neighbours' list of signatures.
VLM_BOTH_BACKENDS(GuiRichParcelPrint, NeighboursTypedOnTheCardFillTheBoundaryTables, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RichPrint p(kind, pdftotext);
    p.fieldRow();
    p.db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (2, ?)", {u("приватної власності")});
    p.startEditor(p.rich.Holder1);
    QStringList letters;
    for (const int corner : p.rich.Corners)
        letters << p.db.m.value("Select Litera From Point Where ID_Point = ?", {corner}).toString();
    // The contour's last row closes it on the first corner: no neighbour.
    EXPECT_EQ(letters, RichParcel::Letters() + QStringList{QString()});
    QStringList stretches;
    for (int i = 0; i < RichParcel::Letters().size(); ++i)
        stretches << RichParcel::Letters()[i] + u(" ") + RichParcel::Neighbours()[i];
    ScriptedPrompt prompt;
    const struct {
        int legal, privateForm, permanentForm;
        const char* item;
        const char* file;
    } cases[] = {
        {1, 1, 0, "N61", "Госакт на право собственности А4.frf"},
        {1, 0, 0, "N61", "Госакт на право собственности А4 2000.frf"},
        {2, 0, 0, "N61", "Госакт на право собственности А4 1996.frf"},
        {3, 0, 1, "N61", "Госакт на право постоянного пользования А4.frf"},
        {3, 0, 0, "N61", "Госакт на право постоянного пользования А4 1996.frf"},
        {1, 0, 0, "N20", "Технический паспорт земельного участка.frf"},
        {1, 0, 0, "N54", "Договор аренды сельхоз земель 01.frf"},
        {1, 0, 0, "N25", "Договор аренды сельхоз земель 02.frf"},
        {1, 0, 0, "N211", "Договор аренды сельхоз земель 03.frf"},
        {1, 0, 0, "N24", "Договор аренды сельхоз земель 04.frf"},
        {1, 0, 0, "N22", "Акт согласования границ.frf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        p.db.m.run("Update GosAkt Set ID_TypeLegal = ?", {c.legal});
        p.db.dm().QiGosAkt->refresh();
        Settings::SetChoice(Setting::RadioGroup15, c.privateForm);
        Settings::SetChoice(Setting::rgFormBlankTerm, c.permanentForm);
        const QString text = p.run(c.item);
        EXPECT_EQ(p.file, u(c.file));
        expectTexts(text, stretches);
    }
    // The A3 act's boundary table follows its front page.
    p.db.m.run("Update GosAkt Set ID_TypeLegal = 1");
    p.db.dm().QiGosAkt->refresh();
    p.run("N313");
    EXPECT_EQ(p.file, u("Госакт на право собственности А3.frf"));
    const QStringList pages = pdfPages(pdftotext, p.pdf);
    ASSERT_GE(pages.size(), 2);
    expectTexts(pages.mid(1).join(QLatin1Char(' ')).replace(QLatin1Char('|'), QLatin1Char(' ')), stretches);
    EXPECT_EQ(prompt.pending(), 0);
}
