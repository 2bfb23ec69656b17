#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Dataset;
class ModuleDatasets;
namespace Data3 {
struct HeldLookups;
}

// The geodetic data module: projects of traverses, pickets and levelling.
// Created after the working data module; it creates its tables when they are
// missing and opens them, each as a start-up step. Its handlers give new rows
// their defaults and numbers, keep the two angle forms in step, take the
// coordinates of known points into the rows that name them, cascade
// deletions and start the recomputation of the project after a post.
class TDM3 : public QObject {
    Q_OBJECT
public:
    explicit TDM3(QObject* parent = nullptr);
    ~TDM3() override;
    void Create();

    // The projects; the current row is the current project.
    Dataset* TGeodetic = nullptr;
    // Fixed points: the grid and two look-up cursors.
    Dataset *TGeoStation = nullptr, *SGeoStation = nullptr, *CGeoStation = nullptr;
    // Traverses (Type 0), picket groups (1) and levelling lines (2).
    Dataset *TGeomove = nullptr, *PGeomove = nullptr, *HGeomove = nullptr;
    // Traverse stations: the grid, numbering and computation cursors, the
    // rows named like the current SGeoProj row, the current traverse's rows.
    Dataset *TGeoProj = nullptr, *SGeoProj = nullptr, *CGeoProj = nullptr, *PGeoProj = nullptr,
            *TmGeoProj = nullptr;
    // Pickets.
    Dataset *TGeoPoint = nullptr, *SGeoPoint = nullptr, *CGeoPoint = nullptr, *PGeoPoint = nullptr,
            *TmGeoPoint = nullptr;
    // Levelling points.
    Dataset *TGeoHeight = nullptr, *SGeoHeight = nullptr, *PGeoHeight = nullptr, *TmGeoHeight = nullptr;

    // The group number a new picket or levelling point takes.
    int CurrentMove = 0;

    // Set by the calculation: the whole project's recomputation
    // (RefreshGrids, ShowProgress), the levelling's, whether a computation
    // is writing now, and whether pickets are recomputed after each post.
    // Unset, a post recomputes nothing.
    std::function<void(bool, bool)> Recalculate;
    std::function<void(int)> RecalcLevelling;
    std::function<bool()> Calculating;
    std::function<bool()> TBCalcGeoTable;

    // The current project's key (0 without one), angle entry and distance instrument.
    int ProjectKey() const;
    int ProjectDegree() const;
    int ProjectLens() const;

    // While one is alive the handlers look the current project's fixed
    // points, stations, pickets and levelling points up in lists read once
    // when it starts and kept in step with every post of the grids, instead
    // of reading the tables again for each new row; nor are the grids and the
    // lists of traverses, groups and lines re-read after their posts
    // (whoever holds re-reads them at the end). For rows written through the
    // grids' posts only, as a file read into the project is. An inner hold
    // shares the outer one's lists.
    class HoldLookups {
    public:
        explicit HoldLookups(TDM3& dm);
        ~HoldLookups();
        HoldLookups(const HoldLookups&) = delete;
        HoldLookups& operator=(const HoldLookups&) = delete;

    private:
        TDM3& m_dm;
        bool m_outer = false;
    };

private:
    void installHandlers();
    void installProjectHandlers();
    void installFixedPointHandlers();
    void installStationHandlers();
    void installPicketHandlers();
    void installLevellingHandlers();
    void installMoveHandlers();
    void installCursorRefresh();
    bool calculating() const { return Calculating && Calculating(); }
    void recalculateAfterPost();

    std::unique_ptr<ModuleDatasets> m_datasets;
    std::unique_ptr<Data3::HeldLookups> m_held;
};

extern TDM3* DM3;

namespace Data3 {
// The name that follows a point name: the trailing digits grow by one, kept
// at their width (ПТ009 -> ПТ010, 9 -> 10); without trailing digits the last
// two characters become "01".
QString NextPointName(const QString& name);
// Names of points compare trimmed and without regard to case.
QString NameKey(const QString& name);
// The number a grid filter "Move = 3" (or "Move <= 0") restricts to; 1 when none.
int MoveOfFilter(const QString& filter);
// Both angle forms of a row: with Degree 1 the parts from the decimal column
// (Dcut -> Dcutg, Dcutm, Dcutc), otherwise the decimal column from the parts.
void SyncAngleForms(Dataset& ds, const QString& column, int degree);
} // namespace Data3
