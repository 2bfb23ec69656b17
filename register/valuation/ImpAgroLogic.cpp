#include "register/valuation/ImpAgroLogic.h"

#include "data/Data1.h"
#include "data/Data2.h"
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

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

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

QVariant Figure(const QVariant& cell, const QString& fileName, const QString& sheet, int row, int column) {
    const QString where = S(": лист \"") + sheet + S("\", строка ") + QString::number(row) + S(", столбец ") +
                          QString::number(column) + S(" (") + fileName + S(")");
    double v = 0;
    if (cell.typeId() == QMetaType::Double) {
        v = cell.toDouble();
        if (!std::isfinite(v))
            throw VlmError(S("\"") + QString::number(v) + S("\" не является числом") + where);
    } else {
        const QString text = cell.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        if (!ParseNumber(text, v) || !std::isfinite(v))
            throw VlmError(S("\"") + text + S("\" не является числом") + where);
    }
    if (v < 0 || v > kMaxFigure)
        throw VlmError(S("Число ") + QString::number(v, 'g', 15) + S(" вне допустимого диапазона от 0 до ") +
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
                                   S("Select G.ID_Ground, G.ID_TypeLand, G.Name From Ground G, Object O "
                                     "Where G.ID_Object = O.ID_Object And O.ID_KSP = ?"),
                                   {ksp});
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
    for (int r = 1;; ++r) {
        Row row;
        row.name = book.cellText(r, 1).trimmed();
        if (row.name.isEmpty())
            break;
        for (int col = 2; col <= 4; ++col)
            row.figures[col - 2] = Figure(book.cell(r, col), fileName, sheet, r, col);
        row.kind = LandKind(book.cellText(r, 5));
        rows << row;
    }

    Transaction tx(c);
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
            for (int i = 0; i < 3; ++i)
                if (figures[i].isValid()) {
                    sets << QString::fromLatin1(columns[i]) + S(" = ?");
                    binds << figures[i];
                }
            if (!sets.isEmpty()) {
                update.reset();
                update.emplace(c.database(), c.dialect(),
                               S("Update Ground Set ") + sets.join(S(", ")) + S(" Where ID_Ground = ?"),
                               SqlText::ServerDialect);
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
    update.reset();
    tx.commit();
    if (DM1 && DM1->TbAgro && DM1->TbAgro->isActive())
        DM1->TbAgro->refresh();
    return true;
}

} // namespace ImpAgroLogic
