// The datasets of the document registers refuse a post or a delete without
// their register's right, whoever writes through them; the deletion right
// does not stand in for it. A SystemWrite scope (held by the imports and the
// bulk commands) lets the writes through.
#include "WorkingRows.h"
#include "data/AccessRights.h"

using namespace WorkingRows;

namespace {
const QString kNoChange = QStringLiteral("Нет прав на изменение записей !");
const QString kNoDelete = QStringLiteral("Нет прав на удаление записей !");

struct Register {
    const char* name;
    int right;
    Dataset* TDM1::*dataset;
    const char *table, *key, *column;
};
const Register kRegisters[] = {
    {"orders", AccessRights::Orders, &TDM1::QbOrder, "\"Order\"", "ID_Order", "Note"},
    {"certificates", AccessRights::Certificates, &TDM1::QbCertificat, "Certificat", "ID_Certificat",
     "Cert_Num"},
    {"technical documents", AccessRights::TechDocs, &TDM1::QbTechDoc, "TechDoc", "ID_TechDoc", "Note"},
    {"state acts", AccessRights::StateActs, &TDM1::QbGosAkt, "GosAkt", "ID_Gosakt", "G_Note"},
    {"leases", AccessRights::Leases, &TDM1::QbLease, "Lease", "ID_Lease", "LessorName"},
    {"registration books", AccessRights::RegistrationBooks, &TDM1::QbBookReg, "BookReg", "ID_Bookreg",
     "Number"},
    {"registration cards", AccessRights::RegistrationCards, &TDM1::QbRegCard, "RegCard", "ID_RegCard",
     "C_Note"},
    {"card replications", AccessRights::RegistrationCards, &TDM1::QbReplication, "RepCard", "ID_RepCard",
     "Rep_Name"},
};

// Every register right but one, with the deletion, geometry and state rights.
QSet<int> allBut(int right) {
    QSet<int> rights{AccessRights::DeleteAndBulkEdit, AccessRights::EditGeometry,
                     AccessRights::AllParcelStates};
    for (int r = AccessRights::Orders; r <= AccessRights::Map; ++r)
        if (r != right)
            rights << r;
    return rights;
}

// A login whose role holds the deletion, geometry and state rights and no
// register's right.
void startWithoutRegisters(Modules& m) {
    m.forgetSeededLogins();
    m.grant(m.login(), 1,
            {AccessRights::DeleteAndBulkEdit, AccessRights::EditGeometry, AccessRights::AllParcelStates});
    m.startWorking();
}
} // namespace

VLM_BOTH_BACKENDS(DocumentRights, RegistersRefuseWritesWithoutTheirRight, DbKind kind) {
    Modules m(kind);
    startWithoutRegisters(m);
    TDM1& dm = *m.dm1;
    for (const Register& r : kRegisters) {
        SCOPED_TRACE(r.name);
        const QString table = QString::fromLatin1(r.table);
        const QString key = QString::fromLatin1(r.key);
        const QString column = QString::fromLatin1(r.column);
        m.run(QStringLiteral("Insert Into %1 (%2) Values ('1')").arg(table, column));
        const QVariant id = m.value(QStringLiteral("Select Max(%1) From %2").arg(key, table));
        const auto rows = [&] { return count(m, QStringLiteral("Select Count(*) From ") + table); };
        const auto stored = [&] {
            return m.value(QStringLiteral("Select %1 From %2 Where %3 = ?").arg(column, table, key), {id});
        };
        Dataset& ds = *(dm.*r.dataset);
        ds.close();
        ds.open();
        ASSERT_TRUE(ds.locate(key, id));
        const int before = rows();

        // The login's role gives no register's right; the others' rights do not help.
        EXPECT_FALSE(dm.HasRight(r.right));
        for (const QSet<int>& rights : {dm.LoginRights, allBut(r.right)}) {
            dm.LoginRights = rights;
            ds.edit();
            ds.fieldByName(column).setAsString(QStringLiteral("2"));
            EXPECT_EQ(message([&] { ds.post(); }), kNoChange);
            ds.cancel();
            ds.append();
            ds.fieldByName(column).setAsString(QStringLiteral("3"));
            EXPECT_EQ(message([&] { ds.post(); }), kNoChange);
            ds.cancel();
            ASSERT_TRUE(ds.locate(key, id));
            EXPECT_EQ(message([&] { ds.deleteRecord(); }), kNoDelete);
            EXPECT_EQ(rows(), before);
            EXPECT_EQ(stored().toInt(), 1);
        }

        // The register's right alone: changed, entered and deleted.
        dm.LoginRights = {r.right};
        ASSERT_TRUE(ds.locate(key, id));
        ds.edit();
        ds.fieldByName(column).setAsString(QStringLiteral("2"));
        EXPECT_EQ(message([&] { ds.post(); }), QString());
        EXPECT_EQ(stored().toInt(), 2); // a certificate's number is padded
        ds.append();
        ds.fieldByName(column).setAsString(QStringLiteral("3"));
        EXPECT_EQ(message([&] { ds.post(); }), QString());
        EXPECT_EQ(rows(), before + 1);
        ASSERT_TRUE(ds.locate(key, id));
        EXPECT_EQ(message([&] { ds.deleteRecord(); }), QString());
        EXPECT_EQ(rows(), before);
        EXPECT_FALSE(stored().isValid());
        dm.LoginRights.clear();
    }
}

// A document's link rows and detail rows follow its register: a refused
// link leaves the act and every link in place; a run of lease vertices is
// refused before anything is written. A SystemWrite scope lets them through
// while it lives.
VLM_BOTH_BACKENDS(DocumentRights, LinksVertexRunsAndSystemWrites, DbKind kind) {
    Modules m(kind);
    const int parcel = addParcel(m, QStringLiteral("4810136901:01:001:0001"));
    m.run("Insert Into GosAkt (Blank_Num) Values ('AB123456')");
    const QVariant act = m.value("Select Max(ID_Gosakt) From GosAkt");
    m.run("Insert Into GosaktLnk (ID_Gosakt, ID_Object, ID_User, NameUser) Values (?, ?, 1, 'x')",
          {act, parcel});
    m.run("Insert Into Lease (LessorName) Values ('x')");
    const QVariant lease = m.value("Select Max(ID_Lease) From Lease");
    m.run("Insert Into LeasePoly (ID_Lease, ID_Object, Number) Values (?, ?, 1)", {lease, parcel});
    const QVariant poly = m.value("Select Max(ID_LeasePoly) From LeasePoly");
    startWithoutRegisters(m);
    TDM1& dm = *m.dm1;

    Dataset& acts = opened(dm.QbGosAkt);
    ASSERT_TRUE(acts.locate("ID_Gosakt", act));
    Dataset& links = opened(dm.TbGosAktLnk);
    ASSERT_FALSE(links.isEmpty());
    EXPECT_EQ(message([&] { links.deleteRecord(); }), kNoDelete);
    links.edit();
    links.fieldByName("NameUser").setAsString("y");
    EXPECT_EQ(message([&] { links.post(); }), kNoChange);
    links.cancel();
    EXPECT_EQ(count(m, "Select Count(*) From GosaktLnk"), 1);

    const QList<QVariantHash> square = {
        {{"X", 0.0}, {"Y", 0.0}}, {{"X", 0.0}, {"Y", 10.0}}, {{"X", 10.0}, {"Y", 10.0}}};
    EXPECT_EQ(message([&] { dm.AppendVertices(dm.TbLeasePoint, square, {poly, QVariant()}); }), kNoChange);
    EXPECT_EQ(count(m, "Select Count(*) From LeasePoint"), 0);

    {
        TDM1::SystemWrite trusted(dm);
        EXPECT_EQ(message([&] {
                      dm.AppendVertices(dm.TbLeasePoint, square, {poly, QVariant()});
                  }),
                  QString());
        ASSERT_TRUE(acts.locate("ID_Gosakt", act));
        acts.edit();
        acts.fieldByName("G_Note").setAsString("trusted");
        EXPECT_EQ(message([&] { acts.post(); }), QString());
    }
    EXPECT_EQ(count(m, "Select Count(*) From LeasePoint"), 3);
    EXPECT_EQ(m.value("Select G_Note From GosAkt Where ID_Gosakt = ?", {act}).toString(), "trusted");
    // The scope's end ends the trust.
    acts.edit();
    acts.fieldByName("G_Note").setAsString("after");
    EXPECT_EQ(message([&] { acts.post(); }), kNoChange);
    acts.cancel();

    // With the register's right the act goes with its link.
    dm.LoginRights << AccessRights::StateActs;
    ASSERT_TRUE(acts.locate("ID_Gosakt", act));
    EXPECT_EQ(message([&] { acts.deleteRecord(); }), QString());
    EXPECT_EQ(count(m, "Select Count(*) From GosaktLnk"), 0);
    EXPECT_EQ(count(m, "Select Count(*) From GosAkt"), 0);
}
