/*
 * Asks which kind of polygons to export, then for a file, and writes the marked parcels there
 * through ShapeExport. The choice travels as text in `Hint`: a button sets it and closes the
 * window, and closing without a button turns the empty text into "Cancel". The static handler
 * clears it, runs the shared window, and maps the text to a kind once it is closed.
 */
#include "exchange/gis/FSelExport.h"

#include "common/FGreed.h"
#include "common/GreedGauges.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "exchange/gis/ShapeExport.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/FStart.h"
#include "shell/FileDialogUi.h"

#include <QPushButton>
#include <QVBoxLayout>

TSelExport* SelExport = nullptr;

namespace {
constexpr int kHelpContext = 20;
}

TSelExport::TSelExport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelExport"));
    setWindowTitle(QStringLiteral("Экспорт"));
    setProperty("HelpContext", kHelpContext);
    auto* layout = new QVBoxLayout(this);
    const std::pair<const char*, const char*> buttons[] = {
        {"Земельные участки", "Land"},
        {"Внутрихозяйственное устройство", "Plan"},
        {"Почвенная характеристика", "Agro"},
    };
    // Addresses of the three members, in the order of the captions, so that the loop can fill
    // them; the second text of each pair is what `choose` puts into `Hint`.
    QPushButton** targets[] = {&SpeedButton1, &SpeedButton2, &SpeedButton3};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(buttons[i].first), this);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        layout->addWidget(b);
        const QString hint = QString::fromLatin1(buttons[i].second);
        connect(b, &QPushButton::clicked, this, [this, hint] { choose(hint); });
        *targets[i] = b;
    }
}

TSelExport::~TSelExport() {
    if (SelExport == this)
        SelExport = nullptr;
}

void TSelExport::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TSelExport::FormShow() {
    Hint.clear();
}

void TSelExport::FormClose() {
    if (Hint.isEmpty())
        Hint = QStringLiteral("Cancel");
}

// Accepting, rejecting and closing the dialog all end here, so `Hint` is settled before the base
// class ends the modal run.
void TSelExport::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TSelExport::choose(const QString& hint) {
    // Set before `accept`, which leads to `done` and `FormClose`; in the other order the choice
    // would first be taken for "Cancel".
    Hint = hint;
    accept();
}

void TSelExport::ArcGISShp2Click() {
    if (!SelExport)
        SelExport = new TSelExport;
    SelExport->setWindowTitle(QStringLiteral("Экспорт в ArcView"));
    SelExport->Hint.clear();
    Modal::exec(SelExport);
    // Covers a run that ended without passing through `done`; a `Hint` already set is left as it
    // is.
    SelExport->FormClose();
    const QString hint = SelExport->Hint;
    if (hint == QLatin1String("Cancel") || !DM1 || !DM2)
        return;
    TFileDialog& dialog = TStart::SaveDialog1();
    dialog.DefaultExt = QStringLiteral("SHP");
    dialog.Filter = QStringLiteral("ArcView (*.Shp)|*.Shp");
    dialog.HelpContext = kHelpContext;
    const bool chosen = dialog.Execute();
    dialog.HelpContext = 0;
    if (!chosen)
        return;
    // Text other than "Plan" or "Agro" counts as the parcels, so a new button needs its own case
    // here.
    const ShapeExport::Kind kind = hint == QLatin1String("Plan")   ? ShapeExport::Kind::Plan
                                   : hint == QLatin1String("Agro") ? ShapeExport::Kind::Agro
                                                                   : ShapeExport::Kind::Land;
    const QList<int> keys = RegisterPrinting::MarkedShownKeys(*DM1->QbObject);
    ShapeExport::Result result;
    {
        GreedOnScreen onScreen;
        result = ShapeExport::Export(DbConnection::current(), keys, kind, dialog.FileName,
                                     GreedGauges::instance());
    }
    Prompt::information(ShapeExport::Summary(result, dialog.FileName));
}
