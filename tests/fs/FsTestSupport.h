#pragma once
// What the file-system tests share: the library's manager for the whole run, also set as
// the project family's manager, memory streams and strings.
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IReadStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fstest {

orbx::IManager* manager();
orbx::Ref<orbx::IString> str(const char* text);
orbx::Ref<orbx::IString> wstr(const std::wstring& text);
// The narrow form of a returned string, its reference adopted; "<null>" for null.
std::string take(orbx::IString* s);
std::wstring takeW(orbx::IString* s);
// A stream over bytes that must outlive it.
orbx::Ref<orbx::IReadStream> memoryStream(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::string& path);
// Whether the ANSI code page is 1252, which tests of accented narrow names need.
bool ansiIsWindows1252();

} // namespace fstest
