// Technical documentation: the register's quick find, sorts and deletion,
// the document card's check, barcode and tax, and the window's main road.
#include "data/tests/ModulesFixture.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "documents/techdocs/EdTechDoc.h"
#include "documents/techdocs/FTechDoc.h"
#include "documents/techdocs/TechDocLogic.h"
#include "documents/tests/DocumentsDb.h"
#include "documents/tests/DocumentsTestSupport.h"
#include "documents/tests/TerritoryRowsCheck.h"
#include "forms/CardKitUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "register/records/ParcelDocuments.h"
#include "shell/ShellLinks.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct DocsDb : DocumentsDb {
    explicit DocsDb(DbKind kind) : DocumentsDb(kind) {}
    TDM1& dm() { return *m.dm1; }
    int doc(const char* name, const char* number, const char* kuatu, const char* barcode,
            const QDate& date = QDate(2020, 1, 1)) {
        return build.techDoc({.Name = u(name),
                              .ID_TypeDoc = 1,
                              .Doc_Date = QDateTime(date, QTime()),
                              .Doc_Number = u(number),
                              .ID_Kuatu = u(kuatu),
                              .Barcode = u(barcode)});
    }
    void link(int doc, int object, int user, const char* nameUser) {
        build.techDocLink(
            doc,
            {.ID_User = user, .ID_Object = object, .Address = u("вул. Садова, 1"), .NameUser = u(nameUser)});
    }
    void reread() {
        Documents::Requery(*dm().QbTechDoc, TechDocs::InitialOrder(), QStringLiteral("ID_TechDoc"), false);
    }
    QString current() { return dm().QbTechDoc->fieldByName(QStringLiteral("Name")).AsString(); }
    int count(const char* table) {
        return m.value(QStringLiteral("Select Count(*) From %1").arg(QString::fromLatin1(table))).toInt();
    }
};

struct AskLineStub {
    QString answer, caption, proposed;
    AskLineStub() {
        ShellLinks::services().AskLine = [this](const QString& c, QString& text) {
            caption = c;
            proposed = text;
            text = answer;
            return true;
        };
    }
};
} // namespace

// A digit's answer of fewer than ten characters finds by document number,
// one of ten or more by barcode; a miss names what was sought and stays.
VLM_BOTH_BACKENDS(TechDocs, FindByNumberOrBarcode, DbKind kind) {
    DocsDb db(kind);
    db.doc("Проект А", "12-45", "3510100000", "3510106000000001", QDate(2020, 1, 1));
    db.doc("Проект Б", "123", "3510100000", "3510106000000002", QDate(2020, 2, 1));
    db.doc("Проект В", "7", "0510100000", "510106000000001", QDate(2020, 3, 1));
    db.reread();
    Dataset& docs = *db.dm().QbTechDoc;
    const struct {
        const char* answer;
        const char* found; // null: the message
        const char* message;
    } cases[] = {
        {"123", "Проект Б", nullptr},
        {"12", "Проект А", nullptr},
        {"3510106000000002", "Проект Б", nullptr},
        {"3510106000", "Проект А", nullptr},
        // The oblast's leading zero lost in a stored barcode.
        {"0510106000000001", "Проект В", nullptr},
        // Nine characters are a number, not a barcode.
        {"351010600", nullptr, "Номер документации 351010600 не найден в базе !"},
        {"9999999999", nullptr, "Штрихкод 9999999999 не найден в базе !"},
    };
    for (const auto& c : cases) {
        docs.first();
        const QString message = TechDocs::FindNumber(docs, u(c.answer));
        if (c.found) {
            EXPECT_TRUE(message.isEmpty()) << c.answer;
            EXPECT_EQ(db.current(), u(c.found)) << c.answer;
        } else {
            EXPECT_EQ(message, u(c.message));
            EXPECT_EQ(db.current(), u("Проект А")) << c.answer;
        }
    }
    EXPECT_EQ(TechDocs::QuickFindCaption(QLatin1Char('3')), u("Найти номер/штрих-код"));
    EXPECT_EQ(TechDocs::QuickFindCaption(QChar(0x041F)), u("Найти заказчика"));
}

// Every sort button re-reads the documents in its order and stays on the
// current one.
VLM_BOTH_BACKENDS(TechDocs, SortsKeepTheCurrentDocument, DbKind kind) {
    DocsDb db(kind);
    db.doc("Б", "2", "3600000000", "1", QDate(2020, 3, 1));
    db.doc("В", "3", "3400000000", "2", QDate(2020, 1, 1));
    db.doc("А", "1", "3500000000", "3", QDate(2020, 2, 1));
    db.reread();
    Dataset& docs = *db.dm().QbTechDoc;
    const QHash<QString, QString> firsts = {{"sbSortDate", u("В")},
                                            {"sbSortNumber", u("А")},
                                            {"sbSortName", u("А")},
                                            {"sbSortCode", u("Б")},
                                            {"sbSortBarCode", u("В")}};
    for (const Documents::SortOrder& s : TechDocs::Sorts()) {
        ASSERT_TRUE(docs.locate(QStringLiteral("Name"), u("Б")));
        TechDocs::SortBy(s.button);
        EXPECT_EQ(Documents::OrderLine(docs), s.orderLine) << s.button.toStdString();
        EXPECT_EQ(db.current(), u("Б")) << s.button.toStdString();
        docs.first();
        EXPECT_EQ(db.current(), firsts.value(s.button)) << s.button.toStdString();
    }
}

// Deleting asks with the document's name; Cancel keeps it, OK removes it
// with its three links and leaves the other document's link.
VLM_BOTH_BACKENDS(TechDocs, DeleteRemovesTheLinks, DbKind kind) {
    DocsDb db(kind);
    const int doomed = db.doc("Проект А", "1", "3510100000", "1");
    const int kept = db.doc("Проект Б", "2", "3510100000", "2", QDate(2021, 1, 1));
    for (int user = 1; user <= 3; ++user)
        db.link(doomed, 10, user, "Петренко");
    db.link(kept, 10, 1, "Петренко");
    db.reread();
    ASSERT_TRUE(db.dm().QbTechDoc->locate(QStringLiteral("ID_TechDoc"), doomed));
    ScriptedPrompt prompt;
    prompt.expect(u("Вы уверены, что хотите удалить техническую документацию Проект А ?"), MbCancel);
    EXPECT_FALSE(TechDocs::DeleteDoc(*db.dm().QbTechDoc));
    EXPECT_EQ(db.count("TechDoc"), 2);
    prompt.expect(u("Вы уверены, что хотите удалить техническую документацию Проект А ?"), MbOk);
    EXPECT_TRUE(TechDocs::DeleteDoc(*db.dm().QbTechDoc));
    EXPECT_EQ(db.count("TechDoc"), 1);
    EXPECT_EQ(db.count("TechDocLnk"), 1);
    EXPECT_EQ(db.m.value(QStringLiteral("Select ID_TechDoc From TechDocLnk")).toInt(), kept);
    EXPECT_EQ(prompt.pending(), 0);
}

// The card's territory rows follow the cadastral number as it is typed and
// as it is picked through the territory lists.
VLM_BOTH_BACKENDS(GuiTechDocs, TerritoryRowsFollowTheNumber, DbKind kind) {
    DocsDb db(kind);
    SeedTerritory(db.m);
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;
    runner.expect("NewTechDoc", [&](QDialog* d) {
        d->show(); // the names follow the number of a card on screen
        ExpectTerritoryRows(d, child<QLineEdit>(d, "ID_Kuatu"));
        ExpectPickedVillage(d, child<QPushButton>(d, "sbSelectKuatu"), child<QLineEdit>(d, "ID_Kuatu"));
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewTechDoc"), QStringLiteral("New")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(db.count("TechDoc"), 0);
}

// The card: a cadastral number of nine characters or a blank name is
// refused with the message and nothing stored; ten are saved with the
// barcode of the number's first five and "06"; the tax of a payment is a
// fifth of it, shown and never stored; a chosen firm brings its first
// employee.
VLM_BOTH_BACKENDS(GuiTechDocs, DocumentCard, DbKind kind) {
    DocsDb db(kind);
    Modules& m = db.m;
    const int firm = db.build.firm({.Name_Who = u("Геосервіс")});
    const int first = db.build.person({.Family = u("Коваль")});
    const int second = db.build.person({.Family = u("Мороз")});
    db.build.employee(firm, second, 1, QDateTime(QDate(2019, 1, 1), QTime()));
    db.build.employee(firm, first, 1, QDateTime(QDate(2010, 1, 1), QTime()));
    db.doc("Проект землеустрою", "1", "3510100000", "3510106000000004");
    TDM1& dm = db.dm();
    for (Dataset* ds : {dm.QbFirm, dm.QbPeople}) {
        ds->close();
        ds->open();
    }
    db.reread();
    ScriptedPrompt prompt;
    ScriptedModalRunner runner;

    const struct {
        const char* name;
        const char* kuatu;
    } refused[] = {{"Технічний звіт", "351010000"}, {"   ", "3510100000"}, {"Технічний звіт", " 351010000 "}};
    for (const auto& c : refused) {
        runner.expect("NewTechDoc", [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u("Создание технической документации"));
            retype(child<QComboBox>(d, "NAME")->lineEdit(), u(c.name));
            retype(child<QLineEdit>(d, "ID_Kuatu"), u(c.kuatu));
            prompt.expect(TechDocs::SaveMessage());
            child<QPushButton>(d, "SpeedButton1")->click();
            EXPECT_EQ(prompt.pending(), 0);
            child<QPushButton>(d, "SpeedButton2")->click();
            return d->result();
        });
        EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewTechDoc"), QStringLiteral("New")),
                  QStringLiteral("Cancel"));
        EXPECT_EQ(db.count("TechDoc"), 1) << c.kuatu;
    }

    runner.expect("NewTechDoc", [&](QDialog* d) {
        auto* card = static_cast<TNewTechDoc*>(d);
        // The names used before are offered.
        EXPECT_GE(card->NAME->findText(u("Проект землеустрою")), 0);
        retype(card->NAME->lineEdit(), u("Технічний звіт"));
        retype(card->ID_Kuatu, QStringLiteral("3520100000:01:001:0001"));
        QLineEdit* sum = child<QLineEdit>(d, "Pay_Sum");
        retype(sum, QStringLiteral("1200"));
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(sum, &out);
        EXPECT_DOUBLE_EQ(dm.QbTechDoc->fieldByName(QStringLiteral("Pay_Nds")).AsFloat(), 240.0);
        runner.expect("ListFirm", [&](QDialog* l) {
            EXPECT_TRUE(dm.QbFirm->locate(QStringLiteral("ID_Firm"), firm));
            child<QAction>(l, "tbSelect")->trigger();
            return l->result();
        });
        card->sbSelectFirm->click();
        EXPECT_EQ(card->EditFirm->text(), u("Геосервіс"));
        EXPECT_EQ(card->EditPeople->text(), u("Коваль"));
        card->SpeedButton1->click();
        return d->result();
    });
    EXPECT_EQ(DocumentWindows::exec(QStringLiteral("NewTechDoc"), QStringLiteral("New")),
              QStringLiteral("Ok"));
    EXPECT_EQ(runner.pending(), 0);
    EXPECT_EQ(prompt.pending(), 0);
    const auto stored = [&](const char* column) {
        return m.value(
            QStringLiteral("Select %1 From TechDoc Where Name = ?").arg(QString::fromLatin1(column)),
            {u("Технічний звіт")});
    };
    EXPECT_EQ(stored("Barcode").toString(), QStringLiteral("3520106000000001"));
    EXPECT_DOUBLE_EQ(stored("Pay_Sum").toDouble(), 1200.0);
    EXPECT_EQ(stored("ID_Firm").toInt(), firm);
    EXPECT_EQ(stored("ID_People").toInt(), first);
    EXPECT_EQ(stored("ID_TypeDoc").toInt(), 1);
    EXPECT_EQ(stored("Doc_Date").toDateTime().date(), QDate::currentDate());
    // The list stands on the saved document, its tax shown as 240,00.
    EXPECT_EQ(db.current(), u("Технічний звіт"));
    EXPECT_EQ(dm.QbTechDoc->fieldByName(QStringLiteral("Pay_Nds")).displayText(), QStringLiteral("240,00"));
}

// The window's main road: on an empty table it starts a new document at
// once; made by the frame's factory and reached from the parcel register's
// link; sort buttons keep the document; a letter finds the holder's
// document, a name linked to nothing says so; a digit finds by number; a
// double click edits; delete asks.
VLM_BOTH_BACKENDS(GuiTechDocs, RegisterWindowMainRoad, DbKind kind) {
    DocsDb db(kind);
    DocumentWindows::install();
    ASSERT_TRUE(ShellLinks::GetWindowFactory(RegisterWindowKind::TechDoc));
    ASSERT_TRUE(ParcelDocuments::TechDocCard.connected());
    ScriptedModalRunner runner;
    {
        runner.expect("NewTechDoc", [](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u("Создание технической документации"));
            child<QPushButton>(d, "SpeedButton2")->click();
            return d->result();
        });
        std::unique_ptr<QWidget> empty(ShellLinks::GetWindowFactory(RegisterWindowKind::TechDoc)());
        empty->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(runner.pending(), 0);
    }
    const int a = db.doc("Проект А", "101", "3510100000", "3510106000000001", QDate(2020, 1, 1));
    const int b = db.doc("Проект Б", "202", "3510100000", "3510106000000002", QDate(2020, 2, 1));
    db.link(a, 10, 1, "Іваненко");
    db.link(b, 11, 2, "Петренко");
    db.link(b, 12, 3, "Петренко");
    std::unique_ptr<QWidget> w(ShellLinks::GetWindowFactory(RegisterWindowKind::TechDoc)());
    auto* docs = static_cast<TTechDoc*>(w.get());
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(db.current(), u("Проект А"));
    EXPECT_TRUE(child<QToolButton>(w.get(), "sbSortDate")->isChecked());
    EXPECT_EQ(docs->DBGridBarcode->model()->headerData(0, Qt::Horizontal).toString(), u("Кадастровый номер"));

    AskLineStub ask;
    ask.answer = u("Петр");
    typeInto(docs->DBGridBarcode, u("П"));
    EXPECT_EQ(ask.caption, u("Найти заказчика"));
    EXPECT_EQ(ask.proposed, u("П"));
    EXPECT_EQ(db.current(), u("Проект Б"));

    child<QToolButton>(w.get(), "sbSortName")->click();
    EXPECT_EQ(db.current(), u("Проект Б"));

    ScriptedPrompt prompt;
    ask.answer = u("Сидоренко");
    prompt.expect(u("Заказчик Сидоренко не найден в базе !"));
    typeInto(docs->DBGridBarcode, u("С"));
    EXPECT_EQ(db.current(), u("Проект Б"));
    ask.answer = QStringLiteral("101");
    typeInto(docs->DBGridBarcode, QStringLiteral("1"));
    EXPECT_EQ(ask.caption, u("Найти номер/штрих-код"));
    EXPECT_EQ(db.current(), u("Проект А"));

    runner.expect("NewTechDoc", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Изменение технической документации"));
        child<QPushButton>(d, "SpeedButton2")->click();
        return d->result();
    });
    emit docs->DBGridBarcode->doubleClicked(docs->DBGridBarcode->model()->index(0, 0));
    EXPECT_EQ(runner.pending(), 0);

    prompt.expect(u("Вы уверены, что хотите удалить техническую документацию Проект А ?"), MbOk);
    docs->ToolButton1->trigger();
    EXPECT_EQ(db.count("TechDoc"), 1);
    EXPECT_EQ(db.count("TechDocLnk"), 2);
    EXPECT_EQ(prompt.pending(), 0);
}
