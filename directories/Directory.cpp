/*
 * Runs the browse, select, delete and save steps of a directory window over whatever dataset its
 * configuration names, so one list class and one card class serve many windows. Control passes
 * between windows through Hint: a list command writes an outcome there and closes through the
 * host, or opens the card with a mode. List and card share the dataset's current record, so the
 * append or edit has to be started, by one of the two, before Card::save posts it. Datasets are
 * looked up by path at each use, and a null one becomes a VlmError.
 */
#include "directories/Directory.h"

#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"

namespace Directory {

namespace {
using Forms::kEdit;
using Forms::kNew;
using Forms::kOk;
using Forms::kSelect;
using Forms::kSelected;

Dataset* required(const QString& path) {
    Dataset* ds = dataset(path);
    if (!ds)
        throw VlmError(QStringLiteral("Набор данных ") + path + QStringLiteral(" не открыт"));
    return ds;
}
} // namespace

// ---- List ----

List::List(const ListConfig& config, Host& host) : m_config(config), m_host(host) {}

Dataset* List::dataset() const {
    return required(m_config.dataset);
}

void List::answer(const QString& hint) {
    Hint = hint;
    m_host.closeSelf();
}

// The street filter is set before the rows are tested, and B clears Hint last because newCommand
// still reads it.
void List::show() {
    // The street list filters by the callers' settlement except for "ShowAll".
    if (m_config.name == QLatin1String("ListStreet"))
        dataset()->setFiltered(Hint != QLatin1String("ShowAll"));
    if (m_config.show == ShowKind::A) {
        Hint.clear();
        return;
    }
    if (!hasRows())
        newCommand();
    if (m_config.show == ShowKind::B)
        Hint.clear();
}

// The append has to come before the code is set, since a value needs a record in insert. Hint
// counts as a code only at exactly 10 characters, so "ShowAll" or "Select" is never written.
void List::newCommand() {
    const CardConfig* c = card(m_config.cardName);
    Dataset* ds = dataset();
    if (c && c->starts == Starts::List)
        ds->append();
    // A street list opened with a settlement's code gives new streets that code.
    if (m_config.name == QLatin1String("ListStreet") && ds->filtered() && Hint.trimmed().size() == 10)
        ds->fieldByName(QStringLiteral("ID_Kuatu")).setValue(Hint.trimmed());
    m_host.showWindow(m_config.cardName, kNew);
}

void List::editCommand() {
    if (!hasRows())
        return;
    const CardConfig* c = card(m_config.cardName);
    if (c && c->starts == Starts::List)
        dataset()->edit();
    m_host.showWindow(m_config.cardName, kEdit);
}

void List::deleteCommand() {
    if (!hasRows())
        return;
    Dataset* ds = dataset();
    const QString name = ds->fieldByName(m_config.deleteField).AsString();
    if (Prompt::confirm(m_config.deleteBefore + name + m_config.deleteAfter))
        ds->deleteRecord();
}

void List::selectCommand() {
    switch (m_config.select) {
    case SelectKind::S1:
        if (hasRows())
            answer(kOk);
        return;
    case SelectKind::S2:
        answer(kOk);
        return;
    case SelectKind::S3:
        if (!hasRows())
            return;
        if (Hint == kEdit)
            editCommand();
        else
            answer(kOk);
        return;
    case SelectKind::S4:
        if (!hasRows())
            return;
        if (Hint == kSelect)
            answer(kOk);
        else
            editCommand();
        return;
    case SelectKind::S5: {
        if (!hasRows())
            return;
        // "Ok" while there is a further level under the choice.
        bool further = true;
        // A row whose level code is 0 gives "Selected" without looking at the next dataset. With
        // code 5 that dataset has to be open and have rows for "Ok".
        if (!m_config.levelCode.isEmpty())
            further = dataset()->fieldByName(m_config.levelCode).AsInteger() != 0;
        if (further) {
            Dataset* next = required(m_config.nextLevel);
            further = next->isActive() && !next->isEmpty();
        }
        answer(further ? kOk : kSelected);
        return;
    }
    }
}

void List::stopHereCommand() {
    if (hasRows())
        answer(kSelected);
}

void List::doubleClick() {
    // D1 only hands over to selectCommand, so an S4 list outside "Select" mode still ends in the
    // card.
    if (m_config.click == ClickKind::D1 || Hint == kSelect)
        selectCommand();
    else
        editCommand();
}

void List::closedWithoutChoice() {
    ListProtocol::closedWithoutChoice(m_config.close);
}

void List::sortBy(const QString& indexFields) {
    Forms::SortKeepingCurrent(*dataset(), indexFields);
}

void List::reload(const QString& lookupDataset) {
    Dataset* ds = dataset();
    Forms::SortKeepingCurrent(*ds, ds->indexFieldNames());
    // Qualified because the member dataset() hides the function that takes a path.
    if (Dataset* lookup = Directory::dataset(lookupDataset); lookup && lookup->isActive())
        lookup->refresh();
}

// ---- Card ----

Card::Card(const CardConfig& config, const QString& datasetPath)
    : m_config(config), m_datasetPath(datasetPath) {}

Dataset* Card::dataset() const {
    return required(m_datasetPath);
}

QString Card::show() {
    if (m_config.starts == Starts::Card)
        Forms::startChange(*dataset(), Hint);
    return Forms::caption(Hint, m_config.captionNew, m_config.captionEdit, m_config.captionEdit);
}

QString Card::save() {
    Dataset* ds = dataset();
    const auto blank = [&](const Required& r) {
        return !Forms::passes(r.number ? Forms::Test::Number : Forms::Test::NotBlank,
                              ds->fieldByName(r.column));
    };
    for (const Required& r : m_config.required)
        if (blank(r)) {
            Prompt::error(m_config.message);
            return m_config.message;
        }
    // The first field is taken for the key: with key 7 a blank name is refused, with key 0 it is
    // not tested.
    if (m_config.nameRequiredWhenKeyed && ds->fieldByName(m_config.fields.first().column).AsInteger() > 0 &&
        blank(Required{QStringLiteral("Name"), false})) {
        Prompt::error(m_config.message);
        return m_config.message;
    }
    if (m_config.save == SaveKind::Post) {
        postPending();
    } else {
        // Either branch ends the edit before the row is read again.
        if (ds->modified())
            ds->post();
        else
            ds->cancel();
        ds->refresh();
    }
    for (const QString& path : m_config.reread)
        if (Dataset* other = Directory::dataset(path); other && other->isActive())
            other->refresh();
    // Unlike the loop above, this one also opens a dataset that was closed.
    for (const QString& path : m_config.reopen)
        if (Dataset* other = Directory::dataset(path)) {
            other->close();
            other->open();
        }
    // Set last, so a post that throws does not leave "Ok" behind for the caller.
    Hint = kOk;
    return QString();
}

} // namespace Directory
