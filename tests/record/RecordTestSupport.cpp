// The record tests' library environment.
#include "tests/support/LibraryEnvironment.h"

namespace {

const bool gLibrary = orbxtest::registerLibraryEnvironment(orbxtest::AsProjectManager::Yes);

} // namespace
