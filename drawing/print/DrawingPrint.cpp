/*
 * Runs the print commands of a drawing, each called by a name such as N61 or by the tool button
 * that stands for it. A table pairs commands with report templates, while the state acts choose
 * theirs from the legal form and a setting or object type. TDrawPrint::Run resolves the name, asks
 * Enabled whether what the command needs is present, then calls a special handler or the general
 * RunItem. A printing handler prepares the picture, queries and report variables before it runs
 * the template. Several handlers change the shared data module or report engine for one run and
 * undo this through objects whose destructors act on leaving the scope.
 */
#include "drawing/print/DrawingPrint.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "drawing/Afterwards.h"
#include "drawing/DrawingDocument.h"
#include "drawing/DrawingLinks.h"
#include "drawing/PictureCompose.h"
#include "geometry/GeometryDb.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/report/ReportDataSource.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "platform/system/ParadoxTable.h"
#include "register/printing/RegisterPrinting.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/Settings.h"
#include "shell/StartData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace DrawingPrint {
namespace {
// The menu "Печать" in its order; the two state acts choose their template.
constexpr PrintItem kItems[] = {
    {"N17", "Ведомость координат с высотами.frf", false, false, true},
    {"N18", "Описание границ земельного участка.frf", true, false, true},
    {"N46", "Описание границ и ведомость координат.frf", true, true, true},
    {"N19", "Участок на чистом листе для окна камеральные функции.frf", true, true, false},
    {"N20", "Технический паспорт земельного участка.frf", true, true, true},
    {"N21", "Акт приёмо-передачи земельного участка - пая.frf", true, true, true},
    {"N22", "Акт согласования границ.frf", true, true, true},
    {"N121", "Поземельная книга.frf", true, false, true},
    {"N5", "Кадастровое дело.frf", true, true, true},
    {"N1103", "Кадастровый план земельного участка 1.frf", true, true, true},
    {"N244", "Кадастровый план земельного участка 2.frf", true, true, true},
    {"N167", "Разбивочный чертёж.frf", true, true, true},
    {"N197", "Технический отчёт - оформление.frf", true, true, true},
    {"N224", "Технический отчёт.frf", true, true, true},
    {"N215", "Техническая документация.frf", true, true, true},
    {"N61", "", true, false, true},
    {"N54", "Договор аренды сельхоз земель 01.frf", true, false, true},
    {"N25", "Договор аренды сельхоз земель 02.frf", true, false, true},
    {"N211", "Договор аренды сельхоз земель 03.frf", true, false, true},
    {"N24", "Договор аренды сельхоз земель 04.frf", true, false, true},
    {"N313", "", true, false, true},
    {"N314", "Кадастровый план земельного участка А3.frf", true, false, true},
    {"N255", "Акт согласования границ - полигоны.frf", true, false, true},
    {"N258", "Акт согласования границ - энергетика.frf", true, false, true},
    {"N257", "План контуров земель.frf", true, false, true},
    {"N260", "План контуров земель для энергетики.frf", true, false, true},
    {"N246", "Решение для передачи земельных участков в собственность.frf", true, false, true},
    {"N247", "Акт приёмо-передачи земельных участков.frf", true, false, true},
    {"N239", "", false, false, false},
};

// The tool buttons of the upper tool bar that run an item.
constexpr std::pair<const char*, const char*> kButtons[] = {
    {"ToolButton21", "N18"}, {"ToolButton19", "N215"}, {"ToolButton22", "N61"}, {"ToolButton28", "N239"}};

// "column op value" with the value bound as :name; a missing value compares
// without failing: "= nothing" is Is Null, "<> nothing" Is Not Null.
QString test(Dataset& ds, const QString& column, const char* op, const QVariant& value, const QString& name) {
    // In SQL a comparison with null is never true, so a missing key has to become a null test.
    // Nothing is bound then, as the text holds no placeholder.
    if (value.isNull() || !value.isValid())
        return column + (QByteArray(op) == "=" ? u" Is Null"_s : u" Is Not Null"_s);
    // The value is bound while the caller is still building the text, that is before setSql runs,
    // so setSql has to keep values bound earlier. Each call on one dataset needs its own name, or
    // a later value would replace an earlier one.
    ds.setParam(name, value);
    return column + QLatin1Char(' ') + QLatin1String(op) + u" :"_s + name;
}

// The holders of the act's right as its front names them: each name with its
// share and the date the right began as far as they are held, "; " between
// them.
QString ActHoldersText(Dataset& holders) {
    // Walks the whole dataset, so its cursor moves. A holder with share 1/2 since 5 March 2001
    // becomes "Name (частка 1/2, з 05.03.2001)"; with neither share nor date only the name is
    // written.
    QStringList names;
    for (holders.first(); !holders.eof(); holders.next()) {
        const QString name = holders.fieldByName(u"NameUser"_s).AsString().trimmed();
        // A row without a name is left out entirely, even if it holds a share or a date.
        if (name.isEmpty())
            continue;
        QStringList about;
        const QString share = holders.fieldByName(u"Part"_s).AsString().trimmed();
        if (!share.isEmpty())
            about << u"частка "_s + share;
        const QDateTime since = holders.fieldByName(u"DateFirst"_s).AsDateTime();
        if (since.isValid())
            about << u"з "_s + since.toString(u"dd.MM.yyyy"_s);
        // Both texts go into one arg call, which fills the places in a single pass, so a percent
        // sign and digit inside a name is not taken for a place.
        names << (about.isEmpty() ? name : u"%1 (%2)"_s.arg(name, about.join(u", "_s)));
    }
    // Puts the cursor back on the first row for whoever reads the dataset next.
    holders.first();
    return names.join(u"; "_s);
}

} // namespace

std::span<const PrintItem> PrintItems() {
    return kItems;
}

// A button name is first turned into its command, so "ToolButton22" finds the row of N61. The
// match is exact. The result points into the constant table and needs no freeing; it is null for
// commands that have no row, such as N102 or N168, which callers then handle by the name itself.
const PrintItem* FindPrintItem(const QString& name) {
    QString command = name;
    for (const auto& [button, item] : kButtons)
        if (name == QLatin1String(button))
            command = QLatin1String(item);
    for (const PrintItem& item : kItems)
        if (command == QLatin1String(item.Name))
            return &item;
    return nullptr;
}

QString StateActWarning() {
    return u"Вы не сможете сформировать бланк государственного акта, пока не выберите изготовление акта на "
           u"право частной собственности или постоянного пользования ?"_s;
}

// An empty legal form counts as ownership. "комунальної власності" gives the plain A4 template
// when privateForm is 1 and the 2000 one for any other value. Only the two exact private texts,
// compared after trimming, bypass that setting. A form that names neither ownership nor permanent
// use yields Warning.
StateActChoice StateActA4(const QString& legalForm, int privateForm, int permanentForm) {
    const QString l = legalForm.trimmed();
    if (l.isEmpty() || legalForm.contains(u"власності"_s)) {
        // Private ownership, as the form's own text or as the classifier
        // names it, prints on the 1996 form whatever the setting.
        if (l == u"приватної власності"_s || l == u"приватної власності на землю"_s)
            return {StateActChoice::Template, u"Госакт на право собственности А4 1996.frf"_s};
        return {StateActChoice::Template, privateForm == 1 ? u"Госакт на право собственности А4.frf"_s
                                                           : u"Госакт на право собственности А4 2000.frf"_s};
    }
    // Reached only when the text does not speak of ownership, so a text containing both words
    // prints as ownership.
    if (legalForm.contains(u"постійного"_s)) {
        if (permanentForm == 0)
            return {StateActChoice::Template, u"Госакт на право постоянного пользования А4 1996.frf"_s};
        if (permanentForm == 1)
            return {StateActChoice::Template, u"Госакт на право постоянного пользования А4.frf"_s};
        // Nothing differs from Warning: with a permanentForm other than 0 or 1 the caller neither
        // prints nor shows a message.
        return {StateActChoice::Nothing, QString()};
    }
    return {StateActChoice::Warning, QString()};
}

// Reads the legal form by the same two words as StateActA4, but no setting takes part. The object
// type matters for permanent use alone: 1 selects the energy template, any other value the
// ordinary one.
StateActChoice StateActA3(const QString& legalForm, int idType) {
    if (legalForm.trimmed().isEmpty() || legalForm.contains(u"власності"_s))
        return {StateActChoice::Template, u"Госакт на право собственности А3.frf"_s};
    if (legalForm.contains(u"постійного"_s))
        return {StateActChoice::Template,
                idType == 1 ? u"Госакт на право постоянного пользования А3 для энергетики.frf"_s
                            : u"Госакт на право постоянного пользования А3.frf"_s};
    return {StateActChoice::Warning, QString()};
}

// Fills querySql with the holders of the current right: the row of ID_User itself, plus rows of
// the same owner type on the object that belong to another party. qbSql receives the other rights
// of the same party on that object, under a different decision. Both are left open for the report,
// and both keep only rows in force today.
void OpenHolderQueries(Dataset& querySql, Dataset& qbSql, const HolderKeys& keys, const QDate& today) {
    // A legal entity (kinds above 3) by its firm, a person by its key.
    const bool firm = keys.ID_TypeOwner.toInt() > 3;
    // A missing owner type converts to 0 and so counts as a person. The column name is put into
    // the SQL text directly, which is possible because it is one of these two constants.
    const QString party = firm ? u"ID_Firm"_s : u"ID_People"_s;
    const QVariant partyKey = firm ? keys.ID_Firm : keys.ID_People;
    // The period includes its first day and excludes its last: a right with DateLast equal to
    // today no longer counts, one with DateFirst equal to today does. The same day is bound under
    // two names, one for each placeholder.
    auto valid = [&](Dataset& ds) {
        const QVariant day = ds.connection()->dialect().dateValue(today);
        ds.setParam(u"TodayFirst"_s, day);
        ds.setParam(u"TodayLast"_s, day);
        return u"(DateFirst <= :TodayFirst) And ((DateLast Is Null) Or (DateLast > :TodayLast))"_s;
    };

    querySql.close();
    querySql.setSql(u"Select * From UserRec\nWhere ("_s +
                    test(querySql, u"ID_Object"_s, "=", keys.ID_Object, u"ID_Object"_s) + u") And (("_s +
                    test(querySql, u"ID_User"_s, "=", keys.ID_User, u"ID_User"_s) + u") Or (("_s +
                    test(querySql, u"ID_TypeOwner"_s, "=", keys.ID_TypeOwner, u"ID_TypeOwner"_s) +
                    u") And ("_s + test(querySql, party, "<>", partyKey, u"Party"_s) + u"))) And "_s +
                    valid(querySql));
    querySql.open();

    qbSql.close();
    // With a decision given, rows without any decision drop out too, because null <> value is not
    // true in SQL. With no decision given, the test turns into Is Not Null and keeps the rows that
    // have one.
    qbSql.setSql(u"Select * From UserRec\nWhere ("_s +
                 test(qbSql, u"ID_Object"_s, "=", keys.ID_Object, u"ID_Object"_s) + u") And ("_s +
                 test(qbSql, u"ID_User"_s, "<>", keys.ID_User, u"ID_User"_s) + u") And ("_s +
                 test(qbSql, u"ID_Decision"_s, "<>", keys.ID_Decision, u"ID_Decision"_s) + u") And ("_s +
                 test(qbSql, u"ID_TypeOwner"_s, "=", keys.ID_TypeOwner, u"ID_TypeOwner"_s) + u") And ("_s +
                 test(qbSql, party, "=", partyKey, u"Party"_s) + u") And "_s + valid(qbSql));
    qbSql.open();
}

// Owner types split at the same border as in OpenHolderQueries: type 3 falls among the people,
// type 4 among the firms. Grouping gives one row for each party with its highest ID_User, however
// many rights it has held. No date is tested, so ended rights count as well. The third query joins
// the state acts linked to the object. All three stay open for the caller to close.
void OpenLandBookQueries(Dataset& querySql, Dataset& qbSql, Dataset& qbAny, const QVariant& idObject) {
    querySql.close();
    querySql.setSql(u"Select ID_People, MAX( ID_User) From UserRec Where ID_Object=:ID_Object And "
                    u"ID_TypeOwner < 4 Group by ID_People"_s);
    querySql.setParam(u"ID_Object"_s, idObject);
    querySql.open();
    qbSql.close();
    qbSql.setSql(u"Select ID_Firm, MAX( ID_User) From UserRec Where ID_Object=:ID_Object And "
                 u"ID_TypeOwner > 3 Group by ID_Firm"_s);
    qbSql.setParam(u"ID_Object"_s, idObject);
    qbSql.open();
    qbAny.close();
    qbAny.setSql(u"Select * From Gosakt G, GosaktLnk L Where L.ID_Object=:ID_Object And G.ID_GosAkt = "
                 u"L.ID_GosAkt"_s);
    qbAny.setParam(u"ID_Object"_s, idObject);
    qbAny.open();
    qbAny.recordCount();
}

// Takes Tmp.svg from the start folder to the working folder. It reports nothing: when the source
// is absent or the copy fails before the swap, the picture already in the working folder stays.
void CopyPicture() {
    const TStartData& start = StartData();
    const QString from = QDir(start.StartPath).filePath(u"Tmp.svg"_s);
    const QString to = QDir(start.WorkPath).filePath(u"Tmp.svg"_s);
    // The canonical path of a file that does not exist is empty, so a missing target still differs
    // from an existing source and the copy goes on. If both folders are the same place, going on
    // would delete the source itself.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() || !QFileInfo::exists(from))
        return;
    // A reader of the working folder never sees half a picture.
    const QString part = to + u".part"_s;
    // QFile::copy refuses to overwrite, so a part file left by an interrupted run would block
    // every later copy.
    QFile::remove(part);
    if (!QFile::copy(from, part))
        return;
    // QFile::rename does not overwrite an existing file, so the old picture has to go first.
    // Between the two steps a reader finds no file, rather than an incomplete one.
    QFile::remove(to);
    if (!QFile::rename(part, to))
        QFile::remove(part);
}

QString TemplatePath(const QString& name) {
    return RegisterPrinting::TemplatePath(name);
}

// Lists every template a command may need, without knowing which one the current parcel will
// choose. Commands without a template of their own, such as N239, and unknown names give an empty
// list.
QStringList TemplatesOf(const QString& name) {
    const PrintItem* item = FindPrintItem(name);
    const QString command = item ? QString::fromLatin1(item->Name) : name;
    QStringList names;
    const auto add = [&names](const StateActChoice& c) {
        if (c.Result == StateActChoice::Template && !names.contains(c.Name))
            names << c.Name;
    };
    if (command == QLatin1String("N61")) {
        // Tries sample legal forms with both settings through the real chooser, so the file names
        // are kept in one place. The six calls give five names, since the private form yields the
        // 1996 template twice. A new branch in StateActA4 needs a sample here, or its template
        // goes unchecked.
        for (const QString& form : {QString(), u"приватної власності"_s, u"постійного користування"_s})
            for (int choice : {0, 1})
                add(StateActA4(form, choice, choice));
    } else if (command == QLatin1String("N313")) {
        // Ownership gives one template whatever the type, permanent use gives two, so the list has
        // three names.
        for (const QString& form : {QString(), u"постійного користування"_s})
            for (int idType : {0, 1})
                add(StateActA3(form, idType));
    } else if (item && *item->Template) {
        names << QString::fromUtf8(item->Template);
    }
    return names;
}

// An empty result also comes back for commands that have no template, so those are not held up by
// this check.
QStringList MissingTemplates(const QString& name) {
    QStringList missing;
    for (const QString& t : TemplatesOf(name))
        if (!ReportTemplates::Exists(t))
            missing << t;
    return missing;
}

namespace {
// The previous version's tables the documents of its parcels read.
const char* const kPreviousTables[] = {"Vlm", "SubVlm"};

QString missingTableText(const QString& folder, const QString& name) {
    return u"Не найден файл - "_s + QDir(folder).filePath(name + u".DB"_s);
}

// Run tests for the same two commands itself when it picks PreviousVersionClick, so a further
// command of this kind has to be added in both places.
bool readsPreviousVersion(const QString& command) {
    return command == QLatin1String("N246") || command == QLatin1String("N247");
}
} // namespace

// Joins the reasons why a command cannot print: absent previous-version tables first, then absent
// templates. An empty string means that nothing is missing, and Enabled relies on exactly that.
QString MissingSource(const QString& name) {
    const PrintItem* item = FindPrintItem(name);
    const QString command = item ? QString::fromLatin1(item->Name) : name;
    QStringList reasons;
    if (readsPreviousVersion(command))
        for (const char* table : kPreviousTables)
            if (FindFileIgnoringCase(StartData().StartPath, QString::fromLatin1(table) + u".DB"_s).isEmpty())
                reasons << missingTableText(StartData().StartPath, QString::fromLatin1(table));
    reasons << MissingTemplates(name);
    return reasons.join(u", "_s);
}

// Joins the two tables in memory, as an inner join of marked SubVlm rows to Vlm by Code = Poligon.
// One marked row with code 12 and two parcels numbered 12 give two rows; a marked row whose code
// matches no parcel gives none. Throws VlmError when a table or a key field is absent.
std::shared_ptr<ReportMemoryDataSource> MarkedPreviousParcels(const QString& folder) {
    const auto read = [&folder](const QString& name) {
        const QString file = FindFileIgnoringCase(folder, name + u".DB"_s);
        if (file.isEmpty())
            throw VlmError(missingTableText(folder, name));
        return ParadoxTable::Read(file);
    };
    const ParadoxTable vlm = read(u"Vlm"_s);
    const ParadoxTable sub = read(u"SubVlm"_s);
    const int poligon = vlm.FieldIndex(u"Poligon"_s);
    const int code = sub.FieldIndex(u"Code"_s);
    const int ok = sub.FieldIndex(u"OK"_s);
    if (poligon < 0 || code < 0 || ok < 0)
        throw VlmError(u"В таблицах Vlm и SubVlm нет полей Poligon, Code или OK"_s);
    QStringList fields;
    for (const ParadoxField& f : vlm.Fields)
        fields << f.Name;
    QList<int> subColumns;
    // A field present in both tables is taken from Vlm only, so that no name appears twice and a
    // lookup by name stays unambiguous. subColumns remembers which SubVlm values belong to the
    // added names.
    for (int i = 0; i < sub.Fields.size(); ++i)
        if (vlm.FieldIndex(sub.Fields[i].Name) < 0) {
            fields << sub.Fields[i].Name;
            subColumns << i;
        }
    // The parcels by their code in the order stored, then the marked rows.
    QHash<QString, QList<int>> byCode;
    // Keys are compared as text, so a number in one table matches the same digits stored as text
    // in the other. Parcels without a number are left out, otherwise they would gather under the
    // empty key.
    for (int i = 0; i < vlm.Records.size(); ++i)
        if (vlm.Records[i].value(poligon).isValid())
            byCode[vlm.Records[i].value(poligon).toString()] << i;
    auto out = std::make_shared<ReportMemoryDataSource>(fields);
    for (const QVariantList& s : sub.Records) {
        // The mark has to equal this single letter exactly; any other content, or an empty field,
        // leaves the row out.
        if (s.value(ok).toString() != u"ю"_s || !s.value(code).isValid())
            continue;
        for (int g : byCode.value(s.value(code).toString())) {
            // The row starts as a copy of the Vlm record, and the SubVlm values follow in the
            // order their names were added to fields. Changing one order without the other would
            // put values under wrong names.
            QVariantList row = vlm.Records[g];
            for (int i : subColumns)
                row << s.value(i);
            out->addRow(row);
        }
    }
    return out;
}
} // namespace DrawingPrint

using namespace DrawingPrint;

TDrawPrint::TDrawPrint(DrawingDocument& doc) : Doc(doc) {}

void TDrawPrint::ComposeForPrint() {
    ComposePictureFor(Doc, true);
}

// The picture is composed before it is copied, so that the copy can take up the new one, and the
// template runs last.
void TDrawPrint::RunItem(const PrintItem& item) {
    if (item.Compose)
        ComposeForPrint();
    if (item.Copy)
        CopyPicture();
    ReportRunner().RunReportTemplate(TemplatePath(QString::fromUtf8(item.Template)), item.Merge);
}

// Commands that depend on a callback are enabled when the callback is set, the rest when
// MissingSource finds nothing absent. A name it does not know therefore comes out as enabled, and
// Run is the one to reject it.
bool TDrawPrint::Enabled(const QString& name) const {
    const PrintItem* item = FindPrintItem(name);
    const QString command = item ? QString::fromLatin1(item->Name) : name;
    if (command == QLatin1String("N239"))
        return DrawingLinks::MapPreView.connected();
    if (command == QLatin1String("N241"))
        return bool(ListData);
    if (command == QLatin1String("N168") || command == QLatin1String("N188"))
        return bool(Designer);
    if (command == QLatin1String("N102"))
        return bool(OpenTemplateDialog);
    return DrawingPrint::MissingSource(command).isEmpty();
}

// Returns false only for a name that has neither a special handler nor a table row. "ToolButton22"
// becomes N61 and reaches N61Click, while N5 has no handler and goes to RunItem.
bool TDrawPrint::Run(const QString& name) {
    const PrintItem* item = FindPrintItem(name);
    const QString command = item ? QString::fromLatin1(item->Name) : name;
    const std::pair<const char*, void (TDrawPrint::*)()> special[] = {
        {"N18", &TDrawPrint::N18Click}, // with the boundary stretches
        {"N61", &TDrawPrint::N61Click},
        {"N313", &TDrawPrint::N313Click},
        {"N121", &TDrawPrint::N121Click},
        {"N215", &TDrawPrint::N215Click},
        {"N239", &TDrawPrint::N239Click},
        {"N102", &TDrawPrint::N102Click},
        {"N168", &TDrawPrint::N168Click},
        {"N188", &TDrawPrint::N188Click},
        {"MicrosoftWord1", &TDrawPrint::MicrosoftWord1Click},
        {"N241", &TDrawPrint::N241Click},
    };
    // A disabled command still counts as handled, so the caller does not take it for an unknown
    // name. The handlers rely on this test and call their callbacks without checking them again.
    if (!Enabled(command))
        return true;
    // Handlers are looked up before the table row is used, because N18, N61, N121 and others stand
    // in both.
    for (const auto& [n, run] : special)
        if (command == QLatin1String(n)) {
            (this->*run)();
            return true;
        }
    if (!item)
        return false;
    if (command == QLatin1String("N246") || command == QLatin1String("N247"))
        PreviousVersionClick(*item);
    else
        RunItem(*item);
    return true;
}

void TDrawPrint::PreviousVersionClick(const PrintItem& item) {
    ComposeForPrint();
    // This can throw when a table is absent, and it comes before the engine is touched, so there
    // is nothing to undo then.
    const std::shared_ptr<ReportMemoryDataSource> parcels = MarkedPreviousParcels(StartData().StartPath);
    ReportEngine& engine = ReportRunner().frReport();
    const QString name = QStringLiteral("dm1.QuerySQL");
    // The parcels stand in under the name of the data module's query, which lets the template read
    // them as it would read that query. The guard below removes them again, so later reports do
    // not see this list.
    engine.setDataSource(name, parcels);
    const Afterwards release([&engine, name] { engine.removeDataSource(name); });
    ReportRunner().RunReportTemplate(TemplatePath(QString::fromUtf8(item.Template)), item.Merge);
}

// A CurrentHolder callback takes precedence over the tables. Otherwise the keys come from the
// current row of TbUser; without such a row only the parcel's key is filled in.
HolderKeys TDrawPrint::holder() const {
    if (CurrentHolder)
        return CurrentHolder();
    HolderKeys k;
    k.ID_Object = Doc.Rows().ID_Object;
    Dataset* users = DM1 ? DM1->TbUser : nullptr;
    if (!users || !users->isActive() || users->isEmpty())
        return k;
    auto value = [users](const char* name) { return users->fieldByName(QString::fromLatin1(name)).Value(); };
    k.ID_User = value("ID_User");
    k.ID_TypeOwner = value("ID_TypeOwner");
    k.ID_Decision = value("ID_Decision");
    k.ID_Firm = value("ID_Firm");
    k.ID_People = value("ID_People");
    return k;
}

// Opens the act query if needed and leaves it open. Every gap, be it no data module, no act, no
// legal type or no matching name, ends in an empty string, which StateActA4 and StateActA3 treat
// as ownership.
QString TDrawPrint::legalForm() const {
    Dataset* acts = DM1 ? DM1->QiGosAkt : nullptr;
    if (!acts)
        return QString();
    if (!acts->isActive())
        acts->open();
    if (acts->isEmpty())
        return QString();
    const QVariant id = acts->fieldByName(QStringLiteral("ID_TypeLegal")).Value();
    if (id.isNull())
        return QString();
    const QVariantList row =
        SqlRun::firstRow(Doc.Db(), QStringLiteral("Select Name From TypeLegal Where ID_TypeLegal = ?"), {id});
    return row.isEmpty() ? QString() : row.first().toString();
}

void TDrawPrint::N18Click() {
    // The description reads the parcel's stretches with their neighbours,
    // a query open only while it prints.
    Dataset* stretches = DM1 ? DM1->QbVector : nullptr;
    // Set up before the query is opened, so the query is also closed when opening or printing
    // throws.
    const Afterwards close([stretches] {
        if (stretches && stretches->isActive())
            stretches->close();
    });
    if (stretches) {
        // Closing first forces the query to run again, since one still open could hold the rows of
        // an earlier state.
        stretches->close();
        stretches->open();
    }
    // The result is dereferenced unchecked, so N18 has to keep its row in the table.
    RunItem(*FindPrintItem(u"N18"_s));
}

// The holder queries are filled before the template is chosen and remain open afterwards. They are
// opened even when the legal form then leads to the warning instead of a print.
void TDrawPrint::N61Click() {
    ComposeForPrint();
    if (DM1)
        OpenHolderQueries(*DM1->QuerySQL, *DM1->QbSql, holder(), Today());
    const StateActChoice c = StateActA4(legalForm(), Settings::Choice(Setting::RadioGroup15),
                                        Settings::Choice(Setting::rgFormBlankTerm));
    if (c.Result == StateActChoice::Warning)
        Prompt::warning(StateActWarning());
    else if (c.Result == StateActChoice::Template)
        ReportRunner().RunReportTemplate(TemplatePath(c.Name), true);
}

void TDrawPrint::N313Click() {
    ComposeForPrint();
    // Without an open object row the type stays 0, which selects the ordinary form.
    int idType = 0;
    if (DM1 && DM1->QbObject && DM1->QbObject->isActive() && !DM1->QbObject->isEmpty())
        idType = DM1->QbObject->fieldByName(QStringLiteral("ID_Type")).AsInteger();
    // The act lists the holders of its own right, as the A4 acts do, and
    // names them all on its front; a template opened later names its own.
    ReportEngine& engine = ReportRunner().frReport();
    const Afterwards forget([&engine] { engine.removeVariable(u"ActHolders"_s); });
    if (DM1) {
        OpenHolderQueries(*DM1->QuerySQL, *DM1->QbSql, holder(), Today());
        engine.setVariable(u"ActHolders"_s, ActHoldersText(*DM1->QuerySQL));
    }
    const StateActChoice c = StateActA3(legalForm(), idType);
    if (c.Result == StateActChoice::Warning)
        Prompt::warning(StateActWarning());
    else if (c.Result == StateActChoice::Template)
        ReportRunner().RunReportTemplate(TemplatePath(c.Name), true);
}

void TDrawPrint::N121Click() {
    ComposeForPrint();
    // The book's holder lists go again whatever happens; the state acts stay.
    const Afterwards close([] {
        for (Dataset* ds : {DM1 ? DM1->QuerySQL : nullptr, DM1 ? DM1->QbSql : nullptr})
            if (ds && ds->isActive())
                ds->close();
    });
    if (DM1)
        OpenLandBookQueries(*DM1->QuerySQL, *DM1->QbSql, *DM1->QbAny, Doc.Rows().ID_Object);
    // Enabled checks the template named in the table row, while this call names it again, so the
    // two names have to stay equal.
    ReportRunner().RunReportTemplate(TemplatePath(u"Поземельная книга.frf"_s), true);
}

void TDrawPrint::N215Click() {
    ComposeForPrint();
    Dataset* plan = DM1 ? DM1->TbPlan : nullptr;
    // The filter sits on a table that others share, so the destructor lifts it on every way out,
    // including an exception from the calculation or the report.
    struct Unfilter {
        Dataset* plan;
        ~Unfilter() {
            if (plan)
                plan->setFiltered(false);
        }
    } unfilter{plan};
    if (plan) {
        plan->setFilter(u"Floors >= 1"_s);
        plan->setFiltered(true);
    }
    const Geometry::BalanceTable balance = Geometry::Db::CalcLandBalance(
        Doc.Db(), Doc.Rows().ID_Object, Geometry::Db::RecalcSettingsFromSettings());
    // Row and column become two digits of the variable name, while the array counts from zero: r =
    // 2 and c = 5 fill SLandUse25 from balance[1][4]. The names stay unique because neither number
    // exceeds one digit.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 9; ++c)
            ReportRunner().SetReportVariable(u"SLandUse%1%2"_s.arg(r).arg(c),
                                             balance[size_t(r - 1)][size_t(c - 1)]);
    CopyPicture();
    ReportRunner().RunReportTemplate(TemplatePath(u"Техническая документация.frf"_s), true);
}

void TDrawPrint::N239Click() {
    // The preview's own recompositions are made for printing too.
    struct Lower {
        // Sets the mode to 0 rather than to its former value, also when composing or the preview
        // throws.
        ~Lower() { StartData().PrintMode = 0; }
    } lower;
    StartData().PrintMode = 1;
    Doc.ComposeParcelPicture();
    DrawingLinks::MapPreView();
}

void TDrawPrint::N102Click() {
    // The file is asked for before anything is composed, so cancelling leaves the picture as it
    // was.
    const QString file = OpenTemplateDialog(ReportTemplates::Folder());
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    ComposeForPrint();
    CopyPicture();
    ReportRunner().RunReportTemplate(file, true);
}

// Gives the designer the paths, line colour and merge base that a template may refer to while it
// is edited. An empty file name starts a blank report.
void TDrawPrint::runDesigner(const QString& file) {
    TReportRunner& runner = ReportRunner();
    runner.SetReportVariable(u"StartPath"_s, StartData().StartPath);
    runner.SetReportVariable(u"WorkPath"_s, StartData().WorkPath);
    runner.SetReportVariable(u"LinesColor"_s, Doc.Host.CheckBox11);
    runner.OpenMergeBase();
    // The merge base closes as soon as Designer returns, so Designer must not return while the
    // user is still editing.
    const Afterwards close([&runner] { runner.CloseMergeBase(); });
    if (file.isEmpty())
        runner.frReport().clear();
    else
        runner.frReport().loadFromFile(file);
    Designer(runner.frReport());
}

void TDrawPrint::N168Click() {
    const QString file = OpenTemplateDialog(ReportTemplates::Folder());
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    runDesigner(file);
}

void TDrawPrint::N188Click() {
    runDesigner(QString());
}

// Without a data module nothing happens, yet Run still reports the command as handled.
void TDrawPrint::MicrosoftWord1Click() {
    if (DM1)
        DM1->BuildMergeBase(false);
}

void TDrawPrint::N241Click() {
    ListData();
}
