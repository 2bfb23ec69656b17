/*
 * Copies figures from a workbook sheet into the Ground rows of one farm. Import() first loads the
 * farm's soil groups into a lookup by land kind and lower-case name, then reads and checks the
 * entire sheet, and only after that opens a transaction and writes. LandKind() and Figure() turn
 * cells into a stored code and a checked number, with ParseNumber() behind Figure() for cells that
 * are not numeric. Keeping the reading ahead of the writing is what makes a bad cell harmless to
 * the data.
 */
#include "register/valuation/ImpAgroLogic.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/QuotedText.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlRun.h"
#include "platform/sql/SqlStatement.h"
#include "platform/sql/Transaction.h"
#include "platform/workbook/WorkbookReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <optional>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Names the kind for the warning about a missing land kind. It covers the four codes LandKind()
// can return besides 0, so a code added there needs a word here as well.
QString kindWord(int kind) {
    switch (kind) {
    case 7:
        return u"пашня"_s;
    case 13:
        return u"пастбище"_s;
    case 14:
        return u"сенокос"_s;
    case 10:
        return u"насаждения"_s;
    default:
        return QString();
    }
}
} // namespace

namespace ImpAgroLogic {

// Both the short digits and the stored codes are accepted, so "1" and "13" each give 13. The match
// is on the trimmed text, and something like "4" or "1.0" gives 0.
int LandKind(const QString& column5) {
    static const QHash<QString, int> kinds = {{u"0"_s, 7}, {u"1"_s, 13},  {u"2"_s, 14},  {u"3"_s, 10},
                                              {u"7"_s, 7}, {u"13"_s, 13}, {u"14"_s, 14}, {u"10"_s, 10}};
    return kinds.value(column5.trimmed(), 0);
}

bool ParseNumber(const QString& text, double& value) {
    static const QRegularExpression number(u"^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"_s);
    if (!number.match(text).hasMatch())
        return false;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

// A numeric cell is used directly, anything else goes through its trimmed text. The null result
// for an empty cell matters to Import(), which leaves that column out of the update instead of
// writing 0.
QVariant Figure(const QVariant& cell, const QString& fileName, const QString& sheet, int row, int column) {
    const QString where = u": лист \""_s + sheet + u"\", строка "_s + QString::number(row) + u", столбец "_s +
                          QString::number(column) + u" ("_s + fileName + u")"_s;
    double v = 0;
    if (cell.typeId() == QMetaType::Double) {
        v = cell.toDouble();
        if (!std::isfinite(v))
            throw VlmError(u"\""_s + QString::number(v) + u"\" не является числом"_s + where);
    } else {
        const QString text = cell.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        if (!ParseNumber(text, v) || !std::isfinite(v))
            throw VlmError(quotedText(text, u'"', u'"') + u" не является числом"_s + where);
    }
    // Both bounds are allowed: 0 and kMaxFigure itself pass.
    if (v < 0 || v > kMaxFigure)
        throw VlmError(u"Число "_s + QString::number(v, 'g', 15) + u" вне допустимого диапазона от 0 до "_s +
                       QString::number(kMaxFigure, 'f', 0) + where);
    return v;
}

bool Import(int ksp, const QString& fileName, const QString& sheetName,
            const std::function<void(int)>& progress) {
    if (ksp <= 0 || fileName.trimmed().isEmpty() || sheetName.trimmed().isEmpty())
        return false;
    WorkbookReader book(fileName.trimmed());
    book.selectSheet(sheetName.trimmed());

    DbConnection& c = DbConnection::current();
    // The farm's soil groups by kind and by name folded to lower case.
    QHash<int, QHash<QString, QList<QVariant>>> groups;
    {
        QSqlQuery q = SqlRun::exec(c,
                                   u"Select G.ID_Ground, G.ID_TypeLand, G.Name From Ground G, Object O "
                                   "Where G.ID_Object = O.ID_Object And O.ID_KSP = ?"_s,
                                   {ksp});
        // A name can occur on several parcels, so each name keeps a list of IDs and all of them
        // are updated together.
        while (q.next())
            groups[q.value(1).toInt()][q.value(2).toString().toLower()].append(q.value(0));
    }

    // Every row is read and checked before anything is written, so that a
    // bad figure leaves the soil groups as they were.
    struct Row {
        QString name;
        QVariant figures[3];
        int kind = 0;
    };
    QList<Row> rows;
    const QString sheet = sheetName.trimmed();
    // The first row with a blank name ends the reading, so anything below a gap in the sheet is
    // ignored.
    for (int r = 1;; ++r) {
        Row row;
        row.name = book.cellText(r, 1).trimmed();
        if (row.name.isEmpty())
            break;
        // Columns 2, 3 and 4 land in figures 0, 1 and 2, the same order as `columns` in the
        // writing loop below.
        for (int col = 2; col <= 4; ++col)
            row.figures[col - 2] = Figure(book.cell(r, col), fileName, sheet, r, col);
        // A row whose kind is 0 is still kept: it writes nothing, but its figures have been
        // checked and it counts in the progress.
        row.kind = LandKind(book.cellText(r, 5));
        rows << row;
    }

    Transaction tx(c);
    // Declared after the transaction, so if an exception unwinds the function the statement is
    // destroyed before the transaction is.
    std::optional<SqlStatement> update;
    for (int r = 1; r <= rows.size(); ++r) {
        const Row& row = rows[r - 1];
        const QString& name = row.name;
        const QVariant* figures = row.figures;
        const int kind = row.kind;
        const auto ofKind = groups.constFind(kind);
        if (kind == 0) {
            // Selects nothing.
        } else if (ofKind == groups.constEnd()) {
            Prompt::warning(
                u"Вы не можнте импортировать коэффициент и бал бонитета, из за отсутствия в списке "
                "угодий - записи "_s +
                kindWord(kind) + u" !"_s);
        } else if (const auto found = ofKind->constFind(name.toLower()); found == ofKind->constEnd()) {
            Prompt::warning(u"Вы не можнте импортировать коэффициент и бал бонитета, для агрогруппы "_s +
                            name + u" !"_s);
        } else {
            QStringList sets;
            QVariantList binds;
            const char* columns[3] = {"Kof", "Agro", "MoneyOneGrain"};
            for (int i = 0; i < 3; ++i)
                if (figures[i].isValid()) {
                    sets << QString::fromLatin1(columns[i]) + u" = ?"_s;
                    binds << figures[i];
                }
            if (!sets.isEmpty()) {
                // The statement text depends on which figures the row has, so it is prepared anew
                // for each row. With only the coefficient and the income filled in it reads
                // "Update Ground Set Kof = ?, MoneyOneGrain = ? Where ID_Ground = ?".
                update.reset();
                update.emplace(c.database(), c.dialect(),
                               u"Update Ground Set "_s + sets.join(u", "_s) + u" Where ID_Ground = ?"_s,
                               SqlText::ServerDialect);
                // The figures take the first positions and the ID the one after them, so with two
                // figures the ID is bound at index 2. Rows are applied in sheet order: a later row
                // with the same name and kind overwrites the figures it carries.
                for (const QVariant& id : *found) {
                    for (int i = 0; i < binds.size(); ++i)
                        update->bind(i, binds[i]);
                    update->bind(int(binds.size()), id).exec();
                }
            }
        }
        if (progress)
            progress(r);
    }
    // Drops the last prepared statement so that none is still held when the transaction ends.
    update.reset();
    tx.commit();
    if (DM1 && DM1->TbAgro && DM1->TbAgro->isActive())
        DM1->TbAgro->refresh();
    return true;
}

} // namespace ImpAgroLogic
