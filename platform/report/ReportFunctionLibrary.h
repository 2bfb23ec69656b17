#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// A set of functions templates may call besides the built-in ones. A
// function's number is its position in functionNames(); the engine finds a
// call by name (without case) and hands over the evaluated arguments.
class ReportFunctionLibrary {
public:
    struct Description {
        QString name;
        QString group;
        // "CALL(<Арг>)/Description": the call form shown in the designer, then its help.
        QString help;
    };

    virtual ~ReportFunctionLibrary() = default;

    const QStringList& functionNames() const { return m_names; }
    const QList<Description>& descriptions() const { return m_descriptions; }
    int functionNumber(const QString& name) const;

    // One call. An invalid result counts as the integer 0.
    virtual QVariant evaluateFunction(int number, const QVariantList& args) = 0;

    // Libraries every engine sees (registered once at start-up).
    static void registerLibrary(std::shared_ptr<ReportFunctionLibrary> library);
    static void unregisterLibrary(const ReportFunctionLibrary* library);
    static QList<std::shared_ptr<ReportFunctionLibrary>> registeredLibraries();

protected:
    void addFunction(const QString& name) { m_names << name.toUpper(); }
    void addFunctionDescription(const QString& name, const QString& group, const QString& help) {
        m_descriptions << Description{name.toUpper(), group, help};
    }

private:
    QStringList m_names;
    QList<Description> m_descriptions;
};

// The engine's own functions (FORMATFLOAT, COPY, DATE, ...).
namespace ReportBuiltins {
// False when the name is not a built-in; throws ReportExprError on bad arguments.
bool call(const QString& upperName, const QVariantList& args, QVariant& result);
// For the designer's function list: call forms of the built-ins.
QList<ReportFunctionLibrary::Description> descriptions();
} // namespace ReportBuiltins
