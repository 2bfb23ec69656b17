/*
 * Supplies the detail cards with what they show beside their fields, such as names from
 * directories, fill names, colours and decision texts, and carries out small actions like adding a
 * room kind or a bank and opening an attached document. Names are looked up partly in the shared
 * datasets of DM1 and DM2, whose cursors may move, and partly by direct queries on the current
 * connection. Missing or null values mostly end as empty texts, so a half-filled record can be
 * shown. Changes to a record are left unposted for the caller.
 */
#include "register/records/DetailCardsLogic.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/Data1Handlers.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "register/records/DecisionLogic.h"
#include "shell/StartData.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>

namespace DetailCards {

namespace {
// A column the dataset does not have gives a null value, just like an empty field, so callers need
// only one check.
QVariant value(const Dataset& ds, const char* column) {
    const DatasetField* f = ds.findField(QString::fromLatin1(column));
    return f ? f->Value() : QVariant();
}
// Null and missing columns become 0, which the checks on kinds below count as an ordinary value.
int number(const Dataset& ds, const char* column) {
    return value(ds, column).toInt();
}
// A closed dataset is opened on demand; false means only that there is no dataset at all.
bool open(Dataset* ds) {
    if (!ds)
        return false;
    if (!ds->isActive())
        ds->open();
    return true;
}
QStringList column(const QString& sql) {
    QStringList r;
    QSqlQuery q = SqlRun::exec(DbConnection::current(), sql);
    while (q.next())
        r << q.value(0).toString();
    return r;
}
bool editing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}
} // namespace

// The commit is inside the try block, so a commit that fails is rolled back too. The reread runs
// after the rollback, so that it picks up the restored rows, and the exception then goes on to the
// caller.
void InTransaction(const std::function<void()>& work, const std::function<void()>& reread) {
    Transaction tx(DbConnection::current());
    try {
        work();
        tx.commit();
    } catch (...) {
        tx.rollback();
        if (reread)
            reread();
        throw;
    }
}

// The index is a position in the symbol list counted from 0, not a record ID. With 10 symbols, 9
// is the last one that gives a name, and 10, a negative or an unreadable index gives an empty
// text. Names are cut to 50 characters.
QString PrimitiveName(const QVariant& index) {
    if (index.isNull())
        return QString();
    bool ok = false;
    const int i = index.toInt(&ok);
    const TVlmSymbols& symbols = StartData().Symbols;
    if (!ok || i < 0 || i >= symbols.Symbols.size())
        return QString();
    return symbols.Symbols.at(i).Name.left(50);
}

// Red is in the lowest byte, then green, then blue: 255 is pure red and 65280 pure green. Higher
// bits are ignored, so -1 gives white.
QColor ColourOfStored(const QVariant& stored) {
    const quint32 v = quint32(stored.toLongLong());
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Text that cannot be read as a number counts as 0, and 0 gives the fallback. A stored black,
// which is also 0, therefore shows as the fallback colour.
QColor SwatchColour(const QString& text, const QColor& fallback) {
    qint32 v = 0;
    try {
        v = VlmFunctions::StrToIntLenient(text);
    } catch (const VlmError&) {
        v = 0;
    }
    return v == 0 ? fallback : ColourOfStored(v);
}

// The reverse of ColourOfStored: red 255, green 128 and blue 64 give 255 + 32768 + 4194304 =
// 4227327. Transparency is not kept.
int StoredColour(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QStringList Letters() {
    return column(QStringLiteral("Select Litera From TypeLitera Order by Litera"));
}

QStringList StandardDescriptions() {
    return {QStringLiteral("Земельна ділянка"), QStringLiteral("Землеволодіння"),
            QStringLiteral("Землекористування"), QStringLiteral("Землі"),
            QStringLiteral("Землі загального користування")};
}

QStringList ArrowAngles() {
    return {QStringLiteral("180"), QStringLiteral("90"), QStringLiteral("-90"), QStringLiteral("0")};
}

QString NumberAndName(Dataset* directory, const QString& key, const QVariant& id) {
    if (id.toInt() <= 0 || !directory || !directory->isActive())
        return QString();
    const QVariant number = directory->lookup(key, id, QStringLiteral("Number"));
    const QVariant name = directory->lookup(key, id, QStringLiteral("Name"));
    // The result is empty only when both parts are missing. With one of them the separating space
    // remains, so number 5 without a name gives "5 ".
    if (number.isNull() && name.isNull())
        return QString();
    return number.toString() + QLatin1Char(' ') + name.toString();
}

// The two directories must already be open, because NumberAndName does not open them and returns
// an empty text for a closed one. The fill is taken from the symbol list instead, with ID_TypeFill
// as the position.
PlanInfo ShowPlanInfo(const Dataset& plan) {
    PlanInfo r;
    r.typeLand = NumberAndName(DM2->TbTypeLand, QStringLiteral("ID_TypeLand"), value(plan, "ID_TypeLand"));
    r.typeUses = NumberAndName(DM2->TbTypeUses, QStringLiteral("ID_TypeUses"), value(plan, "ID_TypeUses"));
    r.fill = PrimitiveName(value(plan, "ID_TypeFill"));
    return r;
}

QString RoomKindName(const QVariant& id) {
    if (id.isNull())
        return QString();
    return Data1Handlers::firstRow(DbConnection::current(),
                                   QStringLiteral("Select Name From TypeRoom Where ID_TypeRoom = ?"), {id})
        .value(0)
        .toString();
}

QStringList RoomKinds() {
    return column(QStringLiteral("Select Name From TypeRoom Order By Name"));
}

int FindOrAddRoomKind(const QString& name) {
    DbConnection& c = DbConnection::current();
    // Compared here, so that Cyrillic matches regardless of case on both back ends.
    QSqlQuery q =
        SqlRun::exec(c, QStringLiteral("Select ID_TypeRoom, Name From TypeRoom Order By ID_TypeRoom"));
    // The wanted name is lowered once, and rows are read by rising ID, so among names differing
    // only in case the lowest ID is returned. Spaces are not trimmed and count as a difference.
    const QString wanted = name.toLower();
    while (q.next())
        if (q.value(1).toString().toLower() == wanted)
            return q.value(0).toInt();
    // The next ID is one above the highest: 13 after 12. In an empty table Max is null, which
    // reads as 0, so the first kind gets 1.
    const int id =
        Data1Handlers::firstRow(c, QStringLiteral("Select Max(ID_TypeRoom) From TypeRoom")).value(0).toInt() +
        1;
    Data1Handlers::exec(c, QStringLiteral("Insert Into TypeRoom (ID_TypeRoom, Name) Values (?, ?)"),
                        {id, name});
    return id;
}

// Leaves DM1->QbDecision on the decision it found, which is also the record TakeDecision would
// copy from.
QString DecisionTextOf(const QVariant& id) {
    Dataset* decisions = DM1->QbDecision;
    if (id.isNull() || !open(decisions))
        return QString();
    if (!decisions->locate(QStringLiteral("ID_Decision"), id))
        return QString();
    return Decisions::DecisionText(*decisions);
}

// Copies from the record current in DM1->QbDecision, so the decision has to be chosen there first.
void TakeDecision(Dataset& record, const QString& dateColumn) {
    Dataset* decisions = DM1->QbDecision;
    if (!editing(record))
        record.edit();
    record.fieldByName(QStringLiteral("ID_Decision")).setValue(value(*decisions, "ID_Decision"));
    DatasetField& date = record.fieldByName(dateColumn);
    // The decision's date is only a default: a date already entered in the record stays.
    if (date.displayText().trimmed().isEmpty())
        date.setValue(value(*decisions, "Dec_Date"));
}

// Kinds below 3 are persons, the rest firms; a missing kind reads as 0 and so counts as a person.
// HolderColumn and ShowLiminationInfo use the same limit, and all three must change together, or
// the list offered would not fit the column filled.
QString HolderList(const Dataset& limination) {
    return number(limination, "ID_TypeUser") < 3 ? QStringLiteral("ListPeople") : QStringLiteral("ListFirm");
}

QString HolderColumn(const Dataset& limination) {
    return number(limination, "ID_TypeUser") < 3 ? QStringLiteral("ID_People") : QStringLiteral("ID_Firm");
}

LiminationInfo ShowLiminationInfo(const Dataset& limination) {
    LiminationInfo r;
    r.endDateShown = number(limination, "ID_TypeTermin") == 1;
    r.decision = DecisionTextOf(value(limination, "ID_Decision"));
    const int kind = number(limination, "ID_TypeUser");
    if (kind < 3) {
        const QVariant id = value(limination, "ID_People");
        if (!id.isNull() && open(DM1->QsPeople))
            r.holder =
                DM1->QsPeople->lookup(QStringLiteral("ID_People"), id, QStringLiteral("Family")).toString();
    } else {
        const QVariant id = value(limination, "ID_Firm");
        if (!id.isNull() && open(DM1->QsFirm))
            r.holder =
                DM1->QsFirm->lookup(QStringLiteral("ID_Firm"), id, QStringLiteral("Name_Who")).toString();
    }
    // A null or negative style means no fill name; other values are positions in the symbol list.
    const QVariant style = value(limination, "BrushStyle");
    if (!style.isNull() && style.toInt() >= 0)
        r.fill = PrimitiveName(style);
    return r;
}

QStringList DocumentNames() {
    return {QStringLiteral("акт готовності"),
            QStringLiteral("визначення судебної колегії по цівільним справам"),
            QStringLiteral("договір дарування"),
            QStringLiteral("договір довічного утримання"),
            QStringLiteral("договір забудови"),
            QStringLiteral("договір купівлі-продажу"),
            QStringLiteral("договір міни"),
            QStringLiteral("договір надання безстрокового користування"),
            QStringLiteral("рішення виконкому"),
            QStringLiteral("рішення нарсуду"),
            QStringLiteral("рішення Обл. суду"),
            QStringLiteral("свідоцтво загального майна подружжя"),
            QStringLiteral("свідоцтво про право власності"),
            QStringLiteral("свідоцтво про право на спадщину "),
            QStringLiteral("свідоцтво про придбання майна з публічних торгів")};
}

namespace {
// The function-local static is created on first use. It is returned by reference, so that
// SetFileOpener can replace it.
FileOpener& opener() {
    static FileOpener o;
    return o;
}
} // namespace

// An empty function brings back opening through the desktop.
void SetFileOpener(FileOpener o) {
    opener() = std::move(o);
}

bool OpenAttached(const QString& path) {
    // A path without a dot is taken as no file and ends quietly, unlike a missing file, which is
    // reported.
    if (!path.contains(QLatin1Char('.')))
        return false;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        Prompt::error(QStringLiteral("Не найден файл документа - ") + path);
        return false;
    }
    // The path comes from the shared database, written by any user: a
    // program or a desktop entry is never started from here.
    const bool runnable =
        info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
    // A runnable file is refused before either way of opening is tried, including a replaced
    // opener, and the user gets the same message as for a failed opening.
    const bool opened =
        !runnable && (opener() ? opener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
    if (!opened)
        Prompt::error(QStringLiteral("Не удалось открыть файл документа - ") + path);
    return opened;
}

namespace {
// An MFO text that may name a bank: six characters, above 0.
int mfo(const QString& text) {
    if (text.size() != 6)
        return 0;
    try {
        // A negative number can also fill six characters, as in "-12345". It becomes 0, which both
        // callers refuse.
        return qMax(0, VlmFunctions::StrToIntLenient(text));
    } catch (const VlmError&) {
        return 0;
    }
}
} // namespace

// The bank's code is itself the key ID_Bank. A successful search leaves DM1->QbBank on that bank.
QString BankName(const QString& mfoText) {
    const int code = mfo(mfoText);
    Dataset* banks = DM1->QbBank;
    if (code <= 0 || !open(banks) || !banks->locate(QStringLiteral("ID_Bank"), code))
        return QString();
    return value(*banks, "Name").toString();
}

// The table is queried directly, not through DM1->QbBank, and that dataset is not reread after the
// insert. An existing bank keeps its name, and false is returned for it as for an unusable code.
bool AddBankIfNew(const QString& mfoText, const QString& name) {
    const int code = mfo(mfoText);
    if (code <= 0)
        return false;
    DbConnection& c = DbConnection::current();
    if (!Data1Handlers::firstRow(c, QStringLiteral("Select ID_Bank From Bank Where ID_Bank = ?"), {code})
             .isEmpty())
        return false;
    Data1Handlers::exec(c, QStringLiteral("Insert Into Bank (ID_Bank, Name) Values (?, ?)"), {code, name});
    return true;
}

} // namespace DetailCards
