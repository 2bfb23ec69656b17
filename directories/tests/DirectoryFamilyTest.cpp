// Every list and card of the directory family over its dataset: captions,
// show kinds, select, double-click and close rules, delete questions and
// required columns.
#include "data/Schema.h"
#include "data/tests/ModulesFixture.h"
#include "directories/Directory.h"
#include "directories/Seek.h"
#include "platform/dataset/Dataset.h"
#include "testsupport/ScriptedPrompt.h"

#include <QDateTime>

using namespace Directory;

namespace {
// Answers the windows a list opens: a card is run by `onCard`.
struct FakeHost : Host {
    QStringList shown; // "NewCountry:New"
    std::function<QString(const QString& name, const QString& mode)> onWindow;
    int closes = 0;
    QString showWindow(const QString& name, const QString& mode) override {
        shown << name + QLatin1Char(':') + mode;
        return onWindow ? onWindow(name, mode) : QString();
    }
    void closeSelf() override { ++closes; }
};

QString tableOf(Dataset* ds) {
    return ds->tableName().isEmpty() ? ds->updateTable() : ds->tableName();
}

// A value the column accepts: a number for a number column, else a text.
QVariant sample(Dataset* ds, const QString& column) {
    const DatasetField& f = ds->fieldByName(column);
    switch (f.dataType()) {
    case FieldType::String:
    case FieldType::Memo:
        return QString::fromUtf8("Зразок");
    case FieldType::DateTime:
        return QDateTime(QDate(2024, 1, 2), QTime(0, 0));
    default:
        return 7;
    }
}

// Fills the required columns of the card and the columns the table needs.
void fillRequired(Dataset* ds, const CardConfig& card) {
    const Schema::Table* t = Schema::table(tableOf(ds));
    ASSERT_TRUE(t) << card.name.toStdString();
    for (const Schema::Column& c : t->columns)
        if (t->notNull(c) && c.name != t->identityColumn() && ds->fieldByName(c.name).IsNull())
            ds->fieldByName(c.name).setValue(sample(ds, c.name));
    for (const Required& r : card.required)
        ds->fieldByName(r.column).setValue(sample(ds, r.column));
    if (card.nameRequiredWhenKeyed)
        ds->fieldByName(QStringLiteral("Name")).setValue(sample(ds, QStringLiteral("Name")));
}

// A detail's master gets a row when it has none.
void ensureMaster(Dataset* ds) {
    Dataset* master = ds->master();
    if (!master || !master->isEmpty())
        return;
    ensureMaster(master);
    const Schema::Table* t = Schema::table(tableOf(master));
    master->append();
    for (const Schema::Column& c : t->columns)
        if (c.name != t->identityColumn() && (t->notNull(c) || c.name.startsWith(QLatin1String("Name"))))
            master->fieldByName(c.name).setValue(sample(master, c.name));
    master->post();
}

void emptyTables(const Modules& m) {
    for (const ListConfig& l : lists()) {
        Dataset* ds = dataset(l.dataset);
        m.run(QStringLiteral("Delete From ") + tableOf(ds));
    }
    for (const ListConfig& l : lists())
        dataset(l.dataset)->close();
    for (const char* path : {"DM2.TbArea", "DM2.TbRegion", "DM2.TbAdvice", "DM2.TbPlace", "DM2.TbKsp"})
        dataset(QString::fromLatin1(path))->open();
    for (const ListConfig& l : lists())
        if (!dataset(l.dataset)->isActive())
            dataset(l.dataset)->open();
}
} // namespace

// The tables name datasets, columns and cards that exist.
TEST(DbDirectoryFamily, MembersNameWhatExists) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    for (const ListConfig& l : lists()) {
        SCOPED_TRACE(l.name.toStdString());
        Dataset* ds = dataset(l.dataset);
        ASSERT_TRUE(ds);
        EXPECT_FALSE(l.caption.isEmpty());
        for (const Column& c : l.columns)
            EXPECT_TRUE(ds->findField(c.field)) << c.field.toStdString();
        EXPECT_TRUE(ds->findField(l.deleteField));
        EXPECT_TRUE(l.deleteBefore.startsWith(QString::fromUtf8("Вы уверены")) ||
                    l.deleteBefore.startsWith(QString::fromUtf8("Ви впевнені")));
        const CardConfig* c = card(l.cardName);
        ASSERT_TRUE(c);
        for (const Field& f : c->fields)
            EXPECT_TRUE(ds->findField(f.column)) << f.column.toStdString();
        for (const Required& r : c->required)
            EXPECT_TRUE(ds->findField(r.column)) << r.column.toStdString();
        EXPECT_FALSE(c->captionNew.isEmpty());
        EXPECT_FALSE(c->captionEdit.isEmpty());
        if (!l.nextLevel.isEmpty()) {
            EXPECT_TRUE(dataset(l.nextLevel));
        }
    }
    EXPECT_EQ(lists().size(), cards().size());
}

// One round per member on an empty table: the list's show opens the card
// for a new record, the card refuses each blank required column with the
// member's message and saves; then select, double-click, close and delete.
TEST(DbDirectoryFamily, EveryMemberRound) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    emptyTables(m);
    for (const ListConfig& l : lists()) {
        SCOPED_TRACE(l.name.toStdString());
        const CardConfig& cs = *card(l.cardName);
        Dataset* ds = dataset(l.dataset);
        ensureMaster(ds);
        m.run(QStringLiteral("Delete From ") + tableOf(ds));
        if (!l.nextLevel.isEmpty())
            m.run(QStringLiteral("Delete From ") + tableOf(dataset(l.nextLevel)));
        ds->refresh();
        ScriptedPrompt prompt;
        FakeHost host;
        List list(l, host);
        QString captionSeen;
        QStringList refusals;
        host.onWindow = [&](const QString& name, const QString& mode) {
            EXPECT_EQ(name, cs.name);
            Card c(cs, l.dataset);
            c.Hint = mode;
            captionSeen = c.show();
            EXPECT_TRUE(ds->state() != Dataset::State::Browse);
            if (mode == QLatin1String("New")) {
                for (const Required& r : cs.required) {
                    fillRequired(ds, cs);
                    ds->fieldByName(r.column).setValue(r.number ? QVariant(0)
                                                                : QVariant(QStringLiteral("  ")));
                    prompt.expect(cs.message);
                    refusals << c.save();
                    EXPECT_TRUE(ds->state() == Dataset::State::Insert);
                }
                fillRequired(ds, cs);
            }
            EXPECT_EQ(c.save(), QString());
            EXPECT_EQ(c.Hint, QStringLiteral("Ok"));
            EXPECT_EQ(ds->state(), Dataset::State::Browse);
            return c.Hint;
        };
        // Show: kind A shows the empty list; B and C open the card first.
        list.Hint = QStringLiteral("Select");
        list.show();
        if (l.show == ShowKind::A) {
            EXPECT_TRUE(host.shown.isEmpty());
            EXPECT_EQ(list.Hint, QString());
            list.newCommand();
        } else {
            EXPECT_EQ(list.Hint, l.show == ShowKind::B ? QString() : QStringLiteral("Select"));
        }
        ASSERT_EQ(host.shown, QStringList{cs.name + QStringLiteral(":New")});
        EXPECT_EQ(captionSeen, cs.captionNew);
        EXPECT_EQ(refusals, QStringList(cs.required.size(), cs.message));
        ASSERT_EQ(ds->recordCount(), 1);

        // Select with "Select" (the S5 levels have nothing under the new entry).
        list.Hint = QStringLiteral("Select");
        host.closes = 0;
        list.selectCommand();
        EXPECT_EQ(host.closes, 1);
        EXPECT_EQ(list.Hint, l.select == SelectKind::S5 ? QStringLiteral("Selected") : QStringLiteral("Ok"));

        // S3 edits in "Edit" mode; S4 edits without "Select"; the rest answer.
        list.Hint = QStringLiteral("Edit");
        host.shown.clear();
        host.closes = 0;
        list.selectCommand();
        const bool edits = l.select == SelectKind::S3 || l.select == SelectKind::S4;
        EXPECT_EQ(host.shown, edits ? QStringList{cs.name + QStringLiteral(":Edit")} : QStringList());
        EXPECT_EQ(host.closes, edits ? 0 : 1);
        if (edits) {
            EXPECT_EQ(captionSeen, cs.captionEdit);
        }

        // Double-click without a mode: D1 selects, D2 edits.
        list.Hint.clear();
        host.shown.clear();
        host.closes = 0;
        list.doubleClick();
        const bool clickEdits = l.click == ClickKind::D2 || (l.select == SelectKind::S4);
        EXPECT_EQ(host.shown, clickEdits ? QStringList{cs.name + QStringLiteral(":Edit")} : QStringList());
        if (clickEdits) {
            EXPECT_EQ(captionSeen, cs.captionEdit);
        }
        // In "Select" mode both pick.
        list.Hint = QStringLiteral("Select");
        host.shown.clear();
        list.doubleClick();
        EXPECT_TRUE(host.shown.isEmpty() || l.select == SelectKind::S3);

        // Closed without a choice.
        const std::pair<const char*, const char*> closes[] = {
            {"Select", "Cancel"}, {"Selected", "Cancel"}, {"Ok", "Ok"}};
        for (const auto& [before, k2] : closes) {
            list.Hint = QString::fromLatin1(before);
            list.closedWithoutChoice();
            const QString expected =
                l.close == CloseKind::Any ? QString::fromLatin1(before)
                : l.close == CloseKind::OkOrSelected && QLatin1String(before) == QLatin1String("Selected")
                    ? QStringLiteral("Selected")
                    : QString::fromLatin1(k2);
            EXPECT_EQ(list.Hint, expected) << before;
        }

        // Delete: the question names the record; Cancel keeps it, OK deletes.
        const QString question = l.deleteBefore + ds->fieldByName(l.deleteField).AsString() + l.deleteAfter;
        prompt.expect(question, MbCancel);
        list.deleteCommand();
        EXPECT_EQ(ds->recordCount(), 1);
        prompt.expect(question, MbOk);
        list.deleteCommand();
        EXPECT_EQ(ds->recordCount(), 0);
        EXPECT_EQ(prompt.shown().last().text, question);

        // On an empty list edit, delete and select do nothing, but S2 answers "Ok".
        host.shown.clear();
        host.closes = 0;
        list.Hint = QStringLiteral("Select");
        list.editCommand();
        list.deleteCommand();
        list.selectCommand();
        EXPECT_TRUE(host.shown.isEmpty());
        EXPECT_EQ(host.closes, l.select == SelectKind::S2 ? 1 : 0);
        EXPECT_EQ(prompt.pending(), 0);
    }
}

// The levels answer "Ok" while there is a level under the choice; a raion
// or council coded 0 stops there.
TEST(DbDirectoryFamily, LevelsAnswerOkOrSelected) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    m.run("Insert Into Area (ID_Area, Name) Values (32, 'Київська')");
    m.run("Insert Into Area (ID_Area, Name) Values (5, 'Вінницька')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 1, 'Баришівський')");
    m.run("Insert Into Region (ID_Area, ID_Region, Name) Values (32, 0, 'Без коду')");
    m.run("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (1, 32, 1, 80100, "
          "'Лукаші')");
    m.run(
        "Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) Values (2, 32, 0, 80200, 'Інша')");
    m.run("Insert Into Place (ID_Code, ID_Area, ID_Region, ID_Advice, ID_Place, Name) Values (1, 32, 1, 1, "
          "80101, 'Лукаші')");
    TDM2& dm = *m.dm2;
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace})
        ds->close();
    for (Dataset* ds : {dm.TbArea, dm.TbRegion, dm.TbAdvice, dm.TbPlace})
        ds->open();
    FakeHost host;
    const auto pick = [&](const char* list, Dataset* ds, const char* field, const QVariant& value) {
        ds->locate(QString::fromLatin1(field), value);
        List l(*Directory::list(QString::fromLatin1(list)), host);
        l.Hint = QStringLiteral("Select");
        l.selectCommand();
        return l.Hint;
    };
    EXPECT_EQ(pick("ListArea", dm.TbArea, "ID_Area", 5), QStringLiteral("Selected"));
    EXPECT_EQ(pick("ListArea", dm.TbArea, "ID_Area", 32), QStringLiteral("Ok"));
    EXPECT_EQ(pick("ListRegion", dm.TbRegion, "ID_Region", 0), QStringLiteral("Selected"));
    EXPECT_EQ(pick("ListRegion", dm.TbRegion, "ID_Region", 1), QStringLiteral("Ok"));
    EXPECT_EQ(pick("ListAdvice", dm.TbAdvice, "ID_Advice", 80100), QStringLiteral("Ok"));
    dm.TbPlace->close();
    m.run("Delete From Place");
    dm.TbPlace->open();
    EXPECT_EQ(pick("ListAdvice", dm.TbAdvice, "ID_Advice", 80100), QStringLiteral("Selected"));
    // The stop-here command answers "Selected" whatever lies below.
    List area(*Directory::list(QStringLiteral("ListArea")), host);
    area.stopHereCommand();
    EXPECT_EQ(area.Hint, QStringLiteral("Selected"));
}

// Cards: post if changed writes a change and drops an untouched edit; a
// card closed by its title bar drops the change; a right keeps its name
// once it has a number.
TEST(DbDirectoryFamily, CardSaves) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    ScriptedPrompt prompt;
    TDM2& dm = *m.dm2;
    m.run("Insert Into TypeOrg (ID_TypeOrg, Name) Values (3, 'Рада')");
    dm.TbTypeOrg->refresh();
    dm.TbTypeOrg->locate("ID_TypeOrg", 3);
    Card org(*card(QStringLiteral("NewTypeOrg")), QStringLiteral("DM2.TbTypeOrg"));
    org.Hint = QStringLiteral("Edit");
    dm.TbTypeOrg->edit();
    EXPECT_EQ(org.show(), QString::fromUtf8("Изменение вида регистрирующего органа"));
    dm.TbTypeOrg->fieldByName("Name").setValue(QString::fromUtf8("Сільська рада"));
    EXPECT_EQ(org.save(), QString());
    EXPECT_EQ(m.value("Select Name From TypeOrg Where ID_TypeOrg = 3").toString(),
              QString::fromUtf8("Сільська рада"));
    dm.TbTypeOrg->edit();
    EXPECT_EQ(org.save(), QString());
    EXPECT_EQ(dm.TbTypeOrg->state(), Dataset::State::Browse);

    // Closed by the title bar: dropped, "Cancel"; after a save "Ok" stays.
    org.Hint = QStringLiteral("Edit");
    dm.TbTypeOrg->edit();
    dm.TbTypeOrg->fieldByName("Name").setValue(QString::fromUtf8("Інше"));
    org.closedWithoutAnswer();
    EXPECT_EQ(org.Hint, QStringLiteral("Cancel"));
    EXPECT_EQ(dm.TbTypeOrg->fieldByName("Name").AsString(), QString::fromUtf8("Сільська рада"));
    org.Hint = QStringLiteral("Ok");
    org.closedWithoutAnswer();
    EXPECT_EQ(org.Hint, QStringLiteral("Ok"));

    // Rights: a new right without a name is saved, a numbered one is not.
    Card role(*card(QStringLiteral("NewTypeRole")), QStringLiteral("DM2.TbTypeRole"));
    dm.TbTypeRole->append();
    role.Hint = QStringLiteral("New");
    role.show();
    EXPECT_EQ(role.save(), QString());
    const int id = dm.TbTypeRole->fieldByName("ID_TypeRole").AsInteger();
    EXPECT_GT(id, 0);
    dm.TbTypeRole->edit();
    dm.TbTypeRole->fieldByName("Name").setValue(QString::fromUtf8("Карта"));
    EXPECT_EQ(role.save(), QString());
    dm.TbTypeRole->edit();
    dm.TbTypeRole->fieldByName("Name").setValue(QStringLiteral(" "));
    prompt.expect(QString::fromUtf8("\"Код записи\" и \"Наименование\""));
    EXPECT_EQ(role.save(), card(QStringLiteral("NewTypeRole"))->message);
    EXPECT_EQ(dm.TbTypeRole->state(), Dataset::State::Edit);
    role.cancel();
    EXPECT_EQ(m.value("Select Name From TypeRole Where ID_TypeRole = ?", {id}).toString(),
              QString::fromUtf8("Карта"));
}

// The street list: "ShowAll" shows every settlement's streets, other modes
// the filtered settlement; a list opened with a code gives new streets
// that code, a "Select" list none; its select answers "Ok" when empty.
TEST(DbDirectoryFamily, StreetListModes) {
    Modules m(DbKind::SQLite);
    m.startWorking();
    for (const char* k : {"3200180101", "3200180102"})
        m.run("Insert Into Street (ID_Kuatu, ID_TypeStreet, NameStreet) Values (?, 1, 'Шевченка')", {k});
    Dataset* streets = m.dm2->TbStreet;
    streets->refresh();
    Seek::SetStreetFilter(QStringLiteral("3200180102"));
    FakeHost host;
    List list(*Directory::list(QStringLiteral("ListStreet")), host);
    const std::pair<const char*, int> modes[] = {{"ShowAll", 2}, {"Select", 1}, {"Edit", 1}, {"ShowAll", 2}};
    for (const auto& [mode, rows] : modes) {
        list.Hint = QString::fromLatin1(mode);
        list.show();
        EXPECT_EQ(streets->recordCount(), rows) << mode;
    }
    QString code;
    host.onWindow = [&](const QString&, const QString&) {
        code = streets->fieldByName("ID_Kuatu").AsString();
        streets->cancel();
        return QStringLiteral("Cancel");
    };
    const std::pair<const char*, const char*> news[] = {{"3200180102", "3200180102"}, {"Select", ""}};
    for (const auto& [mode, expected] : news) {
        list.Hint = QString::fromLatin1(mode);
        list.show();
        list.newCommand();
        EXPECT_EQ(code, QString::fromLatin1(expected)) << mode;
    }
    Seek::SetStreetFilter(QStringLiteral("3200180199"));
    list.Hint = QStringLiteral("Select");
    host.onWindow = [&](const QString&, const QString&) {
        streets->cancel();
        return QStringLiteral("Cancel");
    };
    list.show();
    EXPECT_EQ(streets->recordCount(), 0);
    list.selectCommand();
    EXPECT_EQ(list.Hint, QStringLiteral("Ok"));
    Seek::SetStreetFilter(QString());
}
