#pragma once
// A map document over copies of the shapefile fixtures made by ogr2ogr
// (tests/data/layers, make_fixtures.sh), in a folder of its own.
#include "map/document/MapDocument.h"
#include "map/tools/MapToolSet.h"
#include "testsupport/ScriptedPrompt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

inline const QString kLayerFixtures = QStringLiteral(VLM_MAP_FIXTURES "/layers");

struct MapFixture {
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    MapDocument doc;
    MapToolSet tools{doc};

    // The files of `fixtures` that match `filters` (all when none).
    explicit MapFixture(const QString& fixtures = kLayerFixtures, const QStringList& filters = {}) {
        for (const QString& f : QDir(fixtures).entryList(filters, QDir::Files))
            QFile::copy(QDir(fixtures).filePath(f), dir.filePath(f));
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile(dir.filePath(f)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        doc.LayerFolder = dir.path();
        doc.WorkFolder = dir.path();
        // 800 x 600 pixels of 0.25 mm, centred on (1040, 2020) at 1:1000.
        doc.View.CentreX = 1040;
        doc.View.CentreY = 2020;
        doc.View.Scale = MapVlmView::DenominatorToScale(1000);
        doc.SetupView(800, 600, 25);
    }

    int open(const QString& name) {
        const bool ok = doc.OpenLayerFile(name, -1, true);
        doc.RebuildLayerList();
        doc.ShowActiveLayer(int(doc.ListLayers.size() - 1));
        return ok ? int(doc.View.Project.Layers.size() - 1) : -1;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The map control's events handed to a tool.
    MapMouseResult down(MapTool& tool, Qt::MouseButton b, QPoint p, bool dbl = false,
                        Qt::KeyboardModifiers keys = {}) {
        tools.Use(&tool);
        return tools.Press(MapToolSet::Event(b, b, p, keys, dbl));
    }
    MapMouseResult move(MapTool& tool, Qt::MouseButtons held, QPoint p, Qt::KeyboardModifiers keys = {}) {
        tools.Use(&tool);
        return tools.Move(MapToolSet::Event(Qt::NoButton, held, p, keys));
    }
    MapMouseResult up(MapTool& tool, Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers keys = {}) {
        tools.Use(&tool);
        return tools.Release(MapToolSet::Event(b, Qt::NoButton, p, keys));
    }
};

// The hash and modification time of every file of a folder.
inline QMap<QString, QPair<QByteArray, QDateTime>> folderState(const QString& folder) {
    QMap<QString, QPair<QByteArray, QDateTime>> state;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files)) {
        QFile f(fi.filePath());
        f.open(QIODevice::ReadOnly);
        state[fi.fileName()] = {QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256),
                                fi.lastModified()};
    }
    return state;
}
