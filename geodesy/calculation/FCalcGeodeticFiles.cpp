// The file commands of the calculation window: the exchange, point and
// measurement files written and read, the Invent-Grad and total-station
// files read, the coordinates handed to the import window and a parcel
// point taken as a fixed point or station.
#include "common/GreedGauges.h"
#include "common/LaterLink.h"
#include "data/Data3.h"
#include "geodesy/calculation/FCalcGeodetic.h"
#include "geodesy/files/EquFile.h"
#include "geodesy/files/GeoFileCommands.h"
#include "geodesy/files/InventGradSurvey.h"
#include "geodesy/files/PrismFiles.h"
#include "geodesy/files/TotalStation.h"
#include "geodesy/points/LstPoint.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "shell/FileDialogUi.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace {
// The chosen path, or empty when the user cancelled.
QString chooseToWrite(const QString& ext, const QString& filter, const QString& proposed) {
    // The dialog is shared by the three exports and keeps its file name between them. A null
    // proposal leaves that name alone, while a proposal that is empty but not null would clear it.
    TFileDialog& dialog = TCalcGeodetic::SaveDialog1();
    dialog.DefaultExt = ext;
    dialog.Filter = filter;
    if (!proposed.isNull())
        dialog.FileName = proposed;
    // Cancelling gives a null string, which the callers catch with isEmpty.
    return dialog.Execute() ? dialog.FileName : QString();
}

// The chosen file when it exists, otherwise empty.
QString chooseToRead(const QString& ext, const QString& filter) {
    // The file name is not reset, so the dialog still holds the previous choice when it opens
    // again.
    TFileDialog& dialog = TCalcGeodetic::OpenDialog1();
    dialog.DefaultExt = ext;
    dialog.Filter = filter;
    // Accepting the dialog is not enough: the path must name an existing regular file, so the
    // callers' ReadWhole is not started for a folder or a mistyped name.
    if (!dialog.Execute() || !QFileInfo(dialog.FileName).isFile())
        return QString();
    return dialog.FileName;
}
} // namespace

// Created at the first call and kept until the program ends, so its settings outlive a single
// calculation window.
TFileDialog& TCalcGeodetic::OpenDialog1() {
    static TFileDialog dialog(TFileDialog::Mode::Open, QStringLiteral("CalcGeodeticOpenDialog1"));
    return dialog;
}

// A separate object from the open dialog, so a path chosen for reading is not proposed for
// writing.
TFileDialog& TCalcGeodetic::SaveDialog1() {
    static TFileDialog dialog(TFileDialog::Mode::Save, QStringLiteral("CalcGeodeticSaveDialog1"));
    return dialog;
}

// MainMenu1 must exist before this runs. The actions are kept in members as well as in the menus,
// since N6 is adjusted after its creation and other code can trigger the commands by member.
void TCalcGeodetic::buildFileMenus() {
    // The name is read as Latin-1 and the caption as UTF-8, so only captions may hold Cyrillic
    // text. The command is moved into the connection, which then owns it.
    auto item = [](QMenu* m, const char* name, const char* text, std::function<void()> command) {
        QAction* a = m->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, a,
                         [command = std::move(command)] { CommandGuard::run(command); });
        return a;
    };
    QMenu* exportMenu = MainMenu1->addMenu(QStringLiteral("Экспорт"));
    QMenu* text = exportMenu->addMenu(QStringLiteral("в текстовый файл"));
    N23 = item(text, "N23", "координат", [this] { N23Click(); });
    N24 = item(text, "N24", "измерений", [this] { N24Click(); });
    N25 = item(text, "N25", "обменного файла", [this] { N25Click(); });
    N6 = item(exportMenu, "N6", "координат в окно импорта", [this] { N6Click(); });
    LaterLinkBase::markItem(N6, {&GeoFileCommands::AddImportLines});
    // The enabled state is taken once, while the menu is being built; N6Click asks again at the
    // moment of the click.
    N6->setEnabled(GeoFileCommands::AddImportLines.connected());
    QMenu* importMenu = MainMenu1->addMenu(QStringLiteral("Импорт"));
    importMenu->setObjectName(QStringLiteral("ImportMenu"));
    N26 = item(importMenu, "N26", "измерений", [this] { N26Click(); });
    N27 = item(importMenu, "N27", "обменного файла", [this] { N27Click(); });
    N28 = item(importMenu, "N28", "исходных пунктов из участка", [this] { N28Click(); });
    N42 = item(importMenu, "N42", "данных из Инвент-Град", [this] { N42Click(); });
    N3 = item(importMenu, "N3", "теодолитного хода", [this] { N3Click(); });
}

// The common end of the file imports. Callers parse before they call, so a parser that throws
// leaves both the data and the window as they were.
void TCalcGeodetic::importParsed(const GeoFileRows::Parsed& parsed) {
    // The refresh sits in a destructor so that it also runs when Import throws partway, and the
    // window then shows whatever rows were stored. Settings are applied before the tabs are
    // rebuilt.
    struct Shown {
        TCalcGeodetic* w;
        ~Shown() {
            w->ApplyProjectSettings();
            w->ShowTabs();
        }
    } shown{this};
    GeoFileCommands::Import(Dm, Calc, parsed, &GreedGauges::instance());
}

void TCalcGeodetic::N25Click() {
    // The result is not looked at, so a refusal can stop the command only by throwing. It stands
    // before the dialog, so a user without the right is not asked for a file first.
    GeoFileCommands::RequireExportRight();
    // Proposes the project's name as the file name. Without a record there is no name to read, and
    // the null string leaves the dialog's last name in place.
    const QString name =
        Dm.TGeodetic->isEmpty() ? QString() : Dm.TGeodetic->fieldByName(QStringLiteral("Name")).AsString();
    const QString path =
        chooseToWrite(QStringLiteral("equ"), QStringLiteral("Обменный файл (*.equ)|*.equ"), name);
    if (!path.isEmpty())
        GeoFileCommands::WriteEqu(Dm, path, &GreedGauges::instance());
}

void TCalcGeodetic::N23Click() {
    GeoFileCommands::RequireExportRight();
    // Proposes no name of its own: the null string keeps whatever the save dialog held. The
    // measurement export below does the same.
    const QString path =
        chooseToWrite(QStringLiteral("pts"), QStringLiteral("WinPrism (*.pts)|*.pts"), QString());
    if (!path.isEmpty())
        GeoFileCommands::WritePts(Dm, path, &GreedGauges::instance());
}

void TCalcGeodetic::N24Click() {
    GeoFileCommands::RequireExportRight();
    const QString path =
        chooseToWrite(QStringLiteral("ics"), QStringLiteral("PowerSet (*.ics)|*.ics"), QString());
    if (!path.isEmpty())
        GeoFileCommands::WriteIcs(Dm, path, &GreedGauges::instance());
}

void TCalcGeodetic::N6Click() {
    // The link to the import window can be absent. Testing it first also avoids gathering the
    // coordinate lines for nobody.
    if (!GeoFileCommands::AddImportLines.connected())
        return;
    GeoFileCommands::AddImportLines(GeoFileCommands::ImportWindowLines(Dm));
}

void TCalcGeodetic::N27Click() {
    GeoFileCommands::RequireImportRight();
    const QString path = chooseToRead(QStringLiteral("equ"), QStringLiteral("Обменный файл (*.equ)|*.equ"));
    // The whole file is read, then parsed, and only the finished result goes to importParsed. The
    // parser also gets the path, in addition to the bytes.
    if (!path.isEmpty())
        importParsed(EquFile::Parse(GeoFileCommands::ReadWhole(path), path));
}

void TCalcGeodetic::N26Click() {
    GeoFileCommands::RequireImportRight();
    const QString path = chooseToRead(QStringLiteral("ics"), QStringLiteral("PowerSet (*.ics)|*.ics"));
    // The parser also needs the current picket group, which is read from Dm before the import
    // changes anything.
    if (!path.isEmpty())
        importParsed(PrismFiles::ParseIcs(GeoFileCommands::ReadWhole(path), path,
                                          GeoFileCommands::CurrentPicketGroup(Dm)));
}

void TCalcGeodetic::N42Click() {
    GeoFileCommands::RequireImportRight();
    const QString path = chooseToRead(
        QStringLiteral("r02"),
        QStringLiteral(
            "Данные программы Инвент-Град(*.r02;*.r03;*.r07;*.u02;*.u03;*.u05)|*.r02;*.r03;*.r07;*.u02;"
            "*.u03;*.u05|Исходные пункты (*.r02)|*.r02|Описание ходов (*.r03)|*.r03|Уравнивание сетей "
            "(*.r07)|*.r07|Исходные пункты отметок (*.u02)|*.u02|Описание нивелирных ходов "
            "(*.u03)|*.u03|Уравнивание нивелирных сетей (*.u05)|*.u05|"));
    if (path.isEmpty())
        return;
    // The kind comes from the path, not from the filter line picked in the dialog. A file of no
    // known kind ends the command quietly, before it is read.
    const InventGradSurvey::Kind kind = InventGradSurvey::KindOfFile(path);
    if (kind == InventGradSurvey::Kind::None)
        return;
    importParsed(InventGradSurvey::Parse(GeoFileCommands::ReadWhole(path), kind));
}

void TCalcGeodetic::N3Click() {
    GeoFileCommands::RequireImportRight();
    const QString path = chooseToRead(
        QStringLiteral("txt"),
        QStringLiteral("Теодолитный ход (*.txt,*.dat)|*.txt;*.dat|Теодолитный ход Topcon GTS-6 "
                       "(*.txt)|*.txt|Теодолитный ход 3Та5р (*.txt)|*.txt|Теодолитный ход Trimble "
                       "3305 (*.dat)|*.dat"));
    if (path.isEmpty())
        return;
    // Read before the format is known, because FormatOfFile looks at the content as well as the
    // path. The same bytes then go to the parser, so the file is read once.
    const QByteArray bytes = GeoFileCommands::ReadWhole(path);
    const TotalStation::Format format = TotalStation::FormatOfFile(path, bytes);
    if (format == TotalStation::Format::None)
        return;
    // The start values come from the current project data in Dm, so the result can depend on where
    // the user stands when importing.
    importParsed(TotalStation::Parse(bytes, format, path, GeoFileCommands::TotalStationStart(Dm)));
}

void TCalcGeodetic::N28Click() {
    // The grid the navigator serves decides what the point becomes.
    const Dataset* bound = boundDataset();
    // With TGeoStation bound the point becomes a fixed point, with TGeoProj a traverse station.
    // Other datasets give -1, and the command ends before the picker opens.
    const int page = bound == Dm.TGeoStation ? CalcGeodeticData::PageFixed
                     : bound == Dm.TGeoProj  ? CalcGeodeticData::PageTraverses
                                             : -1;
    if (page < 0)
        return;
    // Passes false where the vertex imports pass true, and takes one point instead of a list.
    const TListPoint* picker = ListPointWindow::Pick(QStringLiteral("Select"), false);
    if (!picker)
        return;
    // A reference into the picker, not a copy, so the picker has to stay alive until
    // AddParcelPoint has returned.
    const ListPointData& p = picker->logic;
    GeoFileCommands::AddParcelPoint(Dm, page, p.Name, p.Number, p.X, p.Y, p.Z);
}
