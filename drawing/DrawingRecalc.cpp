#include "drawing/DrawingDocument.h"

void DrawingDocument::SpeedButton14Click() {}
