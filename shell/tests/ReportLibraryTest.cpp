// The report function library: its list, the words and numbers, and the
// datasets by name on a database of the register's schema.
#include "common/VlmFunctions.h"
#include "data/tests/WholeSchema.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/report/ReportDatasetSource.h"
#include "platform/report/ReportEngine.h"
#include "platform/sql/DbConnection.h"
#include "shell/ReportDatasets.h"
#include "shell/frVlmLib.h"
#include "testsupport/TestDb.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QString();
}

TEST(ReportLibrary, ListsItsFunctionsByNumberWithTheirHelpInOneGroup) {
    TfrVlmLib lib;
    EXPECT_EQ(lib.functionNames(),
              QStringList({"DATEWRITE", "SUMWRITE", "LOCATEDATA", "TXTTOINT", "TXTTOFLOAT", "FILTERDATA",
                           "QUERYSQL", "RECORDCOUNT", "DATANEXT", "DATAPRIOR", "DATAEOF", "DATABOF",
                           "SIDELENGTH"}));
    EXPECT_EQ(lib.functionNumber("recordcount"), 7);
    QStringList order, calls;
    for (const auto& d : lib.descriptions()) {
        EXPECT_EQ(d.group, "VLM функции") << d.name.toStdString();
        order << d.name;
        calls << d.help.section('/', 0, 0);
    }
    // The designer's list keeps its own order: SUMWRITE first.
    EXPECT_EQ(order, QStringList({"SUMWRITE", "DATEWRITE", "LOCATEDATA", "TXTTOINT", "TXTTOFLOAT",
                                  "FILTERDATA", "QUERYSQL", "RECORDCOUNT", "DATANEXT", "DATAPRIOR", "DATAEOF",
                                  "DATABOF", "SIDELENGTH"}));
    EXPECT_EQ(calls[2], "LOCATEDATA(<База данных>,<Поле>,<Строка>)");
    EXPECT_EQ(lib.descriptions()[0].help, "SUMWRITE(<Число>,<Вариант>)/Возвращает сумму прописью (Вариант "
                                          "определяет отображение копеек: false -нет, "
                                          "true -да)");
    EXPECT_EQ(
        lib.descriptions()[4].help,
        "TXTTOFLOAT(<Строка>,<Число>)/Преобразует текст в число с плавающей запятой (<Число> - число по "
        "умолчанию)");
    EXPECT_EQ(
        lib.descriptions()[6].help,
        "QUERYSQL(<Строка>)/Выполнение SQL запроса для рабочих баз данных (объект DataModule1.QuerySQL)");
}

TEST(ReportLibrary, WordsAndNumbersFromTemplateExpressions) {
    ReportEngine engine;
    engine.addFunctionLibrary(std::make_shared<TfrVlmLib>());
    const struct {
        const char* expression;
        QVariant expected;
    } cases[] = {
        {"SUMWRITE(1234.56, TRUE)", "Одна тисяча двісті тридцять чотири гривні 56 копійок "},
        {"SUMWRITE(2000000, FALSE)", "Два мільйони гривень "},
        {"SUMWRITE('1234,56', 1 = 1)", "Одна тисяча двісті тридцять чотири гривні 56 копійок "},
        {"DATEWRITE(STRTODATE('05.03.2004'))", "5 березня 2004 року"},
        {"DATEWRITE('')", ""},
        {"TXTTOFLOAT('12,5 м', 0)", 12.5},
        {"TXTTOFLOAT('', 7)", 7.0},
        {"TXTTOINT('')", 0},
        {"TXTTOINT(' 1 234 ')", 1234},
        // Unknown datasets do nothing.
        {"RECORDCOUNT('dm1.TbUser')", 0},
        {"DATAEOF('dm1.TbUser')", false},
    };
    for (const auto& c : cases) {
        const QVariant v = engine.evaluate(QString::fromUtf8(c.expression));
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble()) << c.expression;
        else
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.expression;
    }
    // The null date of an empty field.
    TfrVlmLib lib;
    EXPECT_EQ(lib.evaluateFunction(0, {QVariant()}).toString(), "");
    EXPECT_FALSE(errorOf([&] { engine.evaluate("TXTTOFLOAT('1,2,3', 0)"); }).isEmpty());
}

// The side starting at each vertex: the next vertex's arriving length, the
// closing side of an open ring, nothing where a vertex repeats its ring's first.
TEST(ReportLibrary, SideLengthIsTheSideStartingAtTheVertex) {
    using ReportDatasets::SideVertex;
    const std::optional<double> none;
    // A 3-4-5 triangle; the stored lengths are what the recalculation wrote.
    const std::vector<SideVertex> open = {{1, 0, 0, std::nullopt}, {2, 3, 0, 3.0}, {3, 3, 4, 4.0}};
    const std::vector<SideVertex> closed = {
        {1, 0, 0, std::nullopt}, {2, 3, 0, 3.0}, {3, 3, 4, 4.0}, {1, 0, 0, 5.0}};
    // Two rings, the first closed by repeating its first vertex, the second open;
    // a stored length that is empty is measured.
    const std::vector<SideVertex> rings = {{1, 0, 0, std::nullopt}, {2, 0, 10, 10.0},
                                           {3, 10, 10, 10.0},       {1, 0, 0, 14.14},
                                           {4, 20, 20, 7.0},        {5, 20, 21.234, std::nullopt},
                                           {6, 21, 21.234, 1.0}};
    const struct {
        const char* name;
        const std::vector<SideVertex>& v;
        std::vector<std::optional<double>> expected;
    } cases[] = {
        {"open ring: the last vertex has the closing side", open, {3.0, 4.0, 5.0}},
        {"closed ring: the repeated vertex starts none", closed, {3.0, 4.0, 5.0, none}},
        {"two rings", rings, {10.0, 10.0, 14.14, none, 1.23, 1.0, 1.59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(ReportDatasets::SideLength(c.v, int(i)), c.expected[i]) << i;
        EXPECT_EQ(ReportDatasets::SideLength(c.v, int(c.v.size())), none);
    }
    EXPECT_EQ(ReportDatasets::SideLength({{7, 1, 1, std::nullopt}}, 0), none) << "a ring of one vertex";
    EXPECT_EQ(ReportDatasets::SideLength({}, 0), none);
}

// A database started on a copy of the register's whole schema.
struct SchemaDb : TestDb {
    static std::unique_ptr<TestDb> open(DbKind kind) {
        std::unique_ptr<SchemaDb> t(new SchemaDb);
        WholeSchema::start(*t, kind);
        return t;
    }
};

// The register's schema with two parcels and their holders, and datasets
// named as the data modules name theirs.
struct Register {
    std::unique_ptr<TestDb> db;
    DbConnection& conn;
    Dataset parcels, holders, query, areas;
    ReportEngine engine;

    explicit Register(DbKind kind) : db(SchemaDb::open(kind)), conn(db->conn) {
        run("INSERT INTO Object (IKN, Address) VALUES (?, ?)",
            {"4624884200:01:001:0001", "с. Липове, вул. Садова, 3"});
        run("INSERT INTO Object (IKN, Address) VALUES (?, ?)", {"4624884200:01:001:0002", "с. Дубове"});
        const QDateTime day(QDate(2001, 2, 3), QTime(0, 0));
        for (const auto& [parcel, name, days] : std::initializer_list<std::tuple<int, const char*, int>>{
                 {1, "Петренко Іван", 0}, {1, "Бондар Олена", 1}, {2, "Інший Власник", 0}})
            run("INSERT INTO UserRec (ID_Object, ID_Type, DateFirst, NameUser) VALUES (?, 1, ?, ?)",
                {parcel, day.addDays(days), QString::fromUtf8(name)});

        for (Dataset* ds : {&parcels, &holders, &query, &areas})
            ds->setConnection(&conn);
        parcels.setTableName("Object");
        parcels.setIndexFieldNames("ID_Object");
        holders.setTableName("UserRec");
        holders.setIndexFieldNames("ID_Object;DateFirst");
        holders.setMaster(&parcels, "ID_Object", "ID_Object");
        areas.setTableName("Area");
        parcels.open();
        holders.open();
        areas.open();
        DatasetRegistry::add("dm1", &parcels, "QbObject");
        DatasetRegistry::add("dm1", &holders, "TbUser");
        DatasetRegistry::add("dm1", &query, "QuerySQL");
        DatasetRegistry::add("dm2", &areas, "TbArea", false);
        DatasetRegistry::add("dm4", &parcels, "QbObject"); // another module's name
        engine.addFunctionLibrary(std::make_shared<TfrVlmLib>());
    }
    ~Register() {
        for (Dataset* ds : {&parcels, &holders, &query, &areas}) {
            DatasetRegistry::remove(ds);
            ds->close();
        }
    }

    void run(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(conn.database());
        if (binds.isEmpty()) {
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            return;
        }
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& b : binds)
            q.addBindValue(b);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << sql.toStdString();
    }
    int count(const QString& table) {
        QSqlQuery q(conn.database());
        return q.exec("SELECT COUNT(*) FROM " + table) && q.next() ? q.value(0).toInt() : -1;
    }
    QVariant eval(const QString& expression) { return engine.evaluate(expression); }
    QString holder() { return holders.fieldByName("NameUser").AsString(); }
};

VLM_BOTH_BACKENDS(ReportLibrary, DatasetsAreFoundByModuleAndNameOnly, Register& r) {
    const struct {
        const char* expression;
        int expected;
    } cases[] = {
        {"RECORDCOUNT('dm1.TbUser')", 2}, // the holders of the current parcel
        {"RECORDCOUNT('DM1.tbuser')", 2},    {"RECORDCOUNT('TbUser')", 0},
        {"RECORDCOUNT('dm4.QbObject')", 0}, // registered, but not a module templates may name
        {"RECORDCOUNT('dm1.QbObject')", 2},  {"RECORDCOUNT('dm1.')", 0},
        {"RECORDCOUNT('dm1.TbNothing')", 0}, {"LOCATEDATA('TbUser', 'NameUser', 'Бондар Олена')", 0},
        {"DATANEXT('dm3.TbUser')", 0},       {"DATAEOF('dm2.TbUser')", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.eval(QString::fromUtf8(c.expression)).toInt(), c.expected) << c.expression;
    EXPECT_EQ(r.holder(), "Петренко Іван");
}

VLM_BOTH_BACKENDS(ReportLibrary, MovesLocatesAndTestsTheEnds, Register& r) {
    EXPECT_TRUE(r.eval("DATABOF('dm1.TbUser')").toBool());
    EXPECT_FALSE(r.eval("DATAEOF('dm1.TbUser')").toBool());
    EXPECT_EQ(r.eval("DATANEXT('dm1.TbUser')"), QVariant(false));
    EXPECT_EQ(r.holder(), "Бондар Олена");
    EXPECT_FALSE(r.eval("DATAEOF('dm1.TbUser')").toBool()); // on the last record, not past it
    r.eval("DATANEXT('dm1.TbUser')");
    EXPECT_TRUE(r.eval("DATAEOF('dm1.TbUser')").toBool());
    EXPECT_EQ(r.eval("DATAPRIOR('dm1.TbUser')"), QVariant(false));
    EXPECT_EQ(r.holder(), "Петренко Іван");
    r.eval("DATAPRIOR('dm1.TbUser')");
    EXPECT_TRUE(r.eval("DATABOF('dm1.TbUser')").toBool());

    EXPECT_TRUE(r.eval("LOCATEDATA('dm1.TbUser', 'NameUser', 'бондар олена')").toBool());
    EXPECT_EQ(r.holder(), "Бондар Олена");
    EXPECT_FALSE(
        r.eval("LOCATEDATA('dm1.TbUser', 'NameUser', 'Інший Власник')").toBool()); // another parcel's
    EXPECT_EQ(r.holder(), "Бондар Олена");
    EXPECT_TRUE(errorOf([&] { r.eval("LOCATEDATA('dm1.TbUser', 'Nobody', 1)"); }).contains("Nobody"));
}

VLM_BOTH_BACKENDS(ReportLibrary, FiltersApplyToTheRowsReadAndRefuseWhatTheyCannotParse, Register& r) {
    EXPECT_EQ(r.eval("FILTERDATA('dm1.TbUser', 'NameUser = ''Бонд*''')"), QVariant(false));
    EXPECT_TRUE(r.holders.filtered());
    EXPECT_EQ(r.eval("RECORDCOUNT('dm1.TbUser')").toInt(), 1);
    EXPECT_EQ(r.holder(), "Бондар Олена");

    // Not SQL: a text that tries to end the condition is a syntax error, and
    // the dataset keeps its filter.
    for (const char* bad :
         {"NameUser = 'x'; DELETE FROM UserRec", "NameUser = 'x' OR (SELECT 1)", "NameUser ="})
        EXPECT_FALSE(
            errorOf([&] {
                r.eval(QStringLiteral("FILTERDATA('dm1.TbUser', '%1')").arg(QString(bad).replace("'", "''")));
            }).isEmpty())
            << bad;
    EXPECT_EQ(r.holders.filter(), "NameUser = 'Бонд*'");
    EXPECT_EQ(r.eval("RECORDCOUNT('dm1.TbUser')").toInt(), 1);
    EXPECT_EQ(r.count("UserRec"), 3);

    r.eval("FILTERDATA('dm1.TbUser', '  ')"); // blank: off
    EXPECT_FALSE(r.holders.filtered());
    EXPECT_EQ(r.eval("RECORDCOUNT('dm1.TbUser')").toInt(), 2);

    // A dataset the module keeps from filters.
    r.eval("FILTERDATA('dm2.TbArea', 'ID_Area = 1')");
    EXPECT_FALSE(r.areas.filtered());
    EXPECT_EQ(r.areas.filter(), "");
}

VLM_BOTH_BACKENDS(ReportLibrary, QueriesOnlyReadData, Register& r) {
    r.query.setFilter("ID_Object = 2");
    r.query.setFiltered(true);
    EXPECT_EQ(r.eval("QUERYSQL('Select O.IKN, U.NameUser From Object O, UserRec U "
                     "Where U.ID_Object = O.ID_Object And O.Address <> ''a;b'' Order by U.NameUser')"),
              QVariant(true));
    EXPECT_FALSE(r.query.filtered());
    EXPECT_EQ(r.eval("RECORDCOUNT('dm1.QuerySQL')").toInt(), 3);
    EXPECT_EQ(r.query.fieldByName("NameUser").AsString(), "Бондар Олена");
    EXPECT_EQ(r.query.connection(), &r.conn); // back on its own connection, every row read

    // Nothing that writes reaches the database, and the template hears why.
    for (const char* sql :
         {"DELETE FROM Object", "SELECT 1; DELETE FROM Object", "UPDATE Object SET Address = 'x'", "",
          "WITH x AS (SELECT 1) DELETE FROM Object", "INSERT INTO Object (IKN) SELECT 1"}) {
        const QString error =
            errorOf([&] { r.eval(QStringLiteral("QUERYSQL('%1')").arg(QString(sql).replace("'", "''"))); });
        EXPECT_TRUE(error.contains("SELECT")) << sql << ": " << error.toStdString();
        EXPECT_FALSE(r.query.isActive()) << sql;
    }
    EXPECT_EQ(r.count("Object"), 2);
    EXPECT_EQ(r.count("UserRec"), 3);

    if (r.conn.target().kind == DbKind::PostgreSQL) {
        // A SELECT whose function writes runs into the read-only transaction.
        r.run("CREATE FUNCTION vlm_wipe() RETURNS int AS 'DELETE FROM UserRec; SELECT 1' LANGUAGE sql");
        const QString error = errorOf([&] { r.eval("QUERYSQL('SELECT vlm_wipe()')"); });
        EXPECT_TRUE(error.contains("read-only")) << error.toStdString();
        EXPECT_EQ(r.count("UserRec"), 3);
        // The working connection is not left inside a transaction.
        r.run("DELETE FROM UserRec WHERE ID_Object = 2");
        EXPECT_EQ(r.count("UserRec"), 2);
    }
    // A query that the server refuses is its error too.
    EXPECT_TRUE(errorOf([&] { r.eval("QUERYSQL('SELECT Nope FROM Object')"); }).contains("Nope"));
    EXPECT_TRUE(r.eval("QUERYSQL('SELECT COUNT(*) AS N FROM Object')").toBool());
    EXPECT_EQ(r.query.fieldByName("N").AsInteger(), 2);
}

// Only tables and queries of the working database take a template's filter:
// the connection module's datasets, report datasets and unknown names are
// left as they were.
VLM_BOTH_BACKENDS(ReportLibrary, FiltersLeaveWhatIsNotATableOrQueryOfTheWorkingDatabase, Register& r) {
    ASSERT_TRUE(r.eval("QUERYSQL('SELECT IKN FROM Object')").toBool());
    for (const char* name :
         {"dm1.QbObject", "dm2.TbArea", "DM2.tbarea", "dm1.frQuerySQL", "dm1.TbNothing", "QbObject"}) {
        EXPECT_EQ(r.eval(QStringLiteral("FILTERDATA('%1', 'IKN = ''x''')").arg(QString::fromLatin1(name))),
                  QVariant(false))
            << name;
        for (Dataset* ds : {&r.parcels, &r.areas, &r.query}) {
            EXPECT_FALSE(ds->filtered()) << name;
            EXPECT_EQ(ds->filter(), "") << name;
        }
        EXPECT_EQ(r.eval("RECORDCOUNT('dm1.QbObject')").toInt(), 2) << name;
        EXPECT_EQ(r.query.recordCount(), 2) << name;
    }
    // The query that QUERYSQL filled prints through the report dataset
    // frQuerySQL, which the dataset functions do not find.
    const auto printed = ReportDatasetSource::fromRegistry("dm1.frQuerySQL");
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->recordCount(), 2);
    EXPECT_TRUE(printed->hasField("IKN"));
    EXPECT_EQ(r.eval("RECORDCOUNT('dm1.frQuerySQL')").toInt(), 0);
    // The query itself is a query of the working database.
    r.eval("FILTERDATA('dm1.QuerySQL', 'IKN = ''4624884200:01:001:0002''')");
    EXPECT_EQ(r.query.recordCount(), 1);
}

// Texts made to get a write past the checks: each is refused or runs as the
// one SELECT it is, and no row changes on either back end.
VLM_BOTH_BACKENDS(ReportLibrary, HostileQueriesAreRefusedOrRunAsOneSelect, Register& r) {
    const char* texts[] = {
        "SELECT E'\\''; COMMIT; BEGIN READ WRITE; DELETE FROM UserRec; --'",
        "SELECT 1 AS n /* /* */ ; DELETE FROM UserRec; /* */ */",
        "SELECT E'a' AS n\n'\\'; DELETE FROM UserRec; --'",
        "SELECT $q$ ; DELETE FROM UserRec; $q$ AS n",
        "SELECT E'\\'' AS n, ':x; DELETE FROM UserRec; --'",
        "SELECT 1; DELETE FROM UserRec",
        "COPY UserRec TO STDOUT",
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity",
        "SELECT pg_catalog.pg_cancel_backend(1)",
        "WITH x AS (DELETE FROM UserRec RETURNING *) SELECT * FROM x",
        "WITH x AS (UPDATE Object SET Address = 'x' RETURNING *) SELECT COUNT(*) FROM x",
        "SELECT * INTO Copied FROM Object",
        "SELECT set_config('default_transaction_read_only', 'off', false)",
    };
    for (const char* sql : texts) {
        const QString text = QString::fromUtf8(sql);
        bool ran = false;
        const QString error =
            errorOf([&] { ran = r.eval("QUERYSQL('" + QString(text).replace("'", "''") + "')").toBool(); });
        EXPECT_TRUE(ran != !error.isEmpty()) << sql << ": " << error.toStdString();
        if (ran) {
            EXPECT_EQ(r.query.recordCount(), 1) << sql;
        }
        EXPECT_EQ(r.count("Object"), 2) << sql;
        EXPECT_EQ(r.count("UserRec"), 3) << sql;
    }
    // The working connection is still outside a transaction and writes.
    r.run("DELETE FROM UserRec WHERE ID_Object = 2");
    EXPECT_EQ(r.count("UserRec"), 2);
}

} // namespace

// A report's query that would read for long is ended by the time limit with
// the message; the dataset and the connection serve the next query.
VLM_BOTH_BACKENDS(ReportLibrary, ALongQueryEndsAtTheTimeLimit, Register& r) {
    EXPECT_EQ(ReportDatasets::QueryTimeLimitSeconds(), 60);
    for (const char* bad : {"", "0", "-5", "abc"}) {
        VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product,
                                     ReportDatasets::kQueryTimeLimitName, QString::fromLatin1(bad));
        EXPECT_EQ(ReportDatasets::QueryTimeLimitSeconds(), 60) << bad;
    }
    VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product, ReportDatasets::kQueryTimeLimitName,
                                 QStringLiteral(" 1 "));
    ASSERT_EQ(ReportDatasets::QueryTimeLimitSeconds(), 1);

    // Well over a minute of reading on either back end without the limit.
    const bool pg = r.conn.target().kind == DbKind::PostgreSQL;
    const QString sql =
        pg ? QStringLiteral(
                 "SELECT COUNT(*) AS N FROM generate_series(1, 100000) a, generate_series(1, 100000) b")
           : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                            "WHERE x < 10000000000) SELECT COUNT(*) AS N FROM c");
    QElapsedTimer clock;
    clock.start();
    const QString error = errorOf([&] { r.eval(QStringLiteral("QUERYSQL('%1')").arg(sql)); });
    const qint64 ms = clock.elapsed();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Запрос остановлен"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral(" 1 с"))) << error.toStdString();
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 3000);
    EXPECT_FALSE(r.query.isActive());

    EXPECT_TRUE(r.eval("QUERYSQL('SELECT COUNT(*) AS N FROM Object')").toBool());
    EXPECT_EQ(r.query.fieldByName("N").AsInteger(), 2);
    r.run("DELETE FROM UserRec WHERE ID_Object = 2"); // the working connection writes as before
    EXPECT_EQ(r.count("UserRec"), 2);
}
