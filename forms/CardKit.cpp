/*
 * Runs record cards and list pickers as plain logic that the windows call. Both find their dataset
 * by path at each use and share one piece of state with their caller: Hint holds the mode at first
 * and the answer at the end. A card goes through show(), which may start the change, and then
 * save(), which tests, posts and answers or appends. A list goes through show() and activated(),
 * then select() or plain closing, and closed() settles the answer. Window steps come in as
 * function members, which may be left unset.
 */
#include "forms/CardKit.h"

#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetRegistry.h"
#include "platform/dialogs/Prompt.h"

namespace Cards {

namespace {
using Forms::editing;
using Forms::kCreate;
using Forms::kNew;

Dataset* required(const QString& path) {
    Dataset* ds = DatasetRegistry::find(path);
    if (!ds)
        throw VlmError(QStringLiteral("Набор данных ") + path + QStringLiteral(" не найден"));
    return ds;
}

} // namespace

// ---- Card ----

Card::Card(const CardSpec& spec) : m_spec(spec) {}

Dataset* Card::dataset() const {
    return required(m_spec.dataset);
}

QString Card::show() {
    Dataset* ds = dataset();
    // With CallerOnCreate, the mode "Create" leaves the start to the caller, while "New" on the
    // same card starts it here.
    const bool caller =
        m_spec.starts == Starts::Caller || (m_spec.starts == Starts::CallerOnCreate && Hint == kCreate);
    // "Create" is "New" on the series cards; elsewhere the caller prepared the row.
    if (!caller && !editing(*ds))
        Forms::startChange(*ds, Hint, m_spec.createIsNew);
    // Other modes leave the caption as it is (at first the window's own).
    return Forms::caption(Hint, m_spec.captionNew, m_spec.captionEdit, QString());
}

bool Card::passes(const Check& check) const {
    if (check.subject.startsWith(QLatin1Char('@'))) {
        const QVariant value = composed ? composed(check.subject) : QVariant();
        return Forms::passes(check.test, value, value.toString());
    }
    return Forms::passes(check.test, dataset()->fieldByName(check.subject));
}

// The tests run before beforePost, so what that step writes is not tested. Hint changes only after
// the post, so an exception from it leaves the mode as it was.
Card::Saved Card::save() {
    for (const Check& c : m_spec.checks)
        if (!passes(c)) {
            Prompt::error(m_spec.message);
            return Saved::Refused;
        }
    if (beforePost)
        beforePost();
    postPending();
    const bool series = m_spec.afterNew == AfterNew::NextRecord && (Hint == kNew || Hint == kCreate);
    if (series) {
        // Hint keeps its mode, so the next save() is again part of the series.
        dataset()->append();
        return Saved::NextRecord;
    }
    Hint = Forms::kOk;
    return Saved::Closes;
}

// ---- List pickers ----

const QList<ToolButton>& toolButtons() {
    static const QList<ToolButton> list = {
        {QStringLiteral("ToolButton1"), QStringLiteral("Удалить активную запись")},
        {QStringLiteral("ToolButton4"), QStringLiteral("Первая запись")},
        {QStringLiteral("ToolButton5"), QStringLiteral("Предыдущая запись")},
        {QStringLiteral("ToolButton6"), QStringLiteral("Следующая запись")},
        {QStringLiteral("ToolButton7"), QStringLiteral("Последняя запись")},
        {QStringLiteral("ToolButton3"), QStringLiteral("Создать новую запись")},
        {QStringLiteral("ToolButton26"), QStringLiteral("Изменить активную запись")},
        {QStringLiteral("ToolButton8"), QStringLiteral("Найти ...")},
        {QStringLiteral("ToolButton9"), QStringLiteral("Продолжить поиск")},
        {QStringLiteral("ToolButton2"), QStringLiteral("Выбрать активную запись")},
    };
    return list;
}

// Commands must be names from toolButtons(), by which the list window finds the action.
QList<MenuItem> menuItems(const PickerSpec& spec) {
    return {
        {QStringLiteral("Создать"), QStringLiteral("Ctrl+N"), QStringLiteral("ToolButton3")},
        {QStringLiteral("Изменить"), QStringLiteral("Ctrl+E"), QStringLiteral("ToolButton26")},
        {QStringLiteral("Удалить"), QStringLiteral("Ctrl+D"), QStringLiteral("ToolButton1")},
        {QStringLiteral("Выбрать"), QStringLiteral("Return"), QStringLiteral("ToolButton2")},
        {QStringLiteral("Найти ..."), spec.findShortcut, QStringLiteral("ToolButton8")},
        {QStringLiteral("Продолжить поиск"), QStringLiteral("F3"), QStringLiteral("ToolButton9")},
    };
}

// Keeps a reference, not a copy: the spec must outlive the picker, as it must for a Card.
Picker::Picker(const PickerSpec& spec) : m_spec(spec) {}

Dataset* Picker::dataset() const {
    return required(m_spec.dataset);
}

void Picker::show() {
    if (!hasRows() && create)
        create();
}

void Picker::activated() {
    if (hasRows() && Hint == QLatin1String("Search") && m_spec.finds && find)
        find();
}

void Picker::select() {
    if (!hasRows())
        return;
    Hint = Forms::kOk;
    if (closeWindow)
        closeWindow();
}

// Can run twice for one window, from reject() and again from execWindow(), so a second call must
// leave the answer as it is.
void Picker::closed() {
    closedWithoutChoice(m_spec.keep);
}

} // namespace Cards
