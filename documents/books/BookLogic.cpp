/*
 * Holds the rules behind the windows for registration books: captions and sort orders, quick
 * finds, printing, deletion, save checks, and the copying and numbering of entries. Most of it
 * works on datasets shared through DM1, so the current record of the book list decides which book
 * is printed or emptied. The sort functions turn a button's name into an order line, build a
 * statement around it and reopen the list. Copying an entry hands the new record to a numbering
 * guard that stays hooked into the dataset's events until that record is posted or cancelled.
 */
#include "documents/books/BookLogic.h"

#include "common/VlmFunctions.h"
#include "data/Data1.h"
#include "directories/Seek.h"
#include "forms/FormProtocol.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/report/ReportDatasetSource.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/Transaction.h"
#include "platform/system/IniFile.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/StartData.h"

#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <memory>

using namespace Qt::StringLiterals;

namespace Books {

namespace {
QString text(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsString();
}
int integer(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsInteger();
}
} // namespace

const QStringList& KindNames() {
    static const QStringList names = {
        u"реєстрації державних актів на право власності на земельну ділянку фізичних осіб"_s,
        u"реєстрації державних актів на право власності на земельну ділянку юридичних осіб"_s,
        u"реєстрації державних актів на право постійного користування земельною ділянкою"_s,
        u"реєстрації договорів оренди землі"_s,
        u"записів (реєстрації) державних актів на право колективної власності на землю"_s,
        u"записів (реєстрації) державних актів на право приватної власності на землю"_s,
        u"записів (реєстрації) державних актів на право постійного користування землю (громадянами)"_s,
        u"записів (реєстрації) державних актів на право постійного користування землю"_s,
        u"реєстрації договорів на право тимчасового користування землею (в тому числі на умовах оренди)"_s,
        u"записів (реєстрації) державних актів на право власності на землю"_s,
        u"реєстрації державних актів на право постійного користування земелею (громадянами)"_s,
        u"записів (реєстрації) державних актів на право постійного користування землю (юридичними особами)"_s,
        u"записів (реєстрації) договорів на право тимчасового користування землею (в тому числі на умовах "
        "оренди)"_s,
        u"записів державної реєстрації договорів оренди землі"_s,
    };
    return names;
}

// Kinds count from 1 and the list from 0, so kind 1 reads item 0 and kind 14 reads item 13. Kinds
// outside that range, such as 0 for a book whose kind is not chosen, give an empty string instead
// of an index out of range.
QString KindName(int kind) {
    return kind >= 1 && kind <= 14 ? KindNames().at(kind - 1) : QString();
}

// Each row ties a button's name to its hint and to the order line that BookSql appends. The names
// are the lookup keys, so they must match the names the buttons carry.
const QList<Documents::SortOrder>& BookSorts() {
    static const QList<Documents::SortOrder> sorts = {
        {u"sbSortNumber"_s, u"Сортировка по штрих-коду"_s, u"Order By Barcode"_s},
        {u"sbSortIKN"_s, u"Сортировка по коду КУАТУ"_s, u"Order By ID_Kuatu, Number"_s},
        {u"sbSortNum"_s, u"Сортировка по номеру"_s, u"Order By Number"_s},
        {u"SpeedButton3"_s, u"Сортировка по дате сверки"_s, u"Order By DateCorrect"_s},
        {u"SpeedButton4"_s, u"Сортировка по дате сканирования"_s, u"Order By DateScan"_s},
        {u"SpeedButton5"_s, u"Сортировка по дате оцифровки"_s, u"Order By DateInput"_s},
        {u"SpeedButton6"_s, u"Сортировка по количеству записей"_s, u"Order By Count"_s},
        {u"SpeedButton7"_s, u"Сортировка по сумме в том числе паи"_s, u"Order By CountPai"_s},
        {u"SpeedButton1"_s, u"Сортировка по книге регистрации"_s, u"Order By ID_Type, Number"_s},
    };
    return sorts;
}

// The list is built once, on the first call: six fixed orders, then one for each of the fourteen
// kinds of book.
const QList<Documents::SortOrder>& StatisticsSorts() {
    static const QList<Documents::SortOrder> sorts = [] {
        QList<Documents::SortOrder> r = {
            {u"sbSortRegID"_s, u"Сортировка по коду КУАТУ"_s, u"Order By IKN"_s},
            {u"sbSortRegName"_s, u"Сортировка по району"_s, u"Order By S_Name"_s},
            {u"SpeedButton21"_s, u"Сортировка по количеству внесённых книг"_s, u"Order By CountBook"_s},
            {u"SpeedButton22"_s, u"Сортировка по количеству оцифрованных книг"_s, u"Order By RealBook"_s},
            {u"SpeedButton23"_s, u"Сортировка по количеству записей в книгах"_s, u"Order By CountRec"_s},
            {u"SpeedButton24"_s, u"Сортировка по количеству оцифрованных записей"_s, u"Order By RealRec"_s},
        };
        // Kind 1 belongs to SpeedButton2; the others follow at k + 6, so kind 2 has SpeedButton8
        // and kind 14 has SpeedButton20. The column number is padded to two digits, giving S01 for
        // kind 1 and S14 for kind 14.
        for (int k = 1; k <= 14; ++k)
            r << Documents::SortOrder{k == 1 ? u"SpeedButton2"_s : QStringLiteral("SpeedButton%1").arg(k + 6),
                                      u"Сортировка по книге "_s + KindName(k),
                                      QStringLiteral("Order By S%1").arg(k, 2, 10, QLatin1Char('0'))};
        return r;
    }();
    return sorts;
}

// The order line goes in as it stands, on a line of its own, so it must be a whole clause or
// empty.
QString BookSql(const QString& orderLine) {
    return QStringLiteral("Select *\nFrom BookReg\n") + orderLine;
}

QString StatisticsSql(const QString& orderLine) {
    return QStringLiteral("Select *\nFrom BookStat\n") + orderLine;
}

namespace {
// Reads the list again on the statement of the button's order line; nothing
// for a name the sorts lack.
void reopenSorted(Dataset& list, const QList<Documents::SortOrder>& sorts, const QString& button,
                  QString (*statement)(const QString&)) {
    // An unknown name leaves the list open with its present statement and order.
    if (const Documents::SortOrder* s = Documents::FindSort(sorts, button)) {
        // The database does the ordering, so a new order means a new statement and a fresh read of
        // the list.
        list.close();
        list.setSql(statement(s->orderLine));
        list.open();
    }
}
} // namespace

void SortBooks(const QString& button) {
    reopenSorted(*DM1->QbBookReg, BookSorts(), button, BookSql);
}

void SortStatistics(const QString& button) {
    reopenSorted(*DM1->QbBookStat, StatisticsSorts(), button, StatisticsSql);
}

// An empty result means there is nothing to report: either the list has no rows or the barcode was
// found and the list now stands on it. Any other result is the message for the user.
QString BookFind(Dataset& books, const QString& answer) {
    if (!Forms::hasRows(books) ||
        Documents::LocatePrefix(books, QStringLiteral("Barcode"), Documents::BarcodeForms(answer)))
        return QString();
    return u"Штрихкод "_s + answer + u" не найден в базе !"_s;
}

bool StartsEntryFind(QChar typed) {
    return Seek::StartsTypedFind(typed);
}

// The character that started the find chooses the field: a non-digit looks in User_Name, a digit
// in one of the two numeric fields. As in BookFind, an empty result stands for success or an empty
// list.
QString EntryFind(Dataset& entries, QChar typed, const QString& answer) {
    if (!Forms::hasRows(entries))
        return QString();
    if (!typed.isDigit()) {
        if (Documents::LocatePrefix(entries, QStringLiteral("User_Name"), {answer}))
            return QString();
        return u"Субъект права "_s + answer + u" не найден в базе !"_s;
    }
    // The length of the answer separates the two numbers: "12345" has five characters and is
    // looked up as an entry number, "123456" has six and is looked up in ID_Kuatu.
    if (answer.size() > 5) {
        if (Documents::LocatePrefix(entries, QStringLiteral("ID_Kuatu"), {answer}))
            return QString();
        return u"Кадастровый номер "_s + answer + u" не найден в базе !"_s;
    }
    if (Documents::LocatePrefix(entries, QStringLiteral("Number"), {answer}))
        return QString();
    return u"Номер записи "_s + answer + u" не найден в базе !"_s;
}

QString EntryEditor(int kind) {
    return kind >= 4 ? QStringLiteral("NewBookOre") : QStringLiteral("NewBookRec");
}

// Gives the bare file name; PrintBook turns it into a path. Several kinds share one template, such
// as 3 with 8 and 4 with 14, while kinds 5, 9 and 13 fall to the default and give an empty name.
QString TemplateFor(int kind) {
    const char* name = nullptr;
    switch (kind) {
    case 1:
        name = "Книга регистрации госактов на право собственности для физических лиц.frf";
        break;
    case 2:
        name = "Книга регистрации госактов на право собственности для юридических лиц.frf";
        break;
    case 3:
    case 8:
        name = "Книга регистрации госактов на право постоянного пользования.frf";
        break;
    case 4:
    case 14:
        name = "Книга регистрации договоров аренды.frf";
        break;
    case 6:
    case 10:
        name = "Книга регистрации госактов на право собственности.frf";
        break;
    case 7:
    case 11:
        name = "Книга регистрации госактов на право постоянного пользования для физических лиц.frf";
        break;
    case 12:
        name = "Книга регистрации госактов на право постоянного пользования для юридических лиц.frf";
        break;
    default:
        return QString();
    }
    // The names are Cyrillic in narrow literals, so they have to be decoded as UTF-8; the Latin-1
    // conversion used for field names would garble them.
    return QString::fromUtf8(name);
}

void PrintBook() {
    Dataset& books = *DM1->QbBookReg;
    if (!Forms::hasRows(books))
        return;
    const QString name = TemplateFor(integer(books, "ID_Type"));
    if (name.isEmpty())
        return;
    // The report's name for the entries is paired with the dataset before the run, so that the
    // pair is in place when the template asks for its data.
    ReportDatasetSource::addReportDataset(QStringLiteral("dm1.frBookRec"), QStringLiteral("dm1.TbBookRec"));
    ReportRunner().RunReportTemplate(ReportTemplates::Path(name), false);
}

bool DeleteBook(Dataset& books) {
    if (!Forms::hasRows(books))
        return false;
    // The count comes from the database and not from the entry list, so the answer does not depend
    // on whether that list is open or where it stands. A missing value reads as 0.
    const int entries = SqlRun::firstRow(QStringLiteral("Select Count(*) From BookRec Where ID_BookReg = ?"),
                                         {books.fieldByName(QStringLiteral("ID_Bookreg")).Value()})
                            .value(0)
                            .toInt();
    if (entries > 0) {
        // The arg call binds to the last literal only, so a percent sign inside the book's number
        // is not taken for a placeholder. Book 12 with 3 entries gives a message with "12" and
        // "(3)".
        Prompt::error(
            u"Книга регистрации номер "_s + text(books, "Number") +
            u" содержит записи (%1) и не может быть удалена ! Удалите сначала все её записи."_s.arg(entries));
        return false;
    }
    if (!Prompt::confirm(u"Вы уверены, что хотите удалить книгу регистрации номер "_s +
                         text(books, "Number") + u" ?"_s))
        return false;
    books.deleteRecord();
    return true;
}

bool DeleteEntry() {
    Dataset& entries = *DM1->TbBookRec;
    if (!Forms::hasRows(entries) ||
        !Prompt::confirm(u"Вы уверены, что хотите удалить текущую запись государственной регистрации ?"_s))
        return false;
    // The key is taken while the entry is still current; after the deletion the dataset no longer
    // stands on it.
    const QVariant key = entries.fieldByName(QStringLiteral("ID_BookRec")).Value();
    {
        Transaction t(DbConnection::current());
        // The links go before the entry they refer to, and one commit covers both, so links are
        // not left pointing at an entry that is gone.
        SqlRun::exec(QStringLiteral("Delete From BookLnk Where ID_BookRec = ?"), {key});
        entries.deleteRecord();
        t.commit();
    }
    // The links were removed by a direct statement the dataset knows nothing of, so an open link
    // list has to be read again.
    if (DM1->TbBookLnk->isActive())
        DM1->TbBookLnk->refresh();
    return true;
}

// Works by two statements over the whole book instead of walking the entry list. A result of 0
// also covers an empty list and a declined question.
int DeleteAllEntries() {
    Dataset& entries = *DM1->TbBookRec;
    if (!Forms::hasRows(entries) ||
        !Prompt::confirm(
            u"Вы уверены, что хотите удалить все записи в книге государственной регистрации ?"_s))
        return 0;
    const QVariant book = DM1->QbBookReg->fieldByName(QStringLiteral("ID_Bookreg")).Value();
    DbConnection& c = DbConnection::current();
    int deleted = 0;
    {
        Transaction t(c);
        // The links must go first: the subquery finds them through BookRec, and once the entries
        // were deleted it would match nothing and leave the links behind.
        SqlRun::exec(
            c,
            QStringLiteral("Delete From BookLnk Where ID_BookRec In (Select ID_BookRec From BookRec Where "
                           "ID_BookReg = ?)"),
            {book});
        QSqlQuery q = SqlRun::exec(c, QStringLiteral("Delete From BookRec Where ID_BookReg = ?"), {book});
        // The count comes from the statement itself, so it covers the rows the database really
        // held, not the rows the list was showing.
        deleted = q.numRowsAffected();
        t.commit();
    }
    // The rows were deleted past the dataset, so the list is closed and opened to drop those it
    // still holds.
    entries.close();
    entries.open();
    return deleted;
}

// Kind 1 gets captions for a person, kinds 2 and 3 captions for an enterprise. The empty list for
// the rest tells the caller to leave its captions alone.
QStringList HolderCaptions(int kind) {
    if (kind == 1)
        return {u"ФИО"_s, u"Индивидуальный номер"_s, u"Адрес проживания"_s};
    if (kind == 2 || kind == 3)
        return {u"Предприятие"_s, u"Код предприятия"_s, u"Юридический адрес"_s};
    return {};
}

QString BookMessage() {
    return u"Прежде чем сохранить необходимо заполнить поля \"Серия и номер книги\", \"Книга\" и \"Код "
           "КУАТУ\" !"_s;
}

// Text of spaces alone counts as not filled in, and a kind of 0 as not chosen. The three
// conditions match the three fields BookMessage names, so the two must change together.
bool BookCanSave(const Dataset& book) {
    return !text(book, "Number").trimmed().isEmpty() && integer(book, "ID_Type") != 0 &&
           !text(book, "ID_Kuatu").trimmed().isEmpty();
}

QString EntryMessage() {
    return u"Прежде чем сохранить необходимо заполнить поля \"Номер по порядку\" и \"Площадь\" !"_s;
}

// An area of exactly 0 counts as not filled in, so an entry without an area is refused even when
// its number is given.
bool EntryCanSave(const Dataset& entry) {
    return entry.fieldByName(QStringLiteral("Area")).AsFloat() != 0 &&
           !text(entry, "Number").trimmed().isEmpty();
}

QString LeaseEntryMessage() {
    return u"Прежде чем сохранить необходимо заполнить поля \"Книга регистрации\" и \"Площадь\" !"_s;
}

// Asks for a chosen book where EntryCanSave asks for a number; LeaseEntryMessage names the same
// two fields.
bool LeaseEntryCanSave(const Dataset& entry) {
    return entry.fieldByName(QStringLiteral("Area")).AsFloat() != 0 && integer(entry, "ID_BookReg") != 0;
}

QString StatisticsMessage() {
    return u"Прежде чем сохранить необходимо заполнить поле \"Код КУАТУ (1 и 2 уровни)\" и \"Наименование\" !"_s;
}

void CopyEntry(Dataset& entries) {
    // Pending changes are stored first, so the copy is made from the saved state of the entry.
    entries.post();
    QList<std::pair<QString, QVariant>> values;
    for (DatasetField* f : entries.fields()) {
        const QString name = f->name();
        // Only stored columns are copied, since calculated ones cannot be assigned. The entry's
        // key, its book and its creation date are left to what the append gives the new record.
        if (f->kind() != FieldKind::Data ||
            name.compare(QLatin1String("ID_BookRec"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("ID_BookReg"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("DateCreate"), Qt::CaseInsensitive) == 0)
            continue;
        values << std::pair{name, f->Value()};
    }
    // Both the values and the number must be read before the append, which moves the dataset to a
    // blank record.
    const QString number = text(entries, "Number");
    entries.append();
    for (const auto& [name, value] : values)
        entries.fieldByName(name).setValue(value);
    // The loop above has also copied the old Number; it is replaced here with the following one.
    const QString next = VlmFunctions::IncRegistryNumber(number, 1);
    entries.fieldByName(QStringLiteral("Number")).setAsString(next);
    // The proposal is read back from the field, not taken from next, because the guard later
    // compares it with the field's text and the two must be equal to the character.
    ProposeEntryNumber(
        entries, entries.fieldByName(QStringLiteral("Number")).AsString(),
        [](const QVariant&, const QString& taken) { return VlmFunctions::IncRegistryNumber(taken, 1); });
}

// Wraps three of the dataset's handlers and returns at once; the check itself runs later, inside
// the post. Call it after the new record is appended and its number set. An empty proposal
// installs nothing.
void ProposeEntryNumber(Dataset& entries, const QString& proposed, const NextNumber& next) {
    if (proposed.isEmpty())
        return;
    // The handlers the guard wraps, put back once the pending entry is
    // posted or cancelled.
    struct Kept {
        Dataset::Event beforePost, afterPost, afterCancel;
        // Makes removal happen once. A second run would put the old handlers over others installed
        // since.
        bool removed = false;
    };
    // The handlers outlive this call, so the saved ones sit in shared state that each closure
    // keeps alive.
    auto kept = std::make_shared<Kept>(Kept{entries.BeforePost, entries.AfterPost, entries.AfterCancel});
    Dataset* ds = &entries;
    // Runs last in a handler: it replaces the handler being run.
    const auto remove = [kept, ds] {
        if (kept->removed)
            return;
        kept->removed = true;
        ds->BeforePost = kept->beforePost;
        ds->AfterPost = kept->afterPost;
        ds->AfterCancel = kept->afterCancel;
    };
    entries.BeforePost = [kept, proposed, next](Dataset& d) {
        // A local copy holds the shared state even if the handler called next replaces BeforePost
        // and so destroys this closure.
        const auto k = kept;
        // The earlier handler runs first because it may still change the record; the check below
        // must see the number about to be stored.
        if (k->beforePost)
            k->beforePost(d);
        DatasetField& number = d.fieldByName(QStringLiteral("Number"));
        // Changes to an existing entry and numbers that differ from the proposal pass untouched.
        if (d.state() != Dataset::State::Insert || number.AsString() != proposed)
            return;
        DbConnection& c = DbConnection::current();
        // On SQLite the post's transaction holds the database's write lock.
        if (c.dialect().kind() == DbKind::PostgreSQL)
            SqlRun::exec(c,
                         QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                             .arg(c.dialect().quoteIdentifier(QStringLiteral("BookRec"))),
                         {}, SqlText::Ready);
        const QVariant book = d.fieldByName(QStringLiteral("ID_BookReg")).Value();
        const auto taken = [&](const QString& n) {
            return SqlRun::firstRow(c,
                                    QStringLiteral("Select Count(*) From BookRec Where ID_BookReg = ? And "
                                                   "Number = ?"),
                                    {book, n})
                       .value(0)
                       .toInt() > 0;
        };
        QString candidate = proposed;
        // With a next that adds one, a proposal of 15 while 15 and 16 are taken ends at 17. The
        // loop also stops when next returns its own input, and after 100000 steps, so it cannot
        // run forever.
        for (int i = 0; i < 100000 && taken(candidate); ++i) {
            const QString following = next(book, candidate);
            if (following == candidate)
                break;
            candidate = following;
        }
        if (candidate != proposed)
            number.setAsString(candidate);
    };
    entries.AfterPost = [kept, remove](Dataset& d) {
        // Removing the guard assigns to AfterPost, which destroys this closure and its captures
        // while it is running. Everything needed afterwards is therefore copied to locals first.
        const auto k = kept;
        const auto r = remove;
        const Dataset::Event after = k->afterPost;
        // The guard goes only when the dataset is back to browsing; in any other state it stays
        // for the record being worked on.
        if (d.state() == Dataset::State::Browse)
            r();
        // The earlier handler runs after the removal, so if it starts another entry and proposes a
        // number for it, that new guard is not undone here.
        if (after)
            after(d);
    };
    entries.AfterCancel = [kept, remove](Dataset& d) {
        const auto k = kept;
        const auto r = remove;
        const Dataset::Event after = k->afterCancel;
        // A cancel ends the pending entry, so the guard goes without a look at the state; the
        // locals above serve the same purpose as in AfterPost.
        r();
        if (after)
            after(d);
    };
}

// Changes the record without posting it, so the choice can still be cancelled along with the rest
// of the edit.
void TakeFirm(Dataset& book) {
    // A record already being edited or inserted keeps its pending values; only a browsed one is
    // switched to editing.
    if (!Forms::editing(book))
        book.edit();
    book.fieldByName(QStringLiteral("ID_Firm"))
        .setValue(DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value());
    // A person already chosen stays, even when the firm has just changed.
    if (book.fieldByName(QStringLiteral("ID_People")).AsInteger() != 0)
        return;
    // ID_Working settles equal dates, so the same firm gives the same person each time.
    const QVariantList first = SqlRun::firstRow(
        DbConnection::current(),
        QStringLiteral("Select ID_People From Working Where ID_Firm = ? Order By DateIn, ID_Working"),
        {DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value()});
    // A firm without employees returns no row, and the person is left as it was.
    if (!first.isEmpty())
        book.fieldByName(QStringLiteral("ID_People")).setValue(first.first());
}

// The members' initial values serve as the defaults, so a missing key gives 736, 244 or book 1,
// and an empty StatCode.
Panels ReadPanels(const QString& iniFile) {
    Panels p;
    const IniFile ini(iniFile);
    const QString section = QStringLiteral("Book");
    p.PanelRight = ini.ReadInteger(section, QStringLiteral("PanelRight"), p.PanelRight);
    p.PanelTop = ini.ReadInteger(section, QStringLiteral("PanelTop"), p.PanelTop);
    p.BookCode = ini.ReadInteger(section, QStringLiteral("BookCode"), p.BookCode);
    p.StatCode = ini.ReadString(section, QStringLiteral("StatCode"), QString());
    return p;
}

// Each list is moved only if it is open, so call this after the lists have been opened. An empty
// StatCode means no district was remembered and skips the search.
void PositionLists(const Panels& p) {
    if (DM1->QbBookReg->isActive())
        DM1->QbBookReg->locate(QStringLiteral("ID_Bookreg"), p.BookCode, Dataset::LoCaseInsensitive);
    if (DM1->QbBookStat->isActive() && !p.StatCode.isEmpty())
        DM1->QbBookStat->locate(QStringLiteral("IKN"), p.StatCode, Dataset::LoCaseInsensitive);
}

} // namespace Books
