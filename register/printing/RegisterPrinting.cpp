/*
 * Prints from the register in two ways. The single commands check or open the data, set report
 * variables where needed and hand a template to the report runner; a scope guard closes the
 * queries they opened for it. The batch collects the keys of the marked parcels, stands on each in
 * turn, refills the merge base, prepares the report and passes it to a BatchOutput. PagedOutput
 * puts such reports on one paged device. The data modules and the report runner are shared state,
 * so the order of opening, running and restoring matters.
 */
#include "register/printing/RegisterPrinting.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/VlmError.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dialogs/Prompt.h"
#include "platform/report/ReportPrepared.h"
#include "platform/system/AppPaths.h"
#include "shell/ReportRunner.h"
#include "shell/ReportTemplates.h"
#include "shell/StartData.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace RegisterPrinting {
namespace {
// Closes the datasets on every way out.
struct Closer {
    std::initializer_list<Dataset*> datasets;
    // Each close has its own try: an exception leaving a destructor would end the program, and one
    // failing dataset must not keep the rest open.
    ~Closer() {
        for (Dataset* ds : datasets)
            if (ds && ds->isActive()) {
                try {
                    ds->close();
                } catch (...) {
                }
            }
    }
};

bool emptyOrClosed(Dataset* ds) {
    return !ds || !ds->isActive() || ds->isEmpty();
}
} // namespace

QString TemplatePath(const QString& name) {
    return ReportTemplates::Path(name);
}

// Two of the entries carry both card templates, the pair RegistrationCard chooses between at run
// time.
QList<TemplatedCommand> TemplatedCommands() {
    const QString card = u"Регистрационная карточка.frf"_s;
    const QString leaseCard = u"Регистрационная карточка для аренды.frf"_s;
    const QString heights = u"Ведомость координат с высотами.frf"_s;
    const QString areas = u"Поконтурная ведомость вычисления площадей.frf"_s;
    const QString plan = u"Ведомость координат плана.frf"_s;
    return {
        {u"N120"_s, {u"Ведомость координат без высот.frf"_s}},
        {u"N101"_s, {heights}},
        {u"tbPrintTableClick"_s, {heights}},
        {u"c2"_s, {u"Список земельных участков.frf"_s}},
        {u"c1"_s, {u"Список собственников по участкам.frf"_s}},
        {u"N103"_s, {areas}},
        {u"ToolButton19"_s, {areas}},
        {u"N104"_s, {plan}},
        {u"ToolButton18"_s, {plan}},
        {u"ToolButton13"_s, {u"Ведомость координат внутрихозяйственного устройства.frf"_s}},
        {u"N105"_s, {u"Регистрационная карточка объектов недвижимости.frf"_s}},
        {u"mPrintRegCard"_s, {card, leaseCard}},
        {u"tbPrintRegCard"_s, {card, leaseCard}},
    };
}

void RunFixed(const QString& name) {
    ReportRunner().RunReportTemplate(TemplatePath(name), true);
}

void CoordinateSheet() {
    // Both must be empty for the refusal: a parcel with a contour but no vertices still goes on to
    // the template.
    if (DM1 && emptyOrClosed(DM1->TbPolygon) && emptyOrClosed(DM1->TbPoint)) {
        Prompt::information(u"Отсутствуют координаты для формирования ведомости координат"_s);
        return;
    }
    RunFixed(u"Ведомость координат с высотами.frf"_s);
}

void HoldersOfMarked() {
    if (!DM1)
        return;
    Dataset& q = *DM1->QuerySQL;
    // QuerySQL is shared with RealEstateCard, so an earlier result is closed before the text is
    // replaced.
    q.close();
    q.setSql(u"Select S.ID_Object, S.IKN, S.Address, S.CostTax, S.Area, G.ID_TypeOwner, G.Part, G.ID_People, "
             "G.ID_Firm, G.ID_Decision, G.NameUser\nFrom Object S, UserRec G\nWhere S.OK = 'ю' And "
             "G.ID_Object=S.ID_Object"_s);
    // Stands before the open, so a failure in the open or in the template run still closes the
    // query.
    Closer closer{{&q}};
    q.open();
    RunFixed(u"Список собственников по участкам.frf"_s);
}

void RealEstateCard() {
    if (!DM1 || !DM2)
        return;
    Closer closer{{DM1->qbCardUser, DM1->QuerySQL}};
    DM1->qbCardUser->close();
    DM1->qbCardUser->open();
    Dataset* plan = DM1->TbPlan;
    // Turns the id in a column of the current plan row into a name from its directory. A closed or
    // empty plan, a null id, a missing directory or an unknown id gives an empty string, so the
    // variable is still set and does not keep the previous card's value. A directory opened here
    // stays open.
    auto nameOf = [plan](Dataset* directory, const char* key, const char* column) {
        const QVariant id = plan && plan->isActive() && !plan->isEmpty()
                                ? plan->fieldByName(QString::fromLatin1(column)).Value()
                                : QVariant();
        if (id.isNull() || !directory)
            return QString();
        if (!directory->isActive())
            directory->open();
        return directory->locate(QString::fromLatin1(key), id)
                   ? directory->fieldByName(QStringLiteral("Name")).AsString()
                   : QString();
    };
    for (const char* column : {"M_Base", "M_Coating", "M_Walls", "M_Overlap"})
        ReportRunner().SetReportVariable(QString::fromLatin1(column),
                                         nameOf(DM2->TbTypeMat, "ID_TypeMat", column));
    // The gas supply is not on the card.
    for (const char* column :
         {"E_ColdWater", "E_HotWater", "E_HWDrain", "E_Heating", "E_Power", "E_RWDrain", "E_PWDrain"})
        ReportRunner().SetReportVariable(QString::fromLatin1(column),
                                         nameOf(DM2->TbTypeEng, "ID_TypeEng", column));
    Dataset& q = *DM1->QuerySQL;
    q.close();
    q.setSql(u"Select * From Land Where (ID_Object=:ID_Object) And IKN Is Not Null Order by Name"_s);
    q.setParam(QStringLiteral("ID_Object"), DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).Value());
    q.open();
    RunFixed(u"Регистрационная карточка объектов недвижимости.frf"_s);
}

void RegistrationCard() {
    if (!DM1)
        return;
    Dataset* cards = DM1->QiRegCard;
    if (!cards->isActive())
        cards->open();
    if (!DM1->QbRegCard->isActive())
        DM1->QbRegCard->open();
    // The locate does two jobs: it checks that the card is there and moves QbRegCard onto it. It
    // is skipped when there is no current card to take the id from.
    if (cards->isEmpty() ||
        !DM1->QbRegCard->locate(QStringLiteral("ID_RegCard"),
                                cards->fieldByName(QStringLiteral("ID_RegCard")).Value())) {
        Prompt::information(
            u"Отсутствует регистрационная карточка или информация о земельном участке и субъекте права"_s);
        return;
    }
    // Created after the refusal, so a refused card closes none of these. QiRegCard and QbRegCard
    // are not listed and stay open.
    Closer closer{{DM1->qbCardUser, DM1->qbCardLand, DM1->qbCardDec, DM1->qbCardSrv, DM1->qbCardLim,
                   DM1->qbCardLease, DM1->qbCardCert}};
    for (Dataset* ds : closer.datasets) {
        // Closed first so that each query runs anew for this card. One without SQL text stays
        // closed.
        ds->close();
        if (!ds->sql().isEmpty())
            ds->open();
    }
    const bool lease = cards->fieldByName(QStringLiteral("ID_TypeLegal")).AsInteger() == 22;
    const QString name =
        lease ? u"Регистрационная карточка для аренды.frf"_s : u"Регистрационная карточка.frf"_s;
    const QString file = TemplatePath(name);
    // No variable is set and the merge base is left alone; a missing file
    // is the engine's error.
    ReportRunner().frReport().loadFromFile(file);
    ReportRunner().RunReportTemplate(file, false);
}

// --- Batch over the marked parcels ------------------------------------------

struct PagedOutput::Job {
    // Members are destroyed in reverse order, so the keeper outlives the painter.
    ReportRender::HeapKeeper keepHeap;
    QPainter painter;
};

PagedOutput::PagedOutput(QPagedPaintDevice& device) : m_device(device) {}

// Defined here rather than in the header because deleting the Job needs its complete type.
PagedOutput::~PagedOutput() {
    Finish();
}

void PagedOutput::Print(const PreparedReport& report) {
    // Works out the sheet order first. Two pages in two copies give 0, 1, 0, 1 when collated and
    // 0, 0, 1, 1 when not: only the outer or the inner loop repeats. A copy count below 1 is taken
    // as 1, and a report without pages starts no job.
    const int count = int(report.pages.size());
    const int copies = std::max(1, report.copies);
    std::vector<int> order;
    for (int c = 0; c < (report.collate ? copies : 1); ++c)
        for (int p = 0; p < count; ++p)
            for (int k = 0; k < (report.collate ? 1 : copies); ++k)
                order.push_back(p);
    for (const int index : order) {
        const PreparedPage& page = report.pages[size_t(index)];
        const QPageLayout layout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // Must come before begin or newPage, since a layout applies to the page started next. This
        // lets pages of different sizes share one job.
        m_device.setPageLayout(layout);
        if (!m_job) {
            m_job = std::make_unique<Job>();
            if (!m_job->painter.begin(&m_device)) {
                // Dropped so that a later Print tries to begin again, instead of calling newPage
                // on a job that never started.
                m_job.reset();
                throw VlmError(u"Не удалось начать печать"_s);
            }
        } else {
            // Not called for the first sheet, which begin already provides; it would leave a blank
            // page in front.
            m_device.newPage();
        }
        // The scale is in dots per millimetre: at 600 dpi it is 600 / 25.4, about 23.6.
        ReportRender::paintPage(m_job->painter, page, m_device.logicalDpiX() / 25.4);
        ++m_pages;
    }
}

// Does nothing without an open job, so the destructor may follow an explicit call. The page count
// is not reset.
void PagedOutput::Finish() {
    if (m_job) {
        m_job->painter.end();
        m_job.reset();
    }
}

QList<int> MarkedShownKeys(Dataset& parcels, int keysAtOnce) {
    return MarkedShownKeys(parcels, QStringLiteral("Object"), QStringLiteral("ID_Object"), keysAtOnce);
}

// The table and key names become part of the statement's text, as identifiers cannot be bound as
// parameters. The rows must contain both the key and the Ok column, otherwise the result is empty.
QList<int> MarkedShownKeys(Dataset& rows, const QString& table, const QString& key, int keysAtOnce) {
    QList<int> keys;
    if (!rows.isActive())
        return keys;
    rows.checkBrowseMode();
    const DatasetField* id = rows.findField(key);
    const DatasetField* ok = rows.findField(QStringLiteral("Ok"));
    if (!id || !ok)
        return keys;
    // A filter that is switched off or blank does not count; such a list takes the query path
    // below.
    if (rows.filtered() && !rows.filter().trimmed().isEmpty()) {
        // The list's own filter decides which rows it shows; one statement,
        // so rows others move meanwhile are neither missed nor met twice.
        for (const QVariantList& row : rows.rowsInOrder({id->name(), ok->name()}))
            if (row.at(1).toString() == u"ю"_s)
                keys << row.at(0).toInt();
        return keys;
    }
    // The marked rows of the register first (no order, no list), then
    // those of them the list's own text shows, in its order: unmarked
    // rows are neither read nor visited.
    auto read = [&rows](const QString& sql, const QVariantHash& extra) {
        // A query of its own on the same connection leaves the list on its row. Parameters not
        // given in extra take the list's values, so its text can be wrapped and still run with the
        // same bindings.
        Dataset q(nullptr, rows.connection());
        q.setSql(sql);
        for (const QString& name : q.paramNames())
            q.setParam(name, extra.contains(name) ? extra.value(name) : rows.param(name));
        q.setReadOnly(true);
        q.open();
        QList<int> found;
        for (q.first(); !q.eof(); q.next())
            found << q.field(0).AsInteger();
        return found;
    };
    // The list's own parameters must not use the names VlmMarked or VlmKey0, VlmKey1 and so on,
    // because extra wins over them.
    const QVariantHash mark{{QStringLiteral("VlmMarked"), u"ю"_s}};
    const QList<int> marked = read(QStringLiteral("Select ") + key + QStringLiteral(" From ") + table +
                                       QStringLiteral(" Where Ok = :VlmMarked"),
                                   mark);
    if (marked.isEmpty())
        return keys;
    // The list's text becomes a derived table. The line break after it keeps a trailing "--"
    // comment from swallowing the closing bracket.
    const QString list = QStringLiteral("Select vlm_b.") + key + QStringLiteral(" From (\n") + rows.sql() +
                         QStringLiteral("\n) vlm_b Where ");
    // A short list of keys in one statement; many are taken by their mark.
    if (marked.size() > keysAtOnce)
        return read(list + QStringLiteral("vlm_b.Ok = :VlmMarked"), mark);
    // Marked keys 7 and 12 give "In (:VlmKey0,:VlmKey1)", with the values bound from byKey.
    // Exactly keysAtOnce keys still go this way; one more takes the branch above.
    QVariantHash byKey;
    QStringList names;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QString name = QStringLiteral("VlmKey%1").arg(i);
        names << QLatin1Char(':') + name;
        byKey.insert(name, marked.at(i));
    }
    return read(list + QStringLiteral("vlm_b.") + key + QStringLiteral(" In (") +
                    names.join(QLatin1Char(',')) + QLatin1Char(')'),
                byKey);
}

int PrintMarked(const QString& file, BatchOutput& output, const std::function<void(int parcel)>& beforeEach) {
    if (!DM1)
        return 0;
    Dataset& parcels = *DM1->QbObject;
    Dataset* holders = DM1->TbUser;
    auto keyOf = [](Dataset* ds, const char* field) {
        return ds && ds->isActive() && !ds->isEmpty() ? ds->fieldByName(QString::fromLatin1(field)).Value()
                                                      : QVariant();
    };
    // Remembered before anything moves. A null key means there was no row to come back to.
    const QVariant parcel = keyOf(&parcels, "ID_Object");
    const QVariant holder = keyOf(holders, "ID_User");
    ReportEngine& engine = ReportRunner().frReport();
    // Loaded before the dialog, so a template that cannot be loaded throws before a printer is
    // asked for and before there is anything to put back.
    engine.loadFromFile(file);
    if (!output.ChoosePrinter())
        return 0;

    const TStartData& start = StartData();
    ReportRunner().SetReportVariable(QStringLiteral("StartPath"), start.StartPath);
    ReportRunner().SetReportVariable(QStringLiteral("WorkPath"), start.WorkPath);
    const std::optional<DrawingEditorState> editor = ReportRunnerLinks::DrawingEditor();
    // Without an editor this is set to false, so the value of an earlier run does not linger.
    ReportRunner().SetReportVariable(QStringLiteral("LinesColor"), editor && editor->LinesColor);
    ReportRunner().SetNumberFormats();
    if (editor) {
        ReportRunner().SetReportVariable(QStringLiteral("WmfWidth"), editor->WmfWidth);
        ReportRunner().SetReportVariable(QStringLiteral("WmfHeight"), editor->WmfHeight);
    }

    // These flags record how far the batch got, so that putBack undoes only what was done.
    bool mergeBaseOpen = false;
    bool progressShown = false;
    // The list's grids and edits do not follow the visits; they come back
    // with the parcel put back.
    bool controlsDisabled = false;
    // Runs on success and on failure alike. Closing the merge base has its own try, so an error
    // there cannot leave the progress window open or the controls disabled. The parcel is located
    // before the holder, whose rows belong to it.
    auto putBack = [&] {
        try {
            if (mergeBaseOpen)
                ReportRunner().CloseMergeBase();
        } catch (...) {
        }
        if (progressShown)
            output.ProgressEnd();
        if (controlsDisabled)
            parcels.enableControls();
        try {
            if (!parcel.isNull() && parcels.isActive())
                parcels.locate(QStringLiteral("ID_Object"), parcel);
            // A holder key that is not null came from an open dataset, so the pointer needs no
            // check of its own.
            if (!holder.isNull() && holders->isActive())
                holders->locate(QStringLiteral("ID_User"), holder);
        } catch (...) {
            // The batch's own error is the one to report.
        }
    };
    int printed = 0;
    QString firstFault;
    try {
        // The keys are fixed before the first visit, so a refresh on the way neither adds a parcel
        // nor brings one twice.
        const QList<int> keys = MarkedShownKeys(parcels);
        output.ProgressBegin(int(keys.size()));
        progressShown = true;
        parcels.disableControls();
        controlsDisabled = true;
        auto standOn = [&parcels](int key) {
            if (parcels.locate(QStringLiteral("ID_Object"), key))
                return true;
            // Another workstation moved it in the list behind the rows read:
            // read the list again, as it is now.
            parcels.refresh();
            return parcels.locate(QStringLiteral("ID_Object"), key);
        };
        for (const int key : keys) {
            // A parcel gone from the list even after the refresh is passed over, yet its progress
            // step still counts.
            if (standOn(key)) {
                if (beforeEach)
                    beforeEach(key);
                // Opened again for every parcel with no close in between; the one close is in
                // putBack.
                ReportRunner().OpenMergeBase();
                mergeBaseOpen = true;
                bool prepared = false;
                // Only the preparation is covered here. An error from Print leaves the loop: if
                // the third report fails to print, two are done and the caller gets the exception.
                try {
                    prepared = engine.prepare();
                } catch (const VlmError& e) {
                    // This parcel's report could not be prepared.
                    if (firstFault.isEmpty())
                        firstFault = e.message();
                }
                if (prepared && engine.prepared()) {
                    output.Print(*engine.prepared());
                    ++printed;
                }
            }
            output.ProgressStep();
        }
    } catch (...) {
        // The handlers inside putBack finish with their own errors, so the throw below still
        // passes on the batch's exception.
        putBack();
        throw;
    }
    putBack();
    // Shown after the window is closed and the controls work again. Only the first message was
    // kept, so three parcels that fail give one warning.
    if (!firstFault.isEmpty())
        Prompt::warning(firstFault);
    return printed;
}

} // namespace RegisterPrinting
