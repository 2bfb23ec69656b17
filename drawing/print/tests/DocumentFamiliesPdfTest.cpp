// The shipped documents of the drawing editor's "Печать", printed for a
// seeded parcel through the preview's export to PDF: every one shows the
// parcel's cadastral number, its holder and area and the number and date of
// its title document (the state act, or the lease for the contracts).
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
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The seeding and the expected texts share this one constant, so a document passes only when it
// prints the very number the parcel was stored with.
const char* const kIkn = "5123456789:01:001:0042";

// One parcel of 1200 square metres with a lettered contour, its holder with
// a purpose and a decision, the holder's state act, a lease, a plan contour
// and a technical document; the register started on it and a drawing
// document composing its picture.
struct SeededParcel {
    // Declared first and so destroyed last. The destructor unregisters the library by its raw
    // pointer while this owner still holds it.
    std::shared_ptr<TfrVlmLib> functions = std::make_shared<TfrVlmLib>();
    RegisterDb db;
    int parcel = 0;
    int user = 0;
    QList<int> points;
    EditorHost host;
    QTemporaryDir program;
    TStartData start;
    // The members from here on are destroyed in reverse order: the layers go before the composer
    // they were built on, the composer and the print commands before the document, and the
    // document before the host and the register it uses.
    std::unique_ptr<DrawingDocument> doc;
    std::unique_ptr<TDrawPrint> print;
    std::unique_ptr<PictureComposer> composer;
    std::unique_ptr<PictureLayers> layers;

    // Fills the register's tables only. The working module starts in startEditor(), so a test can
    // still add rows of its own between the two, as the state act test does with its legal forms.
    explicit SeededParcel(DbKind kind) : db(kind) {
        // The program's report functions, as the main frame registers them.
        ReportFunctionLibrary::registerLibrary(functions);
        // The clerk who enters the neighbours may change boundaries.
        if (db.m.isPg())
            db.m.grant(db.m.login(), 1, Modules::withRegisters({22}));
        const SqlDialect& d = db.m.conn().dialect();
        parcel = db.addParcel(u(kIkn), 0, u("с. Вербівка, вул. Шкільна, 7"));
        // The figures agree with the contour seeded below: its sides are 40 and 30, so the area is
        // 40 × 30 = 1200 and the perimeter 2 × (40 + 30) = 140.
        db.m.run("Update Object Set Area = 1200, Perimetr = 140 Where ID_Object = ?", {parcel});
        const int uses = db.build.insert("Uses", {"Name"},
                                         {u("для ведення особистого селянського господарства")}, "ID_Uses");
        const int decision = db.build.decision({.Name = u("рішення Вербівської сільської ради"),
                                                .Dec_Date = d.dateValue(QDate(2020, 12, 1)),
                                                .Dec_Num = "77"});
        // The purpose and the decision are inserted beforehand because this row refers to them by
        // their keys. The act and the technical document below need this row's key in turn.
        user = db.build.holder({.ID_Object = parcel,
                                .ID_TypeOwner = 1,
                                .ID_People = 3,
                                .NameUser = u("Коваленко Марія Іванівна"),
                                .Part = "1/2",
                                .DateFirst = d.dateValue(QDate(2020, 1, 1)),
                                .ID_Uses = uses,
                                .ID_Decision = decision});
        // The registration date (15.03.2021) and the date of issue (01.04.2021) differ on purpose
        // of checking: kAct holds the first, while the second is expected of the state acts alone.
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
        // The fifth pair repeats the first and closes the rectangle, so there are four distinct
        // corners, one for each neighbour in enterNeighbours().
        const int contour = db.build.contour({.ID_Object = parcel, .Number = 1, .Area = 1200},
                                             {{100, 200}, {140, 200}, {140, 230}, {100, 230}, {100, 200}});
        // The order by SortNumber is what ties points[i] to the i-th neighbour. Without it the
        // database could return the corners in another order and the neighbours would land on
        // other sides.
        for (const QVariant& point : TestDb::runAll(
                 db.m.conn(),
                 QStringLiteral("Select ID_Point From Point Where ID_Polygon = ? Order By SortNumber"),
                 {contour}))
            points << point.toInt();
        // Every point gets the same length instead of its side's own 40 or 30. Four sides of 35
        // still add up to the perimeter of 140.
        db.m.run("Update Point Set LenLine = 35 Where ID_Polygon = ?", {contour});
        for (const char* l : {"А", "Б", "В", "Г"})
            db.m.run("Insert Into TypeLitera (Litera) Values (?)", {u(l)});
        db.build.plan({.ID_Object = parcel, .Name = u("рілля"), .Area = 1200});
    }

    // The first four corners' neighbours, stored through the working module
    // as the adjacency card stores them: it gives the letters А to Г.
    void enterNeighbours() {
        // Locating and appending below need open datasets. One that is already open is left as it
        // is.
        for (Dataset* ds : {db.dm().TbPolygon, db.dm().TbPoint, db.dm().TbVector})
            if (!ds->isActive())
                ds->open();
        const char* neighbours[] = {"землі Петренка", "дорога", "землі запасу", "землі Гнатюка"};
        for (int i = 0; i < 4 && i < points.size(); ++i) {
            // The corner has to be current before the append: only the description is set on the
            // new row, so its link to the corner rests on where TbPoint stands.
            ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), points[i]));
            db.dm().TbVector->append();
            db.dm().TbVector->fieldByName(QStringLiteral("Opismej")).setAsString(u(neighbours[i]));
            db.dm().TbVector->post();
        }
    }

    // Must run once per fixture, after the test's extra rows are in and before the first print. It
    // stays a void method outside the constructor because ASSERT_TRUE leaves by a plain return,
    // which a constructor does not allow.
    void startEditor() {
        start.StartPath = program.path();
        // The working folder is read from the start data in force until now, so this line has to
        // precede SetStartData; afterwards StartData() would give this object's own unset path.
        // The program folder is a temporary one.
        start.WorkPath = StartData().WorkPath;
        SetStartData(&start);
        ASSERT_TRUE(db.startOn(parcel));
        enterNeighbours();
        doc = std::make_unique<DrawingDocument>(host);
        // The lambda keeps a pointer to this fixture, so the fixture must not be copied or moved
        // once the editor has started.
        doc->Connection = [this]() -> DbConnection& { return db.m.conn(); };
        print = std::make_unique<TDrawPrint>(*doc);
        // The print commands take the current holder from the row TbUser stands on. The refresh
        // comes first because it may change the current row, and the locate then settles it on the
        // seeded holder.
        Dataset& users = *db.dm().TbUser;
        users.refresh();
        ASSERT_TRUE(users.locate(QStringLiteral("ID_User"), user));
        // 400 by 300 has the same 4:3 proportion as the 40 by 30 parcel.
        host.VlmImageWidth = host.OBJImageWidth = 400;
        host.VlmImageHeight = host.OBJImageHeight = 300;
        host.ListLayers[EditorHost::RowParcel].ShownImage = EditorHost::ImageShown;
        composer = std::make_unique<PictureComposer>(*doc);
        layers = std::make_unique<PictureLayers>(*composer);
        // Comes last, when the connection, the current holder, the image sizes, the composer and
        // the layers are all in place.
        doc->FormActivate();
    }
    // The start data and the function library are reached through pointers to members of this
    // object, so both are withdrawn here, before the members themselves are destroyed.
    ~SeededParcel() {
        SetStartData(nullptr);
        ReportFunctionLibrary::unregisterLibrary(functions.get());
    }
};

// Each report shown goes through the preview window, whose export writes
// the PDF; the PDF's text is kept by the template's file name.
struct PreviewPrints {
    QTemporaryDir out;
    // The template shown last. A command that shows no report leaves the previous name here, so a
    // test compares it right after each run.
    QString file;
    QMap<QString, QString> texts;

    explicit PreviewPrints(const QString& pdftotext) {
        // The handler captures this object, so the object must outlive every print. The destructor
        // takes the handler away again.
        ReportRunner().SetShowReport([this, pdftotext](ReportEngine& engine) {
            file = QFileInfo(engine.fileName()).fileName();
            // The PDFs are numbered by the texts kept so far: 0.pdf, 1.pdf and so on.
            const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(texts.size()));
            // The pieces of text are joined with a bar, so an expected value must lie within one
            // piece to be found. Printing a template again replaces its earlier text.
            texts[file] = pdfThroughPreview(engine, pdftotext, pdf).join(QLatin1Char('|'));
        });
    }
    ~PreviewPrints() { ReportRunner().SetShowReport(nullptr); }
};

// The values every document of the family shows.
void expectShows(const QMap<QString, QString>& texts, const QStringList& files, const QStringList& values) {
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        // A document that was not printed ends the whole check here, leaving the later files
        // unchecked. A missing value below is only recorded, so one run lists every value a text
        // lacks.
        ASSERT_TRUE(texts.contains(f)) << "not printed";
        const QString text = texts.value(f);
        for (const QString& v : values)
            EXPECT_TRUE(text.contains(v)) << v.toStdString() << " not in: " << text.toStdString();
    }
}

const QStringList kParcel = {u(kIkn), u("Коваленко Марія Іванівна"), u("1200,00")};
// The blank number "ЯЯ123456" is looked for as series and number apart, so it is found both when
// printed together and when printed as "ЯЯ № 123456".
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
        // The key of one of the three TypeLegal rows inserted above.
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
        // No Where is needed, since the register holds a single act. The refresh after it lets the
        // open dataset see the new legal form before the command chooses its template.
        p.db.m.run("Update GosAkt Set ID_TypeLegal = ?", {c.legal});
        p.db.dm().QiGosAkt->refresh();
        // Both settings are written for every case, so none inherits a choice from the case before
        // it.
        Settings::SetChoice(Setting::RadioGroup15, c.privateForm);
        Settings::SetChoice(Setting::rgFormBlankTerm, c.permanentForm);
        p.print->Run(QString::fromLatin1(c.item));
        EXPECT_EQ(pdf.file, u(c.file));
        files << u(c.file);
    }
    // A line object takes the energy form of permanent use.
    p.db.m.run("Update Object Set ID_Type = 1");
    // The legal form is still 3 from the last case; the object's type alone now turns the A3
    // choice to the energy form.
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
        // The expected name comes from the command table, which works only for commands with a
        // fixed template. The state acts have an empty one there, so their test spells the names
        // out.
        files << QString::fromUtf8(DrawingPrint::FindPrintItem(QString::fromLatin1(item))->Template);
    }
    // Of the act, only the number and the registration date are required here; the contracts need
    // not show its series or registration number.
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
    // The order matters: the checks below pick N1103 as files[0] and N22 as files[3].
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
    // Checked apart from the list because only the cadastral number is expected on this sheet, not
    // the holder or the act. Had it not been printed, the lookup would give an empty text and
    // fail.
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
        // Records what was really shown rather than the table's template, so the comparison below
        // also catches a command that printed nothing: the name before it would appear twice.
        files << pdf.file;
    }
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(files,
              (QStringList{u("Поземельная книга.frf"), u("Техническая документация.frf"),
                           u("Технический отчёт.frf"), u("Технический отчёт - оформление.frf"),
                           u("Технический паспорт земельного участка.frf"), u("Кадастровое дело.frf")}));
    expectShows(pdf.texts, files, kParcel + kAct);
    // The land balance of the technical documentation: the plan contour's area as arable land.
    EXPECT_TRUE(pdf.texts[files[1]].contains(u("Баланс"))) << pdf.texts[files[1]].toStdString();
    EXPECT_EQ(prompt.pending(), 0);
}
