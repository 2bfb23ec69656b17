// Feeds arbitrary text to the report expression parser and evaluates what
// it accepts with the built-in functions: every input must end in a value
// or a ReportExprError, never a crash, a signal or a hang.
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportFunctionLibrary.h"

#include <QDate>
#include <QString>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace {
// Names and fields give values of every kind a template meets.
class FuzzScope : public ReportScope {
public:
    QVariant name(const QString& name) override { return valueFor(name.size()); }
    QVariant field(const QString& dataset, const QString& field) override {
        return valueFor(dataset.size() + field.size());
    }
    QVariant call(const QString& upperName, const QVariantList& args) override {
        QVariant result;
        if (!ReportBuiltins::call(upperName, args, result))
            throw ReportExprError(QStringLiteral("unknown function"));
        return result;
    }
    QVariant aggregate(const ReportExprNode&) override { return qlonglong(0); }

private:
    static QVariant valueFor(qsizetype n) {
        switch (n % 8) {
        case 0:
            return QVariant();
        case 1:
            return qlonglong(LLONG_MIN);
        case 2:
            return qlonglong(LLONG_MAX);
        case 3:
            return 1e300;
        case 4:
            return QStringLiteral("12,5");
        case 5:
            return QDate(2004, 3, 5);
        case 6:
            return QDate();
        default:
            return true;
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ReportExprPtr e = ReportExpression::parse(text);
        FuzzScope scope;
        (void)ReportExpression::evaluate(*e, scope);
    } catch (const VlmError&) {
    }
    return 0;
}
