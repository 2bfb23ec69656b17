#include "app/Program.h"
#include "register/records/RegisterWindowsUi.h"

#include "common/FGreed.h"
#include "common/LockWaitUi.h"
#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/Data3.h"
#include "data/Data4.h"
#include "data/FPassword.h"
#include "directories/FDirectory.h"
#include "documents/DocumentWindowsUi.h"
#include "drawing/DrawingLinks.h"
#include "drawing/FDrawVlm.h"
#include "exchange/cad/MifDxfUi.h"
#include "exchange/exports/TextExportsUi.h"
#include "exchange/gis/DmfUi.h"
#include "exchange/gis/FExpToDbf.h"
#include "exchange/gis/FSelExport.h"
#include "exchange/gis/ShapeImportUi.h"
#include "exchange/in4/FExportToIn4.h"
#include "exchange/in4/FImportIn4.h"
#include "exchange/points/FImpPrism.h"
#include "exchange/points/FImportXls.h"
#include "exchange/points/PointConversionsUi.h"
#include "exchange/points/TacheometryUi.h"
#include "exchange/prevversion/PrevVersionImportUi.h"
#include "exchange/surveys/FExpArt.h"
#include "exchange/surveys/FImpMisto.h"
#include "exchange/surveys/InventGradUi.h"
#include "forms/CardKitUi.h"
#include "geodesy/LstProject.h"
#include "geodesy/ProjectCreateUi.h"
#include "geodesy/calculation/FCalcGeodetic.h"
#include "geodesy/construction/ConstructionLinksUi.h"
#include "geodesy/files/GeoFileCommands.h"
#include "geodesy/points/LstPoint.h"
#include "geodesy/scheme/TraverseLabelMove.h"
#include "geodesy/scheme/TraverseSchemeData.h"
#include "geodesy/transform/CoordinateLinksUi.h"
#include "geodesy/traverse/CalcGeodeticData.h"
#include "map/FMapPrint.h"
#include "map/MapWindowsUi.h"
#include "map/plotvue/FPlotvue.h"
#include "map/print/FMapPreView.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ScreenFitUi.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/LockWait.h"
#include "platform/system/Registry.h"
#include "register/CommandMap.h"
#include "register/ExchangeCommands.h"
#include "register/main/FMain.h"
#include "register/records/RecordCommands.h"
#include "shell/FAbout.h"
#include "shell/FSetup.h"
#include "shell/FStart.h"
#include "shell/MergeBaseLinks.h"
#include "shell/Settings.h"
#include "shell/ShellHost.h"
#include "shell/ShellLinks.h"

#include <QApplication>
#include <QLineEdit>

#include <functional>

namespace {
CalcGeodeticData* GeodeticCalc = nullptr;
TraverseSchemeData* GeodeticScheme = nullptr;

// The engine check of the splash: the driver of the configured back end must
// be installed; its client library's version goes to the log.
QString engineVersion() {
    const QString server =
        VlmFunctions::RegReadString(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("Server"), QString());
    return DbConnection::driverVersion(ConnectionTarget::kindOf(server));
}

// The data modules that stand on DM2's connection, in the order they go.
void freeDataModulesAboveDm2() {
    delete DM4;
    TraverseSchemeLink::Set(nullptr);
    delete GeodeticScheme;
    GeodeticScheme = nullptr;
    delete GeodeticCalc;
    GeodeticCalc = nullptr;
    delete DM3;
    delete DM1;
}

void freeSplash() {
    delete About;
    About = nullptr;
}

PlotvueDocumentLink g_mapLink;
// A wait for another workstation's lock, wherever a write meets it, shows on
// the progress window and ends with Esc.
GreedWaitOnScreen* g_lockWait = nullptr;
} // namespace

void FreeProgram() {
    // The kept cards and lists are bound to the data modules' datasets: they
    // go first.
    DocumentWindows::reset();
    MapWindows::reset();
    RegisterWindows::reset();
    DirectoryWindows::reset();
    CommandMap::DrawingEditor = nullptr;
    CommandMap::ListProject = nullptr;
    CommandMap::CalcGeodetic = nullptr;
    DrawingLinks::ListProject = nullptr;
    DrawingLinks::NewProject = nullptr;
    DrawingLinks::CalcGeodeticLeftAngles = nullptr;
    DrawingLinks::MoveTraverseLabel = nullptr;
    CalcGeodeticWindow::Reset();
    TListProject::ProjectChosen() = nullptr;
    GeodesyWindows::reset();
    DrawingLinks::Plotvue = nullptr;
    DrawingLinks::MapPreView = nullptr;
    MapPreViewWindow::Reset();
    MapPrintWindows::Reset();
    DrawingLinks::ParcelCard = nullptr;
    DrawingLinks::ListPoint = nullptr;
    DrawingLinks::ServitutCard = nullptr;
    CoordinateLinks::Reset();
    ConstructionLinks::Reset();
    TImpPrism::PutToRound = nullptr;
    CommandMap::ImportPoints = nullptr;
    DrawingLinks::ImportPoints = nullptr;
    DrawingLinks::AddImportLine = nullptr;
    GeoFileCommands::AddImportLines = nullptr;
    TImpPrism::Reset();
    ListPointWindow::Reset();
    FreeDrawVlm();
    delete ExportToIn4;
    delete SelExport;
    delete ExportToDbf;
    delete ExportArt;
    delete ImportIn4;
    LockWait::setProgramFace(nullptr);
    delete g_lockWait;
    g_lockWait = nullptr;
    delete Greed;
    delete FormSetup;
    freeDataModulesAboveDm2();
    delete DM2;
    delete Start;
    delete PasswordDlg;
    PasswordDlg = nullptr;
    freeSplash();
    ShellLinks::SetWindowFactory(RegisterWindowKind::Main, nullptr);
    ShellLinks::SetWindowFactory(RegisterWindowKind::Plotvue, nullptr);
    MapDocumentLink::Connect(nullptr);
    ShellLinks::services().ReopenRegistryData = nullptr;
    ShellLinks::services().ApplyNumberFormats = nullptr;
    ShellLinks::services().ExportToIn4 = nullptr;
    ShellLinks::services().ImportFromIn4 = nullptr;
    ExchangeCommands::Clear();
    ShellLinks::services().OpenRegistryInquiry = nullptr;
    ShellLinks::services().CloseRegistryInquiry = nullptr;
    MergeBaseLinks::uninstall();
    SetModuleHost(nullptr);
    Settings::Reset();
}

namespace {
// The commands of the register window's "Импорт" and "Экспорт" menus.
void installExchangeCommands() {
    ExchangeCommands::Commands& c = ExchangeCommands::commands();
    c.ImportParcelCoordinatesXls = [] { TImportXls::ImportParcelCoordinates(); };
    // The point-file import window: the register's menu, toolbar and point
    // grids, and the drawing editor.
    c.ImportPointFile = [] { TImpPrism::mImportPointClick(); };
    c.ImportTacheometry = [] { TacheometryUi::IcsDatTxt1Click(); };
    c.ImportDxf = [] { MifDxfUi::AutoCADDxf1Click(); };
    c.ImportMifMid = [] { MifDxfUi::MapinfoMifMid1Click(); };
    c.ImportShape = [] { ShapeImportUi::ArcGISShp1Click(); };
    c.ImportInventGrad = [] { InventGradUi::ImportInventGrad(); };
    c.ImportDmf = [] { DmfUi::DigitalDmf1Click(); };
    c.ImportMisto = [] { TImportMisto::nImportFromMistoClick(); };
    c.ImportPreviousVersion = [] { PrevVersionImportUi::mImportFromVLM5Click(); };
    // The text exports of parcels, holders, coordinate sheets and points.
    c.ExportArcInfo = TextExportsUi::ExportArcInfo;
    c.ExportShape = [] { TSelExport::ArcGISShp2Click(); };
    c.ExportTacheometry = TextExportsUi::ExportTacheometry;
    c.ExportTransformCoordinates = [] { PointConversionsUi::PrismTransform1Click(); };
    c.ExportHoldersDbf = [] { TExportToDbf::DBFc1Click(); };
    c.ExportCadastreText = TextExportsUi::ExportCadastreText;
    c.ExportExpertise = TextExportsUi::ExportExpertise;
    c.ExportCoordinateSheetsText = TextExportsUi::ExportCoordinateSheetsText;
    c.ExportHoldersByParcel = TextExportsUi::ExportHoldersByParcel;
    c.ExportInventGrad = [] { InventGradUi::ExportInventGrad(); };
    c.ExportDxf = [] { MifDxfUi::DxfAutoCAD1Click(); };
    c.ExportArt = [] { TExportArt::Art1Click(); };
    c.ExportMifMid = [] { MifDxfUi::MifMidMapinfo1Click(); };
    c.ExportArcViewStandard = TextExportsUi::ExportArcViewStandard;
    c.ExportArcViewExtended = TextExportsUi::ExportArcViewExtended;
    c.ExportArcViewAgro = TextExportsUi::ExportArcViewAgro;
    c.ExportArcViewPlan = TextExportsUi::ExportArcViewPlan;
    c.ExportArcViewCadastre = TextExportsUi::ExportArcViewCadastre;
}

// The login dialog, the frame's services and the windows of the folders, by
// name.
void installWindows() {
    if (!g_lockWait)
        g_lockWait = new GreedWaitOnScreen;
    LockWait::setProgramFace(g_lockWait);
    InstallLoginDialog();
    ShellHost::install();
    MergeBaseLinks::install();
    DirectoryWindows::install();
    MapWindows::install();
    ShellLinks::SetWindowFactory(RegisterWindowKind::Plotvue, [] {
        auto* w = new TPlotvue;
        w->Doc().Database = DbConnection::main();
        w->PrintLayout = [w] { MapPrintWindows::Show(w->Doc()); };
        w->UpdateConnectedItems();
        w->OpenParcelCard = [](int id) {
            Dataset* parcels = DM1 ? DM1->QbObject : nullptr;
            if (!parcels)
                return false;
            if (!parcels->isActive())
                parcels->open();
            if (!parcels->locate(QStringLiteral("ID_Object"), id))
                return false;
            Records::EditParcel(
                [](const QString& name, const QString& mode) { return RegisterWindows::exec(name, mode); });
            return true;
        };
        return w;
    });
    MapDocumentLink::Connect(&g_mapLink);
    DocumentWindows::install();
}

// The services the register and the frame call: registry data, number
// formats, the In4 and other exchange commands, the point import and the
// registry inquiry.
void installRegisterServices() {
    ShellLinks::services().ReopenRegistryData = [] {
        if (DM2)
            DM2->ReopenRegistryData();
    };
    ShellLinks::services().ApplyNumberFormats = [] {
        if (DM1)
            DM1->ApplyNumberFormats();
    };
    ShellLinks::services().ExportToIn4 = [] { TExportToIn4::mExportToIn4Click(); };
    installExchangeCommands();
    CommandMap::ImportPoints = [] { TImpPrism::mImportPointClick(); };
    DrawingLinks::ImportPoints = [] { TImpPrism::mImportPointClick(); };
    DrawingLinks::AddImportLine = [](const QString& line) { TImpPrism::AddLine(line); };
    GeoFileCommands::AddImportLines = [](const QStringList& lines) {
        for (const QString& line : lines)
            TImpPrism::AddLine(line);
    };
    ShellLinks::services().ImportFromIn4 = [] { TImportIn4::In41Click(); };
    ShellLinks::services().OpenRegistryInquiry = [](const QString& ikn) {
        if (DM4)
            DM4->OpenRegistryInquiry(ikn);
    };
    ShellLinks::services().CloseRegistryInquiry = [] {
        if (DM4)
            DM4->CloseRegistryInquiry();
    };
}

// The drawing editor's cards with the servitude card of the map's windows
// added; the other cards are the editor's own.
class ServitudeCard final : public NewRowCards {
public:
    NewRowCards* Rest = nullptr;
    bool Opens(Card card) const override { return card == TNewServitut || (Rest && Rest->Opens(card)); }
    void Open(Card card, int key, const QString& Hint) override {
        if (card == TNewServitut)
            MapWindows::EditServitude(key, Hint);
        else if (Rest)
            Rest->Open(card, key, Hint);
    }
};

// What the drawing editor and the register reach of the servitude cards, the
// project list and the calculation window.
void installGeodesyLinks() {
    // The servitude under a double-click of the drawing editor, in its card.
    DrawingLinks::ServitutCard = [](const QString& hint) {
        if (!DM1 || !DM1->TbServitut->isActive() || DM1->TbServitut->isEmpty())
            return false;
        const int key = DM1->TbServitut->fieldByName(QStringLiteral("ID_Servitut")).AsInteger();
        return MapWindows::EditServitude(key, hint) == QLatin1String("Ok");
    };
    CommandMap::DrawingEditor = [] {
        // The servitude a paste or a drawn contour stored, or the one under a
        // label, opens in its card.
        TDrawVlm* editor = ShowDrawVlm();
        // One editor window at a time: the cards follow the one shown.
        static ServitudeCard servitudes;
        if (!editor->Host.Cards->Opens(NewRowCards::TNewServitut)) {
            servitudes.Rest = &*editor->Host.Cards;
            editor->Host.Cards.Install(servitudes);
        }
    };
    // The project list: the register opens it as "New", the drawing editor
    // in its own mode; "Ok" when a project was chosen.
    CommandMap::ListProject = [] {
        return GeodesyWindows::exec(QStringLiteral("ListProject"), QStringLiteral("New")) ==
               QLatin1String("Ok");
    };
    DrawingLinks::ListProject = [](const QString& hint) {
        return GeodesyWindows::exec(QStringLiteral("ListProject"), hint) == QLatin1String("Ok");
    };
    // The calculation window, made on first use; a chosen project's name
    // goes into its project field.
    CommandMap::CalcGeodetic = [] {
        if (DM3 && GeodeticCalc && GeodeticScheme)
            CalcGeodeticWindow::Show(*DM3, *GeodeticCalc, *GeodeticScheme);
    };
    // A traverse drawn from the calculation table: the calculation window
    // set to left angles, and a new project for it.
    DrawingLinks::CalcGeodeticLeftAngles = [] {
        if (DM3 && GeodeticCalc && GeodeticScheme)
            CalcGeodeticWindow::Ensure(*DM3, *GeodeticCalc, *GeodeticScheme)->TBRight->trigger();
    };
    DrawingLinks::NewProject = [](const QString& hint) { return ProjectCreate::Run(hint); };
    // A traverse label dragged in the drawing editor moves in the scheme's
    // objects, which the editor draws, and in its row.
    DrawingLinks::MoveTraverseLabel = [](int kind, int key, int object, int entry, double px, double py) {
        if (GeodeticScheme)
            TraverseLabelMove::Apply(DbConnection::current(), GeodeticScheme->SchemeObjects, kind, key,
                                     object, entry, px, py);
    };
    TListProject::ProjectChosen() = [](const QString& name) {
        if (DM3 && GeodeticCalc && GeodeticScheme)
            CalcGeodeticWindow::Ensure(*DM3, *GeodeticCalc, *GeodeticScheme)->Edit1->setText(name);
    };
}

// The point list, the coordinate and construction tools and the point import
// pane, linked to the drawing editor.
void installPointTools() {
    DrawingLinks::ListPoint = [](const QString& hint,
                                 bool marking) -> std::optional<DrawingLinks::PickedPoints> {
        const TListPoint* picker = ListPointWindow::Pick(hint, marking);
        if (!picker)
            return std::nullopt;
        const ListPointData& r = picker->logic;
        DrawingLinks::PickedPoints p;
        p.Point.ID = r.ID_Point;
        p.Point.Name = r.Name;
        p.Point.Number = r.Number;
        p.Point.SortNumber = r.SortNumber;
        p.Point.X = r.X;
        p.Point.Y = r.Y;
        p.Point.H = r.Z;
        p.ID_Polygon = r.ID_Polygon;
        p.Marked = r.Points;
        return p;
    };
    // The coordinate tools recalculate through the drawing editor while it exists.
    CoordinateLinks::Install(
        []() -> CoordinateCommands::EditorRecalc {
            if (!DrawVlm)
                return {};
            return [] {
                if (DrawVlm)
                    DrawVlm->Doc.RecalcParcelMeasures();
            };
        },
        [] {
            if (!DrawVlm)
                return QPair<QString, QString>();
            return qMakePair(DrawVlm->Interaction.Texts.value(QStringLiteral("Edit1")),
                             DrawVlm->Interaction.Texts.value(QStringLiteral("Edit2")));
        },
        []() -> EditorHost* { return DrawVlm ? &DrawVlm->Host : nullptr; });
    // The construction windows fill the editor's calculation table while it
    // exists; the point-to-circle window works on the point import pane.
    ConstructionLinks::Install(
        []() -> ConstructionTable::Link {
            if (!DrawVlm)
                return {};
            return {&DrawVlm->Host,
                    [] {
                        if (DrawVlm)
                            DrawVlm->Calc.ClearTable();
                    },
                    [] {
                        if (DrawVlm)
                            DrawVlm->Calc.RedrawTableOverlay();
                    },
                    [] { return DrawVlm ? DrawVlm->Calc.CurrentRow : 1; },
                    [] {
                        if (DrawVlm)
                            DrawVlm->Doc.RecalcParcelMeasures();
                    }};
        },
        [] {
            TImpPrism* w = TImpPrism::instance();
            w->PaneFromControls();
            const PointPane& pane = w->Pane;
            PointCircle::ImportPane r;
            r.Lines = pane.Lines;
            r.StartLine = pane.StartLine();
            r.OnlyNegative = pane.Offsets == PointPane::Offset::NegativeOnly;
            r.Shift = pane.Offsets == PointPane::Offset::Given;
            if (r.Shift) {
                r.ShiftX = pane.OffsetX();
                r.ShiftY = pane.OffsetY();
            }
            return r;
        },
        [](const QStringList& lines) {
            TImpPrism* w = TImpPrism::instance();
            w->Pane.Lines = lines;
            w->ControlsFromPane();
        });
    TImpPrism::PutToRound = [](const QString& mode) { ConstructionLinks::ShowPutToRound(mode); };
}

// The windows the drawing editor opens: the map, its print preview, the
// parcel card.
void installEditorWindows() {
    DrawingLinks::Plotvue = [] {
        if (Start)
            Start->wMapClick();
    };
    // The map print preview of the editor's composed drawing.
    DrawingLinks::MapPreView = [] {
        if (DrawVlm)
            MapPreViewWindow::Show(DrawVlm->Doc, DrawVlm->Composer);
    };
    DrawingLinks::ParcelCard = [] {
        Records::EditParcel(
            [](const QString& name, const QString& mode) { return RegisterWindows::exec(name, mode); });
    };
}

// Runs one step of the start: an error is shown and the start ends. A wait
// for another workstation stopped by the user says that the start ended.
bool startStep(const std::function<void()>& step) {
    return CommandGuard::run([&] {
        try {
            step();
        } catch (const LockWaitStopped&) {
            throw VlmError(QStringLiteral("Запуск программы прерван во время ожидания: на другой рабочей "
                                          "станции идёт импорт. Запустите программу позже."));
        }
    });
}

// Frees the data modules made so far and closes the connection: a start
// that failed leaves nothing open.
void endStart() {
    freeDataModulesAboveDm2();
    if (DM2)
        DM2->Disconnect();
}

// Whether the start goes on after a step; when it does not, it ends here
// (endStart).
bool goesOn(bool stepDone) {
    if (!stepDone)
        endStart();
    return stepDone;
}

// The data modules and the register's main window; false when the start
// ends before they are whole: the login refused or cancelled, a wait for
// another workstation stopped, a table that cannot be opened. The program
// then ends, as it does when the login is refused; it never goes on with a
// module half made.
bool createDataModules() {
    DM2 = new TDM2;
    if (!goesOn(startStep([] { DM2->Create(); }) && DM2->DatabaseConnected() &&
                DM2->ADOConnectionConnected()))
        return false;
    DM1 = new TDM1;
    if (!goesOn(startStep([] { DM1->Create(); })))
        return false;
    DM3 = new TDM3;
    if (!goesOn(startStep([] { DM3->Create(); })))
        return false;
    // Posts of fixed points, stations, pickets and levelling recompute the project.
    GeodeticCalc = new CalcGeodeticData(*DM3);
    GeodeticCalc->Install();
    // The traverse scheme of the current project, which the parcel picture draws.
    GeodeticScheme = new TraverseSchemeData(*DM3, *GeodeticCalc);
    TraverseSchemeLink::Set(GeodeticScheme);
    DM4 = new TDM4;
    if (!goesOn(startStep([] { DM4->Create(); })))
        return false;
    FormSetup = new TFormSetup(Start);
    RegisterMainWindow();
    return true;
}
} // namespace

int RunProgram(bool runLoop) {
    // Every window opens inside the screen, its title bar and buttons in sight.
    ScreenFit::Install();
    About = new TAbout;
    About->show();
    About->repaint();
    About->Activate(engineVersion);
    if (About->StartFailed()) {
        freeSplash();
        return 0;
    }

    Start = new TStart;
    // "VLM.INI" of the program folder, once, before anything reads a
    // setting: the data modules' number formats, rounding by precision
    // class, the information window of the first show.
    CommandGuard::run([] { Settings::LoadOrSaveSettings(0); });
    installWindows();
    installRegisterServices();
    installGeodesyLinks();
    installPointTools();
    installEditorWindows();
    if (!createDataModules()) {
        freeSplash();
        if (runLoop)
            FreeProgram();
        return 0;
    }
    freeSplash();
    if (!runLoop)
        return 0;
    // The first show opens the land-parcel register and the information
    // window; closing the frame asks, saves the window state and ends the loop.
    Start->showMaximized();
    const int code = QApplication::exec();
    FreeProgram();
    return code;
}
