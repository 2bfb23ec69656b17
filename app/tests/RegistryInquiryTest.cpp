// The main frame's global search: the registry inquiry of a parcel's number
// printed through its template, and a missing template.
#include "app/Program.h"
#include "data/Data2.h"
#include "data/Data4.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/sql/DbConnection.h"
#include "shell/FStart.h"
#include "shell/ReportRunner.h"
#include "shell/ShellLinks.h"
#include "testsupport/PdfText.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestDb.h"
#include "testsupport/TestEnv.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

namespace {
// Decodes UTF-8 literals so that Cyrillic text reaches SQL binds and comparisons as proper
// Unicode.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Cleans up even when an ASSERT leaves the test early. The report hook goes first: it captures
// locals of the test by reference, and those declared after this object are already destroyed when
// the destructor runs.
struct ProgramRun {
    ~ProgramRun() {
        ReportRunner().SetShowReport(nullptr);
        FreeProgram();
    }
};

const QString kIkn = QStringLiteral("0512300456:01:001:0001");

// A parcel with a holder, a building with its owner and one of every
// document that names it.
void seed() {
    DbConnection& c = DbConnection::current();
    auto run = [&](const char* sql, const QVariantList& binds = {}) { TestDb::runOn(c, u(sql), binds); };
    // Finds the key of the row just inserted as the highest one in the table, so it has to be read
    // before another row goes into that table. With one insert per table here, Max is that row's
    // key.
    auto last = [&](const char* table, const char* key) {
        return TestDb::runAll(
                   c, QStringLiteral("Select Max(%1) From %2").arg(QLatin1String(key), QLatin1String(table)))
            .value(0)
            .toInt();
    };
    // The rows below reach the parcel in two ways: by this generated ID, or by the number in
    // `kIkn`. The inquiry has to follow both.
    const int parcel = RegisterBuilder(c).parcel({.IKN = kIkn, .Address = u("с. Вишневе, вул. Садова, 12")});
    run("Insert Into UserRec (ID_Object, ID_Type, DateFirst, NameUser) Values (?, 0, ?, ?)",
        {parcel, c.dialect().dateValue(QDate(2020, 1, 1)), u("Іваненко Іван")});
    // Kept in a variable because three link rows below tie their documents to this same holder.
    const int user = last("UserRec", "ID_User");
    run("Insert Into Building (ID_Object, ID_IKN, Address) Values (?, ?, ?)",
        {parcel, kIkn, u("Садова 12, хата")});
    run("Insert Into Owner (ID_Building, NameUser) Values (?, ?)",
        {last("Building", "ID_Building"), u("Петренко Ольга")});
    run("Insert Into GosAkt (Blank_Num, ID_Kuatu) Values ('ЯЯ123456', ?)", {kIkn});
    run("Insert Into GosaktLnk (ID_Gosakt, ID_User, ID_Object) Values (?, ?, ?)",
        {last("GosAkt", "ID_Gosakt"), user, parcel});
    run("Insert Into RegCard (C_Number, IKN) Values ('РК000777', ?)", {kIkn});
    run("Insert Into RegCardLnk (ID_RegCard, ID_User, ID_Object) Values (?, ?, ?)",
        {last("RegCard", "ID_RegCard"), user, parcel});
    // The book carries only the first part of the number, 0512300456, while its record below
    // carries the whole of it.
    run("Insert Into BookReg (Number, ID_Kuatu) Values ('41', '0512300456')");
    run("Insert Into BookRec (ID_BookReg, Number, ID_Kuatu, User_Name) Values (?, '9', ?, ?)",
        {last("BookReg", "ID_Bookreg"), kIkn, u("Запис Іваненка")});
    // The lease row itself names no parcel; only the LeasePoly row after it makes the connection.
    run("Insert Into Lease (Reg_Number, LeaserName) Values ('ОР-55', ?)", {u("ТОВ Орендар")});
    run("Insert Into LeasePoly (ID_Lease, ID_Object) Values (?, ?)", {last("Lease", "ID_Lease"), parcel});
    // Order is a reserved word in SQL, hence the quoted table name.
    run("Insert Into \"Order\" (Number, ID_IKN, Customer) Values (314, ?, ?)",
        {kIkn, u("Замовник Сидоренко")});
    run("Insert Into TechDoc (Doc_Number, Name) Values ('ТД-88', ?)",
        {u("Технічна документація із землеустрою")});
    run("Insert Into TechDocLnk (ID_TechDoc, ID_User, ID_Object) Values (?, ?, ?)",
        {last("TechDoc", "ID_TechDoc"), user, parcel});
}

// The ten datasets that must be closed after a search, listed once for both the successful and the
// failing case.
QList<Dataset*> inquiry() {
    return {DM4->QiObject,  DM4->QiUser,    DM4->QiBuilding, DM4->QiOwner, DM4->QiGosAkt,
            DM4->QiRegCard, DM4->QiBookRec, DM4->QiLease,    DM4->QiOrder, DM4->QiTechDoc};
}
} // namespace

TEST(GuiRegistryInquiry, GlobalSearchPrintsTheParcelsRegistry) {
    VLM_REQUIRE_PDFTOTEXT(tool);
    TestEnv env;
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    // Declared after the environment and the scripted helpers, so it is destroyed before them and
    // the program is freed while they still exist.
    ProgramRun run;
    ASSERT_EQ(RunProgram(false), 0);
    ASSERT_NE(DM4, nullptr);
    seed();
    QString asked;
    // Stands in for the question to the user: it records the caption, writes the number through
    // the reference and returns true. It stays installed, so the second search below gets the same
    // number without further scripting.
    ShellLinks::services().AskLine = [&](const QString& caption, QString& text) {
        asked = caption;
        text = kIkn;
        return true;
    };
    QStringList pages;
    bool openWhilePrinting = false;
    // Takes the place of showing the report: the engine is prepared, exported to PDF and read back
    // as text. Whether the inquiry is open is noted here because the datasets are closed again by
    // the time the click returns. A failed ASSERT leaves only this lambda; `pages` then stays
    // empty and the text checks below fail too.
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        openWhilePrinting = DM4->QiObject->isActive();
        ASSERT_TRUE(engine.prepare());
        const QString pdf = env.path(QStringLiteral("inquiry.pdf"));
        ReportExport::toPdf(*engine.prepared(), pdf);
        pages = pdfPages(tool, pdf);
    });
    Start->tbGlobalSeekClick();
    EXPECT_EQ(asked, u("Кадастровый номер"));
    EXPECT_TRUE(openWhilePrinting);
    // Joined so that a value may stand on whichever page the template puts it.
    const QString text = pages.join('|');
    for (const char* expected :
         {"0512300456:01:001:0001", "Іваненко Іван", "Садова 12, хата", "Петренко Ольга", "ЯЯ123456",
          "РК000777", "Запис Іваненка", "ТОВ Орендар", "Замовник Сидоренко", "ТД-88"})
        EXPECT_TRUE(text.contains(u(expected))) << expected << "\n" << text.toStdString();
    for (Dataset* ds : inquiry())
        EXPECT_FALSE(ds->isActive()) << ds->objectName().toStdString();

    // Without the template the runner says so and the inquiry still closes.
    QDir().mkpath(env.path(QStringLiteral("empty")));
    // An empty folder as the resource root makes the template impossible to find. The variable is
    // removed straight after the click, before the checks, so that it doesn't reach later tests in
    // the same process.
    qputenv("VLM_RESOURCES", env.path(QStringLiteral("empty")).toUtf8());
    prompt.expect(u("Не найден файл шаблона - "));
    Start->tbGlobalSeekClick();
    qunsetenv("VLM_RESOURCES");
    EXPECT_EQ(prompt.pending(), 0);
    for (Dataset* ds : inquiry())
        EXPECT_FALSE(ds->isActive()) << ds->objectName().toStdString();
}
