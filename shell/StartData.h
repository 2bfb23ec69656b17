#pragma once
#include "common/VlmSymbols.h"

#include <QString>

// What every subsystem reads of the main frame: the program and working
// folders, the version, the graphic-primitive library and the drawing modes.
// The main frame is one of these; logic libraries reach it through
// StartData() without seeing the window.
class TStartData {
public:
    TStartData();
    virtual ~TStartData();

    QString StartPath;  // program folder: VLM.INI, Object.Sql, Sql, cur, help
    QString WorkPath;   // working folder: Symbols.glb, Reports
    QString ReportPath; // merge base and document templates, set by the merge-base builder
    QString VersionText;
    QString EditionText;
    TVlmSymbols Symbols;
    // 1 while the drawing editor composes its picture for printing or for
    // the page view before printing.
    quint8 PrintMode = 0;
    // Raised while the drawing editor composes a parcel picture for another command.
    bool ComposingPicture = false;
    // The drawing's scale denominator as text, shared by the drawing editor
    // and the map print; "0" means no scale chosen yet, empty until either sets it.
    QString CurrentScale;
};

// The main frame's data; while there is no main frame, a stand-in whose
// folders follow the current working folder.
TStartData& StartData();
void SetStartData(TStartData* data);
