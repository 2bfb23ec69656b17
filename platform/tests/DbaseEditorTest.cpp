// Editing a typed dBASE table in place: types, widths, decimals and code
// page kept, values set by type, refusals naming the field. The fixture
// (data/dbase, make_fixtures.sh) is made by ogr2ogr.
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kTyped = QStringLiteral(VLM_TEST_DATA "/dbase/typed.dbf");

struct Copy {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("typed.dbf"));
    Copy() {
        QFile::copy(kTyped, path);
        QFile::copy(QStringLiteral(VLM_TEST_DATA "/dbase/typed.cpg"),
                    dir.filePath(QStringLiteral("typed.cpg")));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
} // namespace

TEST(DbaseEditor, SetsValuesByTypeAndKeepsTheHeader) {
    Copy c;
    QFile original(kTyped);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    DbaseEditor t(c.path);
    ASSERT_EQ(t.RecordCount(), 2u);
    const int name = t.FieldIndex(QStringLiteral("name")), code = t.FieldIndex(QStringLiteral("CODE"));
    const int area = t.FieldIndex(QStringLiteral("AREA")), since = t.FieldIndex(QStringLiteral("SINCE"));
    EXPECT_EQ(t.Value(1, area), QStringLiteral("3200,5"));
    EXPECT_TRUE(t.SetValue(1, code, QStringLiteral("-5")));
    EXPECT_FALSE(t.SetValue(1, code, QStringLiteral(" -5 "))); // unchanged
    EXPECT_TRUE(t.SetValue(1, area, QStringLiteral("12,345")));
    EXPECT_TRUE(t.SetValue(2, since, QStringLiteral("01.02.2023")));
    EXPECT_TRUE(t.SetValue(2, name, QStringLiteral("Луг")));
    t.Save();
    DbaseReader r(c.path);
    EXPECT_EQ(r.Value(1, code), QStringLiteral("-5"));
    EXPECT_EQ(r.Value(1, area), QStringLiteral("12,35")); // two decimals
    EXPECT_EQ(r.Value(2, since), QStringLiteral("01.02.2023"));
    EXPECT_EQ(r.Value(2, name), QStringLiteral("Луг"));
    EXPECT_EQ(r.Fields().size(), t.Fields().size());
    EXPECT_EQ(r.Fields()[area].Decimals, 2);
    QFile edited(c.path);
    ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
    const QByteArray after = edited.readAll();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.left(32).mid(4), before.left(32).mid(4)); // counts and lengths
    EXPECT_EQ(after.mid(32, 6 * 32), before.mid(32, 6 * 32)); // field descriptors
    // An outside reader agrees.
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (!ogrinfo.isEmpty()) {
        QProcess p;
        p.start(ogrinfo, {QStringLiteral("-al"), QStringLiteral("-q"), c.path});
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("CODE (Integer) = -5"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("NAME (String) = Луг"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("SINCE (Date) = 2023/02/01"))) << out.toStdString();
    }
}

TEST(DbaseEditor, RefusesWhatTheFieldCannotHold) {
    Copy c;
    DbaseEditor t(c.path);
    const QByteArray before = t.Bytes();
    const struct {
        const char* field;
        const char* value;
        const char* error;
    } cases[] = {
        {"CODE", "12345", "Поле CODE: значение \"12345\" шире поля (4)"},
        {"CODE", "abc", "Поле CODE: значение \"abc\" не число"},
        {"AREA", "1e300", "Поле AREA"},
        {"SINCE", "32.13.2020", "Поле SINCE: значение \"32.13.2020\" не дата"},
        {"NAME", "Дуже довга назва", "Поле NAME: значение \"Дуже довга назва\" шире поля (12)"},
    };
    for (const auto& k : cases) {
        const int f = t.FieldIndex(QLatin1String(k.field));
        EXPECT_TRUE(errorOf([&] {
                        t.SetValue(1, f, QString::fromUtf8(k.value));
                    }).startsWith(QString::fromUtf8(k.error)))
            << k.field << " " << k.value;
    }
    EXPECT_EQ(t.Bytes(), before);
}

TEST(DbaseEditor, LogicalValuesAndAppendedRecords) {
    Copy c;
    QFile f(c.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    // The last field made logical, one character wide.
    const qsizetype ok = bytes.indexOf(QByteArray("OK\0", 3));
    ASSERT_GT(ok, 0);
    ASSERT_EQ(bytes[ok + 16], char(1));
    bytes[ok + 11] = 'L';
    DbaseEditor t(bytes, QStringLiteral("typed.dbf"));
    const int l = t.FieldIndex(QStringLiteral("OK"));
    EXPECT_TRUE(t.SetValue(1, l, QStringLiteral(" TRUE ")));
    EXPECT_EQ(t.Value(1, l), QStringLiteral("True"));
    EXPECT_TRUE(t.SetValue(1, l, QStringLiteral("0")));
    EXPECT_EQ(t.Value(1, l), QStringLiteral("False"));
    EXPECT_TRUE(errorOf([&] {
                    t.SetValue(1, l, QStringLiteral("maybe"));
                }).contains(QStringLiteral("не логическое")));
    const quint32 n = t.AppendRecord();
    EXPECT_EQ(n, 3u);
    t.SetValue(n, t.FieldIndex(QStringLiteral("ID")), QStringLiteral("3"));
    const DbaseTable back = DbaseTable::Parse(t.Bytes(), QStringLiteral("typed.dbf"));
    ASSERT_EQ(back.Records.size(), 3);
    EXPECT_EQ(back.Records[2][0], QStringLiteral("3"));
    EXPECT_EQ(back.Records[1][1], QStringLiteral("Клин"));
}

TEST(DbaseEditor, RemovesRecordsPhysically) {
    Copy c;
    DbaseEditor t(c.path);
    const int code = t.FieldIndex(QStringLiteral("CODE"));
    t.AppendRecord();
    t.SetValue(3, code, QStringLiteral("33"));
    struct Case {
        QList<quint32> remove;
        quint32 removed;
        QStringList codes;
    };
    const QString first = t.Value(1, code), second = t.Value(2, code);
    const Case cases[] = {
        {{}, 0, {first, second, QStringLiteral("33")}},
        {{2}, 1, {first, QStringLiteral("33")}},
        {{3, 1, 3, 9}, 2, {second}}, // order, repeats and numbers past the end do not matter
        {{1, 2, 3}, 3, {}},
    };
    for (const Case& k : cases) {
        DbaseEditor e(t.Bytes(), c.path);
        EXPECT_EQ(e.RemoveRecords(k.remove), k.removed);
        e.Save();
        DbaseReader r(c.path);
        ASSERT_EQ(r.RecordCount(), quint32(k.codes.size()));
        for (int i = 0; i < k.codes.size(); ++i)
            EXPECT_EQ(r.Value(quint32(i + 1), code), k.codes[i]);
        QFile f(c.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.back(), '\x1A');
        const int recordLength = quint8(bytes[10]) | quint8(bytes[11]) << 8;
        EXPECT_EQ(bytes.size(), t.Bytes().size() - qsizetype(k.removed) * recordLength);
        EXPECT_EQ(quint8(bytes[4]), quint8(k.codes.size()));
    }
}
