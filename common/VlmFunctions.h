#pragma once
// The common routines, one header per group; include this one.
#include "common/VlmFunctionsSystem.h"
#include "common/VlmFunctionsWords.h"
#include "common/VlmFunctionsText.h"
#include "common/VlmFunctionsGeodesy.h"
#include "common/VlmFunctionsPoints.h"
#include "common/VlmFunctionsDraw.h"
