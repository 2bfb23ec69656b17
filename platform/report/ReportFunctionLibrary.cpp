/*
 * Evaluates the report language's built-in functions and holds the process-wide list of further
 * function libraries. One static table drives the built-ins: it supplies the designer's
 * descriptions, tells whether a name is known and gives the argument limits checked before a
 * function runs. A chain of name comparisons then picks the computation, with ReportValue doing
 * the conversions. The library list is separate from this path: it stores shared pointers and
 * hands out copies.
 */
#include "platform/report/ReportFunctionLibrary.h"
#include "platform/QuotedText.h"

#include "platform/report/ReportExpression.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {
QList<std::shared_ptr<ReportFunctionLibrary>>& libraries() {
    static QList<std::shared_ptr<ReportFunctionLibrary>> list;
    return list;
}

void needArgs(const QString& name, const QVariantList& args, int min, int max) {
    if (args.size() < min || args.size() > max)
        throw ReportExprError(QStringLiteral("Неверное число аргументов функции %1").arg(name));
}

QString text(const QVariant& v) {
    return ReportValue::toText(v);
}
double number(const QVariant& v) {
    return ReportValue::toNumber(v);
}

struct Builtin {
    const char* name;
    const char* help;
    int minArgs;
    int maxArgs;
};

// Names are upper case because call() compares them exactly. An entry here needs a matching branch
// in call(), otherwise the name is recognised and then refused by the final else, as happens to IF
// and the aggregates.
const Builtin kBuiltins[] = {
    {"DATE", "DATE/Текущая дата", 0, 0},
    {"TIME", "TIME/Текущее время", 0, 0},
    {"NOW", "NOW/Текущие дата и время", 0, 0},
    {"FORMATFLOAT", "FORMATFLOAT(<Формат>,<Число>)/Число по формату ('0.00', '#,##0.00')", 2, 2},
    {"FORMATDATETIME", "FORMATDATETIME(<Формат>,<Дата>)/Дата по формату ('dd.mm.yyyy')", 2, 2},
    {"COPY", "COPY(<Строка>,<Позиция>,<Длина>)/Часть строки", 3, 3},
    {"LENGTH", "LENGTH(<Строка>)/Длина строки", 1, 1},
    {"UPPERCASE", "UPPERCASE(<Строка>)/Строка прописными буквами", 1, 1},
    {"LOWERCASE", "LOWERCASE(<Строка>)/Строка строчными буквами", 1, 1},
    {"NAMECASE", "NAMECASE(<Строка>)/Первая буква прописная, остальные строчные", 1, 1},
    {"TRIM", "TRIM(<Строка>)/Строка без пробелов по краям", 1, 1},
    {"POS", "POS(<Подстрока>,<Строка>)/Позиция подстроки (0 - не найдена)", 2, 2},
    {"STR", "STR(<Значение>)/Значение как строка", 1, 1},
    {"INT", "INT(<Число>)/Целая часть числа", 1, 1},
    {"FRAC", "FRAC(<Число>)/Дробная часть числа", 1, 1},
    {"ROUND", "ROUND(<Число>[,<Знаков>])/Округление", 1, 2},
    {"ABS", "ABS(<Число>)/Модуль числа", 1, 1},
    {"MAXNUM", "MAXNUM(<Число1>,<Число2>)/Большее из чисел", 2, 2},
    {"MINNUM", "MINNUM(<Число1>,<Число2>)/Меньшее из чисел", 2, 2},
    {"STRTODATE", "STRTODATE(<Строка>)/Дата из строки", 1, 1},
    {"STRTOTIME", "STRTOTIME(<Строка>)/Время из строки", 1, 1},
    {"DAYOF", "DAYOF(<Дата>)/День месяца", 1, 1},
    {"MONTHOF", "MONTHOF(<Дата>)/Номер месяца", 1, 1},
    {"YEAROF", "YEAROF(<Дата>)/Год", 1, 1},
    {"SUM", "SUM(<Выражение>[,<Полоса>])/Сумма по записям полосы данных", 1, 2},
    {"AVG", "AVG(<Выражение>[,<Полоса>])/Среднее по записям полосы данных", 1, 2},
    {"MIN", "MIN(<Выражение>[,<Полоса>])/Наименьшее значение", 1, 2},
    {"MAX", "MAX(<Выражение>[,<Полоса>])/Наибольшее значение", 1, 2},
    {"COUNT", "COUNT([<Полоса>])/Число записей полосы данных", 0, 1},
    {"IF", "IF(<Условие>,<Да>,<Нет>)/Значение по условию", 2, 3},
};

QVariant dateOnly(const QVariant& v) {
    const QDateTime dt = ReportValue::toDateTime(v);
    return dt.isValid() ? QVariant(dt.date()) : QVariant();
}
} // namespace

// Gives -1 for an unknown name and the first position for a duplicate. addFunction() stores upper
// case, so upper-casing the query is what makes the lookup ignore case.
int ReportFunctionLibrary::functionNumber(const QString& name) const {
    return m_names.indexOf(name.toUpper());
}

// Duplicates are judged by pointer, so two objects offering the same function names both stay, in
// order of registration.
void ReportFunctionLibrary::registerLibrary(std::shared_ptr<ReportFunctionLibrary> library) {
    if (library && !libraries().contains(library))
        libraries() << std::move(library);
}

// Drops only the list's share: the library lives on while another shared_ptr holds it, for
// instance in a list returned earlier by registeredLibraries().
void ReportFunctionLibrary::unregisterLibrary(const ReportFunctionLibrary* library) {
    libraries().removeIf(
        [library](const std::shared_ptr<ReportFunctionLibrary>& l) { return l.get() == library; });
}

QList<std::shared_ptr<ReportFunctionLibrary>> ReportFunctionLibrary::registeredLibraries() {
    return libraries();
}

namespace ReportBuiltins {

QList<ReportFunctionLibrary::Description> descriptions() {
    QList<ReportFunctionLibrary::Description> out;
    for (const Builtin& b : kBuiltins)
        out << ReportFunctionLibrary::Description{QString::fromLatin1(b.name), QStringLiteral("Встроенные"),
                                                  QString::fromUtf8(b.help)};
    return out;
}

// Expects the name in upper case already. An unknown name leaves the result untouched and returns
// false, so the caller can look elsewhere.
bool call(const QString& name, const QVariantList& args, QVariant& result) {
    const Builtin* found = nullptr;
    for (const Builtin& b : kBuiltins)
        if (name == QLatin1String(b.name))
            found = &b;
    if (!found)
        return false;
    // The branches below index args without checking, so this must come first.
    needArgs(name, args, found->minArgs, found->maxArgs);
    auto is = [&](const char* n) { return name == QLatin1String(n); };

    if (is("DATE")) {
        result = QDate::currentDate();
    } else if (is("TIME")) {
        result = QTime::currentTime();
    } else if (is("NOW")) {
        result = QDateTime::currentDateTime();
    } else if (is("FORMATFLOAT")) {
        result = args[1].isNull() ? QString() : ReportValue::formatFloat(text(args[0]), number(args[1]));
    } else if (is("FORMATDATETIME")) {
        result = args[1].isNull()
                     ? QString()
                     : ReportValue::formatDateTime(text(args[0]), ReportValue::toDateTime(args[1]));
    } else if (is("COPY")) {
        const QString s = text(args[0]);
        qint64 index = ReportValue::toInteger(number(args[1]), true);
        const qint64 count = ReportValue::toInteger(number(args[2]), true);
        // Positions count from 1. A smaller one is raised to 1 without shortening the count:
        // COPY('abcdef',-1,3) gives 'abc'.
        if (index < 1)
            index = 1;
        // The count test matters because mid() takes a length of -1 as the rest of the string.
        result = index > s.size() || count <= 0 ? QString() : s.mid(index - 1, count);
    } else if (is("LENGTH")) {
        result = qlonglong(text(args[0]).size());
    } else if (is("UPPERCASE")) {
        result = text(args[0]).toUpper();
    } else if (is("LOWERCASE")) {
        result = text(args[0]).toLower();
    } else if (is("NAMECASE")) {
        const QString s = text(args[0]);
        result = s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1).toLower();
    } else if (is("TRIM")) {
        result = text(args[0]).trimmed();
    } else if (is("POS")) {
        // indexOf() gives -1 when nothing is found, so adding 1 yields 0 for a miss and a position
        // from 1 for a hit: POS('c','abc') is 3.
        result = qlonglong(text(args[1]).indexOf(text(args[0])) + 1);
    } else if (is("STR")) {
        result = text(args[0]);
    } else if (is("INT")) {
        // Cuts toward zero and stays a double: -2.75 gives -2, and FRAC gives -0.75 with the sign
        // kept.
        result = std::trunc(number(args[0]));
    } else if (is("FRAC")) {
        const double v = number(args[0]);
        result = v - std::trunc(v);
    } else if (is("ROUND")) {
        const double v = number(args[0]);
        if (args.size() == 1) {
            result = ReportValue::toInteger(v, false);
        } else {
            // Scaled through 15 significant digits, so 2.345 is the tie it
            // looks like. A double has no digits past the 324th place, and
            // a value too large to scale has no fraction left to round.
            const qlonglong digits =
                std::clamp<qlonglong>(ReportValue::toInteger(number(args[1]), true), -308, 330);
            // Negative digits round to the left of the point: ROUND(1234,-2) scales by 0.01 to
            // 12.34, rounds to 12 and divides back to 1200. Above 308 digits the scale is
            // infinite, which the last line of this branch turns into the unchanged value.
            const double scale = std::pow(10.0, double(digits));
            const double scaled = QString::number(v * scale, 'g', 15).toDouble();
            const double rounded = ReportValue::roundHalfEven(scaled) / scale;
            result = std::isfinite(scaled) && std::isfinite(rounded) && scale != 0 ? rounded : v;
        }
    } else if (is("ABS")) {
        // Integers keep their type; going through a double would lose digits above 2^53.
        if (args[0].typeId() == QMetaType::LongLong || args[0].typeId() == QMetaType::Int) {
            const qlonglong v = args[0].toLongLong();
            // The smallest 64-bit integer has no positive counterpart, so llabs() would overflow.
            if (v == LLONG_MIN)
                throw ReportExprError(QStringLiteral("Результат вне допустимого диапазона целых чисел"));
            result = std::llabs(v);
        } else {
            result = std::fabs(number(args[0]));
        }
    } else if (is("MAXNUM")) {
        // Compared as numbers, but the original argument is returned with its own type; on a tie
        // the first one wins.
        result = number(args[0]) >= number(args[1]) ? args[0] : args[1];
    } else if (is("MINNUM")) {
        result = number(args[0]) <= number(args[1]) ? args[0] : args[1];
    } else if (is("STRTODATE")) {
        result = text(args[0]).trimmed().isEmpty() ? QVariant() : dateOnly(text(args[0]));
    } else if (is("STRTOTIME")) {
        const QString s = text(args[0]).trimmed();
        QTime t = QTime::fromString(s, QStringLiteral("H:mm:ss"));
        // 9:05 fails the pattern with seconds and is read here as 09:05:00. Blank text fails both
        // and throws, whereas STRTODATE gives a null for it.
        if (!t.isValid())
            t = QTime::fromString(s, QStringLiteral("H:mm"));
        if (!t.isValid())
            throw ReportExprError(QStringLiteral("%1 не является временем").arg(quotedText(s, u'"', u'"')));
        result = t;
    } else if (is("DAYOF") || is("MONTHOF") || is("YEAROF")) {
        const QDate d = ReportValue::toDateTime(args[0]).date();
        result = qlonglong(is("DAYOF") ? d.day() : (is("MONTHOF") ? d.month() : d.year()));
    } else {
        // IF and the aggregates are parsed into their own nodes; a call here
        // means they were used where they cannot be.
        throw ReportExprError(QStringLiteral("Функция %1 здесь недопустима").arg(name));
    }
    return true;
}

} // namespace ReportBuiltins
