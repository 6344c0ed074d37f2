#include "FormatTestSupport.h"

#include "core/IManager.h"
#include "core/OrbxExports.h"
#include "project/ProjectManager.h"

#include <gtest/gtest.h>

namespace formattest {

namespace {

class ManagerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        void* manager = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(1, &manager));
        manager_ = static_cast<orbx::IManager*>(manager);
        orbx::ProjectManager() = manager_;
    }
    void TearDown() override
    {
        orbx::ProjectManager() = nullptr;
        manager_->Release();
        ORBX_Cleanup();
    }

private:
    orbx::IManager* manager_ = nullptr;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ManagerEnvironment);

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

std::string take(orbx::IString* s)
{
    orbx::Ref<orbx::IString> r = orbx::Ref<orbx::IString>::adopt(s);
    return narrow(r.get());
}

} // namespace formattest
