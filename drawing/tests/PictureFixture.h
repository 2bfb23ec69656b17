/*
 * Sets up a parcel picture on a test database and puts the global state back afterwards.
 * Composition points the start path at its own temporary folder, gives the host a window size,
 * creates the composer and adds a parcel. A test then adds rows, calls recalc() and reads the
 * labels from the file the composition left. SettingsScope undoes the settings a test changed when
 * the composition is destroyed.
 */
#pragma once
// A composition on a drawing database: the program folder in a temporary
// directory, a 400 x 300 picture and a parcel to draw.
#include "drawing/PictureCompose.h"
#include "drawing/tests/DrawingFixture.h"
#include "shell/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

// Settings changed for one test and put back after it.
class SettingsScope {
public:
    ~SettingsScope() {
        for (const auto& [id, text] : m_saved)
            Settings::SetText(id, text);
    }
    void set(Setting id, const QString& text) {
        // Only the first change saves the text, so setting one id twice still restores the value
        // from before the test.
        if (!m_saved.count(id))
            m_saved[id] = Settings::Text(id);
        Settings::SetText(id, text);
    }

private:
    std::map<Setting, QString> m_saved;
};

struct Composition {
    DrawDb& t;
    QTemporaryDir dir;
    // Initialised before the constructor body runs, so it holds the path that was valid before the
    // change.
    QString oldStart = StartData().StartPath;
    std::unique_ptr<PictureComposer> pc;
    SettingsScope settings;
    int parcel = 0;

    explicit Composition(DrawDb& db) : t(db) {
        StartData().StartPath = dir.path();
        t.host.VlmImageWidth = t.host.OBJImageWidth = 400;
        t.host.VlmImageHeight = t.host.OBJImageHeight = 300;
        pc = std::make_unique<PictureComposer>(*t.doc);
        parcel = t.addParcel(QStringLiteral("вул. Садова, 1"));
    }
    ~Composition() {
        // The composer goes first, while the start path still names the folder it was created
        // with.
        pc.reset();
        StartData().StartPath = oldStart;
    }
    // Recalculates the parcel, which composes the picture.
    void recalc() { t.doc->RecalcParcelMeasures(); }
    std::vector<TLabelRecord> labels() const {
        std::vector<TLabelRecord> r;
        const QString f = LabelIndex::FileName();
        for (int k = 0; k < LabelIndex::RecordCount(f); ++k)
            r.push_back(LabelIndex::ReadLabelRecord(f, k));
        return r;
    }
    std::vector<int> kinds() const {
        std::vector<int> r;
        for (const TLabelRecord& l : labels())
            r.push_back(l.Kind);
        return r;
    }
    int countKind(int kind) const {
        int n = 0;
        for (int k : kinds())
            n += k == kind;
        return n;
    }
    // Empty when the file does not exist or cannot be opened.
    QByteArray tmp() const {
        QFile f(PictureComposer::TmpFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void vector(int idPoint, const QString& litera, double gradus) const {
        t.neighbour({.ID_Point = idPoint, .Litera = litera, .Gradus = gradus});
    }
};
