// Projects: their components and the enumeration over them, the kind faces, the sub-type
// and its listeners, the parameters each kind makes, and what a dying project leaves
// behind.
#include "FailingAllocations.h"
#include "ProjectTestSupport.h"

#include "orbx/IComponent.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataProject.h"
#include "orbx/IDiscImageComponent.h"
#include "orbx/IDiscImageProject.h"
#include "project/CAudioComponent_Impl.h"
#include "project/CDiscImageComponent_Impl.h"
#include "project/CSimpleVideoComponent_Impl.h"
#include "project/ProjectFactories.h"

#include <gtest/gtest.h>

#include <functional>

using namespace projecttest;
using orbx::Ref;

namespace {

using Types = std::vector<std::string>;

Ref<orbx::IFactory> dataFactory() { return adopt(orbx::CreateDataDiscProjectFactory(manager())); }

TEST(Project, DataComponentsEnumeratedByFoldedTypeName)
{
    auto project = makeProject(dataFactory().get());
    ASSERT_TRUE(project);
    struct Case {
        const char* type;
        Types expected;
    };
    const Case cases[] = {
        {nullptr, {"Data", "ElTorito"}}, {"Data", {"Data"}},   {"dAtA", {"Data"}},
        {"DATA", {"Data"}},              {"ElTorito", {"ElTorito"}}, {"Audio", {}},
        {"Dat", {}},                     {"Data ", {}},
    };
    for (const Case& c : cases) {
        auto type = c.type ? str(c.type) : Ref<orbx::IString>();
        EXPECT_EQ(componentTypes(project->EnumComponents(type.get())), c.expected) << (c.type ? c.type : "null");
    }
    // Only a to z are folded: U+00E4 and U+00C4 stay apart.
    EXPECT_TRUE(componentTypes(project->EnumComponents(wstr(L"D\u00e4ta").get())).empty());
}

TEST(Project, EnumeratorAndItsCloneKeepTheProjectAndTheirPlace)
{
    Log log;
    ProjectListener l("L", &log);
    auto project = makeProject(dataFactory().get());
    project->AddListener(&l);
    auto e = adopt(project->EnumComponents(nullptr));
    EXPECT_EQ(e->GetCount(), 2);
    adopt(e->Next(orbx::iid::Component));
    auto clone = adopt(e->Clone());
    e.reset();
    project->RemoveListener(&l);
    project->AddListener(&l);
    project.reset();
    EXPECT_EQ(log.back(), "attach L") << "the clone holds the project";
    EXPECT_EQ(componentTypes(clone.detach()), Types{"ElTorito"});
    EXPECT_EQ(log.back(), "detach L");
}

TEST(Project, KindFacesAndTheNumbersEachKindAnswers)
{
    auto data = adopt(dataFactory()->Create());
    auto image = adopt(adopt(orbx::CreateDiscImageProjectFactory(manager()))->Create());
    auto copy = adopt(adopt(orbx::CreateCopyDiscProjectFactory(manager()))->Create());
    ASSERT_TRUE(data && image && copy);
    struct Case {
        orbx::IInterface* project;
        std::int32_t number;
        bool answers;
    };
    const Case cases[] = {
        {data.get(), 0, true},       {data.get(), 53, true},   {data.get(), 89, true},
        {data.get(), 113, false},    {image.get(), 53, true},  {image.get(), 113, true},
        {image.get(), 89, false},    {copy.get(), 0, true},    {copy.get(), 53, true},
        {copy.get(), 89, false},     {copy.get(), 90, false},  {data.get(), 56, false},
    };
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.project->QueryInterface(c.number, &out), c.answers) << c.number;
        // Every number a kind answers gives the same face: the one its factory handed out.
        EXPECT_EQ(out, c.answers ? static_cast<void*>(c.project) : nullptr) << c.number;
        if (out)
            static_cast<orbx::IInterface*>(out)->Release();
    }
    EXPECT_TRUE(componentTypes(static_cast<orbx::IProject*>(static_cast<void*>(copy.get()))->EnumComponents(nullptr)).empty());

    auto* dp = static_cast<orbx::IDataProject*>(static_cast<void*>(data.get()));
    auto dc = adopt(dp->GetDataComponent());
    ASSERT_TRUE(dc);
    EXPECT_EQ(take(dc->GetType()), "Data");
    EXPECT_EQ(adopt(dc->GetProject()).get(), data.get()) << "components are owned by the kind face";
    auto et = adopt(dp->GetElToritoComponent());
    ASSERT_TRUE(et);
    EXPECT_EQ(take(et->GetType()), "ElTorito");
    auto* ip = static_cast<orbx::IDiscImageProject*>(static_cast<void*>(image.get()));
    auto ic = adopt(ip->GetDiscImageComponent());
    ASSERT_TRUE(ic);
    EXPECT_EQ(take(ic->GetType()), "DiscImage");
    EXPECT_EQ(take(ip->GetType()), "project.discimage");
}

TEST(Project, SubTypeIsToldBeforeItChanges)
{
    Log log;
    ProjectListener a("A", &log), b("B", &log);
    auto project = makeProject(dataFactory().get());
    EXPECT_EQ(take(project->GetSubType()), "<null>");
    project->AddListener(&a);
    project->AddListener(&b);
    auto first = str("first");
    project->SetSubType(first.get());
    project->SetSubType(first.get());
    project->SetSubType(nullptr);
    EXPECT_EQ(log, (Log{"attach A", "attach B", "sub <null>->first A", "sub <null>->first B", "sub first->first A",
                        "sub first->first B", "sub first-><null> A", "sub first-><null> B"}));
    EXPECT_EQ(take(project->GetSubType()), "<null>");
    project->RemoveListener(&a);
    project->RemoveListener(&a);
    project->RemoveListener(&b);
}

TEST(Project, DestructionDetachesEachListenerOnceAndReleasesNone)
{
    Log log;
    ProjectListener a("A", &log), b("B", &log), gone("C", &log);
    auto project = makeProject(dataFactory().get());
    project->AddListener(&a);
    project->AddListener(&gone);
    project->AddListener(&b);
    project->AddListener(&a);
    project->RemoveListener(&gone);
    log.clear();
    project.reset();
    EXPECT_EQ(log, (Log{"detach A", "detach B", "detach A"}));
    EXPECT_EQ(a.heldByOthers() + b.heldByOthers() + gone.heldByOthers(), 0);
}

TEST(Project, PartsThatOutliveTheProjectNoLongerReachIt)
{
    auto project = makeProject(dataFactory().get());
    auto params = adopt(project->GetParams());
    auto* dp = static_cast<orbx::IDataProject*>(static_cast<void*>(project.get()));
    auto data = adopt(dp->GetDataComponent());
    auto boot = adopt(dp->GetElToritoComponent());
    auto props = adopt(project->GetProperties());
    EXPECT_EQ(adopt(data->GetProject()).get(), static_cast<void*>(project.get()));
    project.reset();
    EXPECT_EQ(adopt(data->GetProject()).get(), nullptr);
    EXPECT_EQ(adopt(boot->GetProject()).get(), nullptr);
    auto root = adopt(data->GetRootFolder());
    EXPECT_TRUE(root) << "the component itself still works";
    EXPECT_EQ(params->GetImageMode(), 0);
}

TEST(Project, ParametersOfEachKind)
{
    struct Case {
        orbx::IFactory* (*make)(orbx::IManager*);
        const char* type;
        bool fixed;
    };
    const Case cases[] = {
        {orbx::CreateDataDiscProjectFactory, "project.datadisc", false},
        {orbx::CreateDataDiscExProjectFactory, "project.datadisc", true},
        {orbx::CreateAudioDiscProjectFactory, "project.audiodisc", true},
        {orbx::CreateDiscImageProjectFactory, "project.discimage", true},
        {orbx::CreateSimpleVideoDiscProjectFactory, "project.simplevideo", true},
        {orbx::CreateCopyDiscProjectFactory, "project.copydisc", false},
        {orbx::CreateDumpDiscImageProjectFactory, "project.dumpdiscimage", true},
        {orbx::CreateEraseProjectFactory, "project.erasedisc", true},
    };
    for (const Case& c : cases) {
        auto factory = adopt(c.make(manager()));
        auto project = makeProject(factory.get());
        ASSERT_TRUE(project) << c.type;
        EXPECT_EQ(take(project->GetType()), c.type);
        EXPECT_EQ(adopt(project->GetFactory()).get(), factory.get());
        auto params = adopt(project->GetParams());
        EXPECT_EQ(params->IsImageModeFixed(), c.fixed) << c.type;
        EXPECT_EQ(params->GetImageMode(), c.fixed ? 1 : 0) << c.type;
        EXPECT_TRUE(adopt(project->GetProperties())) << c.type;
    }
}

TEST(Project, CreateAnswersNullWhenAPartCannotBeMade)
{
    struct Case {
        orbx::IFactory* (*make)(orbx::IManager*);
        std::size_t components;
    };
    const Case cases[] = {
        {orbx::CreateDataDiscProjectFactory, 2},   {orbx::CreateDataDiscExProjectFactory, 2},
        {orbx::CreateAudioDiscProjectFactory, 1},  {orbx::CreateDiscImageProjectFactory, 1},
        {orbx::CreateSimpleVideoDiscProjectFactory, 1}, {orbx::CreateCopyDiscProjectFactory, 0},
        {orbx::CreateDumpDiscImageProjectFactory, 0},   {orbx::CreateEraseProjectFactory, 0},
    };
    for (const Case& c : cases) {
        auto factory = adopt(c.make(manager()));
        const std::string type = take(factory->GetType());
        // Each allocation of Create in turn fails, until Create needs no more of them.
        for (int n = 0;; ++n) {
            ASSERT_LT(n, 1000) << type;
            failAllocation(n);
            auto project = adopt(static_cast<orbx::IProject*>(static_cast<void*>(factory->Create())));
            const bool failed = allocationFailed();
            failAllocation(-1);
            if (project) {
                // Whatever it survived, a project comes with all its components.
                EXPECT_EQ(componentTypes(project->EnumComponents(nullptr)).size(), c.components) << type << " " << n;
            }
            if (!failed) {
                EXPECT_TRUE(project) << type;
                EXPECT_GT(n, 2) << type << ": Create allocates the project, its parameters and properties";
                break;
            }
        }
    }
}

// A listener of any kind of the projects' parts, made of a bare table: only its registration
// (slot 3 OnAttached, slot 4 OnDetached) is sent to it here, and it counts both.
struct RegistrationListener {
    void* const* table;
    int attached = 0;
    int detached = 0;

    template <class I> I* as() { return static_cast<I*>(static_cast<void*>(this)); }
};

std::int32_t __attribute__((thiscall)) uncounted(RegistrationListener*) { return 1; }
bool __attribute__((thiscall)) noInterface(RegistrationListener*, std::int32_t, void** out)
{
    *out = nullptr;
    return false;
}
bool __attribute__((thiscall)) heardAttached(RegistrationListener* self, void*)
{
    ++self->attached;
    return true;
}
void __attribute__((thiscall)) heardDetached(RegistrationListener* self, void*) { ++self->detached; }

void* const kRegistrationTable[] = {
    reinterpret_cast<void*>(&uncounted),     reinterpret_cast<void*>(&uncounted),
    reinterpret_cast<void*>(&noInterface),   reinterpret_cast<void*>(&heardAttached),
    reinterpret_cast<void*>(&heardDetached),
};

// Registering a listener with a project or any of its parts when the list cannot grow: the
// shortage stays inside the slot, and the listener is either registered and told so (and
// detached when the object goes) or neither.
TEST(Project, AListenerThatCannotBeRegisteredIsNeitherAttachedNorThrownAt)
{
    using Register = std::function<void(RegistrationListener&, int failAt)>;
    auto copyFactory = adopt(orbx::CreateCopyDiscProjectFactory(manager()));
    const std::pair<const char*, Register> cases[] = {
        {"project", [&](RegistrationListener& l, int n) {
             auto project = makeProject(copyFactory.get());
             failAllocation(n);
             project->AddListener(l.as<orbx::IProjectListener>());
         }},
        {"parameters", [&](RegistrationListener& l, int n) {
             auto params = adopt(makeProject(copyFactory.get())->GetParams());
             failAllocation(n);
             params->AddListener(l.as<orbx::IProjectParamsListener>());
         }},
        {"data", [&](RegistrationListener& l, int n) {
             auto data = newDataComponent();
             failAllocation(n);
             data->AddListener(l.as<orbx::IDataComponentListener>());
         }},
        {"El Torito", [&](RegistrationListener& l, int n) {
             auto boot = adopt(orbx::CElToritoComponent::create(manager(), nullptr));
             failAllocation(n);
             boot->AddListener(l.as<orbx::IElToritoComponentListener>());
         }},
        {"audio", [&](RegistrationListener& l, int n) {
             auto audio = adopt(orbx::CAudioComponent_Impl::create(manager(), nullptr));
             failAllocation(n);
             audio->AddListener(l.as<orbx::IAudioComponentListener>());
         }},
        {"disc image", [&](RegistrationListener& l, int n) {
             auto image = adopt(orbx::CDiscImageComponent_Impl::create(manager(), nullptr));
             failAllocation(n);
             image->AddListener(l.as<orbx::IDiscImageComponentListener>());
         }},
        {"simple video", [&](RegistrationListener& l, int n) {
             auto video = adopt(orbx::CSimpleVideoComponent_Impl::create(manager(), nullptr));
             failAllocation(n);
             video->AddListener(l.as<orbx::ISimpleVideoComponentListener>());
         }},
    };
    for (const auto& [what, add] : cases) {
        for (int n = 0;; ++n) {
            ASSERT_LT(n, 10) << what;
            RegistrationListener listener{kRegistrationTable};
            bool threw = false;
            bool failed = false;
            try {
                add(listener, n);
                failed = allocationFailed();
                failAllocation(-1);
            } catch (...) {
                failed = allocationFailed();
                failAllocation(-1);
                threw = true;
            }
            EXPECT_FALSE(threw) << what << ": allocation " << n << " failed out of AddListener";
            EXPECT_EQ(listener.attached, listener.detached) << what << " " << n;
            if (!failed) {
                EXPECT_EQ(listener.attached, 1) << what;
                break;
            }
        }
    }
}

} // namespace
