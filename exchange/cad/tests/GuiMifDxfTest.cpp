// The MapInfo and AutoCAD commands on the user's main road: the file, the
// questions or the options window, the marked parcels written; a written
// file read back into a new parcel.
#include "TestFiles.h"
#include "data/tests/ModulesFixture.h"
#include "exchange/cad/Dxf.h"
#include "exchange/cad/FSdxf.h"
#include "exchange/cad/MifDxfUi.h"
#include "platform/dataset/Dataset.h"
#include "platform/system/IniFile.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/Settings.h"
#include "testsupport/CommandWalk.h"
#include "testsupport/RegisterBuilder.h"
#include "testsupport/ScriptedModalRunner.h"
#include "testsupport/ScriptedPrompt.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {
// The literals hold Cyrillic text, so they are decoded as UTF-8; a Latin-1 conversion would garble
// captions, addresses and file names.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct Register {
    Modules m{DbKind::SQLite};
    ScriptedModalRunner modal;
    ScriptedPrompt prompt;
    QTemporaryDir dir;
    Register() {
        const RegisterBuilder build(m.conn());
        int n = 0;
        for (const char* address : {"вул. Садова, 1", "вул. Садова, 2"}) {
            // Braced initializers run in order, so n is already raised by IKN when Ok reads it.
            // Parcel 1 gets the mark "ю" and parcel 2 gets a null, which is what lets the tests
            // tell a marked parcel from an unmarked one.
            const int id = build.parcel({.IKN = QString::number(++n),
                                         .Address = u(address),
                                         .ID_State = 0,
                                         .ID_Type = 0,
                                         .Area = 100,
                                         .Area_Type = 0,
                                         .Ok = n == 1 ? u("ю") : QVariant()});
            // The ring starts at (100, 100) for the first parcel and (200, 200) for the second, so
            // the two never touch. A side of 10 agrees with the stated area of 100.
            build.points(VertexTable::Parcel(), build.contour({.ID_Object = id}),
                         SquareRing(n * 100, n * 100, 10));
        }
        m.startWorking();
        DM1->SeeAllParcels = true;
        // The dataset is closed before its SQL changes and reopened with a fixed order, so it
        // holds both parcels, the marked one first.
        Dataset* q = DM1->QbObject;
        q->close();
        q->setSql(u("Select * From Object Order By ID_Object"));
        q->open();
    }
    // Queues the answer to the next save dialog; call it before the command that opens the dialog.
    // The handler runs later, inside that command, so the int behind help must still be alive
    // then.
    void save(const QString& path, int* help = nullptr) {
        modal.expect(u("SaveDialog1"), [path, help](QDialog* d) {
            // The help context is read while the dialog is up, because it can be back at 0 once
            // the command returns.
            if (help)
                *help = TStart::SaveDialog1().HelpContext;
            static_cast<QFileDialog*>(d)->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    // The counterpart of save for the import commands, with the same rule about order and the
    // lifetime of help.
    void open(const QString& path, int* help = nullptr) {
        modal.expect(u("OpenDialog1"), [path, help](QDialog* d) {
            if (help)
                *help = TStart::OpenDialog1().HelpContext;
            static_cast<QFileDialog*>(d)->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
};
} // namespace

namespace {
// The DXF settings' items that rightly change nothing visible when pressed,
// with the reason.
QHash<QString, const char*> setupDxfQuiet() {
    // These two radio buttons are already checked when the window opens, and clicking a checked
    // radio button leaves it as it is. A change of the default options has to be followed here.
    return CommandWalk::Reasons({{"the option chosen at first", {"FlagNumbersOut", "FlagLengthPar"}}});
}
} // namespace

TEST(GuiSetupDxf, OptionsThenExportThenImport) {
    Register r;
    const QString path = r.dir.filePath(u("План.dxf"));
    // Closed by its window button: no export.
    r.save(path);
    // A box is ticked before closing so that the next opening can show that the change was
    // dropped.
    r.modal.expect(u("SetupDXF"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u("Параметры экспорта участков в формат Dxf"));
        d->findChild<QCheckBox*>(u("FlagLabel"))->setChecked(true);
        d->close();
        return d->result();
    });
    MifDxfUi::DxfAutoCAD1Click();
    // Hint tells how the window was left: "Ok" after the export button, empty otherwise. It is
    // read after the command returns, so the window object must outlive the command.
    EXPECT_TRUE(SetupDXF->Hint.isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    // The options chosen are saved under their captions and come back next time.
    int help = -1;
    r.save(path, &help);
    r.modal.expect(u("SetupDXF"), [](QDialog* d) {
        EXPECT_FALSE(d->findChild<QCheckBox*>(u("FlagLabel"))->isChecked()); // read again
        EXPECT_EQ(d->findChild<QLineEdit*>(u("EditScale"))->text(), u("10000"));
        EXPECT_TRUE(d->findChild<QRadioButton*>(u("FlagLengthPar"))->isChecked());
        d->findChild<QCheckBox*>(u("FlagLabel"))->setChecked(true);
        d->findChild<QCheckBox*>(u("FlagPoints"))->setChecked(true);
        d->findChild<QCheckBox*>(u("FlagScale"))->setChecked(true);
        d->findChild<QLineEdit*>(u("EditScale"))->setText(u("2000"));
        d->findChild<QRadioButton*>(u("FlagNumbersIn"))->setChecked(true);
        // The real button is clicked and its own result passed on, so the window's handler decides
        // the outcome, not the test.
        d->findChild<QPushButton*>(u("SpeedButton1"))->click();
        return d->result();
    });
    MifDxfUi::DxfAutoCAD1Click();
    EXPECT_EQ(help, 20);
    // The context 20 seen during the dialog does not stay on the shared dialog afterwards.
    EXPECT_EQ(TStart::SaveDialog1().HelpContext, 0);
    EXPECT_EQ(SetupDXF->Hint, u("Ok"));
    const QByteArray dxf = readAll(path);
    EXPECT_EQ(dxf.count("POLYLINE"), 1); // the marked parcel only
    // One circle for each corner of the square, present because FlagPoints was ticked.
    EXPECT_EQ(dxf.count("CIRCLE"), 4);
    // The match spans two entities: group 40 with the value 8, then group 0 opening a CIRCLE. From
    // 2 / G = 8 it follows that G is 0.25 at this scale.
    EXPECT_TRUE(dxf.contains("   40\r\n8\r\n   0\r\nCIRCLE")); // 2 / G at 1:2000
    const QString section = u("Параметры экспорта участков в формат Dxf");
    // Each default passed here is the opposite of the expected value, so a key that was never
    // written fails the check.
    EXPECT_TRUE(Settings::File().ReadBool(section, u("Узловые точки"), false));
    EXPECT_TRUE(Settings::File().ReadBool(section, u("внутри"), false));
    EXPECT_FALSE(Settings::File().ReadBool(section, u("снаружи"), true));
    EXPECT_EQ(Settings::File().ReadString(section, u("Значение масштаба"), QString()), u("2000"));

    // "Отменить" undoes what was changed in the window.
    r.save(path);
    r.modal.expect(u("SetupDXF"), [](QDialog* d) {
        EXPECT_TRUE(d->findChild<QCheckBox*>(u("FlagPoints"))->isChecked());
        d->findChild<QCheckBox*>(u("FlagPoints"))->setChecked(false);
        // The box is checked again inside the handler, since the button must restore it in the
        // window itself.
        d->findChild<QPushButton*>(u("SpeedButton2"))->click();
        EXPECT_TRUE(d->findChild<QCheckBox*>(u("FlagPoints"))->isChecked());
        return d->result();
    });
    MifDxfUi::DxfAutoCAD1Click();
    EXPECT_TRUE(SetupDXF->Hint.isEmpty());

    // The file read back: a new parcel (its circles are no lines).
    const int before = r.m.value(u("Select Count(*) From Object")).toInt();
    // The cancelled run wrote nothing, so this reads the file left by the second run.
    r.open(path, &help);
    MifDxfUi::AutoCADDxf1Click();
    EXPECT_EQ(help, 19);
    EXPECT_EQ(r.m.value(u("Select Count(*) From Object")).toInt(), before + 1);
    // The import leaves the dataset on the new parcel and puts the file's path in its address.
    EXPECT_EQ(DM1->QbObject->fieldByName(u("Address")).AsString(), path);
    EXPECT_TRUE(r.modal.unexpected().isEmpty());
    EXPECT_EQ(r.prompt.pending(), 0);
    // Deleted last, because Hint is read from the window after each export.
    delete SetupDXF;
}

TEST(GuiMifMid, QuestionsThenFilesThenImport) {
    Register r;
    const QString path = r.dir.filePath(u("Ділянки.MIF"));
    int help = -1;
    r.save(path, &help);
    // Two questions take the place of an options window here: coordinates are accepted, the plan
    // and soil data declined.
    r.prompt.expect(u("Выполнять экспорт координат земельных участков ?"), MbYes);
    r.prompt.expect(u("Выполнять экспорт плана и/или почвенной характеристики земельных участков ?"), MbNo);
    MifDxfUi::MifMidMapinfo1Click();
    EXPECT_EQ(help, 20);
    EXPECT_EQ(readAll(path).count("Region  1"), 1);
    // The MID file lands beside the MIF under the same base name. Its text is Windows-1251, so the
    // address "вул. Садова, 1" is compared as raw bytes, followed by the area 100.
    EXPECT_EQ(readAll(r.dir.filePath(u("Ділянки.MID"))),
              QByteArray("1,\"\",\"\xe2\xf3\xeb. \xd1\xe0\xe4\xee\xe2\xe0, 1\",\"\",100\r\n"));

    const int before = r.m.value(u("Select Count(*) From Object")).toInt();
    r.open(path, &help);
    MifDxfUi::MapinfoMifMid1Click();
    EXPECT_EQ(help, 19);
    EXPECT_EQ(r.m.value(u("Select Count(*) From Object")).toInt(), before + 1);
    // Counts the points of the parcel the dataset now stands on. A square gives five: four corners
    // and the first one again to close the ring.
    EXPECT_EQ(r.m.value(u("Select Count(*) From Point P Join Polygon G On G.ID_Polygon = P.ID_Polygon "
                          "Where G.ID_Object = ?"),
                        {DM1->QbObject->fieldByName(u("ID_Object")).AsInteger()})
                  .toInt(),
              5);
    EXPECT_TRUE(r.modal.unexpected().isEmpty());
    EXPECT_EQ(r.prompt.pending(), 0);
}

// Every enabled button of the DXF options window pressed, then its "Экспорт":
// none throws or shows an error box, and the file written reads back.
TEST(GuiCommandLinksSetupDxf, PressingWalkThenExport) {
    Register r;
    const QString path = r.dir.filePath(u("walk.dxf"));
    // Filled by the handler through references and checked after the command, so both must be
    // declared before it runs.
    CommandWalk::PressResult p;
    r.save(path);
    QStringList wrong;
    r.modal.expect(u("SetupDXF"), [&](QDialog* d) {
        // Captions are compared before the walk, while the window is still untouched.
        wrong = CommandWalk::CompareAll(
            d, {{"FlagExp", "Внутрихозяйственный план и почвенная характеристика", ""},
                {"FlagLabel", "Обозначения", ""},
                {"FlagScale", "Масштаб", ""},
                {"FlagArea", "Площадь", ""},
                {"FlagPerimetr", "Периметр", ""},
                {"FlagArrow", "Стрелки", ""},
                {"FlagPoints", "Узловые точки", ""},
                {"FlagNumbers", "Номера точек", ""},
                {"FlagNumbersOut", "снаружи", ""},
                {"FlagNumbersIn", "внутри", ""},
                {"FlagLength", "Расстояния", ""},
                {"FlagLengthPar", "параллельно", ""},
                {"FlagLengthPer", "горизонтально", ""},
                {"SpeedButton1", "Экспорт", ""},
                {"SpeedButton2", "Отменить", ""}});
        d->show();
        p = CommandWalk::Press(d, {});
        // The walk presses the export and cancel buttons too, which can close the window, so it is
        // shown again before the final click.
        d->show();
        d->findChild<QPushButton*>(u("SpeedButton1"))->click();
        return d->result();
    });
    MifDxfUi::DxfAutoCAD1Click();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    EXPECT_TRUE(p.Ok()) << p.Report().toStdString();
    // Lists the items whose press had no visible effect, leaving out those excused in
    // setupDxfQuiet.
    const QString quiet = p.Quiet(setupDxfQuiet());
    EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

    // Guards against a walk that passes because it pressed nothing.
    for (const char* button : {"SpeedButton1", "SpeedButton2", "FlagPoints", "FlagNumbersIn"})
        EXPECT_TRUE(p.Pressed.contains(QLatin1String(button))) << button;
    const QByteArray dxf = readAll(path);
    // The walk toggles many options, so only a readable contour is asked for, not an exact
    // drawing.
    EXPECT_FALSE(Dxf::Read(dxf, path).isEmpty()); // the marked parcel's contour
    EXPECT_TRUE(r.modal.unexpected().isEmpty());
    delete SetupDXF;
}
