// A new office's first hour through the windows of the whole program: the
// first start on an empty database, a person, a parcel with a typed address
// and five corners typed without the closing point, a holder chosen in the
// holder card's subject picker, the recalculation, a coordinate sheet
// exported to PDF from its preview, the parcel carried by IN4 to a second
// new database, the parcel in the drawing editor, a state act and a
// registration card under the proposed numbers, a scanned plan with its
// world file on the map, and a note kept by the question asked at exit.
#include "app/Program.h"
#include "app/tests/EditorFromRegister.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "directories/FDirectory.h"
#include "drawing/FDrawVlm.h"
#include "drawing/LabelIndex.h"
#include "exchange/in4/FExportToIn4.h"
#include "exchange/in4/FImportIn4.h"
#include "map/document/MapDocument.h"
#include "map/plotvue/FPlotvue.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/sql/DbConnection.h"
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
#include <QDataStream>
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

#include <algorithm>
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
    QSqlQuery q(DbConnection::current().database());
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

void activate(QWidget* w) {
    w->activateWindow();
    QApplication::processEvents();
}

// Pixels of the image that are neither white nor transparent, in a square
// of 2r + 1 about p.
int inkedAround(const QImage& image, QPoint p, int r) {
    int n = 0;
    const QRect area = QRect(p - QPoint(r, r), p + QPoint(r, r)).intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += qAlpha(c) != 0 && (c & 0xFFFFFF) != 0xFFFFFF;
        }
    return n;
}

// The drawing editor on the parcel: the corners typed without the closing
// point are drawn as a closed ring, the closing side with its length and
// point 1 numbered where the ring closes. A dialog opened from the editor
// gives the focus back to it when it closes, though the frame took it.
void parcelInTheEditor(ScriptedModalRunner& modal) {
    TDrawVlm* editor = EditorFromRegister();
    ASSERT_NE(editor, nullptr);
    QStringList lengths, numbers;
    for (const TLabelRecord& l : editor->Composer.Labels) {
        if (l.Kind == LabelKind::SegmentLength)
            lengths << l.Text;
        else if (l.Kind == LabelKind::PointNumber)
            numbers << l.Text;
    }
    EXPECT_EQ(lengths, (QStringList{"19,46", "33,66", "33,66", "19,46", "25,00"}))
        << lengths.join('|').toStdString();
    EXPECT_EQ(numbers, (QStringList{"2", "3", "4", "5", "1"})) << numbers.join('|').toStdString();
    // The closing side runs east from corner 5 back to corner 1.
    const PlotCorner first = FiveCornerPlot(false).front();
    const QImage picture = editor->Grab(QStringLiteral("VlmImage"));
    for (const double part : {0.25, 0.75})
        EXPECT_GT(inkedAround(picture, editor->Doc.WorldToScreen(first.Y + 25 * part, first.X), 2), 0)
            << "the closing side at " << part;

    activate(editor);
    ASSERT_EQ(QApplication::activeWindow(), editor);
    modal.expect("ExportImageDialog", [](QDialog* d) {
        d->show();
        activate(d);
        // As the dialog goes, the window manager hands the focus to the frame.
        d->hide();
        activate(Start);
        EXPECT_EQ(QApplication::activeWindow(), Start);
        return int(QDialog::Rejected);
    });
    editor->findChild<QAction*>(QStringLiteral("NExportImage"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), editor) << "the editor is active again";
    editor->close();
    QApplication::processEvents();
}

// A state act and a registration card from the parcel's pop-ups, each under
// the number the program proposes on an empty register; the card's number
// typed as it was proposed. Both are stored with their links to the parcel
// and show their numbers as typed.
void actAndCard(const Session& s, ScriptedModalRunner& modal) {
    const int parcel = value("Select ID_Object From Object").toInt();
    const struct {
        const char *item, *card, *edit, *table, *column, *link;
        bool typed;
    } documents[] = {
        {"nGosaktAppend", "NewGosakt", "BLANK_NUM", "GosAkt", "Blank_Num", "GosaktLnk", false},
        {"nRegCardAppend", "NewRegCard", "DBEdit1", "RegCard", "C_Number", "RegCardLnk", true},
    };
    const QString number = QStringLiteral("00000001");
    for (const auto& d : documents) {
        SCOPED_TRACE(d.table);
        modal.expect("NewForAll", [&](QDialog* p) {
            auto* prompt = static_cast<TNewForAll*>(p);
            EXPECT_EQ(prompt->Edit->text(), number) << "the proposal";
            if (d.typed)
                retype(prompt->Edit, number);
            prompt->Hint = QStringLiteral("Ok");
            return int(QDialog::Accepted);
        });
        modal.expect(d.card, [&](QDialog* card) {
            EXPECT_EQ(child<QLineEdit>(card, d.edit)->text(), number);
            child<QPushButton>(card, "SpeedButton1")->click();
            return card->result();
        });
        s.item(d.item)->trigger();
        EXPECT_EQ(row(QStringLiteral("Select %1 From %2").arg(d.column, d.table)), QVariantList{number});
        EXPECT_EQ(
            value(QStringLiteral("Select Count(*) From %1 Where ID_Object = %2").arg(d.link).arg(parcel))
                .toInt(),
            1);
    }
}

// A scanned plan as an uncompressed 8-bit grey TIFF of w x h pixels.
QByteArray greyTiff(int w, int h) {
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const struct {
        quint16 tag, type;
        quint32 value;
    } tags[] = {{256, 3, quint32(w)}, {257, 3, quint32(h)}, {258, 3, 8},
                {259, 3, 1},          {262, 3, 1},          {273, 4, 0},
                {277, 3, 1},          {278, 3, quint32(h)}, {279, 4, quint32(w * h)}};
    const quint32 pixels = 8 + 2 + std::size(tags) * 12 + 4;
    out.writeRawData("II", 2);
    out << quint16(42) << quint32(8) << quint16(std::size(tags));
    for (const auto& t : tags) {
        out << t.tag << t.type << quint32(1);
        const quint32 v = t.tag == 273 ? pixels : t.value;
        if (t.type == 3)
            out << quint16(v) << quint16(0);
        else
            out << v;
    }
    out << quint32(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out << quint8((x + y) % 2 ? 60 : 180);
    return b;
}

// The map window: the register's parcels as the first layer fill the first
// view; a plan scanned with its ".tfw" into a new picture layer lies where
// the world file puts it.
void parcelsAndPlanOnTheMap(ScriptedModalRunner& modal, const QString& folder) {
    Start->wMapClick();
    auto* map = dynamic_cast<TPlotvue*>(Start->RegisterWindow(RegisterWindowKind::Plotvue));
    ASSERT_NE(map, nullptr);
    MapDocument& doc = map->Doc();
    auto box = [](const MapTypes::TMapLayer& l) {
        return MapTypes::TMapBox{l.MtMin.X, l.MtMin.Y, l.MtMax.X, l.MtMax.Y};
    };

    // The view holds the parcels and is less than twice their size in its
    // tighter direction.
    map->N66->trigger();
    ASSERT_EQ(doc.View.Project.Layers.size(), 1);
    const MapTypes::TMapBox parcels = box(doc.View.Project.Layers[0]);
    ASSERT_LT(parcels.MinX, parcels.MaxX);
    const MapTypes::TMapBox v = doc.ViewWindow();
    EXPECT_LE(v.MinX, parcels.MinX);
    EXPECT_LE(v.MinY, parcels.MinY);
    EXPECT_GE(v.MaxX, parcels.MaxX);
    EXPECT_GE(v.MaxY, parcels.MaxY);
    EXPECT_GT(std::max((parcels.MaxX - parcels.MinX) / (v.MaxX - v.MinX),
                       (parcels.MaxY - parcels.MinY) / (v.MaxY - v.MinY)),
              0.5)
        << "view " << v.MinX << " " << v.MinY << " " << v.MaxX << " " << v.MaxY;

    // 50 x 60 pixels of 1 m over the parcel: E 1299990..1300040, N 5399990..5400050.
    const MapTypes::TMapBox plan{1299990, 5399990, 1300040, 5400050};
    {
        QFile tif(QDir(folder).filePath(QStringLiteral("plan.tif")));
        ASSERT_TRUE(tif.open(QIODevice::WriteOnly));
        tif.write(greyTiff(50, 60));
        QFile world(QDir(folder).filePath(QStringLiteral("plan.tfw")));
        ASSERT_TRUE(world.open(QIODevice::WriteOnly));
        // The centre of the upper-left pixel.
        world.write("1\r\n0\r\n0\r\n-1\r\n1299990.5\r\n5400049.5\r\n");
    }
    modal.expect("NewLayerDialog", [folder](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(QDir(folder).filePath(QStringLiteral("plans.shp")));
        return int(QDialog::Accepted);
    });
    map->N23->trigger();
    ASSERT_EQ(doc.View.Project.Layers.size(), 2);
    modal.expect("OpenImageFile", [folder](QDialog* d) {
        static_cast<QFileDialog*>(d)->selectFile(QDir(folder).filePath(QStringLiteral("plan.tfw")));
        return int(QDialog::Accepted);
    });
    map->tbOpenImage->trigger();
    const MapTypes::TMapLayer& pictures = doc.View.Project.Layers[1];
    EXPECT_EQ(pictures.ObjType, 6);
    ASSERT_EQ(pictures.Objects.size(), 1);
    MapTypes::TShpObject shape;
    doc.ReadObjectGeometry(1, 0, shape);
    EXPECT_EQ((MapTypes::TMapBox{shape.MinX, shape.MinY, shape.MaxX, shape.MaxY}), plan);
}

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
            retype(child<QLineEdit>(d, "Number"), QString::number(int(c.Number)));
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

    parcelInTheEditor(modal);
    actAndCard(s, modal);
    parcelsAndPlanOnTheMap(modal, QFileInfo(pdf).absolutePath());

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
