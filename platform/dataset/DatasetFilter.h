#pragma once
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class DatasetField;

// A filter expression over the fields of a record, in the syntax the data
// modules and report templates write:
//   Ok = 'ю'            ID_Kuatu = '1234567890'      (ID_Layer <> 1) And (ID_Type > 0)
//   Num_Planshet = '12*' (a trailing * matches any ending)
//   Move <= 0 OR NOT (Name = NULL)    DateLast IS NULL    Name LIKE '%вул%'
//   ID_Type IN (1, 2, 3)              UPPER(Name) = 'ІВАНЕНКО'
// Operators = <> != < > <= >= + - * /, AND, OR, NOT, IS [NOT] NULL, LIKE
// (% and _), IN (...); functions UPPER, LOWER, TRIM, SUBSTRING(text, from[,
// count]); names bare, in [brackets] or "double quotes"; texts in single
// quotes ('' inside); TRUE, FALSE, NULL. A comparison with a null value is
// false, except "= NULL" and "<> NULL", which test for null. A text is read
// as a number, date or truth value when compared with a field of that type.
class DatasetFilter {
public:
    enum Option { CaseInsensitive = 1, NoPartialCompare = 2 };
    using Resolver = std::function<const DatasetField*(const QString& name)>;

    // Throws VlmError for a syntax error or an unknown field.
    DatasetFilter(const QString& text, const Resolver& resolve, int options = 0);
    ~DatasetFilter();
    DatasetFilter(const DatasetFilter&) = delete;
    DatasetFilter& operator=(const DatasetFilter&) = delete;

    // values: the record's values by field index.
    bool matches(const QVector<QVariant>& values) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
    int m_options;
};
