/*
 * Fills a land register's database with rows for tests: parcels, contours, holders, documents,
 * leases and survey traverses. A public method turns its row struct into column and value pairs
 * and hands them to one, or to owned when points go with the row; write then drops the unset
 * columns and insert passes the rest to the connection's SQL dialect. Methods that write several
 * rows hold a Transaction around them. The connection is the only state used here, so what ties
 * rows together is the returned keys: a row that others refer to is built first and its key put
 * into theirs.
 */
#include "testsupport/RegisterBuilder.h"

#include "platform/VlmError.h"
#include "platform/sql/SqlDialect.h"
#include "platform/sql/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

// Gives one row for each place, numbered upwards from first, where a place equal to the start of
// its ring takes the start's number again. With first 1, the places A B C A D E F D get 1 2 3 1 4
// 5 6 4. A ring that is never closed simply keeps its running numbers.
std::vector<RowPoint> NumberedPoints(const QList<QPointF>& places, double first) {
    std::vector<RowPoint> r;
    r.reserve(size_t(places.size()));
    double next = first;
    // Index of the current ring's first point. It serves both places and r, because each pass of
    // the loop adds exactly one row.
    qsizetype ringStart = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QPointF& p = places[i];
        // The test i > ringStart keeps a ring's first point from being compared with itself, when
        // its row is not yet in r. QPointF compares with a small tolerance, so nearly equal
        // coordinates also close the ring.
        if (i > ringStart && p == places[ringStart]) {
            // The ring closes on its first point; the next point begins another.
            r.push_back({r[size_t(ringStart)].Number, p.x(), p.y(), std::nullopt});
            ringStart = i + 1;
            continue;
        }
        // next does not move on a closing point, so the following ring goes on without a gap in
        // the numbers.
        r.push_back({next++, p.x(), p.y(), std::nullopt});
    }
    return r;
}

// Returns five points, the last on the place of the first and with its number: with first 1 the
// numbers are 1 2 3 4 1. Clockwise is meant with x pointing up and y to the right; with x to the
// right and y up the same order turns the other way.
std::vector<RowPoint> SquareRing(double x, double y, double side, bool clockwise, double first) {
    // The zeros in the lists below only hold the place of Number until the loop fills it in.
    std::vector<RowPoint> r;
    if (clockwise)
        r = {{0, x, y}, {0, x + side, y}, {0, x + side, y + side}, {0, x, y + side}, {0, x, y}};
    else
        r = {{0, x, y}, {0, x, y + side}, {0, x + side, y + side}, {0, x + side, y}, {0, x, y}};
    // The last point closes the ring, also where a side of 0 puts all five
    // on one place.
    for (size_t i = 0; i < r.size(); ++i)
        r[i].Number = i + 1 < r.size() ? first + double(i) : first;
    // Numbers were set by index, not by comparing places as NumberedPoints does, which would close
    // a ring of side 0 at its second point.
    return r;
}

// The last step before the database for each row written here. Columns and values pair up by
// position, and unlike write it leaves no value out. The key names the column whose new value is
// wanted back; callers that pass an empty key do not use the result.
int RegisterBuilder::insert(const QString& table, const QStringList& columns, const QVariantList& values,
                            const QString& key) const {
    // A QSqlDatabase is a handle, so this copy works on the same connection and sees the
    // transaction opened on it.
    QSqlDatabase d = m_conn.database();
    return m_conn.dialect().insertRow(d, table, columns, values, key).toInt();
}

// Writes only the columns whose value is set, so that the table's own default, or NULL, applies to
// the others. It opens no transaction; callers that need one hold it themselves.
int RegisterBuilder::write(const QString& table, const Columns& columns, const QString& key) const {
    QStringList names;
    QVariantList values;
    // Only an invalid QVariant counts as unset. A 0, an empty string and a typed null are valid,
    // and are written.
    for (const auto& [name, value] : columns)
        if (value.isValid()) {
            names << name;
            values << value;
        }
    return insert(table, names, values, key);
}

// Writes a single row and, if a link table is named, the link row that ties it to a holder and a
// parcel. The key has two uses: it is the key column of the new row and the column by which the
// link row points to it, so a link needs a key that is not empty.
int RegisterBuilder::one(const QString& table, const Columns& columns, const QString& key,
                         const Link& link) const {
    // Opened before the first write, so that the row and its link are committed together. An
    // exception on the way leaves commit uncalled.
    Transaction t(m_conn);
    const int id = write(table, columns, key);
    // This has to follow write, as the link row carries the id that write returned.
    if (!link.Table.isEmpty())
        writeLink(link.Table, key, id, link.Holder);
    t.commit();
    return id;
}

// Adds one row to a link table, where key names the column that takes id. It relies on the
// caller's transaction.
void RegisterBuilder::writeLink(const QString& table, const QString& key, int id,
                                const HolderLink& link) const {
    // An ID_Object of 0 means that there is no parcel to link, and nothing is written. The empty
    // key below says that the link row's own key is not wanted.
    if (link.ID_Object != 0)
        write(table,
              {{key, id},
               {"ID_User", link.ID_User},
               {"ID_Object", link.ID_Object},
               {"Address", link.Address},
               {"NameUser", link.NameUser}},
              QString());
}

// Writes the points in the order given and returns their keys in that order. The VertexTable names
// the table, its key and the column that holds the owner, so the same code serves contours, plans,
// soils and notes. The caller holds the transaction.
std::vector<int> RegisterBuilder::writePoints(const VertexTable& table, int owner,
                                              const std::vector<RowPoint>& points) const {
    std::vector<int> keys;
    keys.reserve(points.size());
    // SortNumber counts rows and Number labels points. A closed square has SortNumber 1 to 5 but
    // Number 1 2 3 4 1, so only SortNumber tells the closing point from the first. It starts at 1
    // on each call, so an owner's points belong in one call.
    int sort = 1;
    // The six columns are fixed for each row, so a missing Z is bound as a null of type double and
    // not left out.
    for (const RowPoint& p : points)
        keys.push_back(insert(table.Table, {table.Owner, "SortNumber", "Number", "X", "Y", "Z"},
                              {owner, sort++, p.Number, p.X, p.Y,
                               p.Z ? QVariant(*p.Z) : QVariant(QMetaType(QMetaType::Double))},
                              table.Key));
    return keys;
}

// The returned ID_Object is what contours, plans, soils, holders and links need, so a parcel is
// built before them.
int RegisterBuilder::parcel(const ParcelRow& row) const {
    return one(QStringLiteral("Object"),
               {{"IKN", row.IKN},
                {"Address", row.Address},
                {"ID_State", row.ID_State},
                {"ID_Type", row.ID_Type},
                {"Area", row.Area},
                {"Area_Type", row.Area_Type},
                {"Ok", row.Ok},
                {"Perimetr", row.Perimetr},
                {"Coord_System", row.Coord_System},
                {"Coord_Param", row.Coord_Param},
                {"Coord_Height", row.Coord_Height},
                {"Coord_Definition", row.Coord_Definition},
                {"ID_Street", row.ID_Street},
                {"Num_House", row.Num_House},
                {"Num_Grphouse", row.Num_Grphouse},
                {"Num_Flat", row.Num_Flat}},
               QStringLiteral("ID_Object"));
}

// Writes the contour's row without points. A number given in the row is written as it stands;
// otherwise the contour gets the highest number of its parcel plus one.
int RegisterBuilder::contour(const ContourRow& row) const {
    Transaction t(m_conn);
    // Kept as a QVariant so that an unset number can be told from a 0, which counts as given.
    QVariant number = row.Number;
    if (!number.isValid()) {
        // The next number of the parcel, as a new contour gets it.
        QSqlQuery q(m_conn.database());
        // Max gives one row even for a parcel without contours, so a missing row is treated as an
        // error just like a failed query.
        const QString sql = m_conn.dialect().adaptSql("Select Max(Number) From Polygon Where ID_Object = ?");
        q.prepare(sql);
        q.addBindValue(row.ID_Object);
        if (!q.exec() || !q.next())
            throw VlmError(sql + QStringLiteral(": ") + q.lastError().text());
        // For the first contour Max is NULL, which toInt reads as 0, and the number becomes 1.
        // With 1, 2 and 5 present it becomes 6: gaps are not filled.
        number = q.value(0).toInt() + 1;
    }
    // The query above has gone out of scope by now, so no open cursor is left during the insert.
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

// Writes the contour and its points as one step. The list may hold several rings one after
// another, as NumberedPoints splits them where a ring closes. An empty list gives a contour
// without points.
int RegisterBuilder::contour(const ContourRow& row, const QList<QPointF>& places) const {
    Transaction t(m_conn);
    // This call opens a Transaction of its own inside the one above, so the two must be able to
    // nest on one connection.
    const int id = contour(row);
    writePoints(VertexTable::Parcel(), id, NumberedPoints(places));
    t.commit();
    return id;
}

// Writes points for an owner that already exists, when the test needs the keys of the points; the
// methods that create an owner return only the owner's key.
std::vector<int> RegisterBuilder::points(const VertexTable& table, int owner,
                                         const std::vector<RowPoint>& points) const {
    Transaction t(m_conn);
    std::vector<int> keys = writePoints(table, owner, points);
    t.commit();
    return keys;
}

// Shared by plans, soils and notes: writes the owner's row first, since its new key goes into
// every point, and commits both together. With no points only the owner's row is written.
int RegisterBuilder::owned(const QString& table, const QString& key, const Columns& columns,
                           const VertexTable& pointTable, const std::vector<RowPoint>& points) const {
    Transaction t(m_conn);
    const int id = write(table, columns, key);
    writePoints(pointTable, id, points);
    t.commit();
    return id;
}

// Writes the points of a contour with the description of the boundary that goes with each: one
// Point row and one Vector row per entry. No coordinates are written here. The returned keys are
// those of the Point rows, in the order given.
std::vector<int> RegisterBuilder::boundary(int contour, const std::vector<BoundaryRow>& points) const {
    Transaction t(m_conn);
    std::vector<int> keys;
    keys.reserve(points.size());
    int sort = 1;
    for (const BoundaryRow& p : points) {
        // The new key is needed at once, as the Vector row below refers to its point by it.
        const int point = insert(QStringLiteral("Point"), {"ID_Polygon", "SortNumber", "Number", "Litera"},
                                 {contour, sort++, p.Number, p.Litera}, QStringLiteral("ID_Point"));
        // Litera is stored in both rows. Going through write, unset descriptions are left out of
        // the Vector row.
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

// Adds a Vector row to a point that exists already, and can set Gradus, which boundary does not.
// For a point made by boundary this is a further row beside the first, not a change to it.
int RegisterBuilder::neighbour(const NeighbourRow& row) const {
    return one(QStringLiteral("Vector"),
               {{"ID_Point", row.ID_Point},
                {"Litera", row.Litera},
                {"Opismej", row.Opismej},
                {"OpisDel", row.OpisDel},
                {"OpisAdr", row.OpisAdr},
                {"Gradus", row.Gradus}},
               QStringLiteral("ID_Vector"));
}

// The short form sets only the parcel and the name; the other columns of Land are left to the
// database. Use the form with a PlanRow to set them.
int RegisterBuilder::plan(int idObject, const QString& name, const std::vector<RowPoint>& points) const {
    return owned(QStringLiteral("Land"), QStringLiteral("ID_Land"), {{"ID_Object", idObject}, {"Name", name}},
                 VertexTable::Plan(), points);
}

// The same short form for Ground, with the points going to the soil's point table.
int RegisterBuilder::soil(int idObject, const QString& name, const std::vector<RowPoint>& points) const {
    return owned(QStringLiteral("Ground"), QStringLiteral("ID_Ground"),
                 {{"ID_Object", idObject}, {"Name", name}}, VertexTable::Soil(), points);
}

// Fields left unset in the row are dropped by write, so a test needs to fill in only what it looks
// at.
int RegisterBuilder::plan(const PlanRow& row, const std::vector<RowPoint>& points) const {
    return owned(QStringLiteral("Land"), QStringLiteral("ID_Land"),
                 {{"ID_Object", row.ID_Object},
                  {"Name", row.Name},
                  {"Number", row.Number},
                  {"ID_TypeLand", row.ID_TypeLand},
                  {"ID_TypeUses", row.ID_TypeUses},
                  {"IKN", row.IKN},
                  {"Area", row.Area},
                  {"Perimetr", row.Perimetr},
                  {"ID_TypePlan", row.ID_TypePlan}},
                 VertexTable::Plan(), points);
}

// As with plans, the points are stored apart from the row. Area and Cost are written as given and
// not worked out from the points or from each other.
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
                  {"Cost", row.Cost},
                  {"ID_TypeArea", row.ID_TypeArea}},
                 VertexTable::Soil(), points);
}

// Writes only the row: unlike plan and soil it takes no points, and Area and Perimetr are whatever
// the caller states.
int RegisterBuilder::servitude(const ServitudeRow& row) const {
    return one(QStringLiteral("Servitut"),
               {{"ID_Object", row.ID_Object},
                {"ID_TypeServ", row.ID_TypeServ},
                {"ID_TypeTermin", row.ID_TypeTermin},
                {"DateFirst", row.DateFirst},
                {"DateLast", row.DateLast},
                {"Area", row.Area},
                {"Perimetr", row.Perimetr},
                {"ID_Decision", row.ID_Decision},
                {"Cost", row.Cost},
                {"Note", row.Note},
                {"BrushStyle", row.BrushStyle},
                {"BrushColor", row.BrushColor}},
               QStringLiteral("ID_Servitut"));
}

// Also a lone row without points. The returned key is that of the new Limination row.
int RegisterBuilder::restriction(const RestrictionRow& row) const {
    return one(QStringLiteral("Limination"),
               {{"ID_Object", row.ID_Object},
                {"ID_TypeLim", row.ID_TypeLim},
                {"ID_TypeTermin", row.ID_TypeTermin},
                {"DateFirst", row.DateFirst},
                {"DateLast", row.DateLast},
                {"Area", row.Area},
                {"Perimetr", row.Perimetr},
                {"ID_TypeDec", row.ID_TypeDec}},
               QStringLiteral("ID_Limination"));
}

// Layer, type, x and y are plain numbers and so are always written, a 0 included; an empty text is
// written too. The note's own place in X and Y is separate from its points, which may be empty.
int RegisterBuilder::note(int idObject, int layer, int type, const QString& text,
                          const std::vector<RowPoint>& points, double x, double y) const {
    return owned(
        QStringLiteral("Note"), QStringLiteral("ID_Note"),
        {{"ID_Object", idObject}, {"ID_Layer", layer}, {"ID_Type", type}, {"Note", text}, {"X", x}, {"Y", y}},
        VertexTable::Note(), points);
}

// The returned ID_User is what an act, a card or a technical document puts in its link, so the
// holder is built before them. The person, firm or decision it names comes earlier still.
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

// Build the person first where a holder, an employee or a decision is to carry the returned
// ID_People.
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
                {"Pas_Take", row.Pas_Take},
                {"Num_Flat", row.Num_Flat}},
               QStringLiteral("ID_People"));
}

// Works in two ways. With ID_Firm set, say to 7, the row is written under that key and 7 is
// returned. With it unset, write drops the column, the database gives the key, and that key is
// returned.
int RegisterBuilder::firm(const FirmRow& row) const {
    const int id = one(QStringLiteral("Firm"),
                       {{"ID_Firm", row.ID_Firm},
                        {"Name_Who", row.Name_Who},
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
                        {"Date_Reg", row.Date_Reg},
                        {"ID_TypeFirm", row.ID_TypeFirm}},
                       row.ID_Firm.isValid() ? QString() : QStringLiteral("ID_Firm"));
    // With a key of the caller's own, one was given an empty key name, so its result is not the
    // firm's key and the row's value is returned instead.
    return row.ID_Firm.isValid() ? row.ID_Firm.toInt() : id;
}

// Ties a person to a firm, so both keys must be at hand. An invalid dateIn leaves DateIn out of
// the row.
int RegisterBuilder::employee(int firm, int people, int typeWorking, const QVariant& dateIn) const {
    return one(
        QStringLiteral("Working"),
        {{"ID_Firm", firm}, {"ID_People", people}, {"ID_TypeWorking", typeWorking}, {"DateIn", dateIn}},
        QStringLiteral("ID_Working"));
}

// The caller chooses ID_TypeOwner and the database is not asked for a key. The same value is
// returned, so the call can be used like the methods that get a new one.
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

// The returned ID_Decision can go into a holder, a servitude or a lease, which are then built
// after it.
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

// Writes the act and its link to a holder and a parcel in one transaction, through one. If the
// link's ID_Object is 0 the act stands without a link row; actLink can add one later.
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
                {"Lnd_People", row.Lnd_People},
                {"Barcode", row.Barcode},
                {"ID_TypeStatus", row.ID_TypeStatus}},
               QStringLiteral("ID_Gosakt"), {QStringLiteral("GosaktLnk"), row.Link});
}

// Adds a further link to an act that exists, for instance for a second parcel; links already there
// are not touched. With an ID_Object of 0 it writes nothing.
void RegisterBuilder::actLink(int act, const HolderLink& link) const {
    Transaction t(m_conn);
    writeLink(QStringLiteral("GosaktLnk"), QStringLiteral("ID_Gosakt"), act, link);
    t.commit();
}

// The same for a technical document, whose link rows lie in TechDocLnk.
void RegisterBuilder::techDocLink(int doc, const HolderLink& link) const {
    Transaction t(m_conn);
    writeLink(QStringLiteral("TechDocLnk"), QStringLiteral("ID_TechDoc"), doc, link);
    t.commit();
}

// ID_User and ID_Object of the row do not go into RegCard but into the RegCardLnk row, which is
// left out when ID_Object is 0. An act or a lease that the card names is built first, to have its
// key.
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
                {"ID_TypeUser", row.ID_TypeUser},
                {"Barcode", row.Barcode},
                {"ID_TypeStatus", row.ID_TypeStatus},
                {"ID_Replication", row.ID_Replication},
                {"ID_Performer", row.ID_Performer},
                {"C_Date", row.C_Date}},
               QStringLiteral("ID_RegCard"), {QStringLiteral("RegCardLnk"), {row.ID_User, row.ID_Object}});
}

// As with a card, ID_User and ID_Object go only into the link row. Further parcels are added with
// techDocLink and the returned key.
int RegisterBuilder::techDoc(const TechDocRow& row) const {
    return one(QStringLiteral("TechDoc"),
               {{"Name", row.Name},
                {"ID_TypeDoc", row.ID_TypeDoc},
                {"ID_Firm", row.ID_Firm},
                {"ID_People", row.ID_People},
                {"Reg_Date", row.Reg_Date},
                {"Doc_Date", row.Doc_Date},
                {"Doc_Number", row.Doc_Number},
                {"ID_Kuatu", row.ID_Kuatu},
                {"Barcode", row.Barcode}},
               QStringLiteral("ID_TechDoc"), {QStringLiteral("TechDocLnk"), {row.ID_User, row.ID_Object}});
}

// Writes the lease and one LeasePoly row for each entry of Parcels. It holds its own transaction
// and does not use one, which can add only a single link row. A lease with the key 12 and the
// parcels 3 and 4 gives the rows 12, 3 and 12, 4.
int RegisterBuilder::lease(const LeaseRow& row) const {
    Transaction t(m_conn);
    // A lease given its own key is written with it.
    const QString key = row.ID_Lease.isValid() ? QString() : QStringLiteral("ID_Lease");
    // When the key is given, the value returned here is not the lease's key, so id is not yet fit
    // for use.
    int id = write(QStringLiteral("Lease"),
                   {{"ID_Lease", row.ID_Lease},
                    {"Reg_Number", row.Reg_Number},
                    {"LeaserName", row.LeaserName},
                    {"ID_LeaserType", row.ID_LeaserType},
                    {"ID_LeaserPeople", row.ID_LeaserPeople},
                    {"Cost", row.Cost},
                    {"ID_Kuatu", row.ID_Kuatu},
                    {"Barcode", row.Barcode},
                    {"ID_TypeLease", row.ID_TypeLease},
                    {"LessorName", row.LessorName},
                    {"ID_LessorType", row.ID_LessorType},
                    {"ID_LeaserFirm", row.ID_LeaserFirm},
                    {"ID_Decision", row.ID_Decision},
                    {"Reg_Date", row.Reg_Date},
                    {"DateFirst", row.DateFirst},
                    {"Area", row.Area},
                    {"ID_TypeArea", row.ID_TypeArea},
                    {"SizePay", row.SizePay},
                    {"ID_TypePay", row.ID_TypePay},
                    {"Visible", row.Visible}},
                   key);
    // This must come before the loop, which writes id into each LeasePoly row.
    if (row.ID_Lease.isValid())
        id = row.ID_Lease.toInt();
    // Only the two keys are written for a parcel here, and an empty list writes nothing. For an
    // address, area or perimeter use leaseParcel.
    for (int parcel : row.Parcels)
        write(QStringLiteral("LeasePoly"), {{"ID_Lease", id}, {"ID_Object", parcel}},
              QStringLiteral("ID_LeasePoly"));
    t.commit();
    return id;
}

// Adds a parcel to an existing lease with its own details. A parcel already listed in the lease's
// Parcels would get a second row by this, so name it in one place only.
int RegisterBuilder::leaseParcel(const LeaseParcelRow& row) const {
    return one(QStringLiteral("LeasePoly"),
               {{"ID_Lease", row.ID_Lease},
                {"ID_Object", row.ID_Object},
                {"Address", row.Address},
                {"Area", row.Area},
                {"Perimetr", row.Perimetr}},
               QStringLiteral("ID_LeasePoly"));
}

// The head of a survey traverse. The returned ID_Geodetic goes into its stations and course
// points, so it is built first.
int RegisterBuilder::traverse(const TraverseRow& row) const {
    return one(QStringLiteral("Geodetic"), {{"Name", row.Name}, {"HV", row.HV}},
               QStringLiteral("ID_Geodetic"));
}

// SortNumber comes from the caller here and is not counted up as in writePoints; the same holds
// for course points and side points.
int RegisterBuilder::station(const StationRow& row) const {
    return one(QStringLiteral("Geostation"),
               {{"ID_Geodetic", row.ID_Geodetic},
                {"SortNumber", row.SortNumber},
                {"NPoint", row.NPoint},
                {"X", row.X},
                {"Y", row.Y}},
               QStringLiteral("ID_Geostation"));
}

// Belongs to a traverse through ID_Geodetic, and its returned key is what side points refer to.
// The coordinates are stored as given; nothing is computed from L.
int RegisterBuilder::coursePoint(const CoursePointRow& row) const {
    return one(QStringLiteral("Geoproject"),
               {{"ID_Geodetic", row.ID_Geodetic},
                {"Move", row.Move},
                {"SortNumber", row.SortNumber},
                {"NPoint", row.NPoint},
                {"X", row.X},
                {"Y", row.Y},
                {"L", row.L},
                {"Dcut", row.Dcut}},
               QStringLiteral("ID_Geoproject"));
}

// The lowest level of the chain: it hangs on a course point by ID_Geoproject, not on the traverse
// itself, so the order is traverse, course point, side point.
int RegisterBuilder::sidePoint(const SidePointRow& row) const {
    return one(QStringLiteral("Geopoint"),
               {{"ID_Geoproject", row.ID_Geoproject},
                {"SortNumber", row.SortNumber},
                {"NChildPoint", row.NChildPoint},
                {"X", row.X},
                {"Y", row.Y}},
               QStringLiteral("ID_Geopoint"));
}
