// The performer of the previous version: its organisation found by name or
// added with its values, then its contact person; nothing without an
// organisation row.
#include "data/tests/ModulesFixture.h"
#include "exchange/prevversion/PrevVersionImportSteps.h"
#include "exchange/prevversion/tests/Vlm5Folder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

QString row(Modules& m, const QString& sql, const QVariantList& binds) {
    QSqlQuery q = m.run(sql, binds);
    QStringList cells;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? u("-") : q.value(i).toString());
    return cells.join(u("|"));
}
} // namespace

VLM_BOTH_BACKENDS(PrevVersionPerformer, OrganisationThenContactPerson, DbKind kind) {
    Modules m(kind);
    m.startWorking();
    // An organisation already there under another letter case, and the
    // contact person of the second performer.
    m.run(u("Insert Into Firm (Name_Who, Name_Small) Values ('ТОВ ГЕОМЕР', 'Геомер')"));
    m.run(u("Insert Into People (Family) Values ('Сидоренко')"));
    const QVariant existingFirm = m.value(u("Select ID_Firm From Firm"));
    const QVariant existingPerson = m.value(u("Select ID_People From People"));
    QTemporaryDir dir;
    ASSERT_TRUE(Vlm5Folder::Write(dir.path(), R"({
        "Naz.DB": [
          {"Code": 1, "Name": "Петрук", "Address": "Київ", "Phone": "22-33", "FIO_whum": "Петрука", "ID_Firms": 10},
          {"Code": 2, "Name": "Сидоренко", "ID_Firms": 20},
          {"Code": 3, "Name": "Без фірми", "ID_Firms": 30},
          {"Code": 4, "Name": "Без назви", "ID_Firms": 40},
          {"Code": 5, "ID_Firms": 50},
          {"Code": 6, "Name": "Без коду фірми"}],
        "FIRMS.Db": [
          {"ID_Firm": 10, "Name_who": "ПП Землемір", "Name_whom": "ПП Землеміра", "Address": "Київ, 1",
           "ID_Number": "12345678", "ID_Certificate": "555", "PDV": true, "ID_TaxPDV": "77"},
          {"ID_Firm": 20, "Name_who": "тов геомер", "NameSmall": "Інша"},
          {"ID_Firm": 40, "NameSmall": "Лише коротка"},
          {"ID_Firm": 50, "Name_who": "Без особи", "PDV": false, "ID_TaxPDV": "9"}]})"));
    TDM5 dm5;
    dm5.OpenSourceTables(dir.path());
    PrevVersion::Target target(m.conn());

    const PrevVersion::Performer first = PrevVersion::ImportPerformer(target, dm5, 1);
    ASSERT_FALSE(first.Firm.isNull());
    ASSERT_FALSE(first.People.isNull());
    EXPECT_EQ(row(m,
                  u("Select Name_Who, Name_Small, Name_Whom, Coalesce(Name_Towhom, '-'), Address, ID_Code, "
                    "ID_Certificate, PDV, ID_Taxpdv, Citizenship, ID_TypeFirm, ID_TypeDoc From Firm Where "
                    "ID_Firm = ?"),
                  {first.Firm}),
              u("ПП Землемір|ПП Землемір|ПП Землеміра|-|Київ, 1|12345678|555|1|77|804|1|19"));
    EXPECT_EQ(row(m, u("Select Family, Address, Phone, Family3, ID_Country From People Where ID_People = ?"),
                  {first.People}),
              u("Петрук|Київ|22-33|Петрука|804"));

    // Found by name, letter case aside, and left as it is; the person too.
    const PrevVersion::Performer second = PrevVersion::ImportPerformer(target, dm5, 2);
    EXPECT_EQ(second.Firm.toInt(), existingFirm.toInt());
    EXPECT_EQ(second.People.toInt(), existingPerson.toInt());
    EXPECT_EQ(row(m, u("Select Name_Small From Firm Where ID_Firm = ?"), {existingFirm}), u("Геомер"));

    // No organisation row, or one without a name, or no code at all: nothing,
    // not even the contact person.
    for (const QVariant& code : {QVariant(3), QVariant(4), QVariant(6), QVariant(99), QVariant()}) {
        const PrevVersion::Performer none = PrevVersion::ImportPerformer(target, dm5, code);
        EXPECT_TRUE(none.Firm.isNull()) << code.toString().toStdString();
        EXPECT_TRUE(none.People.isNull()) << code.toString().toStdString();
    }
    // A performer without a name: the organisation only; "PDV" false is 0.
    const PrevVersion::Performer nameless = PrevVersion::ImportPerformer(target, dm5, 5);
    EXPECT_FALSE(nameless.Firm.isNull());
    EXPECT_TRUE(nameless.People.isNull());
    EXPECT_EQ(row(m, u("Select PDV, ID_Taxpdv From Firm Where ID_Firm = ?"), {nameless.Firm}), u("0|9"));
    EXPECT_EQ(m.value(u("Select Count(*) From Firm")).toInt(), 3);
    EXPECT_EQ(m.value(u("Select Count(*) From People")).toInt(), 2);
}
