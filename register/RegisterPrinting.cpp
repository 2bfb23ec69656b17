/*
 * Prepares the datasets and report variables that each printed form needs, then runs its template
 * through the main frame's ReportRunner. The shared DM1 queries are filled just before the run and
 * closed by a Closer when the function leaves. Most forms go through RunFixed; the registration
 * card loads its template itself and runs it with the other flag.
 */
#include "register/RegisterPrinting.h"

#include "data/Data1.h"
#include "data/Data2.h"
#include "platform/dataset/Dataset.h"
#include "platform/dialogs/Prompt.h"
#include "shell/ReportRunner.h"
#include "shell/StartData.h"

namespace RegisterPrinting {
namespace {
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Closes the datasets on every way out.
struct Closer {
    std::initializer_list<Dataset*> datasets;
    ~Closer() {
        for (Dataset* ds : datasets)
            if (ds && ds->isActive()) {
                // A destructor must not throw: an exception leaving it would end the program, so a
                // failed close is dropped and the next dataset is still closed.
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
    return StartData().WorkPath + S("\\Reports\\") + name;
}

void RunFixed(const QString& name) {
    ReportRunner().RunReportTemplate(TemplatePath(name), true);
}

void CoordinateSheet() {
    // Refused only when both are empty; a contour without vertices, or vertices without a contour,
    // still prints.
    if (DM1 && emptyOrClosed(DM1->TbPolygon) && emptyOrClosed(DM1->TbPoint)) {
        Prompt::information(S("Отсутствуют координаты для формирования ведомости координат"));
        return;
    }
    RunFixed(S("Ведомость координат с высотами.frf"));
}

void HoldersOfMarked() {
    if (!DM1)
        return;
    Dataset& q = *DM1->QuerySQL;
    q.close();
    q.setSql(
        S("Select S.ID_Object, S.Address, S.CostTax, S.Area, G.ID_TypeOwner, G.Part, G.ID_People, G.ID_Firm, "
          "G.ID_Decision\nFrom Object S, UserRec G\nWhere S.OK = 'ю' And G.ID_Object=S.ID_Object"));
    // Declared before the open, so the query is closed even when the template throws.
    Closer closer{{&q}};
    q.open();
    RunFixed(S("Список собственников по участкам.frf"));
}

void RealEstateCard() {
    if (!DM1 || !DM2)
        return;
    Closer closer{{DM1->qbCardUser, DM1->QuerySQL}};
    // Closed and reopened to read the holders anew, since it may still be open from earlier use.
    DM1->qbCardUser->close();
    DM1->qbCardUser->open();
    Dataset* plan = DM1->TbPlan;
    // Turns a key in the plan contour's column into the directory's name for it. A missing
    // contour, null key, absent directory or unknown key all give an empty string, so the variable
    // is still set and no earlier card's value remains.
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
    q.setSql(S("Select * From Land Where (ID_Object=:ID_Object) And IKN Is Not Null Order by Name"));
    // The parameter belongs to the text just set, so it is given after setSql and before open.
    q.setParam(QStringLiteral("ID_Object"), DM1->QbObject->fieldByName(QStringLiteral("ID_Object")).Value());
    q.open();
    RunFixed(S("Регистрационная карточка объектов недвижимости.frf"));
}

void RegistrationCard() {
    if (!DM1)
        return;
    Dataset* cards = DM1->QiRegCard;
    if (!cards->isActive())
        cards->open();
    if (!DM1->QbRegCard->isActive())
        DM1->QbRegCard->open();
    // The empty test comes first, so no field is read from a list without rows; locate then puts
    // the register on the card being printed.
    if (cards->isEmpty() ||
        !DM1->QbRegCard->locate(QStringLiteral("ID_RegCard"),
                                cards->fieldByName(QStringLiteral("ID_RegCard")).Value())) {
        Prompt::information(
            S("Отсутствует регистрационная карточка или информация о земельном участке и субъекте права"));
        return;
    }
    // Set up before the loop, so that if one query fails to open, those opened before it are
    // closed too.
    Closer closer{{DM1->qbCardUser, DM1->qbCardLand, DM1->qbCardDec, DM1->qbCardSrv, DM1->qbCardLim,
                   DM1->qbCardLease, DM1->qbCardCert}};
    for (Dataset* ds : closer.datasets) {
        // Each query is closed first to make it read the present card; one without SQL text stays
        // closed.
        ds->close();
        if (!ds->sql().isEmpty())
            ds->open();
    }
    // Legal form 22 picks the lease template, and any other value, or none, the general one.
    const bool lease = cards->fieldByName(QStringLiteral("ID_TypeLegal")).AsInteger() == 22;
    // TemplatePath joins with backslashes; they become forward slashes here, so "\Reports\"
    // reaches the loader as "/Reports/".
    const QString file =
        TemplatePath(lease ? S("Регистрационная карточка для аренды.frf") : S("Регистрационная карточка.frf"))
            .replace(QLatin1Char('\\'), QLatin1Char('/'));
    // No variable is set and the merge base is left alone; a missing file
    // is the engine's error.
    ReportRunner().frReport().loadFromFile(file);
    ReportRunner().RunReportTemplate(file, false);
}

} // namespace RegisterPrinting
