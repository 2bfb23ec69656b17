// Logins, roles and rights written through the connection module's datasets.
#include "ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/SqlDialect.h"

namespace {
// SQL of the back end as it stands.
void raw(const Modules& m, const QString& sql) {
    // A statement that fails throws with its own text in front of the driver's, so a trigger that
    // could not be made stops the test instead of letting the deletes through.
    QSqlQuery q(m.conn().database());
    if (!q.exec(sql))
        throw VlmError(sql + QStringLiteral(": ") + q.lastError().text());
}

// The server refuses deleting the rows of a table that match a condition.
void refuseDelete(const Modules& m, const QString& table, const QString& when) {
    // The condition is pasted into the trigger as text and names the row's columns through OLD. It
    // goes through adaptSql, so one condition such as OLD.ID_TypeRole = 22 serves both back ends.
    const SqlDialect& d = m.conn().dialect();
    if (m.isPg()) {
        // PostgreSQL needs a function behind the trigger. stopRefusing leaves it in place, hence
        // OR REPLACE for the next call.
        raw(m, QStringLiteral("CREATE OR REPLACE FUNCTION vlm_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$ BEGIN RAISE EXCEPTION 'refused by the test'; END $$"));
        raw(m, QStringLiteral("CREATE TRIGGER vlm_refuse BEFORE DELETE ON %1 FOR EACH ROW WHEN (%2) "
                              "EXECUTE FUNCTION vlm_refuse()")
                   .arg(d.quoteIdentifier(table), d.adaptSql(when)));
    } else {
        // ABORT undoes the failing statement but keeps what earlier statements of the same
        // transaction deleted. The first link therefore comes back only if the dataset's delete
        // rolls back as a whole.
        raw(m, QStringLiteral("CREATE TRIGGER vlm_refuse BEFORE DELETE ON %1 FOR EACH ROW WHEN %2 "
                              "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                   .arg(d.quoteIdentifier(table), d.adaptSql(when)));
    }
}

void stopRefusing(const Modules& m, const QString& table) {
    // PostgreSQL keeps trigger names per table, SQLite per database. With the one fixed name, this
    // has to run before refuseDelete is called for another table.
    raw(m,
        m.isPg()
            ? QStringLiteral("DROP TRIGGER vlm_refuse ON %1").arg(m.conn().dialect().quoteIdentifier(table))
            : QStringLiteral("DROP TRIGGER vlm_refuse"));
}

// Turns the outcome of f into text to compare: the message of a VlmError, or a marker that cannot
// be mistaken for an empty message. Other exceptions pass through and fail the test.
QString refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const VlmError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The module's login gets the administration right (on SQLite the seeded
// administrator has it already).
void makeAdministrator(const Modules& m) {
    if (m.isPg())
        m.grant(m.login(), 1, {60});
}
} // namespace

// A master's links go with it, all or nothing: the second link's delete
// refused, the first link and the master stay (a role and its rights, a use
// and its purposes).
VLM_BOTH_BACKENDS(Administration, CascadeRefusedHalfWayKeepsEveryRow, DbKind kind) {
    Modules m(kind);
    makeAdministrator(m);
    TDM2& dm = *m.dm2;
    // The two keys are fixed rather than generated, so that the trigger condition below can name
    // the second link as 502.
    m.run(
        "Insert Into TypeUses (ID_TypeUses, Groupe, Number, Name) Values (501, '1', '01.01', 'Виробництво')");
    m.run(
        "Insert Into TypeUses (ID_TypeUses, Groupe, Number, Name) Values (502, '1', '01.02', 'Фермерство')");
    m.run("Insert Into Uses (Name) Values ('Сільське господарство')");
    // The key of the row just inserted, which holds as long as generated keys grow.
    const int use = m.value("Select Max(ID_Uses) From Uses").toInt();
    for (int typeUses : {501, 502})
        m.run("Insert Into UsesLnk (ID_Uses, ID_TypeUses) Values (?, ?)", {use, typeUses});
    struct Case {
        Dataset* master;
        // The column that identifies the master and by which the link table refers to it, so both
        // counts can use it.
        const char* key;
        int id;
        const char* links;
        const char* secondLink;
    };
    // grant returns the key of the new role. Its two rights make two RoleLnk rows, as the two
    // inserts above do for UsesLnk, so both cases expect 2 links.
    const Case cases[] = {
        {dm.TbRole, "ID_Role", m.grant("clerk", 1, {21, 22}), "RoleLnk", "OLD.ID_TypeRole = 22"},
        {dm.TbUses, "ID_Uses", use, "UsesLnk", "OLD.ID_TypeUses = 502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.links);
        const QString master = c.master->tableName();
        const QString links = QString::fromLatin1(c.links);
        const QString countLinks = QStringLiteral("Select Count(*) From %1 Where %2 = ?").arg(links, c.key);
        const QString countMaster = QStringLiteral("Select Count(*) From %1 Where %2 = ?").arg(master, c.key);
        refuseDelete(m, links, QString::fromLatin1(c.secondLink));
        // The rows were written by SQL, behind the dataset's back, so it is read again before it
        // can find them.
        c.master->refresh();
        ASSERT_TRUE(c.master->locate(c.key, c.id));
        // The drivers add words of their own around the trigger's text, so the message is searched
        // and not compared whole.
        EXPECT_TRUE(refusal([&] { c.master->deleteRecord(); }).contains("refused by the test"));
        EXPECT_EQ(m.value(countLinks, {c.id}).toInt(), 2);
        EXPECT_EQ(m.value(countMaster, {c.id}).toInt(), 1);
        // The refused delete must also leave the dataset standing on the master it failed to
        // delete.
        EXPECT_EQ(c.master->fieldByName(c.key).AsInteger(), c.id);
        // Nothing is left pending on the connection: the next delete goes through.
        stopRefusing(m, links);
        c.master->refresh();
        ASSERT_TRUE(c.master->locate(c.key, c.id));
        c.master->deleteRecord();
        EXPECT_EQ(m.value(countLinks, {c.id}).toInt(), 0);
        EXPECT_EQ(m.value(countMaster, {c.id}).toInt(), 0);
    }
}

// Only a login with the administration right writes logins, roles and
// rights through the datasets; a refusal changes nothing.
VLM_BOTH_BACKENDS(Administration, OnlyAnAdministratorWritesLoginsRolesAndRights, DbKind kind) {
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "clerk");
        Modules m(kind, "clerk");
        m.forgetSeededLogins();
        // The clerk holds seven rights, but not 60, so a refusal shows that none of the others
        // stands in for it.
        m.grant(m.login(), 1, admin ? QList<int>{21, 60} : QList<int>{21, 22, 40, 41, 42, 50, 51});
        const int other = m.grant("other", 1, {21, 22});
        TDM2& dm = *m.dm2;
        for (Dataset* ds : {dm.TbAccess, dm.TbRole, dm.TbTypeRole})
            ds->refresh();
        // Rows of Access, Role and RoleLnk in this order; the final check picks them by index.
        auto counts = [&] {
            return QList<int>{m.value("Select Count(*) From Access").toInt(),
                              m.value("Select Count(*) From Role").toInt(),
                              m.value("Select Count(*) From RoleLnk").toInt()};
        };
        const QList<int> before = counts();
        const QString denied = QStringLiteral("Нет прав на администрирование пользователей и прав");

        struct Step {
            const char* what;
            std::function<void()> run;
        };
        // The steps build on one another and must keep this order: the right added is there for
        // the deletion after it, and the role goes before the login that belonged to it.
        const Step steps[] = {
            {"new login",
             [&] {
                 dm.TbAccess->append();
                 dm.TbAccess->fieldByName("Login").setAsString("new");
                 dm.TbAccess->post();
             }},
            {"login edited",
             [&] {
                 ASSERT_TRUE(dm.TbAccess->locate("Login", "other"));
                 dm.TbAccess->edit();
                 dm.TbAccess->fieldByName("ID_Status").setAsInteger(0);
                 dm.TbAccess->post();
             }},
            {"new right",
             [&] {
                 // ID_Role is not set on the new right. It comes from the role TbRole stands on,
                 // so the role is located first.
                 ASSERT_TRUE(dm.TbRole->locate("ID_Role", other));
                 dm.TbRoleLnk->append();
                 dm.TbRoleLnk->fieldByName("ID_TypeRole").setAsInteger(60);
                 dm.TbRoleLnk->post();
             }},
            {"right deleted",
             [&] {
                 ASSERT_TRUE(dm.TbRole->locate("ID_Role", other));
                 dm.TbRoleLnk->first();
                 dm.TbRoleLnk->deleteRecord();
             }},
            {"role deleted",
             [&] {
                 ASSERT_TRUE(dm.TbRole->locate("ID_Role", other));
                 dm.TbRole->deleteRecord();
             }},
            {"login deleted",
             [&] {
                 ASSERT_TRUE(dm.TbAccess->locate("Login", "other"));
                 dm.TbAccess->deleteRecord();
             }},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            // A failed ASSERT inside a step leaves just its lambda, so the step then counts as
            // "<no error>" and the loop goes on.
            const QString message = refusal(s.run);
            if (admin) {
                EXPECT_EQ(message, "<no error>");
            } else {
                EXPECT_EQ(message, denied);
                // A refused step can leave a dataset in the middle of an insert or edit.
                // Cancelling brings it back to browsing, so the next step is judged by its own
                // refusal.
                for (Dataset* ds : {dm.TbAccess, dm.TbRole, dm.TbRoleLnk})
                    if (ds->state() != Dataset::State::Browse)
                        ds->cancel();
                EXPECT_EQ(counts(), before);
            }
        }
        // The other role's rights run 2 + 1 added - 1 deleted = 2, and those 2 go with the role.
        if (admin) {
            // a login came and another went; the other role and its rights are gone
            EXPECT_EQ(counts(), (QList<int>{before[0], before[1] - 1, before[2] - 2}));
            EXPECT_EQ(m.value("Select Count(*) From Access Where Login = 'new'").toInt(), 1);
        } else {
            EXPECT_EQ(m.value("Select ID_Status From Access Where Login = 'other'").toInt(), 1);
        }
    }
}
