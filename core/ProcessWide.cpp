#include "core/ProcessWide.h"

namespace orbx {

namespace {

bool gProcessExiting = false;

} // namespace

void noteProcessExit() { gProcessExiting = true; }
bool processIsExiting() { return gProcessExiting; }

} // namespace orbx
