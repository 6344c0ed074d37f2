/*
 * Registers the library environment for the test program and wraps the project manager's string
 * calls, so that tests hold strings by Ref or as std::string.
 */
#include "FormatTestSupport.h"

#include "tests/support/LibraryEnvironment.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "core/ProjectManager.h"

#include <gtest/gtest.h>

namespace formattest {

namespace {

// Initialised before main runs, so the environment is registered before any test starts.
const bool gLibrary = orbxtest::registerLibraryEnvironment(orbxtest::AsProjectManager::Yes);

} // namespace

orbx::Ref<orbx::IString> str(const char* text)
{
    return orbx::Ref<orbx::IString>::adopt(orbx::ProjectManager()->CreateString(text, -1));
}

orbx::Ref<orbx::IString> wstr(const wchar_t* text)
{
    return orbx::Ref<orbx::IString>::adopt(orbx::ProjectManager()->CreateStringW(text, -1));
}

std::string narrow(orbx::IString* s)
{
    return s ? s->GetA() : "<null>";
}

// The adopted reference is released on return, after the text was copied out; s must not be used
// afterwards.
std::string take(orbx::IString* s)
{
    orbx::Ref<orbx::IString> r = orbx::Ref<orbx::IString>::adopt(s);
    return narrow(r.get());
}

} // namespace formattest
