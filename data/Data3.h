#pragma once
#include <QObject>
#include <memory>

class Dataset;
class ModuleDatasets;

// The geodetic data module: projects of traverses, pickets and levelling.
// Created after the working data module; it creates its tables when they are
// missing and opens them, each as a start-up step.
class TDM3 : public QObject {
    Q_OBJECT
public:
    explicit TDM3(QObject* parent = nullptr);
    ~TDM3() override;
    void Create();

    // Projects, and the traverses, stations, side points, polar stations and
    // levelling of the current project.
    Dataset *TbGeodetic = nullptr, *TbGeomove = nullptr, *TbGeoproject = nullptr, *TbGeopoint = nullptr,
            *TbGeostation = nullptr, *TbGeoheight = nullptr;
    // The current project and second cursors on its source points, traverse
    // stations and pickets, walked by the drawing editor's traverse layer.
    Dataset *TGeodetic = nullptr, *SGeoStation = nullptr, *SGeoProj = nullptr, *SGeoPoint = nullptr;

private:
    std::unique_ptr<ModuleDatasets> m_datasets;
};

extern TDM3* DM3;
