/*
 * Declares one factory function that returns an IConstArray through a P.
 */
#pragma once
#include "tavu/IConstArray.h"
#include "tavu/P.h"

namespace tavu::win32 {

P<IConstArray> makeEmptyConstArray();

} // namespace tavu::win32
