/*
 * Drives ReportEngine from template to prepared pages and checks what was placed: texts in order,
 * positions in millimetres, page breaks, groups and error messages. A typical test loads a
 * template from a file or inline XML, registers in-memory sources or variables, calls prepare and
 * reads the pages through texts and findItem. Failing cases go through helpers that turn a
 * VlmError into its message. Two small subclasses, a function library and a data source, log the
 * engine's calls to them. The last test feeds in damaged templates and random expressions, where
 * VlmError is the only exception accepted.
 */
#include "platform/report/ReportEngine.h"

#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString data(const char* name) {
    return QStringLiteral(VLM_TEST_DATA "/") + QString::fromUtf8(name);
}

// The texts of a page in the order they were placed.
QStringList texts(const PreparedPage& page) {
    QStringList out;
    for (const PreparedItem& item : page.items)
        if (item.object->type == ReportObjectType::Memo)
            out << item.text;
    return out;
}

// The first item of that name, so for a repeating band the one of its first record on the page.
// The pointer leads into the page and is null when nothing matches; callers that dereference it
// unchecked rely on the item being there.
const PreparedItem* findItem(const PreparedPage& page, const QString& name) {
    for (const PreparedItem& item : page.items)
        if (item.object->name == name)
            return &item;
    return nullptr;
}

// Empty when preparation succeeds. Exceptions other than VlmError pass through and fail the test.
QString prepareError(ReportEngine& engine) {
    try {
        engine.prepare();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QString();
}

// Parses without an engine, so only errors found while reading the template show here; those that
// need data or sources come up in prepareError.
QString loadError(const QByteArray& xml) {
    try {
        ReportTemplate::fromXml(xml, "t.frf");
    } catch (const VlmError& e) {
        return e.message();
    }
    return QString();
}

std::shared_ptr<ReportMemoryDataSource> items() {
    auto s = std::make_shared<ReportMemoryDataSource>(QStringList{"Id", "Name", "Amount"});
    s->addRow({1, "Alpha", 10.5});
    s->addRow({2, "Beta", 3});
    s->addRow({3, "Gamma", 7});
    return s;
}

// Parts follow the current item: a detail source the way the data modules'
// master-detail links serve it.
std::shared_ptr<ReportMemoryDataSource> parts(const std::shared_ptr<ReportMemoryDataSource>& master) {
    auto s = std::make_shared<ReportMemoryDataSource>(QStringList{"ItemId", "Part"});
    s->addRow({1, "a1"});
    s->addRow({1, "a2"});
    s->addRow({3, "g1"});
    // The filter is stored in the source itself, so a shared pointer to that source would form a
    // cycle and leak it. The master is captured by shared pointer and stays alive as long as the
    // filter.
    ReportMemoryDataSource* raw = s.get();
    // Compares with the master's current record on each call: at Id 1 it lets a1 and a2 through,
    // at 2 nothing, at 3 g1.
    s->setFilter([raw, master](const QVariantList& row) {
        return raw->value(row, "ItemId").toInt() == master->fieldValue("Id").toInt();
    });
    return s;
}

TEST(ReportEngine, PrintsBandsInTheirOrderWithAMasterPerRecordAndItsDetails) {
    ReportEngine engine;
    engine.loadFromFile(data("bands.frf"));
    auto master = items();
    engine.setDataSource("Items", master);
    engine.setDataSource("parts", parts(master)); // names compare without case
    engine.setVariable("Caption", "відомість");
    ASSERT_TRUE(engine.prepare());
    const auto report = engine.prepared();
    ASSERT_EQ(report->pages.size(), 1u);
    // The details are walked again for each master record: a1 and a2 follow Alpha, nothing follows
    // Beta, g1 follows Gamma. The total is 10.5 + 3 + 7 = 20.5, printed with a decimal comma.
    EXPECT_EQ(texts(report->pages[0]),
              (QStringList{"Заголовок відомість", "Шапка", "1. Alpha", "10,50", "- a1", "- a2", "2. Beta",
                           "3,00", "3. Gamma", "7,00", "- g1", "Итого: 3 записи, сумма 20,50", "Подвал 1"}));
    // Each band starts where the one before it ended; the footer sits at the bottom.
    const PreparedPage& page = report->pages[0];
    EXPECT_DOUBLE_EQ(findItem(page, "TitleText")->rect.top(), 10);
    EXPECT_DOUBLE_EQ(findItem(page, "HeaderText")->rect.top(), 20);
    EXPECT_DOUBLE_EQ(findItem(page, "HeaderLine")->rect.top(), 27);
    EXPECT_DOUBLE_EQ(findItem(page, "ItemName")->rect.top(), 28);
    EXPECT_DOUBLE_EQ(findItem(page, "PartName")->rect.top(), 34);
    EXPECT_DOUBLE_EQ(findItem(page, "ItemName")->rect.left(), 10);
    EXPECT_DOUBLE_EQ(findItem(page, "FooterText")->rect.top(), 297 - 10 - 8);
    // A memo that shows one number keeps it for the exports.
    EXPECT_TRUE(findItem(page, "ItemAmount")->numeric);
    EXPECT_DOUBLE_EQ(findItem(page, "ItemAmount")->number, 10.5);
    EXPECT_FALSE(findItem(page, "ItemName")->numeric);
}

TEST(ReportEngine, BreaksPagesAndNumbersThem) {
    ReportEngine engine;
    engine.loadFromFile(data("pages.frf"));
    auto rows = std::make_shared<ReportMemoryDataSource>(QStringList{"N"});
    for (int i = 1; i <= 50; ++i)
        rows->addRow({i});
    engine.setDataSource("Rows", rows);
    engine.prepare();
    const auto& pages = engine.prepared()->pages;
    // The first page has no header: 18 rows, then 17 a page.
    ASSERT_EQ(pages.size(), 3u);
    const int perPage[] = {18, 17, 15};
    // Runs through the number of the last row on each page: 18, 35, 50.
    int n = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const QStringList t = texts(pages[p]);
        EXPECT_EQ(t.contains("Продолжение"), p > 0);
        EXPECT_EQ(t.filter("Строка").size(), perPage[p]);
        n += perPage[p];
        EXPECT_EQ(t.filter("Строка ").last(), QString("Строка %1 на странице %2").arg(n).arg(p + 1));
        // The total of 3 stands already on page 1, though it is known only once the last page is
        // laid out.
        EXPECT_TRUE(t.contains(QString("Страница %1 из 3").arg(p + 1))) << t.join('|').toStdString();
        EXPECT_TRUE(t.contains(QString("На странице: %1").arg(perPage[p])));
    }
    // The row that moved to the next page shows that page's number.
    EXPECT_EQ(texts(pages[1]).filter("Строка").first(), "Строка 19 на странице 2");
    EXPECT_DOUBLE_EQ(pages[0].size.width(), 148);
}

// A table's header prints again on each page its rows continue on and keeps
// with its first row; a heading moves to the next page with what follows it;
// a band of another kind ends the table.
TEST(ReportEngine, TableHeadersRepeatAndHeadingsKeepWithWhatFollows) {
    const QByteArray xml = R"(<report>
      <page size="A5" marginTop="10" marginBottom="10">
        <band type="pageHeader" name="Top" height="10"><memo x="0" y="0" width="50" height="5">Верх</memo></band>
        <band type="masterData" name="Filler" height="FILLER"><memo x="0" y="0" width="50" height="5">Вступ</memo></band>
        <band type="masterData" name="Heading" height="10" keepWithNext="true"><memo x="0" y="0" width="50" height="5">Розділ</memo></band>
        <band type="masterData" name="Head" height="10" repeatOnNewPage="true"><memo x="0" y="0" width="50" height="5">Шапка</memo></band>
        <band type="masterData" name="Row" dataset="Rows" height="20"><memo x="0" y="0" width="50" height="5">Рядок [Rows."N"]</memo></band>
        <band type="masterData" name="After" height="10"><memo x="0" y="0" width="50" height="5">Кінець</memo></band>
        <band type="masterData" name="More" dataset="Rows" height="100"><memo x="0" y="0" width="50" height="5">Ще [Rows."N"]</memo></band>
      </page></report>)";
    ReportEngine engine;
    auto rows = std::make_shared<ReportMemoryDataSource>(QStringList{"N"});
    for (int i = 1; i <= 12; ++i)
        rows->addRow({i});
    engine.setDataSource("Rows", rows);
    // Works on a copy, since replace changes the array in place. The match is case-sensitive, so
    // the band name Filler stays and only the height changes. The Rows source set above serves
    // both loads.
    const auto prepare = [&](const char* filler) {
        engine.loadFromXml(QByteArray(xml).replace("FILLER", filler), "table.frf");
        engine.prepare();
    };
    // A5 is 210 mm high: 180 mm below the page header.
    prepare("10");
    const auto& pages = engine.prepared()->pages;
    ASSERT_GE(pages.size(), 3u);
    // 10 + 10 + 10 below the header leave room for 7 rows, then 9 a page.
    EXPECT_EQ(texts(pages[0]).filter("Рядок").size(), 7);
    // Page 2 holds the repeated header, rows 8 to 12 and Кінець: 10 + 100 + 10 of its 180 mm. The
    // 60 mm left are too few for a 100 mm row of More, so that band starts on page 3.
    EXPECT_EQ(texts(pages[1]).mid(0, 3), (QStringList{"Верх", "Шапка", "Рядок 8"}));
    // Ended by "Кінець": the rows after it continue without the header.
    for (size_t p = 2; p < pages.size(); ++p)
        EXPECT_FALSE(texts(pages[p]).contains("Шапка")) << p;

    // The heading and the header fit, the first row does not: all three
    // open the next page, after its page header.
    prepare("150");
    // 180 - 150 leaves 30 mm. Heading and header take 20, and the 10 that remain are short of the
    // 20 mm first row. The pages are fetched again because the earlier reference was taken for the
    // first preparation.
    const auto& moved = engine.prepared()->pages;
    EXPECT_EQ(texts(moved[0]), (QStringList{"Верх", "Вступ"}));
    EXPECT_EQ(texts(moved[1]).mid(0, 4), (QStringList{"Верх", "Розділ", "Шапка", "Рядок 1"}));
}

// A heading keeps with the table after it as that table prints: a master
// band per record heads the rows of its details (the first of them that
// shows), and a row that stretches keeps with its full height.
TEST(ReportEngine, AHeadingKeepsWithTheFirstRowOfTheTableAsItPrints) {
    // The visible expression uses XML entities because it sits in a double-quoted attribute; it
    // hides the row whose Part is a1. Alpha's first printed point is therefore a2, and that is the
    // row that has to fit.
    const QByteArray contours = R"(<report>
      <page size="A5" marginTop="10" marginBottom="10">
        <band type="masterData" name="Filler" height="FILLER"><memo x="0" y="0" width="50" height="5">Вступ</memo></band>
        <band type="masterData" name="Heading" height="10" keepWithNext="true"><memo x="0" y="0" width="50" height="5">Опис</memo></band>
        <band type="masterData" name="Contour" dataset="Items" height="10"><memo x="0" y="0" width="50" height="5">Контур [Items."Name"]</memo></band>
        <band type="detailData" name="Point" dataset="Parts" height="10" visible="[Parts.&quot;Part&quot; &lt;&gt; 'a1']">
          <memo x="0" y="0" width="50" height="5">Точка [Parts."Part"]</memo>
        </band>
      </page></report>)";
    // The header has no keepWithNext here: repeatOnNewPage alone has to hold it to its first row.
    const QByteArray holders = R"(<report>
      <page size="A5" marginTop="10" marginBottom="10">
        <band type="reportTitle" name="Filler" height="FILLER"><memo x="0" y="0" width="50" height="5">Вступ</memo></band>
        <band type="masterData" name="Holders" height="10" repeatOnNewPage="true"><memo x="0" y="0" width="50" height="5">Власники</memo></band>
        <band type="masterData" name="Holder" dataset="Names" height="6">
          <memo name="Name" x="0" y="0" width="50" height="6" stretch="true" frame="all">[Names."Name"]</memo>
        </band>
      </page></report>)";
    // An empty table leaves the heading to the band after it.
    const QByteArray empty = R"(<report>
      <page size="A5" marginTop="10" marginBottom="10">
        <band type="masterData" name="Filler" height="FILLER"><memo x="0" y="0" width="50" height="5">Вступ</memo></band>
        <band type="masterData" name="Heading" height="10" keepWithNext="true"><memo x="0" y="0" width="50" height="5">Опис</memo></band>
        <band type="masterData" name="Nothing" dataset="Empty" height="10"><memo x="0" y="0" width="50" height="5">Контур</memo></band>
        <band type="detailData" name="Owner" dataset="Names" height="10"><memo x="0" y="0" width="50" height="5">Власник</memo></band>
        <band type="masterData" name="Tail" height="30"><memo x="0" y="0" width="50" height="5">Кінець</memo></band>
      </page></report>)";
    ReportEngine engine;
    auto master = items();
    engine.setDataSource("Items", master);
    engine.setDataSource("Parts", parts(master));
    // The band Nothing has no records, so its detail Owner must not print although Names has a
    // row. The 150 case shows it: 150 + 10 + 30 fills the 190 mm body exactly, and a printed Owner
    // would push Кінець to page 2.
    engine.setDataSource("Empty", std::make_shared<ReportMemoryDataSource>(QStringList{"Id"}));
    // Too long for one line of a 50 mm memo, so its row stretches. Items keep the unwrapped text,
    // which lets pageOf look for the whole string.
    const QString firm = "Товариство з обмеженою відповідальністю Агрофірма Світанок Вербівського району";
    auto names = std::make_shared<ReportMemoryDataSource>(QStringList{"Name"});
    names->addRow({firm});
    engine.setDataSource("Names", names);
    // One-based number of the first page with a memo of exactly this text, or 0 if there is none.
    // No case expects 0, so a text that did not print fails the test.
    const auto pageOf = [&](const QString& text) {
        const auto& pages = engine.prepared()->pages;
        for (size_t p = 0; p < pages.size(); ++p)
            if (texts(pages[p]).contains(text))
                return int(p) + 1;
        return 0;
    };
    // A5 is 210 mm high; the body runs from 10 to 200 mm. The heading, the
    // first contour's header and its first shown point ("a2": "a1" is
    // hidden) need 30 mm; the holders' header and its first row 10 mm and
    // the row's stretched height, while its band says 6 mm (184 + 16 = 200);
    // below a title as below any band.
    const struct {
        const QByteArray& xml;
        const char* filler;
        QStringList together;
        int page;
    } table[] = {
        {contours, "160", {"Опис", "Контур Alpha", "Точка a2"}, 1},
        {contours, "161", {"Опис", "Контур Alpha", "Точка a2"}, 2},
        {holders, "100", {"Власники", firm}, 1},
        {holders, "174", {"Власники", firm}, 2},
        {holders, "185", {"Власники", firm}, 2},
        {empty, "150", {"Опис", "Кінець"}, 1},
        {empty, "151", {"Опис", "Кінець"}, 2},
    };
    // Contours need 10 + 10 + 10 mm: after a filler of 160 the body has 30 left, after 161 only
    // 29, so all three move. Holders at 174 have 16 left, enough for 10 + 6 but not for the
    // stretched row; at 185 not even the header fits.
    for (const auto& c : table) {
        SCOPED_TRACE(c.filler);
        engine.loadFromXml(QByteArray(c.xml).replace("FILLER", c.filler), "keep.frf");
        ASSERT_TRUE(engine.prepare());
        EXPECT_EQ(pageOf("Вступ"), 1);
        for (const QString& text : c.together)
            EXPECT_EQ(pageOf(text), c.page) << text.toStdString();
        // Nothing is placed below the body.
        for (const PreparedPage& page : engine.prepared()->pages)
            for (const PreparedItem& item : page.items)
                EXPECT_LE(item.rect.bottom(), 200.001) << item.object->name.toStdString();
    }
    // The row that went on with its header is the tall one.
    engine.loadFromXml(QByteArray(holders).replace("FILLER", "174"), "keep.frf");
    ASSERT_TRUE(engine.prepare());
    const PreparedPage& second = engine.prepared()->pages.at(1);
    ASSERT_NE(findItem(second, "Name"), nullptr);
    // The band gives 6 mm, so a height above 8 proves that the memo wrapped and grew, and that the
    // grown height decided the page break.
    EXPECT_GT(findItem(second, "Name")->rect.height(), 8);
}

TEST(ReportEngine, GroupHeadersAndFootersFollowTheConditionAndShowTheGroupsLastRecord) {
    ReportEngine engine;
    engine.loadFromFile(data("groups.frf"));
    auto people = std::make_shared<ReportMemoryDataSource>(QStringList{"Region", "Name", "Area"});
    people->addRow({"Північ", "Бойко", 1.5});
    people->addRow({"Північ", "Гончар", 2});
    people->addRow({"Південь", "Дяченко", 4});
    people->addRow({"Схід", "Євтушенко", 0.25});
    people->addRow({"Схід", "Жук", 0.75});
    engine.setDataSource("People", people);
    engine.prepare();
    // A group is known to have ended only when the next region's first record is reached, yet its
    // footer must still name the old one: Північ, not Південь. The sums restart per group, 1.5 + 2
    // = 3.5, then 4, then 0.25 + 0.75 = 1, while the last line adds the five rows up to 8.5.
    EXPECT_EQ(texts(engine.prepared()->pages[0]),
              (QStringList{"Регион: Північ", "Бойко", "1,5", "Гончар", "2", "Итого Північ: 3,5 (2)",
                           "Регион: Південь", "Дяченко", "4", "Итого Південь: 4 (1)", "Регион: Схід",
                           "Євтушенко", "0,25", "Жук", "0,75", "Итого Схід: 1 (2)", "Всего: 8,5"}));
}

TEST(ReportEngine, DatasetlessMasterPrintsOnceAndNewPageAfterLeavesNoEmptyPage) {
    const QByteArray xml = R"(<report>
      <page size="A5">
        <band type="masterData" name="Once" height="10"><memo x="0" y="0" width="50" height="5">[Who]</memo></band>
        <band type="masterData" name="Each" dataset="Rows" height="10" newPageAfter="true">
          <memo x="0" y="0" width="50" height="5">[Rows."N"]/[LINE#]</memo>
        </band>
      </page></report>)";
    ReportEngine engine;
    engine.loadFromXml(xml, "once.frf");
    engine.setVariable("Who", "всі");
    auto rows = std::make_shared<ReportMemoryDataSource>(QStringList{"N"});
    for (const char* n : {"a", "b", "c"})
        rows->addRow({n});
    engine.setDataSource("Rows", rows);
    engine.prepare();
    const auto& pages = engine.prepared()->pages;
    // Three rows, each asking for a new page after it, give three pages: nothing follows the last
    // row, so its request opens no fourth.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(texts(pages[0]), (QStringList{"всі", "a/1"}));
    // LINE# counts on across the page breaks: the third row is 3, not 1.
    EXPECT_EQ(texts(pages[2]), QStringList{"c/3"});
}

TEST(ReportEngine, StretchedMemosGrowTheirBandAndTheRowsCells) {
    const QByteArray xml = R"(<report fontName="DejaVu Sans" fontSize="10">
      <page size="A4">
        <band type="masterData" name="Row" dataset="Rows" height="6">
          <memo name="Long" x="0" y="0" width="30" height="6" stretch="true" frame="all">[Rows."T"]</memo>
          <memo name="Side" x="30" y="0" width="20" height="6" stretch="true" frame="all">x</memo>
          <line name="Rule" x="50" y="0" width="0" height="6" stretch="true"/>
          <memo name="Fixed" x="50" y="0" width="20" height="6">y</memo>
        </band>
      </page></report>)";
    ReportEngine engine;
    engine.loadFromXml(xml, "stretch.frf");
    auto rows = std::make_shared<ReportMemoryDataSource>(QStringList{"T"});
    rows->addRow({"слово слово слово слово слово слово слово слово слово слово"});
    rows->addRow({"коротко"});
    engine.setDataSource("Rows", rows);
    engine.prepare();
    const PreparedPage& page = engine.prepared()->pages[0];
    // Items lie in template order, four per record: 0 to 3 are Long, Side, Rule and Fixed of the
    // first row, 4 is Long of the second.
    const PreparedItem& longMemo = page.items[0];
    ASSERT_GT(longMemo.lineCount(), 2u);
    const double grown = longMemo.rect.height();
    EXPECT_GT(grown, 10);
    // Side holds a single letter but stretches, so it takes the height of the whole row, as the
    // line does; Fixed has no stretch and keeps its 6 mm.
    EXPECT_DOUBLE_EQ(page.items[1].rect.height(), grown);
    EXPECT_DOUBLE_EQ(page.items[2].rect.height(), grown);
    EXPECT_DOUBLE_EQ(page.items[3].rect.height(), 6);
    // The second row starts below the grown one and keeps the template height.
    EXPECT_DOUBLE_EQ(page.items[4].rect.top(), 10 + grown);
    EXPECT_DOUBLE_EQ(page.items[4].rect.height(), 6);
}

TEST(ReportEngine, TemplateVariablesDefaultAndEngineVariablesPersistAcrossTemplates) {
    // Variable bodies are expressions, hence the quotes around the text in Label. Label reads
    // Scale when it is evaluated, so an engine value for Scale changes Label too.
    const QByteArray xml = R"(<report>
      <variables>
        <variable name="Scale">1000</variable>
        <variable name="Label">'М 1:' + STR([Scale])</variable>
      </variables>
      <page><band type="reportTitle" height="10"><memo x="0" y="0" width="50" height="5">[Label]</memo></band></page>
      </report>)";
    ReportEngine engine;
    engine.loadFromXml(xml, "vars.frf");
    engine.prepare();
    EXPECT_EQ(texts(engine.prepared()->pages[0]), QStringList{"М 1:1000"});
    // Set under another spelling, it takes precedence over the template's default of 1000 and has
    // to survive the two loads that follow.
    engine.setVariable("scale", 500);
    engine.loadFromFile(data("pages.frf"));
    engine.loadFromXml(xml, "vars.frf");
    engine.prepare();
    EXPECT_EQ(texts(engine.prepared()->pages[0]), QStringList{"М 1:500"});
    // Template variables are not listed, and the name keeps the spelling it was set with.
    EXPECT_EQ(engine.variableNames(), QStringList{"scale"});
}

TEST(ReportEngine, ErrorsNameTheTemplateBandAndObject) {
    ReportEngine engine;
    // An unknown name is well-formed syntax, so the template loads and the error comes with
    // prepare.
    engine.loadFromXml(R"(<report><page>
        <band type="masterData" name="Master" height="10">
          <memo name="Memo5" x="0" y="0" width="50" height="5">Сума [Oops]</memo>
        </band></page></report>)",
                       "t.frf");
    EXPECT_EQ(prepareError(engine), "Ошибка в шаблоне \"t.frf\", полоса \"Master\", объект \"Memo5\": "
                                    "Неизвестное имя \"Oops\"");

    engine.loadFromXml(R"(<report><page>
        <band type="masterData" name="Rows" dataset="dm1.TbNothing" height="10"/></page></report>)",
                       "t.frf");
    EXPECT_EQ(prepareError(engine),
              "Ошибка в шаблоне \"t.frf\", полоса \"Rows\": Неизвестный набор данных \"dm1.TbNothing\"");

    const struct {
        const char* xml;
        const char* error;
    } loads[] = {
        {R"(<report><page><band type="masterData" name="B"><memo name="M">[1 +]</memo></band></page></report>)",
         "Ошибка в шаблоне \"t.frf\", полоса \"B\", объект \"M\": Ошибка в выражении \"1 +\""},
        {R"(<report><page><band type="masterData" name="B"><memo name="M">[A</memo></band></page></report>)",
         "объект \"M\": нет закрывающей скобки"},
        {R"(<report><page><band type="masterData" name="B"><memo name="M" colour="red"/></band></page></report>)",
         "неизвестный атрибут colour элемента <memo>"},
        {R"(<report><page><band type="sideBand" name="B"/></page></report>)",
         "полоса \"B\": атрибут type: недопустимое значение \"sideBand\""},
        {R"(<report><page><band type="groupHeader" name="G"/></page></report>)",
         "у заголовка группы нет условия"},
        {R"(<report><page><band type="masterData"><barcode type="qr"/></band></page></report>)",
         "неизвестный тип штрихкода \"qr\""},
        {"<report>\n<page>\n<band type=\"masterData\">\n</page></report>", "строка 4"},
        {R"(<report><page size="B7"/></report>)", "неизвестный размер страницы \"B7\""},
        {"<html/>", "ожидается элемент <report>"},
    };
    // A template that loads gives an empty message, which contains none of the fragments, so a
    // missing error fails here too.
    for (const auto& l : loads)
        EXPECT_TRUE(loadError(l.xml).contains(QString::fromUtf8(l.error))) << loadError(l.xml).toStdString();

    // Bands in an order the engine cannot follow.
    engine.loadFromXml(R"(<report><page><band type="detailData" name="D" height="5"/></page></report>)",
                       "t.frf");
    // The template loads, since a detail band without a master before it is noticed only by
    // prepare.
    EXPECT_TRUE(prepareError(engine).contains("полоса \"D\": полоса детальных данных должна следовать"));
}

TEST(ReportEngine, MissingTemplateOrFolderGivesTheMissingTemplateMessage) {
    TestEnv env;
    // Creates a folder with the name of a template, so a bare check that the path exists would
    // pass for it.
    QDir().mkpath(env.path("Reports/Папка.frf"));
    ReportEngine engine;
    for (const QString& path : {env.path("Reports/Нет.frf"), env.path("Reports/Папка.frf")}) {
        try {
            engine.loadFromFile(path);
            // ADD_FAILURE does not return, so the second path is tried even if the first one
            // loads.
            ADD_FAILURE() << "loaded " << path.toStdString();
        } catch (const VlmError& e) {
            EXPECT_EQ(e.message(), "Не найден файл шаблона - " + path);
        }
    }
    EXPECT_FALSE(engine.prepare()); // nothing loaded: nothing to prepare
}

// The number passed to evaluateFunction follows the order of the addFunction calls: TWICE is 0,
// NOTHING is 1. Swapping the first two lines of the constructor would swap the functions.
class TestLibrary : public ReportFunctionLibrary {
public:
    TestLibrary() {
        addFunction("TWICE");
        addFunction("NOTHING");
        addFunctionDescription("TWICE", "Тест", "TWICE(<Число>)/Удваивает число");
    }
    QVariant evaluateFunction(int number, const QVariantList& args) override {
        calls << number;
        // With no arguments value(0) gives an empty QVariant instead of reading past the list.
        // Numbers other than 0 get an empty result, which the engine has to turn into zero.
        if (number == 0)
            return ReportValue::toNumber(args.value(0)) * 2;
        return QVariant();
    }
    QList<int> calls;
};

TEST(ReportEngine, FunctionLibrariesAnswerCallsByNumberAndAnEmptyResultIsZero) {
    auto lib = std::make_shared<TestLibrary>();
    ReportEngine engine;
    engine.addFunctionLibrary(lib);
    EXPECT_EQ(ReportValue::toText(engine.evaluate("twice(21)")), "42");
    EXPECT_EQ(engine.evaluate("NOTHING()"), QVariant(qlonglong(0)));
    // One entry for each expression: a call is evaluated once, and the log keeps the order.
    EXPECT_EQ(lib->calls, (QList<int>{0, 1}));
    EXPECT_EQ(lib->descriptions().first().help, "TWICE(<Число>)/Удваивает число");

    // A library registered for every engine.
    ReportEngine other;
    auto global = std::make_shared<TestLibrary>();
    // The engine above got its library through addFunctionLibrary; this one was given none. It
    // exists before the registration and still finds TWICE, so registered libraries need not be
    // there when an engine is created.
    ReportFunctionLibrary::registerLibrary(global);
    EXPECT_EQ(ReportValue::toText(other.evaluate("TWICE(1.25)")), "2,5");
    // Registration reaches beyond this test's engines; left in place it would serve TWICE to the
    // tests that run later.
    ReportFunctionLibrary::unregisterLibrary(global.get());
    EXPECT_THROW(other.evaluate("TWICE(1)"), VlmError);
}

// Records the calls around a preparation.
class WatchedSource : public ReportMemoryDataSource {
public:
    using ReportMemoryDataSource::ReportMemoryDataSource;
    // Both hooks only log and do not call the base class, which goes on serving the rows.
    void beginReport() override { calls << "begin"; }
    void endReport() override { calls << "end"; }
    QStringList calls;
};

TEST(ReportEngine, SourcesHearWhenAPreparationBeginsAndEndsAlsoOnFailure) {
    auto rows = std::make_shared<WatchedSource>(QStringList{"N"});
    rows->addRow({1});
    ReportEngine engine;
    engine.setDataSource("Rows", rows);
    engine.loadFromXml(R"(<report><page>
        <band type="masterData" name="M" dataset="Rows" height="5">
          <memo name="A" x="0" y="0" width="50" height="5">[Rows."N"] [rows."N"]</memo></band></page></report>)",
                       "w.frf");
    engine.prepare();
    // The source is named three times, by the band and in two spellings by the memo, yet it hears
    // a single pair of calls.
    EXPECT_EQ(rows->calls, (QStringList{"begin", "end"}));
    rows->calls.clear();
    engine.loadFromXml(R"(<report><page>
        <band type="masterData" name="M" dataset="Rows" height="5">
          <memo name="A" x="0" y="0" width="50" height="5">[Rows."Nope"]</memo></band></page></report>)",
                       "w.frf");
    // The unknown field fails while the run is under way. A source that has to restore something
    // afterwards, such as a dataset's position, depends on the end call arriving all the same.
    EXPECT_THROW(engine.prepare(), VlmError);
    EXPECT_EQ(rows->calls, (QStringList{"begin", "end"}));
}

TEST(ReportEngine, DataSourceResolverServesNamesNotRegistered) {
    ReportEngine engine;
    QStringList asked;
    auto holders = items();
    // Captures by reference, so asked and holders have to be alive whenever the engine prepares. A
    // null result means that the name is not known here.
    engine.setDataSourceResolver([&](const QString& name) -> std::shared_ptr<ReportDataSource> {
        asked << name;
        return name.compare("dm1.TbUser", Qt::CaseInsensitive) == 0 ? holders : nullptr;
    });
    engine.loadFromXml(R"(<report><page>
        <band type="masterData" name="M" dataset="DM1.tbuser" height="5">
          <memo x="0" y="0" width="50" height="5">[dm1.TbUser."Name"]</memo></band></page></report>)",
                       "r.frf");
    engine.prepare();
    EXPECT_EQ(texts(engine.prepared()->pages[0]), (QStringList{"Alpha", "Beta", "Gamma"}));
    // The spelling is the band's; the memo's dm1.TbUser finds the kept source without regard to
    // case.
    EXPECT_EQ(asked, QStringList{"DM1.tbuser"}); // asked once, then kept for the run
}

} // namespace

namespace {

// Templates are files anyone can edit: damaged ones must end in VlmError,
// never in a crash or a hang.
TEST(ReportTemplateRobustness, DamagedTemplatesAndExpressionsOnlyGiveErrors) {
    QFile f(data("groups.frf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // Passes if the template is refused with VlmError or prepares after all; another exception
    // leaves the lambda and fails the test. Each call gets an engine of its own, and the one
    // People row lets a template that still loads go on into printing.
    auto survive = [](const QByteArray& xml) {
        try {
            ReportEngine engine;
            engine.loadFromXml(xml, "bad.frf");
            auto people = std::make_shared<ReportMemoryDataSource>(QStringList{"Region", "Name", "Area"});
            people->addRow({"Північ", "Бойко", 1.5});
            engine.setDataSource("People", people);
            engine.prepare();
        } catch (const VlmError&) {
        }
    };
    // Cuts count bytes, so they may fall inside a multi-byte character. The first one leaves an
    // empty document.
    for (qsizetype cut = 0; cut < good.size(); cut += 5)
        survive(good.left(cut));
    // A constant seed gives the same damage in every run, so a failure can be repeated.
    quint32 seed = 12345;
    // Gives 0 to n - 1; n must not be zero. The state is unsigned, so its overflow wraps in a
    // defined way. The shift drops the lowest bits, which repeat with short periods in such a
    // generator.
    auto rnd = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const QByteArray alphabet = "[]()'\"<>=/&;.,+-*#0123456789 abcXYZ";
    for (int i = 0; i < 400; ++i) {
        // Three bytes are overwritten in place, so the length stays the same; the positions may
        // coincide.
        QByteArray xml = good;
        for (int k = 0; k < 3; ++k)
            xml[static_cast<qsizetype>(rnd(static_cast<quint32>(xml.size())))] =
                alphabet[static_cast<qsizetype>(rnd(static_cast<quint32>(alphabet.size())))];
        survive(xml);
    }
    // One engine takes the whole series, so a refused expression must not spoil it for the next.
    ReportEngine engine;
    for (int i = 0; i < 2000; ++i) {
        QByteArray expr;
        // The length is drawn once, in the loop's initialiser: 1 + 0 to 11, so 1 to 12 characters.
        for (quint32 k = 0, n = 1 + rnd(12); k < n; ++k)
            expr += alphabet[static_cast<qsizetype>(rnd(static_cast<quint32>(alphabet.size())))];
        try {
            engine.evaluate(QString::fromLatin1(expr));
        } catch (const VlmError&) {
        }
    }
    // Nesting deep enough to exhaust the stack is refused.
    EXPECT_THROW(engine.evaluate(QString(100000, '(') + "1" + QString(100000, ')')), VlmError);
    // Nested without brackets: a limit that counted only parentheses would miss this chain of
    // prefix operators.
    EXPECT_THROW(engine.evaluate(QString("not ").repeated(100000) + "1"), VlmError);
    // Modest nesting still works: 50 levels are accepted where 100000 are refused, and the engine
    // is usable after the errors above.
    EXPECT_EQ(ReportValue::toText(engine.evaluate(QString(50, '(') + "2" + QString(50, ')'))), "2");
}

} // namespace
