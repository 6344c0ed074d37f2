#pragma once
// The IP helper declarations (adapter records), after the one way into the Windows headers.
#include "tavu/win32/windowsApi.h"

#include <winsock2.h>
#include <iphlpapi.h>
