/*
 * Imports soil group figures for one farm from a workbook sheet into the Ground table. Import
 * first loads the farm's groups into a map by land kind and name, then walks the sheet, finds the
 * groups each row means and updates them in one transaction. A row without a matching group only
 * brings a warning, while a malformed number or a failed statement throws and leaves the
 * transaction uncommitted. The agro data set is refreshed after the commit, as the updates go past
 * it.
 */
#include "register/ImpAgroLogic.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/Transaction.h"
#include "platform/workbook/WorkbookReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Used for the warning text; covers the same four kinds that LandKind can return besides 0.
QString kindWord(int kind) {
    switch (kind) {
    case 7:
        return S("пашня");
    case 13:
        return S("пастбище");
    case 14:
        return S("сенокос");
    case 10:
        return S("насаждения");
    default:
        return QString();
    }
}
} // namespace

namespace ImpAgroLogic {

// Accepts either a short code from 0 to 3 or the kind itself: "1" and "13" both give 13. Anything
// else, an empty cell included, gives 0, which Import skips.
int LandKind(const QString& column5) {
    static const QHash<QString, int> kinds = {{S("0"), 7}, {S("1"), 13},  {S("2"), 14},  {S("3"), 10},
                                              {S("7"), 7}, {S("13"), 13}, {S("14"), 14}, {S("10"), 10}};
    return kinds.value(column5.trimmed(), 0);
}

bool ParseNumber(const QString& text, double& value) {
    static const QRegularExpression number(S("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    if (!number.match(text).hasMatch())
        return false;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

bool Import(int ksp, const QString& fileName, const QString& sheetName,
            const std::function<void(int)>& progress) {
    if (ksp <= 0 || fileName.trimmed().isEmpty() || sheetName.trimmed().isEmpty())
        return false;
    WorkbookReader book(fileName.trimmed());
    book.selectSheet(sheetName.trimmed());

    DbConnection& c = DM2->Connection();
    // The farm's soil groups by kind and by name folded to lower case.
    QHash<int, QHash<QString, QList<QVariant>>> groups;
    {
        QSqlQuery q(c.database());
        const QString sql =
            c.dialect().adaptSql(S("Select G.ID_Ground, G.ID_TypeLand, G.Name From Ground G, Object O "
                                   "Where G.ID_Object = O.ID_Object And O.ID_KSP = ?"));
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(ksp);
        if (!q.exec())
            throw VlmError(TDM2::SqlFailureText(sql) + QLatin1Char('\n') + q.lastError().text());
        // One name may occur in several parcels of the farm, so each name keeps a list of keys and
        // a sheet row updates them all.
        while (q.next())
            groups[q.value(1).toInt()][q.value(2).toString().toLower()].append(q.value(0));
    }

    Transaction tx(c);
    QSqlQuery update(c.database());
    // Data begins in row 1 and ends at the first empty name, so rows below a gap are not read.
    for (int r = 1;; ++r) {
        const QString name = book.cellText(r, 1).trimmed();
        if (name.isEmpty())
            break;
        // Figures of columns 2-4: numbers as they are, texts strictly.
        QVariant figures[3];
        // An empty cell leaves its figure invalid, which later means the column is not updated.
        // The check comes before the kind is looked at, so a bad number stops the import even in a
        // row that would be skipped.
        for (int col = 2; col <= 4; ++col) {
            const QVariant cell = book.cell(r, col);
            if (cell.typeId() == QMetaType::Double) {
                figures[col - 2] = cell.toDouble();
                continue;
            }
            const QString text = cell.toString().trimmed();
            if (text.isEmpty())
                continue;
            double v = 0;
            if (!ParseNumber(text, v))
                throw VlmError(S("\"") + text + S("\" не является числом: строка ") + QString::number(r) +
                               S(", столбец ") + QString::number(col) + S(" (") + fileName + S(")"));
            figures[col - 2] = v;
        }
        const int kind = LandKind(book.cellText(r, 5));
        const auto ofKind = groups.constFind(kind);
        // The order of the branches matters: `ofKind` may be dereferenced only after it has been
        // compared with the end.
        if (kind == 0) {
            // Selects nothing.
        } else if (ofKind == groups.constEnd()) {
            Prompt::warning(
                S("Вы не можнте импортировать коэффициент и бал бонитета, из за отсутствия в списке "
                  "угодий - записи ") +
                kindWord(kind) + S(" !"));
        } else if (const auto found = ofKind->constFind(name.toLower()); found == ofKind->constEnd()) {
            Prompt::warning(S("Вы не можнте импортировать коэффициент и бал бонитета, для агрогруппы ") +
                            name + S(" !"));
        } else {
            QStringList sets;
            QVariantList binds;
            const char* columns[3] = {"Kof", "Agro", "MoneyOneGrain"};
            // Only filled figures enter the statement. With 0.95, an empty cell and 12 it sets Kof
            // and MoneyOneGrain, binding 0.95, 12 and then the key at position 2.
            for (int i = 0; i < 3; ++i)
                if (figures[i].isValid()) {
                    sets << QString::fromLatin1(columns[i]) + S(" = ?");
                    binds << figures[i];
                }
            if (!sets.isEmpty()) {
                const QString sql = c.dialect().adaptSql(S("Update Ground Set ") + sets.join(S(", ")) +
                                                         S(" Where ID_Ground = ?"));
                update.prepare(sql);
                for (const QVariant& id : *found) {
                    // Values are bound again for each key, with the key after them to match its
                    // place in the Where clause.
                    for (int i = 0; i < binds.size(); ++i)
                        update.bindValue(i, binds[i]);
                    update.bindValue(int(binds.size()), id);
                    if (!update.exec())
                        throw VlmError(TDM2::SqlFailureText(sql) + QLatin1Char('\n') +
                                       update.lastError().text());
                }
            }
        }
        // Reports the sheet row just handled, including rows that were skipped or brought a
        // warning.
        if (progress)
            progress(r);
    }
    // Releases the last statement before the commit, since some database drivers do not commit
    // while a statement is active.
    update.finish();
    tx.commit();
    if (DM1 && DM1->TbAgro && DM1->TbAgro->isActive())
        DM1->TbAgro->refresh();
    return true;
}

} // namespace ImpAgroLogic
