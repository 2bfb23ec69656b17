#pragma once
// Register rows for tests, written as the program stores them: parcels, their
// contours with points, plans, soil groups, notes, holders, state acts,
// registration cards and technical documents. Every build is one transaction of
// bound statements and returns the new keys.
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
};

// A contour of a parcel; an invalid Number gets the next one of the parcel
// (a null one is written as null).
struct ContourRow {
    int ID_Object = 0;
    int ID_Layer = 1;
    QVariant Number{};
    QVariant Ox{};
    QVariant Oy{};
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

// A state act (GosAkt).
struct ActRow {
    QVariant Blank_Num{};
    QVariant Reg_Number{};
    QVariant Reg_SubNum{};
    QVariant Date_Take{};
    QVariant Lnd_People{};
};

// A registration card (RegCard) linked to a holder of a parcel.
struct CardRow {
    QVariant ID_Firm{};
    QVariant Reg_Date{};
    QVariant Reg_Number{};
    QVariant Card_Note{};
    QVariant ID_Gosakt{};
    QVariant ID_TypeLegal{};
    int ID_User = 0;
    int ID_Object = 0;
};

// Technical documentation (TechDoc) linked to a holder of a parcel.
struct TechDocRow {
    QVariant ID_TypeDoc{};
    QVariant ID_Firm{};
    QVariant ID_People{};
    QVariant Reg_Date{};
    QVariant Doc_Date{};
    int ID_User = 0;
    int ID_Object = 0;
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
    // A plan (Land) or soil group (Ground) of the parcel with its points.
    int plan(int idObject, const QString& name, const std::vector<RowPoint>& points) const;
    int soil(int idObject, const QString& name, const std::vector<RowPoint>& points) const;
    // A note of the parcel at (x, y) with its points.
    int note(int idObject, int layer, int type, const QString& text, const std::vector<RowPoint>& points,
             double x = 0, double y = 0) const;
    int holder(const HolderRow& row) const;
    int act(const ActRow& row) const;
    int card(const CardRow& row) const;
    int techDoc(const TechDocRow& row) const;

private:
    using Columns = QList<std::pair<QString, QVariant>>;
    // The columns with a valid value; the new key when key names its column.
    int write(const QString& table, const Columns& columns, const QString& key) const;
    // The link row of a document to its holder and parcel.
    struct Link {
        QString Table;
        int ID_User;
        int ID_Object;
    };
    // One row (and its link row, when Table is given) in its own transaction.
    int one(const QString& table, const Columns& columns, const QString& key, const Link& link = {}) const;
    std::vector<int> writePoints(const VertexTable& table, int owner,
                                 const std::vector<RowPoint>& points) const;
    // A row that owns points, written with them in one transaction.
    int owned(const QString& table, const QString& key, const Columns& columns, const VertexTable& pointTable,
              const std::vector<RowPoint>& points) const;

    DbConnection& m_conn;
};
