#include "FsTestSupport.h"

#include "tests/support/LibraryEnvironment.h"

#include "orbx/OrbxExports.h"
#include "core/ProjectManager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fstest {

namespace {

const bool gLibrary = orbxtest::registerLibraryEnvironment(orbxtest::AsProjectManager::Yes);

} // namespace

orbx::IManager* manager() { return orbxtest::libraryManager(); }

orbx::Ref<orbx::IString> str(const char* text)
{
    return orbx::Ref<orbx::IString>::adopt(orbxtest::libraryManager()->CreateString(text, -1));
}

orbx::Ref<orbx::IString> wstr(const std::wstring& text)
{
    return orbx::Ref<orbx::IString>::adopt(orbxtest::libraryManager()->CreateStringW(text.c_str(), std::int32_t(text.size())));
}

std::string take(orbx::IString* s)
{
    orbx::Ref<orbx::IString> r = orbx::Ref<orbx::IString>::adopt(s);
    return r ? r->GetA() : "<null>";
}

std::wstring takeW(orbx::IString* s)
{
    orbx::Ref<orbx::IString> r = orbx::Ref<orbx::IString>::adopt(s);
    return r ? r->GetW() : L"<null>";
}

orbx::Ref<orbx::IReadStream> memoryStream(const std::vector<std::uint8_t>& bytes)
{
    return orbx::Ref<orbx::IReadStream>::adopt(
        orbxtest::libraryManager()->CreateBufferReadStream(bytes.data(), std::uint32_t(bytes.size()), nullptr));
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool ansiIsWindows1252()
{
    return GetACP() == 1252;
}

} // namespace fstest
