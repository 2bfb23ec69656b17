#pragma once
// The common routines, one header per group; include this one.
#include "common/VlmFunctionsDraw.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsPoints.h"
#include "common/VlmFunctionsSystem.h"
#include "common/VlmFunctionsText.h"
#include "common/VlmFunctionsWords.h"
