#pragma once
// The one way core reaches <windows.h>: lean, without min/max, and without the A/W macros
// that clash with method names of the orbx interfaces.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "orbx/Win32MacroGuard.h"
