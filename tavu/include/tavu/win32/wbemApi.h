#pragma once
// The WMI and automation declarations, after the one way into the Windows headers.
#include "tavu/win32/windowsApi.h"

#include <oleauto.h>
#include <wbemcli.h>
