/*
 * Prints one report template from live Person and Doc datasets and checks that they are read in
 * order and end up back on their records. The fixture fills both tables, links Doc to Person as
 * its detail and registers both, so the engine can resolve names such as t.Person. Two tests go
 * through the engine and that registry; the last one steps a ReportDatasetSource by hand. The
 * fixture leaves the datasets closed, so a test opens what it needs itself.
 */
#include "DatasetTestDb.h"

#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/report/ReportDatasetSource.h"
#include "platform/report/ReportEngine.h"

namespace {

// Town groups, people within a town, documents within a person. The condition attribute stands in
// single quotes because the field name inside it carries double ones.
const char* const kTemplate = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<report name="Особи" fontName="DejaVu Sans" fontSize="9">
  <page size="A4">
    <band type="groupHeader" name="TownHeader" height="6" condition='[t.Person."Town"]'>
      <memo name="TownTitle" x="0" y="0" width="150" height="6">Місто [t.Person."Town"]</memo>
    </band>
    <band type="masterData" name="People" dataset="t.Person" height="5">
      <memo name="PersonName" x="5" y="0" width="100" height="5">[LINE#]. [t.Person."Name"]</memo>
    </band>
    <band type="detailData" name="Docs" dataset="t.Doc" height="5">
      <memo name="DocTitle" x="10" y="0" width="100" height="5">- [t.Doc."Title"]</memo>
    </band>
    <band type="groupFooter" name="TownFooter" group="TownHeader" height="6">
      <memo name="TownTotal" x="0" y="0" width="150" height="6">Разом [t.Person."Town"]: [COUNT(People)]</memo>
    </band>
  </page>
</report>)XML";

QStringList texts(const PreparedReport& r) {
    QStringList out;
    for (const PreparedPage& p : r.pages)
        for (const PreparedItem& i : p.items)
            if (i.object->type == ReportObjectType::Memo)
                out << i.text;
    return out;
}

class ReportDatasetSourceTest : public DatasetDb {
protected:
    void SetUp() override {
        DatasetDb::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the rest
        // would run on a fixture that is not set up.
        if (IsSkipped())
            return;
        // Ordered by Town;ID_Person the rows read Петренко, Бондар, Іваненко, which is not the
        // order of insertion. Person 1 gets two documents, person 3 one and person 2 none.
        addPersons({{"Петренко", "Київ", 1, 1}, {"Іваненко", "Львів", 2, 1}, {"Бондар", "Київ", 3, 1}});
        for (const auto& [person, title] :
             std::initializer_list<std::pair<int, const char*>>{{1, "акт 1"}, {1, "акт 2"}, {3, "договір"}})
            exec("INSERT INTO Doc (ID_Person, Title) VALUES (?, ?)", {person, QString::fromUtf8(title)});
        person.setConnection(&conn());
        person.setTableName("Person");
        person.setIndexFieldNames("Town;ID_Person");
        doc.setConnection(&conn());
        doc.setTableName("Doc");
        doc.setIndexFieldNames("ID_Person;ID_Doc");
        doc.setMaster(&person, "ID_Person", "ID_Person");
        DatasetRegistry::add("t", &person, "Person");
        DatasetRegistry::add("t", &doc, "Doc");
        engine.setDataSourceResolver(&ReportDatasetSource::fromRegistry);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when nothing was registered or opened.
        DatasetRegistry::remove(&person);
        DatasetRegistry::remove(&doc);
        doc.close();
        person.close();
        DatasetDb::TearDown();
    }

    Dataset person, doc;
    ReportEngine engine;
};

TEST_P(ReportDatasetSourceTest, PrintsTheDatasetsAndPutsThemBackOnTheirRecords) {
    person.open();
    doc.open();
    // Stands on the third record, which has no documents, so the return to it shows in both
    // datasets.
    ASSERT_TRUE(person.locate("Name", "іваненко", Dataset::LoCaseInsensitive));
    int scrolls = 0;
    QObject::connect(&person, &Dataset::currentRowChanged, [&] { ++scrolls; });
    engine.loadFromXml(kTemplate, "Особи.frf");
    ASSERT_TRUE(engine.prepare());
    // Groups close with the values of their last record: the source steps
    // back from past the end onto it.
    EXPECT_EQ(texts(*engine.prepared()),
              QStringList({"Місто Київ", "1. Петренко", "- акт 1", "- акт 2", "2. Бондар", "- договір",
                           "Разом Київ: 2", "Місто Львів", "3. Іваненко", "Разом Львів: 1"}));
    EXPECT_EQ(person.fieldByName("Name").AsString(), "Іваненко");
    EXPECT_EQ(doc.recordCount(), 0); // the detail follows its master back
    EXPECT_FALSE(person.controlsDisabled());
    EXPECT_LE(scrolls, 1); // grids hear once, at the end, not on every printed row

    // A template that fails half-way leaves them where they were as well.
    engine.loadFromXml(QByteArray(kTemplate).replace(R"([t.Doc."Title"])", R"([t.Doc."Missing"])"),
                       "Особи.frf");
    // The bad field sits on a detail row, and the first of those belongs to Петренко, so the error
    // strikes while person is away from Іваненко.
    EXPECT_THROW(engine.prepare(), VlmError);
    EXPECT_EQ(person.fieldByName("Name").AsString(), "Іваненко");
    EXPECT_FALSE(person.controlsDisabled());
    EXPECT_FALSE(doc.controlsDisabled());
}

TEST_P(ReportDatasetSourceTest, AClosedDatasetPrintsNothingAndAnUnknownNameIsAnError) {
    engine.loadFromXml(kTemplate, "Особи.frf");
    ASSERT_TRUE(engine.prepare());
    EXPECT_TRUE(texts(*engine.prepared()).isEmpty());
    // Printing does not open the dataset on its own.
    EXPECT_FALSE(person.isActive());

    EXPECT_EQ(ReportDatasetSource::fromRegistry("Person"), nullptr); // no module part
    EXPECT_NE(ReportDatasetSource::fromRegistry("T.PERSON"), nullptr);
    person.open();
    engine.loadFromXml(QByteArray(kTemplate).replace("t.Doc", "t.Docs"), "Особи.frf");
    try {
        engine.prepare();
        FAIL() << "prepared with an unknown dataset";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains("t.Docs")) << e.message().toStdString();
    }
}

TEST_P(ReportDatasetSourceTest, EndsAndStepsBackLikeTheEnginesOwnSources) {
    person.open();
    ReportDatasetSource src(&person);
    src.beginReport();
    src.first();
    EXPECT_TRUE(src.bof());
    QStringList names;
    for (; !src.eof(); src.next())
        names << src.fieldValue("Name").toString();
    EXPECT_EQ(names, QStringList({"Петренко", "Бондар", "Іваненко"}));
    EXPECT_TRUE(src.fieldValue("Name").isNull()); // past the end
    // At the end a further next() changes nothing, so one prior() lands on the last record.
    src.next();
    src.prior();
    EXPECT_EQ(src.fieldValue("Name").toString(), "Іваненко");
    src.prior();
    EXPECT_EQ(src.fieldValue("Name").toString(), "Бондар");
    EXPECT_EQ(src.recordCount(), 3);
    EXPECT_TRUE(src.hasField("town"));
    EXPECT_FALSE(src.hasField("Nope"));
    src.endReport();
    // The walk stopped on Бондар, the second record; endReport goes back to the first, where the
    // dataset stood at beginReport.
    EXPECT_EQ(person.recNo(), 1);
}

// TEST_P bodies run only for the parameters their suite is instantiated with.
VLM_DATASET_BACKENDS(ReportDatasetSourceTest);

} // namespace
