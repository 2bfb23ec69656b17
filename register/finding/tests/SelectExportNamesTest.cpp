// The export's file name is the user's text, trimmed: quotes, SQL words and
// pattern signs in it make a file of exactly that name and touch no row; a
// name that cannot be made is refused with the name in the message.
#include "common/GreedGauges.h"
#include "platform/VlmError.h"
#include "register/finding/SelectObjectLogic.h"
#include "register/tests/ActiveMain.h"
#include "register/tests/RegisterFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList objects(RegisterDb& db) {
    QStringList r;
    QSqlQuery q = db.m.run("Select ID_Object, IKN, Address, Ok From Object Order By ID_Object");
    while (q.next())
        r << q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString() + '|' +
                 q.value(3).toString();
    return r;
}

VLM_BOTH_BACKENDS(SelectExportNames, HostileNamesMakeTheirOwnFileOnly, DbKind kind) {
    RegisterDb db(kind, QList<int>{3});
    const int a = db.addParcel("1", 0, "вул. Лісова");
    db.addParcel("2", 0, "вул. Садова");
    db.start();
    ActiveMain main;
    main.Create();
    const QStringList before = objects(db);
    SelectObject::Row row;
    row.Object = a;
    GreedGauges gauges;
    for (const QString& name :
         {QStringLiteral("'"), QStringLiteral("1; DELETE FROM Object"), QStringLiteral("%"),
          QStringLiteral("_"), QStringLiteral("a'; DROP TABLE Object; --.txt")}) {
        QTemporaryDir dir;
        SelectObject::Export(QStringLiteral(" ") + dir.filePath(name) + QStringLiteral(" "), {row}, gauges);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{name}) << name.toStdString();
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().count("\r\n"), 2) << name.toStdString();
        EXPECT_EQ(objects(db), before) << name.toStdString();
    }
    // A folder that does not exist: refused, nothing written, the register as it was.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("нема/список.txt"));
    try {
        SelectObject::Export(missing, {row}, gauges);
        ADD_FAILURE() << "a name in a missing folder was accepted";
    } catch (const VlmError& e) {
        EXPECT_TRUE(QString(e.message()).contains(missing)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(gauges.state().Visible);
    EXPECT_EQ(objects(db), before);
}

} // namespace
