/*
 * Shows the selected map objects in a tool window and lets the user edit the fields of the current
 * one. ObjectInfo holds the object list, the current position and the field values; the window
 * copies Fields into the table (showFields) and the cell texts back into Fields (takeEdits).
 * Because showFields overwrites the cells, each action that goes on to change or reload Fields
 * takes the edits first. Window activation drives the rest: gaining it reloads the list, losing it
 * or closing the window writes the fields back.
 */
#include "map/plotvue/EdInfo.h"

#include "map/plotvue/FPlotvue.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/Prompt.h"
#include "register/records/DetailCardsLogic.h"
#include "shell/FileDialogUi.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The one panel; QPointer turns null when the window is destroyed, for instance together with its
// parent map window, and Open then builds a new one.
QPointer<TEditInfo> g_editInfo;

// The values of a text field offered in a drop-down of up to 20 rows; a
// value may still be typed. Other fields are edited as text.
class FieldValuesDelegate : public QStyledItemDelegate {
public:
    FieldValuesDelegate(ObjectInfo& info, QObject* parent) : QStyledItemDelegate(parent), m_info(info) {}

    // The table row is the index of the field. With no values to offer, the plain text editor of
    // the base class is used, so the two methods below must tell the editors apart by type.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QStringList values;
        CommandGuard::run([&] { values = m_info.FieldValues(index.row()); });
        if (values.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("FieldValues"));
        box->setEditable(true);
        box->setMaxVisibleItems(20);
        // Without this, pressing Enter on a typed value would add it to the drop-down's list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(values);
        return box;
    }
    // The edit text is set directly, so a stored value that is missing from the list still
    // appears.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    ObjectInfo& m_info;
};
} // namespace

TEditInfo::TEditInfo(TPlotvue& map, QWidget* parent) : QWidget(parent, Qt::Tool), m_info(map.Doc()) {
    setObjectName(QStringLiteral("EditInfo"));
    setWindowTitle(QStringLiteral("Информационная панель"));
    auto* v = new QVBoxLayout(this);
    InfoList = new QTreeWidget(this);
    InfoList->setObjectName(QStringLiteral("InfoList"));
    InfoList->setHeaderLabels({QStringLiteral("Слой"), QStringLiteral("Значение")});
    InfoList->setRootIsDecorated(false);
    InfoList->setFixedHeight(145);
    v->addWidget(InfoList);
    InfoListEdit = new QTableWidget(0, 2, this);
    InfoListEdit->setObjectName(QStringLiteral("InfoListEdit"));
    InfoListEdit->setHorizontalHeaderLabels({QStringLiteral("Поле"), QStringLiteral("Значение")});
    InfoListEdit->horizontalHeader()->setStretchLastSection(true);
    InfoListEdit->verticalHeader()->hide();
    v->addWidget(InfoListEdit);
    auto* bar = new QHBoxLayout;
    BtnPrior = new QPushButton(QStringLiteral("<<"), this);
    BtnPrior->setObjectName(QStringLiteral("BtnPrior"));
    BtnPrior->setToolTip(QStringLiteral("Предшествующий объект"));
    BtnNext = new QPushButton(QStringLiteral(">>"), this);
    BtnNext->setObjectName(QStringLiteral("BtnNext"));
    BtnNext->setToolTip(QStringLiteral("Следующий объект"));
    BtnAssign = new QPushButton(QStringLiteral("="), this);
    BtnAssign->setObjectName(QStringLiteral("BtnAssign"));
    BtnAssign->setToolTip(QStringLiteral("Присвоить всем"));
    BtnInsertFile = new QPushButton(QStringLiteral("..."), this);
    BtnInsertFile->setObjectName(QStringLiteral("BtnInsertFile"));
    BtnInsertFile->setToolTip(QStringLiteral("Вставить файл"));
    LabelLayer = new QLabel(this);
    LabelLayer->setObjectName(QStringLiteral("LabelLayer"));
    for (QWidget* w :
         {static_cast<QWidget*>(BtnPrior), static_cast<QWidget*>(BtnNext), static_cast<QWidget*>(BtnAssign),
          static_cast<QWidget*>(BtnInsertFile), static_cast<QWidget*>(LabelLayer)})
        bar->addWidget(w);
    v->addLayout(bar);
    resize(360, 480);

    // List rows stand in the order of the objects, so the row's position is the index to move to.
    connect(InfoList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { moveTo(InfoList->indexOfTopLevelItem(item)); });
    // No bounds check is needed here: moveTo ignores an index outside the list.
    connect(BtnPrior, &QPushButton::clicked, this, [this] { moveTo(m_info.Current() - 1); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { moveTo(m_info.Current() + 1); });
    connect(BtnAssign, &QPushButton::clicked, this, [this] {
        CommandGuard::run([this] {
            if (!Prompt::yesNo(QStringLiteral("Присвоить всем объектам значение текущего поля")))
                return;
            // The value to spread is read from Fields, so a text just typed in the table must get
            // there first.
            takeEdits();
            m_info.AssignToAll(InfoListEdit->currentRow());
        });
    });
    InfoListEdit->setItemDelegateForColumn(1, new FieldValuesDelegate(m_info, InfoListEdit));
    connect(BtnInsertFile, &QPushButton::clicked, this, [this] { insertFile(); });
    // A double click on either column opens the row's value, but only if it contains a dot, as a
    // file name with an extension does. When AttachedFile gives an empty name, the value itself is
    // opened.
    connect(InfoListEdit, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        CommandGuard::run([this, row] {
            const QString value = InfoListEdit->item(row, 1) ? InfoListEdit->item(row, 1)->text() : QString();
            if (!value.contains(QLatin1Char('.')))
                return;
            const QString file = m_info.AttachedFile(value);
            DetailCards::OpenAttached(file.isEmpty() ? value : file);
        });
    });
}

TEditInfo* TEditInfo::Open(TPlotvue& map) {
    if (!g_editInfo)
        g_editInfo = new TEditInfo(map, &map);
    g_editInfo->Refill();
    g_editInfo->show();
    return g_editInfo;
}

void TEditInfo::Refill() {
    m_filling = true;
    InfoList->clear();
    for (const ObjectInfo::Item& it : m_info.FillObjectList()) {
        auto* row = new QTreeWidgetItem(InfoList);
        row->setText(0, it.Layer);
        row->setText(1, it.Caption);
    }
    // Lowered before showFields, which raises and lowers the flag for itself.
    m_filling = false;
    showFields();
}

// Row i of the table stands for Fields[i]; takeEdits and the delegate rely on this.
void TEditInfo::showFields() {
    m_filling = true;
    InfoListEdit->setRowCount(int(m_info.Fields.size()));
    for (int i = 0; i < m_info.Fields.size(); ++i) {
        auto* name = new QTableWidgetItem(m_info.Fields[i].Name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        InfoListEdit->setItem(i, 0, name);
        InfoListEdit->setItem(i, 1, new QTableWidgetItem(m_info.Fields[i].Value));
    }
    LabelLayer->setText(m_info.LabelLayer);
    BtnPrior->setEnabled(m_info.PriorEnabled());
    BtnNext->setEnabled(m_info.NextEnabled());
    // Selecting the row from code does not emit itemClicked, so this does not lead back into
    // moveTo.
    if (m_info.Current() >= 0 && m_info.Current() < InfoList->topLevelItemCount())
        InfoList->setCurrentItem(InfoList->topLevelItem(m_info.Current()));
    m_filling = false;
}

// Reads the table items, so text in a cell editor that is still open counts only once committed.
void TEditInfo::takeEdits() {
    for (int i = 0; i < m_info.Fields.size() && i < InfoListEdit->rowCount(); ++i)
        if (QTableWidgetItem* v = InfoListEdit->item(i, 1))
            m_info.Fields[i].Value = v->text();
}

// The table is refilled after saving, so that it shows the values as ObjectInfo then holds them.
void TEditInfo::Save() {
    takeEdits();
    m_info.SaveObjectFields();
    showFields();
}

// An index outside the list does nothing: with three objects, ">>" on the last asks for 3 and is
// dropped.
void TEditInfo::moveTo(int index) {
    CommandGuard::run([this, index] {
        if (index < 0 || index >= m_info.Items().size())
            return;
        takeEdits();
        m_info.MoveTo(index);
        showFields();
    });
}

void TEditInfo::insertFile() {
    CommandGuard::run([this] {
        const int row = InfoListEdit->currentRow();
        if (row < 0 || row >= m_info.Fields.size())
            return;
        TFileDialog d(TFileDialog::Mode::Open, QStringLiteral("InsertFileDialog"));
        d.Title = QStringLiteral("Вставить файл");
        d.Filter = QStringLiteral("All files (*.*)|*.*");
        if (!d.Execute())
            return;
        // Taken before InsertFile: afterwards, the old cell texts would overwrite what it puts
        // into Fields.
        takeEdits();
        m_info.InsertFile(row, d.FileName);
        showFields();
        InfoListEdit->setCurrentCell(row, 1);
    });
}

// While m_filling is set the panel is being rebuilt, and a change of activation then must neither
// reload nor save half-filled tables.
void TEditInfo::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || m_filling)
        return;
    if (isActiveWindow())
        CommandGuard::run([this] { Refill(); });
    else
        CommandGuard::run([this] { Save(); });
}

// The constructor sets no delete-on-close attribute, so closing only hides the window and Open
// shows the same one again.
void TEditInfo::closeEvent(QCloseEvent* event) {
    CommandGuard::run([this] { Save(); });
    QWidget::closeEvent(event);
}
