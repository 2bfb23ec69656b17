// The classifier rows of a new register: written when the register is
// created, never into a register that exists; and the notice of a picker
// over a classifier that is still empty.
#include "data/Classifiers.h"
#include "data/SchemaUpgrade.h"
#include "data/VectorLetters.h"
#include "data/tests/ModulesFixture.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "testsupport/ScriptedPrompt.h"

#include <QFile>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

QVariantList ints(const Modules& m, const QString& sql) {
    QVariantList r;
    for (const QVariant& v : TestDb::runAll(m.conn(), sql))
        r << v.toInt();
    return r;
}

// The program started again on the same register.
void restart(Modules& m) {
    m.dm1.reset();
    m.dm2.reset();
    m.dm2 = std::make_unique<TDM2>();
    DM2 = m.dm2.get();
    m.dm2->Create();
}
} // namespace

// Holder kinds 1 to 3 persons and 4 to 11 legal entities with their exchange
// codes, the share kinds 2 and 5, the forms of the right, the identity
// document and decision kinds, the subject kinds, the purposes with their
// kinds of use and the boundary letters. Keys typed later continue after the
// seeded ones. A second start leaves the office's own changes alone.
VLM_BOTH_BACKENDS(ClassifierSeed, NewRegisterGetsThemAndKeepsItsOwnChangesOnTheNextStart, DbKind kind) {
    Modules m(kind, QStringLiteral("sa"), Modules::withClassifiers);
    QSqlQuery owners =
        m.run("Select ID_TypeOwner, Number, ID_TypeUser, ID_TypeRight From TypeOwner Order By ID_TypeOwner");
    const QStringList codes = {"1.1", "1.2", "1.3", "2.1", "2.2", "2.3", "3.1", "3.2", "4.1", "4.2", "4.3"};
    int n = 0;
    while (owners.next()) {
        const int id = owners.value(0).toInt();
        SCOPED_TRACE(id);
        EXPECT_EQ(id, n + 1);
        EXPECT_EQ(owners.value(1).toString(), codes.value(n));
        EXPECT_EQ(owners.value(2).toBool(), id > 3);
        EXPECT_EQ(owners.value(3).toInt(), id == 2 || id == 5 ? 2 : 1);
        ++n;
    }
    EXPECT_EQ(n, 11);
    Dataset& forms = *m.dm2->TbTypeOwner;
    ASSERT_TRUE(forms.locate(QStringLiteral("ID_TypeOwner"), 1));
    EXPECT_EQ(forms.fieldByName(QStringLiteral("NameFull")).AsString(), u("1.1 Физическое лицо"));
    EXPECT_FALSE(forms.fieldByName(QStringLiteral("ID_TypeUser")).AsBoolean());

    EXPECT_EQ(ints(m, "Select ID_TypeLegal From TypeLegal Order By ID_TypeLegal"),
              QVariantList({11, 12, 13, 14, 21, 22}));
    EXPECT_EQ(m.value("Select Name From TypeLegal Where ID_TypeLegal = 13").toString(),
              u("постійного користування землею"));
    EXPECT_EQ(m.value("Select NameSmall2 From TypeDoc Where ID_TypeDoc = 1").toString(), u("ПВ"));
    EXPECT_EQ(m.value("Select Count(*) From TypeDec Where NameSmall2 = ?", {u("РС")}).toInt(), 1);
    EXPECT_EQ(ints(m, "Select ID_TypeUser From TypeUser Order By ID_TypeUser"), QVariantList({1, 3}));
    EXPECT_EQ(ints(m, "Select L.ID_Uses From UsesLnk L, TypeUses T Where T.ID_TypeUses = L.ID_TypeUses And "
                      "T.Number = '1.2' Order By L.ID_Uses"),
              QVariantList({4, 6}));

    // The boundary letters in alphabet order: a parcel's neighbours are
    // given them one after another.
    QStringList letters;
    for (const QVariant& l : TestDb::runAll(m.conn(), QStringLiteral("Select Litera From TypeLitera")))
        letters << l.toString();
    VectorLetters::Sort(letters);
    EXPECT_EQ(letters.join(QString()), u("АБВГҐДЕЄЖЗИІЇЙКЛМНОПРСТУФХЦЧШЩЬЮЯ"));

    // A row added without a key takes the next one, on both back ends.
    m.run("Insert Into Uses (Name) Values (?)", {u("своє")});
    EXPECT_EQ(m.value("Select ID_Uses From Uses Where Name = ?", {u("своє")}).toInt(), 7);
    m.run("Insert Into TypeUser (Name) Values (?)", {u("своє")});
    EXPECT_EQ(m.value("Select ID_TypeUser From TypeUser Where Name = ?", {u("своє")}).toInt(), 4);

    m.run("Delete From TypeOwner Where ID_TypeOwner = 11");
    m.run("Update TypeOwner Set Name = ? Where ID_TypeOwner = 1", {u("своя")});
    m.run("Delete From TypeLegal");
    restart(m);
    EXPECT_EQ(m.value("Select Count(*) From TypeOwner").toInt(), 10);
    EXPECT_EQ(m.value("Select Name From TypeOwner Where ID_TypeOwner = 1").toString(), u("своя"));
    EXPECT_EQ(m.value("Select Count(*) From TypeLegal").toInt(), 0);
}

// A register made before the seed existed starts with empty classifiers and
// keeps them empty: neither the start nor a repeated creation fills them.
VLM_BOTH_BACKENDS(ClassifierSeed, RegisterWithoutThemIsNotFilledLater, DbKind kind) {
    Modules m(kind);
    EXPECT_EQ(m.value("Select Count(*) From TypeOwner").toInt(), 0);
    ASSERT_TRUE(QFile::remove(m.env.path(QStringLiteral("Sql/Classifiers.Sql"))));
    restart(m);
    SchemaUpgrade(m.conn()).CreateWholeSchema(SchemaUpgrade::Classifiers::Seeded);
    for (const char* table :
         {"TypeOwner", "TypeLegal", "TypeDoc", "TypeDec", "TypeUser", "Uses", "TypeUses", "TypeLitera"})
        EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From %1").arg(QLatin1String(table))).toInt(), 0)
            << table;
}

// The notice names the list and where it is filled; a list with rows says
// nothing.
TEST(ClassifierNotice, NamesTheListAndWhereItIsFilled) {
    EXPECT_EQ(Classifiers::EmptyListText(u("Форма собственности"), QStringLiteral("TypeOwner")),
              u("Список \"Форма собственности\" пуст. Новая база данных получает его строки при создании; в "
                "этой базе их добавляет администратор базы данных (таблица TypeOwner)."));
    EXPECT_EQ(Classifiers::WhereFilled(QStringLiteral("TypeLimit")),
              u("Заполните его в меню \"Списки\", пункт \"Видов ограничений\"."));
    EXPECT_EQ(Classifiers::WhereFilled(QStringLiteral("TypeMat")),
              u("Его строки добавляет администратор базы данных (таблица TypeMat)."));
    ScriptedPrompt prompt;
    prompt.expect(u("Список \"Вид субъекта\" пуст"), MbOk);
    EXPECT_TRUE(Classifiers::WarnIfEmpty(nullptr, u("Вид субъекта"), QStringLiteral("TypeUser")));
    EXPECT_EQ(prompt.pending(), 0);
}
