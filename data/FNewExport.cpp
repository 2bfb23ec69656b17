/*
 * Edits one row of the export field list, which the caller has already put into insert or edit
 * state. ShowNewExport sets Hint, FormShow copies the row into the boxes, and Save checks them and
 * posts the row. With Hint "New" each save starts another row, so a series can be entered without
 * closing; otherwise the window closes. The column box is refilled from fixed names or from the
 * database catalogue, depending on the chosen source. Whatever way the window closes, an unposted
 * row is cancelled.
 */
#include "data/FNewExport.h"

#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/CommandGuard.h"
#include "platform/dialogs/ModalRunnerUi.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

TNewExport* NewExport = nullptr;

namespace {
// The column list is read again each time it drops down.
class DropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Called before the base class opens the list, so the popup already shows the new items.
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

Dataset* list() {
    return DM2 ? DM2->TbExport : nullptr;
}

// True while the row has been appended or opened for editing and not yet posted or cancelled.
bool editing() {
    return list() && (list()->state() == Dataset::State::Edit || list()->state() == Dataset::State::Insert);
}
} // namespace

TNewExport::TNewExport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewExport"));
    auto* form = new QFormLayout(this);
    cbDataBase = new QComboBox(this);
    cbDataBase->setObjectName(QStringLiteral("cbDataBase"));
    cbDataBase->setEditable(true);
    // These are suggestions only: the box is editable and RebuildColumns accepts other table
    // names. "Vlm5" and "Setup" are not looked up as tables there; their names come from the fixed
    // lists.
    cbDataBase->addItems({"Object", "User", "TechDoc", "GosAkt", "BookReg", "RegCard", "Vlm5", "Setup"});
    auto* columns = new DropDownCombo(this);
    columns->beforePopup = [this] { CommandGuard::run([this] { RebuildColumns(); }); };
    cbFieldName = columns;
    cbFieldName->setObjectName(QStringLiteral("cbFieldName"));
    cbFieldName->setEditable(true);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    // A dBASE field name holds ten characters at most, and this name becomes a field of the merge
    // base.
    edName->setMaxLength(10);
    edSize = new QLineEdit(this);
    edSize->setObjectName(QStringLiteral("edSize"));
    // The validator still lets the box be empty or hold 0; Save turns both away.
    edSize->setValidator(new QIntValidator(0, 254, edSize));
    edNote = new QLineEdit(this);
    edNote->setObjectName(QStringLiteral("edNote"));
    edNote->setMaxLength(250);
    form->addRow(QStringLiteral("База данных"), cbDataBase);
    form->addRow(QStringLiteral("Имя поля базы данных"), cbFieldName);
    form->addRow(QStringLiteral("Имя поля во внешней базе данных"), edName);
    form->addRow(QStringLiteral("Размер поля"), edSize);
    form->addRow(QStringLiteral("Комментарии"), edNote);
    auto* buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Отменить"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    connect(btnSave, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { Save(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CommandGuard::run([this] { Cancel(); }); });
    // A chosen source, or a typed one once the typing ends.
    const auto rebuild = [this] { CommandGuard::run([this] { RebuildColumns(); }); };
    // activated comes only from the user's choice, not from setCurrentIndex in load(). Text typed
    // by hand needs the second connection, which fires on Enter or when the box loses focus.
    connect(cbDataBase, &QComboBox::activated, this, rebuild);
    connect(cbDataBase->lineEdit(), &QLineEdit::editingFinished, this, rebuild);
}

QStringList TNewExport::SetupNames() {
    return {"Control",  "Separation", "Firm",      "Firm1",     "Firm2",     "BossFIO",
            "BossName", "ChiefFIO",   "ChiefName", "CoordFIO",  "CoordName", "TestFIO",
            "TestName", "FirmAddres", "FirmCity",  "Instrument"};
}

// Sixteen single names and then four for each number from 1 to 20, 96 in all. The numbered ones
// run MejFrom1, MejUpTo1, MejABC1, MejNote1, MejFrom2 and so on.
QStringList TNewExport::Vlm5Names() {
    QStringList names{"Scale",     "PolyNum",   "Date",      "ActDate",  "Area",     "Area1",
                      "Area2",     "Area3",     "Area4",     "Area5",    "PntCount", "SignsNum",
                      "FamilySml", "Servituts", "TypeUses1", "TypeUses2"};
    for (int n = 1; n <= 20; ++n)
        for (const char* prefix : {"MejFrom", "MejUpTo", "MejABC", "MejNote"})
            names << QString::fromLatin1(prefix) + QString::number(n);
    return names;
}

// Copies the current row into the boxes. It uses the dataset without a test, so callers make sure
// that list() is not null.
void TNewExport::load() {
    Dataset* ds = list();
    auto text = [ds](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).AsString(); };
    const QSignalBlocker block(cbDataBase);
    // A source outside the suggestions gives index -1. The text is set after the index because
    // changing the index rewrites the edit line.
    cbDataBase->setCurrentIndex(cbDataBase->findText(text("DataBase")));
    cbDataBase->setEditText(text("DataBase"));
    cbFieldName->setEditText(text("FieldName"));
    edName->setText(text("Name"));
    const QVariant size = ds->fieldByName(QStringLiteral("Size")).Value();
    // A size not yet given shows as an empty box and not as 0.
    edSize->setText(size.isNull() ? QString() : QString::number(size.toInt()));
    edNote->setText(text("Note"));
}

// Relies on Hint being set already. The row is loaded before the columns are rebuilt, since the
// rebuild takes its source from the box and keeps the column name shown there.
void TNewExport::FormShow() {
    setWindowTitle(Hint == QLatin1String("New")
                       ? QStringLiteral("Создание поля для экспорта во внешную базу данных")
                       : QStringLiteral("Изменение поля для экспорта во внешную базу данных"));
    if (list())
        load();
    // An unknown source is told, and the editor opens all the same.
    CommandGuard::run([this] { RebuildColumns(); });
}

// Refills the column list for the current source while keeping the column text as it was. With no
// source, or no connection for a table source, the list is left empty and only the text remains.
void TNewExport::RebuildColumns() {
    QString source = cbDataBase->currentText().trimmed();
    // With the box empty, the source stored in the row is used.
    if (source.isEmpty() && list())
        source = list()->fieldByName(QStringLiteral("DataBase")).AsString().trimmed();
    // Taken before clear(), which empties the edit line of an editable combo box as well.
    const QString shown = cbFieldName->currentText();
    cbFieldName->clear();
    QStringList names;
    if (source.compare(QLatin1String("Setup"), Qt::CaseInsensitive) == 0) {
        names = SetupNames();
    } else if (source.compare(QLatin1String("Vlm5"), Qt::CaseInsensitive) == 0) {
        names = Vlm5Names();
    } else if (!source.isEmpty() && DM2 && DM2->DatabaseConnected()) {
        // The name is looked up in the catalogue, never put into a statement.
        DbConnection& c = DbConnection::current();
        const QSqlDatabase db = c.database();
        // One table name, owner-qualified or bracketed at most.
        static const QRegularExpression plainName(QStringLiteral(R"(^(\[?\w+\]?\.)?\[?\w+\]?$)"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
        // The pattern is tested first, so other text never reaches the catalogue. "Object" and
        // "[dbo].[Object]" pass; "a.b.c" and a name with a space do not.
        if (!plainName.match(source).hasMatch() || !c.dialect().tableExists(db, source)) {
            // The text is put back before the throw, or an unknown table would cost the user the
            // column name already entered.
            cbFieldName->setEditText(shown);
            throw VlmError(QStringLiteral("Таблица \"%1\" не найдена в базе данных").arg(source));
        }
        for (const CatalogColumn& column : c.dialect().columns(db, source))
            if (!names.contains(column.name, Qt::CaseInsensitive))
                names << column.name;
    }
    cbFieldName->addItems(names);
    // Filling an empty combo box selects its first item, so the former text has to be restored in
    // either branch; otherwise the first column would silently replace it. findText minds case
    // here, so a differently cased name stays as typed.
    const int at = cbFieldName->findText(shown);
    if (at >= 0)
        cbFieldName->setCurrentIndex(at);
    else
        cbFieldName->setEditText(shown);
}

void TNewExport::Save() {
    Dataset* ds = list();
    if (!ds)
        return;
    const QString name = edName->text().trimmed();
    const QString source = cbDataBase->currentText().trimmed();
    const QString column = cbFieldName->currentText().trimmed();
    // toInt gives 0 for an empty or unreadable text, so the one test for 0 below covers a missing
    // size too.
    const int size = edSize->text().trimmed().toInt();
    if (name.isEmpty() || source.isEmpty() || column.isEmpty() || size == 0) {
        Prompt::warning(
            QStringLiteral("Прежде чем сохранить необходимо заполнить поля \"База данных\", \"Имя поля "
                           "базы данных\", \"Имя поля во внешней базе данных\" и \"Размер поля\" !"));
        // Nothing has been written to the row yet, so the user can complete the boxes and save
        // again.
        return;
    }
    // Fields can be set only in edit or insert state, so a row that has left it is opened again.
    if (!editing())
        ds->edit();
    ds->fieldByName(QStringLiteral("Name")).setAsString(name);
    ds->fieldByName(QStringLiteral("DataBase")).setAsString(source);
    ds->fieldByName(QStringLiteral("FieldName")).setAsString(column);
    ds->fieldByName(QStringLiteral("Size")).setAsInteger(size);
    // The note may be empty and is stored untrimmed, unlike the three names.
    ds->fieldByName(QStringLiteral("Note")).setAsString(edNote->text());
    ds->post();
    if (Hint == QLatin1String("New")) {
        // The next row is begun at once and the window stays open with Hint still "New".
        // Cancelling then drops only this last, unposted row; those saved before it remain.
        ds->append();
        load();
        RebuildColumns();
        return;
    }
    // Hint now carries the outcome, which is why ShowNewExport has to set it anew at each opening.
    Hint = QStringLiteral("Ok");
    closeEditor();
    accept();
}

void TNewExport::Cancel() {
    Hint = QStringLiteral("Cancel");
    closeEditor();
    // The base class is called directly: this class's own reject() leads back to Cancel() and
    // would recurse without end.
    QDialog::reject();
}

// Escape and the window's close button arrive here in QDialog, so they drop the row just as the
// cancel button does.
void TNewExport::reject() {
    CommandGuard::run([this] { Cancel(); });
}

// A row left unposted (the empty row after the last save) goes.
void TNewExport::closeEditor() {
    if (editing())
        list()->cancel();
}

// The caller appends or opens the row first. Hint must be set before FormShow, which picks the
// title by it.
void ShowNewExport(const QString& hint) {
    if (!NewExport)
        NewExport = new TNewExport;
    NewExport->Hint = hint;
    NewExport->FormShow();
    Modal::exec(NewExport);
    // However it closed, nothing stays half-edited.
    if (editing())
        list()->cancel();
}
