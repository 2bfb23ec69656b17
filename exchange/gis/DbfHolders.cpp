/*
 * Builds a dBASE table with one record per marked parcel and a small file naming its code page.
 * Export takes a path, as OutputPath makes it, and the starting bytes from StartTable, which uses
 * either a template, as FindTemplate locates it, or a built-in layout. Export addresses columns by
 * position, so both sources must agree on their number, order and character type. The two output
 * files belong to one OutputSet and are committed together after the last record.
 */
#include "exchange/gis/DbfHolders.h"

#include "common/GreedGauges.h"
#include "common/VlmFunctionsText.h"
#include "exchange/MarkedParcels.h"
#include "exchange/OutputSet.h"
#include "platform/VlmError.h"
#include "platform/system/DbaseTable.h"

#include <QDir>
#include <QFileInfo>

namespace DbfHolders {
namespace {
constexpr int kColumns = 13;
const QString kTemplateName = QStringLiteral("ExpToDbf.Dbf");

QByteArray oem(const QString& text) {
    return VlmFunctions::AnsiToOemUkr(text);
}

// A number as the register shows it: "," before the fraction.
QByteArray numberText(const std::optional<double>& v) {
    // A missing number leaves the field empty instead of showing 0. Up to 15 significant digits
    // are kept without trailing zeros: 1250.50 becomes "1250,5".
    if (!v)
        return QByteArray();
    return QByteArray::number(*v, 'g', 15).replace('.', ',');
}
} // namespace

QString OutputPath(const QString& typed) {
    const QString path = typed.trimmed();
    if (QFileInfo(path).fileName().endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        return path;
    // Another suffix is kept, not replaced: "list.txt" becomes "list.txt.DBF".
    return path + QStringLiteral(".DBF");
}

QString CpgPath(const QString& dbf) {
    if (!dbf.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        return dbf + QStringLiteral(".cpg");
    const QString suffix = dbf.right(3);
    QString out = dbf.left(dbf.size() - 3);
    const char* cpg = "cpg";
    // The case is copied letter by letter: "A.DbF" gives "A.CpG".
    for (int i = 0; i < 3; ++i)
        out += suffix[i].isUpper() ? QChar(QLatin1Char(cpg[i])).toUpper() : QLatin1Char(cpg[i]);
    return out;
}

QString FindTemplate(const QString& workFolder, const QString& formsFolder) {
    for (const QString& folder : {workFolder, formsFolder.trimmed()}) {
        // An empty folder must be skipped, since QDir would take it for the current directory.
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(kTemplateName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QByteArray StartTable(const QString& templatePath) {
    if (templatePath.isEmpty()) {
        // The order is a contract with Export, which writes AREA_BTI as column 4 and AKT_NAME as
        // column 12. Moving an entry here means changing the indexes there.
        const std::pair<const char*, int> columns[kColumns] = {
            {"HOUSE", 40},      {"FAMILY", 100},   {"ADR_HOUSE", 40}, {"CUT", 10},        {"AREA_BTI", 40},
            {"AREA", 40},       {"PRAVO", 40},     {"DEC_DATE", 8},   {"DEC_NUMBER", 10}, {"AKT_NUM", 8},
            {"SUBFAMILY", 100}, {"DEC_NAME", 254}, {"AKT_NAME", 8}};
        QList<DbaseField> fields;
        for (const auto& [name, width] : columns)
            fields.append({QString::fromLatin1(name), width, 'C', 0});
        return DbaseEmptyTable(fields, QDate::currentDate(), 0x65);
    }
    QFile file(templatePath);
    if (!file.open(QIODevice::ReadOnly))
        throw VlmError(
            QStringLiteral("Не удалось открыть файл %1: %2").arg(templatePath, file.errorString()));
    const QByteArray bytes = file.readAll();
    const DbaseTable t = DbaseTable::Parse(bytes, templatePath);
    // Field names are not compared, so a template may rename its columns but must keep their
    // number and order.
    if (t.Fields.size() != kColumns)
        throw VlmError(QStringLiteral("Шаблон %1 должен содержать %2 полей, а содержит %3")
                           .arg(templatePath)
                           .arg(kColumns)
                           .arg(t.Fields.size()));
    // Export writes text into every column, areas and dates included, so another field type would
    // not fit.
    for (const DbaseField& f : t.Fields)
        if (f.Type != 'C')
            throw VlmError(
                QStringLiteral("Шаблон %1: поле %2 должно быть символьным").arg(templatePath, f.Name));
    return bytes;
}

Result Export(DbConnection& connection, const QList<int>& keys, const QString& path, const QByteArray& table,
              GreedGauges& gauges) {
    Result result;
    Exchange::SourceParts parts;
    parts.HolderRule = Exchange::SourceParts::Which::First;
    Exchange::MarkedParcelSource source(connection, keys, parts);
    OutputSet out;
    QFile& dbf = out.Add(path);
    QFile& cpg = out.Add(CpgPath(path));
    DbaseWriter w(dbf, table, DbaseCodePage::Cp866, path);

    const bool whole = Exchange::ForEachParcel(source, gauges, [&](const Exchange::MarkedParcel& p) {
        w.Append();
        w.SetBytes(0, oem(p.Address));
        w.SetBytes(4, numberText(p.AreaBTI));
        w.SetBytes(5, numberText(p.Area));
        // A parcel without a holder still gets its record, with the address and areas alone.
        if (p.User) {
            const Exchange::Holder& h = *p.User;
            w.SetBytes(1, oem(h.NameUser));
            // The name is written in any case, but the address and second name need both the
            // holder's kind and the party itself to be found.
            if (h.KindFound && h.PartyFound) {
                w.SetBytes(2, oem(h.Address));
                w.SetBytes(10, oem(h.SubName));
            }
            w.SetBytes(3, oem(h.Part));
            // The title is reduced to one of two words: "право власності" gives "власність", and a
            // title without that stem gives "користування".
            if (h.LegalName)
                w.SetBytes(6, oem(h.LegalName->contains(QStringLiteral("власност"))
                                      ? QStringLiteral("власність")
                                      : QStringLiteral("користування")));
            if (h.DecisionFound) {
                // The pattern yields exactly the 8 characters of the built-in DEC_DATE column: 5
                // March 2004 is "05.03.04". An invalid date is written as empty.
                w.SetBytes(7, h.DecDate.isValid() ? h.DecDate.toString(QStringLiteral("dd.MM.yy")).toLatin1()
                                                  : QByteArray());
                w.SetBytes(8, oem(h.DecNum));
                w.SetBytes(11, oem(h.DecisionName));
            }
            if (h.ActFound) {
                w.SetBytes(9, oem(h.BlankNum));
                // The full title goes out only along with a found act, while column 6 needs no
                // act.
                if (h.LegalName)
                    w.SetBytes(12, oem(*h.LegalName));
            }
        }
        w.Post();
        ++result.Records;
    });
    // Returning before Commit is what keeps a stopped export from replacing an existing table.
    // Records still holds the number of parcels passed by then.
    if (!whole) {
        result.Stopped = true;
        return result;
    }
    // The table must be finished and the code page file written before Commit, which covers both.
    w.Finish();
    const QByteArray code = DbaseCpgText(DbaseCodePage::Cp866);
    OutputSet::Write(cpg, code, CpgPath(path));
    out.Commit();
    return result;
}

} // namespace DbfHolders
