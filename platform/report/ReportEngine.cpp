/*
 * Turns a report template into pages of placed items. The engine holds the template, variables,
 * data sources and function libraries; a preparation creates a Preparer, which also answers the
 * names, fields and calls met in expressions. For a template page it groups bands into chains,
 * ties aggregates to data bands and walks the sources, building each band, checking it against the
 * room left and placing it. Texts showing the page count are completed after the last page.
 * m_band, m_object and m_current tell expressions and error messages where the run stands, so they
 * must be set before evaluating.
 */
#include "platform/report/ReportEngine.h"

#include "platform/system/AppPaths.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSvgRenderer>
#include <QTime>
#include <algorithm>

struct ReportEngine::Private {
    struct Variable {
        QString name;
        QVariant value;
    };
    ReportTemplate tmpl;
    QHash<QString, Variable> variables; // by lower-case name
    QHash<QString, std::shared_ptr<ReportDataSource>> sources;
    DataSourceResolver resolver;
    QList<std::shared_ptr<ReportFunctionLibrary>> libraries;
    QString printerName;
    std::shared_ptr<PreparedReport> prepared;

    // Sources registered by name come before the resolver. Registered names match without regard
    // to case, while the resolver gets the trimmed name in its original spelling. A name
    // registered with a null source counts as found, so the resolver is not asked.
    std::shared_ptr<ReportDataSource> source(const QString& name) const {
        const auto it = sources.constFind(name.trimmed().toLower());
        if (it != sources.constEnd())
            return it.value();
        return resolver ? resolver(name.trimmed()) : nullptr;
    }
};

namespace {

// Slack for comparing positions that are sums of many heights: a band that ends exactly at the
// bottom must not move to the next page through rounding.
constexpr double kEps = 1e-6;
const QString kTotalPages = QStringLiteral("TOTALPAGES");
const QString kPageNo = QStringLiteral("PAGE#");

bool isDataBand(const ReportBand* b) {
    return b->type == ReportBandType::MasterData || b->type == ReportBandType::DetailData;
}

// A master band with the group headers before it, the detail bands after it
// and the group footers that close its groups.
struct Chain {
    const ReportBand* master = nullptr;
    std::vector<const ReportBand*> headers; // outermost first
    std::vector<const ReportBand*> footers; // footers[i] closes headers[i]; may be null
    std::vector<const ReportBand*> details;
};

// The running state of one aggregate call in the template. host and hostObject say where the
// expression stands and name the place in errors; dataBand is the band whose records feed it. They
// can differ: a SUM in a group footer is hosted by the footer but by default fed by the master
// band of its chain.
struct AggState {
    const ReportExprNode* node = nullptr;
    const ReportBand* host = nullptr;
    const ReportObject* hostObject = nullptr;
    const ReportBand* dataBand = nullptr;
    bool perPage = false;
    double sum = 0;
    qint64 count = 0;
    QVariant min, max;
    void reset() {
        sum = 0;
        count = 0;
        min = max = QVariant();
    }
};

// Memo text parts whose value waits for the page count.
struct DeferredText {
    QStringList texts;
    std::vector<ReportExprPtr> exprs; // null where texts holds the value
    bool any = false;
};

struct BuiltBand {
    std::vector<PreparedItem> items;
    std::vector<std::pair<size_t, DeferredText>> deferred; // item index in the band
    double height = 0;
};

// A source on the list of those being printed while it is in scope.
struct ActiveSource {
    std::vector<ReportDataSource*>& list;
    // Tying the list to scope keeps it right when printing throws. Scopes must nest, since the
    // destructor removes whatever is last.
    ActiveSource(std::vector<ReportDataSource*>& l, ReportDataSource* src) : list(l) { list.push_back(src); }
    ~ActiveSource() { list.pop_back(); }
    ActiveSource(const ActiveSource&) = delete;
    ActiveSource& operator=(const ActiveSource&) = delete;
};

// Indexes and not pointers, because the vectors of pages and items grow while the run goes on and
// may move their elements.
struct PlacedDeferred {
    size_t page;
    size_t item;
    DeferredText text;
};

// The state of a single preparation, meant for one run. Bands, objects and expression nodes are
// held as raw pointers and used as map keys, so the template must outlive this object and stay
// unchanged while it works.
class Preparer final : public ReportScope {
public:
    Preparer(ReportEngine::Private& e, const ReportTemplate& t, PreparedReport* out)
        : m_e(e), m_t(t), m_out(out) {
        for (const ReportTemplateVariable& v : t.variables)
            m_templateVars.insert(v.name.toLower(), v.expr);
    }

    void run() {
        m_out->name = m_t.name;
        m_out->copies = m_t.copies;
        m_out->collate = m_t.collate;
        for (const ReportPage& page : m_t.pages)
            runPage(page);
        // This comes after the loop over all template pages, because pages of a later one still
        // add to the count.
        finalizeDeferred();
    }

    // Runs also when run() throws, so each source that was begun is ended. m_sources still owns
    // the sources here, as members are destroyed after this body. The order is that of beginning:
    // a master begun before its detail is put back first, and the detail can then follow it.
    ~Preparer() override {
        for (ReportDataSource* src : m_begun)
            src->endReport();
    }
    Preparer(const Preparer&) = delete;
    Preparer& operator=(const Preparer&) = delete;

    QVariant evaluateOutside(const ReportExprNode& node) {
        try {
            return ReportExpression::evaluate(node, *this);
        } catch (const ReportExprError& e) {
            throw VlmError(ReportTemplate::errorText(m_t.name, QString(), QString(), e.message()));
        }
    }

    // ReportScope
    QVariant name(const QString& name) override {
        // The order of the tests decides which meaning wins: page and line names cannot be
        // overridden, an engine variable hides a template variable of the same name, and either
        // hides DATE and TIME. PAGE# normally gives the page being filled; while deferred texts
        // are completed it gives the page the text stands on.
        const QString upper = name.toUpper();
        if (upper == kPageNo)
            return qlonglong(m_deferredPage > 0 ? m_deferredPage : m_pageNumber);
        if (upper == kTotalPages)
            return qlonglong(m_out ? m_out->pages.size() : 0);
        if (upper == QLatin1String("LINE#"))
            return qlonglong(m_line);
        const QString lower = name.toLower();
        const auto var = m_e.variables.constFind(lower);
        if (var != m_e.variables.constEnd())
            return var.value().value;
        const auto tv = m_templateVars.constFind(lower);
        if (tv != m_templateVars.constEnd()) {
            // Template variables may refer to one another, so evaluation can come back here. The
            // guard lowers the count on every way out, exceptions included. Nesting 32 deep is
            // accepted and the 33rd level throws, which ends a variable that refers to itself.
            struct Depth {
                int& d;
                ~Depth() { --d; }
            } depth{++m_depth};
            if (m_depth > 32)
                throw ReportExprError(QStringLiteral("Циклическая ссылка в переменной \"%1\"").arg(name));
            return ReportExpression::evaluate(*tv.value(), *this);
        }
        if (upper == QLatin1String("DATE"))
            return QDate::currentDate();
        if (upper == QLatin1String("TIME"))
            return QTime::currentTime();
        // The last dot parts source from field, since source names hold dots themselves:
        // dm1.TbUser.Name reads field Name of dm1.TbUser. An unknown source is no error at this
        // point; the name falls through to the message below.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            ReportDataSource* src = source(name.left(dot), false);
            if (src && src->hasField(name.mid(dot + 1)))
                return src->fieldValue(name.mid(dot + 1));
        }
        throw ReportExprError(QStringLiteral("Неизвестное имя \"%1\"").arg(name));
    }

    QVariant field(const QString& dataset, const QString& fieldName) override {
        ReportDataSource* src = nullptr;
        if (dataset.isEmpty()) {
            // A field without a dataset belongs to the source whose band is being printed or
            // measured. Outside such a band there is none, and the expression fails.
            src = m_current;
            if (!src)
                throw ReportExprError(QStringLiteral("Поле \"%1\" без набора данных").arg(fieldName));
        } else {
            src = source(dataset, true);
        }
        if (!src->hasField(fieldName))
            throw ReportExprError(QStringLiteral("В наборе данных \"%1\" нет поля \"%2\"")
                                      .arg(dataset.isEmpty() ? m_currentName : dataset, fieldName));
        return src->fieldValue(fieldName);
    }

    QVariant call(const QString& upperName, const QVariantList& args) override {
        QVariant result;
        if (ReportBuiltins::call(upperName, args, result))
            return result;
        // Built-in functions were tried first, so a library cannot replace them. Among libraries
        // the first that knows the name wins, the engine's own before the registered ones. The
        // library and its function number are kept for the rest of the run, which saves the search
        // on later rows.
        auto it = m_functions.constFind(upperName);
        if (it == m_functions.constEnd()) {
            QList<std::shared_ptr<ReportFunctionLibrary>> libs = m_e.libraries;
            libs << ReportFunctionLibrary::registeredLibraries();
            for (const auto& lib : libs) {
                const int n = lib->functionNumber(upperName);
                if (n >= 0) {
                    it = m_functions.insert(upperName, {lib, n});
                    break;
                }
            }
            if (it == m_functions.constEnd())
                throw ReportExprError(QStringLiteral("Неизвестная функция %1").arg(upperName));
        }
        result = it->first->evaluateFunction(it->second, args);
        // A function that returns no value counts as 0, so it can stand inside a larger
        // expression.
        return result.isValid() ? result : QVariant(qlonglong(0));
    }

    QVariant aggregate(const ReportExprNode& node) override {
        // Aggregates are found by the address of their node, as entered by bindAggregates(). A
        // node that was not bound there, such as one in an expression evaluated outside a report,
        // has no state and is refused.
        const auto it = m_aggIndex.constFind(&node);
        if (it == m_aggIndex.constEnd())
            throw ReportExprError(
                QStringLiteral("Функция %1 допустима только в объектах полос").arg(node.name));
        const AggState& a = m_aggs[*it];
        switch (node.aggregate) {
        case ReportAggregate::Sum:
            return a.sum;
        case ReportAggregate::Avg:
            // Without values the average is 0, while Min and Max give null.
            return a.count ? a.sum / static_cast<double>(a.count) : 0.0;
        case ReportAggregate::Min:
            return a.min;
        case ReportAggregate::Max:
            return a.max;
        case ReportAggregate::Count:
            return a.count;
        case ReportAggregate::None:
            break;
        }
        return QVariant();
    }

private:
    [[noreturn]] void fail(const QString& message) const {
        throw VlmError(ReportTemplate::errorText(m_t.name, m_band ? m_band->name : QString(),
                                                 m_object ? m_object->name : QString(), message));
    }

    // Turns an expression error into a VlmError that names the template, band and object at hand.
    // Evaluation during printing goes through here; measure() relies on it, as it catches
    // VlmError.
    template <class F> auto guarded(F f) -> decltype(f()) {
        try {
            return f();
        } catch (const ReportExprError& e) {
            fail(e.message());
        }
    }

    QVariant eval(const ReportExprPtr& e) {
        return guarded([&] { return ReportExpression::evaluate(*e, *this); });
    }
    bool evalBool(const ReportExprPtr& e) {
        return guarded([&] { return ReportValue::toBool(ReportExpression::evaluate(*e, *this)); });
    }
    double evalNumber(const ReportNumber& n) {
        if (!n.expr)
            return n.value;
        return guarded([&] { return ReportValue::toNumber(ReportExpression::evaluate(*n.expr, *this)); });
    }

    ReportDataSource* source(const QString& name, bool required) {
        const QString key = name.trimmed().toLower();
        auto it = m_sources.constFind(key);
        // A name is looked up once per run, and a failed lookup is remembered as null too. That
        // null is an error when the caller requires the source.
        if (it == m_sources.constEnd()) {
            it = m_sources.insert(key, m_e.source(name));
            ReportDataSource* src = it.value().get();
            // Two names may lead to the same source object, which must be begun and ended once. It
            // joins the list after beginReport() has returned, so a source whose start threw is
            // not ended.
            if (src && !m_begun.contains(src)) {
                src->beginReport();
                m_begun << src;
            }
        }
        if (!it.value() && required)
            throw ReportExprError(QStringLiteral("Неизвестный набор данных \"%1\"").arg(name.trimmed()));
        return it.value().get();
    }

    const ReportRender::TextMetrics& metrics(const ReportObject* o) {
        auto it = m_metrics.find(o);
        if (it == m_metrics.end())
            it = m_metrics.insert(o, ReportRender::metrics(o->font));
        return it.value();
    }

    // ---- pages -------------------------------------------------------------

    void runPage(const ReportPage& page) {
        m_page = &page;
        m_repeat = nullptr;
        std::vector<const ReportBand*> titles, summaries;
        m_headers.clear();
        m_footers.clear();
        m_chains.clear();
        buildChains(page, titles, summaries);
        bindAggregates(page);
        // Room for the footers is reserved at their declared heights before the first band is
        // placed, since contentBottom() depends on it.
        m_footerHeight = 0;
        for (const ReportBand* f : m_footers)
            m_footerHeight += f->height;

        // With a title, the page headers wait and print below it on the first page. Without one
        // they are printed at once.
        startPage(titles.empty());
        if (!titles.empty()) {
            const double top = m_y;
            for (const ReportBand* b : titles)
                printBand(b);
            const bool titled = m_y > top + kEps;
            printPageHeaders();
            // A title on the page: a band that does not fit below it moves
            // to the next page like any other.
            if (titled)
                m_bodyTop = top;
        }
        for (const Chain& c : m_chains)
            runChain(c);
        for (const ReportBand* b : summaries)
            printBand(b);
        finishPage();
    }

    void buildChains(const ReportPage& page, std::vector<const ReportBand*>& titles,
                     std::vector<const ReportBand*>& summaries) {
        // Group headers wait here for the master band they belong to, which takes all of them,
        // outermost first. A detail or group footer met while some are waiting is out of order and
        // fails.
        std::vector<const ReportBand*> pendingHeaders;
        Chain* chain = nullptr;
        for (const auto& sp : page.bands) {
            const ReportBand* b = sp.get();
            m_band = b;
            m_object = nullptr;
            switch (b->type) {
            case ReportBandType::ReportTitle:
                titles.push_back(b);
                break;
            case ReportBandType::ReportSummary:
                summaries.push_back(b);
                break;
            case ReportBandType::PageHeader:
                m_headers.push_back(b);
                break;
            case ReportBandType::PageFooter:
                m_footers.push_back(b);
                break;
            case ReportBandType::GroupHeader:
                pendingHeaders.push_back(b);
                break;
            case ReportBandType::MasterData:
                m_chains.emplace_back();
                // Taken anew for each master, since adding a chain may move the earlier ones in
                // memory.
                chain = &m_chains.back();
                chain->master = b;
                chain->headers = pendingHeaders;
                chain->footers.assign(pendingHeaders.size(), nullptr);
                pendingHeaders.clear();
                break;
            case ReportBandType::DetailData:
                if (!chain || !pendingHeaders.empty())
                    fail(QStringLiteral("полоса детальных данных должна следовать за полосой данных"));
                chain->details.push_back(b);
                break;
            case ReportBandType::GroupFooter: {
                if (!chain || !pendingHeaders.empty())
                    fail(QStringLiteral("подвал группы должен следовать за полосой данных"));
                int index = -1;
                // A footer that names its group closes that one. Without a name it takes the
                // innermost group still open: with headers A and B, the first such footer closes
                // B, the second A, and a third fails.
                if (!b->group.isEmpty()) {
                    for (size_t i = 0; i < chain->headers.size(); ++i)
                        if (chain->headers[i]->name.compare(b->group, Qt::CaseInsensitive) == 0)
                            index = static_cast<int>(i);
                    if (index < 0)
                        fail(QStringLiteral("нет заголовка группы \"%1\"").arg(b->group));
                } else {
                    // Innermost group still without a footer.
                    for (int i = static_cast<int>(chain->headers.size()) - 1; i >= 0 && index < 0; --i)
                        if (!chain->footers[i])
                            index = i;
                    if (index < 0)
                        fail(QStringLiteral("подвал группы без заголовка группы"));
                }
                if (chain->footers[index])
                    fail(QStringLiteral("у группы \"%1\" два подвала").arg(chain->headers[index]->name));
                chain->footers[index] = b;
                break;
            }
            }
        }
        if (!pendingHeaders.empty()) {
            m_band = pendingHeaders.front();
            fail(QStringLiteral("заголовок группы без полосы данных"));
        }
        m_band = nullptr;
    }

    void bindAggregates(const ReportPage& page) {
        m_aggs.clear();
        m_aggIndex.clear();
        m_aggsByBand.clear();
        m_resetAfter.clear();
        // These pointers into m_chains hold because the list no longer changes once the chains are
        // built.
        QHash<const ReportBand*, const Chain*> chainOf;
        for (const Chain& c : m_chains) {
            chainOf.insert(c.master, &c);
            for (const ReportBand* b : c.headers)
                chainOf.insert(b, &c);
            for (const ReportBand* b : c.footers)
                if (b)
                    chainOf.insert(b, &c);
            for (const ReportBand* b : c.details)
                chainOf.insert(b, &c);
        }
        for (const auto& sp : page.bands) {
            const ReportBand* b = sp.get();
            m_band = b;
            m_object = nullptr;
            std::vector<std::pair<ReportExprPtr, const ReportObject*>> exprs;
            // Aggregates can stand in visibility, group conditions, positions, sizes and text, so
            // all of these are searched. One that is left out here would fail in aggregate() when
            // evaluated.
            exprs.push_back({b->visible, nullptr});
            exprs.push_back({b->condition, nullptr});
            for (const auto& o : b->objects) {
                for (const ReportExprPtr& e :
                     {o->visible, o->x.expr, o->y.expr, o->width.expr, o->height.expr})
                    exprs.push_back({e, o.get()});
                for (const ReportTextPart& part : o->parts)
                    exprs.push_back({part.expr, o.get()});
            }
            for (const auto& [expr, object] : exprs) {
                if (!expr)
                    continue;
                m_object = object;
                std::vector<ReportExprPtr> found;
                ReportExpression::collectAggregates(expr, found);
                for (const ReportExprPtr& node : found) {
                    AggState s;
                    s.node = node.get();
                    s.host = b;
                    s.hostObject = object;
                    s.perPage =
                        b->type == ReportBandType::PageFooter || b->type == ReportBandType::PageHeader;
                    // What feeds an aggregate is chosen in this order: the data band it names, the
                    // master of the chain its own band is in, the first master of the page. So an
                    // unnamed SUM in a detail band adds up master records, and one in the report
                    // summary follows the first chain.
                    if (!node->aggregateBand.isEmpty()) {
                        for (const auto& other : page.bands)
                            if (isDataBand(other.get()) &&
                                other->name.compare(node->aggregateBand, Qt::CaseInsensitive) == 0)
                                s.dataBand = other.get();
                        if (!s.dataBand)
                            fail(QStringLiteral("нет полосы данных \"%1\" для функции %2")
                                     .arg(node->aggregateBand, node->name));
                    } else if (const Chain* c = chainOf.value(b)) {
                        s.dataBand = c->master;
                    } else if (!m_chains.empty()) {
                        s.dataBand = m_chains.front().master;
                    } else {
                        fail(QStringLiteral("нет полосы данных для функции %1").arg(node->name));
                    }
                    const int index = static_cast<int>(m_aggs.size());
                    m_aggs.push_back(s);
                    m_aggIndex.insert(node.get(), index);
                    m_aggsByBand[s.dataBand].push_back(index);
                    // Group aggregates go back to zero once their own band has printed, which
                    // makes a footer's total cover its group alone.
                    if (b->type == ReportBandType::GroupFooter || b->type == ReportBandType::GroupHeader)
                        m_resetAfter[b].push_back(index);
                }
            }
        }
        m_band = nullptr;
        m_object = nullptr;
    }

    // Adds the current record of the band to the aggregates it feeds, either those of page headers
    // and footers or all the others. It must run while m_current is still that band's source,
    // because an argument may be a field without a dataset.
    void accumulate(const ReportBand* band, bool perPage) {
        const auto it = m_aggsByBand.constFind(band);
        if (it == m_aggsByBand.constEnd())
            return;
        const ReportBand* savedBand = m_band;
        const ReportObject* savedObject = m_object;
        for (int index : it.value()) {
            AggState& a = m_aggs[index];
            if (a.perPage != perPage)
                continue;
            // Count takes every record and does not evaluate an argument. The others skip null:
            // for 10, null and 20, Sum is 30, the count 2 and Avg 15.
            if (a.node->aggregate == ReportAggregate::Count) {
                ++a.count;
                continue;
            }
            // An error in the argument is reported at the place of the aggregate and not at the
            // data band that feeds it.
            m_band = a.host;
            m_object = a.hostObject;
            const QVariant v = eval(a.node->args[0]);
            if (v.isNull())
                continue;
            if (a.node->aggregate == ReportAggregate::Sum || a.node->aggregate == ReportAggregate::Avg)
                a.sum += guarded([&] { return ReportValue::toNumber(v); });
            if (a.min.isNull() || ReportValue::compare(v, a.min) < 0)
                a.min = v;
            if (a.max.isNull() || ReportValue::compare(v, a.max) > 0)
                a.max = v;
            ++a.count;
        }
        m_band = savedBand;
        m_object = savedObject;
    }

    // The lowest position body bands may reach. With a page height of 297, a bottom margin of 10
    // and footers of 20 in all, it is 267.
    double contentBottom() const { return m_page->height - m_page->marginBottom - m_footerHeight; }

    void startPage(bool withHeaders) {
        // The number rises with each page pushed to the output and runs on across template pages,
        // so it equals the size of the page list.
        ++m_pageNumber;
        PreparedPage p;
        p.size = QSizeF(m_page->width, m_page->height);
        p.margins =
            QMarginsF(m_page->marginLeft, m_page->marginTop, m_page->marginRight, m_page->marginBottom);
        m_out->pages.push_back(std::move(p));
        m_y = m_page->marginTop;
        // m_bodyTop marks where the body begins. A band standing there is not moved to another
        // page, which keeps one taller than a page from leaving an empty page behind.
        m_bodyTop = m_y;
        m_pendingBreak = false;
        // The reset comes before the headers print and after the previous page's footers have
        // shown their totals.
        for (AggState& a : m_aggs)
            if (a.perPage)
                a.reset();
        if (withHeaders)
            printPageHeaders();
    }

    void printPageHeaders() {
        for (const ReportBand* h : m_headers) {
            // Page 1 of the whole report is meant, not the first page of each template page.
            if (m_pageNumber == 1 && !h->onFirstPage)
                continue;
            BuiltBand bb;
            if (buildBand(h, bb)) {
                place(bb, m_y);
                m_y += bb.height;
            }
        }
        m_bodyTop = m_y;
    }

    void finishPage() {
        double y = contentBottom();
        for (const ReportBand* f : m_footers) {
            if (m_pageNumber == 1 && !f->onFirstPage) {
                // A footer left out on the first page, or hidden by its own condition, still takes
                // its room, so the other footers stand at the same height on every page.
                y += f->height;
                continue;
            }
            BuiltBand bb;
            if (buildBand(f, bb))
                place(bb, y);
            y += f->height;
        }
    }

    void newPage() {
        // Printing footers and headers moves m_band and m_object, and the caller is in the middle
        // of its own band; without restoring them later errors would name the wrong place.
        const ReportBand* savedBand = m_band;
        const ReportObject* savedObject = m_object;
        finishPage();
        startPage(true);
        // The continued table's header above its next rows.
        if (m_repeat && m_repeat != savedBand) {
            BuiltBand bb;
            if (buildBand(m_repeat, bb)) {
                place(bb, m_y);
                m_y += bb.height;
            }
        }
        m_band = savedBand;
        m_object = savedObject;
    }

    // The band after b in its page's order (page headers and footers aside);
    // null when none follows.
    const ReportBand* bandAfter(const ReportBand* b) const {
        bool after = false;
        for (const auto& sp : m_page->bands) {
            const ReportBand* n = sp.get();
            if (after && n->type != ReportBandType::PageHeader && n->type != ReportBandType::PageFooter)
                return n;
            after = after || n == b;
        }
        return nullptr;
    }

    const Chain* chainOf(const ReportBand* b) const {
        for (const Chain& c : m_chains) {
            if (c.master == b || std::find(c.headers.begin(), c.headers.end(), b) != c.headers.end())
                return &c;
        }
        return nullptr;
    }

    // What must print with b on its page: the bands after it as they will
    // print now, through every heading and table header that keeps with its
    // next band, up to and including the first row of data. A data band is
    // measured on the first of its records that shows, and a master band
    // with the first row of its details, the table it heads.
    double keepHeight(const ReportBand* b) {
        // Example: a heading that keeps with its next band, a repeated table header of height 8
        // and a first row of 5 give 13 for the heading. If the heading is 10 high, printBand()
        // looks for 23 in all before placing it.
        double height = 0;
        const ReportBand* n = b;
        for (int guard = 0; guard < 256 && (n = bandAfter(n)); ++guard) {
            const Measured m = measureWithTable(n);
            height += m.height;
            const bool rows = isDataBand(n) && !n->dataset.isEmpty();
            // Bands that do not print add no height and do not end the search. A printed data row
            // ends it, as does a printed band that does not bind to the next one.
            if (m.printed && (rows || (!n->keepWithNext && !n->repeatOnNewPage)))
                break;
            // A master without a record to print prints no details either.
            if (!m.printed && n->type == ReportBandType::MasterData)
                for (const ReportBand* d = bandAfter(n);
                     d && (d->type == ReportBandType::DetailData || d->type == ReportBandType::GroupFooter);
                     d = bandAfter(d))
                    n = d;
        }
        return height;
    }

    struct Measured {
        double height = 0;
        bool printed = false;
    };

    Measured measureWithTable(const ReportBand* n) {
        Measured m = measure(n);
        if (!m.printed || n->type != ReportBandType::MasterData)
            return m;
        // One row is enough: the first detail band that has something to print. The details'
        // records are those of the master record that is current now.
        if (const Chain* c = chainOf(n))
            for (const ReportBand* d : c->details) {
                const Measured row = measure(d);
                if (row.printed) {
                    m.height += row.height;
                    break;
                }
            }
        return m;
    }

    // The height n prints at next. Its dataset (a group header's: its
    // master's) is moved to its first record unless it is being printed
    // now, when its current record is the one that prints next; the chain
    // that prints it starts from its first record again. A band that cannot
    // be measured before its turn counts with its declared height.
    Measured measure(const ReportBand* n) {
        // Measuring runs in the middle of printing, so everything it touches is put back below. It
        // builds the band for real, which means a band's expressions may be evaluated more than
        // once for one printed copy, but it adds nothing to the aggregates.
        const ReportBand* savedBand = m_band;
        const ReportObject* savedObject = m_object;
        ReportDataSource* savedSource = m_current;
        const QString savedName = m_currentName;
        const int savedLine = m_line;
        Measured m;
        try {
            QString dataset = isDataBand(n) ? n->dataset : QString();
            if (n->type == ReportBandType::GroupHeader)
                if (const Chain* c = chainOf(n))
                    dataset = c->master->dataset;
            ReportDataSource* src = nullptr;
            if (!dataset.isEmpty()) {
                m_band = n;
                m_object = nullptr;
                src = guarded([&] { return source(dataset, true); });
                m_current = src;
                m_currentName = dataset;
            }
            m_line = 1;
            BuiltBand bb;
            if (!src) {
                m.printed = buildBand(n, bb);
            } else if (std::find(m_active.begin(), m_active.end(), src) != m_active.end()) {
                m.printed = !src->eof() && buildBand(n, bb);
            } else {
                // A row hidden by its band's visibility leaves its place to
                // the next one.
                src->first();
                while (!src->eof()) {
                    m.printed = buildBand(n, bb);
                    // A group header is tried on the first record alone; data bands go on to the
                    // first record that shows.
                    if (m.printed || !isDataBand(n))
                        break;
                    src->next();
                    ++m_line;
                }
            }
            m.height = m.printed ? bb.height : 0;
        } catch (const VlmError&) {
            // Errors are held back here because this is an estimate. If the band is really at
            // fault, printing it raises the error in its turn.
            m = Measured{n->height, true};
        }
        m_band = savedBand;
        m_object = savedObject;
        m_current = savedSource;
        m_currentName = savedName;
        m_line = savedLine;
        return m;
    }

    // Tells whether a band's texts show the page number and so must be built again after a page
    // break. The answer is kept, since a data band asks again at each break.
    bool bandMentionsPage(const ReportBand* b) {
        auto it = m_mentionsPage.constFind(b);
        if (it != m_mentionsPage.constEnd())
            return *it;
        bool m = false;
        for (const auto& o : b->objects)
            for (const ReportTextPart& part : o->parts)
                m = m || (part.expr && ReportExpression::mentions(*part.expr, kPageNo));
        m_mentionsPage.insert(b, m);
        return m;
    }

    void printBand(const ReportBand* b) {
        const bool data = isDataBand(b);
        // Running totals take the record in before the band is built, so a row that shows its own
        // running sum includes itself. Page totals wait until the band is placed: if row 11 moves
        // to page 2, page 1's footer shows rows 1 to 10, the reset follows, and row 11 counts on
        // page 2. A row hidden by its band's visibility is counted as well.
        if (data)
            accumulate(b, false);
        // A requested break waits for the next band, so one asked for by the last band does not
        // add an empty page.
        if (m_pendingBreak)
            newPage();
        // A table's header holds while its rows print; any other band ends it.
        if (b->repeatOnNewPage)
            m_repeat = nullptr;
        else if (!data || b->dataset.isEmpty())
            m_repeat = nullptr;
        BuiltBand bb;
        if (buildBand(b, bb)) {
            // Keeping is worked out for these two kinds of band alone, because measuring ahead
            // builds further bands.
            const double keep = b->keepWithNext || b->repeatOnNewPage ? keepHeight(b) : 0;
            // With a bottom of 267 and m_y at 260, a band of 7 fits and one of 10 moves. The move
            // happens at most once per band, so one that is too tall for an empty page is placed
            // there all the same.
            if (m_y + bb.height + keep > contentBottom() + kEps && m_y > m_bodyTop + kEps) {
                newPage();
                if (bandMentionsPage(b)) {
                    // buildBand() appends, so the items built for the old page must be dropped
                    // before building again.
                    bb = BuiltBand();
                    buildBand(b, bb);
                }
            }
            place(bb, m_y);
            m_y += bb.height;
            if (b->repeatOnNewPage)
                m_repeat = b;
            if (b->newPageAfter)
                m_pendingBreak = true;
        }
        if (data)
            accumulate(b, true);
        // This runs whether or not the band showed, so a hidden group footer still starts the next
        // group from zero.
        const auto reset = m_resetAfter.constFind(b);
        if (reset != m_resetAfter.constEnd())
            for (int index : reset.value())
                m_aggs[index].reset();
    }

    // Moves the built items from band coordinates to page coordinates: an item at x 5, y 2 in a
    // band placed at 100, with a left margin of 10, lands at 15, 102. The items are moved out, so
    // bb must not be placed twice.
    void place(BuiltBand& bb, double top) {
        PreparedPage& page = m_out->pages.back();
        const size_t base = page.items.size();
        for (PreparedItem& item : bb.items) {
            item.rect.translate(m_page->marginLeft, top);
            page.items.push_back(std::move(item));
        }
        // Indexes counted within the band become indexes within the page by adding the number of
        // items already there.
        for (auto& [index, text] : bb.deferred)
            m_deferred.push_back({m_out->pages.size() - 1, base + index, std::move(text)});
    }

    // Evaluates a band for the current record into items with positions relative to the band. It
    // gives false when the band's own condition hides it; a hidden object is left out without
    // hiding the band. Since bb is filled before m_y is known to fit, nothing here touches the
    // page.
    bool buildBand(const ReportBand* b, BuiltBand& bb) {
        m_band = b;
        m_object = nullptr;
        if (b->visible && !evalBool(b->visible))
            return false;
        bb.height = b->height;
        bool anyStretch = false;
        for (const auto& sp : b->objects) {
            const ReportObject* o = sp.get();
            m_object = o;
            if (o->visible && !evalBool(o->visible))
                continue;
            PreparedItem item;
            // Sharing ownership keeps the template object alive for the prepared report, even
            // after the engine loads another template.
            item.object = sp;
            item.rect =
                QRectF(evalNumber(o->x), evalNumber(o->y), evalNumber(o->width), evalNumber(o->height));
            DeferredText deferred;
            switch (o->type) {
            case ReportObjectType::Memo: {
                item.text = buildText(*o, &item, waitsForPageCount(o) ? &deferred : nullptr);
                const ReportRender::TextMetrics& m = metrics(o);
                ReportRender::layOut(item, m, o->wordWrap);
                if (o->stretch) {
                    // Text that wraps into 3 lines with a line height of 4 needs 12 plus the
                    // padding above and below. A stretching memo grows to that but does not
                    // shrink, and pushes the band's bottom down with it.
                    const double need =
                        m.lineHeight * static_cast<double>(item.lineCount()) + 2 * ReportRender::kPadY;
                    if (need > item.rect.height())
                        item.rect.setHeight(need);
                    bb.height = std::max(bb.height, item.rect.bottom());
                }
                break;
            }
            case ReportObjectType::Picture:
                item.picture = picture(buildText(*o, nullptr, nullptr));
                break;
            case ReportObjectType::Barcode: {
                const QString text = buildText(*o, nullptr, nullptr);
                const ReportBarcodePattern pattern =
                    guarded([&] { return ReportBarcode::encode(o->barcode, text); });
                item.modules = pattern.modules;
                item.text = pattern.text;
                break;
            }
            case ReportObjectType::Line:
            case ReportObjectType::Shape:
                break;
            }
            anyStretch = anyStretch || o->stretch;
            // The index is taken before the item is added, so it is the item's own.
            if (deferred.any)
                bb.deferred.push_back({bb.items.size(), std::move(deferred)});
            bb.items.push_back(std::move(item));
        }
        if (anyStretch) {
            // Stretched objects reach down to the band's new bottom, so the
            // cells of a table row keep one height.
            for (PreparedItem& item : bb.items)
                if (item.object->stretch && item.rect.bottom() < bb.height)
                    item.rect.setHeight(bb.height - item.rect.top());
        }
        m_object = nullptr;
        return true;
    }

    // Whether a memo shows TOTALPAGES, which is known only at the end.
    bool waitsForPageCount(const ReportObject* o) {
        // A template that does not use the page count at all skips the search through its
        // expressions.
        if (!m_t.usesTotalPages)
            return false;
        auto it = m_waits.constFind(o);
        if (it == m_waits.constEnd()) {
            bool waits = false;
            for (const ReportTextPart& part : o->parts)
                waits = waits || (part.expr && ReportExpression::mentions(*part.expr, kTotalPages));
            it = m_waits.insert(o, waits);
        }
        return *it;
    }

    QString formatValue(const ReportObject& o, const QVariant& v) {
        // A format applies when the value is of its kind. Text in a memo that has a number format,
        // for instance, is shown as plain text.
        if (!o.numberFormat.isEmpty() && ReportValue::isNumber(v))
            return ReportValue::formatFloat(o.numberFormat, v.toDouble());
        if (!o.dateFormat.isEmpty() && ReportValue::isDateLike(v))
            return ReportValue::formatDateTime(o.dateFormat, ReportValue::toDateTime(v));
        return ReportValue::toText(v);
    }

    QString buildText(const ReportObject& o, PreparedItem* item, DeferredText* deferred) {
        QString s;
        // A memo counts as a number when it consists of one expression and nothing else; a literal
        // beside it makes it text.
        const bool single = o.parts.size() == 1 && o.parts[0].expr;
        for (const ReportTextPart& part : o.parts) {
            if (!part.expr) {
                s += part.literal;
                // texts and exprs must grow together, one entry each per part, because
                // finalizeDeferred() walks them with the same index.
                if (deferred) {
                    deferred->texts << part.literal;
                    deferred->exprs.push_back(nullptr);
                }
                continue;
            }
            if (deferred && ReportExpression::mentions(*part.expr, kTotalPages)) {
                // Filled in once the page count is known; measured meanwhile
                // with a stand-in of a likely width.
                deferred->any = true;
                deferred->texts << QString();
                deferred->exprs.push_back(part.expr);
                s += QStringLiteral("999");
                continue;
            }
            const QVariant v = eval(part.expr);
            const QString text = formatValue(o, v);
            s += text;
            if (deferred) {
                deferred->texts << text;
                deferred->exprs.push_back(nullptr);
            }
            // The number is read back from the formatted text, so it matches what is shown,
            // rounding included. "1 234,50" becomes "1234.50" and then 1234.5. A format that adds
            // other characters makes the reading fail, and the item stays text.
            if (single && item && ReportValue::isNumber(v)) {
                QString plain = text;
                plain.remove(QLatin1Char(' '));
                plain.replace(QLatin1Char(','), QLatin1Char('.'));
                bool ok = false;
                const double number = plain.toDouble(&ok);
                item->numeric = ok;
                item->number = number;
            }
        }
        return s;
    }

    std::shared_ptr<const ReportPicture> picture(const QString& name) {
        QString path = name.trimmed();
        if (path.isEmpty())
            return nullptr;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Relative names count from the program's work folder and not from the template's own.
        if (QFileInfo(path).isRelative())
            path = AppPaths::join(AppPaths::workFolder(), path);
        const auto cached = m_pictures.constFind(path);
        if (cached != m_pictures.constEnd())
            return cached.value();
        QString file = path;
        if (!QFileInfo(file).isFile()) {
            // Metafile names of old templates stand for the SVG pictures the
            // program writes now ("Tmp.Wmf" -> "Tmp.svg").
            const QFileInfo fi(path);
            const QString suffix = fi.suffix().toLower();
            if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf")) {
                const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
                for (const QString& ext : {QStringLiteral(".svg"), QStringLiteral(".SVG")})
                    if (QFileInfo(base + ext).isFile())
                        file = base + ext;
            }
        }
        std::shared_ptr<ReportPicture> pic;
        if (QFileInfo(file).isFile()) {
            pic = std::make_shared<ReportPicture>();
            if (QFileInfo(file).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
                auto svg = std::make_shared<QSvgRenderer>(file);
                if (svg->isValid()) {
                    pic->naturalSize = svg->viewBoxF().size();
                    pic->svg = std::move(svg);
                }
            } else {
                QImageReader reader(file);
                pic->image = reader.read();
                pic->naturalSize = pic->image.size();
            }
            // A file that cannot be read as a picture ends up as null, the same as a missing one.
            // Either result is kept under the requested path, so a name repeated on every row
            // costs one try per run.
            if (!pic->svg && pic->image.isNull())
                pic.reset();
        }
        m_pictures.insert(path, pic);
        return pic;
    }

    // ---- data ----------------------------------------------------------------

    void runChain(const Chain& c) {
        m_band = c.master;
        m_object = nullptr;
        ReportDataSource* src = nullptr;
        if (!c.master->dataset.isEmpty())
            src = guarded([&] { return source(c.master->dataset, true); });
        ReportDataSource* savedSource = m_current;
        const QString savedName = m_currentName;
        const size_t n = c.headers.size();
        // A master without a dataset prints as a single record: headers from the outside in, the
        // band with its details, footers from the inside out. Group conditions are not evaluated.
        if (!src) {
            for (const ReportBand* h : c.headers)
                printBand(h);
            m_line = 1;
            printRecord(c);
            for (size_t i = n; i-- > 0;)
                if (c.footers[i])
                    printBand(c.footers[i]);
            return;
        }
        m_current = src;
        m_currentName = c.master->dataset;
        const ActiveSource active(m_active, src);
        src->first();
        int line = 0;
        bool first = true;
        std::vector<QVariant> prev(n);
        while (!src->eof()) {
            // The conditions are evaluated on the new record before anything prints, since closing
            // the old groups moves the cursor back.
            std::vector<QVariant> values(n);
            for (size_t i = 0; i < n; ++i) {
                m_band = c.headers[i];
                m_object = nullptr;
                values[i] = eval(c.headers[i]->condition);
            }
            int level = -1;
            if (first) {
                level = n > 0 ? 0 : -1;
            } else {
                // The outermost changed condition decides. Going from (North, A) to (South, A)
                // gives level 0 and closes both groups though the inner value is the same; (North,
                // B) gives level 1 and closes the inner one. The test for null also parts null
                // from a value that might compare equal to it.
                for (size_t i = 0; i < n && level < 0; ++i)
                    if (ReportValue::compare(prev[i], values[i]) != 0 ||
                        prev[i].isNull() != values[i].isNull())
                        level = static_cast<int>(i);
            }
            if (!first && level >= 0) {
                // The footers show the group's last record.
                src->prior();
                closeGroups(c, static_cast<size_t>(level));
                // Returns to the record whose conditions were just evaluated; the headers and the
                // row below print from it.
                src->next();
            }
            if (level >= 0)
                for (size_t i = static_cast<size_t>(level); i < n; ++i)
                    printBand(c.headers[i]);
            prev = std::move(values);
            m_line = ++line;
            printRecord(c);
            // The details had their own current source and line count; the master's are set again
            // for the footers, which may print before the next row does.
            m_current = src;
            m_currentName = c.master->dataset;
            m_line = line;
            src->next();
            first = false;
        }
        // The last groups close after the loop, as no later record changes their conditions. The
        // cursor steps back for their footers and then past the end again. An empty source prints
        // neither headers nor footers.
        if (!first && n > 0) {
            src->prior();
            closeGroups(c, 0);
            src->next();
        }
        m_current = savedSource;
        m_currentName = savedName;
    }

    // Closes the groups from the innermost out to the given level. With three groups and level 1,
    // footer 2 prints, then footer 1, and group 0 stays open.
    void closeGroups(const Chain& c, size_t level) {
        for (size_t i = c.headers.size(); i-- > level;)
            if (c.footers[i])
                printBand(c.footers[i]);
    }

    void printRecord(const Chain& c) {
        printBand(c.master);
        const int masterLine = m_line;
        for (const ReportBand* d : c.details) {
            runDetail(d);
            // A detail counts its own lines from 1, so LINE# is set back for the next detail band
            // and for what follows the master row.
            m_line = masterLine;
        }
    }

    void runDetail(const ReportBand* d) {
        m_band = d;
        m_object = nullptr;
        if (d->dataset.isEmpty()) {
            m_line = 1;
            printBand(d);
            return;
        }
        ReportDataSource* src = guarded([&] { return source(d->dataset, true); });
        ReportDataSource* savedSource = m_current;
        const QString savedName = m_currentName;
        m_current = src;
        m_currentName = d->dataset;
        const ActiveSource active(m_active, src);
        // first() runs anew for every master record. A source that filters its rows by the master
        // does so there, which is how the detail follows it.
        src->first();
        int line = 0;
        while (!src->eof()) {
            m_line = ++line;
            printBand(d);
            src->next();
        }
        m_current = savedSource;
        m_currentName = savedName;
    }

    // Completes the texts left open, now that the page list has its final size. The parts already
    // evaluated are taken as they were; those that mention the page count are evaluated here. The
    // item keeps the rectangle it got when measured with "999", and its text is laid out again
    // inside it.
    void finalizeDeferred() {
        for (PlacedDeferred& d : m_deferred) {
            PreparedItem& item = m_out->pages[d.page].items[d.item];
            const ReportObject& o = *item.object;
            m_band = nullptr;
            m_object = &o;
            // An expression that uses both PAGE# and TOTALPAGES must see the page its item is on
            // and not the last one. Page indexes start at 0, the numbers shown at 1.
            m_deferredPage = static_cast<int>(d.page) + 1;
            QString s;
            for (int i = 0; i < d.text.texts.size(); ++i)
                s += d.text.exprs[static_cast<size_t>(i)]
                         ? formatValue(o, eval(d.text.exprs[static_cast<size_t>(i)]))
                         : d.text.texts[i];
            item.text = s;
            item.numeric = false;
            ReportRender::layOut(item, metrics(&o), o.wordWrap);
        }
        m_deferredPage = 0;
        m_object = nullptr;
    }

    ReportEngine::Private& m_e;
    const ReportTemplate& m_t;
    PreparedReport* m_out;
    QHash<QString, ReportExprPtr> m_templateVars;
    // Owns the sources for the whole run, which keeps the raw pointers in m_begun, m_active and
    // m_current valid.
    QHash<QString, std::shared_ptr<ReportDataSource>> m_sources;
    QList<ReportDataSource*> m_begun; // sources told beginReport(), in order
    QHash<QString, std::pair<std::shared_ptr<ReportFunctionLibrary>, int>> m_functions;
    QHash<const ReportObject*, ReportRender::TextMetrics> m_metrics;
    QHash<QString, std::shared_ptr<const ReportPicture>> m_pictures;
    QHash<const ReportBand*, bool> m_mentionsPage;
    QHash<const ReportObject*, bool> m_waits;

    const ReportPage* m_page = nullptr;
    std::vector<const ReportBand*> m_headers, m_footers;
    std::vector<Chain> m_chains;
    double m_footerHeight = 0;
    // Where the next body band goes, measured from the top edge of the page, margin included.
    double m_y = 0;
    double m_bodyTop = 0;
    bool m_pendingBreak = false;
    const ReportBand* m_repeat = nullptr; // the header of the table being printed
    int m_pageNumber = 0;
    int m_deferredPage = 0;
    int m_line = 0;
    int m_depth = 0;
    ReportDataSource* m_current = nullptr;
    QString m_currentName;
    // The sources whose records are being printed, outermost first.
    std::vector<ReportDataSource*> m_active;

    std::vector<AggState> m_aggs;
    QHash<const ReportExprNode*, int> m_aggIndex;
    // The lists hold places in m_aggs, which is filled in bindAggregates() and keeps its size
    // while a template page prints.
    QHash<const ReportBand*, std::vector<int>> m_aggsByBand;
    QHash<const ReportBand*, std::vector<int>> m_resetAfter;
    std::vector<PlacedDeferred> m_deferred;

    const ReportBand* m_band = nullptr;
    const ReportObject* m_object = nullptr;
};

} // namespace

ReportEngine::ReportEngine() : d(std::make_unique<Private>()) {}
ReportEngine::~ReportEngine() = default;

void ReportEngine::loadFromFile(const QString& path) {
    // When loading throws, the assignment does not take place and the engine keeps its former
    // template. An earlier prepared report stays as well.
    d->tmpl = ReportTemplate::loadFile(path);
}

void ReportEngine::loadFromXml(const QByteArray& xml, const QString& name) {
    d->tmpl = ReportTemplate::fromXml(xml, name);
}

void ReportEngine::setTemplate(const ReportTemplate& t) {
    d->tmpl = t;
}

// Drops the template and the prepared report; variables, data sources and function libraries
// remain for the next template.
void ReportEngine::clear() {
    d->tmpl = ReportTemplate();
    d->prepared.reset();
}

const ReportTemplate& ReportEngine::reportTemplate() const {
    return d->tmpl;
}
QString ReportEngine::fileName() const {
    return d->tmpl.fileName;
}

void ReportEngine::setVariable(const QString& name, const QVariant& value) {
    // The key is in lower case, so setting "Total" and then "TOTAL" leaves one variable, listed
    // under the later spelling.
    d->variables.insert(name.toLower(), {name, value});
}

QVariant ReportEngine::variable(const QString& name) const {
    return d->variables.value(name.toLower()).value;
}
bool ReportEngine::hasVariable(const QString& name) const {
    return d->variables.contains(name.toLower());
}
void ReportEngine::removeVariable(const QString& name) {
    d->variables.remove(name.toLower());
}

QStringList ReportEngine::variableNames() const {
    QStringList names;
    for (const auto& v : d->variables)
        names << v.name;
    // The hash has no fixed order; sorting gives callers a stable list.
    names.sort(Qt::CaseInsensitive);
    return names;
}

void ReportEngine::setDataSource(const QString& name, std::shared_ptr<ReportDataSource> source) {
    d->sources.insert(name.trimmed().toLower(), std::move(source));
}

void ReportEngine::removeDataSource(const QString& name) {
    d->sources.remove(name.trimmed().toLower());
}
void ReportEngine::setDataSourceResolver(DataSourceResolver resolver) {
    d->resolver = std::move(resolver);
}
std::shared_ptr<ReportDataSource> ReportEngine::findDataSource(const QString& name) const {
    return d->source(name);
}

void ReportEngine::addFunctionLibrary(std::shared_ptr<ReportFunctionLibrary> library) {
    // A library added twice is kept once, so a single removal is enough.
    if (library && !d->libraries.contains(library))
        d->libraries << std::move(library);
}

void ReportEngine::removeFunctionLibrary(const ReportFunctionLibrary* library) {
    d->libraries.removeIf(
        [library](const std::shared_ptr<ReportFunctionLibrary>& l) { return l.get() == library; });
}

QList<std::shared_ptr<ReportFunctionLibrary>> ReportEngine::functionLibraries() const {
    // The engine's own libraries stand first, the same order in which a call is looked up.
    QList<std::shared_ptr<ReportFunctionLibrary>> all = d->libraries;
    for (const auto& l : ReportFunctionLibrary::registeredLibraries())
        if (!all.contains(l))
            all << l;
    return all;
}

void ReportEngine::setPrinterName(const QString& name) {
    d->printerName = name;
}
QString ReportEngine::printerName() const {
    return d->printerName;
}

bool ReportEngine::prepare() {
    // The old result goes first and the new one is stored after the run has succeeded. When a
    // preparation throws, prepared() therefore gives null and not a half-filled report.
    d->prepared.reset();
    if (d->tmpl.pages.empty())
        return false;
    auto out = std::make_shared<PreparedReport>();
    Preparer(*d, d->tmpl, out.get()).run();
    d->prepared = std::move(out);
    return true;
}

std::shared_ptr<const PreparedReport> ReportEngine::prepared() const {
    return d->prepared;
}

// Prepares another template with this engine's variables, sources and libraries, leaving the
// engine's template and its last prepared report untouched. A template without pages gives null.
std::shared_ptr<const PreparedReport> ReportEngine::prepareTemplate(const ReportTemplate& t) {
    if (t.pages.empty())
        return nullptr;
    auto out = std::make_shared<PreparedReport>();
    Preparer(*d, t, out.get()).run();
    return out;
}

QVariant ReportEngine::evaluate(const QString& expression) {
    ReportExprPtr e;
    try {
        e = ReportExpression::parse(expression);
    } catch (const ReportExprError& err) {
        throw VlmError(ReportTemplate::errorText(d->tmpl.name, QString(), QString(), err.message()));
    }
    // Evaluates against an empty report: PAGE# and TOTALPAGES are 0, there is no current record,
    // and aggregates are refused. The template's variables still apply. The temporary object lives
    // until the value is computed, and its destructor ends the sources the expression has used.
    PreparedReport scratch;
    return Preparer(*d, d->tmpl, &scratch).evaluateOutside(*e);
}
