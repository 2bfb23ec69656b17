/*
 * Connects the In4 export and import to the screen: it asks the user for a file and options,
 * gathers what is needed from the current parcel and the settings, and hands the work to the
 * InventGrad functions. Both imports follow one path, from lines to records to contents to Store,
 * so the text is fully interpreted before the first row is written. They differ in their source
 * and rules: one reads a chosen file, the other the lines already in the point window. Messages
 * are shown only after storing or writing has ended.
 */
#include "exchange/surveys/InventGradUi.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/AccessRights.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/points/FImpPrism.h"
#include "exchange/surveys/InventGrad.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The area unit of the register's current parcel, which takes the pieces
// read before any new parcel.
int currentAreaType() {
    Dataset* q = DM1->QbObject;
    // With no current parcel the unit is 0, the same as the default in ReadOptions.
    return q->isActive() && !q->isEmpty() ? q->fieldByName(QStringLiteral("Area_Type")).AsInteger() : 0;
}

void showSummary(const InventGrad::ImportResult& r) {
    const QString summary = InventGrad::Summary(r);
    if (!summary.isEmpty())
        Prompt::information(summary);
}
} // namespace

namespace InventGradUi {

void ExportInventGrad() {
    if (!DM1 || !DM2)
        return;
    TFileDialog& dialog = TStart::SaveDialog1();
    dialog.DefaultExt = QStringLiteral("in4");
    dialog.Filter = u"Файл программы Инвент-Град (*.in4)|*.in4"_s;
    dialog.HelpContext = 20;
    const bool chosen = dialog.Execute();
    // The dialog is shared through TStart, so its help topic is reset at once, before the test for
    // a cancelled choice can return.
    dialog.HelpContext = 0;
    if (!chosen)
        return;
    const QString path = dialog.FileName;
    const bool pieces =
        Prompt::yesNo(u"Выполнять экспорт плана и/или почвенной характеристики земельных участков ?"_s);
    const bool dos = Prompt::yesNo(u"Трансформировать текст в DOS кодировку ?"_s);
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    InventGrad::ExportResult result;
    {
        // The inner block destroys onScreen before the closing note is shown.
        GreedOnScreen onScreen;
        result =
            InventGrad::Export(DbConnection::current(), keys, path, dos, pieces, GreedGauges::instance());
    }
    const QString note = InventGrad::ClosingNote(result);
    if (!note.isEmpty())
        Prompt::information(note);
}

void ImportInventGrad() {
    if (!DM1 || !DM2)
        return;
    // Store makes the same check; making it here refuses the user before any question or file
    // dialog.
    if (!DM1->HasRight(AccessRights::EditGeometry))
        throw VlmError(u"Нет прав на изменение координат и контуров"_s);
    InventGrad::ReadOptions o;
    o.rules = InventGrad::Rules::Register;
    o.Dos = Prompt::yesNo(u"Конвертировать текст Dos в Windows формат ?"_s);
    o.Lands =
        Prompt::yesNo(u"Выберите \"Yes\" для сохранения угодий в внутрихозяйственный план, иначе угодья "
                      u"будут сохранены как почвенная характеристика."_s);
    Dataset* q = DM1->QbObject;
    const QString ikn =
        q->isActive() && !q->isEmpty() ? q->fieldByName(QStringLiteral("IKN")).AsString() : QString();
    // An empty number, also when there is no current parcel, makes the prefix fall back to the
    // configured oblast code.
    o.Prefix = InventGrad::TerritorialPrefix(ikn, InventGrad::ConfiguredOblastCode());
    o.CurrentAreaType = currentAreaType();
    o.Precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    TFileDialog& dialog = TStart::OpenDialog1();
    dialog.DefaultExt = QStringLiteral("in4");
    dialog.Filter = u"Инвент-Град (*.In4)|*.IN4"_s;
    dialog.HelpContext = 19;
    const bool chosen = dialog.Execute();
    dialog.HelpContext = 0;
    if (!chosen || !QFileInfo::exists(dialog.FileName))
        return;
    const QString path = dialog.FileName;
    InventGrad::Contents contents;
    try {
        contents = InventGrad::Interpret(InventGrad::Records(InventGrad::FileLines(path), 0, o.rules), o);
    } catch (const VlmError& e) {
        // Interpreting errors start with the line's number, so the file's name is put in front and
        // the first letter lowered: "Строка 12: ..." becomes "Файл a.in4, строка 12: ...". Errors
        // with another beginning are passed on unchanged.
        if (e.message().startsWith(u"Строка"_s))
            throw VlmError(u"Файл %1, %2"_s.arg(path, e.message().left(1).toLower() + e.message().mid(1)));
        throw;
    }
    InventGrad::ImportResult result;
    {
        GreedOnScreen onScreen;
        result = InventGrad::Store(*DM1, DbConnection::current(), contents, GreedGauges::instance());
    }
    showSummary(result);
}

} // namespace InventGradUi

void TImpPrism::Dos1Click() {
    if (!DM1 || !DM2)
        return;
    // Must come first, as the options and lines below are read from Pane and not from the
    // controls.
    PaneFromControls();
    InventGrad::ReadOptions o;
    o.rules = InventGrad::Rules::Pane;
    o.Dos = Pane.N50;
    o.Lands = Pane.Lands == PointPane::InventLand::Plan;
    o.CurrentAreaType = currentAreaType();
    o.Precision = Geometry::Db::RecalcSettingsFromSettings().Precision;
    // Done outside RunStoring, so a line that cannot be converted raises its error before storing
    // begins. Prefix is left empty here; only the register's import sets it.
    const InventGrad::Contents contents =
        InventGrad::Interpret(InventGrad::Records(Pane.Lines, Pane.StartLine(), o.rules), o);
    InventGrad::ImportResult result;
    RunStoring([&](GreedGauges& gauges) {
        result = InventGrad::Store(*DM1, DbConnection::current(), contents, gauges);
        // Tells RunStoring whether the contents were stored; a stop is reported as false, since
        // Store has then kept nothing.
        return !result.Stopped;
    });
    showSummary(result);
}
