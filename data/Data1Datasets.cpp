// The working data module's datasets: tables, queries and their links.
#include "data/Data1.h"

#include "data/ModuleDatasets.h"
#include "data/ModuleHost.h"
#include "data/RegisterNumberValue.h"
#include "platform/dataset/Dataset.h"

namespace {
// Makes the module's datasets from UTF-8 names and statement lines.
struct Maker {
    // Held by reference, not owned: the maker is a short-lived helper, and what it creates belongs
    // to the module's collection.
    ModuleDatasets& m;
    // The parcel list, master of the parcel-level details once it is made.
    Dataset* parcels = nullptr;

    // Names and statements are UTF-8 literals, so this is the one place where they are turned into
    // QString.
    static QString S(const char* s) { return QString::fromUtf8(s); }
    // An empty list makes a dataset without a statement; its text has to be set before it is
    // opened.
    Dataset* query(const char* name, std::initializer_list<const char*> lines) const {
        QStringList l;
        for (const char* line : lines)
            l << S(line);
        return m.query(S(name), l);
    }
    // The index is a semicolon-separated list of fields; left out, the table is given no order.
    Dataset* table(const char* name, const char* tableName, const char* index = "") const {
        return m.table(S(name), S(tableName), S(index));
    }
    // The two field lists are separate because a link's columns may be named differently on each
    // side, as with TbFloor or TbUserLnk. The master's pointer is passed on at once, so masters
    // must be created before their details.
    Dataset* detail(const char* name, const char* tableName, Dataset* master, const char* masterFields,
                    const char* detailFields, const char* index) const {
        return m.detail(S(name), S(tableName), master, S(masterFields), S(detailFields), S(index));
    }
    // Relies on parcels being set, so it can be used only after the parcel list has been made.
    Dataset* ofParcel(const char* name, const char* tableName, const char* index) const {
        return detail(name, tableName, parcels, "ID_Object", "ID_Object", index);
    }
};

// The parcel list, the contours with their vertices and the parcel's other
// plan rows.
void createParcelDatasets(TDM1& dm, Maker& make) {
    // The parcel list: master of every parcel-level detail. Its text is the
    // user's (restored at start, set by the register); posts go to Object.
    dm.QbObject = make.query("QbObject", {});
    // A starting text that a later one replaces. The table that posts go to is therefore named
    // separately and does not depend on the statement.
    dm.QbObject->setSql(TDM1::DefaultParcelSql());
    dm.QbObject->setUpdateTable(QStringLiteral("Object"));
    // A second, read-only cursor on the parcels, with its own position: moving it leaves the
    // parcel list and its details where they are.
    dm.QsObject = make.table("QsObject", "Object", "Address");
    dm.QsObject->setReadOnly(true);
    // Only a first text: the card's calculated fields replace it with a Select for one key
    // whenever they need another parcel.
    dm.QiObject = make.query("QiObject", {"Select * From Object"});
    // Must stand before the first ofParcel call. The maker comes in by non-const reference so that
    // the holder datasets, made later, find the parcel list in it too.
    make.parcels = dm.QbObject;

    dm.TbPolygon = make.ofParcel("TbPolygon", "Polygon", "ID_Object;ID_Layer;Number");
    // Starts a second chain of contours, vertices and descriptions beside the Tb one. It follows
    // the same parcel but keeps its own current contour, so one chain can be moved without the
    // other.
    dm.TsPolygon = make.ofParcel("TsPolygon", "Polygon", "ID_Layer;Number");
    dm.TbPoint =
        make.detail("TbPoint", "Point", dm.TbPolygon, "ID_Polygon", "ID_Polygon", "ID_Polygon;SortNumber");
    dm.TsPoint = make.detail("TsPoint", "Point", dm.TsPolygon, "ID_Polygon", "ID_Polygon", "SortNumber");
    // Third level below the parcel: the rows are those of the current vertex of the current
    // contour, and they change whenever either of these moves.
    dm.TbVector = make.detail("TbVector", "Vector", dm.TbPoint, "ID_Point", "ID_Point", "ID_Point;Litera");
    dm.TsVector = make.detail("TsVector", "Vector", dm.TsPoint, "ID_Point", "ID_Point", "Litera");
    // Reads the vertices of all the parcel's contours in one pass, where TbPoint shows only the
    // current contour's. The order keeps a contour's vertices together and in sequence.
    dm.QiPoint = make.query(
        "QiPoint", {"Select P.ID_Polygon, P.ID_Point, P.SortNumber, P.Number, P.X, P.Y, P.Z, P.LenLine, "
                    "P.Name, P.CutIn, P.DCut",
                    "From Polygon L, Point P", "Where L.ID_Object=:ID_Object And P.ID_Polygon=L.ID_Polygon",
                    "Order by P.ID_Polygon, P.SortNumber"});
    dm.QiPoint->setMasterSource(dm.QbObject);
    dm.QiPoint->setReadOnly(true);

    dm.TbPlan = make.ofParcel("TbPlan", "Land", "ID_Object;Name");
    // From here on, a plan row of the parcel comes with its own vertex table, linked by the plan
    // row's key and ordered by SortNumber.
    dm.TbPlanPoint =
        make.detail("TbPlanPoint", "LandPoint", dm.TbPlan, "ID_Land", "ID_Land", "ID_Land;SortNumber");
    // A room's ID_Polygon holds its plan contour's key.
    dm.TbFloor = make.detail("TbFloor", "Floor", dm.TbPlan, "ID_Land", "ID_Polygon", "ID_Polygon;Floor");
    dm.TbAgro = make.ofParcel("TbAgro", "Ground", "ID_Object;Name");
    dm.TbAgroPoint = make.detail("TbAgroPoint", "GroundPoint", dm.TbAgro, "ID_Ground", "ID_Ground",
                                 "ID_Ground;SortNumber");
    dm.TbServitut = make.ofParcel("TbServitut", "Servitut", "ID_Object;DateFirst");
    dm.TbServPoint = make.detail("TbServPoint", "ServPoint", dm.TbServitut, "ID_Servitut", "ID_Servitut",
                                 "ID_Servitut;SortNumber");
    dm.TbLimination = make.ofParcel("TbLimination", "Limination", "ID_Object;DateFirst");
    dm.TbLimPoint = make.detail("TbLimPoint", "LimPoint", dm.TbLimination, "ID_Limination", "ID_Limination",
                                "ID_Limination;SortNumber");
    dm.TbMortgage = make.ofParcel("TbMortgage", "Mortgage", "ID_Object;DateFirst");
    dm.TbOther = make.ofParcel("TbOther", "Other", "");
    dm.TbOtherPoint =
        make.detail("TbOtherPoint", "OtherPoint", dm.TbOther, "ID_Other", "ID_Other", "ID_Other;SortNumber");
    dm.TbNote = make.ofParcel("TbNote", "Note", "ID_Object;SortNumber");
    dm.TbNotePoint =
        make.detail("TbNotePoint", "NotePoint", dm.TbNote, "ID_Note", "ID_Note", "ID_Note;SortNumber");
    dm.TbRoad = make.ofParcel("TbRoad", "Road", "ID_Object;ID_Road");
    dm.TbObjShp = make.ofParcel("TbObjShp", "ObjShp", "");
    // The parcel is matched with ID_Primary, not with the link's own ID_Object, so the list holds
    // the links in which this parcel is the primary one.
    dm.TbObjectLnk = make.detail("TbObjectLnk", "ObjectLnk", dm.QbObject, "ID_Object", "ID_Primary",
                                 "ID_Primary;ID_Object");
    dm.TbLandCost = make.ofParcel("TbLandCost", "LandCost", "");
}

// Holders with their links, documents and privileges; persons, entities,
// banks and decisions.
void createHolderDatasets(TDM1& dm, const Maker& make) {
    // TbUser is also the master of the technical documents, state acts and certificates made
    // further on, so it has to exist before them.
    dm.TbUser = make.ofParcel("TbUser", "UserRec", "ID_Object;DateFirst");
    dm.TsUser = make.ofParcel("TsUser", "UserRec", "ID_Object;DateFirst");
    // Has no master, unlike the two above: it covers the holder records of all parcels.
    dm.TiUser = make.table("TiUser", "UserRec");
    // As with the related parcels, the master's key is matched with ID_Primary; ID_User in the
    // link table is a column of its own.
    dm.TbUserLnk =
        make.detail("TbUserLnk", "UserLnk", dm.TbUser, "ID_User", "ID_Primary", "ID_Primary;ID_User");
    dm.TbUserDoc = make.detail("TbUserDoc", "UserDoc", dm.TbUser, "ID_User", "ID_User", "ID_User;DateFirst");
    dm.TbPrivilege =
        make.detail("TbPrivilege", "Privilege", dm.TbUser, "ID_User", "ID_User", "ID_User;Date_First");

    // Persons, firms and banks each get two cursors: one for editing and a read-only one that can
    // be moved without disturbing the first.
    dm.QbPeople = make.table("QbPeople", "People");
    dm.QsPeople = make.table("QsPeople", "People");
    dm.QsPeople->setReadOnly(true);
    dm.QbFirm = make.table("QbFirm", "Firm");
    dm.QsFirm = make.table("QsFirm", "Firm");
    dm.QsFirm->setReadOnly(true);
    dm.TbWorking = make.detail("TbWorking", "Working", dm.QbFirm, "ID_Firm", "ID_Firm", "ID_Firm;DateIn");
    dm.TbBankScore =
        make.detail("TbBankScore", "BankScore", dm.QbFirm, "ID_Firm", "ID_Firm", "ID_Firm;ID_Bank");
    dm.QbBank = make.query("QbBank", {"Select *", "From Bank", "Order By ID_Bank"});
    dm.QsBank = make.query("QsBank", {"Select *", "From Bank", "Order By ID_Bank"});
    dm.QsBank->setReadOnly(true);
    dm.QbDecision = make.table("QbDecision", "Decision");
    // Like QiObject, it gets a Select for one key from the card's calculated fields.
    dm.QiDecision = make.query("QiDecision", {"Select * From Decision"});
}

// Technical documents, registration books, registration cards with their
// statistics, and state acts.
void createRegisterDocumentDatasets(TDM1& dm, const Maker& make) {
    dm.QbTechDoc = make.query("QbTechDoc", {"Select *", "From TechDoc", "Order By Doc_Date"});
    dm.TbTechDocLnk = make.detail("TbTechDocLnk", "TechDocLnk", dm.QbTechDoc, "ID_TechDoc", "ID_TechDoc",
                                  "ID_TechDoc;ID_User");
    // Both parameters are columns of the current holder record, so the list shows the documents
    // linked to this holder in this parcel, the highest key first.
    dm.QiTechDoc = make.query(
        "QiTechDoc", {"Select *", "From dbo.TechDoc T, dbo.TechDocLnk L",
                      "Where L.ID_Object=:ID_Object And L.ID_User=:ID_User And T.ID_TechDoc = L.ID_TechDoc",
                      "Order By T.ID_TechDoc DESC"});
    dm.QiTechDoc->setMasterSource(dm.TbUser);

    dm.QbBookReg = make.query("QbBookReg", {"Select *", "From BookReg", "Order by ID_Type, Number"});
    // Books, their records and the records' parcel links form a chain of three levels, each
    // following the current row of the one before.
    dm.TbBookRec =
        make.detail("TbBookRec", "BookRec", dm.QbBookReg, "ID_Bookreg", "ID_BookReg", "ID_BookReg;Number");
    dm.QbBookStat = make.query("QbBookStat", {"Select *", "From dbo.BookStat", "Order by IKN"});
    dm.QbBookSum = make.query("QbBookSum", {"Select *", "From BookSum"});
    dm.TbBookLnk =
        make.detail("TbBookLnk", "BookLnk", dm.TbBookRec, "ID_BookRec", "ID_BookRec", "ID_BookRec;ID_Object");

    // The numbers' sort keys by value (the sorts "by number" of the lists).
    dm.QbRegCard = make.m.query(
        QStringLiteral("QbRegCard"),
        {RegisterNumberValue::SelectWithKey(QStringLiteral("C_Number"), RegisterNumberValue::kCardKey),
         QStringLiteral("From RegCard"), QStringLiteral("Order By ID_RegCard")});
    // The cards the current parcel is linked to. The join returns a row for each link, so a card
    // linked to the parcel through two holders comes twice.
    dm.QiRegCard = make.query("QiRegCard", {"Select *", "From dbo.RegCard R, dbo.RegCardLnk L",
                                            "Where L.ID_Object=:ID_Object And R.ID_RegCard = L.ID_RegCard",
                                            "Order By R.ID_RegCard DESC"});
    dm.QiRegCard->setMasterSource(dm.QbObject);
    dm.TbRegCardLnk = make.detail("TbRegCardLnk", "RegCardLnk", dm.QbRegCard, "ID_RegCard", "ID_RegCard",
                                  "ID_RegCard;ID_User");
    dm.QbReplication = make.query("QbReplication", {"select *", "from RepCard", "Order By REP_NUMBER  DESC"});
    dm.QsReplication = make.query("QsReplication", {"select *", "from RepCard", "Order By REP_NUMBER  DESC"});
    // The Null test is needed because in SQL Null <> 1 is not true, and rows without a type would
    // drop out. With it, each row of RegCardStat belongs either here or to QbStatFirm, the same
    // split the counters use to find the row to move.
    dm.QbStatistics =
        make.query("QbStatistics", {"Select *", "From RegCardStat",
                                    "Where (ID_Type <> 1) Or (ID_Type Is Null)", "Order By IKN"});
    dm.QbStatFirm =
        make.query("QbStatFirm", {"Select *", "From RegCardStat", "Where ID_Type = 1", "Order By IKN"});

    // Goes to the collection directly because the first line is a QString built at run time, which
    // the literal-only helper does not take. The added key column lets the list be sorted by the
    // number's value instead of its text.
    dm.QbGosAkt = make.m.query(
        QStringLiteral("QbGosAkt"),
        {RegisterNumberValue::SelectWithKey(QStringLiteral("Blank_Num"), RegisterNumberValue::kActKey),
         QStringLiteral("From GosAkt"), QStringLiteral("Order By ID_Gosakt")});
    dm.TbGosAktLnk =
        make.detail("TbGosAktLnk", "GosaktLnk", dm.QbGosAkt, "ID_Gosakt", "ID_Gosakt", "ID_Gosakt;ID_User");
    // Tied to the current holder record through both parcel and holder, as the technical documents
    // are.
    dm.QiGosAkt = make.query(
        "QiGosAkt", {"Select *", "From dbo.GosAkt G, dbo.GosAktLnk L",
                     "Where L.ID_Object=:ID_Object And L.ID_User=:ID_User And G.ID_Gosakt = L.ID_GosAkt",
                     "Order By G.ID_GosAkt DESC"});
    dm.QiGosAkt->setMasterSource(dm.TbUser);
}

// Leases, certificates, orders, the parcel's book entries and buildings.
void createLeaseAndOrderDatasets(TDM1& dm, const Maker& make) {
    dm.QbLease = make.query("QbLease", {"Select *", "From dbo.Lease", "Order By ID_Kuatu"});
    // The parcel's own leases, found through LeasePoly, while QbLease lists the leases of all
    // parcels.
    dm.QiLease = make.query("QiLease", {"Select *", "From dbo.LeasePoly K, dbo.Lease L",
                                        "Where K.ID_Object=:ID_Object  And L.ID_Lease = K.ID_Lease"});
    dm.QiLease->setMasterSource(dm.QbObject);
    // Leased plots, their vertices and the vertices' descriptions hang below the lease in this
    // order; the deletion cascades go down the same chain.
    dm.TbLeasePoly =
        make.detail("TbLeasePoly", "LeasePoly", dm.QbLease, "ID_Lease", "ID_Lease", "ID_Lease;ID_Object");
    dm.TbLeasePoint = make.detail("TbLeasePoint", "LeasePoint", dm.TbLeasePoly, "ID_LeasePoly",
                                  "ID_LeasePoly", "ID_LeasePoly;SortNumber");
    dm.TbLeaseVector = make.detail("TbLeaseVector", "LeaseVector", dm.TbLeasePoint, "ID_LeasePoint",
                                   "ID_LeasePoint", "ID_LeasePoint;Litera");

    dm.QbCertificat = make.query("QbCertificat", {"Select *", "From Certificat", "Order By ID_Certificat"});
    // The register's grid shows the holder row's dates and part beside the
    // certificate's own columns.
    dm.QiCertificat = make.query(
        "QiCertificat", {"Select C.*, U.DateFirst, U.DateLast, U.Part", "From Certificat C, CertUser U",
                         "Where U.ID_Object=:ID_Object And U.ID_People=:ID_People And "
                         "C.ID_Certificat = U.ID_Certificat",
                         "Order By C.ID_Certificat DESC"});
    // Supplies :ID_Object and :ID_People from the current holder record, so the certificates shown
    // are that person's in that parcel.
    dm.QiCertificat->setMasterSource(dm.TbUser);
    dm.TbCertUser = make.detail("TbCertUser", "CertUser", dm.QbCertificat, "ID_Certificat", "ID_Certificat",
                                "ID_Certificat;DateFirst");
    // The whole table without a master, beside the detail above that shows one certificate's rows.
    dm.TsCertUser = make.table("TsCertUser", "CertUser");
    dm.TbCertLnk = make.detail("TbCertLnk", "CertLnk", dm.TbCertUser, "ID_CertUser", "ID_Primary",
                               "ID_Primary;ID_CertUser");

    // Order is a reserved word in SQL, so the table name needs its double quotes wherever it
    // stands in a statement.
    dm.QbOrder = make.query("QbOrder", {"Select *", "From \"Order\"", "Order By ID_Order"});
    dm.TbVisit = make.detail("TbVisit", "Visit", dm.QbOrder, "ID_Order", "ID_Order", "ID_Order;DateInput");
    dm.TbOrderDoc =
        make.detail("TbOrderDoc", "OrderDoc", dm.QbOrder, "ID_Order", "ID_Order", "ID_Order;DateTake");
    dm.TbOrderLnk =
        make.detail("TbOrderLnk", "OrderLnk", dm.QbOrder, "ID_Order", "ID_Order", "ID_Order;ID_Code");
    // In OrderLnk the parcel's key is matched with ID_Code. Only the order's columns are selected,
    // so the link's ID_Order does not appear a second time.
    dm.QiOrder = make.query("QiOrder", {"Select O.*", "From \"Order\" O, OrderLnk L",
                                        "Where L.ID_Code=:ID_Object And O.ID_Order = L.ID_Order",
                                        "Order By O.ID_Order DESC"});
    dm.QiOrder->setMasterSource(dm.QbObject);
    dm.QiOrder->setReadOnly(true);
    // Despite the name, the rows are records of BookRec, found through their links to the parcel,
    // and not the books themselves.
    dm.QiBookReg = make.query("QiBookReg", {"Select R.*", "From BookRec R, BookLnk L",
                                            "Where L.ID_Object=:ID_Object And R.ID_BookRec = L.ID_BookRec",
                                            "Order By R.ID_BookRec DESC"});
    dm.QiBookReg->setMasterSource(dm.QbObject);
    dm.QiBookReg->setReadOnly(true);

    // The parcel's buildings with their owners and plan rows; a building
    // without either still shows.
    dm.QiBuilding = make.query(
        "QiBuilding", {"Select B.ID_Building, B.ID_Object, B.ID_State, B.ID_IKN As IKN, B.Address, B.Floor,",
                       "  O.ID_Owner, O.NameUser, O.Part, O.DateFirst, O.DateLast, K.ID_Land,",
                       "  Coalesce(K.Name, B.Name) As Name, Coalesce(K.Area, B.Area) As Area",
                       "From Building B", "  Left Join Owner O On O.ID_Building = B.ID_Building",
                       "  Left Join BuildingLnk K On K.ID_Building = B.ID_Building",
                       "Where B.ID_Object=:ID_Object", "Order By B.Address, O.NameUser, K.Name"});
    // Owners and plan rows are joined to the building independently: two owners and three plan
    // rows give six rows. Name and area come from the plan row where it has them, otherwise from
    // the building.
    dm.QiBuilding->setMasterSource(dm.QbObject);
    dm.QiBuilding->setReadOnly(true);
    dm.TbExport = make.table("TbExport", "Export");
}

// The registration card's print queries.
void createCardQueries(TDM1& dm, const Maker& make) {
    // The card's links are kept per holder, so grouping is what prints a parcel once: three links
    // to parcel 7 give one row. The join with Object leaves out links whose parcel does not exist.
    dm.qbCardLand =
        make.query("qbCardLand", {"select C.ID_Object", "from RegCardLnk C, Object O",
                                  "where (C.ID_RegCard=:ID_RegCard) And (O.ID_Object=C.ID_Object) ",
                                  "group by C.ID_Object"});
    dm.qbCardLand->setMasterSource(dm.QbRegCard);
    // Its text is made for the day of printing, before each opening.
    dm.qbCardUser = make.query("qbCardUser", {});
    // The decisions the card's holders hold their rights by; a holder
    // without one adds no line.
    dm.qbCardDec =
        make.query("qbCardDec", {"select U.ID_OBJECT, U.ID_DECISION, L.ID_TYPEUSES",
                                 "from RegCardLnk C, UserRec U, UsesLnk L",
                                 "where (C.ID_RegCard=:ID_RegCard) And (U.ID_Object=C.ID_Object) And "
                                 "(L.ID_Uses=U.ID_Uses) And (U.ID_Decision Is Not Null)",
                                 "group by U.ID_OBJECT, U.ID_DECISION, L.ID_TYPEUSES"});
    // Follows the card, not the parcel list, so the lines cover the card's parcels together.
    // Grouping merges holders who share parcel, decision and land use into one line.
    dm.qbCardDec->setMasterSource(dm.QbRegCard);
    // Rights, limits and leases in force on the day of printing (their text
    // is made before each opening) and the parcel's certificates.
    dm.qbCardSrv = make.query("qbCardSrv", {});
    // Has neither text nor master until AttachCardFields gives it both, and the same holds for the
    // holders, servitudes and leases.
    dm.qbCardLim = make.query("qbCardLim", {});
    dm.qbCardLease = make.query("qbCardLease", {});
    dm.qbCardCert =
        make.query("qbCardCert", {"Select *", "From CertUser U, Certificat C",
                                  "Where U.ID_Object=:ID_Object And C.ID_Certificat = U.ID_Certificat"});
    // Follows the parcel list and, unlike the dated queries, has no :Today condition: certificates
    // are listed whatever their dates.
    dm.qbCardCert->setMasterSource(dm.QbObject);
    // One row per description, in contour and vertex order: a vertex with two descriptions gives
    // two rows, one without any gives none.
    dm.QbVector =
        make.query("QbVector", {"Select P.ID_POLYGON, P.Number, V.Litera, V.OpisMej, V.OpisDel, V.OpisAdr",
                                "From Polygon L, Point P, Vector V",
                                "where (L.ID_OBJECT=:ID_OBJECT) AND (P.ID_POLYGON = L.ID_POLYGON) AND "
                                "(V.ID_POINT = P.ID_POINT)",
                                "Order By P.ID_Polygon, P.SortNumber, V.Litera"});
    dm.QbVector->setMasterSource(dm.QbObject);
    dm.QbVector->setReadOnly(true);
}

// Queries whose text the register and the tools set.
void createWorkQueries(TDM1& dm, const Maker& make) {
    dm.Query = make.query("Query", {});
    // Covers all parcels, one row for each matching holder record, so a parcel with two holders
    // comes twice. Records with a Null ID_Type are left out, since Null < 3 is not true in SQL.
    dm.QbObjUser = make.query(
        "QbObjUser",
        {"Select O.ID_Object, U.ID_User, O.IKN, O.Address, U.NameUser, O.Area", "From Object O, UserRec U",
         "Where U.ID_Object = O.ID_Object And U.ID_Type < 3", "Order By O.IKN, O.Address, U.NameUser"});
    dm.QbObjUser->setReadOnly(true);
    dm.QbSql = make.query("QbSql", {});
    dm.QbAny = make.query("QbAny", {});
    dm.QuerySQL = make.query("QuerySQL", {});
}

// What the main frame reads.
void linkMainFrameDatasets(TDM1& dm, ModuleDatasets& m) {
    // The parcel list's statement can change while the program runs, so it is linked with a
    // function that fetches the current text on request. The function keeps a reference to the
    // module, which must outlive the link.
    m.link(LinkedDatasets::QbObject, dm.QbObject, [&dm] { return dm.ParcelSqlText(); });
    // The pointers are copied into the table as they are now, so the datasets must already have
    // been created.
    const std::pair<const QString*, Dataset*> links[] = {
        {&LinkedDatasets::TbUser, dm.TbUser},         {&LinkedDatasets::QbOrder, dm.QbOrder},
        {&LinkedDatasets::TbOrderLnk, dm.TbOrderLnk}, {&LinkedDatasets::TbCertUser, dm.TbCertUser},
        {&LinkedDatasets::QbTechDoc, dm.QbTechDoc},   {&LinkedDatasets::TbTechDocLnk, dm.TbTechDocLnk},
        {&LinkedDatasets::QbGosAkt, dm.QbGosAkt},     {&LinkedDatasets::TbGosAktLnk, dm.TbGosAktLnk},
        {&LinkedDatasets::QbLease, dm.QbLease},       {&LinkedDatasets::TbLeasePoly, dm.TbLeasePoly},
        {&LinkedDatasets::TbBookRec, dm.TbBookRec},   {&LinkedDatasets::TbBookLnk, dm.TbBookLnk},
        {&LinkedDatasets::QbRegCard, dm.QbRegCard},   {&LinkedDatasets::TbRegCardLnk, dm.TbRegCardLnk}};
    for (const auto& [name, ds] : links)
        m.link(*name, ds);
}

} // namespace

void TDM1::CreateDatasets() {
    // One maker serves all the steps, because the parcel list stored in it by the first step is
    // used by the next.
    Maker make{*m_datasets};
    // The order of the steps matters. The parcel step gives the maker its parcel list, the holder
    // step makes TbUser for the documents and certificates, and the register step makes QbRegCard,
    // which the card queries follow.
    createParcelDatasets(*this, make);
    createHolderDatasets(*this, make);
    createRegisterDocumentDatasets(*this, make);
    createLeaseAndOrderDatasets(*this, make);
    createCardQueries(*this, make);
    // Comes after the card queries, whose texts, masters and calculated fields it sets.
    AttachCardFields();
    createWorkQueries(*this, make);
    // Last, because it hands out pointers to datasets made in several of the steps above.
    linkMainFrameDatasets(*this, *m_datasets);
}
