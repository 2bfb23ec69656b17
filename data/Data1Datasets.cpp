// The working data module's datasets: tables, queries and their links.
#include "data/Data1.h"

#include "data/ModuleDatasets.h"
#include "data/ModuleHost.h"
#include "platform/dataset/Dataset.h"

void TDM1::CreateDatasets() {
    ModuleDatasets& m = *m_datasets;
    auto S = [](const char* s) { return QString::fromUtf8(s); };
    auto query = [&](const char* name, std::initializer_list<const char*> lines) {
        QStringList l;
        for (const char* line : lines)
            l << S(line);
        return m.query(S(name), l);
    };
    auto table = [&](const char* name, const char* tableName, const char* index = "") {
        return m.table(S(name), S(tableName), S(index));
    };
    auto detail = [&](const char* name, const char* tableName, Dataset* master, const char* masterFields,
                      const char* detailFields, const char* index) {
        return m.detail(S(name), S(tableName), master, S(masterFields), S(detailFields), S(index));
    };
    auto ofParcel = [&](const char* name, const char* tableName, const char* index) {
        return detail(name, tableName, QbObject, "ID_Object", "ID_Object", index);
    };

    // The parcel list: master of every parcel-level detail. Its text is the
    // user's (restored at start, set by the register); posts go to Object.
    QbObject = query("QbObject", {});
    QbObject->setSql(DefaultParcelSql());
    QbObject->setUpdateTable(S("Object"));
    QsObject = table("QsObject", "Object", "Address");
    QsObject->setReadOnly(true);
    QiObject = query("QiObject", {"Select * From Object"});

    TbPolygon = ofParcel("TbPolygon", "Polygon", "ID_Object;ID_Layer;Number");
    TsPolygon = ofParcel("TsPolygon", "Polygon", "ID_Layer;Number");
    TbPoint = detail("TbPoint", "Point", TbPolygon, "ID_Polygon", "ID_Polygon", "ID_Polygon;SortNumber");
    TsPoint = detail("TsPoint", "Point", TsPolygon, "ID_Polygon", "ID_Polygon", "SortNumber");
    TbVector = detail("TbVector", "Vector", TbPoint, "ID_Point", "ID_Point", "ID_Point;Litera");
    TsVector = detail("TsVector", "Vector", TsPoint, "ID_Point", "ID_Point", "Litera");
    QiPoint = query("QiPoint",
                    {"Select P.ID_Polygon, P.ID_Point, P.SortNumber, P.Number, P.X, P.Y, P.Z, P.LenLine, "
                     "P.Name, P.CutIn, P.DCut",
                     "From Polygon L, Point P", "Where L.ID_Object=:ID_Object And P.ID_Polygon=L.ID_Polygon",
                     "Order by P.ID_Polygon, P.SortNumber"});
    QiPoint->setMasterSource(QbObject);
    QiPoint->setReadOnly(true);

    TbPlan = ofParcel("TbPlan", "Land", "ID_Object;Name");
    TbPlanPoint = detail("TbPlanPoint", "LandPoint", TbPlan, "ID_Land", "ID_Land", "ID_Land;SortNumber");
    // A room's ID_Polygon holds its plan contour's key.
    TbFloor = detail("TbFloor", "Floor", TbPlan, "ID_Land", "ID_Polygon", "ID_Polygon;Floor");
    TbAgro = ofParcel("TbAgro", "Ground", "ID_Object;Name");
    TbAgroPoint =
        detail("TbAgroPoint", "GroundPoint", TbAgro, "ID_Ground", "ID_Ground", "ID_Ground;SortNumber");
    TbServitut = ofParcel("TbServitut", "Servitut", "ID_Object;DateFirst");
    TbServPoint = detail("TbServPoint", "ServPoint", TbServitut, "ID_Servitut", "ID_Servitut",
                         "ID_Servitut;SortNumber");
    TbLimination = ofParcel("TbLimination", "Limination", "ID_Object;DateFirst");
    TbLimPoint = detail("TbLimPoint", "LimPoint", TbLimination, "ID_Limination", "ID_Limination",
                        "ID_Limination;SortNumber");
    TbMortgage = ofParcel("TbMortgage", "Mortgage", "ID_Object;DateFirst");
    TbOther = ofParcel("TbOther", "Other", "");
    TbOtherPoint =
        detail("TbOtherPoint", "OtherPoint", TbOther, "ID_Other", "ID_Other", "ID_Other;SortNumber");
    TbNote = ofParcel("TbNote", "Note", "ID_Object;SortNumber");
    TbNotePoint = detail("TbNotePoint", "NotePoint", TbNote, "ID_Note", "ID_Note", "ID_Note;SortNumber");
    TbRoad = ofParcel("TbRoad", "Road", "ID_Object;ID_Road");
    TbObjShp = ofParcel("TbObjShp", "ObjShp", "");
    TbObjectLnk =
        detail("TbObjectLnk", "ObjectLnk", QbObject, "ID_Object", "ID_Primary", "ID_Primary;ID_Object");
    TbLandCost = ofParcel("TbLandCost", "LandCost", "");

    TbUser = ofParcel("TbUser", "UserRec", "ID_Object;DateFirst");
    TsUser = ofParcel("TsUser", "UserRec", "ID_Object;DateFirst");
    TiUser = table("TiUser", "UserRec");
    TbUserLnk = detail("TbUserLnk", "UserLnk", TbUser, "ID_User", "ID_Primary", "ID_Primary;ID_User");
    TbUserDoc = detail("TbUserDoc", "UserDoc", TbUser, "ID_User", "ID_User", "ID_User;DateFirst");
    TbPrivilege = detail("TbPrivilege", "Privilege", TbUser, "ID_User", "ID_User", "ID_User;Date_First");

    QbPeople = table("QbPeople", "People");
    QsPeople = table("QsPeople", "People");
    QsPeople->setReadOnly(true);
    QbFirm = table("QbFirm", "Firm");
    QsFirm = table("QsFirm", "Firm");
    QsFirm->setReadOnly(true);
    TbWorking = detail("TbWorking", "Working", QbFirm, "ID_Firm", "ID_Firm", "ID_Firm;DateIn");
    TbBankScore = detail("TbBankScore", "BankScore", QbFirm, "ID_Firm", "ID_Firm", "ID_Firm;ID_Bank");
    QbBank = query("QbBank", {"Select *", "From Bank", "Order By ID_Bank"});
    QsBank = query("QsBank", {"Select *", "From Bank", "Order By ID_Bank"});
    QsBank->setReadOnly(true);
    QbDecision = table("QbDecision", "Decision");
    QiDecision = query("QiDecision", {"Select * From Decision"});

    QbTechDoc = query("QbTechDoc", {"Select *", "From TechDoc", "Order By Doc_Date"});
    TbTechDocLnk =
        detail("TbTechDocLnk", "TechDocLnk", QbTechDoc, "ID_TechDoc", "ID_TechDoc", "ID_TechDoc;ID_User");
    QiTechDoc = query("QiTechDoc",
                      {"Select *", "From dbo.TechDoc T, dbo.TechDocLnk L",
                       "Where L.ID_Object=:ID_Object And L.ID_User=:ID_User And T.ID_TechDoc = L.ID_TechDoc",
                       "Order By T.ID_TechDoc DESC"});
    QiTechDoc->setMasterSource(TbUser);

    QbBookReg = query("QbBookReg", {"Select *", "From BookReg", "Order by ID_Type, Number"});
    TbBookRec = detail("TbBookRec", "BookRec", QbBookReg, "ID_Bookreg", "ID_BookReg", "ID_BookReg;Number");
    QbBookStat = query("QbBookStat", {"Select *", "From dbo.BookStat", "Order by IKN"});
    QbBookSum = query("QbBookSum", {"Select *", "From BookSum"});
    TbBookLnk = detail("TbBookLnk", "BookLnk", TbBookRec, "ID_BookRec", "ID_BookRec", "ID_BookRec;ID_Object");

    QbRegCard = query("QbRegCard", {"Select *", "From RegCard", "Order By ID_RegCard"});
    QiRegCard = query("QiRegCard", {"Select *", "From dbo.RegCard R, dbo.RegCardLnk L",
                                    "Where L.ID_Object=:ID_Object And R.ID_RegCard = L.ID_RegCard",
                                    "Order By R.ID_RegCard DESC"});
    QiRegCard->setMasterSource(QbObject);
    TbRegCardLnk =
        detail("TbRegCardLnk", "RegCardLnk", QbRegCard, "ID_RegCard", "ID_RegCard", "ID_RegCard;ID_User");
    QbReplication = query("QbReplication", {"select *", "from RepCard", "Order By REP_NUMBER  DESC"});
    QsReplication = query("QsReplication", {"select *", "from RepCard", "Order By REP_NUMBER  DESC"});
    QbStatistics = query("QbStatistics", {"Select *", "From RegCardStat",
                                          "Where (ID_Type <> 1) Or (ID_Type Is Null)", "Order By IKN"});
    QbStatFirm = query("QbStatFirm", {"Select *", "From RegCardStat", "Where ID_Type = 1", "Order By IKN"});

    QbGosAkt = query("QbGosAkt", {"Select *", "From GosAkt", "Order By ID_Gosakt"});
    TbGosAktLnk = detail("TbGosAktLnk", "GosaktLnk", QbGosAkt, "ID_Gosakt", "ID_Gosakt", "ID_Gosakt;ID_User");
    QiGosAkt = query("QiGosAkt",
                     {"Select *", "From dbo.GosAkt G, dbo.GosAktLnk L",
                      "Where L.ID_Object=:ID_Object And L.ID_User=:ID_User And G.ID_Gosakt = L.ID_GosAkt",
                      "Order By G.ID_GosAkt DESC"});
    QiGosAkt->setMasterSource(TbUser);

    QbLease = query("QbLease", {"Select *", "From dbo.Lease", "Order By ID_Kuatu"});
    QiLease = query("QiLease", {"Select *", "From dbo.LeasePoly K, dbo.Lease L",
                                "Where K.ID_Object=:ID_Object  And L.ID_Lease = K.ID_Lease"});
    QiLease->setMasterSource(QbObject);
    TbLeasePoly = detail("TbLeasePoly", "LeasePoly", QbLease, "ID_Lease", "ID_Lease", "ID_Lease;ID_Object");
    TbLeasePoint = detail("TbLeasePoint", "LeasePoint", TbLeasePoly, "ID_LeasePoly", "ID_LeasePoly",
                          "ID_LeasePoly;SortNumber");
    TbLeaseVector = detail("TbLeaseVector", "LeaseVector", TbLeasePoint, "ID_LeasePoint", "ID_LeasePoint",
                           "ID_LeasePoint;Litera");

    QbCertificat = query("QbCertificat", {"Select *", "From Certificat", "Order By ID_Certificat"});
    // The register's grid shows the holder row's dates and part beside the
    // certificate's own columns.
    QiCertificat =
        query("QiCertificat", {"Select C.*, U.DateFirst, U.DateLast, U.Part", "From Certificat C, CertUser U",
                               "Where U.ID_Object=:ID_Object And U.ID_People=:ID_People And "
                               "C.ID_Certificat = U.ID_Certificat",
                               "Order By C.ID_Certificat DESC"});
    QiCertificat->setMasterSource(TbUser);
    TbCertUser = detail("TbCertUser", "CertUser", QbCertificat, "ID_Certificat", "ID_Certificat",
                        "ID_Certificat;DateFirst");
    TsCertUser = table("TsCertUser", "CertUser");
    TbCertLnk =
        detail("TbCertLnk", "CertLnk", TbCertUser, "ID_CertUser", "ID_Primary", "ID_Primary;ID_CertUser");

    QbOrder = query("QbOrder", {"Select *", "From \"Order\"", "Order By ID_Order"});
    TbVisit = detail("TbVisit", "Visit", QbOrder, "ID_Order", "ID_Order", "ID_Order;DateInput");
    TbOrderDoc = detail("TbOrderDoc", "OrderDoc", QbOrder, "ID_Order", "ID_Order", "ID_Order;DateTake");
    TbOrderLnk = detail("TbOrderLnk", "OrderLnk", QbOrder, "ID_Order", "ID_Order", "ID_Order;ID_Code");
    QiOrder = query("QiOrder",
                    {"Select O.*", "From \"Order\" O, OrderLnk L",
                     "Where L.ID_Code=:ID_Object And O.ID_Order = L.ID_Order", "Order By O.ID_Order DESC"});
    QiOrder->setMasterSource(QbObject);
    QiOrder->setReadOnly(true);
    QiBookReg = query("QiBookReg", {"Select R.*", "From BookRec R, BookLnk L",
                                    "Where L.ID_Object=:ID_Object And R.ID_BookRec = L.ID_BookRec",
                                    "Order By R.ID_BookRec DESC"});
    QiBookReg->setMasterSource(QbObject);
    QiBookReg->setReadOnly(true);

    // The parcel's buildings with their owners and plan rows; a building
    // without either still shows.
    QiBuilding = query("QiBuilding",
                       {"Select B.ID_Building, B.ID_Object, B.ID_State, B.ID_IKN As IKN, B.Address, B.Floor,",
                        "  O.ID_Owner, O.NameUser, O.Part, O.DateFirst, O.DateLast, K.ID_Land,",
                        "  Coalesce(K.Name, B.Name) As Name, Coalesce(K.Area, B.Area) As Area",
                        "From Building B", "  Left Join Owner O On O.ID_Building = B.ID_Building",
                        "  Left Join BuildingLnk K On K.ID_Building = B.ID_Building",
                        "Where B.ID_Object=:ID_Object", "Order By B.Address, O.NameUser, K.Name"});
    QiBuilding->setMasterSource(QbObject);
    QiBuilding->setReadOnly(true);
    TbExport = table("TbExport", "Export");

    qbCardLand = query("qbCardLand", {"select C.ID_Object", "from RegCardLnk C, Object O",
                                      "where (C.ID_RegCard=:ID_RegCard) And (O.ID_Object=C.ID_Object) ",
                                      "group by C.ID_Object"});
    qbCardLand->setMasterSource(QbRegCard);
    // Its text is made for the day of printing, before each opening.
    qbCardUser = query("qbCardUser", {});
    qbCardDec = query("qbCardDec", {"select U.ID_OBJECT, U.ID_DECISION, L.ID_TYPEUSES",
                                    "from RegCardLnk C, UserRec U, UsesLnk L",
                                    "where (C.ID_RegCard=:ID_RegCard) And (U.ID_Object=C.ID_Object) And "
                                    "(L.ID_Uses=U.ID_Uses)",
                                    "group by U.ID_OBJECT, U.ID_DECISION, L.ID_TYPEUSES"});
    qbCardDec->setMasterSource(QbRegCard);
    // Rights, limits and leases in force on the day of printing (their text
    // is made before each opening) and the parcel's certificates.
    qbCardSrv = query("qbCardSrv", {});
    qbCardLim = query("qbCardLim", {});
    qbCardLease = query("qbCardLease", {});
    qbCardCert = query("qbCardCert", {"Select *", "From CertUser U, Certificat C",
                                      "Where U.ID_Object=:ID_Object And C.ID_Certificat = U.ID_Certificat"});
    qbCardCert->setMasterSource(QbObject);
    QbVector = query("QbVector", {"Select P.ID_POLYGON, P.Number, V.Litera, V.OpisMej, V.OpisDel, V.OpisAdr",
                                  "From Polygon L, Point P, Vector V",
                                  "where (L.ID_OBJECT=:ID_OBJECT) AND (P.ID_POLYGON = L.ID_POLYGON) AND "
                                  "(V.ID_POINT = P.ID_POINT)",
                                  "Order By P.ID_Polygon, P.SortNumber, V.Litera"});
    QbVector->setMasterSource(QbObject);
    QbVector->setReadOnly(true);
    AttachCardFields();

    Query = query("Query", {});
    QbObjUser =
        query("QbObjUser", {"Select O.ID_Object, U.ID_User, O.IKN, O.Address, U.NameUser, O.Area",
                            "From Object O, UserRec U", "Where U.ID_Object = O.ID_Object And U.ID_Type < 3",
                            "Order By O.IKN, O.Address, U.NameUser"});
    QbObjUser->setReadOnly(true);
    QbSql = query("QbSql", {});
    QbAny = query("QbAny", {});
    QuerySQL = query("QuerySQL", {});

    // What the main frame reads.
    m.link(LinkedDatasets::QbObject, QbObject, [this] { return ParcelSqlText(); });
    const std::pair<const QString*, Dataset*> links[] = {
        {&LinkedDatasets::TbUser, TbUser},         {&LinkedDatasets::QbOrder, QbOrder},
        {&LinkedDatasets::TbOrderLnk, TbOrderLnk}, {&LinkedDatasets::TbCertUser, TbCertUser},
        {&LinkedDatasets::QbTechDoc, QbTechDoc},   {&LinkedDatasets::TbTechDocLnk, TbTechDocLnk},
        {&LinkedDatasets::QbGosAkt, QbGosAkt},     {&LinkedDatasets::TbGosAktLnk, TbGosAktLnk},
        {&LinkedDatasets::QbLease, QbLease},       {&LinkedDatasets::TbLeasePoly, TbLeasePoly},
        {&LinkedDatasets::TbBookRec, TbBookRec},   {&LinkedDatasets::TbBookLnk, TbBookLnk},
        {&LinkedDatasets::QbRegCard, QbRegCard},   {&LinkedDatasets::TbRegCardLnk, TbRegCardLnk}};
    for (const auto& [name, ds] : links)
        m.link(*name, ds);
}
