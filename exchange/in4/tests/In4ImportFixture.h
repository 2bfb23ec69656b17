#pragma once
// Importing hand-written exchange files into a working register on either
// back end: the files, the empty register, counts and rows.
#include "In4ExportFixture.h"
#include "exchange/in4/In4Import.h"
#include "platform/system/CodePage.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace in4test {
inline const char* kDs = "4810136901";

// A file of one parcel: BL values, SR values and one point.
inline QString parcelText(const QString& bl, const QString& sr) {
    return QStringLiteral("BL,\nDS=\"%1\",\nSD=\"01\",\n").arg(QString::fromLatin1(kDs)) + bl +
           QStringLiteral("\n# Участок 1\nSR,\n") + sr + QStringLiteral("\nN=1,NP=\"1\",X=1.0,Y=2.0,H=0.0\n");
}

struct Files {
    QTemporaryDir dir;
    int n = 0;
    QString add(const QString& text) {
        const QString path = dir.filePath(QStringLiteral("f%1.in4").arg(++n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray bytes = CodePage::toCp1251(text);
        bytes.replace("\n", "\r\n");
        f.write(bytes);
        return path;
    }
};

inline void startEmpty(Modules& m) {
    m.run("Delete From TypeStreet");
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (1, ?, ?)",
          {u("вулиця"), u("вул.")});
    m.run("Insert Into TypeStreet (ID_TypeStreet, Name, NameSmall) Values (2, ?, ?)",
          {u("провулок"), u("пров.")});
    // Geometry is stored with right 22 (an office server's login has only the rights of its role).
    if (m.isPg())
        m.grant(m.login(), 1, {21, 22, 51});
    start(m, {});
    DM2->TbTypeStreet->close();
    DM2->TbTypeStreet->open();
    DM1->AllowDuplicateIkn = false;
    // Imported parcels are in state 1: the list shows them to a login that sees every state.
    DM1->SeeAllParcels = true;
    DM1->QbObject->close();
    DM1->QbObject->open();
}

inline int count(Modules& m, const char* table) {
    return m.value(QStringLiteral("Select Count(*) From %1").arg(QString::fromLatin1(table))).toInt();
}

inline int countIkn(Modules& m, const QString& ikn) {
    return m.value(QStringLiteral("Select Count(*) From Object Where IKN = ?"), {ikn}).toInt();
}

inline QVariant column(Modules& m, const char* col, const QString& ikn) {
    return m.value(QStringLiteral("Select %1 From Object Where IKN = ? Order By ID_Object")
                       .arg(QString::fromLatin1(col)),
                   {ikn});
}

inline In4::FileResult import(const QString& path, In4::ImportOptions o = {}) {
    In4::Importer importer(*DM1, *DM2, o);
    return importer.Import(path);
}

// A trigger that refuses an insert into the table when the condition holds.
inline void refuseInsert(Modules& m, const QString& table, const QString& when) {
    QSqlQuery q(m.conn().database());
    if (m.isPg()) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION in4_refuse() RETURNS trigger LANGUAGE "
                                          "plpgsql AS $$ BEGIN RAISE EXCEPTION 'injected failure'; END $$")));
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER in4_refuse BEFORE INSERT ON %1 FOR EACH ROW WHEN (%2) "
                                  "EXECUTE FUNCTION in4_refuse()")
                       .arg(table, when)));
    } else {
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER in4_refuse BEFORE INSERT ON %1 FOR EACH ROW WHEN %2 "
                                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                       .arg(table, when)));
    }
}

// A point line as the writer writes it; np empty: no NP piece.
inline QString pointLine(int n, const char* np, const QString& x, const QString& y, bool comma = true) {
    QString line = QStringLiteral("N=%1").arg(n);
    if (*np)
        line += QStringLiteral(",NP=\"%1\"").arg(u(np));
    line += QStringLiteral(",X=%1,Y=%2,H=0.000,MX=0.00,MY=0.00,MH=0.00").arg(x, y);
    return line + (comma ? QStringLiteral(",\n") : QStringLiteral("\n"));
}

// A parcel in hectares: SC, the boundary 50 x 50 m (its ring
// left open for the reader to close), then more blocks.
inline QString geometryFile(const char* sc, const QString& rest) {
    return QStringLiteral("BL,\nDS=\"%1\",\nSD=\"01\",\nSZ=\"га.\",\nMB=0.00,\n# Участок 1\nSR,\nSC=\"%2\",\n"
                          "AD=\"с. Ясенове,вул. Садова,1,-\",\nAS=0.2500,\nPS=200,\nMS=0.00,\n")
               .arg(QString::fromLatin1(kDs), QString::fromLatin1(sc)) +
           pointLine(1, "1", "100.000", "100.000") + pointLine(2, "2", "150.000", "100.000") +
           pointLine(3, "3", "150.000", "150.000") + pointLine(4, "4", "100.000", "150.000", false) + rest;
}

inline QString landUse(int ci, const char* lc, const char* cn, const QString& points) {
    return QStringLiteral("# Угодие %1 (1)\nCL,\nCI=%1,\nLC=\"%2\",\nCN=\"%3\",\nAL=0.1000,\nPL=140.00,\n"
                          "ML=0.00,\n")
               .arg(ci)
               .arg(u(lc), u(cn)) +
           points;
}

inline QString square(double x, double side, int first) {
    QString s;
    const double xs[] = {x, x + side, x + side, x, x};
    const double ys[] = {100, 100, 100 + side, 100 + side, 100};
    for (int i = 0; i < 5; ++i) {
        const QByteArray np = QByteArray::number(i == 4 ? first : first + i);
        s += pointLine(i + 1, np.constData(), QString::number(xs[i], 'f', 3), QString::number(ys[i], 'f', 3),
                       i < 4);
    }
    return s;
}

inline QStringList rowsOf(Modules& m, const QString& sql, const QVariantList& binds = {}) {
    QStringList out;
    QSqlQuery q = m.run(sql, binds);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? u("null") : q.value(i).toString());
        out << cells.join(u("|"));
    }
    return out;
}

} // namespace in4test
