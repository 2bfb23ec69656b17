// The shipped documents of the drawing editor's "Печать", printed for a
// seeded parcel through the preview's export to PDF: every one shows the
// parcel's cadastral number, its holder and area and the number and date of
// its title document (the state act, or the lease for the contracts).
#include "data/Data2.h"
#include "drawing/DrawingDocument.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureLayers.h"
#include "drawing/print/DrawingPrint.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFunctionLibrary.h"
#include "platform/sql/SqlDialect.h"
#include "register/tests/RegisterFixture.h"
#include "shell/ReportRunner.h"
#include "shell/Settings.h"
#include "shell/StartData.h"
#include "shell/frVlmLib.h"
#include "testsupport/FiveCornerPlot.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

const char* const kIkn = "5123456789:01:001:0042";

// One parcel of 1200 square metres with a lettered contour, its holder with
// a purpose and a decision, the holder's state act, a lease, a plan contour
// and a technical document; the register started on it and a drawing
// document composing its picture.
struct SeededParcel {
    std::shared_ptr<TfrVlmLib> functions = std::make_shared<TfrVlmLib>();
    RegisterDb db;
    int parcel = 0;
    int user = 0;
    EditorHost host;
    QTemporaryDir program;
    TStartData start;
    std::unique_ptr<DrawingDocument> doc;
    std::unique_ptr<TDrawPrint> print;
    std::unique_ptr<PictureComposer> composer;
    std::unique_ptr<PictureLayers> layers;

    explicit SeededParcel(DbKind kind) : db(kind) {
        // The program's report functions, as the main frame registers them.
        ReportFunctionLibrary::registerLibrary(functions);
        const SqlDialect& d = db.m.conn().dialect();
        parcel = db.addParcel(u(kIkn), 0, u("с. Вербівка, вул. Шкільна, 7"));
        db.m.run("Update Object Set Area = 1200, Perimetr = 140 Where ID_Object = ?", {parcel});
        const int uses = db.build.insert("Uses", {"Name"},
                                         {u("для ведення особистого селянського господарства")}, "ID_Uses");
        const int decision = db.build.decision({.Name = u("рішення Вербівської сільської ради"),
                                                .Dec_Date = d.dateValue(QDate(2020, 12, 1)),
                                                .Dec_Num = "77"});
        user = db.build.holder({.ID_Object = parcel,
                                .ID_TypeOwner = 1,
                                .ID_People = 3,
                                .NameUser = u("Коваленко Марія Іванівна"),
                                .Part = "1/2",
                                .DateFirst = d.dateValue(QDate(2020, 1, 1)),
                                .ID_Uses = uses,
                                .ID_Decision = decision});
        db.build.act({.Blank_Num = u("ЯЯ123456"),
                      .Reg_Number = "010212300042",
                      .Date_Take = d.dateValue(QDate(2021, 4, 1)),
                      .Date_Reg = d.dateValue(QDate(2021, 3, 15)),
                      .Link = {user, parcel}});
        const int lease = db.build.lease(
            {.Reg_Number = u("Д-17"), .LeaserName = u("ТОВ Колос"), .Cost = 50000, .Parcels = {parcel}});
        db.m.run("Update Lease Set Reg_Date = ?, DateFirst = ?, DateLast = ?, Termin = ? Where ID_Lease = ?",
                 {d.dateValue(QDate(2022, 5, 20)), d.dateValue(QDate(2022, 6, 1)),
                  d.dateValue(QDate(2032, 6, 1)), u("10 років"), lease});
        db.build.techDoc({.Name = u("Технічна документація Коваленко"),
                          .Doc_Date = d.dateValue(QDate(2020, 10, 5)),
                          .ID_User = user,
                          .ID_Object = parcel});
        const int contour = db.build.contour({.ID_Object = parcel, .Number = 1, .Area = 1200},
                                             {{100, 200}, {140, 200}, {140, 230}, {100, 230}, {100, 200}});
        const QVariantList points = TestDb::runAll(
            db.m.conn(),
            QStringLiteral("Select ID_Point From Point Where ID_Polygon = ? Order By SortNumber"), {contour});
        const char* letters[] = {"А", "Б", "В", "Г"};
        const char* neighbours[] = {"землі Петренка", "дорога", "землі запасу", "землі Гнатюка"};
        for (int i = 0; i < 4 && i < points.size(); ++i) {
            db.m.run("Update Point Set Litera = ?, LenLine = 35 Where ID_Point = ?",
                     {u(letters[i]), points[i]});
            db.build.neighbour(
                {.ID_Point = points[i].toInt(), .Litera = u(letters[i]), .Opismej = u(neighbours[i])});
        }
        db.build.plan({.ID_Object = parcel, .Name = u("рілля"), .Area = 1200});
    }

    void startEditor() {
        start.StartPath = program.path();
        start.WorkPath = StartData().WorkPath;
        SetStartData(&start);
        ASSERT_TRUE(db.startOn(parcel));
        doc = std::make_unique<DrawingDocument>(host);
        doc->Connection = [this]() -> DbConnection& { return db.m.conn(); };
        print = std::make_unique<TDrawPrint>(*doc);
        Dataset& users = *db.dm().TbUser;
        users.refresh();
        ASSERT_TRUE(users.locate(QStringLiteral("ID_User"), user));
        host.VlmImageWidth = host.OBJImageWidth = 400;
        host.VlmImageHeight = host.OBJImageHeight = 300;
        host.ListLayers[EditorHost::RowParcel].ShownImage = EditorHost::ImageShown;
        composer = std::make_unique<PictureComposer>(*doc);
        layers = std::make_unique<PictureLayers>(*composer);
        doc->FormActivate();
    }
    ~SeededParcel() {
        SetStartData(nullptr);
        ReportFunctionLibrary::unregisterLibrary(functions.get());
    }
};

// The seeded parcel made rich: a second co-owner and a firm holding
// another right, a restriction and a servitude, an act numbered without
// series letters, and a five-corner contour in place of the lettered one,
// each corner lettered with the neighbour whose side starts there and each
// vertex holding the length of the side arriving at it, as the contour
// recalculation writes it (none at the first).
struct RichParcel : SeededParcel {
    static constexpr const char* kNeighbours[] = {"землі Петренка", "дорога", "землі запасу", "землі Гнатюка",
                                                  "лісосмуга"};
    // The side starting at each corner: 1-2, 2-3, 3-4, 4-5 and the closing 5-1.
    static constexpr double kSides[] = {19.46, 33.66, 33.66, 19.46, 25.00};

    explicit RichParcel(DbKind kind) : SeededParcel(kind) {
        const SqlDialect& d = db.m.conn().dialect();
        db.build.holder({.ID_Object = parcel,
                         .ID_TypeOwner = 2,
                         .ID_People = 4,
                         .NameUser = u("Коваленко Петро Іванович"),
                         .Part = "1/2",
                         .DateFirst = d.dateValue(QDate(2020, 1, 2))});
        db.build.holder({.ID_Object = parcel,
                         .ID_TypeOwner = 4,
                         .ID_Firm = 7,
                         .NameUser = u("ТОВ Агросвіт"),
                         .DateFirst = d.dateValue(QDate(2020, 1, 3)),
                         .ID_TypePerson = 2});
        db.m.run("Update GosAkt Set Blank_Num = ?", {u("00000001")});
        db.m.run("Insert Into TypeLimit (ID_TypeLimit, Groupe, Number, Name) Values (901, '01', '01', ?)",
                 {u("охоронна зона лінії електропередачі")});
        db.m.run("Insert Into TypeServ (ID_TypeServ, Name) Values (902, ?)", {u("право проходу")});
        db.build.restriction(
            {.ID_Object = parcel, .ID_TypeLim = 901, .DateFirst = d.dateValue(QDate(2021, 5, 1))});
        db.build.servitude({.ID_Object = parcel,
                            .ID_TypeServ = 902,
                            .DateFirst = d.dateValue(QDate(2021, 6, 1)),
                            .DateLast = d.dateValue(QDate(2031, 6, 1))});
        db.m.run("Delete From Vector");
        db.m.run("Delete From Point");
        const int contour = TestDb::runAll(db.m.conn(), QStringLiteral("Select ID_Polygon From Polygon"), {})
                                .value(0)
                                .toInt();
        const char* letters[] = {"А", "Б", "В", "Г", "Д"};
        const std::vector<PlotCorner> corners = FiveCornerPlot(false, 1000, 2000);
        for (size_t i = 0; i < corners.size(); ++i) {
            const PlotCorner& c = corners[i];
            const PlotCorner& before = corners[i == 0 ? 0 : i - 1];
            const QVariant arriving =
                i == 0 ? QVariant()
                       : QVariant(std::round(std::hypot(c.X - before.X, c.Y - before.Y) * 100) / 100);
            const int point = db.build.insert(
                "Point", {"ID_Polygon", "SortNumber", "Number", "X", "Y", "Litera", "LenLine"},
                {contour, double(i + 1), c.Number, c.X, c.Y, u(letters[i]), arriving}, "ID_Point");
            db.build.neighbour({.ID_Point = point, .Litera = u(letters[i]), .Opismej = u(kNeighbours[i])});
        }
    }
};

// Each report shown goes through the preview window, whose export writes
// the PDF; the PDF's text is kept by the template's file name.
struct PreviewPrints {
    QTemporaryDir out;
    QString file;
    QMap<QString, QString> texts;
    QMap<QString, QString> pdfs; // the PDF written last, by template
    int printed = 0;

    explicit PreviewPrints(const QString& pdftotext) {
        ReportRunner().SetShowReport([this, pdftotext](ReportEngine& engine) {
            file = QFileInfo(engine.fileName()).fileName();
            const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(printed++));
            pdfs[file] = pdf;
            texts[file] = pdfThroughPreview(engine, pdftotext, pdf).join(QLatin1Char('|'));
        });
    }
    ~PreviewPrints() { ReportRunner().SetShowReport(nullptr); }
};

// The values every document of the family shows.
void expectShows(const QMap<QString, QString>& texts, const QStringList& files, const QStringList& values) {
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        ASSERT_TRUE(texts.contains(f)) << "not printed";
        const QString text = texts.value(f);
        for (const QString& v : values)
            EXPECT_TRUE(text.contains(v)) << v.toStdString() << " not in: " << text.toStdString();
    }
}

const QStringList kParcel = {u(kIkn), u("Коваленко Марія Іванівна"), u("1200,00")};
const QStringList kAct = {u("ЯЯ"), u("123456"), u("010212300042"), u("15.03.2021")};
} // namespace

VLM_BOTH_BACKENDS(GuiDocumentFamilies, StateActsPrintTheActAndTheParcel, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    SeededParcel p(kind);
    p.db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (1, ?)", {u("приватної власності")});
    p.db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (2, ?)", {u("права власності")});
    p.db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (3, ?)", {u("постійного користування")});
    p.startEditor();
    PreviewPrints pdf(pdftotext);
    ScriptedPrompt prompt;
    // Each legal form and setting prints its own form of the act.
    const struct {
        int legal;
        int privateForm, permanentForm;
        const char* item;
        const char* file;
    } cases[] = {
        {1, 0, 0, "N61", "Госакт на право собственности А4 1996.frf"},
        {2, 0, 0, "N61", "Госакт на право собственности А4 2000.frf"},
        {2, 1, 0, "N61", "Госакт на право собственности А4.frf"},
        {3, 0, 0, "N61", "Госакт на право постоянного пользования А4 1996.frf"},
        {3, 0, 1, "N61", "Госакт на право постоянного пользования А4.frf"},
        {2, 0, 0, "N313", "Госакт на право собственности А3.frf"},
        {3, 0, 0, "N313", "Госакт на право постоянного пользования А3.frf"},
    };
    QStringList files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        p.db.m.run("Update GosAkt Set ID_TypeLegal = ?", {c.legal});
        p.db.dm().QiGosAkt->refresh();
        Settings::SetChoice(Setting::RadioGroup15, c.privateForm);
        Settings::SetChoice(Setting::rgFormBlankTerm, c.permanentForm);
        p.print->Run(QString::fromLatin1(c.item));
        EXPECT_EQ(pdf.file, u(c.file));
        files << u(c.file);
    }
    // A line object takes the energy form of permanent use.
    p.db.m.run("Update Object Set ID_Type = 1");
    p.db.dm().QbObject->refresh();
    p.print->Run(QStringLiteral("N313"));
    files << u("Госакт на право постоянного пользования А3 для энергетики.frf");
    EXPECT_EQ(pdf.file, files.last());
    expectShows(pdf.texts, files, kParcel + kAct + QStringList{u("01.04.2021")});
    EXPECT_EQ(prompt.pending(), 0);
}

VLM_BOTH_BACKENDS(GuiDocumentFamilies, LeaseContractsPrintTheLease, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    SeededParcel p(kind);
    p.startEditor();
    PreviewPrints pdf(pdftotext);
    ScriptedPrompt prompt;
    QStringList files;
    for (const char* item : {"N54", "N25", "N211", "N24"}) {
        p.print->Run(QString::fromLatin1(item));
        files << QString::fromUtf8(DrawingPrint::FindPrintItem(QString::fromLatin1(item))->Template);
    }
    expectShows(pdf.texts, files,
                kParcel +
                    QStringList{u("Д-17"), u("20.05.2022"), u("ТОВ Колос"), u("123456"), u("15.03.2021")});
    EXPECT_EQ(prompt.pending(), 0);
}

VLM_BOTH_BACKENDS(GuiDocumentFamilies, PlansAndActsPrintTheParcel, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    SeededParcel p(kind);
    p.startEditor();
    PreviewPrints pdf(pdftotext);
    ScriptedPrompt prompt;
    QStringList files;
    for (const char* item :
         {"N1103", "N244", "N314", "N22", "N255", "N258", "N21", "N257", "N260", "N167", "N46"}) {
        p.print->Run(QString::fromLatin1(item));
        files << QString::fromUtf8(DrawingPrint::FindPrintItem(QString::fromLatin1(item))->Template);
    }
    expectShows(pdf.texts, files, kParcel + kAct);
    // The neighbours along the boundary and the vertices.
    for (const QString& f : {files[0], files[3]})
        EXPECT_TRUE(pdf.texts[f].contains(u("землі Петренка"))) << f.toStdString();
    EXPECT_TRUE(pdf.texts[files[0]].contains(u("140,00"))) << "the vertices' coordinates";
    // The parcel on a blank sheet shows its number beside the picture.
    p.print->Run(QStringLiteral("N19"));
    EXPECT_TRUE(pdf.texts[u("Участок на чистом листе для окна камеральные функции.frf")].contains(u(kIkn)));
    EXPECT_EQ(prompt.pending(), 0);
}

VLM_BOTH_BACKENDS(GuiDocumentFamilies, LandBookAndTechnicalDocumentsPrintTheParcel, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    SeededParcel p(kind);
    p.startEditor();
    PreviewPrints pdf(pdftotext);
    ScriptedPrompt prompt;
    QStringList files;
    for (const char* item : {"N121", "N215", "N224", "N197", "N20", "N5"}) {
        p.print->Run(QString::fromLatin1(item));
        files << pdf.file;
    }
    EXPECT_EQ(files,
              (QStringList{u("Поземельная книга.frf"), u("Техническая документация.frf"),
                           u("Технический отчёт.frf"), u("Технический отчёт - оформление.frf"),
                           u("Технический паспорт земельного участка.frf"), u("Кадастровое дело.frf")}));
    expectShows(pdf.texts, files, kParcel + kAct);
    // The land balance of the technical documentation: the plan contour's area as arable land.
    EXPECT_TRUE(pdf.texts[files[1]].contains(u("Баланс"))) << pdf.texts[files[1]].toStdString();
    EXPECT_EQ(prompt.pending(), 0);
}

// One parcel with everything a registrar prints for, each document read back
// from its PDF: the boundary tables give each row the length of the side its
// neighbour runs along (the closing side included), the act's number prints
// whole without made-up series letters and with its issue date, the
// agreement names both co-owners, the cadastral plans list the restriction
// and the servitude, and no area prints twice.
VLM_BOTH_BACKENDS(GuiDocumentFamilies, RichParcelDocumentsPrintWhatTheRegisterHolds, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    RichParcel p(kind);
    p.db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (11, ?)",
               {u("приватної власності на землю")});
    p.db.m.run("Update GosAkt Set ID_TypeLegal = 11");
    p.startEditor();
    // The kinds of restriction and servitude read since the register started.
    for (Dataset* kinds : {DM2->TbTypeLimit, DM2->TbTypeServ})
        kinds->refresh();
    PreviewPrints pdf(pdftotext);
    ScriptedPrompt prompt;
    QStringList sides;
    for (int i = 0; i < 5; ++i)
        sides << QStringLiteral("%1 %2").arg(QString::number(RichParcel::kSides[i], 'f', 2).replace('.', ','),
                                             u(RichParcel::kNeighbours[i]));
    const QString number = u("№ 00000001");
    const QString issued = u("00000001 від 01.04.2021");
    const QStringList restrictions = {u("охоронна зона лінії електропередачі"), u("право проходу"),
                                      u("з 01.06.2021 по 01.06.2031")};
    const struct {
        const char* item;
        const char* file;
        QStringList texts;
    } cases[] = {
        {"N224", "Технічний звіт", sides + QStringList{number}},
        {"N21", "Акт пая", sides + QStringList{number}},
        {"N5", "Кадастрова справа", sides + QStringList{issued}},
        {"N244", "Кадастровий план 2", sides + restrictions + QStringList{issued}},
        {"N314", "Кадастровий план А3", sides + restrictions + QStringList{issued}},
        {"N1103", "Кадастровий план 1", restrictions + QStringList{issued}},
        {"N20", "Технічний паспорт", {issued}},
        {"N22",
         "Акт погодження меж",
         {u("Коваленко Марія Іванівна, частка 1/2"), u("Коваленко Петро Іванович, частка 1/2"), number}},
        {"N61", "Державний акт А4 1996", {number, u("1100,00 кв.м (0,1100 га)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        p.print->Run(QString::fromLatin1(c.item));
        const QString text = pdf.texts.value(pdf.file);
        if (QString::fromLatin1(c.item) == QLatin1String("N61")) {
            EXPECT_EQ(pdf.file, u("Госакт на право собственности А4 1996.frf"));
        }
        for (const QString& t : c.texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << " not in: " << text.toStdString();
        for (const char* never : {"Серія 00", "серія 00", "Серія  №", "серія  №", " га (0,"})
            EXPECT_FALSE(text.contains(u(never))) << never << " in: " << text.toStdString();
    }
    // The pictures print on the page, inside its margins.
    for (const char* item : {"N19", "N1103", "N22"}) {
        SCOPED_TRACE(item);
        p.print->Run(QString::fromLatin1(item));
        const PdfInk ink = pdfInk(pdf.pdfs.value(pdf.file));
        EXPECT_GT(ink.Pixels, 500);
        EXPECT_TRUE(QRectF(QPointF(5, 5), ink.Page - QSizeF(10, 10)).contains(ink.Millimetres))
            << ink.Millimetres.left() << " " << ink.Millimetres.top() << " " << ink.Millimetres.right() << " "
            << ink.Millimetres.bottom();
    }
    // In hectares the area prints once.
    p.db.m.run("Update Object Set Area_Type = 1");
    p.db.dm().QbObject->refresh();
    p.print->Run(QStringLiteral("N61"));
    const QString act = pdf.texts.value(pdf.file);
    EXPECT_TRUE(act.contains(u("площею 0,1100 га, кадастровий"))) << act.toStdString();
    EXPECT_EQ(prompt.pending(), 0);
}
