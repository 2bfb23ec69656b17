/*
 * Builds the boundary-point card from a table of captions and column names, then keeps its point
 * symbol in step with the record. The record stores just the symbol's key, ID_TypePoint; the name
 * and Buffer shown on the card are looked up in DM2->TbTypePoint. That lookup runs on a refresh
 * and again after a new symbol is picked.
 */
#include "register/records/EdPoint.h"
#include "register/records/RegisterCards.h"

#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/CommandGuard.h"
#include "register/DetailCommands.h"
#include "register/SymbolPickers.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TNewPoints::TNewPoints(QWidget* parent) : TDetailCard(*Cards::card(QStringLiteral("NewPoints")), parent) {
    addParcelPanel(false);
    const std::pair<const char*, const char*> edits[] = {
        {"Точка номер для сортировки", "SortNumber"},
        {"для отображения", "Number"},
        {"Координата Х", "X"},
        {"Координата Y", "Y"},
        {"Высота H", "Z"},
        {"Расстояние: вычисленное", "OldLine"},
        {"измеренное", "LenLine"},
        {"Смещение номера точки X", "Movenx"},
        {"Смещение номера точки Y", "Moveny"},
        {"Смещение расстояния X", "Movelx"},
        {"Смещение расстояния Y", "Movely"},
        {"Наименование точки", "Name"},
        {"Делитель площади точки", "Part"},
    };
    for (const auto& [label, column] : edits)
        addEdit(QString::fromUtf8(label), QString::fromLatin1(column));
    // The button is connected further down, so this call, which supplies SpeedButton5, has to come
    // first.
    EditTypePoint =
        addPicked(QStringLiteral("Условное обозначение точки"), QStringLiteral("EditTypePoint"), SpeedButton5,
                  QStringLiteral("SpeedButton5"), QStringLiteral("Список условных обозначений точек"));
    EditBuffer = CardUi::readOnly(this, "EditBuffer");
    m_form->addRow(QStringLiteral("площадь"), EditBuffer);
    connect(SpeedButton5, &QPushButton::clicked, this,
            [this] { CommandGuard::run([this] { SpeedButton5Click(); }); });
}

void TNewPoints::refresh() {
    TDetailCard::refresh();
    ShowTypePoint();
}

// Both boxes are cleared before the lookup, so a null key, a closed directory or a key with no
// match leaves them blank instead of showing the previous point's symbol. A successful locate also
// moves the shared TbTypePoint cursor, and the two reads below depend on that position.
void TNewPoints::ShowTypePoint() {
    EditTypePoint->clear();
    EditBuffer->clear();
    Dataset* types = DM2->TbTypePoint;
    const QVariant id = logic.dataset()->fieldByName(QStringLiteral("ID_TypePoint")).Value();
    if (id.isNull() || !types->isActive() || !types->locate(QStringLiteral("ID_TypePoint"), id))
        return;
    EditTypePoint->setText(types->fieldByName(QStringLiteral("Name")).AsString());
    EditBuffer->setText(types->fieldByName(QStringLiteral("Buffer")).displayText());
}

void TNewPoints::SpeedButton5Click() {
    if (!SymbolPickers::TypePointList(SymbolPickers::TypePointMode::Select))
        return;
    // The key comes from the directory's current row, so the picker must leave the cursor on the
    // chosen symbol.
    store(QStringLiteral("ID_TypePoint"),
          DM2->TbTypePoint->fieldByName(QStringLiteral("ID_TypePoint")).Value());
    ShowTypePoint();
}
