// A layer's attribute table under SQL: typed mirror, reading only through
// the guard, UPDATE written back to the file, everything else refused.
#include "map/layers/LayerSql.h"
#include "map/tests/MapFixture.h"
#include "platform/VlmError.h"
#include "platform/sql/SqlDialect.h"
#include "platform/system/DbaseTable.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kFindFixtures = QStringLiteral(VLM_MAP_FIXTURES "/find");

// Adds a direct look at the table files to the map fixture. The tests change data through LayerSql
// and then check it with value(), which goes around the SQL table, so an update that never reached
// the disk shows up as a mismatch.
struct SqlFixture : MapFixture {
    SqlFixture() : MapFixture(kFindFixtures) {}
    // Opens a new DbaseReader on each call, so the answer is what the file holds now and not what
    // an earlier read held. Rows count from 1, like the records in DbaseEditor; the field is
    // looked up by name.
    QString value(const char* table, quint32 row, const char* field) {
        DbaseReader r(path(QLatin1String(table)));
        return r.Value(row, r.FieldIndex(QLatin1String(field)));
    }
};

// A table with one field of each type and its second record marked deleted.
QByteArray typedTable() {
    // The order of this list is the column order of the SQL table. The mirror test reads its
    // results by position, so first[0] is N0 and first[5] is C.
    const QList<DbaseField> fields{{QStringLiteral("N0"), 6, 'N', 0}, {QStringLiteral("N2"), 8, 'N', 2},
                                   {QStringLiteral("F"), 8, 'F', 3},  {QStringLiteral("D"), 8, 'D', 0},
                                   {QStringLiteral("L"), 1, 'L', 0},  {QStringLiteral("C"), 10, 'C', 0}};
    DbaseEditor e(DbaseEmptyTable(fields, QDate(2024, 1, 2), 0xC9), QStringLiteral("typed.dbf"));
    // Records count from 1 and fields from 0, so SetValue(1, 0, ...) below fills N0 of the first
    // record. Record 3 later gets a value in L alone; its other fields stay blank and serve as the
    // null cases.
    for (int r = 1; r <= 3; ++r)
        e.AppendRecord();
    e.SetValue(1, 0, QStringLiteral("42"));
    e.SetValue(1, 1, QStringLiteral("3,25"));
    e.SetValue(1, 2, QStringLiteral("-1.5"));
    e.SetValue(1, 3, QStringLiteral("04.03.2020"));
    e.SetValue(1, 4, QStringLiteral("t"));
    e.SetValue(1, 5, QStringLiteral("Ґанок"));
    // The record that will be marked deleted holds text, so it is not skipped merely for being
    // empty.
    e.SetValue(2, 5, QStringLiteral("стерта"));
    e.SetValue(3, 4, QStringLiteral("n"));
    QByteArray bytes = e.Bytes();
    // A dBASE header keeps its own length in bytes 8 and 9 and the record length in bytes 10 and
    // 11, low byte first. The quint8 casts matter because a plain char of 0x80 or more may be
    // negative and would set the high bits of the result. Bytes 0xE1 and 0x00 give 225 | 0 << 8 =
    // 225.
    const int header = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    const int record = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    // Record 1 starts at offset header, so header + record is the first byte of record 2. That
    // byte is the deletion flag, and '*' marks the record as deleted while its data stays in
    // place.
    bytes[header + record] = '*';
    return bytes;
}
} // namespace

TEST(LayerSql, MirrorsFieldsTypedWithRecordPositions) {
    LayerSql sql(typedTable(), QStringLiteral("typed.dbf"));
    // The table is named after the file, with the extension turned into "Dbf". SQLite matches
    // table names without regard to ASCII case, so the last query here may write "typed.dbf".
    EXPECT_EQ(sql.TableName(), QStringLiteral("typed.Dbf"));
    const LayerSql::Rows rows = sql.Select(QStringLiteral("Select * From \"typed.Dbf\""));
    ASSERT_EQ(rows.Values.size(), 2);
    EXPECT_EQ(rows.RowIds, (QVector<qint64>{1, 3})); // the deleted record keeps its number
    const QVariantList& first = rows.Values[0];
    EXPECT_EQ(first[0].toLongLong(), 42);
    EXPECT_DOUBLE_EQ(first[1].toDouble(), 3.25);
    EXPECT_DOUBLE_EQ(first[2].toDouble(), -1.5);
    // The date went in as 04.03.2020 and comes out in ISO order. ISO dates sort as text in date
    // order, which the comparison D < '2021-01-01' below needs; day-first text would compare by
    // day.
    EXPECT_EQ(first[3].toString(), QStringLiteral("2020-03-04"));
    EXPECT_EQ(first[4].toInt(), 1);
    EXPECT_EQ(first[5].toString(), QStringLiteral("Ґанок"));
    // The second row is record 3, the only other one not deleted. Its blank number and date arrive
    // as null and not as 0 or some default date, while its logical "n" is a real 0, just as "t"
    // was 1.
    const QVariantList& last = rows.Values[1];
    EXPECT_TRUE(last[0].isNull());
    EXPECT_TRUE(last[3].isNull());
    EXPECT_EQ(last[4].toInt(), 0);
    // Typed columns compare as numbers and dates.
    EXPECT_EQ(sql.Select(QStringLiteral("Select C From \"typed.dbf\" Where N2 > 3 And D < '2021-01-01'"))
                  .Values.size(),
              1);
}

// A table SQLite cannot take (two fields alike but for case) is refused
// naming the file, and leaves no connection behind, from bytes or a file.
TEST(LayerSql, TableThatFailsToLoadReleasesItsConnection) {
    const QList<DbaseField> fields{{QStringLiteral("AB"), 6, 'N', 0}, {QStringLiteral("ab"), 10, 'C', 0}};
    DbaseEditor e(DbaseEmptyTable(fields, QDate(2024, 1, 2), 0xC9), QStringLiteral("alike.dbf"));
    e.AppendRecord();
    const QByteArray bytes = e.Bytes();
    // Qt keeps connections in a global list by name. A constructor that throws gets no destructor
    // call, so LayerSql has to remove its connection itself on the way out; comparing the list
    // with this snapshot shows whether it did.
    const QStringList before = QSqlDatabase::connectionNames();
    // The second round loads the same table under the same name after a failed load, so a leftover
    // from the first round would show here too. The list is compared with the one taken before
    // both rounds.
    for (int i = 0; i < 2; ++i) {
        try {
            LayerSql sql(bytes, QStringLiteral("alike.dbf"));
            ADD_FAILURE() << "the table was taken";
        } catch (const VlmError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("alike.Dbf"))) << e.message().toStdString();
        }
        EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alike.dbf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // QFile buffers what is written. Without the close, ForFile could open a file that is still
    // short and fail for a different reason than the one under test.
    f.close();
    EXPECT_THROW(LayerSql::ForFile(path), VlmError);
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
}

TEST(LayerSql, CyrillicLikeIgnoresCaseAndRowIdsOnlyForPlainReads) {
    SqlFixture f;
    LayerSql sql(f.path(QStringLiteral("houses.dbf")));
    // The dialect supplies the condition text and likePattern the value bound to it, so the two
    // have to be used together. SQLite's built-in LIKE folds case for ASCII letters only, which
    // would not cover a Cyrillic search word.
    const QString like = SqlDialect::forKind(DbKind::SQLite).likeCondition(QStringLiteral("STREET"));
    LayerSql::Rows rows = sql.Select(
        QStringLiteral("Select * From \"houses.Dbf\" Where ") + like + QStringLiteral(" ORDER BY ID"),
        {SqlDialect::likePattern(QStringLiteral("САДОВА"), SqlDialect::Match::Contains)});
    ASSERT_EQ(rows.Values.size(), 4);
    // RowIds runs parallel to Values: entry i is the record number behind row i, in the order the
    // query returned them. Filtering and sorting keep that link, unlike the grouped and joined
    // queries below.
    EXPECT_EQ(rows.RowIds, (QVector<qint64>{1, 2, 5, 11}));
    // Column() gives a zero-based position in the result, so ID is 0 and this one is 1.
    EXPECT_EQ(rows.Column(QStringLiteral("obj")), 1);
    EXPECT_EQ(rows.Columns.first(), QStringLiteral("ID"));
    // Grouped or joined results name no record.
    for (const char* text :
         {"Select KIND From \"houses.Dbf\" Group By KIND", "Select DISTINCT KIND From \"houses.Dbf\"",
          "Select * From \"houses.Dbf\" a, \"houses.Dbf\" b Where a.ID = b.ID",
          "Select Count(*) From \"houses.Dbf\"",
          "Select Max(ID), Min(ID) From \"houses.Dbf\" Where ID > 1"}) {
        rows = sql.Select(QString::fromUtf8(text));
        // The rows must be there as well; otherwise an empty result would pass the RowIds check
        // without showing anything.
        EXPECT_FALSE(rows.Values.isEmpty()) << text;
        EXPECT_TRUE(rows.RowIds.isEmpty()) << text;
    }
    rows = sql.Select(QStringLiteral("Select Count(*) From \"houses.Dbf\""));
    ASSERT_EQ(rows.Values.size(), 1);
    EXPECT_EQ(rows.Values[0][0].toInt(), sql.RowCount());
    rows = sql.Select(QStringLiteral("Select KIND From \"houses.Dbf\" Group By KIND"));
    ASSERT_EQ(rows.Values.size(), 3);
    EXPECT_EQ(rows.Values[0][0].toString(), QStringLiteral("ліс"));
}

TEST(LayerSql, ReloadsWhenTheFileChanges) {
    SqlFixture f;
    auto sql = LayerSql::ForFile(f.path(QStringLiteral("roads.dbf")));
    EXPECT_EQ(LayerSql::ForFile(f.path(QStringLiteral("roads.dbf"))), sql); // one per file
    // The file is changed behind the back of the object held in sql. The editor works on its own
    // copy of the table until Save writes it out.
    DbaseEditor e(f.path(QStringLiteral("roads.dbf")));
    e.SetValue(1, e.FieldIndex(QStringLiteral("NAME")), QStringLiteral("Лугова"));
    e.AppendRecord();
    e.Save(f.path(QStringLiteral("roads.dbf")));
    // No reload is asked for. Select has to notice by itself that the file differs from what it
    // loaded, and the four rows are the three old ones plus the appended record.
    const LayerSql::Rows rows = sql->Select(QStringLiteral("Select NAME From \"roads.Dbf\""));
    ASSERT_EQ(rows.Values.size(), 4);
    EXPECT_EQ(rows.Values[0][0].toString(), QStringLiteral("Лугова"));
}

TEST(LayerSql, ReadingRefusesWhatWrites) {
    SqlFixture f;
    LayerSql sql(f.path(QStringLiteral("roads.dbf")));
    for (const char* text :
         {"DELETE FROM \"roads.Dbf\"", "UPDATE \"roads.Dbf\" SET NAME = 'x'",
          "Select * From \"roads.Dbf\"; DELETE FROM \"roads.Dbf\"",
          "INSERT INTO \"roads.Dbf\" (ID) VALUES (9)", "DROP TABLE \"roads.Dbf\"",
          "ATTACH DATABASE 'other.db' AS other", "PRAGMA query_only = OFF", "Select * From sqlite_master"}) {
        EXPECT_THROW(sql.Select(QString::fromUtf8(text)), VlmError) << text;
    }
    EXPECT_EQ(sql.RowCount(), 3);
}

TEST(LayerSql, UpdateIsWrittenBackToTheFile) {
    SqlFixture f;
    LayerSql sql(f.path(QStringLiteral("roads.dbf")));
    // Execute returns the number of records changed. Two of the three roads have an ID of 2 or
    // more, so the result is 2; the bound text takes the place of the question mark.
    EXPECT_EQ(
        sql.Execute(QStringLiteral("UPDATE \"roads.Dbf\" SET WIDTH = WIDTH * 2, NOTE = ? WHERE ID >= 2"),
                    {QStringLiteral("двічі")}),
        2);
    // The width of record 2 was 12.5, and 12.5 * 2 is written to the file as "25", without
    // trailing zeros. Record 1 falls outside the WHERE and keeps its note.
    EXPECT_EQ(f.value("roads.dbf", 2, "WIDTH"), QStringLiteral("25"));
    EXPECT_EQ(f.value("roads.dbf", 3, "NOTE"), QStringLiteral("двічі"));
    EXPECT_EQ(f.value("roads.dbf", 1, "NOTE"), QStringLiteral("ширша"));
    // The sandbox holds what the file holds, read again or not.
    EXPECT_DOUBLE_EQ(
        sql.Select(QStringLiteral("Select WIDTH From \"roads.Dbf\" Where ID = 3")).Values[0][0].toDouble(),
        6.0);
    // ogrinfo, a GDAL tool, reads the shapefile and its table independently of this program's own
    // dBASE code. Where it is not installed the block is passed over and the test still runs on.
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (!ogrinfo.isEmpty()) {
        QProcess p;
        p.start(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), f.path(QStringLiteral("roads.shp"))});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("WIDTH (Real) = 25"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("NOTE (String) = двічі"))) << out.toStdString();
    }
    // A grid edit goes the same way.
    sql.SetValue(1, QStringLiteral("name"), QStringLiteral("Лісова"));
    // The field was given as "name" and landed in NAME, so the lookup ignores case. The file and
    // the SQL table are checked separately, as the edit has to reach both.
    EXPECT_EQ(f.value("roads.dbf", 1, "NAME"), QStringLiteral("Лісова"));
    EXPECT_EQ(
        sql.Select(QStringLiteral("Select NAME From \"roads.Dbf\" Where ID = 1")).Values[0][0].toString(),
        QStringLiteral("Лісова"));
}

TEST(LayerSql, ExecuteRefusesAllButUpdateAndChangesNothing) {
    SqlFixture f;
    LayerSql sql(f.path(QStringLiteral("roads.dbf")));
    // Taken before the first statement and compared after the last one, so a single change by one
    // of the ten cases would show.
    const auto before = folderState(f.dir.path());
    // The flag separates two ways to fail. Statements of the wrong kind get the fixed refusal
    // text, and so does an UPDATE of rowid, since rowid carries the record number. The last three
    // are proper UPDATEs that fail on a value or a table name, so for them only the throw is
    // checked.
    const struct {
        const char* text;
        bool refusal; // the refusal message rather than the engine's or a field's error
    } cases[] = {
        {"DELETE FROM \"roads.Dbf\"", true},
        {"INSERT INTO \"roads.Dbf\" (ID) VALUES (4)", true},
        {"CREATE TABLE t (a)", true},
        {"DROP TABLE \"roads.Dbf\"", true},
        {"UPDATE \"roads.Dbf\" SET rowid = rowid + 10", true},
        {"UPDATE \"roads.Dbf\" SET NAME = 'x'; DELETE FROM \"roads.Dbf\"", true},
        {"WITH d AS (SELECT 1) DELETE FROM \"roads.Dbf\"", true},
        {"UPDATE \"roads.Dbf\" SET WIDTH = 'широка'", false},
        {"UPDATE \"roads.Dbf\" SET NAME = 'назва, довша за двадцять знаків'", false},
        {"UPDATE missing SET a = 1", false},
    };
    for (const auto& c : cases) {
        try {
            sql.Execute(QString::fromUtf8(c.text));
            ADD_FAILURE() << "not refused: " << c.text;
        } catch (const VlmError& e) {
            if (c.refusal) {
                EXPECT_EQ(e.message(), sql.RefusedMessage()) << c.text;
            }
        }
    }
    EXPECT_EQ(folderState(f.dir.path()), before);
    EXPECT_EQ(sql.RowCount(), 3);
    // SQLite does not enforce text lengths, so the over-long NAME can fail only when it meets the
    // dBASE field. The old name here shows that the SQL table went back to its former values as
    // well as the file staying untouched.
    EXPECT_EQ(
        sql.Select(QStringLiteral("Select NAME From \"roads.Dbf\" Where ID = 1")).Values[0][0].toString(),
        QStringLiteral("Шкільна"));
}

// An update whose changed rows cannot be read back from the table (here a
// column "rowid" hides the record positions) fails as a whole: the error
// says why, the file is untouched, and the table keeps its values.
TEST(LayerSql, FailedWriteBackIsReportedAndNothingSaved) {
    SqlFixture f;
    LayerSql sql(f.path(QStringLiteral("roads.dbf")));
    const auto before = folderState(f.dir.path());
    // The column is added straight through the connection, because Execute takes nothing but
    // UPDATE. A column added this way is null in the existing rows, so a query for rowid now
    // yields null where it used to yield 1, 2 and 3.
    QSqlQuery alter(sql.Database());
    ASSERT_TRUE(alter.exec(QStringLiteral("ALTER TABLE \"roads.Dbf\" ADD COLUMN rowid INTEGER")));
    try {
        sql.Execute(QStringLiteral("UPDATE \"roads.Dbf\" SET WIDTH = WIDTH * 2 WHERE ID >= 2"));
        ADD_FAILURE() << "the failed write-back was not reported";
    } catch (const VlmError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не найдена запись"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("roads.Dbf"))) << e.message().toStdString();
    }
    EXPECT_EQ(folderState(f.dir.path()), before);
    const LayerSql::Rows rows = sql.Select(QStringLiteral("Select WIDTH From \"roads.Dbf\" Order By ID"));
    ASSERT_EQ(rows.Values.size(), 3);
    // Rows 2 and 3 matched the update and would read 25 and 6 had it stayed. The old 12.5 and 3
    // mean it was taken back in the table too.
    EXPECT_DOUBLE_EQ(rows.Values[1][0].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(rows.Values[2][0].toDouble(), 3.0);
}
