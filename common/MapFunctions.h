#pragma once
// The map side's common routines, one header per group; include this one.
#include "common/MapFunctionsSystem.h"
#include "common/MapFunctionsText.h"
#include "common/MapFunctionsGeometry.h"
