/*
 * Turns one text of table definitions into an in-memory model of the database's tables, columns,
 * keys and indexes, and answers lookups by name against it. parseDefinitions() walks the text line
 * by line: an unindented line opens a table, the indented lines after it fill it, and
 * finishTable() checks the block and adds link indexes once it has ended. tables() runs this on
 * first use and fills the hash behind tableIndex(); table() and the functions built on it call
 * tables() first, so the hash is ready when read. A mistake in the text surfaces there as a
 * VlmError.
 */
#include "data/Schema.h"

#include "platform/VlmError.h"
#include "platform/sql/SqlTokens.h"

#include <QHash>
#include <QRegularExpression>

// The register's tables. A block starts with "<Table> <key kind> [<key
// columns>] [implied]"; key kinds: server (an identity column), program
// (assigned by the program or typed in), surrogate (an identity column of ours
// added at the end for a table without a key), none. Indented lines hold the
// columns in stored order ("name type [req] [ours];" -- "ours" marks a column
// the program adds for itself; types int, float, varchar(n),
// datetime, bit, text, image), the shared column sets @measures, @shape and
// @style, named indexes ("index NAME col,col") and the columns
// that link a child row to its parent ("link col,col"), which get an index
// unless the key or a named index already starts with them.
namespace {
// The order here is the order of Table::columns, apart from a surrogate key, which ends up last. A
// column item must fit on one line, since the lines are split one by one. A link names just the
// child's columns, so no check ties it to a parent table. Some names are SQL keywords (the table
// Order, the column Right of UserDoc) and need quoting in a statement. GosAkt.Blank_Num and
// RegCard.C_Number are varchar(20); RegisterNumberValue::kWidth repeats that 20, so they must
// change together.
const char* const kDefinitions = R"SCHEMA(
# Parcels and their parts
Object server ID_Object
    ID_Object int; IKN varchar(30) req; Name varchar(100); Address varchar(200) req; Area float;
    ID_Street int; Num_House varchar(20); Num_Grphouse varchar(20); Num_Flat varchar(20); Flag varchar(1);
    Ok varchar(1); Perimetr float; Coord_System int; Coord_Param varchar(50); Coord_Definition int;
    Coord_Height int; ID_State int; Area_Type int; Area_Agro float; Area_Ground float; Area_Garden float;
    Area_Field float; Area_Build float; XMin float; YMin float; XMax float; YMax float; XCenter float;
    YCenter float; ID_KSP int; Public_Area float; Public_Cut varchar(50); Area_BTI float; Difference float;
    Area_Round int; ID_Type int; Num_Planshet varchar(50); Num_Zaris varchar(50); Area_Show bit; Sx float;
    Sy float; Scale float; Rotate float; Color int; Note text; DateTax datetime; DateMarket datetime;
    CostTax float; CostMarket float; Area_Control float;
    index SE_Object_IKN IKN
    index SE_Object_Adr Address
    index SE_Object_Name Name
    index SE_Object_Ok Ok
Polygon server ID_Polygon
    ID_Polygon int; ID_Object int req; ID_Layer int req; ID_Type int; Number int; @measures;
    link ID_Object
Point server ID_Point
    ID_Point int; ID_Polygon int req; Name varchar(20); X float; Y float; Z float; OldLine float;
    LenLine float; CutIn float; DCut float; Flag varchar(1); Mark varchar(1); Movenx float; Moveny float;
    Movelx float; Movely float; SortNumber float req; Number float req; Litera varchar(5);
    ID_TypePoint int; Part int; Movedx float; Movedy float; Movecx float; Movecy float; LineDraw bit;
    index SE_Point_Sort ID_Polygon,SortNumber
    link ID_Polygon
Vector server ID_Vector
    ID_Vector int; ID_Point int req; Litera varchar(5); Vector int; Gradus float; Opismej varchar(150);
    OpisDel varchar(50); OpisAdr varchar(100);
    link ID_Point
Land server ID_Land
    ID_Land int; ID_Object int req; ID_TypeUses int; ID_TypeLand int; IKN varchar(50);
    Address varchar(250); Name varchar(150); Text varchar(50); ID_TypeLine int; ID_TypeFill int;
    ID_TypePlan int; ColorFill int; FontName varchar(50); Buffer float; Floors float; AreaFull float;
    AreaBuild float; AreaIn float; Width float; Height float; Long float; SizeBuilding float;
    DateBuilding datetime; DateRepair datetime; Wear float; BalansValue float; RatableValue float; M_Base int;
    M_Overlap int; E_RWDrain int; M_Walls int; M_Coating int; E_ColdWater int; E_HotWater int; E_HWDrain int;
    E_PWDrain int; E_Heating int; E_Power int; E_Gas int; Flag varchar(1); Area float; Perimetr float;
    Number int; Ox float; Oy float; Sx float; Sy float; XCenter float; YCenter float; @shape;
    link ID_Object
LandPoint server ID_Point
    ID_Point int; ID_Land int req; SortNumber float req; Number float req; Name varchar(20);
    X float; Y float; Z float; OldLine float; LenLine float; CutIn float; DCut float; Flag varchar(1);
    Mark varchar(1); LineDraw int; Movenx float; Moveny float; Movelx float; Movely float; Litera varchar(5);
    ID_TypePoint int; Part int;
    index SE_LandPoint_Sort ID_Land,SortNumber
    link ID_Land
Floor server ID_Floor
    ID_Floor int; ID_Polygon int; Floor varchar(10); ID_Type int; Area float; Note varchar(250);
    Flag varchar(1);
    link ID_Polygon
Ground server ID_Ground
    ID_Ground int; ID_Object int req; ID_TypeLand int; Name varchar(150); Cost float; Kof float;
    MoneyOneGrain float; Agro float; Road float; Area float; Perimetr float; ID_TypeArea bit; Number int;
    Ox float; Oy float; Sx float; Sy float; XCenter float; YCenter float; @shape;
    link ID_Object
GroundPoint server ID_Point
    ID_Point int; ID_Ground int req; SortNumber float req; Number float req; Name varchar(20);
    X float; Y float; Z float; OldLine float; LenLine float; CutIn float; DCut float; Flag varchar(1);
    Mark varchar(1); LineDraw int; Movenx float; Moveny float; Movelx float; Movely float; Litera varchar(5);
    ID_TypePoint int; Part int;
    index SE_GroundPoint_Sort ID_Ground,SortNumber
    link ID_Ground
Servitut server ID_Servitut
    ID_Servitut int; ID_Object int req; ID_TypeServ int; ID_TypeTermin int; DateFirst datetime;
    DateLast datetime; ID_TypeDec int; ID_Decision int; Reg_Date datetime; Reg_Number varchar(10);
    ID_TypeUser int; ID_Firm int; ID_People int; Cost float; Ox float; Oy float; Sx float; Sy float; Area float;
    Perimetr float; XCenter float; YCenter float; @style; @shape;
    link ID_Object
ServPoint server ID_ServPoint
    ID_ServPoint int; ID_Servitut int req; SortNumber float req; Number float req;
    Name varchar(20); X float; Y float; Z float; LenLine float; CutIn float; DCut float; Flag varchar(1);
    Movenx float; Moveny float; Movelx float; Movely float;
    index SE_ServPoint_Sort ID_Servitut,SortNumber
    link ID_Servitut
Limination server ID_Limination
    ID_Limination int; ID_Object int req; ID_TypeLim int; ID_TypeDec int; ID_Decision int;
    ID_TypeTermin int; DateFirst datetime; DateLast datetime; Reg_Date datetime; Reg_Number varchar(10);
    ID_TypeUser int; ID_Firm int; ID_People int; Ox float; Oy float; Sx float; Sy float; Area float;
    Perimetr float; XCenter float; YCenter float; @style; @shape;
    link ID_Object
LimPoint server ID_LimPoint
    ID_LimPoint int; ID_Limination int req; SortNumber float req; Number float req;
    Name varchar(20); X float; Y float; Z float; LenLine float; CutIn float; DCut float; Flag varchar(1);
    Movenx float; Moveny float; Movelx float; Movely float;
    index SE_LimPoint_Sort ID_Limination,SortNumber
    link ID_Limination
Mortgage server ID_Mortgage
    ID_Mortgage int; ID_Object int req; ID_Bank int; DateFirst datetime; DateLast datetime;
    Reg_Date datetime; Reg_Number varchar(10); Cost float; Sx float; Sy float; Area float; Perimetr float;
    XMin float; YMin float; XMax float; YMax float; XCenter float; YCenter float; @style;
    link ID_Object
Other server ID_Other
    ID_Other int; ID_Object int req; ID_TypeUser bit; ID_Firm int; ID_People int; ID_Type int;
    ID_TypePoint int; X float; Y float; Z float; @measures; @style; Scale int; Rotate float;
    link ID_Object
OtherPoint server ID_OtherPoint
    ID_OtherPoint int; ID_Other int req; SortNumber float req; Number float req;
    Name varchar(20); X float; Y float; Z float; LenLine float; CutIn float; DCut float; Flag varchar(1);
    Movenx float; Moveny float; Movelx float; Movely float;
    index SE_OtherPoint_Sort ID_Other,SortNumber
    link ID_Other
Note server ID_Note
    ID_Note int; ID_Object int req; ID_Layer int; ID_Type int; SortNumber float; Note varchar(50);
    FontName varchar(50); FontSize int; X float; Y float; Rotate int; Scale int; TextSymbol varchar(1);
    TextStyle int; TextColor int; PenColor int; PenWidth int; PenStyle int; BrushColor int; BrushStyle int;
    Area float; Perimetr float; ShowPoints bit; ShowNames bit; MoveX float; MoveY float; TextBgColor int;
    PointStyle int; ArrowFirst int; ArrowLast int; ShowLength bit; MoveLenX float; MoveLenY float;
    MoveLenD float; MoveLine float; TextPos int; Visible bit; XMin float; YMin float; XMax float; YMax float;
    XCenter float; YCenter float; Width int; Height int;
    link ID_Object
NotePoint server ID_NotePoint
    ID_NotePoint int; ID_Note int req; SortNumber float req; Number float req; Name varchar(20);
    X float; Y float; Z float; H float; LenLine float; CutIn float; DCut float; Flag varchar(1); Movenx float;
    Moveny float; Movelx float; Movely float; Xpt int; Ypt int; Xer float; Yer float;
    index SE_NotePoint_Sort ID_Note,SortNumber
    link ID_Note
Road server ID_Road
    ID_Road int; ID_Object int req; X1 float; Y1 float; X2 float; Y2 float; Height float; Area float;
    link ID_Object
ObjShp program ID_Object
    ID_Object int req; Polygon image; VlmType int; ObjType int; ObjXmin float; ObjYmin float;
    ObjXmax float; ObjYmax float; ObjParts int; ObjPoints int;
    index SE_ObjShp_Extent ObjXmin,ObjXmax,ObjYmin,ObjYmax
    link ID_Object
ObjectLnk program ID_Primary,ID_Object
    ID_Primary int req; ID_Object int req; IKN varchar(30) req;
    link ID_Primary
LandCost server ID_LandCost
    ID_LandCost int; ID_Object int; ID_Type int; Date datetime; Sum float; ID_Firm int; ID_People int;
    link ID_Object

# Holders, parties, decisions and certificates
UserRec server ID_User
    ID_User int; ID_Object int req; ID_Type int req; ID_Firm int; ID_People int; ID_Decision int;
    Part varchar(10); DateFirst datetime req; DateLast datetime; ID_TypePerson int; ID_TypeLim int;
    ID_TypeServ int; ID_Uses int; Cost float; ID_TypePay int; Termin varchar(20); ID_TypePrivate int;
    ID_TypeOwner int; NameUser varchar(200);
    link ID_Object
    index SE_UserRec_People ID_People
    index SE_UserRec_Firm ID_Firm
    index SE_UserRec_Decision ID_Decision
    index SE_UserRec_Object_Decision ID_Object,ID_Decision
    index SE_UserRec_Uses ID_Uses
UserLnk program ID_Primary,ID_User
    ID_Primary int req; ID_User int req; NameUser varchar(200);
    link ID_Primary
UserDoc server ID_UserDoc
    ID_UserDoc int; ID_User int req; Name varchar(250); DocDate datetime; DocNumber varchar(20);
    RegDate datetime; RegNumber varchar(20); Note varchar(250); Part varchar(10); DateFirst datetime req;
    DateLast datetime; Right varchar(255); AttachDoc varchar(250);
    link ID_User
Privilege server ID_Privilege
    ID_Privilege int; ID_User int; ID_TypeDec int; Reg_Date datetime; Reg_Number varchar(50); ID_TypePriv int;
    ID_Decision int; Part varchar(10); Date_First datetime; Date_Last datetime; Flag varchar(1);
    link ID_User
People server ID_People
    ID_People int; Family varchar(200) req; Family2 varchar(200); Family3 varchar(200); ID_Country int;
    ID_Street int; Num_House varchar(20); Num_GrpHouse varchar(20); Num_Flat varchar(20); Address varchar(200);
    Phone varchar(50); Citizenship int; Pas_Serial varchar(5); Pas_Number varchar(20); Pas_Date datetime;
    Pas_Take varchar(200); DateBirthes datetime; ID_Kuatu varchar(10); ID_TypeDoc int; Taxcode varchar(12);
    Numdriver varchar(20);
    index SE_People_Name Family
    index SE_People_ID Taxcode
Firm server ID_Firm
    ID_Firm int; Name_Who varchar(200) req; Name_Small varchar(100); Name_Whom varchar(200);
    Name_Towhom varchar(200); ID_Number int; ID_Code varchar(20); ID_Region int; ID_Certificate int;
    ID_Taxpdv int; PDV int; ID_Ukud varchar(10); ID_Kuatu varchar(10); Address varchar(200); Phone varchar(100);
    Agreement varchar(100); Citizenship int; ID_TypeFirm int; ID_TypeDoc int; ID_Street int;
    Num_House varchar(20); Num_GrpHouse varchar(20); Num_Flat varchar(20); Date_Reg datetime;
    Num_Doc varchar(20);
    index SE_Firm_Name Name_Who
    index SE_Firm_ID ID_Code
Working server ID_Working
    ID_Working int; ID_Firm int req; ID_People int req; ID_TypeWorking int req; DateIn datetime;
    DateOut datetime;
    link ID_Firm
Bank program ID_Bank
    ID_Bank int; Name varchar(200); Created datetime; Edited datetime;
BankScore server ID_BankScore
    ID_BankScore int; ID_Firm int req; ID_Bank int req; ID_Val int; CountNumber varchar(20) req;
    Created datetime; Edited datetime;
    link ID_Firm
Decision server ID_Decision
    ID_Decision int; ID_Kuatu varchar(10) req; Name varchar(255) req; Dec_Date datetime;
    Dec_Num varchar(10); Blank_Num varchar(20); ID_Typeorgan int; ID_Firm int; ID_People int; Area float;
    Cost float;
    index SE_Decision_Date Dec_Date
    index SE_Decision_Name Name
    index SE_Decision_Num Dec_Num
Certificat server ID_Certificat
    ID_Certificat int; Cert_Num varchar(50) req; Cert_Date datetime; ID_Ksp int; Area float; Cost float;
    Flag varchar(1); FlagPrn varchar(1);
    index SE_Certificat_Num Cert_Num
CertUser server ID_CertUser
    ID_CertUser int; ID_Certificat int req; ID_Object int; ID_People int; ID_Decision int;
    Part varchar(10); Cost float; DateFirst datetime; DateLast datetime; NameUser varchar(100);
    NameDec varchar(100); ID_Type int;
    link ID_Certificat
CertLnk program ID_Primary,ID_CertUser
    ID_Primary int req; ID_CertUser int req; NameUser varchar(100);
    link ID_Primary

# Geodetic projects
Geodetic server ID_Geodetic
    ID_Geodetic int; Name varchar(250) req; Algoritm int; Lens int; Degree int; SError float; MError float;
    HV bit; K1 bit; K2 bit; K3 bit; Date datetime; Round int; Flag varchar(1); ColInitPt int; ColNodalPt int;
    ColCourse int; DifAngular float; NormDifAngular float; DifX float; DifY float; LenCourse float;
    LenDif float; DifRelative float; ColPoints int; Type int; Scale int; LenHeight float;
Geomove server ID_Geomove
    ID_Geomove int; ID_Geodetic int; Number int; Name varchar(250); H float; DifAngular float;
    NormDifAngular float; DifX float; DifY float; LenCourse float; LenDif float; DifRelative float;
    ColPoints int; Type int;
    link ID_Geodetic
Geoproject server ID_Geoproject
    ID_Geoproject int; ID_Geodetic int; SortNumber float; NPoint varchar(50); NSubPoint varchar(50); X float;
    Y float; Z float; hp float; hh float; Dcut float; Dcutg int; Dcutm int; Dcutc float; L float; Lcut float;
    Lcutg int; Lcutm int; Lcutc float; V float; Vcut float; Vcutg int; Vcutm int; Vcutc float; Flag varchar(1);
    Move int; EdL float; EdLcut float; EdX float; EdY float; mnX float; mnY float; mlX float; mlY float;
    mcX float; mcY float;
    index SE_Geoproject_Move ID_Geodetic,Move,SortNumber
    link ID_Geodetic
Geopoint server ID_Geopoint
    ID_Geopoint int; ID_Geoproject int; SortNumber float; NChildPoint varchar(50); X float; Y float; Z float;
    hp float; hh float; L float; Lcut float; Lcutg int; Lcutm int; Lcutc float; V float; Vcut float; Vcutg int;
    Vcutm int; Vcutc float; Flag varchar(1); Move int; NSubPoint varchar(50); MoveX float; MoveY float;
    index SE_Geopoint_Move ID_Geoproject,Move,SortNumber
    link ID_Geoproject
Geostation server ID_Geostation
    ID_Geostation int; ID_Geodetic int; SortNumber float; NPoint varchar(50); NSubPoint varchar(50); X float;
    Y float; Z float; Dcut float; Dcutg int; Dcutm int; Dcutc float; L float; V float; Flag varchar(1);
    MoveX float; MoveY float;
    link ID_Geodetic
Geoheight server ID_Geoheight
    ID_Geoheight int; ID_Geoproject int; Move int; SortNumber float; NPoint varchar(50); Exces float;
    Support int; Correction float; Z float; Flag varchar(1); CorExces float;
    index SE_Geoheight_Move ID_Geoproject,Move,SortNumber
    link ID_Geoproject

# Territory, farms and land use
Area program ID_Area
    ID_Area int; Name varchar(100); NameSmall varchar(5); Length float; Time datetime; Rda_Firm int;
    Rda_People int; Lnd_Firm int; Lnd_People int;
Region program ID_Area,ID_Region
    ID_Area int req; ID_Region int req; Name varchar(100); Length float; Time datetime; Rda_Firm int;
    Rda_People int; Lnd_Firm int; Lnd_People int; Cad_Firm int; Cad_People int; Med_Firm int; Med_People int;
    Nat_Firm int; Nat_People int; Cul_Firm int; Cul_People int; Fin_Firm int; Fin_People int;
    link ID_Area
    index SE_Region_Name Name
Advice program ID_Code
    ID_Code int req; ID_Area int req; ID_Region int req; ID_Advice int req;
    Name varchar(100); ID_TypePlace varchar(1); Length float; Time datetime; Rda_Firm int; Rda_People int;
    link ID_Area,ID_Region
Place program ID_Code
    ID_Code int req; ID_Area int req; ID_Region int req; ID_Advice int; ID_Place int req;
    Name varchar(100); ID_TypePlace varchar(1); Length float; Time datetime; Rda_Firm int; Rda_People int;
    link ID_Advice
    index SE_Place_Name Name
Street server ID_Street
    ID_Street int; ID_Kuatu varchar(10); ID_TypeStreet int; NameStreet varchar(100); NameWhom varchar(100);
    ID_Index varchar(20); Note varchar(100);
Country program ID_Country
    ID_Country int; Name varchar(100); Flag int;
Ksp program ID_Ksp
    ID_Ksp int req; ID_Advice int req; ID_Firm int req; Name varchar(200); Cost float;
    LandNum float; Area float; AreaOut float; People int; PeopleOut int; RezFond float; AreaZapas float;
    AreaRezerv float; AreaRil float; CostRil float; AgroRil float; AreaPas float; CostPas float; AgroPas float;
    AreaSad float; CostSad float; AgroSad float; AreaSin float; CostSin float; AgroSin float; Pay float;
    Agro float; AbsInCome float; TimeCap float; CostGrain float; AreaPay float; CostPay float;
    link ID_Advice
Category program ID_KSP,ID_TypeLand
    ID_KSP int req; ID_TypeLand int req; Pay float; Cost float; Agro float; Area float; Sum float;
    Road float; People float; CostIndex float; RezFond float; PeopleComplite float; AreaComplite float;
    DifIncome float; Bdd float; Drc float; Drk float;
Uses server ID_Uses
    ID_Uses int; Name varchar(250);
UsesLnk program ID_Uses,ID_TypeUses
    ID_Uses int; ID_TypeUses int;
    link ID_Uses
    index SE_UsesLnk_Type ID_TypeUses

# The merge-base field list
Export program Name
    Name varchar(10) req; DataBase varchar(20); FieldName varchar(20); Note varchar(250); Size int;
    Flag varchar(1);
    index SE_Export DataBase,FieldName

# Directories
TypeAkt server ID_TypeAkt
    ID_TypeAkt int; ID_TypeLegal int; ID_TypeRight int; IS_MULTIPLE bit; IS_DEVIDE bit; ID_TypeUser int;
    IS_FIRM bit; IS_FOREIGN bit;
TypeBlank program ID_TypeBlank
    ID_TypeBlank int; Name varchar(200);
TypeCost program ID_TypeCost
    ID_TypeCost int; NameSmall varchar(1); Name varchar(50);
TypeDec program ID_TypeDec
    ID_TypeDec int; Name varchar(200); NameSmall1 varchar(5); NameSmall2 varchar(5); ID_TypeOrg int; Type bit;
TypeDoc program ID_TypeDoc
    ID_TypeDoc int; Name varchar(200); NameSmall1 varchar(5); NameSmall2 varchar(5); Serial bit; Number bit;
    Given bit;
TypeEng program ID_TypeEng
    ID_TypeEng int; Name varchar(100);
TypeFirm program ID_TypeFirm
    ID_TypeFirm int; Name varchar(200);
TypeLand program ID_TypeLand
    ID_TypeLand int; Groupe varchar(10); Number varchar(10); Name varchar(255); ID_Type int;
    index SE_TypeLandGroupe Groupe,Number
TypeLegal program ID_TypeLegal
    ID_TypeLegal int; Groupe varchar(10); Number varchar(10); Name varchar(255);
TypeLimit program ID_TypeLimit
    ID_TypeLimit int; Groupe varchar(10); Number varchar(10); Name varchar(255);
    index SE_TypeLimit Groupe,Number
TypeLitera program Litera
    Litera varchar(5);
TypeMat program ID_TypeMat
    ID_TypeMat int; Name varchar(100);
TypeOrg program ID_TypeOrg
    ID_TypeOrg int; Name varchar(100); Type bit;
TypeOwner program ID_TypeOwner
    ID_TypeOwner int; Number varchar(5); Name varchar(200); ID_TypeUser bit; ID_TypeRight int;
    index SE_TypeOwner Number
TypePerson program ID_TypePerson
    ID_TypePerson int; Groupe varchar(10); Number varchar(10); Name varchar(255);
TypePlace program ID_TypePlace
    ID_TypePlace int; NameSmall varchar(1); Name varchar(50);
TypePoint program ID_TypePoint
    ID_TypePoint int; Name varchar(50); Note varchar(200); PenColor int; PenWidth int; PenStyle int;
    BrushColor int; BrushStyle int; TextSymbol varchar(1); TextColor int; TextStyle int; TextFont varchar(50);
    TextSize int; Rotate int; Scale int; Visable bit; Buffer float; MoveX float; MoveY float;
TypeReg program ID_TypeReg
    ID_TypeReg int; Name varchar(200);
TypeRight program ID_TypeRight
    ID_TypeRight int; Name varchar(100);
TypeRole server ID_TypeRole
    ID_TypeRole int; Name varchar(100); Note varchar(250);
TypeRoom program ID_TypeRoom
    ID_TypeRoom int; Name varchar(100);
TypeServ program ID_TypeServ
    ID_TypeServ int; Name varchar(200);
TypeState program ID_TypeState
    ID_TypeState int; Name varchar(100);
TypeStatus program ID_TypeStatus
    ID_TypeStatus int; Name varchar(100); RegCardSum float; TechDocSum float; GosAktSum float;
TypeStreet program ID_TypeStreet
    ID_TypeStreet int; Name varchar(50); NameSmall varchar(20);
TypeTake program ID_TypeTake
    ID_TypeTake int; NameSmall varchar(5); Name varchar(255);
    index SE_TypeTake NameSmall
TypeTech program ID_TypeTech
    ID_TypeTech int; Name varchar(200); NameSmall varchar(5);
    index SE_TypeTech Name
TypeUser server ID_TypeUser
    ID_TypeUser int; Name varchar(100);
TypeUses server ID_TypeUses
    ID_TypeUses int; Groupe varchar(10); Number varchar(10); Name varchar(255);
    index SE_TypeUses Groupe,Number
TypeVisit program ID_TypeVisit
    ID_TypeVisit int; Name varchar(200);
TypeWork program ID_TypeWork
    ID_TypeWork int; Name varchar(200);
TypeWorking program ID_TypeWorking
    ID_TypeWorking int; Name varchar(200);

# Administration
Access server ID_Access
    ID_Access int; ID_Status int; ID_Role int; Login varchar(20); Password varchar(20); Name varchar(200);
    DateCreate datetime; DateEdit datetime; PasswordHash varchar(160) ours;
Role server ID_Role
    ID_Role int; Name varchar(100); Note varchar(250);
RoleLnk program ID_Role,ID_TypeRole
    ID_Role int req; ID_TypeRole int req;
    link ID_Role

# Logs
EventUser server ID_EventUser
    ID_EventUser int; ID_Access int; OS varchar(100); Computer varchar(20); Screen varchar(20);
    Login varchar(20); Name varchar(100); DateIn datetime; DateOut datetime;
EventEdit surrogate ID_EventEdit
    ID_EventUser int req; ID_TypeEvent int; ID_Code int; DateEdit datetime req; TableName varchar(20);
    Note varchar(200);
    link ID_EventUser

# Title documents, leases and work orders
GosAkt server ID_Gosakt
    ID_Gosakt int; Barcode varchar(20); ID_TypeStatus int; Blank_Num varchar(20); G_Date datetime;
    G_Note varchar(250); ID_Kuatu varchar(30); Date_Reg datetime; Date_Take datetime; Reg_Number varchar(20);
    Reg_SubNum varchar(20); Dec_Firm int; Dec_People int; Lnd_Firm int; Lnd_People int; ID_Score int;
    ID_Cash int; ID_Count int; ID_TypeLegal int; ID_TypeOwner int; ID_TypePers int; ID_TechDoc int;
    index SE_GosAkt_Barcode Barcode
    index SE_GosAkt_Blank Blank_Num
    index SE_GosAkt_Kuatu ID_Kuatu
    index SE_GosAkt_Status ID_TypeStatus
    index SE_GosAkt_Date G_Date,ID_TypeStatus
    index SE_GosAkt_Legal ID_TypeLegal,Blank_Num
GosaktLnk program ID_Gosakt,ID_User
    ID_Gosakt int req; ID_Object int; ID_User int req; Address varchar(200); NameUser varchar(200);
    link ID_Gosakt
    index SE_GosaktLnk_Object ID_Object
RegCard server ID_RegCard
    ID_RegCard int; Barcode varchar(20); ID_TypeStatus int; ID_Replication int; C_Number varchar(20);
    C_Date datetime; C_Note varchar(250); IKN varchar(30); ID_TypePay int; ID_TypeReg int; Reg_Date datetime;
    Reg_Number varchar(20); Landbook bit; ID_Firm int; ID_Doc int; ID_Score int; ID_Cash int; ID_Count int;
    ID_TypeLegal int; ID_TypeRight int; ID_TypeUser int; ID_People int; Date_Fill datetime; Date_Edit datetime;
    Date_Input datetime; Card_Note varchar(250); Card_Edit varchar(250); ID_Gosakt int; ID_Performer int;
    Flag varchar(1); ID_Lease int;
    index SE_RegCard_Barcode Barcode
    index SE_RegCard_Number C_Number
    index SE_RegCard_IKN IKN
    index SE_RegCard_Status ID_TypeStatus
    index SE_RegCard_Replication ID_Replication
    index SE_RegCard_Performer ID_Performer,C_Number
    index SE_RegCard_Flag Flag
RegCardLnk program ID_RegCard,ID_User
    ID_RegCard int req; ID_User int req; ID_Object int; Address varchar(200); NameUser varchar(200);
    index SE_RegCardLnk_Object ID_Object
    link ID_RegCard
RepCard server ID_RepCard
    ID_RepCard int; Rep_Number int; Rep_Sum float; Rep_Date datetime; Rep_Name varchar(100); Rep_Take float;
RegCardStat surrogate ID_RegCardStat
    IKN varchar(5); ID_Type int; S_Name varchar(100); S0 int; S1 int; S2 int; S3 int; S4 int; S5 int;
    Count03 float; Count04 float; Count05 float; Count06 float; Count07 float; Count08 float; Count09 float;
    Count10 float; Count11 float; Count12 float; Count13 float; Count14 float; First03 float; First04 float;
    First05 float; First06 float; First07 float; First08 float; First09 float; First10 float; First11 float;
    First12 float; First13 float; First14 float;
Cards server ID_Cards implied
    ID_Cards int; ID_RepCard int; ID_Status int; IKN varchar(30); ID_Performer int;
BookReg server ID_Bookreg
    ID_Bookreg int; Barcode varchar(20); ID_Kuatu varchar(10); Number varchar(10); ID_Type int;
    DateOpen datetime; DateClose datetime; DateFirst datetime; NumFirst varchar(10); DateLast datetime;
    NumLast varchar(10); Count int; DateState datetime; ID_State int; ID_Firm int; CountPai int;
    DateScan datetime; DateInput datetime; DateCorrect datetime; ID_People int; DateCreate datetime;
    DateEdit datetime;
    index SE_BookReg_Barcode Barcode
    index SE_BookReg_Sort ID_Type,Number
BookRec server ID_BookRec
    ID_BookRec int; ID_BookReg int req; Number varchar(10); ID_Kuatu varchar(30); ID_GosAkt int;
    ID_Lease int; Address varchar(200); User_Name varchar(200); User_Code varchar(20);
    User_Address varchar(200); User_Type int; Area float; TypeUses varchar(200); Dec_Firm varchar(200);
    Dec_Date datetime; Doc_Number varchar(20); Blank_Num varchar(20); Reg_Date datetime; Reg_Number varchar(20);
    Reg_Firm varchar(200); Reg_Name varchar(100); Take_Date datetime; Ot_Name varchar(200); Ot_Code varchar(20);
    Ot_Address varchar(200); Mortgage varchar(200); Dog_Termin varchar(50); Ore_Number varchar(20);
    Ore_Date datetime; Sub_User varchar(200); Sub_Code varchar(20); Sub_Address varchar(200); Sub_Area float;
    Sub_Termin varchar(50); Sub_Firm varchar(200); Sub_Name varchar(100); User_AdrFull varchar(200);
    AdrFull varchar(200); DateCreate datetime; DateEdit datetime; Tech_Num varchar(20);
    link ID_BookReg
    index SE_BookRec_Kuatu ID_Kuatu
BookLnk program ID_BookRec,ID_Object
    ID_BookRec int req; ID_Object int req; Address varchar(200); IKN varchar(50);
    link ID_BookRec
BookStat surrogate ID_BookStat
    IKN varchar(5); S_Name varchar(100); S01 int; S02 int; S03 int; S04 int; S05 int; S06 int; S07 int; S08 int;
    S09 int; S10 int; S11 int; S12 int; S13 int; S14 int; S15 int; P01 int; P02 int; P03 int; P04 int; P05 int;
    P06 int; P07 int; P08 int; P09 int; P10 int; P11 int; P12 int; P13 int; P14 int; P15 int; RealRec int;
    RealBook int; CountRec int; CountBook int;
BookSum surrogate ID_BookSum implied
    S01 int; S02 int; S03 int; S04 int; S05 int; S06 int; S07 int; S08 int; S09 int; S10 int; S11 int; S12 int;
    S13 int; S14 int; S15 int; P01 int; P02 int; P03 int; P04 int; P05 int; P06 int; P07 int; P08 int; P09 int;
    P10 int; P11 int; P12 int; P13 int; P14 int; P15 int;
TechDoc server ID_TechDoc
    ID_TechDoc int; Barcode varchar(20); ID_TypeDoc int; Name varchar(250); Note varchar(100);
    Doc_Date datetime; Doc_Number varchar(20); Reg_Date datetime; Reg_Number varchar(20); ID_Firm int;
    ID_People int; ID_TypeStatus int; ID_Kuatu varchar(30); Pay_Date datetime; Pay_Number varchar(20);
    Pay_Sum float; Pay_Note varchar(200); Exp_Date datetime; Exp_Number varchar(20); Exp_Note varchar(200);
    index SE_TechDoc_Barcode Barcode
    index SE_TechDoc_Date Doc_Date
    index SE_TechDoc_Number Doc_Number
    index SE_TechDoc_NumberKuatu Doc_Number,ID_Kuatu
    index SE_TechDoc_Name Name
    index SE_TechDoc_Kuatu ID_Kuatu
TechDocLnk program ID_TechDoc,ID_User
    ID_TechDoc int req; ID_User int req; ID_Object int; Address varchar(200); NameUser varchar(200);
    index SE_TechDocLnk_Object ID_Object,ID_User
    index SE_TechDocLnk_Name NameUser
    link ID_TechDoc
Lease server ID_Lease
    ID_Lease int; Barcode varchar(20); ID_TypeLease int; ID_LessorType int; ID_LessorFirm int;
    ID_LessorPeople int; ID_LessorBank int; LessorName varchar(200); ID_LeaserType int; ID_LeaserFirm int;
    ID_LeaserPeople int; ID_LeaserBank int; LeaserName varchar(200); ID_Decision int; Reg_Number varchar(20);
    Reg_Date datetime; DateFirst datetime; DateLast datetime; Part varchar(10); Cost float;
    OtherIxp varchar(100); Properties varchar(100); SumTax float; ListHouse varchar(150); TipeUse varchar(100);
    KindUse varchar(100); SizePay float; TermPay varchar(30); FlagReturn1 bit; FlagReturn2 bit;
    Restrictions varchar(150); Obligations1 varchar(150); Obligations2 varchar(150); HasRight1 varchar(180);
    HasRight2 varchar(180); Obliged1 varchar(180); Obliged2 varchar(180); HavingDug varchar(100);
    Punishment varchar(100); PunishmentSum float; Dispute varchar(80); ID_RegNotary int; ID_RegFirm int;
    ID_TypePay int; Termin varchar(20); Represent varchar(200); Sx float; Sy float; ID_TypeArea int; Area float;
    Perimetr float; XMin float; YMin float; XMax float; YMax float; XCenter float; YCenter float; Visible bit;
    ID_RegNPeople int; ID_RegFPeople int; ID_Kuatu varchar(30); KindRentPay varchar(100);
    index SE_Lease_Barcode Barcode
    index SE_Lease_Kuatu ID_Kuatu
    index SE_Lease_Date DateFirst
    index SE_Lease_Number Reg_Number
    index SE_Lease_Leaser LeaserName
    index SE_Lease_Lessor LessorName
LeasePoly server ID_LeasePoly
    ID_LeasePoly int; ID_Lease int req; ID_Type int; ID_Object int req; Number int; @measures;
    Address varchar(200);
    index SE_LeasePoly_Object ID_Object
    link ID_Lease
LeasePoint server ID_LeasePoint
    ID_LeasePoint int; ID_LeasePoly int req; SortNumber float req; Number float req;
    Name varchar(20); X float; Y float; Z float; LenLine float; CutIn float; DCut float; Movenx float;
    Moveny float; Movelx float; Movely float; Flag varchar(1); Mark varchar(1); Litera varchar(5);
    index SE_LeasePoint_Sort ID_LeasePoly,SortNumber
    link ID_LeasePoly
LeaseVector server ID_LeaseVector
    ID_LeaseVector int; ID_LeasePoint int req; Litera varchar(5); Vector int; Gradus int;
    OpisMej varchar(150); OpisAdr varchar(100); OpisDel varchar(50);
    link ID_LeasePoint
Order server ID_Order
    ID_Order int; Barcode varchar(20); DateTake datetime; Number int; DateComplite datetime; Reg_Firm int;
    Reg_People int; ID_TypePerson int; ID_Firm int; ID_People int; ID_TypeWork int; ID_TypeState int; Color int;
    NOTE varchar(250); Customer varchar(250); ID_IKN varchar(50); Address varchar(250); Termin int;
    Pay_Date datetime; Pay_Sum float; Pay_Note varchar(200);
    index SE_Order_Barcode Barcode
    index SE_Order_IKN ID_IKN
    index SE_Order_Date DateTake
    index SE_Order_Number Number
    index SE_Order_Customer Customer,Number
    index SE_Order_Complite DateComplite
    index SE_Order_State ID_TypeState,Number
    index SE_Order_Work ID_TypeWork,Number
OrderLnk program ID_Order,ID_Code
    ID_Order int; ID_Code int; Name varchar(200);
    link ID_Order
OrderDoc server ID_OrderDoc
    ID_OrderDoc int; ID_Order int; DateTake datetime; NOTE varchar(250); AttachDoc varchar(250);
    ID_TypeBlank int;
    link ID_Order
Visit server ID_Visit
    ID_Visit int; ID_Order int; DateInput datetime; ID_TypeVisit int; Reg_Firm int; Reg_People int; ID_Firm int;
    ID_People int; Note varchar(250);
    link ID_Order

# Buildings
Building server ID_Building
    ID_Building int; ID_Object int; ID_State int; ID_Type int; Name varchar(100); Address varchar(200);
    Area float; ID_IKN varchar(50); ID_Street int; Num_House varchar(20); Num_Grphouse varchar(20);
    Num_Flat varchar(20); Color int; DateTax datetime; DateMarket datetime; CostTax float; CostMarket float;
    Ok varchar(1); Note text; Floor int; Barcode varchar(20);
    index SE_Building_Barcode Barcode
    index SE_Building_Object ID_Object
    index SE_Building_IKN ID_IKN
    index SE_Building_Address Address
    index SE_Building_Name Name
    index SE_Building_Area Area
    index SE_Building_Ok Ok
BuildingLnk program ID_Building,ID_Land
    ID_Building int; ID_Land int; Name varchar(200); IKN varchar(50); Area float;
    link ID_Building
BuildingSrv server ID_BuildingSrv
    ID_BuildingSrv int; ID_Building int; ID_TypeServ int; ID_TypeTermin int; DateFirst datetime;
    DateLast datetime; ID_TypeDec int; ID_Decision int; Reg_Date datetime; Reg_Number varchar(10);
    ID_TypeUser int; ID_Firm int; ID_People int; Cost float; Area float; Note varchar(200);
    index SE_BuildingSrv ID_Building,DateFirst
    link ID_Building
Owner server ID_Owner
    ID_Owner int; ID_Building int; ID_Type int; ID_Firm int; ID_People int; ID_Decision int; Part varchar(10);
    DateFirst datetime; DateLast datetime; ID_TypePerson int; ID_TypeLim int; ID_TypeServ int; ID_Uses int;
    Cost float; ID_TypePay int; Termin varchar(20); ID_TypePrivate int; ID_TypeOwner int; NameUser varchar(200);
    index SE_Owner ID_Building,DateFirst
    link ID_Building
OwnerDoc server ID_OwnerDoc
    ID_OwnerDoc int; ID_Owner int; DateTake datetime; ID_TypeBlank int; NOTE varchar(250);
    AttachDoc varchar(250);
    index SE_OwnerDoc ID_Owner,DateTake
    link ID_Owner
OwnerLnk program ID_Owner,ID_Code
    ID_Owner int; ID_Code int; Name varchar(200);
    link ID_Owner
Pledge server ID_Pledge
    ID_Pledge int; ID_Building int; ID_Bank int; DateFirst datetime; DateLast datetime; Reg_Date datetime;
    Reg_Number varchar(10); Cost float; Area float; Note varchar(200);
    index SE_Pledge ID_Building,DateFirst
    link ID_Building
Restriction server ID_Restriction
    ID_Restriction int; ID_Building int; ID_TypeLim int; ID_TypeDec int; ID_Decision int; ID_TypeTermin int;
    DateFirst datetime; DateLast datetime; Reg_Date datetime; Reg_Number varchar(10); ID_TypeUser int;
    ID_Firm int; ID_People int; Area float; Note varchar(200);
    index SE_Restriction ID_Building,DateFirst
    link ID_Building
)SCHEMA";

// Taken by Polygon, Other and LeasePoly. A table that writes some of these columns itself, as
// Mortgage does with Sx to YCenter, cannot take the set as well: the parser does not look for
// duplicates, and Table::column() would find just the first of two equal names.
const char* const kMeasures =
    "Ox float; Oy float; Sx float; Sy float; Area float; Perimetr float; XMin float; "
    "YMin float; XMax float; YMax float; XCenter float; YCenter float;";
// Taken by Land, Ground, Servitut and Limination, so a column added here appears in four tables at
// once. ObjShp spells out a similar list of its own, with VlmType after Polygon, and does not
// follow a change made here.
const char* const kShape = "Polygon image; ObjType int; ObjXMin float; ObjYMin float; ObjXMax float; "
                           "ObjYMax float; ObjParts int; ObjPoints int;";
// Taken by Servitut, Limination, Mortgage and Other. The closing semicolon is needed because the
// marker's own semicolon is replaced along with it: Servitut has "@style; @shape;" on one line,
// and without it "Note varchar(200) Polygon image" would reach parseColumn() as one item and be
// rejected.
const char* const kStyle =
    "Visible bit; BrushColor int; BrushStyle int; PenColor int; PenSize int; PenStyle int; "
    "Note varchar(200);";

// Works on its own copy of the line, before the line is split at semicolons, so the columns of a
// set land exactly where its marker stands. The marker has to be in lower case and end with its
// semicolon; otherwise it stays in the line and parseColumn() rejects it, since "@" cannot begin a
// column name.
QString expandSets(QString line) {
    line.replace(QLatin1String("@measures;"), QLatin1String(kMeasures));
    line.replace(QLatin1String("@shape;"), QLatin1String(kShape));
    line.replace(QLatin1String("@style;"), QLatin1String(kStyle));
    return line;
}

[[noreturn]] void fail(int lineNo, const QString& why) {
    // The number is put in before the reason, so a "%1" that the reason quotes from the
    // definitions is not taken for a placeholder.
    throw VlmError(QStringLiteral("Описание таблиц, строка %1: %2").arg(lineNo).arg(why));
}

// Reads one item between semicolons. "PasswordHash varchar(160) ours" gives the name PasswordHash,
// the type VarChar, the width 160, required false and added true; "ID_Object int req" gives width
// 0, required true and added false.
Schema::Column parseColumn(const QString& item, int lineNo) {
    // The groups are the name, the type, the varchar width, "req" and "ours"; they are read below
    // by number, so a new group must not shift them. The anchors refuse extra words and also "ours
    // req" in the wrong order, and type names match in lower case only. The pattern is static so
    // that it is built once and not again for the next column.
    static const QRegularExpression re(QStringLiteral(
        "^(\\w+)\\s+(int|float|varchar\\((\\d+)\\)|datetime|bit|text|image)(\\s+req)?(\\s+ours)?$"));
    // Items after the first on a line begin with the space that followed the semicolon, which the
    // "^" of the pattern would not accept.
    const auto m = re.match(item.trimmed());
    if (!m.hasMatch())
        fail(lineNo, QStringLiteral("не разобран столбец \"%1\"").arg(item.trimmed()));
    Schema::Column c;
    c.name = m.captured(1);
    const QString t = m.captured(2);
    // The text captured for a varchar includes its width, as in "varchar(30)", so this type is
    // told by its beginning instead of being looked up. The result of typeFromName() is
    // dereferenced without a test: a type name added to the pattern must be known to that function
    // as well.
    c.type = t.startsWith(QLatin1String("varchar")) ? SqlType::VarChar : *SqlDialect::typeFromName(t);
    // Types without a width leave this group empty, and toInt() turns the empty text into 0.
    c.width = m.captured(3).toInt();
    c.required = !m.captured(4).isEmpty();
    c.added = !m.captured(5).isEmpty();
    return c;
}

// Runs once per block, after its last line, because column, index and link lines may come in any
// order: UserRec writes its link before SE_UserRec_Object_Decision, the index that makes an extra
// one needless. Names are compared without regard to case, and lineNo is the block's header line,
// so the messages point to the table and not to the faulty line within it.
void finishTable(Schema::Table& t, const QList<QStringList>& links, int lineNo) {
    // Server and surrogate tables both have the Identity kind. identityColumn() returns the first
    // key column alone, so a second one would go unnoticed by its callers. A header that lacks the
    // key word is caught here too, as its key list is empty.
    if (t.keyKind == Schema::KeyKind::Identity && t.key.size() != 1)
        fail(lineNo, QStringLiteral("у таблицы %1 ключ из одного столбца").arg(t.name));
    // A surrogate key passes this check although the block does not list it, because
    // parseDefinitions() adds its column while reading the header.
    for (const QString& k : t.key)
        if (!t.column(k))
            fail(lineNo, QStringLiteral("ключ %1 не найден в таблице %2").arg(k, t.name));
    // Sees just the indexes written in the text, since those for links are added further down. A
    // doubled comma in an index line leaves an empty column name, which is refused here as
    // unknown.
    for (const Schema::Index& ix : t.indexes)
        for (const QString& c : ix.columns)
            if (!t.column(c))
                fail(lineNo, QStringLiteral("столбец %1 индекса %2 не найден").arg(c, ix.name));
    // An index on the link columns unless one already starts with them.
    for (const QStringList& link : links) {
        // The link's columns go into the new index as they are written, so they are checked before
        // it is built.
        for (const QString& c : link)
            if (!t.column(c))
                fail(lineNo, QStringLiteral("столбец связи %1 не найден в таблице %2").arg(c, t.name));
        // True when cols begins with the link's columns in the same order. SE_Point_Sort on
        // ID_Polygon,SortNumber covers Point's link ID_Polygon; an index on SortNumber,ID_Polygon
        // would not, as finding the child rows of one parent needs the link column in front.
        auto covers = [&](const QStringList& cols) {
            // Besides ruling out a list too short to hold the link, this keeps cols[i] in range
            // below. The empty key of a table without one also ends here.
            if (cols.size() < link.size())
                return false;
            for (int i = 0; i < link.size(); ++i)
                if (cols[i].compare(link[i], Qt::CaseInsensitive) != 0)
                    return false;
            return true;
        };
        // The key counts because the database keeps an index for a primary key. Region's key
        // ID_Area,ID_Region thus covers its link ID_Area, and no further index is made.
        bool covered = covers(t.key);
        // The list already includes what earlier links of this table added, so a later link that
        // repeats their leading columns adds nothing.
        for (const Schema::Index& ix : t.indexes)
            covered = covered || covers(ix.columns);
        // Advice has the key ID_Code, so its link ID_Area,ID_Region yields
        // IX_Advice_ID_Area_ID_Region. The name is put together from the spelling in the text:
        // respelling the table or a link column, even in case alone, gives the index another name.
        // It is not unique, since many child rows share one parent.
        if (!covered)
            t.indexes.append(
                Schema::Index{QStringLiteral("IX_") + t.name + QLatin1Char('_') + link.join(QLatin1Char('_')),
                              link, false});
    }
}

// Maps a table's name in lower case to its position in tables(). It is empty until the initializer
// of tables() has filled it, so tables() must be called before it is read. As a static inside a
// function it comes into being on first use, whatever the order in which source files are
// initialized.
QHash<QString, int>& tableIndex() {
    static QHash<QString, int> h;
    return h;
}
} // namespace

namespace Schema {

// A linear search that ignores case, so "id_object" finds ID_Object. The pointer goes into this
// table's own list and holds only while that list is unchanged, which matters during parsing, when
// columns are still being added and moved. Null means that there is no such column.
const Column* Table::column(const QString& n) const {
    for (const Column& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Compares as column() does and accepts any part of a composite key: for Region both ID_Area and
// ID_Region are key columns. A table without a key gives false for any name.
bool Table::isKeyColumn(const QString& n) const {
    for (const QString& k : key)
        if (k.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The name of the primary key constraint, empty for a table without a key. A filled primaryKeyName
// wins; otherwise the name is made from the table's, PR_Object for Object. The parser does not set
// primaryKeyName, and index() finds the key under the name returned here.
QString Table::keyName() const {
    if (key.isEmpty())
        return QString();
    return primaryKeyName.isEmpty() ? QStringLiteral("PR_") + name : primaryKeyName;
}

// The one column whose values the server assigns, in server and surrogate tables alike. Program
// tables give an empty string even when their key is a single integer, as in Bank, so a caller can
// tell that it has to supply the value itself.
QString Table::identityColumn() const {
    return keyKind == KeyKind::Identity ? key.value(0) : QString();
}

// Builds the tables in the order of the text. Its state is the open block: the last table in out,
// the links gathered for it and the line of its header. Text without a header gives an empty list
// if it holds nothing but comments and blank lines. The first mistake throws, so a partly read
// list never reaches the caller.
QList<Table> parseDefinitions(const QString& text) {
    QList<Table> out;
    // Links of the open block alone. They are kept aside until the block ends, when its columns
    // and named indexes are known.
    QList<QStringList> links;
    int lineNo = 0;
    // The header line of the open block. It is kept apart because lineNo has already moved on to
    // the next header, or to the end of the text, when the block is checked.
    int startLine = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Ends the open block. The first header finds no table yet, hence the test for an empty list.
    // The links must be cleared, or they would be applied to the next table as well.
    auto close = [&]() {
        if (!out.isEmpty())
            finishTable(out.last(), links, startLine);
        links.clear();
    };
    for (const QString& raw : lines) {
        ++lineNo;
        // Trimming also removes a carriage return left by the split, so text with Windows line
        // ends reads the same.
        const QString line = raw.trimmed();
        // The trimmed line is tested, so an indented "#" starts a comment too. Neither a comment
        // nor a blank line ends the open block.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The indent alone tells a header from the lines of a block, and it survives only in raw.
        // Since line is not empty, raw is not either, so at(0) is in range.
        if (!raw.at(0).isSpace()) {
            close();
            startLine = lineNo;
            // Words are cut at spaces, so the columns of a composite key must be joined by commas
            // alone: "ID_Area,ID_Region" is one word, while a space after the comma would leave
            // ID_Region out of the key.
            const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            Table t;
            // value() gives an empty string for a missing word instead of failing, so a header
            // that holds nothing but a name ends below in the message about an unknown key kind.
            t.name = w.value(0);
            const QString kind = w.value(1);
            // The next word to read, counted from 0. Reading the key columns moves it on, so
            // "implied" is looked for at word 3 in "Cards server ID_Cards implied" but at word 2
            // after the kind "none", which has no key columns.
            int next = 2;
            QString surrogate;
            if (kind == QLatin1String("server")) {
                t.keyKind = KeyKind::Identity;
            } else if (kind == QLatin1String("program")) {
                t.keyKind = KeyKind::Assigned;
            } else if (kind == QLatin1String("surrogate")) {
                // For the database this is an identity column like that of a server table. The
                // difference is that the block does not list it, so its name is remembered and the
                // column is added below; the same word also becomes the key.
                t.keyKind = KeyKind::Identity;
                surrogate = w.value(2);
            } else if (kind != QLatin1String("none")) {
                fail(lineNo, QStringLiteral("неизвестный вид ключа \"%1\"").arg(kind));
            }
            if (t.keyKind != KeyKind::None)
                t.key = w.value(next++).split(QLatin1Char(','), Qt::SkipEmptyParts);
            t.implied = w.value(next) == QLatin1String("implied");
            // The column goes in ahead of the others. That lets finishTable() find the key, and it
            // lets the column lines that follow recognise a surrogate table by its first column
            // being marked as added.
            if (!surrogate.isEmpty()) {
                Column c;
                c.name = surrogate;
                c.added = true;
                t.columns.append(c);
            }
            // The table is stored before its columns are known, because the lines that follow and
            // close() work on out.last().
            out.append(t);
            continue;
        }
        // Reached when an indented line comes before the first header.
        if (out.isEmpty())
            fail(lineNo, QStringLiteral("строка вне таблицы"));
        // Taken afresh on each line, as appending a table to out may move the ones already there.
        Table& t = out.last();
        // "unique NAME col,col" is read the same way and sets the index's unique flag. The words
        // are matched in lower case with the space after them, so a column whose name merely
        // begins with "index" is still read as a column.
        if (line.startsWith(QLatin1String("index ")) || line.startsWith(QLatin1String("unique "))) {
            const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A space after a comma makes a fourth word, so it is reported here instead of
            // silently shortening the index.
            if (w.size() != 3)
                fail(lineNo, QStringLiteral("индекс записан не так"));
            t.indexes.append(Index{w[1], w[2].split(QLatin1Char(',')), w[0] == QLatin1String("unique")});
            continue;
        }
        // The names are only gathered here, as the columns may be declared further down. The 5 is
        // the length of "link ". A space after a comma stays in the name, which finishTable() then
        // does not find and reports.
        if (line.startsWith(QLatin1String("link "))) {
            links.append(line.mid(5).trimmed().split(QLatin1Char(',')));
            continue;
        }
        // Columns go before a surrogate key, which stays the last column.
        const bool hasSurrogate = !t.columns.isEmpty() && t.columns.first().added;
        Column surrogate;
        if (hasSurrogate)
            surrogate = t.columns.takeFirst();
        // The sets are expanded first, so their columns pass through parseColumn() like the
        // written ones. Empty and blank items, such as what follows the last semicolon, are
        // skipped and not reported.
        for (const QString& item : expandSets(line).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!item.trimmed().isEmpty())
                t.columns.append(parseColumn(item, lineNo));
        // Back to the front, where the test for the next line and the loop at the end look for it.
        // EventEdit is held as ID_EventEdit, ID_EventUser and so on while it is read, and ends as
        // ID_EventUser, ..., Note, ID_EventEdit.
        if (hasSurrogate)
            t.columns.prepend(surrogate);
    }
    // No header follows the last block, so it is ended here; without this call the last table
    // would get neither its checks nor an index for its links.
    close();
    // the surrogate key was kept first while columns were added; it ends the row
    for (Table& t : out)
        if (!t.columns.isEmpty() && t.columns.first().added)
            t.columns.append(t.columns.takeFirst());
    return out;
}

// Parsed on the first call; other threads that call meanwhile wait for it. If parsing throws, the
// static stays uninitialized and the next call parses again. Afterwards the list does not change,
// so references and the pointers from table() hold for as long as the program runs. The
// initializer must not call table() or tables(), because re-entering the initialization of a
// static is undefined behaviour; it fills tableIndex() directly instead.
const QList<Table>& tables() {
    static const QList<Table> list = [] {
        QList<Table> l = parseDefinitions(QString::fromUtf8(kDefinitions));
        // Positions are stored, not pointers, since l is still the local list at this point. A
        // table name written twice would leave both tables in the list, with lookups finding the
        // later one.
        for (int i = 0; i < l.size(); ++i)
            tableIndex().insert(l[i].name.toLower(), i);
        return l;
    }();
    return list;
}

// The entries give the index's name, its table, that table's key column and the indexed text
// column. They are kept apart from Table::indexes, so index() does not find them. Nothing here
// checks the names against kDefinitions: renaming a table or a column there has to be repeated in
// this list.
const QList<TextIndex>& textIndexes() {
    static const QList<TextIndex> list = {
        {QStringLiteral("TX_People_Family"), QStringLiteral("People"), QStringLiteral("ID_People"),
         QStringLiteral("Family")},
        {QStringLiteral("TX_Firm_Name_Who"), QStringLiteral("Firm"), QStringLiteral("ID_Firm"),
         QStringLiteral("Name_Who")},
        {QStringLiteral("TX_Street_NameStreet"), QStringLiteral("Street"), QStringLiteral("ID_Street"),
         QStringLiteral("NameStreet")},
    };
    return list;
}

// Finds the text index of a column, or null if the column has none. Case is ignored, but unlike
// table() this does not pass the name through bareName(), so the caller must give the plain table
// name. The pointer goes into a static list and stays valid.
const TextIndex* textIndex(const QString& tableName, const QString& column) {
    for (const TextIndex& ix : textIndexes())
        if (ix.table.compare(tableName, Qt::CaseInsensitive) == 0 &&
            ix.column.compare(column, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

// The lookup that the functions below build on. The name is reduced by bareName() and put in lower
// case, the form in which the hash holds its keys. Null means that the definitions have no such
// table, and callers are expected to test for it.
const Table* table(const QString& name) {
    // Must come before the hash is touched, since this call is what fills it on first use.
    const QList<Table>& l = tables();
    const auto it = tableIndex().constFind(SqlTokens::bareName(name).toLower());
    return it == tableIndex().constEnd() ? nullptr : &l[*it];
}

// Finds an index by name and returns a copy, so the result does not depend on the table. It is
// empty both for an unknown table and for an unknown index, and a caller that needs to tell the
// two apart has to ask table() itself.
std::optional<Index> index(const QString& tableName, const QString& indexName) {
    const Table* t = table(tableName);
    if (!t)
        return std::nullopt;
    // The primary key is not in Table::indexes, so it is presented here as a unique index on the
    // key columns: "pr_object" on Object gives PR_Object on ID_Object. The test for an empty key
    // keeps an empty indexName from matching the empty keyName() of a table without one.
    if (!t->key.isEmpty() && t->keyName().compare(indexName, Qt::CaseInsensitive) == 0)
        return Index{t->keyName(), t->key, true};
    for (const Index& ix : t->indexes)
        if (ix.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return ix;
    return std::nullopt;
}

// Gives the spelling used in the definitions, "GosAkt" for "gosakt". An unknown name comes back
// exactly as it was passed, so a result does not prove that the table exists.
QString tableName(const QString& name) {
    const Table* t = table(name);
    return t ? t->name : name;
}

// The same for a column: "id_gosakt" in GosAkt becomes "ID_Gosakt". If the table or the column is
// unknown, the column comes back as passed, without an error.
QString columnName(const QString& tableName, const QString& column) {
    const Table* t = table(tableName);
    const Column* c = t ? t->column(column) : nullptr;
    return c ? c->name : column;
}

// Names from the directories, the administration tables and the logs, spelled as in kDefinitions.
// They are plain strings that nothing here checks against the definitions, so a table renamed
// there must be renamed in this list too.
const QStringList& generalTables() {
    static const QStringList list = {
        QStringLiteral("TypeStatus"), QStringLiteral("TypeState"), QStringLiteral("TypeWork"),
        QStringLiteral("TypeBlank"),  QStringLiteral("TypeVisit"), QStringLiteral("TypeRole"),
        QStringLiteral("Access"),     QStringLiteral("Role"),      QStringLiteral("RoleLnk"),
        QStringLiteral("EventUser"),  QStringLiteral("EventEdit")};
    return list;
}
} // namespace Schema
