#include "FsTestSupport.h"

#include "core/OrbxExports.h"
#include "project/ProjectManager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fstest {

namespace {

orbx::IManager* gManager = nullptr;

class ManagerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        void* created = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(1, &created));
        gManager = static_cast<orbx::IManager*>(created);
        orbx::ProjectManager() = gManager;
    }
    void TearDown() override
    {
        orbx::ProjectManager() = nullptr;
        gManager->Release();
        gManager = nullptr;
        ORBX_Cleanup();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ManagerEnvironment);

} // namespace

orbx::IManager* manager() { return gManager; }

orbx::Ref<orbx::IString> str(const char* text)
{
    return orbx::Ref<orbx::IString>::adopt(gManager->CreateString(text, -1));
}

orbx::Ref<orbx::IString> wstr(const std::wstring& text)
{
    return orbx::Ref<orbx::IString>::adopt(gManager->CreateStringW(text.c_str(), std::int32_t(text.size())));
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
        gManager->CreateBufferReadStream(bytes.data(), std::uint32_t(bytes.size()), nullptr));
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
