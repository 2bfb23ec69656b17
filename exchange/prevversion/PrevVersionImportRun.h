#pragma once
// One run of the previous-version import: the steps that store one marked
// parcel of the source folder, spread over the PrevVersionImport*.cpp files
// by the part of the parcel they store.
#include "exchange/in4/In4Source.h"
#include "exchange/prevversion/PrevVersionImport.h"
#include "exchange/prevversion/PrevVersionImportSteps.h"
#include "exchange/prevversion/UkrainianEndings.h"

#include "platform/sql/DbConnection.h"
#include "platform/sql/SqlDialect.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class Dataset;
class TDM1;
class TDM2;

namespace PrevVersion {

class Run {
public:
    Run(TDM1& dm1, TDM2& dm2, const TDM5& dm5, Result& result);

    // The parcel of the row: false when the duplicate refusal skipped it.
    bool ImportParcel(const Row& parcel);

private:
    QSqlDatabase db() { return m_conn.database(); }
    QVariant value(const QString& text, const QVariantList& binds);
    QVariant insert(const QString& table, const QVariantHash& values, const QString& key);
    void update(const QString& table, const QVariantHash& values, const QString& key, const QVariant& id);
    QStringList targetColumns(const QString& table);
    // The same-name rule onto values: every column of the source row after
    // the first whose name is a column of the target, keys and links aside.
    void copySameNamed(const Row& source, const QString& target, const QStringList& targetColumns,
                       const std::function<void(const QString&, const QVariant&)>& set);
    // The pairs of source field and target column the rule copies.
    QList<std::pair<int, QString>> sameNamedColumns(const Data5Table& source,
                                                    const QStringList& targetColumns);
    // The next number of a parcel's rows in a table.
    int NextInParcel(const QString& table, const QString& column, int idObject);
    // The point rows of a master row of the source, under the parent of the
    // target: the seven point columns, or all same-named ones; a Null sort
    // number or number runs on from the point before.
    void AppendSourcePoints(const QString& table, const QString& link, const QVariant& parent,
                            const Data5Table& points, const QVariant& master, bool sameNamed);
    bool Exists(const QString& ikn);
    QVariant findFirm(const QString& column, const QString& name);
    // The rows whose text column equals name, letter case aside (Cyrillic
    // too), found through the column's index; each with the columns asked for.
    QList<QVariantList> rowsNamed(const QString& table, const QString& column, const QString& name,
                                  const QStringList& columns);
    void RemoveGeometry(int idObject);

    void ImportParcelRecord(const Row& p);
    void ImportParcelFarm(const Row& p);
    void ImportContour(int idObject);
    std::optional<int> ImportPointKind(const QVariant& kind);
    void ImportPointDescription(const Row& pt, bool second, int currentPoint);

    void ImportPlanContours(int idObject, const QString& address);
    void ImportSoilGroupContours(int idObject);
    void ImportRoads(int idObject);
    void ImportOtherObjects(int idObject);
    void ImportAnnotations(int idObject);

    // A new row posted through the register's dataset (its handlers give
    // barcodes, normal forms and the edit log); the new row's key.
    QVariant postNew(Dataset* ds, const QVariantHash& values, const QString& key);
    // Kind, type, registration date and number of the servitudes,
    // restrictions and leases the parcel holds.
    QStringList EncumbranceKeys(int idObject, const QString& ikn);
    void ImportServitutRows(int idObject, const QString& ikn, const QString& address, int areaType);
    void ImportOrendaLeases(const QString& ikn);
    void ImportMortgages(int idObject);
    void ImportTechDoc(int idObject, const QString& ikn);
    // The firm named so (the council or office), found or added.
    QVariant FindOrAddCouncil(const UkrainianEndings::Names& names);
    // The person of the name, found or added, employed by the firm in the position.
    QVariant FindOrAddHead(const QString& name, const QString& position, const QVariant& firm);
    void ImportStateAct(const QString& ikn);
    // The decision of a holder or allocation row, found or added; it sets the
    // holder row's first date and decision.
    void ImportDecision(const Row& ministry, const QVariant& date, const QVariant& number, const Row& city,
                        UkrainianEndings::CouncilVariant variant, bool flag2, std::optional<int> codeTake,
                        const Row& holder, const QString& ikn, QVariantHash& user);
    void ImportHolderDecision(const Row& h, const QString& ikn, QVariantHash& user);
    void ImportAllocationDecision(const Row& a, const Row& h, const QString& ikn, QVariantHash& user);
    // The holder row's links to the documents the parcel's markers hold.
    void ImportHolderLinks(int idObject, const QString& address, const QVariant& user);

    void ImportHolders(int idObject, const QString& ikn, double area);
    QVariant ImportHolderPerson(const Row& h);
    QVariant ImportHolderFirm(const Row& h);
    QVariant StreetOf(const Row& h);
    // The use named by the row's "Act_TypeUses", found or added; Null when it names none.
    QVariant ImportHolderUses(const Row& source, const Row& holder);
    QVariant ImportHolderRow(const Row& h, bool firm, const QVariant& party, const QVariant& use,
                             int idObject, const QString& ikn, double area);
    // The holder row the allocations leave current: the last copy, or the holder's own.
    QVariant ImportAllocations(const Row& h, QVariant user, const QString& ikn);
    void ImportRegCard(const QString& ikn);
    void ImportLandShareCertificates(const Row& h, const QVariant& user, int idObject);
    // Date and number of the rows a holder row held before its step began.
    QStringList HeldRows(const QString& table, const QString& date, const QString& number,
                         const QVariant& user);
    void ImportPrivileges(const Row& h, const QVariant& user);
    void ImportHolderDocuments(const Row& h, const QVariant& user);
    int Threshold(const Row& h, const QString& ikn);

    TDM1& m_dm1;
    TDM2& m_dm2;
    const TDM5& m_dm5;
    Result& m_result;
    DbConnection& m_conn;
    const SqlDialect& m_dialect;
    Target m_target;
    QHash<QString, QStringList> m_columns;
    QSet<QString> m_copiedNoted;
    // The contour step's working values.
    Row m_parcel;
    In4::TerritoryIndex m_territory;
    double m_ringStart = 0;
    int m_ringStartKey = 0;
    // The documents of the parcel its holders are linked to; 0 for none.
    int m_techDoc = 0, m_stateAct = 0, m_regCard = 0;
};

} // namespace PrevVersion
