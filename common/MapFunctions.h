#pragma once
// The map side's common routines, one header per group; include this one.
#include "common/MapFunctionsGeometry.h"
#include "common/MapFunctionsSystem.h"
#include "common/MapFunctionsText.h"
