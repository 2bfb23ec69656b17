// The real-estate register without windows: the list's statement from the
// filter and the sort, the batch and single marks with a literal prefix,
// the query panel's guard, the quick find and the deletions' right.
#include "data/AccessRights.h"
#include "data/Data4.h"
#include "data/tests/ModulesFixture.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/buildings/BuildingLogic.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/sql/SqlSelectGuard.h"
#include "shell/ReportRunner.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QComboBox>
#include <QPushButton>

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Checks the building list's logic directly on a test database, with scripted answers in place of
// dialogs. The Buildings functions take no data module as an argument; they reach the list through
// the global DM4, which this fixture points at its own module while a test runs. A test usually
// inserts rows, calls Rebuild to load the list, acts on the current row, and compares both the
// list and the table. Rows inserted by SQL show in the list only after it is loaded again, so
// Rebuild follows the inserts.
struct BuildingDb {
    Modules m;
    // Declared after m because it takes m's connection; members are built in the order of
    // declaration.
    RegisterBuilder build{m.conn()};
    TDM4 dm4;
    explicit BuildingDb(DbKind kind) : m(kind) {
        m.startWorking();
        DM4 = &dm4;
        dm4.Create();
    }
    // The body runs before the members are destroyed, so the global is cleared while dm4 still
    // exists. It is left alone if it already points at another module.
    ~BuildingDb() {
        if (DM4 == &dm4)
            DM4 = nullptr;
    }
    // Returns the new row's ID_Building, which tests use to attach holders and pledges or to
    // recognise the row later.
    int building(const QString& ikn, const QString& address, const char* barcode = "") {
        return build.insert(QStringLiteral("Building"),
                            {QStringLiteral("ID_IKN"), QStringLiteral("Address"), QStringLiteral("Barcode")},
                            {ikn, address, QString::fromLatin1(barcode)}, QStringLiteral("ID_Building"));
    }
    // The first value of the result as an int; a null value gives 0.
    int count(const QString& sql, const QVariantList& binds = {}) { return m.value(sql, binds).toInt(); }
    // Reads the list's current row, so the answer changes whenever the tested call moves the list.
    QString current(const char* field) {
        return dm4.QbBuilding->fieldByName(QString::fromLatin1(field)).AsString();
    }
};
} // namespace

// The shown statement: four lines with the filter's apostrophes doubled;
// without a filter three.
TEST(Buildings, ShownStatement) {
    // The second argument is the name of a sort button, and the statement turns it into a column:
    // sbSortAddress gives Order By Address.
    const Buildings::Statement s =
        Buildings::BuildStatement(QStringLiteral("12345"), QStringLiteral("sbSortAddress"));
    EXPECT_EQ(
        s.shown.split(QLatin1Char('\n')),
        (QStringList{QStringLiteral("Select * "), QStringLiteral("From Building "),
                     QStringLiteral("Where ID_IKN Like '12345%' "), QStringLiteral("Order By Address")}));
    // The shown text spells the filter out for the reader, while the text that is run must not
    // contain its value.
    EXPECT_FALSE(s.run.contains(QLatin1String("12345")));
    const Buildings::Statement q =
        Buildings::BuildStatement(QStringLiteral("1'2"), QStringLiteral("sbSortCode"));
    EXPECT_TRUE(q.shown.contains(QLatin1String("Like '1''2%' ")));
    // Compared as one string, so the space before each line break counts too.
    EXPECT_EQ(Buildings::BuildStatement(QString(), QStringLiteral("sbSortName")).shown,
              QStringLiteral("Select * \nFrom Building \nOrder By Name"));
}

// The filter is a literal prefix in the list and in the batch marks; an
// empty filter marks the whole table; hostile filters change and delete
// nothing.
VLM_BOTH_BACKENDS(Buildings, FilterAndBatchMarks, DbKind kind) {
    BuildingDb db(kind);
    db.building(QStringLiteral("1234567890:01:001:0001"), u("вул. Лісова, 1"));
    db.building(QStringLiteral("1234567890:01:001:0002"), u("вул. Лісова, 2"));
    db.building(QStringLiteral("5234567890:01:001:0003"), u("вул. Польова, 3"));
    // A number made of the LIKE wildcards and an apostrophe, so that a literal match and a pattern
    // match give different counts.
    db.building(QStringLiteral("%1'2_x"), u("дивний"));
    const struct {
        const char* filter;
        // Counts for a literal prefix: "12345" fits the first two numbers, "%" only the odd one,
        // and "_" none, since no number starts with an underscore. As wildcards, "%" and "_" would
        // each match all four rows.
        int shown;
    } filters[] = {{"12345", 2}, {"", 4}, {"%", 1}, {"1'; DELETE FROM Building; --", 0},
                   {"%1'2", 1},  {"_", 0}};
    for (const auto& f : filters) {
        Buildings::Rebuild(QString::fromUtf8(f.filter), QStringLiteral("sbSortIKN"));
        EXPECT_EQ(db.dm4.QbBuilding->recordCount(), f.shown) << f.filter;
        // The filter stays on ID_IKN whichever column sorts the list, so the count must be the
        // same in both orders.
        Buildings::Rebuild(QString::fromUtf8(f.filter), QStringLiteral("sbSortAddress"));
        EXPECT_EQ(db.dm4.QbBuilding->recordCount(), f.shown) << f.filter;
    }
    EXPECT_EQ(db.count("Select Count(*) From Building"), 4);

    ScriptedPrompt prompt;
    const QString markQuestion =
        u("Вы уверены, что хотите пометить все объекты от начала списка зелёными пометками ?");
    const QString clearQuestion =
        u("Вы уверены, что хотите убрать зелёные пометки со всех участков от начала списка ?");
    const QString marked = QStringLiteral("Select Count(*) From Building Where OK = ?");
    // Cancel must make MarkAll return false and leave the table without a single mark.
    prompt.expect(markQuestion, MbCancel);
    EXPECT_FALSE(Buildings::MarkAll(true, QString(), QStringLiteral("sbSortIKN")));
    EXPECT_EQ(db.count(marked, {u("ю")}), 0);
    for (const char* hostile : {"1'; DELETE FROM Building; --", "%", "_"}) {
        prompt.expect(markQuestion, MbOk);
        // True means the question was confirmed, not that rows were marked: two of these three
        // filters match nothing and still return true.
        EXPECT_TRUE(Buildings::MarkAll(true, QString::fromUtf8(hostile), QStringLiteral("sbSortIKN")));
        EXPECT_EQ(db.count(marked, {u("ю")}), hostile[0] == '%' ? 1 : 0) << hostile;
        prompt.expect(clearQuestion, MbOk);
        // Takes the marks off again with the same filter, so that the next round counts from zero.
        Buildings::MarkAll(false, QString::fromUtf8(hostile), QStringLiteral("sbSortIKN"));
    }
    EXPECT_EQ(db.count("Select Count(*) From Building"), 4);
    prompt.expect(markQuestion, MbOk);
    Buildings::MarkAll(true, QStringLiteral("12345"), QStringLiteral("sbSortIKN"));
    EXPECT_EQ(db.count(marked, {u("ю")}), 2);
    // With an empty filter, the whole table, whatever the list shows.
    prompt.expect(markQuestion, MbOk);
    Buildings::MarkAll(true, QString(), QStringLiteral("sbSortIKN"));
    EXPECT_EQ(db.count(marked, {u("ю")}), 4);
    prompt.expect(clearQuestion, MbOk);
    // Only the number beginning with 5 loses its mark, so four marked rows become three.
    Buildings::MarkAll(false, QStringLiteral("5"), QStringLiteral("sbSortIKN"));
    EXPECT_EQ(db.count(marked, {u("ю")}), 3);
    // An equality test does not match NULL, so this shows that the batch clear stores a value.
    // Switching a single mark off with ToggleMark leaves NULL instead, as the next test checks.
    EXPECT_EQ(db.count(marked, {QString(QLatin1String(""))}), 1);
    EXPECT_EQ(prompt.pending(), 0);
}

// Toggling the mark moves on to the next building, except on the last; the
// quick find finds by number, barcode and address.
VLM_BOTH_BACKENDS(Buildings, SingleMarksAndQuickFind, DbKind kind) {
    BuildingDb db(kind);
    db.building(QStringLiteral("1234567890:01:001:0001"), u("вул. Лісова, 1"), "1234520000000001");
    db.building(QStringLiteral("1234567890:01:001:0002"), u("вул. Польова, 2"), "1234520000000002");
    Buildings::Rebuild(QString(), QStringLiteral("sbSortIKN"));
    Dataset& b = *db.dm4.QbBuilding;
    b.first();
    // The first call marks 0001 and moves to 0002. The second marks 0002 and stays, as there is no
    // next row. The third therefore meets 0002 again and takes its mark off, which leaves 0001 as
    // the one marked building.
    Buildings::ToggleMark();
    EXPECT_EQ(db.current("ID_IKN"), QStringLiteral("1234567890:01:001:0002"));
    Buildings::ToggleMark();
    EXPECT_EQ(db.current("ID_IKN"), QStringLiteral("1234567890:01:001:0002"));
    EXPECT_EQ(db.current("Ok"), u("ю"));
    Buildings::ToggleMark();
    EXPECT_TRUE(b.fieldByName(QStringLiteral("Ok")).IsNull());
    EXPECT_EQ(db.count("Select Count(*) From Building Where OK = ?", {u("ю")}), 1);
    // ToggleMark left the list on 0002, so it goes back to the row that still has its mark.
    b.first();
    Buildings::ClearMark();
    EXPECT_EQ(db.count("Select Count(*) From Building Where OK = ?", {u("ю")}), 0);

    // The flag picks FindNumber or FindAddress. One number box serves both codes, and the wording
    // of a failure follows the answer: "99" is reported as a barcode, "1:" as a cadastral number.
    // "1:" is not found because the stored numbers go on with 2 after the 1. "вул. П" is enough
    // for "вул. Польова, 2", as the address is matched by its beginning.
    const struct {
        bool number;
        const char* answer;
        const char* found; // ID_IKN ending; null: the message
        const char* message;
    } cases[] = {
        {true, "1234567890:01:001:0002", "0002", nullptr},
        {true, "1234520000000002", "0002", nullptr},
        {true, "99", nullptr, "Штрихкод 99 не найден в базе !"},
        {true, "1:", nullptr, "Кадастровый номер 1: не найден в базе !"},
        {false, "вул. П", "0002", nullptr},
        {false, "пр.", nullptr, "Адрес объекта пр. не найден в базе !"},
    };
    for (const auto& c : cases) {
        // Starts each case on 0001, so that ending on 0002 proves the search moved the list.
        b.first();
        const QString answer = QString::fromUtf8(c.answer);
        const QString message =
            c.number ? Buildings::FindNumber(b, answer) : Buildings::FindAddress(b, answer);
        // An empty message is the sign of success; otherwise the returned text is what the user is
        // to be told.
        if (c.found) {
            EXPECT_TRUE(message.isEmpty()) << c.answer;
            EXPECT_TRUE(db.current("ID_IKN").endsWith(QLatin1String(c.found))) << c.answer;
        } else {
            EXPECT_EQ(message, u(c.message));
        }
    }
    // The first character typed chooses the caption: a digit means a number or barcode, a letter
    // such as the Cyrillic U+0411 an address.
    EXPECT_EQ(Buildings::QuickFindCaption(QLatin1Char('5')), u("Найти кад.номер/штрих-код"));
    EXPECT_EQ(Buildings::QuickFindCaption(QChar(0x0411)), u("Найти адрес объекта"));
}

// The query panel runs only for right 50 and only one reading statement; a
// refused text leaves the list and the table as they were. Deleting needs
// right 21.
VLM_BOTH_BACKENDS(Buildings, QueryPanelAndRights, DbKind kind) {
    BuildingDb db(kind);
    const int first = db.building(QStringLiteral("1234567890:01:001:0001"), u("вул. Лісова, 1"));
    db.building(QStringLiteral("5234567890:01:001:0002"), u("вул. Польова, 2"));
    // The filter leaves one of the two buildings in the list, so a statement that got through
    // would show as a changed record count.
    Buildings::Rebuild(QStringLiteral("1"), QStringLiteral("sbSortIKN"));
    TDM1& dm = *db.m.dm1;
    dm.LoginRights.clear();
    // A missing right raises an exception, unlike a refused statement below, which shows a message
    // and returns false.
    EXPECT_THROW(Buildings::TableActive(QStringLiteral("Select * From Building")), VlmError);
    ScriptedPrompt prompt;
    // Without the right, deletion returns false; no question is queued because it is not expected
    // to get as far as asking.
    EXPECT_FALSE(Buildings::DeleteBuilding());
    EXPECT_FALSE(Buildings::CanDelete());

    dm.LoginRights = {AccessRights::QueryPanel};
    // An update, a select with a delete behind it, and a plain delete. The second shows that a
    // harmless beginning is not enough to let a text through.
    for (const char* refused : {"Update Building Set Ok = 'ю'",
                                "Select * From Building; Delete From Building", "Delete From Building"}) {
        prompt.expect(QString::fromUtf8(SqlSelectGuard::kRefused));
        EXPECT_FALSE(Buildings::TableActive(QString::fromUtf8(refused))) << refused;
        EXPECT_EQ(db.dm4.QbBuilding->recordCount(), 1) << refused;
    }
    EXPECT_EQ(db.count("Select Count(*) From Building"), 2);
    // The buildings were inserted without a mark, so any value here could only have come from the
    // refused update.
    EXPECT_EQ(db.count("Select Count(*) From Building Where OK Is Not Null"), 0);
    // An accepted statement replaces the list's own, filter included: the count goes from one to
    // two, and the list stands on the first address, вул. Лісова, 1.
    EXPECT_TRUE(Buildings::TableActive(QStringLiteral("Select * From Building Order By Address")));
    EXPECT_EQ(db.dm4.QbBuilding->recordCount(), 2);
    EXPECT_EQ(db.dm4.QbBuilding->fieldByName(QStringLiteral("ID_Building")).AsInteger(), first);

    // The set is replaced, not extended, so deletion has to work without the query panel's right.
    dm.LoginRights = {AccessRights::DeleteAndBulkEdit};
    // The question names the current building, which is still the first row of the list opened by
    // the typed statement.
    prompt.expect(u("Вы уверены, что хотите удалить объект - вул. Лісова, 1 ?"), MbOk);
    EXPECT_TRUE(Buildings::DeleteBuilding());
    EXPECT_EQ(db.count("Select Count(*) From Building"), 1);
    EXPECT_EQ(prompt.pending(), 0);
}

// The shipped registration card shows the current building with its holders
// and pledge.
VLM_BOTH_BACKENDS(Buildings, RegistrationCardTemplate, DbKind kind) {
    BuildingDb db(kind);
    const int building =
        db.building(QStringLiteral("1234567890:01:001:0001"), u("вул. Лісова, 1"), "1234520000000001");
    // The values are chosen for their formatting: 123.5 has to come out as 123,50, and the
    // holder's date of 4 May 2021 as 04.05.2021.
    db.m.run("Update Building Set Name = ?, Area = 123.5 Where ID_Building = ?", {u("Клуня"), building});
    db.m.run("Insert Into Owner (ID_Building, NameUser, Part, DateFirst) Values (?, ?, '1/2', ?)",
             {building, u("Коваль"), QDateTime(QDate(2021, 5, 4), QTime())});
    db.m.run("Insert Into Pledge (ID_Building, ID_Bank, Reg_Number, Cost) Values (?, 300001, 'З-7', 1000)",
             {building});
    Buildings::Rebuild(QString(), QStringLiteral("sbSortIKN"));
    // The card prints from these detail sets as well as from the list, so any that Rebuild did not
    // open is opened here.
    for (Dataset* ds : {db.dm4.TbOwner, db.dm4.TbBuildingSrv, db.dm4.TbRestriction, db.dm4.TbPledge})
        if (!ds->isActive())
            ds->open();
    QString text, file;
    // Takes the place of showing the report: the callback prepares it and keeps its text. An
    // ASSERT inside a lambda leaves only the lambda, so after a failed prepare the text stays
    // empty and the checks below fail as well.
    ReportRunner().SetShowReport([&](ReportEngine& engine) {
        file = QFileInfo(engine.fileName()).fileName();
        ASSERT_TRUE(engine.prepare());
        // Runs of spaces and line breaks are collapsed, so that the search below does not depend
        // on the layout of the page.
        text = ReportExport::toText(*engine.prepared()).simplified();
    });
    ScriptedPrompt prompt;
    Buildings::PrintRegCard();
    // The callback refers to local variables of this test, so it is removed before they go out of
    // scope.
    ReportRunner().SetShowReport({});
    EXPECT_EQ(file, u("Регистрационная карточка недвижимости.frf"));
    for (const char* shown : {"1234567890:01:001:0001", "вул. Лісова, 1", "Клуня", "123,50", "Коваль", "1/2",
                              "04.05.2021", "З-7", "300001"})
        EXPECT_TRUE(text.contains(u(shown))) << shown << "\n" << text.toStdString();
}

// A person holder shows the passport's series and issuer; a legal entity
// its registration date and number, with the series and issuer empty; an
// unknown kind shows nothing.
VLM_BOTH_BACKENDS(Buildings, HolderPanel, DbKind kind) {
    BuildingDb db(kind);
    Modules& m = db.m;
    // Clears the holder kinds already there, so that 1 and 4 are the only ones known and 9 is sure
    // to have no entry.
    m.run("Delete From TypeOwner");
    // ID_TypeUser tells the two sorts of holder apart: false for a person, true for a legal
    // entity.
    m.run("Insert Into TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser) Values (1, '1.1', 'особа', ?)",
          {false});
    m.run("Insert Into TypeOwner (ID_TypeOwner, Number, Name, ID_TypeUser) Values (4, '2.1', 'юрособа', ?)",
          {true});
    const int building = db.building(QStringLiteral("1234567890:01:001:0001"), u("вул. Лісова, 1"));
    const int person =
        db.build.insert(QStringLiteral("People"),
                        {QStringLiteral("Family"), QStringLiteral("Pas_Serial"), QStringLiteral("Pas_Number"),
                         QStringLiteral("Pas_Take"), QStringLiteral("Pas_Date"), QStringLiteral("Taxcode")},
                        {u("Коваль"), u("АБ"), QStringLiteral("123456"), u("Райвідділ"),
                         QDateTime(QDate(2001, 2, 3), QTime()), QStringLiteral("1234567890")},
                        QStringLiteral("ID_People"));
    const int firm = db.build.insert(
        QStringLiteral("Firm"),
        {QStringLiteral("Name_Who"), QStringLiteral("ID_Code"), QStringLiteral("ID_Number"),
         QStringLiteral("Date_Reg"), QStringLiteral("Address")},
        {u("ТОВ Дім"), QStringLiteral("0033"), 77, QDateTime(QDate(2010, 11, 12), QTime()), u("м. Біла")},
        QStringLiteral("ID_Firm"));
    // The three holders start a day apart, in the order in which the test walks through them.
    const QDateTime first(QDate(2020, 1, 1), QTime());
    m.run("Insert Into Owner (ID_Building, ID_TypeOwner, ID_People, NameUser, DateFirst) Values (?, 1, ?, "
          "'a', ?)",
          {building, person, first});
    m.run("Insert Into Owner (ID_Building, ID_TypeOwner, ID_Firm, NameUser, DateFirst) Values (?, 4, ?, 'b', "
          "?)",
          {building, firm, first.addDays(1)});
    // Kind 9 is not in TypeOwner. The row still points at a real firm, so empty texts show that
    // the kind decides, not the link.
    m.run("Insert Into Owner (ID_Building, ID_TypeOwner, ID_Firm, NameUser, DateFirst) Values (?, 9, ?, 'c', "
          "?)",
          {building, firm, first.addDays(2)});
    Buildings::Rebuild(QString(), QStringLiteral("sbSortIKN"));
    Dataset& owners = *db.dm4.TbOwner;
    if (!owners.isActive())
        owners.open();
    owners.first();
    // Holder reads the current row of TbOwner, so it is called again after each next().
    Buildings::HolderTexts t = Buildings::Holder();
    // The name comes from the linked person, not from the holder row, whose NameUser is just 'a'.
    EXPECT_EQ(t.name, u("Коваль"));
    EXPECT_EQ(t.series, u("АБ"));
    EXPECT_EQ(t.number, QStringLiteral("123456"));
    EXPECT_EQ(t.issuer, u("Райвідділ"));
    EXPECT_EQ(t.date, QStringLiteral("03.02.2001"));
    EXPECT_EQ(t.code, QStringLiteral("1234567890"));
    owners.next();
    t = Buildings::Holder();
    EXPECT_EQ(t.name, u("ТОВ Дім"));
    EXPECT_EQ(t.address, u("м. Біла"));
    // For a firm, code is ID_Code and number is ID_Number; for the person above they were the tax
    // code and the passport number.
    EXPECT_EQ(t.code, QStringLiteral("0033"));
    EXPECT_EQ(t.date, QStringLiteral("12.11.2010"));
    EXPECT_EQ(t.number, QStringLiteral("77"));
    EXPECT_TRUE(t.series.isEmpty());
    EXPECT_TRUE(t.issuer.isEmpty());
    owners.next();
    t = Buildings::Holder();
    EXPECT_TRUE(t.name.isEmpty());
    EXPECT_TRUE(t.date.isEmpty());
}

// The holder's document card is the orders' document card over the
// holder's documents: a kind typed new joins TypeBlank with the document,
// an empty description takes its name.
VLM_BOTH_BACKENDS(GuiBuildings, HolderDocumentCard, DbKind kind) {
    BuildingDb db(kind);
    const int building = db.building(QStringLiteral("1234567890:01:001:0001"), u("вул. Лісова, 1"));
    // The document is to belong to a holder, so the building needs one before the card is opened.
    db.m.run("Insert Into Owner (ID_Building, NameUser, DateFirst) Values (?, 'a', ?)",
             {building, QDateTime(QDate(2020, 1, 1), QTime())});
    Buildings::Rebuild(QString(), QStringLiteral("sbSortIKN"));
    // Holders are opened before their documents, and only where Rebuild has not done it.
    for (Dataset* ds : {db.dm4.TbOwner, db.dm4.TbOwnerDoc})
        if (!ds->isActive())
            ds->open();
    ScriptedModalRunner runner;
    runner.expect("NewOwnerDoc", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Создание принятого документа"));
        // Sets the edit text instead of picking an entry, which makes the kind a new one. The
        // description is left untouched, so the NOTE found below can only be the kind's name.
        child<QComboBox>(d, "cbTypeBlank")->setEditText(u("Витяг"));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    // The call blocks until the card closes, so its script had to be queued first; "Ok" reports
    // that the card was saved.
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewOwnerDoc"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    EXPECT_EQ(db.count("Select Count(*) From OwnerDoc Where NOTE = ?", {u("Витяг")}), 1);
    EXPECT_EQ(db.count("Select Count(*) From TypeBlank Where Name = ?", {u("Витяг")}), 1);
    EXPECT_EQ(db.dm4.TbOwnerDoc->recordCount(), 1);
    // Done while the database is still alive, since db is destroyed only when the test ends.
    DocumentWindows::reset();
}
