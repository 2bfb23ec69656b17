/*
 * Builds the controls the detail cards share and carries values between them and the card's
 * dataset. A derived constructor calls page and the row helpers in display order, since rows are
 * appended to whatever form m_form points at. Text boxes are tied to columns through bindEdit,
 * while radio clicks, drop-down picks and picker results go through store, which opens a browsed
 * record for editing. refresh brings the radio groups back in line with the record. The static
 * dialog helpers touch no dataset and hand their choice back through an out parameter.
 */
#include "register/records/DetailCardsUi.h"
#include "register/records/RegisterWindowsUi.h"

#include "data/Data1.h"
#include "directories/FDirectory.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetBindersUi.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "register/records/DetailCardsLogic.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TDetailCard::TDetailCard(const Cards::CardSpec& spec, QWidget* parent) : TCardWindow(spec, parent) {}

// The panel goes into m_top rather than m_form, so it stays visible whichever page is open. Call
// it before the first page(), which appends the tab widget to the same layout.
void TDetailCard::addParcelPanel(bool withHolder, const QString& addressLabel, const QString& areaLabel) {
    auto* panel = new QFormLayout;
    const auto shown = [&](Dataset* ds, const char* column, const QString& label, const char* name) {
        auto* e = CardUi::readOnly(this, name);
        // With no dataset the box still gets its row and simply stays empty.
        if (ds)
            bindEdit(e, ds, QString::fromLatin1(column));
        panel->addRow(label, e);
    };
    shown(DM1->QbObject, "Address", addressLabel, "PanelAddress");
    shown(DM1->QbObject, "Area", areaLabel, "PanelArea");
    shown(DM1->QbObject, "Perimetr", QStringLiteral("Периметр"), "PanelPerimetr");
    if (withHolder)
        shown(DM1->TbUser, "NameUser", QStringLiteral("Субъект права"), "PanelNameUser");
    m_top->addLayout(panel);
}

QLabel* TDetailCard::addInfo(const QString& label, const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    m_form->addRow(label, l);
    return l;
}

// Typed text reaches the column through the inner line edit's binding, and a picked item through
// store. textActivated fires only when the user picks, so filling the list here writes nothing to
// the record.
QComboBox* TDetailCard::addCombo(const QString& label, const QString& column, const QStringList& items,
                                 int maxLength) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(column);
    combo->setEditable(true);
    // Text typed and confirmed with Enter is not added to the list as a new item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    QLineEdit* edit = combo->lineEdit();
    edit->setObjectName(column + QStringLiteral("Edit"));
    // 0 means no limit of the card's own; the line edit keeps its default.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    bindEdit(edit, logic.dataset(), column);
    connect(combo, &QComboBox::textActivated, this, [this, column](const QString& text) {
        CommandGuard::run([this, column, text] { store(column, text); });
    });
    m_form->addRow(label, combo);
    fields.insert(column, edit);
    return combo;
}

// A button's id is its position in texts, and values runs parallel to it. With values {7, 13, 14,
// 10} a click on the third button has id 2 and stores 14. Keep both lists the same length:
// value(id) past the end yields an invalid variant.
QButtonGroup* TDetailCard::addRadio(const QString& label, const QString& column, const QStringList& texts,
                                    const QVariantList& values) {
    auto* box = new QWidget(this);
    box->setObjectName(column);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto* b = new QRadioButton(texts[i], box);
        group->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch();
    // idClicked comes from a click, not from setChecked, so refresh can move the mark without
    // writing to the record.
    connect(group, &QButtonGroup::idClicked, this, [this, column, values](int id) {
        CommandGuard::run([this, column, values, id] { store(column, values.value(id)); });
    });
    // refresh finds the column and the values again through these two properties, so their names
    // must match the ones it reads.
    group->setProperty("values", values);
    group->setProperty("column", column);
    radios.insert(column, group);
    m_form->addRow(label, box);
    return group;
}

QTableView* TDetailCard::addPointGrid(Dataset* points, const char* name) {
    auto* grid = new QTableView(this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DatasetGridBinder* b =
        bindGrid(grid, points,
                 {QStringLiteral("Flag"), QStringLiteral("SortNumber"), QStringLiteral("Number"),
                  QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("LenLine")});
    b->model()->setEditable(false);
    // Titles follow the order of the seven columns above; a column added or moved there needs the
    // same change here.
    b->model()->setTitles({QStringLiteral("э"), QStringLiteral("т.№"), QStringLiteral("н.т."),
                           QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                           QStringLiteral("Выч. L")});
    m_form->addRow(grid);
    return grid;
}

// Moves m_form to the new tab, so rows added afterwards land on this page until the next call.
QWidget* TDetailCard::page(const QString& title) {
    if (!PageControl1) {
        PageControl1 = new QTabWidget(this);
        PageControl1->setObjectName(QStringLiteral("PageControl1"));
        m_top->addWidget(PageControl1, 1);
    }
    auto* w = new QWidget(PageControl1);
    m_form = new QFormLayout(w);
    PageControl1->addTab(w, title);
    return w;
}

// Only a browsed record is switched to edit; one already being edited or inserted keeps its state.
// The value is set but not posted here.
void TDetailCard::store(const QString& column, const QVariant& value) {
    Dataset* ds = logic.dataset();
    if (ds->state() == Dataset::State::Browse)
        ds->edit();
    ds->fieldByName(column).setValue(value);
}

// Finds the button whose value equals the column's: for {7, 13, 14, 10} and a stored 14 the index
// is 2. Bool values are compared as bool, others as integers. A null column or an unlisted value
// leaves index at -1, and no button is marked.
void TDetailCard::refresh() {
    Dataset* ds = logic.dataset();
    for (QButtonGroup* group : std::as_const(radios)) {
        const QVariantList values = group->property("values").toList();
        const DatasetField& f = ds->fieldByName(group->property("column").toString());
        int index = -1;
        for (int i = 0; i < values.size(); ++i)
            if (!f.IsNull() &&
                (values[i].typeId() == QMetaType::Bool ? f.Value().toBool() == values[i].toBool()
                                                       : f.AsInteger() == values[i].toInt()))
                index = i;
        // An exclusive group does not let its checked button be unchecked, so without lifting this
        // the old mark would survive a column that matches nothing.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(group->id(b) == index);
        group->setExclusive(true);
    }
}

// The key column bears the same name in the record and in the directory, so one name serves for
// locating, reading and storing. The list works on the shared dataset, whose current row after
// "Ok" is the chosen holder.
bool TDetailCard::chooseHolder() {
    Dataset* ds = logic.dataset();
    const QString list = DetailCards::HolderList(*ds);
    const QString column = DetailCards::HolderColumn(*ds);
    Dataset* chosen = list == QLatin1String("ListPeople") ? DM1->QbPeople : DM1->QbFirm;
    const QVariant current = ds->fieldByName(column).Value();
    // Opens the list on the stored holder; a missing or zero key, or a closed directory, leaves
    // the cursor where it is.
    if (current.toInt() > 0 && chosen->isActive())
        chosen->locate(column, current);
    if (DirectoryWindows::exec(list, QStringLiteral("Select")) != QLatin1String("Ok"))
        return false;
    store(column, chosen->fieldByName(column).Value());
    return true;
}

bool TDetailCard::chooseDecision(const QString& dateColumn) {
    // Comes before TakeDecision, which fills dateColumn only when it is empty, so that a date
    // still being typed counts as present.
    commitTyping();
    if (RegisterWindows::exec(QStringLiteral("ListDecision"), QStringLiteral("Select")) !=
        QLatin1String("Ok"))
        return false;
    DetailCards::TakeDecision(*logic.dataset(), dateColumn);
    return true;
}

void TDetailCard::chooseStoredColour(const QString& column) {
    const QVariant stored = logic.dataset()->fieldByName(column).Value();
    int chosen = 0;
    if (chooseColour(this, stored, chosen))
        store(column, chosen);
}

// The text 255 is 0x0000FF in BBGGRR order, hence red, "#ff0000" in the style sheet. The property
// keeps the colour readable without parsing that sheet.
void TDetailCard::paintSwatch(QFrame* swatch, const QString& text, const QColor& fallback) {
    const QColor colour = DetailCards::SwatchColour(text, fallback);
    swatch->setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
    swatch->setProperty("colour", colour);
}

// A null stored value opens the dialog on its own default colour. Pure blue comes back as
// 0xFF0000, which is 16711680. On cancel chosen is left untouched.
bool TDetailCard::chooseColour(QWidget* owner, const QVariant& stored, int& chosen) {
    QColorDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!stored.isNull())
        dialog.setCurrentColor(DetailCards::ColourOfStored(stored));
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return false;
    chosen = DetailCards::StoredColour(dialog.currentColor());
    return true;
}

// Only the family is returned; size and style picked in the dialog are dropped.
bool TDetailCard::chooseFont(QWidget* owner, const QString& family, QString& chosen) {
    QFontDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (!family.isEmpty())
        dialog.setCurrentFont(QFont(family));
    if (Modal::exec(&dialog) != QDialog::Accepted)
        return false;
    chosen = dialog.currentFont().family();
    return true;
}

// Use chosen only when the result is true: it is already overwritten when the final existence
// check fails.
bool TDetailCard::chooseFile(QWidget* owner, QString& chosen) {
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("All (*.*)"));
    if (Modal::exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = dialog.selectedFiles().first();
    return QFileInfo::exists(chosen);
}
