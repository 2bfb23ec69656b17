/*
 * Proposes, checks and asks for the number of a new state act or registration card. Ask() drives
 * the rest: Proposal() reads the register's last row, NextInSeries() steps past the greatest
 * number of that series and Passing() pads the result. The user's answer is then tested for
 * length, for column width and, through Held(), for a number already in the table. registerOf()
 * ties each kind of document to its dataset, table and column, so a further kind would start
 * there.
 */
#include "register/records/RegistryNumbers.h"

#include "common/VlmFunctionsText.h"
#include "data/Data1.h"
#include "data/Data2.h"
#include "data/RegisterNumberText.h"
#include "data/RegisterNumberValue.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/SqlRun.h"
#include "shell/ShellLinks.h"

namespace RegistryNumbers {

namespace {
// The dataset serves the cursor and the field width, while the two names go into the text of the
// SQL. They are pasted in, not bound, so they must stay plain identifiers.
struct Register {
    Dataset* dataset;
    const char* table;
    const char* column;
};
// The dataset pointer is read from the data module at each call and may be null, which Proposal()
// and Width() test before using it.
Register registerOf(Document document) {
    if (document == Document::GosAkt)
        return {DM1->QbGosAkt, "GosAkt", "Blank_Num"};
    return {DM1->QbRegCard, "RegCard", "C_Number"};
}
} // namespace

QString Caption(Document document) {
    return document == Document::GosAkt ? QStringLiteral("Номер государственного акта")
                                        : QStringLiteral("Номер регистрационной карточки");
}

QString HeldMessage(Document document, const QString& number) {
    if (document == Document::GosAkt)
        return QStringLiteral("Государственный акт ") + number + QStringLiteral(" уже присутствует в базе !");
    return QStringLiteral("Регистрационная картока ") + number +
           QStringLiteral(" уже присутствует в базе карточек !");
}

QString GreatestOfSeries(Document document, const QString& number) {
    const Register r = registerOf(document);
    // An increment of 0 brings the number to its normal form without changing its value, so the
    // series is cut from the same form that the other functions compare.
    const QString series = RegisterNumberValue::Split(VlmFunctions::IncRegistryNumber(number, 0)).Series;
    const SqlDialect& dialect = DbConnection::current().dialect();
    const QString column = QString::fromLatin1(r.column);
    // The digits after the series without their leading zeros: for a two-character series the text
    // starts at position 3, so "AB00012" gives "12". The query sorts by the length of this text
    // before the text itself, which puts "100" above "99" without turning long numbers into
    // integers.
    const QString value = QStringLiteral("LTrim(Substr(%1, %2), '0')").arg(column).arg(series.size() + 1);
    // The series' numbers: its text, then digits only.
    const QString sql = QStringLiteral("Select %1 From %2 Where %3 And Length(RTrim(%1, '0123456789')) = %4 "
                                       "And Length(%1) > %4 Order By Length(%5) Desc, %5 Desc, %1 Limit 1")
                            .arg(column, QString::fromLatin1(r.table), dialect.likeCondition(column))
                            .arg(series.size())
                            .arg(value);
    const QVariantList row =
        SqlRun::firstRow(sql, {SqlDialect::likePattern(series, SqlDialect::Match::Prefix)});
    // A series without rows gives a null string, which NextInSeries() takes as the sign to count
    // on from its own argument.
    return row.isEmpty() || row.first().isNull() ? QString() : row.first().toString();
}

QString NextInSeries(Document document, const QString& last) {
    const QString greatest = GreatestOfSeries(document, last);
    return VlmFunctions::IncRegistryNumber(greatest.isEmpty() ? last : greatest, 1);
}

QString Proposal(Document document) {
    const Register r = registerOf(document);
    QString last;
    if (r.dataset) {
        // The list may not have been opened yet. Moving to the last row shifts the cursor that the
        // rest of the program sees.
        if (!r.dataset->isActive())
            r.dataset->open();
        r.dataset->last();
        if (!r.dataset->isEmpty())
            last = r.dataset->fieldByName(QString::fromLatin1(r.column)).AsString();
    }
    // With no rows, last is still null and takes the same path as a real number.
    return Passing(NextInSeries(document, last));
}

QString Passing(const QString& number) {
    // The length is measured without outer spaces, but the text is returned with them.
    if (number.trimmed().size() >= kMinimumLength)
        return number;
    // Zeros before the number part: its value stays.
    qsizetype digits = number.size();
    // Finds where the trailing digits begin. "AB-12" has 5 characters and stops at 3, so three
    // zeros go in between and give "AB-00012". Without trailing digits the zeros land at the end.
    while (digits > 0 && number.at(digits - 1).isDigit())
        --digits;
    return number.left(digits) + QString(kMinimumLength - number.trimmed().size(), QLatin1Char('0')) +
           number.mid(digits);
}

QString ShortMessage(const QString& number) {
    return QStringLiteral("Номер ") + number.trimmed() + QStringLiteral(" короче ") +
           QString::number(kMinimumLength) + QStringLiteral(" символов, документ не создан !");
}

int Width(Document document) {
    const Register r = registerOf(document);
    // No dataset and no such field both give 0, which callers read as an unknown width.
    if (!r.dataset)
        return 0;
    const DatasetField* f = r.dataset->findField(QString::fromLatin1(r.column));
    return f ? f->size() : 0;
}

bool Held(Document document, const QString& number) {
    const Register r = registerOf(document);
    const SqlDialect& dialect = DbConnection::current().dialect();
    const QString condition = dialect.likeCondition(QString::fromLatin1(r.column));
    // The normal form's value with any leading zeros the column can hold,
    // and the text as typed for a row stored before numbers were normalised.
    const int width = Width(document);
    // With the width unknown, the zero forms are built up to the default kWidth instead.
    QStringList forms = RegisterNumberValue::ZeroForms(VlmFunctions::IncRegistryNumber(number, 0),
                                                       width > 0 ? width : RegisterNumberValue::kWidth);
    // The typed text is often one of the forms already, and is then not searched for twice.
    if (!forms.contains(number.trimmed()))
        forms << number.trimmed();
    QStringList conditions;
    QVariantList patterns;
    // Each condition takes one bound pattern, so the two lists must grow together and in the same
    // order.
    for (const QString& form : forms) {
        conditions << condition;
        patterns << SqlDialect::likePattern(form, SqlDialect::Match::Exact);
    }
    QVariant count;
    DM2->GetSqlValue(QStringLiteral("Select Count(*) From %1 Where %2")
                         .arg(QString::fromLatin1(r.table), conditions.join(QStringLiteral(" Or "))),
                     patterns, count);
    return count.toInt() > 0;
}

QString Ask(Document document) {
    // Tested before Proposal(), so without a prompt the register is neither opened nor moved.
    const auto& askLine = ShellLinks::services().AskLine;
    if (!askLine)
        return QString();
    // The same variable carries the proposal into the prompt and the user's answer out of it.
    QString text = Proposal(document);
    if (!askLine(Caption(document), text))
        return QString();
    if (text.trimmed().size() < kMinimumLength) {
        Prompt::information(ShortMessage(text));
        return QString();
    }
    // Stored whole in its normal form, or not at all.
    const int width = Width(document);
    // The normal form is measured because it can differ in length from the typed text. An unknown
    // width skips this test.
    if (width > 0 && VlmFunctions::IncRegistryNumber(text, 0).size() > width) {
        Prompt::information(RegisterNumberText::TooLongMessage(text.trimmed(), width));
        return QString();
    }
    // The query against the table comes last, after the tests that need no search.
    if (Held(document, text)) {
        Prompt::information(HeldMessage(document, text));
        return QString();
    }
    // The number goes back as typed. Its normal form served the tests above and is not what the
    // caller receives.
    return text;
}

} // namespace RegistryNumbers
