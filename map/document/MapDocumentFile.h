#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

class MapDocument;

// The map document file ".pvx": a Windows-1251 text with CR LF line ends
// that lists the layers of a map document with their display settings, the
// tool panel flags and the view (centre and scale). It holds no geometry:
// each layer names its own file, relative to the document's layer folder
// (the folder beside the document named after its base name).
namespace MapDocumentFile {

// Written into every document after "!Plotvue v.".
inline constexpr const char* VersionText = "2.1.0.6";
// The registry key and value that remember the last document read.
QString RegistryKey();
inline constexpr const char* LastDocumentValue = "LastOpenPvxFile";

// The layer folder of a document: its folder + its file name up to the
// first ".". "maps/city.v2.pvx" gives "maps/city".
QString LayerFolderOf(const QString& path);

// The document's text as written: header, then one block per entry of the
// layer list in list order. Layer files are named relative to targetFolder
// (the written document's layer folder; empty: the document's own) when
// they lie inside it, else by their full path.
QByteArray DocumentText(const MapDocument& doc, const QString& targetFolder = QString());
// Fills the document from a text (Windows-1251, or UTF-8 when the text is
// valid UTF-8 and not plain ASCII). The layers are emptied first; each
// layer block ends by opening the layer's file. Unknown keys and lines
// without "=" are ignored; a number that cannot be read keeps its default.
void ParseDocument(MapDocument& doc, const QByteArray& text);

// Opens a document: 1 when read, 0 when the file does not exist (its layer
// folder is made all the same and nothing else changes). The layer folder
// that cannot be made throws VlmError "Невозможно создать папку<folder>"
// and nothing is read. A read document is remembered as the last one.
int ReadDocument(MapDocument& doc, const QString& path);

// Writes the document whole or not at all: a failed write leaves the
// previous file as it was, makes no other file and throws VlmError naming
// the path. Then renumbers each written layer's attribute table; a table
// that cannot be renumbered is told and does not undo the save.
void WriteDocument(MapDocument& doc, const QString& path);

// The layer's attribute table ("ID" of every record set to its record
// number), when the layer is editable, its table lies inside the document's
// layer folder, has a field "ID" and some record's "ID" differs from its
// number. The table is written whole. True when it was rewritten.
bool RenumberLayerIds(MapDocument& doc, int layer);

// An empty document without a path; its layer folder is the registry's
// "TempDir", else the working folder.
void NewDocument(MapDocument& doc);

// Remembers the document's path as the last document.
void SaveLastDocument(const MapDocument& doc);
// The last document remembered; empty when none.
QString LastDocument();

// For tests: called with the bytes written so far and the whole text while
// the document is being written; a throw fails the write there.
void SetWriteProbe(std::function<void(qint64 written, qint64 total)> probe);

} // namespace MapDocumentFile
