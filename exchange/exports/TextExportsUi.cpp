/*
 * Connects the register's text export commands to the exporters. A command first gets a path from
 * chooseFile and ends there when it is empty; otherwise it collects parcel keys and the number
 * settings and hands them to an exporter together with the current connection and the shared
 * gauges. The tab text commands differ just in the filter and variant they pass to ExportTabText.
 * All of them read the shared DM1, which they may dereference because chooseFile has already
 * checked it. The coordinate sheets also reread the open tables afterwards, since that export can
 * write to the database.
 */
#include "exchange/exports/TextExportsUi.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/exports/CoordSheet.h"
#include "exchange/exports/PointTexts.h"
#include "exchange/exports/TextExports.h"
#include "geometry/GeometryDb.h"
#include "platform/dataset/Dataset.h"
#include "platform/sql/DbConnection.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"
#include "shell/Settings.h"

namespace TextExportsUi {
namespace {
constexpr int kHelpContext = 20;
const QString kArcView = QStringLiteral("Export to ArcView (*.txt)|*.txt");

// The save dialog with the command's filter; the chosen path, empty when
// cancelled. The help topic is back to 0 either way.
QString chooseFile(const QString& filter, const QString& defaultExt = QStringLiteral("TXT")) {
    // Without the data modules the result looks like a cancelled dialog, so callers need no check
    // of their own before using DM1.
    if (!DM1 || !DM2)
        return QString();
    // This is a reference to the shared dialog, so the extension and filter outlive the call;
    // every call sets both again.
    TFileDialog& dialog = TStart::SaveDialog1();
    dialog.DefaultExt = defaultExt;
    dialog.Filter = filter;
    dialog.HelpContext = kHelpContext;
    const bool chosen = dialog.Execute();
    dialog.HelpContext = 0;
    return chosen ? dialog.FileName : QString();
}

// The display format of the X field serves for both coordinates. The fixed format steps in when
// the table or the field is missing or the field has no format.
QString coordFormat() {
    const DatasetField* x = DM1->TbPoint ? DM1->TbPoint->findField(QStringLiteral("X")) : nullptr;
    return x && !x->displayFormat().isEmpty() ? x->displayFormat() : QStringLiteral("0 000.000");
}

// Gives 0 when there is no current row; Reread takes that as "nothing to go back to".
int currentKey(Dataset* ds, const char* field) {
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldByName(QString::fromLatin1(field)).AsInteger();
}
} // namespace

void ExportTabText(const QString& filter, int variant) {
    const QString path = chooseFile(filter);
    if (path.isEmpty())
        return;
    TextExports::Options options;
    options.Precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    options.CoordFormat = coordFormat();
    options.Shift = Settings::Choice(Setting::RadioGroup4);
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    // A named local, so that it lives until Export has returned or thrown.
    GreedOnScreen onScreen;
    TextExports::Export(DbConnection::current(), keys, variant, path, options, GreedGauges::instance());
}

void ExportArcViewStandard() {
    ExportTabText(kArcView, 0);
}
void ExportArcViewExtended() {
    ExportTabText(kArcView, 1);
}
void ExportArcViewAgro() {
    ExportTabText(kArcView, 2);
}
void ExportArcViewPlan() {
    ExportTabText(kArcView, 3);
}
void ExportArcViewCadastre() {
    ExportTabText(kArcView, 4);
}
void ExportCadastreText() {
    ExportTabText(QStringLiteral("Экспорт кадастровой информации (*.txt)|*.txt"), 5);
}
void ExportExpertise() {
    ExportTabText(QStringLiteral("Экспорт информации для Expertise (*.txt)|*.txt"), 6);
}
void ExportHoldersByParcel() {
    ExportTabText(QStringLiteral("Экспорт cписка собственников по участкам (*.txt)|*.txt"), 7);
}

void ExportCoordinateSheetsText() {
    const QString path = chooseFile(QStringLiteral("Экспорт ведомостей координат (*.txt)|*.txt"));
    if (path.isEmpty())
        return;
    // The sheet is computed from what the user typed so far.
    for (Dataset* ds : {DM1->TbPoint, DM1->TbPolygon, DM1->QbObject})
        if (ds && ds->isActive())
            ds->checkBrowseMode();
    CoordSheet::Options options;
    options.Recalc = Geometry::Db::RecalcSettingsFromSettings();
    options.CoordFormat = coordFormat();
    // Only a login that may change geometry keeps the recalculation.
    const bool store = DM1->HasRight(AccessRights::EditGeometry);
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    // Both keys are taken before the export, because the refresh afterwards can move the cursors.
    const int parcel = currentKey(DM1->QbObject, "ID_Object");
    const int holder = currentKey(DM1->TbUser, "ID_User");
    // The work sits in a destructor so that it also runs when Export throws: parcels finished
    // before the failure are already stored. Being declared before onScreen, it is destroyed after
    // it.
    struct Reread {
        bool store;
        int parcel, holder;
        ~Reread() {
            if (!store || !DM1)
                return;
            // The stored distances, angles and areas shown; the same parcel and holder.
            if (DM1->QbObject->isActive()) {
                // The parcel is reread and found again before the other tables are refreshed, and
                // the holder is looked up last.
                DM1->QbObject->refresh();
                if (parcel > 0)
                    DM1->QbObject->locate(QStringLiteral("ID_Object"), parcel);
            }
            for (Dataset* ds : {DM1->TbPolygon, DM1->TbPoint, DM1->TbVector, DM1->TbObjShp})
                if (ds && ds->isActive())
                    ds->refresh();
            if (holder > 0 && DM1->TbUser->isActive())
                DM1->TbUser->locate(QStringLiteral("ID_User"), holder);
        }
    } reread{store, parcel, holder};
    GreedOnScreen onScreen;
    CoordSheet::Export(DbConnection::current(), keys, path, store, options, GreedGauges::instance());
}

void ExportArcInfo() {
    const QString path = chooseFile(QStringLiteral("Экспорт полигонов в ArcInfo (*.txt)|*.txt"));
    if (path.isEmpty())
        return;
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    GreedOnScreen onScreen;
    PointTexts::ExportGenerate(DbConnection::current(), keys, path,
                               Geometry::Db::RecalcSettingsFromSettings().Precision, GreedGauges::instance());
}

void ExportTacheometry() {
    // A name typed without a suffix gets ".txt".
    const QString path =
        chooseFile(QStringLiteral("Файл тахеометрической съёмки (*.txt)|*.txt|TopCon (*.txt)|*.txt"),
                   QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    // This export goes by the current row, not by the marks; with no current row the key passed on
    // is 0.
    const int parcel = currentKey(DM1->QbObject, "ID_Object");
    GreedOnScreen onScreen;
    PointTexts::ExportPoints(DbConnection::current(), parcel, path,
                             Geometry::Db::RecalcSettingsFromSettings().Precision, GreedGauges::instance());
}

} // namespace TextExportsUi
