// Every document of the drawing editor's "Печать", and the register's
// registration card and coordinate sheets, printed for the rich parcel and
// for a parcel made as an office makes it, read back from the PDF: no label
// is left without its value, no area is printed past or short of the
// precision the settings give it, the parcel's hectares print once and at
// one precision, and what is not held is left out or said in the
// document's own words.
#include "drawing/print/tests/RichPrint.h"
#include "register/main/FMain.h"
#include "register/tests/UserParcel.h"
#include "testsupport/PrintedText.h"
#include "testsupport/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {
// The items that print a document of the current parcel: all but the map
// and the previous version's documents.
QStringList documentItems() {
    QStringList items;
    for (const DrawingPrint::PrintItem& item : DrawingPrint::PrintItems()) {
        const QString name = QString::fromLatin1(item.Name);
        if (name != u("N239") && name != u("N246") && name != u("N247"))
            items << name;
    }
    return items;
}

// The drawing editor on the user's parcel with the holder current.
struct UserPrint : RichPrint {
    UserParcel user;
    UserPrint(DbKind kind, const QString& pdftotext) : RichPrint(kind, pdftotext, false, false) {
        user = UserParcel::Make(db);
        rich.Parcel = user.Parcel;
        fieldRow();
    }
};

// The parcel's area as stored, in hectares at the settings' two decimals.
QString storedHectares(RichPrint& p) {
    const double area =
        p.db.m.value("Select Area From Object Where ID_Object = ?", {p.rich.Parcel}).toDouble();
    return QString::number(area / 10000, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

void expectClean(const QString& text) {
    EXPECT_FALSE(text.isEmpty()) << "nothing printed";
    EXPECT_TRUE(PrintsClean(text));
}
} // namespace

// The rich parcel holds every value: each document prints clean, in square
// metres and in hectares.
VLM_BOTH_BACKENDS(GuiHeldValues, RichParcelDocumentsPrintClean, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    for (const bool hectares : {false, true}) {
        SCOPED_TRACE(hectares ? "hectares" : "square metres");
        RichPrint p(kind, pdftotext, hectares);
        p.fieldRow();
        p.startEditor(p.rich.Holder1);
        ScriptedPrompt prompt;
        for (const QString& item : documentItems()) {
            SCOPED_TRACE(item.toStdString());
            const QString text = p.run(item.toLatin1().constData());
            expectClean(text);
            // The parcel's area in its own unit at its precision.
            for (const QString& area : printedAreas(text, u("га")))
                EXPECT_EQ(area, storedHectares(p));
        }
        EXPECT_EQ(prompt.pending(), 0);
    }
}

// The user's parcel leaves most documents without a value somewhere: each
// prints clean, for a holder with a share, a decision and a technical
// documentation and for one without.
VLM_BOTH_BACKENDS(GuiHeldValues, UserParcelDocumentsPrintClean, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    UserPrint p(kind, pdftotext);
    // The register's recalculation gave the parcel the area of its rings.
    EXPECT_NEAR(p.db.m.value("Select Area From Object Where ID_Object = ?", {p.user.Parcel}).toDouble(),
                UserParcel::ParcelArea, 0.005);
    p.startEditor(p.user.Holder1);
    for (const int holder : {p.user.Holder1, p.user.Holder3}) {
        SCOPED_TRACE(holder == p.user.Holder1 ? "first owner" : "owner without share");
        p.setHolder(holder);
        p.db.dm().QiTechDoc->refresh();
        ScriptedPrompt prompt;
        for (const QString& item : documentItems()) {
            SCOPED_TRACE(item.toStdString());
            const QString text = p.run(item.toLatin1().constData());
            expectClean(text);
            // The parcel is kept in hectares: its area prints once, as
            // stored, at the hectares' precision.
            const QString hectares = storedHectares(p);
            EXPECT_FALSE(text.contains(hectares + u(" га (") + hectares)) << text.toStdString();
            for (const QString& area : printedAreas(text, u("га")))
                EXPECT_EQ(area, hectares);
        }
        EXPECT_EQ(prompt.pending(), 0);
    }
}

// What a value left out leaves in its place: the sentence without its
// clause, or the document's own words for a value it must name.
VLM_BOTH_BACKENDS(GuiHeldValues, UserParcelSaysWhatIsNotHeld, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    UserPrint p(kind, pdftotext);
    p.startEditor(p.user.Holder3);
    ScriptedPrompt prompt;
    const QStringList lease = {
        u("загальною площею ") + storedHectares(p) + u(" га, яка розташована: ") + UserParcel::Address,
        u("Нормативна грошова оцінка земельної ділянки не визначена."),
        u("3456,78 грн (Три тисячі чотириста п`ятдесят шість гривень 78 копійок) на рік."),
        u("Договір укладено з 10.04.2023."),
        u("Орендна плата вноситься у такі строки: не визначено."),
        u("Документ, що посвідчує право на земельну ділянку, не визначено."),
    };
    const struct {
        const char* item;
        QStringList shows, hides;
    } cases[] = {
        {"N54", lease, {u("Нуль гривень"), u("частка")}},
        {"N24", lease, {u("Нуль гривень")}},
        // The owner typed without a share or a decision.
        {"N313",
         {u("Цей акт посвідчує, що надано у власність: ") + UserParcel::Owner1 +
              u(" (частка 1/3, з 01.02.2023)"),
          UserParcel::Owner3 + u(" (з 01.02.2023)")},
         {}},
        {"N224", {u("Роботи виконано.")}, {u("Польові роботи"), u("Камеральна обробка"), u("Точність")}},
        {"N5", {u("Замовник (власник, користувач): ") + UserParcel::Owner3}, {u("Справа")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        expectTexts(p.run(c.item), c.shows, c.hides);
    }

    // The first owner's technical documentation has a date of registration
    // but no number yet.
    p.setHolder(p.user.Holder1);
    p.db.dm().QiTechDoc->refresh();
    expectTexts(p.run("N215"),
                {u("Технічна документація № ТД-12 від 10.02.2023, зареєстрована 20.02.2023."),
                 u("Справа № ТД-12 від 10.02.2023")},
                {u("за № від"), u("№ від")});
    EXPECT_EQ(prompt.pending(), 0);
}

// The register's own prints of the user's parcel: the registration card
// names the card without a date it does not hold and gives the servitude and
// the restriction their recalculated areas at the parcel's precision; the
// coordinate sheet gives the rings' area.
VLM_BOTH_BACKENDS(GuiHeldValues, UserParcelInTheRegisterPrints, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    UserPrint p(kind, pdftotext);
    ASSERT_TRUE(p.db.startOn(p.user.Parcel));
    TMain main;
    ScriptedPrompt prompt;
    const struct {
        const char* item;
        const char* file;
        QStringList shows;
    } cases[] = {
        {"mPrintRegCard",
         "Регистрационная карточка.frf",
         {u("Картка № 00000001 Кадастровий номер"), u("Площа: 4545,40 кв.м"),
          u("Сервітут з 01.03.2023, площа 40,00 кв.м"), u("Обмеження з 01.03.2023, площа 188,50 кв.м")}},
        {"N120", "Ведомость координат без высот.frf", {u("Площа ділянки: 4545,40 кв.м")}},
        {"N101", "Ведомость координат с высотами.frf", {u("Площа ділянки: 4545,40 кв.м")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        p.file.clear();
        main.Item(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(p.file, u(c.file));
        const QString text = p.texts.value(p.file);
        expectClean(text);
        expectTexts(text, c.shows);
    }
    EXPECT_EQ(prompt.pending(), 0);
}
