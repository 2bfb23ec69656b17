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

namespace Books {

namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}
QString text(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsString();
}
int integer(const Dataset& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field)).AsInteger();
}
} // namespace

const QStringList& KindNames() {
    static const QStringList names = {
        S("реєстрації державних актів на право власності на земельну ділянку фізичних осіб"),
        S("реєстрації державних актів на право власності на земельну ділянку юридичних осіб"),
        S("реєстрації державних актів на право постійного користування земельною ділянкою"),
        S("реєстрації договорів оренди землі"),
        S("записів (реєстрації) державних актів на право колективної власності на землю"),
        S("записів (реєстрації) державних актів на право приватної власності на землю"),
        S("записів (реєстрації) державних актів на право постійного користування землю (громадянами)"),
        S("записів (реєстрації) державних актів на право постійного користування землю"),
        S("реєстрації договорів на право тимчасового користування землею (в тому числі на умовах оренди)"),
        S("записів (реєстрації) державних актів на право власності на землю"),
        S("реєстрації державних актів на право постійного користування земелею (громадянами)"),
        S("записів (реєстрації) державних актів на право постійного користування землю (юридичними особами)"),
        S("записів (реєстрації) договорів на право тимчасового користування землею (в тому числі на умовах "
          "оренди)"),
        S("записів державної реєстрації договорів оренди землі"),
    };
    return names;
}

QString KindName(int kind) {
    return kind >= 1 && kind <= 14 ? KindNames().at(kind - 1) : QString();
}

const QList<Documents::SortOrder>& BookSorts() {
    static const QList<Documents::SortOrder> sorts = {
        {S("sbSortNumber"), S("Сортировка по штрих-коду"), S("Order By Barcode")},
        {S("sbSortIKN"), S("Сортировка по коду КУАТУ"), S("Order By ID_Kuatu, Number")},
        {S("sbSortNum"), S("Сортировка по номеру"), S("Order By Number")},
        {S("SpeedButton3"), S("Сортировка по дате сверки"), S("Order By DateCorrect")},
        {S("SpeedButton4"), S("Сортировка по дате сканирования"), S("Order By DateScan")},
        {S("SpeedButton5"), S("Сортировка по дате оцифровки"), S("Order By DateInput")},
        {S("SpeedButton6"), S("Сортировка по количеству записей"), S("Order By Count")},
        {S("SpeedButton7"), S("Сортировка по сумме в том числе паи"), S("Order By CountPai")},
        {S("SpeedButton1"), S("Сортировка по книге регистрации"), S("Order By ID_Type, Number")},
    };
    return sorts;
}

const QList<Documents::SortOrder>& StatisticsSorts() {
    static const QList<Documents::SortOrder> sorts = [] {
        QList<Documents::SortOrder> r = {
            {S("sbSortRegID"), S("Сортировка по коду КУАТУ"), S("Order By IKN")},
            {S("sbSortRegName"), S("Сортировка по району"), S("Order By S_Name")},
            {S("SpeedButton21"), S("Сортировка по количеству внесённых книг"), S("Order By CountBook")},
            {S("SpeedButton22"), S("Сортировка по количеству оцифрованных книг"), S("Order By RealBook")},
            {S("SpeedButton23"), S("Сортировка по количеству записей в книгах"), S("Order By CountRec")},
            {S("SpeedButton24"), S("Сортировка по количеству оцифрованных записей"), S("Order By RealRec")},
        };
        for (int k = 1; k <= 14; ++k)
            r << Documents::SortOrder{k == 1 ? S("SpeedButton2") : QStringLiteral("SpeedButton%1").arg(k + 6),
                                      S("Сортировка по книге ") + KindName(k),
                                      QStringLiteral("Order By S%1").arg(k, 2, 10, QLatin1Char('0'))};
        return r;
    }();
    return sorts;
}

QString BookSql(const QString& orderLine) {
    return QStringLiteral("Select *\nFrom BookReg\n") + orderLine;
}

QString StatisticsSql(const QString& orderLine) {
    return QStringLiteral("Select *\nFrom BookStat\n") + orderLine;
}

void SortBooks(const QString& button) {
    for (const Documents::SortOrder& s : BookSorts())
        if (s.button == button) {
            Dataset& books = *DM1->QbBookReg;
            books.close();
            books.setSql(BookSql(s.orderLine));
            books.open();
        }
}

void SortStatistics(const QString& button) {
    for (const Documents::SortOrder& s : StatisticsSorts())
        if (s.button == button) {
            Dataset& stats = *DM1->QbBookStat;
            stats.close();
            stats.setSql(StatisticsSql(s.orderLine));
            stats.open();
        }
}

QString BookFind(Dataset& books, const QString& answer) {
    if (!Forms::hasRows(books) ||
        Documents::LocatePrefix(books, QStringLiteral("Barcode"), Documents::BarcodeForms(answer)))
        return QString();
    return S("Штрихкод ") + answer + S(" не найден в базе !");
}

bool StartsEntryFind(QChar typed) {
    return Seek::StartsTypedFind(typed);
}

QString EntryFind(Dataset& entries, QChar typed, const QString& answer) {
    if (!Forms::hasRows(entries))
        return QString();
    if (!typed.isDigit()) {
        if (Documents::LocatePrefix(entries, QStringLiteral("User_Name"), {answer}))
            return QString();
        return S("Субъект права ") + answer + S(" не найден в базе !");
    }
    if (answer.size() > 5) {
        if (Documents::LocatePrefix(entries, QStringLiteral("ID_Kuatu"), {answer}))
            return QString();
        return S("Кадастровый номер ") + answer + S(" не найден в базе !");
    }
    if (Documents::LocatePrefix(entries, QStringLiteral("Number"), {answer}))
        return QString();
    return S("Номер записи ") + answer + S(" не найден в базе !");
}

QString EntryEditor(int kind) {
    return kind >= 4 ? QStringLiteral("NewBookOre") : QStringLiteral("NewBookRec");
}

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
    return S(name);
}

void PrintBook() {
    Dataset& books = *DM1->QbBookReg;
    if (!Forms::hasRows(books))
        return;
    const QString name = TemplateFor(integer(books, "ID_Type"));
    if (name.isEmpty())
        return;
    ReportDatasetSource::addReportDataset(QStringLiteral("dm1.frBookRec"), QStringLiteral("dm1.TbBookRec"));
    ReportRunner().RunReportTemplate(ReportTemplates::Path(name), false);
}

bool DeleteBook(Dataset& books) {
    if (!Forms::hasRows(books))
        return false;
    const int entries = SqlRun::firstRow(QStringLiteral("Select Count(*) From BookRec Where ID_BookReg = ?"),
                                         {books.fieldByName(QStringLiteral("ID_Bookreg")).Value()})
                            .value(0)
                            .toInt();
    if (entries > 0) {
        Prompt::error(
            S("Книга регистрации номер ") + text(books, "Number") +
            S(" содержит записи (%1) и не может быть удалена ! Удалите сначала все её записи.").arg(entries));
        return false;
    }
    if (!Prompt::confirm(S("Вы уверены, что хотите удалить книгу регистрации номер ") +
                         text(books, "Number") + S(" ?")))
        return false;
    books.deleteRecord();
    return true;
}

bool DeleteEntry() {
    Dataset& entries = *DM1->TbBookRec;
    if (!Forms::hasRows(entries) ||
        !Prompt::confirm(S("Вы уверены, что хотите удалить текущую запись государственной регистрации ?")))
        return false;
    const QVariant key = entries.fieldByName(QStringLiteral("ID_BookRec")).Value();
    {
        Transaction t(DbConnection::current());
        SqlRun::exec(QStringLiteral("Delete From BookLnk Where ID_BookRec = ?"), {key});
        entries.deleteRecord();
        t.commit();
    }
    if (DM1->TbBookLnk->isActive())
        DM1->TbBookLnk->refresh();
    return true;
}

int DeleteAllEntries() {
    Dataset& entries = *DM1->TbBookRec;
    if (!Forms::hasRows(entries) ||
        !Prompt::confirm(
            S("Вы уверены, что хотите удалить все записи в книге государственной регистрации ?")))
        return 0;
    const QVariant book = DM1->QbBookReg->fieldByName(QStringLiteral("ID_Bookreg")).Value();
    DbConnection& c = DbConnection::current();
    int deleted = 0;
    {
        Transaction t(c);
        SqlRun::exec(
            c,
            QStringLiteral("Delete From BookLnk Where ID_BookRec In (Select ID_BookRec From BookRec Where "
                           "ID_BookReg = ?)"),
            {book});
        QSqlQuery q = SqlRun::exec(c, QStringLiteral("Delete From BookRec Where ID_BookReg = ?"), {book});
        deleted = q.numRowsAffected();
        t.commit();
    }
    entries.close();
    entries.open();
    return deleted;
}

QStringList HolderCaptions(int kind) {
    if (kind == 1)
        return {S("ФИО"), S("Индивидуальный номер"), S("Адрес проживания")};
    if (kind == 2 || kind == 3)
        return {S("Предприятие"), S("Код предприятия"), S("Юридический адрес")};
    return {};
}

QString BookMessage() {
    return S("Прежде чем сохранить необходимо заполнить поля \"Серия и номер книги\", \"Книга\" и \"Код "
             "КУАТУ\" !");
}

bool BookCanSave(const Dataset& book) {
    return !text(book, "Number").trimmed().isEmpty() && integer(book, "ID_Type") != 0 &&
           !text(book, "ID_Kuatu").trimmed().isEmpty();
}

QString EntryMessage() {
    return S("Прежде чем сохранить необходимо заполнить поля \"Номер по порядку\" и \"Площадь\" !");
}

bool EntryCanSave(const Dataset& entry) {
    return entry.fieldByName(QStringLiteral("Area")).AsFloat() != 0 &&
           !text(entry, "Number").trimmed().isEmpty();
}

QString LeaseEntryMessage() {
    return S("Прежде чем сохранить необходимо заполнить поля \"Книга регистрации\" и \"Площадь\" !");
}

bool LeaseEntryCanSave(const Dataset& entry) {
    return entry.fieldByName(QStringLiteral("Area")).AsFloat() != 0 && integer(entry, "ID_BookReg") != 0;
}

QString StatisticsMessage() {
    return S(
        "Прежде чем сохранить необходимо заполнить поле \"Код КУАТУ (1 и 2 уровни)\" и \"Наименование\" !");
}

void CopyEntry(Dataset& entries) {
    entries.post();
    QList<std::pair<QString, QVariant>> values;
    for (DatasetField* f : entries.fields()) {
        const QString name = f->name();
        if (f->kind() != FieldKind::Data ||
            name.compare(QLatin1String("ID_BookRec"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("ID_BookReg"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("DateCreate"), Qt::CaseInsensitive) == 0)
            continue;
        values << std::pair{name, f->Value()};
    }
    const QString number = text(entries, "Number");
    entries.append();
    for (const auto& [name, value] : values)
        entries.fieldByName(name).setValue(value);
    const QString next = VlmFunctions::IncRegistryNumber(number, 1);
    entries.fieldByName(QStringLiteral("Number")).setAsString(next);
    ProposeEntryNumber(
        entries, entries.fieldByName(QStringLiteral("Number")).AsString(),
        [](const QVariant&, const QString& taken) { return VlmFunctions::IncRegistryNumber(taken, 1); });
}

void ProposeEntryNumber(Dataset& entries, const QString& proposed, const NextNumber& next) {
    if (proposed.isEmpty())
        return;
    // The handlers the guard wraps, put back once the pending entry is
    // posted or cancelled.
    struct Kept {
        Dataset::Event beforePost, afterPost, afterCancel;
        bool removed = false;
    };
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
        const auto k = kept;
        if (k->beforePost)
            k->beforePost(d);
        DatasetField& number = d.fieldByName(QStringLiteral("Number"));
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
        const auto k = kept;
        const auto r = remove;
        const Dataset::Event after = k->afterPost;
        if (d.state() == Dataset::State::Browse)
            r();
        if (after)
            after(d);
    };
    entries.AfterCancel = [kept, remove](Dataset& d) {
        const auto k = kept;
        const auto r = remove;
        const Dataset::Event after = k->afterCancel;
        r();
        if (after)
            after(d);
    };
}

void TakeFirm(Dataset& book) {
    if (!Forms::editing(book))
        book.edit();
    book.fieldByName(QStringLiteral("ID_Firm"))
        .setValue(DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value());
    if (book.fieldByName(QStringLiteral("ID_People")).AsInteger() != 0)
        return;
    const QVariantList first = SqlRun::firstRow(
        DbConnection::current(),
        QStringLiteral("Select ID_People From Working Where ID_Firm = ? Order By DateIn, ID_Working"),
        {DM1->QbFirm->fieldByName(QStringLiteral("ID_Firm")).Value()});
    if (!first.isEmpty())
        book.fieldByName(QStringLiteral("ID_People")).setValue(first.first());
}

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

void PositionLists(const Panels& p) {
    if (DM1->QbBookReg->isActive())
        DM1->QbBookReg->locate(QStringLiteral("ID_Bookreg"), p.BookCode, Dataset::LoCaseInsensitive);
    if (DM1->QbBookStat->isActive() && !p.StatCode.isEmpty())
        DM1->QbBookStat->locate(QStringLiteral("IKN"), p.StatCode, Dataset::LoCaseInsensitive);
}

} // namespace Books
