// Holders of imported data matched with the persons and legal entities.
#include "data/FindOrAdd.h"
#include "ModulesFixture.h"
#include "platform/dataset/Dataset.h"

#include <QSqlRecord>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// One row as texts, "<null>" for a Null.
QStringList row(const Modules& m, const QString& sql, const QVariant& id) {
    QSqlQuery q = m.run(sql, {id});
    QStringList r;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    return r;
}
} // namespace

// Each call either finds the row an earlier call gave (same) or adds one
// (-1); the keys and their order decide which.
VLM_BOTH_BACKENDS(FindOrAdd, PersonsByTheirKeysInOrder, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    struct Case {
        const char *tax, *koatu, *family, *serial, *number;
        int same; // index of the earlier case whose row is found; -1: a new row
    };
    const Case cases[] = {
        {"3123456789", "3200180101", "Іваненко", "АБ", "123456", -1},
        {" 3123456789 ", "", "Петренко", "", "", 0}, // tax code, whatever the name
        {"", "", "Сидоренко", "аб", "123456", 0},    // passport, any case
        {"", "3200180101", "Коваль", "", "", -1},
        {"", " 3200180101 99", " коваль ", "", "", 3}, // territory cut to ten, with family
        {"", "0500000000", "КОВАЛЬ", "", "", 3},       // family alone, another territory
        {"", "", "100%_\\'", "", "", -1},              // literal texts
        {"", "", "100xy\\'", "", "", -1},
        {"", "", "100%_\\'", "", "", 6},
        {"", "", "x'; DROP TABLE People; --", "", "", -1},
        {"5555555555", "", "Іваненко", "", "", 0}, // unknown tax code, then the family
    };
    std::vector<int> ids;
    for (const Case& c : cases) {
        const int id = FindOrAddPeople(*m.dm1, u(c.tax), u(c.koatu), u(c.family), u("unused"), u(c.serial),
                                       u(c.number), u(" РВ "));
        ASSERT_GT(id, 0) << c.family;
        if (c.same >= 0)
            EXPECT_EQ(id, ids[size_t(c.same)]) << c.family;
        else
            EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << c.family;
        EXPECT_EQ(m.dm1->QbPeople->fieldByName("ID_People").AsInteger(), id) << c.family;
        ids.push_back(id);
    }
    EXPECT_EQ(m.value("Select Count(*) From People").toInt(), 5);
    const QString sql = "Select Taxcode, ID_Kuatu, Family, Pas_Serial, Pas_Number, Pas_Take From People "
                        "Where ID_People = ?";
    EXPECT_EQ(row(m, sql, ids[0]),
              (QStringList{"3123456789", "3200180101", u("Іваненко"), u("АБ"), "123456", u("РВ")}));
    EXPECT_EQ(row(m, sql, ids[3]),
              (QStringList{"<null>", "3200180101", u("Коваль"), "<null>", "<null>", u("РВ")}));

    // Without a family name nothing is added.
    EXPECT_EQ(FindOrAddPeople(*m.dm1, "", "3200180101", "  ", "", "", "", ""), 0);
    EXPECT_EQ(m.value("Select Count(*) From People").toInt(), 5);
}

VLM_BOTH_BACKENDS(FindOrAdd, FirmsByTheirKeysInOrder, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    const QString longName = QString(u("Товариство з обмеженою відповідальністю ")).repeated(4).trimmed();
    ASSERT_GT(longName.size(), 100);
    const QString small = longName.left(100).trimmed();
    struct Case {
        QString code, koatu, name;
        int same;
    };
    const Case cases[] = {
        {"12345678", "3200180101", u("ТОВ \"Лан\""), -1},
        {" 12345678 ", "", u("Інша назва"), 0},  // registry code
        {"", "3200180101", u("тов \"лан\""), 0}, // territory and name, any case
        {"", "3200180101", longName, -1},
        {"", "3200180101", small + u(" інше"), 3}, // territory and short name
        {"", "", longName, 3},                     // full name alone
        {"", "", small, 3},                        // short name alone
        {"", "0500000000", u("ТОВ \"Лан\""), 0},
        {"", "", u("50%_\\"), -1},
        {"", "", u("50xy\\"), -1},
    };
    std::vector<int> ids;
    for (const Case& c : cases) {
        const int id = FindOrAddFirm(*m.dm1, c.code, c.koatu, c.name, u(" вул. Шевченка, 5 "), u(" 123 "));
        ASSERT_GT(id, 0) << c.name.toStdString();
        if (c.same >= 0)
            EXPECT_EQ(id, ids[size_t(c.same)]) << c.name.toStdString();
        else
            EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << c.name.toStdString();
        EXPECT_EQ(m.dm1->QbFirm->fieldByName("ID_Firm").AsInteger(), id);
        ids.push_back(id);
    }
    EXPECT_EQ(m.value("Select Count(*) From Firm").toInt(), 4);
    EXPECT_EQ(
        row(m, "Select ID_Code, ID_Kuatu, Name_Who, Name_Small, Address, Phone From Firm Where ID_Firm = ?",
            ids[3]),
        (QStringList{"<null>", "3200180101", longName, small, u("вул. Шевченка, 5"), "123"}));
    EXPECT_EQ(FindOrAddFirm(*m.dm1, "999", "3200180101", " ", "", ""), 0);
    EXPECT_EQ(m.value("Select Count(*) From Firm").toInt(), 4);
}
