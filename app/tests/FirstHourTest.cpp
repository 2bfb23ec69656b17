// A new office's first hour through the windows of the whole program: the
// first start on an empty database, a person, a parcel with a typed address
// and five corners typed without the closing point, a holder chosen in the
// holder card's subject picker, the recalculation, a coordinate sheet
// exported to PDF from its preview, the parcel carried by IN4 to a second
// new database, and a note kept by the question asked at exit.
#include "app/Program.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/in4/FExportToIn4.h"
#include "exchange/in4/FImportIn4.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/system/Registry.h"
#include "register/main/FMain.h"
#include "register/records/EdUser.h"
#include "register/tests/WindowFixture.h"
#include "shell/FSetup.h"
#include "shell/FStart.h"
#include "shell/ShellLinks.h"
#include "testsupport/FiveCornerPlot.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"
#include "testsupport/TestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {
QString u(const char* s) {
    return QString::fromUtf8(s);
}

const QString kIkn = QStringLiteral("0512300456:01:001:0001");
const char* const kAddress = "с. Вишневе, вул. Садова, 12";
const char* const kPerson = "Іваненко Іван Петрович";
const char* const kNote = "Межі погоджено з суміжниками";

// One row of a query on the program's connection.
QVariantList row(const QString& sql) {
    QSqlQuery q(DM2->Connection().database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QVariantList r;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
    return r;
}

QVariant value(const QString& sql) {
    const QVariantList r = row(sql);
    return r.isEmpty() ? QVariant() : r.first();
}

// A number as the operator types it.
QString typed(double v) {
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A new office: its own working folder and settings, on the embedded
// database or on a new PostgreSQL database reached without the login dialog.
struct Office {
    std::unique_ptr<PgTestDatabase> pg;
    std::unique_ptr<TestEnv> env;
    explicit Office(bool postgres) {
        if (postgres)
            pg = std::make_unique<PgTestDatabase>();
        env = std::make_unique<TestEnv>();
        if (pg) {
            Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "Server", pg->serverText());
            Registry::writeValue(RegRoot::CurrentUser, RegKeys::Odbc, "LastUser", pg->user());
            // The server's login is the new register's first administrator.
            Registry::writeValue(RegRoot::LocalMachine, RegKeys::Product, "DefaultLogin", pg->user());
        }
    }
    ~Office() {
        env.reset();
        pg.reset();
    }
};

// The program started with runLoop off and the register window opened from
// the frame, as the operator's first command does; freed at the end.
struct Session {
    TMain* main = nullptr;
    Session() {
        EXPECT_EQ(RunProgram(false), 0);
        if (!DM2 || !DM2->DatabaseConnected() || !Start)
            return;
        Start->wObjectClick();
        main = qobject_cast<TMain*>(Start->RegisterWindow(RegisterWindowKind::Main));
    }
    ~Session() { FreeProgram(); }
    // The grid worked in, as a click into it makes it.
    void enter(const char* grid) const {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(main->Grid(QString::fromLatin1(grid)), &in);
    }
    QAction* item(const char* name) const {
        QAction* a = main->Item(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
};

void noStrayWindows(const ScriptedPrompt& prompt, const ScriptedModalRunner& modal) {
    EXPECT_EQ(prompt.pending(), 0);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(prompt.unexpected().isEmpty()) << prompt.unexpected().join('|').toStdString();
    EXPECT_TRUE(modal.unexpected().isEmpty()) << modal.unexpected().join('|').toStdString();
}

struct Parcel {
    QVariantList values; // IKN, Address, Area
};

// The first hour up to the IN4 file, written into `exchange`; what was
// stored, for the second office to compare.
Parcel firstHour(const QString& exchange, const QString& pdf) {
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    Session s;
    if (!s.main) {
        ADD_FAILURE() << "the register window did not open";
        return {};
    }
    EXPECT_EQ(value("Select Count(*) From Object").toInt(), 0);

    // A person, from the register's "Списки": the empty list opens its card first.
    modal.expect("NewPeople", [](QDialog* d) {
        typeInto(child<QLineEdit>(d, "Family"), u(kPerson));
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    modal.expect("ListPeople", [](QDialog* d) {
        d->reject();
        return d->result();
    });
    s.item("mListPeople")->trigger();
    const int person = value("Select Max(ID_People) From People").toInt();
    EXPECT_GT(person, 0);

    // The parcel with its typed address.
    modal.expect("NewObject", [](QDialog* d) {
        typeInto(child<QLineEdit>(d, "Address"), u(kAddress));
        typeInto(child<QLineEdit>(d, "IKN"), kIkn);
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    prompt.expect(u("Добавить собственника(ков) для созданного земельного участка"), MbNo);
    s.item("mObjectNew")->trigger();
    EXPECT_EQ(row("Select IKN, Address From Object"), (QVariantList{kIkn, u(kAddress)}));

    // A contour and its five corners, the first not repeated at the end.
    s.item("nPolygonNew")->trigger();
    s.enter("DBGridPoint");
    for (const PlotCorner& c : FiveCornerPlot(false)) {
        modal.expect("NewPoints", [&c](QDialog* d) {
            typeInto(child<QLineEdit>(d, "Number"), QString::number(int(c.Number)));
            typeInto(child<QLineEdit>(d, "X"), typed(c.X));
            typeInto(child<QLineEdit>(d, "Y"), typed(c.Y));
            child<QPushButton>(d, "SpeedButton1")->click();
            return d->result();
        });
        s.item("nPointNew")->trigger();
    }
    EXPECT_EQ(value("Select Count(*) From Point").toInt(), 5);

    // A holder of ownership form 1, its subject chosen in the picker.
    modal.expect("NewUser", [person, &modal](QDialog* d) {
        auto* card = static_cast<TNewUser*>(d);
        const int form = card->DBLookupComboBox1->findData(1);
        EXPECT_GE(form, 0) << "no ownership form 1 on a new database";
        card->DBLookupComboBox1->setCurrentIndex(form);
        emit card->DBLookupComboBox1->activated(form);
        retype(child<QLineEdit>(d, "DateFirst"), QStringLiteral("01.03.2024"));
        modal.expect("ListPeople", [person](QDialog* list) {
            EXPECT_TRUE(DM1->QbPeople->locate(QStringLiteral("ID_People"), person));
            child<QAction>(list, "tbSelect")->trigger();
            return list->result();
        });
        card->sbListUsers->click();
        EXPECT_EQ(card->EditUser->text(), u(kPerson));
        child<QPushButton>(d, "SpeedButton1")->click();
        return d->result();
    });
    s.item("mUserNew")->trigger();
    EXPECT_EQ(row("Select ID_TypeOwner, ID_People, NameUser From UserRec"),
              (QVariantList{1, person, u(kPerson)}));

    // The recalculation closes the ring.
    s.item("ToolButton11")->trigger();
    const QVariantList contour = row("Select Area, Perimetr From Polygon");
    EXPECT_EQ(contour.size(), 2);
    if (contour.size() == 2) {
        EXPECT_NEAR(contour[0].toDouble(), kPlotArea, 0.005);
        EXPECT_NEAR(contour[1].toDouble(), kPlotPerimeter, 0.005);
    }
    EXPECT_NEAR(value("Select Area From Object").toDouble(), kPlotArea, 0.005);

    // The coordinate sheet, exported to PDF from its preview without a warning.
    modal.expect("ReportPreview", [&modal, pdf](QDialog* d) {
        modal.expect("ExportDialog", [pdf](QDialog* e) {
            auto* files = qobject_cast<QFileDialog*>(e);
            files->selectNameFilter(u("Документ PDF (*.pdf)"));
            files->selectFile(pdf);
            return int(QDialog::Accepted);
        });
        child<QToolButton>(d, "Export")->click();
        return int(QDialog::Accepted);
    });
    s.item("N120")->trigger();
    {
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << pdf.toStdString();
        EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    }

    // The parcel to IN4.
    modal.expect("ExportToIn4", [&modal, &prompt, exchange](QDialog* d) {
        auto* w = static_cast<TExportToIn4*>(d);
        w->rgExportMark->SetItemIndex(1); // the current parcel
        modal.expect("SaveDialog1", [exchange](QDialog* f) {
            static_cast<QFileDialog*>(f)->selectFile(QDir(exchange).filePath(QStringLiteral("parcel1.in4")));
            return int(QDialog::Accepted);
        });
        prompt.expect(u("Записано файлов: 1 в "));
        w->SpeedButton1->click();
        return w->result();
    });
    s.item("mExportToIn4")->trigger();
    EXPECT_EQ(QDir(exchange).entryList(QDir::Files), QStringList{QStringLiteral("1.In4")});

    noStrayWindows(prompt, modal);
    Parcel p;
    p.values = row("Select IKN, Address, Area From Object");
    return p;
}

// The note typed into the register's "Примечание", then the program closed
// with "Да" to saving.
void noteAndExit() {
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    Session s;
    ASSERT_NE(s.main, nullptr);
    auto* note = s.main->findChild<QPlainTextEdit*>(QStringLiteral("QbObject_Note"));
    ASSERT_NE(note, nullptr);
    typeInto(note, u(kNote));
    prompt.expect(u("выйти из программы"), MbOk);
    prompt.expect(u("Сохранить изменения?"), MbYes);
    EXPECT_TRUE(Start->FormClose());
    noStrayWindows(prompt, modal);
}

// The second office imports the file: the same parcel and address.
void importInto(const QString& file, const Parcel& expected) {
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    Session s;
    ASSERT_NE(s.main, nullptr);
    EXPECT_EQ(value("Select Count(*) From Object").toInt(), 0);
    modal.expect("ImportIn4", [&modal, file](QDialog* d) {
        auto* w = static_cast<TImportIn4*>(d);
        modal.expect("OpenDialog", [file](QDialog* f) {
            auto* fd = static_cast<QFileDialog*>(f);
            fd->setDirectory(QFileInfo(file).absolutePath());
            fd->selectFile(QFileInfo(file).fileName());
            return int(QDialog::Accepted);
        });
        w->sbOpenClick();
        w->sbValidClick();
        EXPECT_EQ(w->ListView->topLevelItemCount(), 1);
        if (w->ListView->topLevelItemCount() == 1) {
            EXPECT_EQ(w->ListView->topLevelItem(0)->text(2), u("Без ошибок"));
        }
        w->sbSaveClick();
        return w->result();
    });
    // The import ends with its summary.
    prompt.expect(u("Импортировано файлов: 1 из 1\nПрочитано участков: 1, записано: 1"));
    s.item("In41")->trigger();
    EXPECT_EQ(row("Select IKN, Address, Area From Object"), expected.values);
    noStrayWindows(prompt, modal);
}

void walkTheFirstHour(bool postgres) {
    QTemporaryDir exchange;
    Office office(postgres);
    const Parcel stored = firstHour(exchange.path(), office.env->path(QStringLiteral("Ведомость.pdf")));
    ASSERT_EQ(stored.values.size(), 3);
    {
        Office second(postgres);
        importInto(QDir(exchange.path()).filePath(QStringLiteral("1.In4")), stored);
    }

    // Back in the first office: a note, the exit, and the next start finds it.
    noteAndExit();
    ScriptedPrompt prompt;
    ScriptedModalRunner modal;
    Session s;
    ASSERT_NE(s.main, nullptr);
    EXPECT_EQ(value("Select Note From Object").toString(), u(kNote));
    EXPECT_EQ(s.main->findChild<QPlainTextEdit*>(QStringLiteral("QbObject_Note"))->toPlainText(), u(kNote));
    noStrayWindows(prompt, modal);
}
// Whether the login of a new PostgreSQL register starts with the rights of
// its first administrator; the walk on PostgreSQL runs once it does.
constexpr bool kServerLoginGetsTheFirstAdministratorsRights = true;
} // namespace

TEST(GuiFirstHour, NewOfficeOnTheEmbeddedDatabase) {
    walkTheFirstHour(false);
}

TEST(PgFirstHour, NewOfficeOnPostgreSql) {
    VLM_REQUIRE_PG();
    if (!kServerLoginGetsTheFirstAdministratorsRights)
        GTEST_SKIP() << "the server's login of a new PostgreSQL register has no rights yet";
    walkTheFirstHour(true);
}
