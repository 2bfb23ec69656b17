#pragma once
// The rich parcel in a started register and a drawing editor on it, the
// program folder a fresh one (no "reports" folder yet) and the merge base
// linked as the program links it; every report shown is exported to PDF
// through the preview window and its text kept by the template's file name.
#include "drawing/DrawingDocument.h"
#include "drawing/PictureCompose.h"
#include "drawing/PictureLayers.h"
#include "drawing/print/DrawingPrint.h"
#include "platform/dataset/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFunctionLibrary.h"
#include "register/records/EdVector.h"
#include "register/records/RegisterWindowsUi.h"
#include "register/tests/RegisterFixture.h"
#include "shell/MergeBaseLinks.h"
#include "shell/ReportRunner.h"
#include "shell/Settings.h"
#include "shell/StartData.h"
#include "shell/frVlmLib.h"
#include "testsupport/PdfText.h"
#include "testsupport/RichParcel.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/TestDb.h"
#include "testsupport/Typing.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct RichPrint {
    std::shared_ptr<TfrVlmLib> functions = std::make_shared<TfrVlmLib>();
    RegisterDb db;
    RichParcel rich;
    EditorHost host;
    QTemporaryDir program;
    TStartData start;
    std::unique_ptr<DrawingDocument> doc;
    std::unique_ptr<TDrawPrint> print;
    std::unique_ptr<PictureComposer> composer;
    std::unique_ptr<PictureLayers> layers;
    QTemporaryDir out;
    QString file;
    // The last PDF written.
    QString pdf;
    QMap<QString, QString> texts;

    // seedRich false leaves the database without the rich parcel, for a test
    // that makes its own.
    RichPrint(DbKind kind, const QString& pdftotext, bool hectares = false, bool seedRich = true) : db(kind) {
        ReportFunctionLibrary::registerLibrary(functions);
        // The clerk who enters the neighbours may change boundaries (on
        // SQLite the seeded administrator may anything).
        if (db.m.isPg())
            db.m.grant(db.m.login(), 1, Modules::withRegisters({22}));
        if (seedRich)
            rich = RichParcel::Seed(db.m.conn(), hectares);
        db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (1, ?)", {u("права власності")});
        db.m.run("Insert Into TypeLegal (ID_TypeLegal, Name) Values (3, ?)", {u("постійного користування")});
        db.m.run("Update GosAkt Set ID_TypeLegal = 1");
        start.StartPath = program.path();
        start.WorkPath = StartData().WorkPath;
        SetStartData(&start);
        MergeBaseLinks::install();
        ReportRunner().SetShowReport([this, pdftotext](ReportEngine& engine) {
            file = QFileInfo(engine.fileName()).fileName();
            pdf = out.filePath(QStringLiteral("%1.pdf").arg(texts.size()));
            // Lines wrapped on the page are read as one text.
            texts[file] = pdfThroughPreview(engine, pdftotext, pdf)
                              .join(QLatin1Char(' '))
                              .replace(QLatin1Char('|'), QLatin1Char(' '));
        });
    }
    ~RichPrint() {
        ReportRunner().SetShowReport(nullptr);
        MergeBaseLinks::uninstall();
        SetStartData(nullptr);
        ReportFunctionLibrary::unregisterLibrary(functions.get());
    }

    void fieldRow() {
        db.m.run(
            "Insert Into Export (Name, DataBase, FieldName, Size, Flag) Values ('IKN', 'Object', 'IKN', 30, "
            "?)",
            {u("ю")});
    }

    // Each corner's neighbour typed on the register's adjacency card
    // ("Создание нового смежества") and saved, corner after corner: the
    // letters are the ones the card proposes.
    void enterNeighbours() {
        for (Dataset* ds : {db.dm().TbPolygon, db.dm().TbPoint, db.dm().TbVector})
            if (!ds->isActive())
                ds->open();
        ScriptedModalRunner runner;
        ASSERT_TRUE(db.dm().TbPolygon->locate(QStringLiteral("ID_Polygon"), rich.Contour));
        rich.EnterNeighbours([&](int point, const QString& description) {
            ASSERT_TRUE(db.dm().TbPoint->locate(QStringLiteral("ID_Point"), point));
            runner.expect(QStringLiteral("NewVector"), [&](QDialog* d) {
                auto* card = static_cast<TNewVector*>(d);
                typeInto(card->DBComboBoxOpismej->lineEdit(), description);
                d->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
                return d->result();
            });
            EXPECT_EQ(RegisterWindows::exec(QStringLiteral("NewVector"), QStringLiteral("New")),
                      QStringLiteral("Ok"));
        });
        EXPECT_EQ(runner.pending(), 0);
        RegisterWindows::reset();
    }

    // The editor on the parcel with the holder current, the rich parcel's
    // neighbours entered first (a parcel made through the cards brings its
    // own).
    void startEditor(int holder) {
        ASSERT_TRUE(db.startOn(rich.Parcel));
        if (rich.Contour != 0)
            enterNeighbours();
        // The purposes and the kinds of restriction and servitude were
        // written after the classifiers opened.
        for (Dataset* kinds : {db.m.dm2->TbUses, db.m.dm2->TbTypeLimit, db.m.dm2->TbTypeServ})
            kinds->refresh();
        // The field list as the register's lists window leaves it.
        Dataset& fields = *db.m.dm2->TbExport;
        if (fields.isActive())
            fields.refresh();
        else
            fields.open();
        doc = std::make_unique<DrawingDocument>(host);
        doc->Connection = [this]() -> DbConnection& { return db.m.conn(); };
        print = std::make_unique<TDrawPrint>(*doc);
        host.VlmImageWidth = host.OBJImageWidth = 400;
        host.VlmImageHeight = host.OBJImageHeight = 300;
        host.ListLayers[EditorHost::RowParcel].ShownImage = EditorHost::ImageShown;
        composer = std::make_unique<PictureComposer>(*doc);
        layers = std::make_unique<PictureLayers>(*composer);
        doc->FormActivate();
        setHolder(holder);
    }
    void setHolder(int holder) {
        Dataset& users = *db.dm().TbUser;
        users.refresh();
        ASSERT_TRUE(users.locate(QStringLiteral("ID_User"), holder));
        db.dm().QiGosAkt->refresh();
    }

    // The text of the document the item printed (empty when none).
    QString run(const char* item) {
        file.clear();
        pdf.clear();
        print->Run(QString::fromLatin1(item));
        return texts.value(file);
    }
};

inline void expectTexts(const QString& text, const QStringList& shows, const QStringList& hides = {}) {
    for (const QString& s : shows)
        EXPECT_TRUE(text.contains(s)) << "missing: " << s.toStdString() << "\nin: " << text.toStdString();
    for (const QString& s : hides)
        EXPECT_FALSE(text.contains(s)) << "present: " << s.toStdString() << "\nin: " << text.toStdString();
}
