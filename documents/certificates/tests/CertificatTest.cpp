// Certificates of land shares: the farm choice, the typed find, marks and
// deletions, the cards and the register window's main road.
#include "documents/certificates/CertificatLogic.h"
#include "documents/certificates/EdCertUser.h"
#include "documents/certificates/EdCertificat.h"
#include "documents/certificates/FCertificat.h"
#include "documents/leases/tests/LeaseTestSupport.h"
#include "platform/report/ReportEngine.h"
#include "register/records/LstObjUser.h"
#include "register/records/ParcelDocuments.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Two farms of one council, with certificates of each.
struct CertificatDb : LeaseDb {
    // Inserts the territory from the top down: area, region, council, then farms 5 and 6. The
    // farms carry ID_Advice 1, which equals the council's ID_Code and not its own ID_Advice of
    // 10100.
    explicit CertificatDb(DbKind kind) : LeaseDb(kind) {
        m.run(QStringLiteral("Insert Into Area (ID_Area, Name) Values (35, ?)"), {u("Кіровоградська")});
        m.run(QStringLiteral("Insert Into Region (ID_Area, ID_Region, Name) Values (35, 101, ?)"),
              {u("Район")});
        m.run(QStringLiteral("Insert Into Advice (ID_Code, ID_Area, ID_Region, ID_Advice, Name) "
                             "Values (1, 35, 101, 10100, ?)"),
              {u("Рада")});
        for (const auto& [ksp, name] : {std::pair{5, "Нива"}, std::pair{6, "Зоря"}})
            m.run(QStringLiteral("Insert Into Ksp (ID_Ksp, ID_Advice, ID_Firm, Name) Values (?, 1, 1, ?)"),
                  {ksp, u(name)});
        // The rows above were written by direct SQL, so these datasets are closed and opened again
        // to read them.
        for (Dataset* ds : {m.dm2->TbArea, m.dm2->TbKsp, m.dm2->TsKSP}) {
            ds->close();
            ds->open();
        }
    }
    // The hook is static and its lambda holds a pointer to this fixture, so it has to be cleared
    // before a later test could call into a destroyed object.
    ~CertificatDb() { TDM2::ShowTerritoryList = nullptr; }
    // Returns the ID_Certificat of the new row, which the tests use to attach entries and to
    // locate the certificate.
    int certificat(const char* number, int ksp) {
        return build.insert(QStringLiteral("Certificat"),
                            {QStringLiteral("Cert_Num"), QStringLiteral("ID_Ksp")}, {u(number), ksp},
                            QStringLiteral("ID_Certificat"));
    }
    // Person and start date are fixed, so that a test has to give only what it checks: the
    // certificate, the name and, where it matters, the type.
    int entry(int certificat, const char* name, int type = 0) {
        return build.insert(QStringLiteral("CertUser"),
                            {QStringLiteral("ID_Certificat"), QStringLiteral("NameUser"),
                             QStringLiteral("ID_Type"), QStringLiteral("ID_People"),
                             QStringLiteral("DateFirst")},
                            {certificat, u(name), type, 1, QDateTime(QDate(2020, 1, 1), QTime())},
                            QStringLiteral("ID_CertUser"));
    }
    // Reads the numbers in the order of the current sort and leaves the dataset at its end, so a
    // test that needs a current record afterwards has to call first() or locate().
    QStringList numbers() {
        QStringList r;
        Dataset& c = *dm().QbCertificat;
        for (c.first(); !c.eof(); c.next())
            r << c.fieldByName(QStringLiteral("Cert_Num")).AsString();
        return r;
    }
    QString current() { return dm().QbCertificat->fieldByName(QStringLiteral("Cert_Num")).AsString(); }
    // The farm picker answering with the farm, or cancelled for 0.
    void pickFarm(int ksp) {
        // The farm is captured by value, and each call of pickFarm replaces the previous answer.
        // Every list is answered with "Ok", but only "TListKSP" moves TbKsp, and the check inside
        // fails the test if the farm is not among its rows.
        TDM2::ShowTerritoryList = [this, ksp](const QString& list, const QString&) {
            if (ksp == 0)
                return QStringLiteral("Cancel");
            if (list == QLatin1String("TListKSP")) {
                EXPECT_TRUE(m.dm2->TbKsp->locate(QStringLiteral("ID_Ksp"), ksp));
            }
            return QStringLiteral("Ok");
        };
    }
};
} // namespace

// A chosen farm lists its certificates only, in the order of the pressed
// sort; a cancelled picker after a choice lists every farm's again; the
// search finds by the beginning of the number.
VLM_BOTH_BACKENDS(Certificats, FarmChoiceSortsAndFind, DbKind kind) {
    // The middle number is created first and belongs to farm 5, the lowest to farm 6. Thus the
    // order by number, the order of creation and the filter by farm can be told apart.
    CertificatDb db(kind);
    db.certificat("АА-000002", 5);
    db.certificat("АА-000001", 6);
    db.certificat("АБ-000003", 5);
    Certificats::ShowFarm(0);
    EXPECT_EQ(db.numbers(), QStringList({u("АА-000001"), u("АА-000002"), u("АБ-000003")}));
    db.pickFarm(5);
    // The returned value is the farm now shown. Farm 6 drops out, and with it АА-000001.
    EXPECT_EQ(Certificats::ChooseFarm(0), 5);
    EXPECT_EQ(db.numbers(), QStringList({u("АА-000002"), u("АБ-000003")}));
    // Within farm 5 both sorts give the same order, so this step only shows that the filter
    // survives a change of sort. The new order becomes visible below, once all farms are listed.
    Certificats::SortBy(QStringLiteral("sbSortCode"));
    EXPECT_EQ(db.numbers(), QStringList({u("АА-000002"), u("АБ-000003")}));
    db.pickFarm(0);
    // The cancel drops farm 5 and returns 0. All three certificates are back, now in order of
    // creation, with 000002 ahead of 000001, so the sort outlived the change of farm.
    EXPECT_EQ(Certificats::ChooseFarm(5), 0);
    EXPECT_EQ(db.numbers(), QStringList({u("АА-000002"), u("АА-000001"), u("АБ-000003")}));

    Dataset& c = *db.dm().QbCertificat;
    // numbers() left the dataset at its end, so the search is given a defined starting record.
    c.first();
    // An empty answer means found, and the dataset then stands on the match: "АБ" is only the
    // beginning of АБ-000003.
    EXPECT_TRUE(Certificats::FindNumber(c, u("АБ")).isEmpty());
    EXPECT_EQ(db.current(), u("АБ-000003"));
    EXPECT_EQ(Certificats::FindNumber(c, u("ВВ")), u("Сертификат серия/номер ВВ не найден в базе !"));
    // A digit and the Cyrillic letter 0x0411 open the search, Latin letters of either case do not.
    // The code is printed as a number, so a failure shows which character it was.
    for (const auto& [typed, opens] : {std::pair{QChar(u'7'), true}, std::pair{QChar(0x0411), true},
                                       std::pair{QChar(u'b'), false}, std::pair{QChar(u'Z'), false}})
        EXPECT_EQ(Certificats::StartsFind(typed), opens) << int(typed.unicode());
}

// Marking toggles and moves on, but stays on the last certificate; a
// deleted certificate takes its entries and their links along.
VLM_BOTH_BACKENDS(Certificats, MarksAndDeletion, DbKind kind) {
    // Both entries belong to the second certificate, and the link joins one of them to the other,
    // so deleting that certificate has to clear both dependent tables.
    CertificatDb db(kind);
    Modules& m = db.m;
    db.certificat("АА-000001", 5);
    const int second = db.certificat("АА-000002", 5);
    const int first = db.entry(second, "Перший");
    const int ends = db.entry(second, "Другий", 1);
    db.build.insert(QStringLiteral("CertLnk"),
                    {QStringLiteral("ID_Primary"), QStringLiteral("ID_CertUser"), QStringLiteral("NameUser")},
                    {ends, first, u("Перший")});
    // Listed again only after the inserts, so that both certificates are in the dataset before the
    // marking starts.
    Certificats::ShowFarm(0);
    Dataset& c = *db.dm().QbCertificat;
    c.first();
    // Marks АА-000001 and moves on to АА-000002, which is the record the next calls work on.
    Certificats::ToggleMark(QStringLiteral("Flag"), u("ю"));
    EXPECT_EQ(db.current(), u("АА-000002"));
    // There is no record after АА-000002, so the position stays, and the second call meets the
    // same record and takes the mark off again. That is why FlagPrn is expected to be null below,
    // while the Flag of the first certificate is kept.
    Certificats::ToggleMark(QStringLiteral("FlagPrn"), QStringLiteral("O"));
    EXPECT_EQ(db.current(), u("АА-000002"));
    Certificats::ToggleMark(QStringLiteral("FlagPrn"), QStringLiteral("O"));
    EXPECT_EQ(m.value(QStringLiteral("Select Flag From Certificat Where Cert_Num = ?"), {u("АА-000001")})
                  .toString(),
              u("ю"));
    EXPECT_TRUE(
        m.value(QStringLiteral("Select FlagPrn From Certificat Where ID_Certificat = ?"), {second}).isNull());

    ScriptedPrompt prompt;
    // The expected question names АА-000002, which also proves that the deletion works on the
    // current record. The answer has to be scripted before the call that asks.
    prompt.expect(u("Вы уверены, что хотите удалить сертификат АА-000002 ?"), MbOk);
    EXPECT_TRUE(Certificats::DeleteCertificat());
    // Counting whole tables is enough here, since the first certificate has no entries. One
    // certificate must remain.
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From CertUser")).toInt(), 0);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From CertLnk")).toInt(), 0);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Certificat")).toInt(), 1);
    // Nothing pending means that the question really was asked.
    EXPECT_EQ(prompt.pending(), 0);
}

// Three certificates saved in one showing of the card, then "Отменить",
// leave three and no empty one; each new one is numbered after the newest.
VLM_BOTH_BACKENDS(GuiCertificats, SeriesInOneShowing, DbKind kind) {
    // The existing certificate belongs to farm 5 while the new ones go to farm 6, so the count by
    // farm at the end separates the new rows from the old one.
    CertificatDb db(kind);
    Modules& m = db.m;
    db.certificat("АА-000007", 5);
    Certificats::ShowFarm(0);
    // The card takes its farm from the current row of TbKsp, although the list shows the
    // certificates of all farms.
    ASSERT_TRUE(m.dm2->TbKsp->locate(QStringLiteral("ID_Ksp"), 6));
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewCertificat", [&](QDialog* d) {
        auto* card = static_cast<TNewCertificat*>(d);
        EXPECT_EQ(d->windowTitle(), u("Создание нового сертификата"));
        EXPECT_EQ(card->EditKsp->text(), u("Зоря"));
        for (int i = 0; i < 3; ++i) {
            // The number is padded to six digits: after АА-000007 the three rounds expect
            // АА-000008, АА-000009 and АА-000010.
            EXPECT_EQ(child<QLineEdit>(d, "Cert_Num")->text(),
                      u("АА-%1").arg(8 + i, 6, 10, QLatin1Char('0')));
            // Saves the shown certificate and leaves the card open on the next one, so the
            // following round reads a fresh number from the same dialog.
            card->SpeedButton1->click();
        }
        // By now a fourth certificate has been started but not saved, and this press must discard
        // it.
        card->SpeedButton2->click();
        return d->result();
    });
    // The result is that of the last button, so it reads "Cancel" although three certificates were
    // saved.
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewCertificat"), QStringLiteral("New")),
              QStringLiteral("Cancel"));
    // One certificate from the setup and three saved ones make 4; a leftover of the cancelled one
    // would make 5.
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Certificat")).toInt(), 4);
    EXPECT_EQ(m.value(QStringLiteral("Select Count(*) From Certificat Where ID_Ksp = 6")).toInt(), 3);
    // No insert may be left open on the shared dataset after the card has closed.
    EXPECT_EQ(db.dm().QbCertificat->state(), Dataset::State::Browse);
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The entry card: "переход права" shows the links panel, whose list offers
// the entries of the same certificate; the parcel button takes the chosen
// holder's person and name; an entry without a holder is refused.
VLM_BOTH_BACKENDS(GuiCertificats, EntryCard, DbKind kind) {
    // Two certificates have an entry each, so that the check of the offered list can tell a
    // filtered list from an unfiltered one.
    CertificatDb db(kind);
    Modules& m = db.m;
    const int mine = db.certificat("АА-000001", 5);
    const int other = db.certificat("АА-000002", 5);
    db.entry(mine, "Свій");
    db.entry(other, "Чужий");
    const int person = db.build.person({.Family = u("Ткаченко")});
    const int parcel = db.parcel("3510100000:01:001:0001");
    const int holder = db.build.holder({.ID_Object = parcel,
                                        .ID_TypeOwner = 1,
                                        .ID_People = person,
                                        .NameUser = u("Ткаченко"),
                                        .DateFirst = QDateTime(QDate(2020, 1, 1), QTime())});
    TDM1& dm = db.dm();
    Certificats::ShowFarm(0);
    // The card works for the current certificate, which is why its number is expected in
    // EditCertificat.
    ASSERT_TRUE(dm.QbCertificat->locate(QStringLiteral("ID_Certificat"), mine));
    // Opened anew so that it reads the holder inserted above.
    dm.TiUser->close();
    dm.TiUser->open();

    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewCertUser", [&](QDialog* d) {
        auto* card = static_cast<TNewCertUser*>(d);
        EXPECT_EQ(card->EditCertificat->text(), u("АА-000001"));
        EXPECT_FALSE(card->PanelLinks->isVisibleTo(card));
        card->ID_Type->setCurrentIndex(2);
        // setCurrentIndex alone does not emit activated, which Qt reserves for a choice by the
        // user, so the signal is sent by hand.
        emit card->ID_Type->activated(2);
        EXPECT_TRUE(card->PanelLinks->isVisibleTo(card));
        // Scripted from within the running card, right before the click that opens the inner list,
        // so the two dialogs nest as they do for a user.
        runner.expect("ListObjUser", [&](QDialog* l) {
            EXPECT_TRUE(dm.QbObjUser->locate(QStringLiteral("ID_User"), holder));
            child<QAction>(l, "ToolButton2")->trigger();
            return l->result();
        });
        card->sbListObject->click();
        EXPECT_EQ(card->EditObject->text(), u("вул. Садова, 1"));
        EXPECT_EQ(card->EditNameUser->text(), u("Ткаченко"));
        // The first save must be refused with this message and leave the card open. Only DateFirst
        // is set between the two clicks, and the second one then closes the card with "Ok".
        prompt.expect(Certificats::EntrySaveMessage());
        card->SpeedButton1->click();
        dm.TbCertUser->fieldByName(QStringLiteral("DateFirst"))
            .setAsDateTime(QDateTime(QDate(2021, 2, 3), QTime()));
        card->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewCertUser"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    // The person was never entered in the card, so it can only have come from the chosen holder;
    // the stored type is the index 2 picked in the box.
    EXPECT_EQ(m.value(QStringLiteral("Select ID_People From CertUser Where ID_Object = ?"), {parcel}).toInt(),
              person);
    EXPECT_EQ(m.value(QStringLiteral("Select ID_Type From CertUser Where ID_Object = ?"), {parcel}).toInt(),
              2);

    // The list of entries a link names: those of the same certificate.
    Certificats::OfferEntries();
    QStringList offered;
    for (dm.TsCertUser->first(); !dm.TsCertUser->eof(); dm.TsCertUser->next())
        offered << dm.TsCertUser->fieldByName(QStringLiteral("NameUser")).AsString();
    // Sorted here because the check is about which entries are offered and not about their order.
    // "Чужий" hangs on the other certificate and must be absent.
    offered.sort();
    EXPECT_EQ(offered, QStringList({u("Свій"), u("Ткаченко")}));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
}

// The window's main road: made by the frame's factory; a Latin letter opens
// nothing, a Cyrillic one the search; the parcel register's certificate
// commands reach the cards.
VLM_BOTH_BACKENDS(GuiCertificats, RegisterWindowMainRoad, DbKind kind) {
    // The two numbers begin with different letters, so finding "ББ" has to move the dataset off
    // the first record.
    CertificatDb db(kind);
    db.certificat("АА-000001", 5);
    db.certificat("ББ-000002", 5);
    DocumentWindows::install();
    ASSERT_TRUE(ShellLinks::GetWindowFactory(RegisterWindowKind::Certificat));
    ASSERT_TRUE(ParcelDocuments::CertificatCard.connected());
    ASSERT_TRUE(ParcelDocuments::CertUserCard.connected());
    // The factory's window has no other owner, so the unique_ptr destroys it at the end of the
    // test; win is only a typed view of the same object.
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::Certificat)());
    auto* win = static_cast<TCertificat*>(w.get());
    w->show();
    EXPECT_EQ(w->windowTitle(), u("Список документов"));
    EXPECT_TRUE(child<QToolButton>(w.get(), "sbSortNumber")->isChecked());
    int asked = 0;
    QString caption;
    // Replaces the input line with a scripted answer. It counts the questions, keeps the caption
    // for checking, and returns true as if the user had confirmed "ББ".
    ShellLinks::services().AskLine = [&](const QString& c, QString& text) {
        ++asked;
        caption = c;
        text = u("ББ");
        return true;
    };
    // The Latin letter must be turned down before any question, so the count stays 0; the Cyrillic
    // one then raises it to 1.
    typeInto(win->DBGCertific, QStringLiteral("b"));
    EXPECT_EQ(asked, 0);
    typeInto(win->DBGCertific, u("Б"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(caption, u("Найти сертификат"));
    EXPECT_EQ(db.current(), u("ББ-000002"));

    ScriptedModalRunner runner;
    runner.expect("NewCertificat", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Изменение параметров сертификата"));
        static_cast<TNewCertificat*>(d)->SpeedButton2->click();
        return d->result();
    });
    // The handler does not look at the index it is given: it edits the current certificate, so
    // sending the signal is enough and no mouse is needed.
    emit win->DBGCertific->doubleClicked(win->DBGCertific->model()->index(0, 0));
    EXPECT_EQ(runner.pending(), 0);

    // "Изменить шаблон" goes with its template: with none shipped it is
    // disabled when "Печать" opens, and says which.
    EXPECT_TRUE(win->N8->isEnabled());
    // An empty directory takes the place of the resource folder, so the template cannot be found.
    // The old value is kept, because the variable belongs to the whole process.
    QTemporaryDir shipped;
    const QByteArray resources = qgetenv("VLM_RESOURCES");
    qputenv("VLM_RESOURCES", shipped.path().toUtf8());
    // The first object associated with the action is the menu it was added to. Its aboutToShow is
    // sent by hand, which runs the template check without opening a popup.
    if (auto* print = qobject_cast<QMenu*>(win->N8->associatedObjects().value(0)))
        emit print->aboutToShow();
    EXPECT_FALSE(win->N8->isEnabled());
    EXPECT_EQ(win->N8->statusTip(), u("Не найден файл шаблона - Сертификат на земельную часть (пай).frf"));
    // qgetenv gives an empty array for an unset variable as well, so an empty old value is
    // restored by unsetting. Without this step later tests would look into a deleted directory.
    if (resources.isEmpty())
        qunsetenv("VLM_RESOURCES");
    else
        qputenv("VLM_RESOURCES", resources);
}

// The shipped certificate template reads, for the designer to open.
TEST(Certificats, ShippedTemplateReads) {
    // The path comes from a build-time definition, so this check does not depend on the
    // environment variable changed by the test above. It asks only that loading does not throw.
    ReportEngine engine;
    EXPECT_NO_THROW(engine.loadFromFile(QStringLiteral(VLM_RESOURCE_DIR "/Reports/") +
                                        u("Сертификат на земельную часть (пай).frf")));
}
