#pragma once
// Register rows for tests, written as the program stores them: parcels, their
// contours with points and neighbours, plans, soil groups, notes, servitudes,
// restrictions, holders, persons, legal entities and their staff, ownership
// forms, decisions, state acts, registration cards, technical documents,
// leases and traverses with their points. Every build is one transaction of bound statements and returns the
// new keys.
//
// Points are numbered as the working tables number them: consecutive numbers,
// a point lying on its ring's first point closes the ring with that point's
// number, and the point after it begins the next ring. A column whose value is
// left invalid (QVariant()) is not written, so it keeps the table's default.
#include "platform/sql/DbConnection.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

// One point of a contour: its number and coordinates (X northing, Y easting;
// a point without a height leaves Z null).
struct RowPoint {
    double Number = 0;
    double X = 0;
    double Y = 0;
    std::optional<double> Z = 0.0;
};

// The places numbered from first by the working tables' rule.
std::vector<RowPoint> NumberedPoints(const QList<QPointF>& places, double first = 1);

// A closed square ring of the given side from (x, y), numbered from first;
// clockwise (north up) runs north, east, south, west.
std::vector<RowPoint> SquareRing(double x, double y, double side, bool clockwise = true, double first = 1);

// A point table of the register: its name, the column linking a point to its
// owner, and its key.
struct VertexTable {
    QString Table;
    QString Owner;
    QString Key;

    static VertexTable Parcel() { return {"Point", "ID_Polygon", "ID_Point"}; }
    static VertexTable Plan() { return {"LandPoint", "ID_Land", "ID_Point"}; }
    static VertexTable Soil() { return {"GroundPoint", "ID_Ground", "ID_Point"}; }
    static VertexTable Note() { return {"NotePoint", "ID_Note", "ID_NotePoint"}; }
    static VertexTable Servitude() { return {"ServPoint", "ID_Servitut", "ID_ServPoint"}; }
    static VertexTable Restriction() { return {"LimPoint", "ID_Limination", "ID_LimPoint"}; }
    static VertexTable Lease() { return {"LeasePoint", "ID_LeasePoly", "ID_LeasePoint"}; }
};

struct ParcelRow {
    QString IKN = QStringLiteral("1");
    QString Address = QStringLiteral("вул. Садова, 1");
    QVariant ID_State{};
    QVariant ID_Type = 0;
    QVariant Area{};
    QVariant Area_Type{};
    QVariant Ok{};
    QVariant Perimetr{};
    QVariant Coord_System{};
    QVariant Coord_Param{};
    QVariant Coord_Height{};
    QVariant Coord_Definition{};
    QVariant ID_Street{};
    QVariant Num_House{};
    QVariant Num_Grphouse{};
    QVariant Num_Flat{};
};

// A contour of a parcel; an invalid Number gets the next one of the parcel
// (a null one is written as null).
struct ContourRow {
    int ID_Object = 0;
    int ID_Layer = 1;
    QVariant Number{};
    QVariant Ox{};
    QVariant Oy{};
    QVariant Area{};
};

// A lettered point of a contour without coordinates and the description of
// the neighbour whose boundary starts there.
struct BoundaryRow {
    double Number = 0;
    QString Litera{};
    QVariant Opismej{};
    QVariant OpisDel{};
    QVariant OpisAdr{};
};

// The description of a neighbour from a point of a contour (a row of Vector).
struct NeighbourRow {
    int ID_Point = 0;
    QVariant Litera{};
    QVariant Opismej{};
    QVariant OpisDel{};
    QVariant OpisAdr{};
    QVariant Gradus{};
};

// A plan contour (Land) of a parcel.
struct PlanRow {
    int ID_Object = 0;
    QVariant Name{};
    QVariant Number{};
    QVariant ID_TypeLand{};
    QVariant ID_TypeUses{};
    QVariant IKN{};
    QVariant Area{};
    QVariant Perimetr{};
    QVariant ID_TypePlan{};
};

// A soil group (Ground) of a parcel.
struct SoilRow {
    int ID_Object = 0;
    QVariant Name{};
    QVariant Number{};
    QVariant ID_TypeLand{};
    QVariant Area{};
    QVariant Road{};
    QVariant Agro{};
    QVariant MoneyOneGrain{};
    QVariant Kof{};
    QVariant Cost{};
    QVariant ID_TypeArea{};
};

// A servitude (Servitut) or restriction (Limination) of a parcel.
struct ServitudeRow {
    int ID_Object = 0;
    QVariant ID_TypeServ{};
    QVariant ID_TypeTermin{};
    QVariant DateFirst{};
    QVariant DateLast{};
    QVariant Area{};
    QVariant Perimetr{};
    QVariant ID_Decision{};
    QVariant Cost{};
    QVariant Note{};
    QVariant BrushStyle{};
    QVariant BrushColor{};
};
struct RestrictionRow {
    int ID_Object = 0;
    QVariant ID_TypeLim{};
    QVariant ID_TypeTermin{};
    QVariant DateFirst{};
    QVariant DateLast{};
    QVariant Area{};
    QVariant Perimetr{};
    QVariant ID_TypeDec{};
};

// A person (People).
struct PersonRow {
    QString Family{};
    QVariant Family2{};
    QVariant Family3{};
    QVariant Address{};
    QVariant Taxcode{};
    QVariant ID_Kuatu{};
    QVariant ID_Street{};
    QVariant Num_House{};
    QVariant Citizenship{};
    QVariant ID_Country{};
    QVariant ID_TypeDoc{};
    QVariant Pas_Serial{};
    QVariant Pas_Number{};
    QVariant Pas_Date{};
    QVariant Pas_Take{};
    QVariant Num_Flat{};
};

// A legal entity (Firm); one given its own key is written with it.
struct FirmRow {
    QString Name_Who{};
    QVariant Name_Small{};
    QVariant Name_Whom{};
    QVariant Name_Towhom{};
    QVariant Address{};
    QVariant ID_Code{};
    QVariant ID_Kuatu{};
    QVariant Citizenship{};
    QVariant ID_Number{};
    QVariant ID_TypeDoc{};
    QVariant Num_Doc{};
    QVariant Date_Reg{};
    QVariant ID_TypeFirm{};
    QVariant ID_Firm{};
};

// An ownership form (TypeOwner): ID_TypeUser true for a legal entity.
struct OwnershipRow {
    int ID_TypeOwner = 0;
    QVariant Number{};
    QString Name{};
    bool ID_TypeUser = false;
    QVariant ID_TypeRight{};
};

// A decision of a council or an authority.
struct DecisionRow {
    QString ID_Kuatu = QStringLiteral("1");
    QString Name{};
    QVariant Dec_Date{};
    QVariant Dec_Num{};
    QVariant Blank_Num{};
    QVariant ID_Typeorgan{};
    QVariant ID_Firm{};
    QVariant ID_People{};
};

// The link of a document to a holder of a parcel, with the address and
// name it shows; no link row when ID_Object is 0.
struct HolderLink {
    int ID_User = 0;
    int ID_Object = 0;
    QVariant Address{};
    QVariant NameUser{};
};

// A holder of a parcel (a row of UserRec).
struct HolderRow {
    int ID_Object = 0;
    QVariant ID_Type = 1;
    QVariant ID_TypeOwner{};
    QVariant ID_People{};
    QVariant ID_Firm{};
    QVariant NameUser{};
    QVariant Part{};
    QVariant DateFirst{};
    QVariant DateLast{};
    QVariant ID_Uses{};
    QVariant ID_TypePerson{};
    QVariant ID_Decision{};
};

// A state act (GosAkt), linked to a holder of a parcel when Link names one.
struct ActRow {
    QVariant Blank_Num{};
    QVariant Reg_Number{};
    QVariant Reg_SubNum{};
    QVariant Date_Take{};
    QVariant Date_Reg{};
    QVariant ID_Kuatu{};
    QVariant ID_TypeLegal{};
    QVariant Dec_Firm{};
    QVariant Dec_People{};
    QVariant Lnd_Firm{};
    QVariant Lnd_People{};
    QVariant Barcode{};
    QVariant ID_TypeStatus{};
    HolderLink Link{};
};

// A registration card (RegCard) linked to a holder of a parcel (no link row
// for a parcel 0).
struct CardRow {
    QVariant C_Number{};
    QVariant IKN{};
    QVariant ID_Firm{};
    QVariant ID_People{};
    QVariant Reg_Date{};
    QVariant Reg_Number{};
    QVariant Card_Note{};
    QVariant Date_Fill{};
    QVariant Date_Edit{};
    QVariant Date_Input{};
    QVariant ID_Gosakt{};
    QVariant ID_Lease{};
    QVariant ID_TypeLegal{};
    QVariant ID_TypeRight{};
    QVariant ID_TypeUser{};
    QVariant Barcode{};
    QVariant ID_TypeStatus{};
    QVariant ID_Replication{};
    QVariant ID_Performer{};
    QVariant C_Date{};
    int ID_User = 0;
    int ID_Object = 0;
};

// Technical documentation (TechDoc) linked to a holder of a parcel.
struct TechDocRow {
    QVariant Name{};
    QVariant ID_TypeDoc{};
    QVariant ID_Firm{};
    QVariant ID_People{};
    QVariant Reg_Date{};
    QVariant Doc_Date{};
    QVariant Doc_Number{};
    QVariant ID_Kuatu{};
    QVariant Barcode{};
    int ID_User = 0;
    int ID_Object = 0;
};

// A lease contract (Lease) with the parcels it leases (LeasePoly rows).
struct LeaseRow {
    QVariant ID_Lease{};
    QVariant Reg_Number{};
    QVariant LeaserName{};
    QVariant ID_LeaserType{};
    QVariant ID_LeaserPeople{};
    QVariant Cost{};
    QVariant ID_Kuatu{};
    QVariant Barcode{};
    QVariant ID_TypeLease{};
    QVariant LessorName{};
    QVariant ID_LessorType{};
    QVariant ID_LeaserFirm{};
    QVariant ID_Decision{};
    QVariant Reg_Date{};
    QVariant DateFirst{};
    QVariant Area{};
    QVariant ID_TypeArea{};
    QVariant SizePay{};
    QVariant ID_TypePay{};
    QVariant Visible{};
    QList<int> Parcels{};
};

// A parcel of a lease contract (a row of LeasePoly) with its own address
// and measures.
struct LeaseParcelRow {
    int ID_Lease = 0;
    int ID_Object = 0;
    QVariant Address{};
    QVariant Area{};
    QVariant Perimetr{};
};

// A traverse (Geodetic).
struct TraverseRow {
    QString Name{};
    QVariant HV{};
};

// A station of a traverse (Geostation).
struct StationRow {
    int ID_Geodetic = 0;
    QVariant SortNumber{};
    QVariant NPoint{};
    QVariant X{};
    QVariant Y{};
};

// A point of a traverse's course (Geoproject): its move, the length to it
// and the angle at it.
struct CoursePointRow {
    int ID_Geodetic = 0;
    QVariant Move{};
    QVariant SortNumber{};
    QVariant NPoint{};
    QVariant X{};
    QVariant Y{};
    QVariant L{};
    QVariant Dcut{};
};

// A point taken from a point of the course (Geopoint).
struct SidePointRow {
    int ID_Geoproject = 0;
    QVariant SortNumber{};
    QVariant NChildPoint{};
    QVariant X{};
    QVariant Y{};
};

class RegisterBuilder {
public:
    explicit RegisterBuilder(DbConnection& connection) : m_conn(connection) {}

    // One row with the columns given (all of them written, nulls too); the
    // new key when key names its column, else 0.
    int insert(const QString& table, const QStringList& columns, const QVariantList& values,
               const QString& key = QString()) const;

    int parcel(const ParcelRow& row) const;
    int contour(const ContourRow& row) const;
    // A contour of the parcel with its points numbered as typed.
    int contour(const ContourRow& row, const QList<QPointF>& places) const;
    // Points of one owner in the given order (SortNumber 1, 2, ...); their keys.
    std::vector<int> points(const VertexTable& table, int owner, const std::vector<RowPoint>& points) const;
    // The contour's lettered points in order (SortNumber 1, 2, ...), each
    // with its neighbour's description; the points' keys.
    std::vector<int> boundary(int contour, const std::vector<BoundaryRow>& points) const;
    int neighbour(const NeighbourRow& row) const;
    // A plan (Land) or soil group (Ground) of the parcel with its points.
    int plan(int idObject, const QString& name, const std::vector<RowPoint>& points) const;
    int soil(int idObject, const QString& name, const std::vector<RowPoint>& points) const;
    int plan(const PlanRow& row, const std::vector<RowPoint>& points = {}) const;
    int soil(const SoilRow& row, const std::vector<RowPoint>& points = {}) const;
    int servitude(const ServitudeRow& row) const;
    int restriction(const RestrictionRow& row) const;
    // A note of the parcel at (x, y) with its points.
    int note(int idObject, int layer, int type, const QString& text, const std::vector<RowPoint>& points,
             double x = 0, double y = 0) const;
    int holder(const HolderRow& row) const;
    int person(const PersonRow& row) const;
    int firm(const FirmRow& row) const;
    // A person working for a legal entity (a row of Working), since dateIn
    // when it is given.
    int employee(int firm, int people, int typeWorking = 1, const QVariant& dateIn = QVariant()) const;
    // The form's key as given.
    int ownership(const OwnershipRow& row) const;
    int decision(const DecisionRow& row) const;
    int act(const ActRow& row) const;
    // One more holder linked to a state act or a technical documentation.
    void actLink(int act, const HolderLink& link) const;
    void techDocLink(int doc, const HolderLink& link) const;
    int card(const CardRow& row) const;
    int techDoc(const TechDocRow& row) const;
    int lease(const LeaseRow& row) const;
    int leaseParcel(const LeaseParcelRow& row) const;
    int traverse(const TraverseRow& row) const;
    int station(const StationRow& row) const;
    int coursePoint(const CoursePointRow& row) const;
    int sidePoint(const SidePointRow& row) const;

private:
    using Columns = QList<std::pair<QString, QVariant>>;
    // The columns with a valid value; the new key when key names its column.
    int write(const QString& table, const Columns& columns, const QString& key) const;
    // The link row of a document to its holder and parcel.
    struct Link {
        QString Table;
        HolderLink Holder;
    };
    // One row (and its link row, when Table is given) in its own transaction.
    int one(const QString& table, const Columns& columns, const QString& key, const Link& link = {}) const;
    // The link row of a document (key id) to a holder, unless it names no parcel.
    void writeLink(const QString& table, const QString& key, int id, const HolderLink& link) const;
    std::vector<int> writePoints(const VertexTable& table, int owner,
                                 const std::vector<RowPoint>& points) const;
    // A row that owns points, written with them in one transaction.
    int owned(const QString& table, const QString& key, const Columns& columns, const VertexTable& pointTable,
              const std::vector<RowPoint>& points) const;

    DbConnection& m_conn;
};
