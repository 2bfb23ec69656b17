#include "testsupport/RegisterBuilder.h"

#include "platform/VlmError.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

std::vector<RowPoint> NumberedPoints(const QList<QPointF>& places, double first) {
    std::vector<RowPoint> r;
    r.reserve(size_t(places.size()));
    double next = first;
    qsizetype ringStart = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QPointF& p = places[i];
        if (i > ringStart && p == places[ringStart]) {
            // The ring closes on its first point; the next point begins another.
            r.push_back({r[size_t(ringStart)].Number, p.x(), p.y(), std::nullopt});
            ringStart = i + 1;
            continue;
        }
        r.push_back({next++, p.x(), p.y(), std::nullopt});
    }
    return r;
}

std::vector<RowPoint> SquareRing(double x, double y, double side, bool clockwise, double first) {
    std::vector<RowPoint> r;
    if (clockwise)
        r = {{0, x, y}, {0, x + side, y}, {0, x + side, y + side}, {0, x, y + side}, {0, x, y}};
    else
        r = {{0, x, y}, {0, x, y + side}, {0, x + side, y + side}, {0, x + side, y}, {0, x, y}};
    // The last point closes the ring, also where a side of 0 puts all five
    // on one place.
    for (size_t i = 0; i < r.size(); ++i)
        r[i].Number = i + 1 < r.size() ? first + double(i) : first;
    return r;
}

int RegisterBuilder::insert(const QString& table, const QStringList& columns, const QVariantList& values,
                            const QString& key) const {
    QSqlDatabase d = m_conn.database();
    return m_conn.dialect().insertRow(d, table, columns, values, key).toInt();
}

int RegisterBuilder::write(const QString& table, const Columns& columns, const QString& key) const {
    QStringList names;
    QVariantList values;
    for (const auto& [name, value] : columns)
        if (value.isValid()) {
            names << name;
            values << value;
        }
    return insert(table, names, values, key);
}

int RegisterBuilder::one(const QString& table, const Columns& columns, const QString& key,
                         const Link& link) const {
    Transaction t(m_conn);
    const int id = write(table, columns, key);
    if (!link.Table.isEmpty() && link.ID_Object != 0)
        write(link.Table, {{key, id}, {"ID_User", link.ID_User}, {"ID_Object", link.ID_Object}}, QString());
    t.commit();
    return id;
}

std::vector<int> RegisterBuilder::writePoints(const VertexTable& table, int owner,
                                              const std::vector<RowPoint>& points) const {
    std::vector<int> keys;
    keys.reserve(points.size());
    int sort = 1;
    for (const RowPoint& p : points)
        keys.push_back(insert(table.Table, {table.Owner, "SortNumber", "Number", "X", "Y", "Z"},
                              {owner, sort++, p.Number, p.X, p.Y,
                               p.Z ? QVariant(*p.Z) : QVariant(QMetaType(QMetaType::Double))},
                              table.Key));
    return keys;
}

int RegisterBuilder::parcel(const ParcelRow& row) const {
    return one(QStringLiteral("Object"),
               {{"IKN", row.IKN},
                {"Address", row.Address},
                {"ID_State", row.ID_State},
                {"ID_Type", row.ID_Type},
                {"Area", row.Area},
                {"Area_Type", row.Area_Type},
                {"Ok", row.Ok}},
               QStringLiteral("ID_Object"));
}

int RegisterBuilder::contour(const ContourRow& row) const {
    Transaction t(m_conn);
    QVariant number = row.Number;
    if (!number.isValid()) {
        // The next number of the parcel, as a new contour gets it.
        QSqlQuery q(m_conn.database());
        const QString sql = m_conn.dialect().adaptSql("Select Max(Number) From Polygon Where ID_Object = ?");
        q.prepare(sql);
        q.addBindValue(row.ID_Object);
        if (!q.exec() || !q.next())
            throw VlmError(sql + QStringLiteral(": ") + q.lastError().text());
        number = q.value(0).toInt() + 1;
    }
    const int id = write(QStringLiteral("Polygon"),
                         {{"ID_Object", row.ID_Object},
                          {"ID_Layer", row.ID_Layer},
                          {"Number", number},
                          {"Ox", row.Ox},
                          {"Oy", row.Oy},
                          {"Area", row.Area}},
                         QStringLiteral("ID_Polygon"));
    t.commit();
    return id;
}

int RegisterBuilder::contour(const ContourRow& row, const QList<QPointF>& places) const {
    Transaction t(m_conn);
    const int id = contour(row);
    writePoints(VertexTable::Parcel(), id, NumberedPoints(places));
    t.commit();
    return id;
}

std::vector<int> RegisterBuilder::points(const VertexTable& table, int owner,
                                         const std::vector<RowPoint>& points) const {
    Transaction t(m_conn);
    std::vector<int> keys = writePoints(table, owner, points);
    t.commit();
    return keys;
}

int RegisterBuilder::owned(const QString& table, const QString& key, const Columns& columns,
                           const VertexTable& pointTable, const std::vector<RowPoint>& points) const {
    Transaction t(m_conn);
    const int id = write(table, columns, key);
    writePoints(pointTable, id, points);
    t.commit();
    return id;
}

std::vector<int> RegisterBuilder::boundary(int contour, const std::vector<BoundaryRow>& points) const {
    Transaction t(m_conn);
    std::vector<int> keys;
    keys.reserve(points.size());
    int sort = 1;
    for (const BoundaryRow& p : points) {
        const int point = insert(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "Litera"},
                                 {contour, sort++, p.Number, p.Litera}, QStringLiteral("ID_Point"));
        write(QStringLiteral("Vector"),
              {{"ID_Point", point},
               {"Litera", p.Litera},
               {"Opismej", p.Opismej},
               {"OpisDel", p.OpisDel},
               {"OpisAdr", p.OpisAdr}},
              QString());
        keys.push_back(point);
    }
    t.commit();
    return keys;
}

int RegisterBuilder::neighbour(const NeighbourRow& row) const {
    return one(QStringLiteral("Vector"),
               {{"ID_Point", row.ID_Point},
                {"Litera", row.Litera},
                {"Opismej", row.Opismej},
                {"OpisDel", row.OpisDel},
                {"OpisAdr", row.OpisAdr}},
               QStringLiteral("ID_Vector"));
}

int RegisterBuilder::plan(int idObject, const QString& name, const std::vector<RowPoint>& points) const {
    return owned(QStringLiteral("Land"), QStringLiteral("ID_Land"), {{"ID_Object", idObject}, {"Name", name}},
                 VertexTable::Plan(), points);
}

int RegisterBuilder::soil(int idObject, const QString& name, const std::vector<RowPoint>& points) const {
    return owned(QStringLiteral("Ground"), QStringLiteral("ID_Ground"),
                 {{"ID_Object", idObject}, {"Name", name}}, VertexTable::Soil(), points);
}

int RegisterBuilder::plan(const PlanRow& row, const std::vector<RowPoint>& points) const {
    return owned(QStringLiteral("Land"), QStringLiteral("ID_Land"),
                 {{"ID_Object", row.ID_Object},
                  {"Name", row.Name},
                  {"Number", row.Number},
                  {"ID_TypeLand", row.ID_TypeLand},
                  {"ID_TypeUses", row.ID_TypeUses},
                  {"IKN", row.IKN},
                  {"Area", row.Area},
                  {"Perimetr", row.Perimetr}},
                 VertexTable::Plan(), points);
}

int RegisterBuilder::soil(const SoilRow& row, const std::vector<RowPoint>& points) const {
    return owned(QStringLiteral("Ground"), QStringLiteral("ID_Ground"),
                 {{"ID_Object", row.ID_Object},
                  {"ID_TypeLand", row.ID_TypeLand},
                  {"Name", row.Name},
                  {"Number", row.Number},
                  {"Area", row.Area},
                  {"Road", row.Road},
                  {"Agro", row.Agro},
                  {"MoneyOneGrain", row.MoneyOneGrain},
                  {"Kof", row.Kof},
                  {"Cost", row.Cost}},
                 VertexTable::Soil(), points);
}

int RegisterBuilder::servitude(const ServitudeRow& row) const {
    return one(QStringLiteral("Servitut"),
               {{"ID_Object", row.ID_Object},
                {"ID_TypeServ", row.ID_TypeServ},
                {"ID_TypeTermin", row.ID_TypeTermin},
                {"DateFirst", row.DateFirst},
                {"DateLast", row.DateLast}},
               QStringLiteral("ID_Servitut"));
}

int RegisterBuilder::restriction(const RestrictionRow& row) const {
    return one(QStringLiteral("Limination"),
               {{"ID_Object", row.ID_Object},
                {"ID_TypeLim", row.ID_TypeLim},
                {"ID_TypeTermin", row.ID_TypeTermin},
                {"DateFirst", row.DateFirst},
                {"DateLast", row.DateLast}},
               QStringLiteral("ID_Limination"));
}

int RegisterBuilder::note(int idObject, int layer, int type, const QString& text,
                          const std::vector<RowPoint>& points, double x, double y) const {
    return owned(
        QStringLiteral("Note"), QStringLiteral("ID_Note"),
        {{"ID_Object", idObject}, {"ID_Layer", layer}, {"ID_Type", type}, {"Note", text}, {"X", x}, {"Y", y}},
        VertexTable::Note(), points);
}

int RegisterBuilder::holder(const HolderRow& row) const {
    return one(QStringLiteral("UserRec"),
               {{"ID_Object", row.ID_Object},
                {"ID_Type", row.ID_Type},
                {"ID_TypeOwner", row.ID_TypeOwner},
                {"ID_People", row.ID_People},
                {"ID_Firm", row.ID_Firm},
                {"NameUser", row.NameUser},
                {"Part", row.Part},
                {"DateFirst", row.DateFirst},
                {"DateLast", row.DateLast},
                {"ID_Uses", row.ID_Uses},
                {"ID_TypePerson", row.ID_TypePerson},
                {"ID_Decision", row.ID_Decision}},
               QStringLiteral("ID_User"));
}

int RegisterBuilder::person(const PersonRow& row) const {
    return one(QStringLiteral("People"),
               {{"Family", row.Family},
                {"Family2", row.Family2},
                {"Family3", row.Family3},
                {"Address", row.Address},
                {"Taxcode", row.Taxcode},
                {"ID_Kuatu", row.ID_Kuatu},
                {"ID_Street", row.ID_Street},
                {"Num_House", row.Num_House},
                {"Citizenship", row.Citizenship},
                {"ID_Country", row.ID_Country},
                {"ID_TypeDoc", row.ID_TypeDoc},
                {"Pas_Serial", row.Pas_Serial},
                {"Pas_Number", row.Pas_Number},
                {"Pas_Date", row.Pas_Date},
                {"Pas_Take", row.Pas_Take}},
               QStringLiteral("ID_People"));
}

int RegisterBuilder::firm(const FirmRow& row) const {
    return one(QStringLiteral("Firm"),
               {{"Name_Who", row.Name_Who},
                {"Name_Small", row.Name_Small},
                {"Name_Whom", row.Name_Whom},
                {"Name_Towhom", row.Name_Towhom},
                {"Address", row.Address},
                {"ID_Code", row.ID_Code},
                {"ID_Kuatu", row.ID_Kuatu},
                {"Citizenship", row.Citizenship},
                {"ID_Number", row.ID_Number},
                {"ID_TypeDoc", row.ID_TypeDoc},
                {"Num_Doc", row.Num_Doc},
                {"Date_Reg", row.Date_Reg}},
               QStringLiteral("ID_Firm"));
}

int RegisterBuilder::employee(int firm, int people, int typeWorking) const {
    return one(QStringLiteral("Working"),
               {{"ID_Firm", firm}, {"ID_People", people}, {"ID_TypeWorking", typeWorking}},
               QStringLiteral("ID_Working"));
}

int RegisterBuilder::ownership(const OwnershipRow& row) const {
    one(QStringLiteral("TypeOwner"),
        {{"ID_TypeOwner", row.ID_TypeOwner},
         {"Number", row.Number},
         {"Name", row.Name},
         {"ID_TypeUser", row.ID_TypeUser},
         {"ID_TypeRight", row.ID_TypeRight}},
        QString());
    return row.ID_TypeOwner;
}

int RegisterBuilder::decision(const DecisionRow& row) const {
    return one(QStringLiteral("Decision"),
               {{"ID_Kuatu", row.ID_Kuatu},
                {"Name", row.Name},
                {"Dec_Date", row.Dec_Date},
                {"Dec_Num", row.Dec_Num},
                {"Blank_Num", row.Blank_Num},
                {"ID_Typeorgan", row.ID_Typeorgan},
                {"ID_Firm", row.ID_Firm},
                {"ID_People", row.ID_People}},
               QStringLiteral("ID_Decision"));
}

int RegisterBuilder::act(const ActRow& row) const {
    return one(QStringLiteral("GosAkt"),
               {{"Blank_Num", row.Blank_Num},
                {"Reg_Number", row.Reg_Number},
                {"Reg_SubNum", row.Reg_SubNum},
                {"Date_Take", row.Date_Take},
                {"Date_Reg", row.Date_Reg},
                {"ID_Kuatu", row.ID_Kuatu},
                {"ID_TypeLegal", row.ID_TypeLegal},
                {"Dec_Firm", row.Dec_Firm},
                {"Dec_People", row.Dec_People},
                {"Lnd_Firm", row.Lnd_Firm},
                {"Lnd_People", row.Lnd_People}},
               QStringLiteral("ID_Gosakt"),
               {QStringLiteral("GosaktLnk"), row.Link.ID_User, row.Link.ID_Object});
}

int RegisterBuilder::card(const CardRow& row) const {
    return one(QStringLiteral("RegCard"),
               {{"C_Number", row.C_Number},
                {"IKN", row.IKN},
                {"ID_Firm", row.ID_Firm},
                {"ID_People", row.ID_People},
                {"Reg_Date", row.Reg_Date},
                {"Reg_Number", row.Reg_Number},
                {"Card_Note", row.Card_Note},
                {"Date_Fill", row.Date_Fill},
                {"Date_Edit", row.Date_Edit},
                {"Date_Input", row.Date_Input},
                {"ID_Gosakt", row.ID_Gosakt},
                {"ID_Lease", row.ID_Lease},
                {"ID_TypeLegal", row.ID_TypeLegal},
                {"ID_TypeRight", row.ID_TypeRight},
                {"ID_TypeUser", row.ID_TypeUser}},
               QStringLiteral("ID_RegCard"), {QStringLiteral("RegCardLnk"), row.ID_User, row.ID_Object});
}

int RegisterBuilder::techDoc(const TechDocRow& row) const {
    return one(QStringLiteral("TechDoc"),
               {{"Name", row.Name},
                {"ID_TypeDoc", row.ID_TypeDoc},
                {"ID_Firm", row.ID_Firm},
                {"ID_People", row.ID_People},
                {"Reg_Date", row.Reg_Date},
                {"Doc_Date", row.Doc_Date}},
               QStringLiteral("ID_TechDoc"), {QStringLiteral("TechDocLnk"), row.ID_User, row.ID_Object});
}

int RegisterBuilder::lease(const LeaseRow& row) const {
    Transaction t(m_conn);
    // A lease given its own key is written with it.
    const QString key = row.ID_Lease.isValid() ? QString() : QStringLiteral("ID_Lease");
    int id = write(QStringLiteral("Lease"),
                   {{"ID_Lease", row.ID_Lease},
                    {"Reg_Number", row.Reg_Number},
                    {"LeaserName", row.LeaserName},
                    {"ID_LeaserType", row.ID_LeaserType},
                    {"ID_LeaserPeople", row.ID_LeaserPeople},
                    {"Cost", row.Cost}},
                   key);
    if (row.ID_Lease.isValid())
        id = row.ID_Lease.toInt();
    for (int parcel : row.Parcels)
        write(QStringLiteral("LeasePoly"), {{"ID_Lease", id}, {"ID_Object", parcel}},
              QStringLiteral("ID_LeasePoly"));
    t.commit();
    return id;
}
