#pragma once
#include "platform/VlmError.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// Expressions of report templates in the bracket syntax: [Var], [ds."Field"],
// arithmetic, string concatenation, comparisons, and/or/not, IF(...) and
// function calls. Values are QVariants: null, bool, qlonglong, double,
// QString, QDate, QTime or QDateTime.

// A bad expression or an unknown name; the engine adds the template, band
// and object to the message before it reaches the user.
class ReportExprError : public VlmError {
public:
    using VlmError::VlmError;
};

enum class ReportAggregate { None, Sum, Avg, Min, Max, Count };

struct ReportExprNode;
using ReportExprPtr = std::shared_ptr<const ReportExprNode>;

struct ReportExprNode {
    enum class Kind { Constant, Name, Field, Unary, Binary, Call, Aggregate };
    enum Op { Neg, Not, Add, Sub, Mul, Div, IntDiv, Mod, Eq, Ne, Lt, Gt, Le, Ge, And, Or };

    Kind kind = Kind::Constant;
    QVariant value;  // Constant
    QString name;    // Name: as written (dotted names allowed); Call: upper case; Field: field name
    QString dataset; // Field: the dataset's name
    int op = 0;
    std::vector<ReportExprPtr> args;
    ReportAggregate aggregate = ReportAggregate::None;
    QString aggregateBand; // the data band an aggregate counts, empty: the default one
    int height = 1;        // levels from this node down to its deepest leaf
};

// What an expression sees. Each method throws ReportExprError for a name it
// does not know.
class ReportScope {
public:
    virtual ~ReportScope() = default;
    virtual QVariant name(const QString& name) = 0;
    virtual QVariant field(const QString& dataset, const QString& field) = 0;
    virtual QVariant call(const QString& upperName, const QVariantList& args) = 0;
    virtual QVariant aggregate(const ReportExprNode& node) = 0;
};

namespace ReportExpression {
// Limits that keep a hostile or broken template from exhausting the stack:
// the levels of a parsed tree (a chain "1+1+..." counts one level a term),
// the nodes of one expression, and nested evaluations, a variable that uses
// another counted too. Past them parsing or evaluation fails with
// ReportExprError.
inline constexpr int kMaxHeight = 512;
inline constexpr int kMaxNodes = 20000;
inline constexpr int kMaxEvaluationDepth = 1024;

// Parses the text between the brackets of a memo.
ReportExprPtr parse(const QString& text);
QVariant evaluate(const ReportExprNode& node, ReportScope& scope);
// Whether the expression uses the name (a variable or system value), compared without case.
bool mentions(const ReportExprNode& node, const QString& name);
// Every aggregate call inside the expression.
void collectAggregates(const ReportExprPtr& node, std::vector<ReportExprPtr>& out);
} // namespace ReportExpression

// Conversions and formats of report values, as `.frf` templates expect them:
// numbers shown with "," as the decimal separator.
namespace ReportValue {
bool isNumber(const QVariant& v);
bool isDateLike(const QVariant& v);
QString toText(const QVariant& v);
// Numbers, booleans and number texts ("12,5" or "12.5"); throws ReportExprError otherwise.
double toNumber(const QVariant& v);
bool toBool(const QVariant& v);
QDateTime toDateTime(const QVariant& v);
// -1, 0 or 1; numbers numerically, dates by time, everything else as text.
int compare(const QVariant& a, const QVariant& b);
// FormatFloat patterns of the report templates ("0.00", "#,##0.###", sections with ";", quoted literals).
QString formatFloat(const QString& format, double value);
// FormatDateTime patterns of the report templates ("dd.mm.yyyy", "d mmmm yyyy", "hh:nn:ss").
QString formatDateTime(const QString& format, const QDateTime& value);
// Nearest integer, ties to even.
double roundHalfEven(double v);
// The whole number a value stands for, truncated toward zero when
// `truncate`, else rounded half to even; one outside the 64-bit range (or
// not a number) throws ReportExprError.
qlonglong toInteger(double v, bool truncate);
} // namespace ReportValue
