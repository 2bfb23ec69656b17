/*
 * Asks for two distances to an unknown point and returns them if they fit a base of known length.
 * ShowMarkCalc loads the hint, base and table source into one reused window and runs it modally.
 * Calculate checks the distances, stores them, fills the table and closes. Hint carries the
 * outcome: it enters with the caller's text and becomes "Ok" on success, so a caller must not pass
 * "Ok" itself.
 */
#include "geodesy/construction/FMarkCalc.h"

#include "common/VlmFunctionsText.h"
#include "geodesy/KeptWindowsUi.h"
#include "geodesy/construction/BaseFitting.h"
#include "geodesy/construction/ConstructionWidgetsUi.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ConstructionWidgets;

TMarkCalc::TMarkCalc(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MarkCalc"));
    setWindowTitle(QStringLiteral("Вычисление прямой линейной засечки"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Edit1 = edit(this, "Edit1", QStringLiteral("1"));
    Edit2 = edit(this, "Edit2", QStringLiteral("1"));
    form->addRow(QStringLiteral("Расстояние от точки стояния до неизвестной"), Edit1);
    form->addRow(QStringLiteral("Расстояние от точки наведения до неизвестной"), Edit2);
    layout->addLayout(form);
    calcCancel(this, layout, btnCalc, btnCancel);
    layout->addWidget(status(this, QStringLiteral("Все поля данной формы являются обязательными")));
    connect(btnCalc, &QToolButton::clicked, this, [this] { CommandGuard::run([this] { Calculate(); }); });
    // Cancel leaves Hint as the caller set it, which ShowMarkCalc reads as no result.
    connect(btnCancel, &QToolButton::clicked, this, &QDialog::reject);
}

void TMarkCalc::Calculate() {
    const double d1 = VlmFunctions::StrToFloatLocal(Edit1->text());
    const double d2 = VlmFunctions::StrToFloatLocal(Edit2->text());
    const QString refusal = BaseFitting::MarkRefusal(Base, d1, d2);
    // This refusal is recognised by its text and gets a confirmation box, so it must be tested
    // before the general warning below. Either way the window stays open with the typed values.
    if (refusal == BaseFitting::TooFarText()) {
        Prompt::message(MsgType::Confirmation, refusal, MbOk);
        return;
    }
    if (!refusal.isEmpty()) {
        Prompt::warning(refusal);
        return;
    }
    Hint = QStringLiteral("Ok");
    D1 = d1;
    D2 = d2;
    // Without a Table callback a default Link is used.
    const ConstructionTable::Link t = Table ? Table() : ConstructionTable::Link();
    ConstructionTable::Clear(t);
    ConstructionTable::SetCell(t, 1, 2, QStringLiteral("30"));
    ConstructionTable::SetCell(t, 2, 2, QStringLiteral("90"));
    // The distances go in as typed, not as the converted numbers.
    ConstructionTable::SetCell(t, 1, 1, Edit1->text());
    ConstructionTable::SetCell(t, 2, 1, Edit2->text());
    accept();
}

std::optional<std::pair<double, double>> ShowMarkCalc(const QString& hint, double base,
                                                      std::function<ConstructionTable::Link()> table) {
    static QPointer<TMarkCalc> window;
    if (!window) {
        window = new TMarkCalc;
        KeptWindows::Keep(window);
    }
    window->Hint = hint;
    window->Base = base;
    window->Table = std::move(table);
    Modal::exec(window);
    // The window is reused, so D1 and D2 may still hold an earlier run's values; Hint tells
    // whether they belong to this one.
    if (window->Hint != QLatin1String("Ok"))
        return std::nullopt;
    return std::make_pair(window->D1, window->D2);
}
