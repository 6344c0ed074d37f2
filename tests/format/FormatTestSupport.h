#pragma once
// What the format tests share: the library's manager for the whole run, also set as the
// project family's manager (the family's own set-up is not in these tests), and strings.
#include "orbx/IString.h"
#include "orbx/Ref.h"

#include <string>

namespace formattest {

orbx::Ref<orbx::IString> str(const char* text);
orbx::Ref<orbx::IString> wstr(const wchar_t* text);
std::string narrow(orbx::IString* s);  // "<null>" for null
// Adopts the reference of a returned string.
std::string take(orbx::IString* s);

} // namespace formattest
