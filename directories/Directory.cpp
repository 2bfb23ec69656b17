#include "directories/Directory.h"

#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"

namespace Directory {

namespace {
const QString kOk = QStringLiteral("Ok");
const QString kSelected = QStringLiteral("Selected");
const QString kCancel = QStringLiteral("Cancel");
const QString kSelect = QStringLiteral("Select");
const QString kEdit = QStringLiteral("Edit");
const QString kNew = QStringLiteral("New");

Dataset* required(const QString& path) {
    Dataset* ds = dataset(path);
    if (!ds)
        throw VlmError(QStringLiteral("Набор данных ") + path + QStringLiteral(" не открыт"));
    return ds;
}

bool editing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}
} // namespace

// ---- List ----

List::List(const ListConfig& config, Host& host) : m_config(config), m_host(host) {}

Dataset* List::dataset() const {
    return required(m_config.dataset);
}

bool List::hasRows() const {
    Dataset* ds = dataset();
    return ds->isActive() && !ds->isEmpty();
}

void List::answer(const QString& hint) {
    Hint = hint;
    m_host.closeSelf();
}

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
    if (m_config.click == ClickKind::D1 || Hint == kSelect)
        selectCommand();
    else
        editCommand();
}

void List::closedWithoutChoice() {
    switch (m_config.close) {
    case CloseKind::None:
        return;
    case CloseKind::K1:
        if (Hint != kOk && Hint != kSelected)
            Hint = kCancel;
        return;
    case CloseKind::K2:
        if (Hint != kOk)
            Hint = kCancel;
        return;
    }
}

namespace {
// Reopens the dataset (built by reopen) and moves back to the record that was current.
void keepCurrent(Dataset& ds, const std::function<void()>& reopen) {
    const QStringList keys = ds.keyFields();
    const QVariant key =
        ds.isActive() && !ds.isEmpty() && !keys.isEmpty() ? ds.fieldByName(keys.first()).Value() : QVariant();
    reopen();
    if (!key.isNull())
        ds.locate(keys.first(), key);
}
} // namespace

void List::sortBy(const QString& indexFields) {
    Dataset* ds = dataset();
    keepCurrent(*ds, [&] {
        ds->close();
        ds->setIndexFieldNames(indexFields);
        ds->open();
    });
}

void List::reload(const QString& lookupDataset) {
    Dataset* ds = dataset();
    keepCurrent(*ds, [&] {
        ds->close();
        ds->open();
    });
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
    if (m_config.starts == Starts::Card) {
        if (Hint == kNew)
            dataset()->append();
        else if (Hint == kEdit)
            dataset()->edit();
    }
    return Hint == kNew ? m_config.captionNew : m_config.captionEdit;
}

QString Card::save() {
    Dataset* ds = dataset();
    const auto blank = [&](const Required& r) {
        const DatasetField& f = ds->fieldByName(r.column);
        if (r.number)
            return f.IsNull() || f.AsFloat() == 0;
        return f.AsString().trimmed().isEmpty();
    };
    for (const Required& r : m_config.required)
        if (blank(r)) {
            Prompt::error(m_config.message);
            return m_config.message;
        }
    if (m_config.nameRequiredWhenKeyed && ds->fieldByName(m_config.fields.first().column).AsInteger() > 0 &&
        blank(Required{QStringLiteral("Name"), false})) {
        Prompt::error(m_config.message);
        return m_config.message;
    }
    if (m_config.save == SaveKind::Post) {
        if (editing(*ds))
            ds->post();
    } else {
        if (ds->modified())
            ds->post();
        else
            ds->cancel();
        ds->refresh();
    }
    for (const QString& path : m_config.reread)
        if (Dataset* other = Directory::dataset(path); other && other->isActive())
            other->refresh();
    for (const QString& path : m_config.reopen)
        if (Dataset* other = Directory::dataset(path)) {
            other->close();
            other->open();
        }
    Hint = kOk;
    return QString();
}

void Card::cancel() {
    Hint = kCancel;
    Dataset* ds = dataset();
    if (editing(*ds))
        ds->cancel();
}

void Card::closedWithoutAnswer() {
    if (Hint == kOk || Hint == kCancel)
        return;
    cancel();
}

} // namespace Directory
