// Precompiled for the test programs of folders with windows.
#pragma once
#include "Widgets.h"
#include <gtest/gtest.h>
