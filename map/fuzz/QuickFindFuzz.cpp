// Feeds arbitrary texts to the quick find over a document of the find
// fixtures: every text is read in one of its three forms without a crash,
// a statement that cannot run is refused with a message, and no layer file
// ever changes.
#include "map/document/MapDocument.h"
#include "map/find/MapFind.h"
#include "platform/VlmError.h"
#include "platform/dialogs/Prompt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
// Answers every message at once, so that no dialog waits for a user during a run.
struct Quiet : PromptService {
    MsgButton message(MsgType, const QString&, MsgButtons) override { return MbOk; }
};

// Hashes the files' contents in the name order entryList gives by default, so an unchanged folder
// yields the same value each time.
QByteArray folderHash(const QString& folder) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& f : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(f));
        file.open(QIODevice::ReadOnly);
        h.addData(file.readAll());
    }
    return h.result();
}

// Works on a temporary copy, so the fixtures themselves are never at risk. dir is declared before
// doc and therefore outlives it.
struct Document {
    QTemporaryDir dir;
    MapDocument doc;
    QByteArray hash;
    Document() {
        const QDir fixtures(QStringLiteral(VLM_FUZZ_DATA));
        for (const QString& f : fixtures.entryList(QDir::Files))
            QFile::copy(fixtures.filePath(f), dir.filePath(f));
        doc.LayerFolder = dir.path();
        doc.WorkFolder = dir.path();
        doc.View.CentreX = 1040;
        doc.View.CentreY = 2020;
        doc.View.Scale = MapVlmView::DenominatorToScale(1000);
        doc.SetupView(200, 150, 25);
        // The opening order fixes the indexes used below: houses is 1 and roads is 2.
        for (const char* name : {"road.shp", "houses.shp", "roads.shp", "wells.shp"})
            doc.OpenLayerFile(QLatin1String(name), -1, true);
        auto& houses = doc.View.Project.Layers[1];
        houses.FieldNameObject = QStringLiteral("OBJ");
        houses.FieldNameStreet = QStringLiteral("STREET");
        houses.FieldNameHouse = QStringLiteral("HOUSE");
        doc.View.Project.Layers[2].FieldNameStreet = QStringLiteral("NAME");
        doc.RebuildLayerList();
        doc.ShowActiveLayer(0);
        // Taken last, so that anything opening the layers does to the folder is already in the
        // reference value.
        hash = folderHash(dir.path());
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does. The
    // offscreen platform needs no display.
    static int argc = 3;
    static char name[] = "vlm_fuzz_quickfind", opt[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, opt, platform, nullptr};
    static QGuiApplication app(argc, argv);
    static Quiet quiet;
    // Installed before the document is built, since opening its layers may already raise messages.
    Prompt::install(&quiet);
    // Built on the first input and reused for the rest; only MapFind starts fresh each time.
    static Document document;
    MapFind find(document.doc);
    try {
        find.WMCopyData(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const VlmError&) {
        // Refused with a message.
    }
    // Checked after refused texts too.
    if (folderHash(document.dir.path()) != document.hash)
        __builtin_trap();
    return 0;
}
