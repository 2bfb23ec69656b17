// The print commands that read the register: the state act's holder
// queries, its legal form, the technical documentation's balance and the
// state act printed to PDF from the shipped template, on both back ends.
#include "drawing/DrawingDocument.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureLayers.h"
#include "drawing/print/DrawingPrint.h"
#include "geometry/GeometryDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPrepared.h"
#include "platform/sql/SqlDialect.h"
#include "register/tests/RegisterFixture.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"
#include "shell/frVlmLib.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct ProgramReportFunctions {
    std::shared_ptr<TfrVlmLib> lib = std::make_shared<TfrVlmLib>();
    ProgramReportFunctions() { ReportFunctionLibrary::registerLibrary(lib); }
    ~ProgramReportFunctions() { ReportFunctionLibrary::unregisterLibrary(lib.get()); }
};

struct RecordingRunner : TReportRunner {
    QStringList runs;
    RecordingRunner() { SetReportRunner(this); }
    ~RecordingRunner() override { SetReportRunner(nullptr); }
    void RunReportTemplate(const QString& path, bool, const QVariantHash&) override {
        runs << QFileInfo(path).fileName();
    }
};

// The register started on one parcel with a drawing document over it; the
// program's report functions registered, as the main frame does.
struct PrintDb {
    ProgramReportFunctions functions;
    RegisterDb db;
    int parcel = 0;
    EditorHost host;
    std::unique_ptr<DrawingDocument> doc;
    std::unique_ptr<TDrawPrint> print;

    explicit PrintDb(DbKind kind, const QString& ikn = QStringLiteral("5123456789:01:001:0042")) : db(kind) {
        parcel = db.addParcel(ikn, 0, QStringLiteral("с. Вербівка, вул. Шкільна, 7"));
    }
    void start() {
        ASSERT_TRUE(db.startOn(parcel));
        doc = std::make_unique<DrawingDocument>(host);
        doc->Connection = [this]() -> DbConnection& { return db.m.conn(); };
        print = std::make_unique<TDrawPrint>(*doc);
    }
    // Dates are written as the program writes them.
    int holder(const char* name, const QVariant& owner, const QVariant& people, const QVariant& firm,
               const QVariant& decision, const QDate& first, const QDate& last = QDate()) const {
        const SqlDialect& d = db.m.conn().dialect();
        return db.build.holder({.ID_Object = parcel,
                                .ID_TypeOwner = owner,
                                .ID_People = people,
                                .ID_Firm = firm,
                                .NameUser = QString::fromUtf8(name),
                                .Part = QStringLiteral("1/2"),
                                .DateFirst = d.dateValue(first),
                                .DateLast = d.dateValue(last),
                                .ID_Decision = decision});
    }
    // The holder becomes the current one.
    void select(int user) {
        Dataset& users = *db.dm().TbUser;
        users.refresh();
        ASSERT_TRUE(users.locate(QStringLiteral("ID_User"), user));
    }
};

QStringList names(Dataset& ds) {
    QStringList r = columnOf(ds, "NameUser");
    r.sort();
    return r;
}
} // namespace

VLM_BOTH_BACKENDS(PrintHolders, StateActQueriesTakeTodaysHoldersBound, DbKind kind) {
    PrintDb p(kind);
    const QDate today = QDate::currentDate();
    const QDate past(2020, 1, 1);
    const int a = p.holder("Андрієнко", 1, 1, QVariant(), 10, past);
    p.holder("Бондар", 1, 2, QVariant(), 11, past);
    p.holder("Гнатюк до сьогодні", 1, 3, QVariant(), 11, past, today);
    p.holder("Дорош до вчора", 1, 4, QVariant(), 11, past, today.addDays(-1));
    p.holder("Єрмак із завтра", 1, 5, QVariant(), 11, today.addDays(1));
    p.holder("Андрієнко за іншим рішенням", 1, 1, QVariant(), 12, past);
    const int nobody = p.holder("Без особи", 1, QVariant(), QVariant(), 13, past);
    const int firm = p.holder("ТОВ Поле", 4, QVariant(), 7, 14, past);
    p.holder("ТОВ Лан", 4, QVariant(), 8, 15, past);
    p.holder("ТОВ Поле за іншим рішенням", 4, QVariant(), 7, 16, past);
    // Legal forms of the state acts: none for the person, permanent use for
    // the firm, a lease for the holder without a person.
    p.db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (3, 'постійного користування')");
    p.db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (4, 'оренди')");
    p.db.build.act({.ID_TypeLegal = 3, .Link = {firm, p.parcel}});
    p.db.build.act({.ID_TypeLegal = 4, .Link = {nobody, p.parcel}});
    p.start();
    RecordingRunner runner;
    ScriptedPrompt prompt;
    Settings::SetChoice(Setting::RadioGroup15, 0);
    Settings::SetChoice(Setting::rgFormBlankTerm, 1);

    const struct {
        int user;
        QStringList holders, others;
        const char* act; // empty: the warning
    } cases[] = {
        {a,
         {"Андрієнко", "Бондар"},
         {"Андрієнко за іншим рішенням"},
         "Госакт на право собственности А4 2000.frf"},
        // Without a person: every person's holding valid today.
        {nobody, {"Андрієнко", "Андрієнко за іншим рішенням", "Без особи", "Бондар"}, {}, ""},
        {firm,
         {"ТОВ Лан", "ТОВ Поле"},
         {"ТОВ Поле за іншим рішенням"},
         "Госакт на право постоянного пользования А4.frf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        p.select(c.user);
        runner.runs.clear();
        if (!*c.act)
            prompt.expect(DrawingPrint::StateActWarning());
        p.print->Run(QStringLiteral("ToolButton22"));
        EXPECT_EQ(names(*p.db.dm().QuerySQL), c.holders);
        EXPECT_EQ(names(*p.db.dm().QbSql), c.others);
        EXPECT_EQ(runner.runs, *c.act ? QStringList{QString::fromUtf8(c.act)} : QStringList());
        EXPECT_EQ(prompt.pending(), 0);
    }
}

VLM_BOTH_BACKENDS(PrintLandBook, QueriesOfTheBookCloseAfterwards, DbKind kind) {
    PrintDb p(kind);
    const int person = p.holder("Коваль", 1, 5, QVariant(), 1, QDate(2020, 1, 1));
    p.holder("ТОВ Лан", 4, QVariant(), 8, 2, QDate(2020, 1, 1));
    p.db.build.act({.Blank_Num = "ЯЯ 1", .Link = {person, p.parcel}});
    p.start();
    int people = -1, firms = -1, acts = -1;
    struct Peek : RecordingRunner {
        std::function<void()> at;
        void RunReportTemplate(const QString& path, bool merge, const QVariantHash&) override {
            RecordingRunner::RunReportTemplate(path, merge, {});
            at();
        }
    } peek;
    peek.at = [&] {
        people = p.db.dm().QuerySQL->recordCount();
        firms = p.db.dm().QbSql->recordCount();
        acts = p.db.dm().QbAny->recordCount();
    };
    p.print->Run(QStringLiteral("N121"));
    EXPECT_EQ(peek.runs, QStringList{"Поземельная книга.frf"});
    EXPECT_EQ(people, 1);
    EXPECT_EQ(firms, 1);
    EXPECT_EQ(acts, 1);
    EXPECT_FALSE(p.db.dm().QuerySQL->isActive());
    EXPECT_FALSE(p.db.dm().QbSql->isActive());
    EXPECT_TRUE(p.db.dm().QbAny->isActive());
}

VLM_BOTH_BACKENDS(PrintTechnicalDocs, BalanceVariablesAndThePlanFilterUndone, DbKind kind) {
    PrintDb p(kind);
    p.db.build.soil({.ID_Object = p.parcel, .Name = "1", .Number = 1, .ID_TypeLand = 1, .Area = 500});
    p.db.build.plan({.ID_Object = p.parcel, .Name = "Двір", .Area = 120});
    p.start();
    {
        RecordingRunner runner;
        p.print->Run(QStringLiteral("ToolButton19"));
        EXPECT_EQ(runner.runs, QStringList{"Техническая документация.frf"});
        const Geometry::BalanceTable expected = Geometry::Db::CalcLandBalance(
            p.db.m.conn(), p.parcel, Geometry::Db::RecalcSettingsFromSettings());
        double sum = 0;
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 9; ++c) {
                const QVariant v = runner.frReport().variable(QStringLiteral("SLandUse%1%2").arg(r).arg(c));
                ASSERT_TRUE(v.isValid()) << r << c;
                EXPECT_DOUBLE_EQ(v.toDouble(), expected[size_t(r - 1)][size_t(c - 1)]) << r << c;
                sum += v.toDouble();
            }
        EXPECT_GT(sum, 0);
    }
    EXPECT_FALSE(p.db.dm().TbPlan->filtered());
    // The main frame's runner with the shipped template: the filter goes afterwards.
    ScriptedPrompt prompt;
    p.print->Run(QStringLiteral("N215"));
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_FALSE(p.db.dm().TbPlan->filtered());
}

VLM_BOTH_BACKENDS(GuiPrintStateAct, ShippedTemplatesToPdf, DbKind kind) {
    VLM_REQUIRE_PDFTOTEXT(pdftotext);
    PrintDb p(kind);
    const int user = p.holder("Коваленко Марія", 1, 3, QVariant(), 1, QDate(2020, 1, 1));
    p.db.build.contour({.ID_Object = p.parcel, .Number = 1},
                       {{100, 200}, {140, 200}, {140, 230}, {100, 230}, {100, 200}});
    QTemporaryDir program;
    TStartData start;
    start.StartPath = program.path();
    start.WorkPath = StartData().WorkPath;
    SetStartData(&start);
    p.start();
    p.select(user);
    p.host.VlmImageWidth = p.host.OBJImageWidth = 400;
    p.host.VlmImageHeight = p.host.OBJImageHeight = 300;
    p.host.ListLayers[EditorHost::RowParcel].ShownImage = EditorHost::ImageShown;
    PictureComposer composer(*p.doc);
    PictureLayers layers(composer);
    p.doc->FormActivate();
    Settings::SetChoice(Setting::RadioGroup15, 1);

    QTemporaryDir out;
    const QString pdf = out.filePath("act.pdf");
    bool picture = false;
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        engine.prepare();
        for (const PreparedPage& page : engine.prepared()->pages)
            for (const PreparedItem& i : page.items)
                picture = picture || (i.picture && i.rect.width() > 10 && i.rect.height() > 10);
        ReportExport::toPdf(*engine.prepared(), pdf);
    });
    struct Reset {
        ~Reset() {
            ReportRunner().SetShowReport(nullptr);
            SetStartData(nullptr);
        }
    } reset;
    ScriptedPrompt prompt;
    p.print->Run(QStringLiteral("N61"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString text = pdfPages(pdftotext, pdf).join('|');
    EXPECT_TRUE(text.contains("5123456789:01:001:0042")) << text.toStdString();
    EXPECT_TRUE(text.contains("Коваленко Марія")) << text.toStdString();
    EXPECT_TRUE(picture) << "the act holds the parcel's picture";
    EXPECT_EQ(StartData().PrintMode, 0);

    // The boundary description of the shipped templates: the parcel, its holder and the picture.
    QFile::remove(pdf);
    picture = false;
    p.print->Run(QStringLiteral("ToolButton21"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString description = pdfPages(pdftotext, pdf).join('|');
    EXPECT_TRUE(description.contains("ОПИС МЕЖ")) << description.toStdString();
    EXPECT_TRUE(description.contains("5123456789:01:001:0042")) << description.toStdString();
    EXPECT_TRUE(description.contains("Коваленко Марія")) << description.toStdString();
    EXPECT_TRUE(picture);
}
