// Every document of the drawing editor's "Печать" printed for the rich parcel
// from a fresh working folder, the merge base connected with one row in its
// field list, read back from the PDF: each holds the texts the register
// gives it, and a picture document has its picture on the page.
#include "drawing/print/tests/RichPrint.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedPrompt.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
// The share of the first page's pixel rows that hold any ink.
double inkRowsShare(const QString& pdf) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty() || pdf.isEmpty())
        return 0;
    const QString prefix = pdf + QStringLiteral(".page");
    QProcess p;
    p.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-gray"),
                       QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                       QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
    p.waitForFinished(30000);
    const QImage page(prefix + QStringLiteral(".png"));
    if (page.isNull())
        return 0;
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160) {
                ++inked;
                break;
            }
    return double(inked) / page.height();
}

QStringList stretches() {
    QStringList rows;
    for (int i = 0; i < RichParcel::Letters().size(); ++i)
        rows << RichParcel::Letters()[i] + u(" ") + RichParcel::Neighbours()[i];
    return rows;
}

// What the documents share.
const QString kArea = u("1100,00 кв.м");
const QString kPurpose = u("для ведення товарного сільськогосподарського виробництва");
const QString kAct = u("державний акт серія ЯЯ № 123456, зареєстрований за № 010212300077 від 15.03.2021");
const QString kActIssued =
    u("державний акт серія ЯЯ № 123456 від 01.04.2021, зареєстрований за № 010212300077 від "
      "15.03.2021");
const QString kDecision = u("рішення Вербівської сільської ради від 01.12.2020 № 77");
const QString kVertex = u("3 В 5400046,38 1300012,50");
const QString kContour = u("Контур № 1, площа 1100,00 кв.м");
// Each side's length stands beside the neighbour that runs along it, the
// closing side on its own row.
const QStringList kSidesByNeighbour = {u("А 5400000,00 1300000,00 19,46 землі Петренка Івана"),
                                       u("Д 5400000,00 1300025,00 25,00 лісосмуга")};

enum Group { Sheets, Files, Acts };

struct Document {
    Group group;
    const char* item;
    const char* file;
    QStringList shows;
    QStringList hides = {};
    bool picture = false;
};

QList<Document> documents() {
    const QString ikn = RichParcel::Ikn, address = RichParcel::Address;
    const QString owner1 = RichParcel::Owner1, owner2 = RichParcel::Owner2, firm = RichParcel::Firm;
    const QStringList parcel = {ikn, address, kArea};
    const QStringList card = parcel + QStringList{kPurpose, owner1 + u(", частка 1/2"), kAct};
    // The passport, the file and the plans carry the date the act was issued.
    const QStringList cardIssued = parcel + QStringList{kPurpose, owner1 + u(", частка 1/2"), kActIssued};
    const QStringList limits = {RichParcel::RestrictionName, RichParcel::ServitudeName, u("з 01.01.2021")};
    const QStringList holders = {owner1, owner2, firm};
    const QStringList sheet = {kContour, kVertex};
    // The description built as the stretches are joined: each neighbour, a blank
    // and its (here empty) subject.
    const QStringList boundary = {
        u("Опис меж: А до Б землі Петренка Івана ; Б до В польова дорога ; В до Г землі "
          "запасу сільради ; Г до Д землі Гнатюка Олега ; Д до А лісосмуга.")};
    const QStringList lease = {ikn, RichParcel::LeaseNumber, RichParcel::Lessee,
                               u("12345,67 грн (Дванадцять тисяч триста сорок п`ять гривень 67 копійок)")};
    return {
        {Sheets,
         "N17",
         "Ведомость координат с высотами.frf",
         {ikn, address, kContour, u("3 5400046,38 1300012,50"),
          u("Площа ділянки: 1100,00 кв.м, периметр: 131,24 м")},
         {u("1099,99")}},
        {Sheets, "N18", "Описание границ земельного участка.frf", parcel + holders + stretches()},
        {Sheets, "N46", "Описание границ и ведомость координат.frf", card + stretches() + sheet},
        {Sheets, "N19", "Участок на чистом листе для окна камеральные функции.frf", {ikn, address}, {}, true},
        {Sheets, "N167", "Разбивочный чертёж.frf",
         card + sheet + QStringList{u("Периметр земельної ділянки: 131,24 м")}},
        {Files, "N20", "Технический паспорт земельного участка.frf",
         cardIssued + holders + stretches() + sheet + QStringList{kDecision}},
        {Files, "N121", "Поземельная книга.frf",
         card + holders + stretches() + sheet +
             QStringList{u("Власників - фізичних осіб: 2, юридичних осіб: 1."),
                         u("ЯЯ123456 ") + owner1 + u(" 010212300077 15.03.2021 01.04.2021"),
                         u("ЯЯ123456 ") + owner2 + u(" 010212300077 15.03.2021 01.04.2021")}},
        {Files, "N5", "Кадастровое дело.frf",
         cardIssued + holders + sheet + kSidesByNeighbour +
             QStringList{u("Замовник (власник, користувач): ") + owner1, kDecision}},
        {Files, "N1103", "Кадастровый план земельного участка 1.frf",
         cardIssued + stretches() + sheet + limits},
        {Files, "N244", "Кадастровый план земельного участка 2.frf",
         cardIssued + sheet + kSidesByNeighbour + limits},
        {Files, "N314", "Кадастровый план земельного участка А3.frf",
         parcel +
             QStringList{kPurpose, owner1, kActIssued.left(kActIssued.indexOf(u(", зар"))), kContour,
                         kVertex} +
             boundary + kSidesByNeighbour + limits},
        {Files, "N197", "Технический отчёт - оформление.frf",
         card +
             QStringList{
                 u("Підстава: ") + kDecision,
                 u("Державний акт: серія ЯЯ № 123456 від 01.04.2021, реєстраційний № 010212300077 від "
                   "15.03.2021.")}},
        {Files, "N224", "Технический отчёт.frf",
         card + sheet + kSidesByNeighbour + QStringList{kDecision, u("периметр 131,24 м")}},
        {Files, "N215", "Техническая документация.frf",
         card + holders + stretches() + sheet + QStringList{kDecision}},
        {Files, "N257", "План контуров земель.frf", card},
        {Files, "N260", "План контуров земель для энергетики.frf", card + QStringList{u("1 1100,00 131,24")}},
        {Acts, "N21", "Акт приёмо-передачи земельного участка - пая.frf",
         parcel + sheet + kSidesByNeighbour + QStringList{owner1 + u(" (частка 1/2)"), kActIssued}},
        // The boundary agreements name every co-owner, not the firm of the
        // other right.
        {Acts,
         "N22",
         "Акт согласования границ.frf",
         parcel + stretches() + QStringList{owner1, owner2, kActIssued},
         {firm}},
        {Acts,
         "N255",
         "Акт согласования границ - полигоны.frf",
         parcel + stretches() + sheet + QStringList{owner1, owner2, kActIssued},
         {firm}},
        {Acts,
         "N258",
         "Акт согласования границ - энергетика.frf",
         parcel + stretches() + QStringList{owner1, owner2, kActIssued, u("1 1100,00 131,24")},
         {firm}},
        // The owners' act lists the owners, not the firm of the other right.
        {Acts,
         "N61",
         "Госакт на право собственности А4 2000.frf",
         parcel + stretches() + sheet +
             QStringList{u("Серія ЯЯ № 123456"), kDecision, owner1 + u(" 1/2 01.01.2020"),
                         owner2 + u(" 1/2 01.01.2020"), kPurpose, u("за № 010212300077 від 15.03.2021"),
                         u("Дата видачі акта: 01.04.2021")},
         {firm}},
        {Acts,
         "N313",
         "Госакт на право собственности А3.frf",
         parcel + stretches() + sheet + boundary +
             QStringList{u("Серія ЯЯ № 123456"), kDecision, owner1 + u(" 1/2 01.01.2020"),
                         owner2 + u(" 1/2 01.01.2020"), kPurpose, u("Дата видачі акта: 01.04.2021"),
                         u("надано у власність: ") + owner1 + u(" (частка 1/2, з 01.01.2020); ") + owner2 +
                             u(" (частка 1/2, з 01.01.2020)")},
         {firm}},
        {Acts, "N54", "Договор аренды сельхоз земель 01.frf", lease},
        {Acts, "N25", "Договор аренды сельхоз земель 02.frf", lease},
        {Acts, "N211", "Договор аренды сельхоз земель 03.frf", lease},
        {Acts, "N24", "Договор аренды сельхоз земель 04.frf", lease},

    };
}

// Prints the group's documents for the rich parcel and checks each.
void printGroup(DbKind kind, Group group) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RichPrint p(kind, pdftotext);
    p.fieldRow();
    p.startEditor(p.rich.Holder1);
    ScriptedPrompt prompt;
    for (const Document& d : documents()) {
        if (d.group != group)
            continue;
        SCOPED_TRACE(std::string(d.item) + " " + d.file);
        const QString text = p.run(d.item);
        EXPECT_EQ(p.file, u(d.file));
        expectTexts(text, d.shows, d.hides);
        if (d.picture) {
            EXPECT_GT(inkRowsShare(p.pdf), 0.15) << "the picture is not on the page";
        }
    }
    // The merge base was written where a fresh working folder had no folder.
    EXPECT_TRUE(QFileInfo::exists(p.program.filePath("reports/Vlm5.dbf")));
    EXPECT_EQ(prompt.pending(), 0);
}
} // namespace

VLM_BOTH_BACKENDS(GuiEveryDocument, DescriptionsAndSheets, DbKind kind) {
    printGroup(kind, Sheets);
}

VLM_BOTH_BACKENDS(GuiEveryDocument, PassportsPlansBooksAndReports, DbKind kind) {
    printGroup(kind, Files);
}

VLM_BOTH_BACKENDS(GuiEveryDocument, ActsAgreementsAndContracts, DbKind kind) {
    printGroup(kind, Acts);
}

// The A3 act opened as any template names the current holder on its front.
VLM_BOTH_BACKENDS(GuiEveryDocument, StateActA3OpenedAsATemplate, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RichPrint p(kind, pdftotext);
    p.fieldRow();
    p.startEditor(p.rich.Holder2);
    ScriptedPrompt prompt;
    p.run("N313");
    ReportRunner().RunReportTemplate(DrawingPrint::TemplatePath(u("Госакт на право собственности А3.frf")),
                                     true);
    expectTexts(p.texts.value(u("Госакт на право собственности А3.frf")),
                {u("надано у власність: ") + RichParcel::Owner2 + u(" (частка 1/2, з 01.01.2020) земельна")});
    EXPECT_EQ(prompt.pending(), 0);
}

// The file's cover and the reports number the case by the parcel's technical
// documentation; without one they print no case number at all, and no
// performer or brackets with nothing in them.
VLM_BOTH_BACKENDS(GuiEveryDocument, CaseNumberedByTheTechnicalDocumentation, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RichPrint p(kind, pdftotext);
    p.fieldRow();
    p.startEditor(p.rich.Holder1);
    ScriptedPrompt prompt;
    const char* covers[] = {"N5", "N197", "N215"};
    for (const char* item : covers) {
        SCOPED_TRACE(item);
        const QString text = p.run(item);
        EXPECT_FALSE(text.contains(u("Справа"))) << text.toStdString();
        EXPECT_TRUE(text.contains(u("Замовник (власник, користувач): ") + RichParcel::Owner1))
            << text.toStdString();
    }
    expectTexts(p.run("N224"), {u("Роботи виконано на підставі ") + kDecision + u(".")},
                {u("(документація"), u("виконавцем")});

    const RegisterBuilder build(p.db.m.conn());
    build.techDoc({.Name = u("технічна документація"),
                   .Doc_Date = p.db.m.conn().dialect().dateValue(QDate(2021, 2, 10)),
                   .Doc_Number = u("15/2021"),
                   .ID_User = p.rich.Holder1,
                   .ID_Object = p.rich.Parcel});
    p.setHolder(p.rich.Holder1);
    p.db.dm().QiTechDoc->refresh();
    for (const char* item : covers) {
        SCOPED_TRACE(item);
        expectTexts(p.run(item), {u("Справа № 15/2021 від 10.02.2021")});
    }
    expectTexts(p.run("N224"), {kDecision + u(" (документація № 15/2021 від 10.02.2021).")});
    EXPECT_EQ(prompt.pending(), 0);
}

// The previous version's decision and acceptance act read its tables: while
// they are missing the items are disabled, their tip names the files, and
// nothing prints.
VLM_BOTH_BACKENDS(GuiEveryDocument, PreviousVersionItemsNeedTheirTables, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RichPrint p(kind, pdftotext);
    p.fieldRow();
    p.startEditor(p.rich.Holder1);
    const QDir program(p.program.path());
    for (const char* item : {"N246", "N247"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(p.print->Enabled(QString::fromLatin1(item)));
        EXPECT_EQ(DrawingPrint::MissingSource(QString::fromLatin1(item)),
                  u("Не найден файл - %1, Не найден файл - %2")
                      .arg(program.filePath(u("Vlm.DB")), program.filePath(u("SubVlm.DB"))));
        EXPECT_TRUE(p.run(item).isEmpty());
        EXPECT_TRUE(p.file.isEmpty());
    }
}
