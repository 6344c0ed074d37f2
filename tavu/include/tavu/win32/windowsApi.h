#pragma once
// The one way into the Windows headers: lean, without the min/max macros, and with the
// wide-character forms as the defaults (the build defines UNICODE and the target version).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
