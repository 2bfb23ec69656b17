// The merge base: when it is made anew, how its record is filled, and what
// stops it.
#include "DocumentsFixture.h"
#include "platform/system/DbaseTable.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Builds the merge base, a dBASE table with a single record describing the selected parcel, and
// checks its fields, its values and the refusals. A test selects a parcel, writes the field list
// into Export with setList, calls the build and reads the file back from the host's folder. The
// host stands for the surroundings: it supplies settings, scale and folder, and collects the
// report variables. The order matters: the parcel, the list and the settings have to be in place
// before the build reads them.
struct ListRow {
    const char* name;
    const char* source;
    const char* column;
    int size;
    bool marked = true;
};

// Replaces the whole field list, so nothing is left of an earlier one. The rows go in by SQL,
// hence the refresh at the end: the build would otherwise work from the rows TbExport read before.
void setList(Modules& m, const QList<ListRow>& rows) {
    m.run("Delete From Export");
    for (const ListRow& r : rows)
        m.run("Insert Into Export (Name, DataBase, FieldName, Size, Flag) Values (?, ?, ?, ?, ?)",
              {QString::fromUtf8(r.name), QString::fromUtf8(r.source), QString::fromUtf8(r.column), r.size,
               r.marked ? QStringLiteral("ю") : QString()});
    m.dm2->TbExport->refresh();
}

struct Built {
    DbaseTable file;
    QString value(const char* field) const {
        const int i = file.FieldIndex(QString::fromUtf8(field));
        return i < 0 || file.Records.isEmpty() ? QStringLiteral("<none>") : file.Records[0][i];
    }
    bool has(const char* field) const { return file.FieldIndex(QString::fromUtf8(field)) >= 0; }
};

// Reads the result under the default file name in the host's own folder; tests that change the
// name or the folder call the module directly.
Built build(Modules& m, const MemoryMergeBaseHost& host, bool force) {
    m.dm1->BuildMergeBase(force);
    Built b;
    b.file = DbaseTable::Read(host.dir.filePath("Vlm5.dbf"));
    return b;
}
} // namespace

// An existing file keeps its fields until a build is forced, but its record is filled afresh each
// time. The steps build on each other's file, so their order counts.
VLM_BOTH_BACKENDS(MergeBase, MadeAnewOnlyWhenMissingOrForced, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    MemoryMergeBaseHost host;
    DocumentParcel parcel(m, "1234567801:01:002:0003", "с. Вишневе, ділянка № 12", 25000, 1);
    parcel.select();
    setList(m, {{"IKN", "Object", "IKN", 30},
                {"polynum", "Vlm5", "PolyNum", 10},
                {"spare", "Object", "Name", 10, false}});
    Built b = build(m, host, false);
    // Three rows are listed, but the unmarked "spare" gets no field.
    EXPECT_EQ(b.file.Fields.size(), 2);
    EXPECT_EQ(b.file.Records.size(), 1);
    EXPECT_EQ(b.value("IKN"), "1234567801:01:002:0003");
    // The number comes out of the address: the 12 after "№".
    EXPECT_EQ(b.value("polynum"), "12");
    // The module keeps the names and values of the last build in step with the file, in the same
    // order.
    EXPECT_EQ(m.dm1->MergeBaseFields, (QStringList{"IKN", "polynum"}));
    EXPECT_EQ(m.dm1->MergeBaseValues, (QStringList{"1234567801:01:002:0003", "12"}));

    // A field added to the list reaches the file only through a forced build.
    setList(m, {{"IKN", "Object", "IKN", 30},
                {"polynum", "Vlm5", "PolyNum", 10},
                {"Address", "Object", "Address", 40}});
    EXPECT_FALSE(build(m, host, false).has("Address"));
    b = build(m, host, true);
    EXPECT_TRUE(b.has("Address"));
    // Ukrainian "І"/"і" are stored as Latin letters.
    EXPECT_EQ(b.value("Address"), "с. Вишневе, дiлянка № 12");

    // An unmarked row gets no field, but fills a field the file has.
    setList(m, {{"IKN", "Object", "IKN", 30},
                {"polynum", "Vlm5", "PolyNum", 10},
                {"Address", "Object", "Address", 40, false}});
    m.run("Update Object Set Address = 'інша № 7' Where ID_Object = ?", {parcel.id});
    // The address was changed by SQL, so the parcel is selected again before the build looks at
    // it.
    parcel.select();
    b = build(m, host, false);
    EXPECT_EQ(b.value("Address"), "iнша № 7");
    EXPECT_EQ(b.value("polynum"), "7");
    // A forced build takes the structure from the list as it is now, so the unmarked Address loses
    // its field.
    EXPECT_FALSE(build(m, host, true).has("Address"));
}

// Checks fields with a rule of their own, and that a source without data gives an empty text and
// not a refusal.
VLM_BOTH_BACKENDS(MergeBase, FixedFieldsAndEmptySources, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    MemoryMergeBaseHost host;
    host.settings["Начальник центра (ФИО)"] = "Іваненко І.І.";
    setList(m, {{"area1", "Object", "IKN", 20}, // a fixed field, whatever its row says
                {"area2", "Vlm5", "Area2", 20},
                {"scale", "Vlm5", "Scale", 10},
                {"blanknum", "GosAkt", "Blank_Num", 20},
                {"cardnum", "RegCard", "Card_Num", 20},
                {"techdoc", "TechDoc", "Num_Doc", 20},
                {"bossfio", "Setup", "BossFIO", 40},
                {"servituts", "Vlm5", "Servituts", 20},
                {"pntcount", "Vlm5", "PntCount", 5},
                {"name_obl1", "Vlm5", "", 30}});
    struct Case {
        double area;
        int type;
        const char* area1;
    } cases[] = {{25000, 1, "2,50 га"}, {25000, 0, "25000,00 кв.м"}, {1234.567, 0, "1234,57 кв.м"}};
    // The parcel's type chooses the unit: 25000 square metres with type 1 are divided by 10000 and
    // give "2,50 га", with type 0 they stay "25000,00 кв.м". Two decimals are kept, so 1234.567
    // rounds to 1234,57.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area1);
        DocumentParcel parcel(m, "9934567801:01:002:0003", "адреса", c.area, c.type);
        parcel.select();
        const Built b = build(m, host, true);
        EXPECT_EQ(b.value("area1"), QString::fromUtf8(c.area1));
        // An area of zero still carries the unit of the parcel's type.
        EXPECT_EQ(b.value("area2"), c.type == 1 ? "0,00 га" : "0,00 кв.м");
        // Nothing set a scale yet; no act, card or technical document exists.
        EXPECT_EQ(b.value("scale"), "");
        EXPECT_EQ(b.value("blanknum"), "");
        EXPECT_EQ(b.value("cardnum"), "");
        EXPECT_EQ(b.value("techdoc"), "");
        EXPECT_EQ(b.value("bossfio"), "Iваненко I.I.");
        EXPECT_EQ(b.value("servituts"), "не iснують");
        EXPECT_EQ(b.value("pntcount"), "0");
        EXPECT_EQ(b.value("name_obl1"), "");
    }
    host.scale = "500";
    // A new scale needs no forced build, since the field is there already and just its value
    // changes.
    EXPECT_EQ(build(m, host, false).value("scale"), "500");
    // The report variables are always set.
    EXPECT_EQ(host.variables.value("fdLandAreaM").toString(), "0.00");
    EXPECT_EQ(host.variables.value("fdExplAreaG").toString(), "0.00000");
    // The boundary description is made whatever the fields (here it has no
    // stretches); without "mejnote1" the explication is not.
    ASSERT_TRUE(host.variables.contains("OpisMej"));
    EXPECT_EQ(host.variables.value("OpisMej").toString(), "");
    EXPECT_FALSE(host.variables.contains("ExplicationName"));
}

// Uses 25 boundary points, so that the stretches run past the twentieth and the closing one, from
// the last point back to the first, can be told apart.
VLM_BOTH_BACKENDS(MergeBase, BoundaryStretchesAndPointValues, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    MemoryMergeBaseHost host;
    DocumentParcel parcel(m, "1234567801:01:002:0003", "адреса");
    QList<BoundaryPoint> points;
    // Owns the bytes that the points refer to, so it has to stay alive and unchanged until
    // contour() has taken them.
    QList<QByteArray> letters;
    for (int i = 0; i < 25; ++i)
        letters << "Т" + QByteArray::number(i + 1);
    for (int i = 0; i < 25; ++i)
        points.append({double(i + 1), letters[i].constData(), "сусід"});
    parcel.contour(points);
    parcel.select();
    m.run("Update Point Set LenLine = Number * 10");
    m.dm1->TbPoint->refresh();
    setList(m, {{"mejnote1", "Vlm5", "MejNote1", 50},
                {"MejABC1", "Vlm5", "MejABC1", 20},
                {"MejUpTo20", "Vlm5", "MejUpTo20", 5},
                {"pntcount", "Vlm5", "PntCount", 5},
                {"signsnum", "Vlm5", "SignsNum", 5}});
    m.dm1->TbPoint->first();
    // The cursor is put on point 2, so the variables below must describe point 3 and the build
    // must bring the cursor back to 2.
    m.dm1->TbPoint->next();
    const Built b = build(m, host, true);
    // Only the last stretch loses its final ";".
    EXPECT_EQ(b.value("mejnote1"), QString("сус") + 'i' + "д ;");
    EXPECT_EQ(b.value("MejABC1"), "Т1 до Т2");
    // The twentieth stretch runs from Т20 to Т21, so its end is Т21.
    EXPECT_EQ(b.value("MejUpTo20"), "Т21");
    EXPECT_EQ(b.value("pntcount"), "25");
    // One less than the 25 points.
    EXPECT_EQ(b.value("signsnum"), "24");
    EXPECT_TRUE(host.variables.value("OpisMej").toString().endsWith("Т25 до Т1 сусід."));
    EXPECT_TRUE(host.variables.contains("ExplicationName"));
    // The point after the current one; the current point stays.
    EXPECT_EQ(host.variables.value("Number").toString(), "3");
    EXPECT_EQ(m.dm1->TbPoint->fieldByName("Number").AsInteger(), 2);
    // At the last point its own values.
    m.dm1->TbPoint->last();
    // No point follows the 25th, so the variables fall back to the current one and do not wrap
    // round to the first.
    m.dm1->BuildMergeBase(false);
    EXPECT_EQ(host.variables.value("Number").toString(), "25");
    EXPECT_EQ(m.dm1->TbPoint->fieldByName("Number").AsInteger(), 25);
}

// Checks that a build which cannot be done explains itself and leaves the file on disk as it was.
// Most cases force the build, as that is when a new file would replace the old one.
VLM_BOTH_BACKENDS(MergeBase, RefusalsKeepTheOldFile, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    MemoryMergeBaseHost host;
    DocumentParcel parcel(m, "1234567801:01:002:0003", "адреса");
    parcel.select();
    const QString path = host.dir.filePath("Vlm5.dbf");
    {
        SCOPED_TRACE("empty field list");
        setList(m, {});
        ScriptedPrompt prompt;
        prompt.expect("база данных Export.db не открыта или в ней отсутствуют записи");
        m.dm1->BuildMergeBase(true);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    setList(m, {{"IKN", "Object", "IKN", 30}});
    m.dm1->BuildMergeBase(true);
    // The bytes of a good file, against which each refused build is compared; the file is closed
    // again when the lambda returns.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A field too wide, one without width, the same name twice and a list with nothing marked.
    // "IKN" and "ikn" count as the same name, since case does not tell fields apart.
    struct Case {
        QList<ListRow> rows;
        const char* message;
    } cases[] = {
        {{{"IKN", "Object", "IKN", 30}, {"wide", "Object", "Address", 300}}, "Поле \"wide\""},
        {{{"IKN", "Object", "IKN", 30}, {"none", "Object", "Address", 0}}, "Поле \"none\""},
        {{{"IKN", "Object", "IKN", 30}, {"ikn", "Object", "Address", 20}}, "указано в списке полей дважды"},
        {{{"IKN", "Object", "IKN", 30, false}}, "нет полей, отмеченных"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        setList(m, c.rows);
        ScriptedPrompt prompt;
        prompt.expect(QString::fromUtf8(c.message));
        m.dm1->BuildMergeBase(true);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Comparing whole contents also catches a build that wrote part of the new table before it
        // noticed the bad field.
        EXPECT_EQ(f.readAll(), before);
    }
    {
        SCOPED_TRACE("another extension");
        host.settings["Наименование базы данных слияния"] = "Vlm5.db";
        // A valid list again, because the last case left one without marked fields; the refusal
        // can now come from the file name alone.
        setList(m, {{"IKN", "Object", "IKN", 30}});
        ScriptedPrompt prompt;
        prompt.expect("\"Наименование базы данных слияния\"");
        m.dm1->BuildMergeBase(true);
        EXPECT_FALSE(QFileInfo::exists(host.dir.filePath("Vlm5.db")));
    }
    // A name without extension gets ".dbf".
    host.settings["Наименование базы данных слияния"] = "Merge";
    // Not forced, yet the file is made, because none exists under the new name.
    m.dm1->BuildMergeBase(false);
    EXPECT_TRUE(QFileInfo::exists(host.dir.filePath("Merge.dbf")));

    // A damaged file is named; a forced build replaces it.
    host.settings.clear();
    {
        // The block closes the file, so the damaged contents are on disk before the build opens
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a table");
    }
    // A damaged file is reported by an exception, not by the prompt that the refusals above go
    // through. An unforced build has to read the old file for its fields and so runs into the
    // damage.
    try {
        m.dm1->BuildMergeBase(false);
        ADD_FAILURE() << "a damaged file was taken";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().contains(path));
    }
    m.dm1->BuildMergeBase(true);
    EXPECT_EQ(DbaseTable::Read(path).Records.size(), 1);
}

// The templates folder of a fresh working folder does not exist yet.
VLM_BOTH_BACKENDS(MergeBase, TheFolderIsMadeOnDemandAndAFailureNamesIt, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    struct Host : MemoryMergeBaseHost {
        QString folder;
        QString ReportPath() override { return folder; }
    } host;
    DocumentParcel parcel(m, "1234567801:01:002:0003", "адреса");
    parcel.select();
    setList(m, {{"IKN", "Object", "IKN", 30}});
    host.folder = host.dir.filePath("work/reports/");
    // An empty answer means success. Both "work" and "reports" are missing here, so the build has
    // to make nested folders.
    EXPECT_EQ(m.dm1->BuildMergeBaseOrRefusal(false), QString());
    EXPECT_EQ(DbaseTable::Read(host.dir.filePath("work/reports/Vlm5.dbf")).Records.value(0),
              QStringList{"1234567801:01:002:0003"});
    EXPECT_EQ(m.dm1->MergeBaseValues, QStringList{"1234567801:01:002:0003"});

    // A file where the folder should be: the refusal names the folder and the setting.
    {
        // Opening for writing is enough to create an empty file called "taken", and no folder can
        // be made beneath it.
        QFile f(host.dir.filePath("taken"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    host.folder = host.dir.filePath("taken/reports/");
    const QString refusal = m.dm1->BuildMergeBaseOrRefusal(true);
    EXPECT_TRUE(refusal.contains(host.dir.filePath("taken/reports"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains("\"Путь к шаблонам документов\"")) << refusal.toStdString();
    // The lists of the earlier successful build must not outlive a failed one, or they would
    // describe a record that was not written.
    EXPECT_TRUE(m.dm1->MergeBaseFields.isEmpty());
    ScriptedPrompt prompt;
    prompt.expect("Путь к шаблонам документов");
    // The same failure through BuildMergeBase is shown to the user instead of being returned.
    m.dm1->BuildMergeBase(true);
}

// Fills fields from records linked to the parcel: its decision, its holder and the territory its
// number begins with. In 1234567801 the first two digits, 12, are the area and the next three,
// 345, the region.
VLM_BOTH_BACKENDS(MergeBase, HolderDecisionAndTerritory, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    MemoryMergeBaseHost host;
    m.run("Insert Into Area (ID_Area, Name) Values (12, 'Київська')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (12, 345, 'Район')");
    m.dm2->TbArea->refresh();
    m.run("Insert Into People (Family) Values ('Петренко Іван Іванович')");
    const int people = m.value("Select Max(ID_People) From People").toInt();
    m.run("Insert Into Decision (ID_Kuatu, Name, Dec_Date, Dec_Num, ID_People) Values "
          "('1234567801', 'Рішення', ?, '15', ?)",
          {QDateTime(QDate(2004, 3, 5), QTime()), people});
    const int decision = m.value("Select Max(ID_Decision) From Decision").toInt();
    DocumentParcel parcel(m, "1234567801:01:002:0003", "адреса");
    // Ties the parcel to the decision and the holder. DateFirst differs from the date of the
    // decision, so the expected 5 March shows which of the two dates is used.
    m.run("Insert Into UserRec (ID_Object, ID_Type, ID_Decision, DateFirst, ID_TypeOwner, NameUser) "
          "Values (?, 1, ?, ?, 1, 'Петренко Іван Іванович')",
          {parcel.id, decision, QDateTime(QDate(2004, 1, 1), QTime())});
    // Their rows were inserted by SQL, so both datasets are read again before the parcel is
    // selected.
    for (Dataset* ds : {m.dm1->QbDecision, m.dm1->QsPeople})
        ds->refresh();
    parcel.select();
    setList(m, {{"decnum", "Decision", "Dec_Num", 10},
                {"act_date1", "Vlm5", "", 40},
                {"boss", "Vlm5", "", 30},
                {"familysml", "Vlm5", "", 30},
                {"obl", "Area", "Name", 30},
                {"ray", "Region", "Name", 30},
                {"name_obl1", "Vlm5", "", 30}});
    const Built b = build(m, host, true);
    EXPECT_EQ(b.value("decnum"), "15");
    EXPECT_EQ(b.value("act_date1"), "5 березня 2004 року");
    // The full name is turned round into initials and surname; the initials are Latin letters, the
    // stored form of the Ukrainian ones.
    EXPECT_EQ(b.value("boss"), "I. I. Петренко");
    EXPECT_EQ(b.value("familysml"), "I. I. Петренко");
    EXPECT_EQ(b.value("obl"), "Київська");
    EXPECT_EQ(b.value("ray"), "Район");
    // Filled although its row names no column, so the value comes from a rule tied to the field's
    // name.
    EXPECT_EQ(b.value("name_obl1"), "Київська");
}

// Has GDAL's ogrinfo read the file, so a mistake that DbaseTable makes alike when writing and
// reading is still found.
VLM_BOTH_BACKENDS(MergeBase, AnOutsideReaderSeesOneFeature, DbKind kind) {
    const QString ogrinfo = QStandardPaths::findExecutable("ogrinfo");
    // A missing tool fails the test rather than skipping it, so the check cannot drop out
    // unnoticed.
    ASSERT_FALSE(ogrinfo.isEmpty()) << "ogrinfo is not installed: install gdal-bin (scripts/setup.sh does)";
    Modules m(kind);
    m.startWorking();
    MemoryMergeBaseHost host;
    DocumentParcel parcel(m, "1234567801:01:002:0003", "с. Кирилівка, № 5");
    parcel.select();
    setList(m, {{"Address", "Object", "Address", 40}, {"polynum", "Vlm5", "", 4}});
    m.dm1->BuildMergeBase(true);
    QProcess p;
    p.start(ogrinfo, {"-al", host.dir.filePath("Vlm5.dbf")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Feature Count: 1")) << out.toStdString();
    EXPECT_TRUE(out.contains("Address: String (40.0)")) << out.toStdString();
    // The Cyrillic text has to arrive readable, so the outside reader must understand the file's
    // encoding too. The Latin "i" is joined on separately, as it looks just like the Ukrainian
    // letter.
    EXPECT_TRUE(out.contains(QString("Address (String) = с. Кирил") + 'i' + "вка, № 5")) << out.toStdString();
    EXPECT_FALSE(out.contains("Кирилівка")) << out.toStdString();
    EXPECT_TRUE(out.contains("polynum (String) = 5")) << out.toStdString();
}
