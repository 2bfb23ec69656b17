#include "drawing/DrawingDocument.h"

void DrawingDocument::PushUndoSnapshot() {}
void DrawingDocument::UndoRedo(bool) {}
