// The register's tabs as data: every grid and field names a dataset of the
// working module and a field it has, and no name is given twice, so a typo
// in the table shows here rather than as an empty column in the window.
#include "register/main/MainTabs.h"
#include "register/tests/RegisterFixture.h"

#include <QSet>

TEST(DbRegisterTabs, EveryGridAndFieldNamesWhatTheWorkingModuleHas) {
    RegisterDb db(DbKind::SQLite);
    db.addParcel(QStringLiteral("1"), 0);
    db.start();
    TDM1& dm = db.dm();
    const auto tabs = RegisterTabs::all();
    ASSERT_EQ(tabs.size(), 14u);

    // Masters open before their details; a detail waits for its master.
    QList<Dataset*> sets;
    for (const RegisterTabs::TabLayout& tab : tabs) {
        for (const RegisterTabs::GridLayout& g : tab.grids)
            sets << dm.*g.dataset;
        for (const RegisterTabs::PanelField& f : tab.fields)
            if (f.dataset)
                sets << dm.*f.dataset;
    }
    for (int round = 0; round < 4; ++round)
        for (Dataset* ds : sets)
            if (ds && !ds->isActive())
                try {
                    ds->open();
                } catch (const VlmError&) {
                }

    QSet<QString> titles, grids, controls;
    for (const RegisterTabs::TabLayout& tab : tabs) {
        const QString title = QString::fromUtf8(tab.title);
        SCOPED_TRACE(title.toStdString());
        EXPECT_FALSE(titles.contains(title));
        titles << title;
        for (const RegisterTabs::GridLayout& g : tab.grids) {
            const QString name = QString::fromLatin1(g.name);
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(grids.contains(name));
            grids << name;
            EXPECT_TRUE(QString::fromLatin1(g.popup).isEmpty() ||
                        QString::fromLatin1(g.popup).startsWith("pMenu"));
            Dataset* ds = dm.*g.dataset;
            ASSERT_NE(ds, nullptr);
            ASSERT_TRUE(ds->isActive()) << ds->objectName().toStdString();
            EXPECT_GT(g.columns.size(), 0u);
            for (const auto& [field, caption] : g.columns) {
                EXPECT_NE(ds->findField(QString::fromLatin1(field)), nullptr) << field;
                EXPECT_FALSE(QString::fromUtf8(caption).isEmpty()) << field;
            }
        }
        for (const RegisterTabs::PanelField& f : tab.fields) {
            if (!*f.field)
                continue;     // a heading
            if (!f.dataset) { // a text the panel's refresh fills, named once
                EXPECT_FALSE(controls.contains(QString::fromLatin1(f.field))) << f.field;
                controls << QString::fromLatin1(f.field);
                continue;
            }
            Dataset* ds = dm.*f.dataset;
            ASSERT_NE(ds, nullptr);
            ASSERT_TRUE(ds->isActive()) << ds->objectName().toStdString();
            EXPECT_NE(ds->findField(QString::fromLatin1(f.field)), nullptr) << f.field;
        }
    }
}
