// The project family's exports as a host sees them: orbx.dll loaded, its manager given to
// ORBX_Project_SetManager, and the objects reached through raw slots.
#include "tests/core/OrbxDll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;
using orbxtest::takeNarrow;

namespace {

using Create = bool (*)(std::int32_t, void**);

constexpr std::int32_t kFactory = 51;
constexpr std::int32_t kProject = 53;
constexpr std::int32_t kAudioComponent = 66;
constexpr std::int32_t kOptions = 86;
constexpr std::int32_t kDataProject = 89;
constexpr std::int32_t kAudioProject = 90;
constexpr std::int32_t kMultiDiscImageCreatorFactory = 100;
constexpr std::int32_t kOptionsFilterChain = 101;
constexpr std::int32_t kMultiURLSerializer = 72;
constexpr std::int32_t kMultiStreamSerializer = 108;
constexpr std::int32_t kOptionsFilterProviderListener = 155;
constexpr std::int32_t kBuildOptionsFilter = 147;

void* const kUntouched = reinterpret_cast<void*>(0x5A5A);

std::int32_t countOf(void* object)
{
    callSlot<std::int32_t>(object, 0);
    return releaseSlot(object);
}

class ProjectExports : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dll.loaded()); }

    void* makeManager()
    {
        void* m = nullptr;
        EXPECT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t{1}, &m));
        return m;
    }
    bool setManager(void* m) { return dll.call<bool>("ORBX_Project_SetManager", m); }
    bool create(const char* name, std::int32_t iid, void** out) { return dll.call<bool>(name, iid, out); }
    void* multiFactory() { return dll.call<void*>("ORBX_Project_GetMultiFactory"); }

    // IManager slot 26 and IMultiFactory slot 3.
    void* createThroughRegistry(void* manager, void* registry, const char* typeId)
    {
        void* id = callSlot<void*>(manager, 26, typeId, std::int32_t{-1});
        void* made = callSlot<void*>(registry, 3, id);
        releaseSlot(id);
        return made;
    }

    OrbxDll dll;
};

TEST_F(ProjectExports, BeforeSetManagerOnlyTheFreeExportsWork)
{
    // A refusal for want of ORBX_Project_SetManager leaves the last error as the host left it.
    constexpr std::int32_t kHostsOwn = -7;
    dll.call<void>("ORBX_SetLastError", kHostsOwn, static_cast<void*>(nullptr));
    void* out = kUntouched;
    EXPECT_FALSE(create("ORBX_Project_CreateDataProject", kDataProject, &out));
    EXPECT_FALSE(create("ORBX_Project_CreateBuildOptionsFilter", kBuildOptionsFilter, &out));
    EXPECT_FALSE(create("ORBX_Project_CreateDataProjectFactory", kFactory, &out));
    EXPECT_FALSE(create("ORBX_Project_CreateOptionsFilterProviderAndListener", kOptionsFilterProviderListener, &out));
    EXPECT_FALSE(create("ORBX_Project_GetGlobalDiscImageCreatorFactory", kMultiDiscImageCreatorFactory, &out));
    EXPECT_FALSE(create("ORBX_Project_CreateSessionedDiscImageWriter", 88, &out));
    EXPECT_EQ(out, kUntouched);
    EXPECT_EQ(multiFactory(), nullptr);
    EXPECT_FALSE(setManager(nullptr));
    EXPECT_EQ(dll.call<std::int32_t>("ORBX_GetLastError"), kHostsOwn);

    for (auto [name, iid] : {std::pair{"ORBX_Project_CreateOptions", kOptions},
                             std::pair{"ORBX_Project_CreateOptionsFilterChain", kOptionsFilterChain}}) {
        void* made = nullptr;
        ASSERT_TRUE(create(name, iid, &made)) << name;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(releaseSlot(made), 0) << name << ": the caller holds the only reference";
    }
}

TEST_F(ProjectExports, EveryKindAndItsFactoryAfterSetManager)
{
    void* m = makeManager();
    ASSERT_TRUE(setManager(m));
    for (const char* kind : {"Data", "Audio", "Copy", "DiscImage", "DumpDiscImage", "SimpleVideo", "Erase"}) {
        const std::string project = std::string("ORBX_Project_Create") + kind + "Project";
        void* p = nullptr;
        EXPECT_TRUE(create(project.c_str(), kProject, &p)) << project;
        if (p) {
            EXPECT_EQ(releaseSlot(p), 0) << project;
        }
        void* f = nullptr;
        const std::string factory = project + "Factory";
        EXPECT_TRUE(create(factory.c_str(), kFactory, &f)) << factory;
        if (f) {
            EXPECT_EQ(releaseSlot(f), 0) << factory << ": a new factory each call";
        }
    }
    void* ex = nullptr;
    EXPECT_TRUE(dll.call<bool>("ORBX_Project_CreateDataExProject", kDataProject, &ex, std::int32_t{3}));
    if (ex)
        releaseSlot(ex);
    void* exFactory = nullptr;
    EXPECT_TRUE(create("ORBX_Project_CreateDataExProjectFactory", kFactory, &exFactory));
    if (exFactory)
        releaseSlot(exFactory);
    releaseSlot(m);
}

// The objects that fill and check data trees from file systems: refused before
// ORBX_Project_SetManager, then made with the caller's reference only.
TEST_F(ProjectExports, ThePopulatorCheckerAndFilesystemCopyNeedTheManager)
{
    constexpr std::int32_t kFolderPopulator = 96;
    constexpr std::int32_t kNodeSourceChecker = 118;
    void* out = kUntouched;
    EXPECT_FALSE(dll.call<bool>("ORBX_Project_CreateFolderPopulator", static_cast<void*>(nullptr), kFolderPopulator, &out));
    EXPECT_FALSE(create("ORBX_Project_CreateNodeSourceChecker", kNodeSourceChecker, &out));
    EXPECT_EQ(out, kUntouched);
    EXPECT_EQ(dll.call<void*>("ORBX_CreateFilesystemCopy", static_cast<void*>(nullptr)), nullptr);

    void* m = makeManager();
    ASSERT_TRUE(setManager(m));
    void* populator = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateFolderPopulator", static_cast<void*>(nullptr), kFolderPopulator,
                               &populator));
    EXPECT_EQ(releaseSlot(populator), 0);
    void* checker = nullptr;
    ASSERT_TRUE(create("ORBX_Project_CreateNodeSourceChecker", kNodeSourceChecker, &checker));
    EXPECT_EQ(releaseSlot(checker), 0);
    out = kUntouched;
    EXPECT_FALSE(create("ORBX_Project_CreateNodeSourceChecker", kFolderPopulator, &out));
    EXPECT_EQ(out, nullptr);
    void* copy = dll.call<void*>("ORBX_CreateFilesystemCopy", static_cast<void*>(nullptr));
    ASSERT_NE(copy, nullptr);
    void* same = nullptr;
    EXPECT_TRUE(callSlot<bool>(copy, 2, std::int32_t{184}, &same));
    releaseSlot(same);
    EXPECT_EQ(releaseSlot(copy), 0);
    releaseSlot(m);
}

TEST_F(ProjectExports, ARefusedInterfaceLeavesNullAndNoObject)
{
    void* m = makeManager();
    ASSERT_TRUE(setManager(m));
    const std::int32_t before = countOf(m);
    void* out = kUntouched;
    EXPECT_FALSE(create("ORBX_Project_CreateDataProject", kAudioComponent, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(countOf(m), before) << "the refused project and its components are gone";
    out = kUntouched;
    EXPECT_FALSE(create("ORBX_Project_CreateCopyProject", kDataProject, &out)) << "a copy project is a plain project";
    EXPECT_EQ(out, nullptr);

    void* data = nullptr;
    ASSERT_TRUE(create("ORBX_Project_CreateDataProject", kDataProject, &data));
    EXPECT_EQ(takeNarrow(callSlot<void*>(data, 4)), "project.datadisc");
    releaseSlot(data);

    // The provider leaves out as it was.
    out = kUntouched;
    EXPECT_FALSE(create("ORBX_Project_CreateOptionsFilterProviderAndListener", 999, &out));
    EXPECT_EQ(out, kUntouched);
    void* listener = nullptr;
    EXPECT_TRUE(create("ORBX_Project_CreateOptionsFilterProviderAndListener", kOptionsFilterProviderListener, &listener));
    if (listener) {
        EXPECT_EQ(releaseSlot(listener), 0);
    }
    releaseSlot(m);
}

TEST_F(ProjectExports, TheRegistriesAfterSetManager)
{
    void* m = makeManager();
    ASSERT_TRUE(setManager(m));
    void* registry = multiFactory();
    ASSERT_NE(registry, nullptr);
    void* audio = createThroughRegistry(m, registry, "project.audiodisc");
    ASSERT_NE(audio, nullptr);
    void* face = nullptr;
    EXPECT_TRUE(callSlot<bool>(audio, 2, kAudioProject, &face));
    if (face)
        releaseSlot(face);
    releaseSlot(audio);
    void* data = createThroughRegistry(m, registry, "project.datadisc");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(callSlot<bool>(data, 2, kDataProject, &face));
    if (face)
        releaseSlot(face);
    releaseSlot(data);
    releaseSlot(registry);

    for (auto [name, iid] : {std::pair{"ORBX_Project_GetGlobalMultiURLSerializer", kMultiURLSerializer},
                             std::pair{"ORBX_Project_GetGlobalMultiStreamSerializer", kMultiStreamSerializer},
                             std::pair{"ORBX_Project_GetGlobalDiscImageCreatorFactory", kMultiDiscImageCreatorFactory}}) {
        void* singleton = nullptr;
        void* again = nullptr;
        ASSERT_TRUE(create(name, iid, &singleton)) << name;
        ASSERT_TRUE(create(name, iid, &again)) << name;
        EXPECT_EQ(singleton, again) << name;
        releaseSlot(again);
        EXPECT_GT(releaseSlot(singleton), 0) << name << ": the singleton keeps its own reference";
    }
    releaseSlot(m);
}

TEST_F(ProjectExports, AnEraseProjectThroughTheGlobalCreatorRegistry)
{
    void* m = makeManager();
    ASSERT_TRUE(setManager(m));
    void* creators = nullptr;
    ASSERT_TRUE(create("ORBX_Project_GetGlobalDiscImageCreatorFactory", kMultiDiscImageCreatorFactory, &creators));
    void* erase = nullptr;
    ASSERT_TRUE(create("ORBX_Project_CreateEraseProject", kProject, &erase));
    void* creator = callSlot<void*>(creators, 3, erase, static_cast<void*>(nullptr));
    ASSERT_NE(creator, nullptr);
    EXPECT_TRUE(callSlot<bool>(creator, 11, static_cast<void*>(nullptr))) << "NeedsErase";
    void* held = callSlot<void*>(creator, 14);
    EXPECT_EQ(held, erase) << "GetProject";
    releaseSlot(held);
    releaseSlot(creator);

    void* data = nullptr;
    ASSERT_TRUE(create("ORBX_Project_CreateDataProject", kProject, &data));
    EXPECT_EQ(callSlot<void*>(creators, 3, data, static_cast<void*>(nullptr)), nullptr) << "no creator takes it";
    releaseSlot(data);
    releaseSlot(erase);
    releaseSlot(creators);
    releaseSlot(m);
}

// IProject slot 10 gives the parameters; their slot 5 tells whether the image mode is fixed.
bool imageModeFixed(void* project)
{
    void* params = callSlot<void*>(project, 10);
    const bool fixed = callSlot<bool>(params, 5);
    releaseSlot(params);
    return fixed;
}

TEST_F(ProjectExports, TheExtendedDataFactoryTakesTheFlagsButNotTheRegistrysTypeId)
{
    void* m = makeManager();
    ASSERT_TRUE(setManager(m));
    for (std::int32_t flags : {0, 1}) {
        void* ex = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateDataExProject", kDataProject, &ex, flags));
        EXPECT_EQ(imageModeFixed(ex), flags == 1) << flags;
        releaseSlot(ex);
    }
    // The extended factory's own projects fix the parameters; the registry's data project
    // comes from the plain data factory, registered first under the same id.
    void* registry = multiFactory();
    void* data = createThroughRegistry(m, registry, "project.datadisc");
    ASSERT_NE(data, nullptr);
    void* face = nullptr;
    ASSERT_TRUE(callSlot<bool>(data, 2, kDataProject, &face));
    EXPECT_FALSE(imageModeFixed(face));
    releaseSlot(face);
    releaseSlot(data);
    void* exFactory = nullptr;
    ASSERT_TRUE(create("ORBX_Project_CreateDataExProjectFactory", kFactory, &exFactory));
    void* exProject = callSlot<void*>(exFactory, 3);
    ASSERT_NE(exProject, nullptr);
    ASSERT_TRUE(callSlot<bool>(exProject, 2, kDataProject, &face));
    EXPECT_TRUE(imageModeFixed(face));
    releaseSlot(face);
    releaseSlot(exProject);
    releaseSlot(exFactory);
    releaseSlot(registry);
    releaseSlot(m);
}

TEST_F(ProjectExports, ASecondSetManagerReplacesTheSingletonsAndEarlierObjectsKeepWorking)
{
    void* m = makeManager();
    ASSERT_TRUE(setManager(m));
    void* first = multiFactory();
    void* project = nullptr;
    ASSERT_TRUE(create("ORBX_Project_CreateDataProject", kDataProject, &project));

    ASSERT_TRUE(setManager(m));
    void* second = multiFactory();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    void* factory = nullptr;
    EXPECT_TRUE(create("ORBX_Project_CreateDataProjectFactory", kFactory, &factory)) << "the manager is still stored";
    if (factory)
        releaseSlot(factory);
    EXPECT_EQ(takeNarrow(callSlot<void*>(project, 4)), "project.datadisc");
    void* audio = createThroughRegistry(m, first, "project.audiodisc");
    EXPECT_NE(audio, nullptr) << "the earlier registry still makes projects";
    if (audio)
        releaseSlot(audio);
    EXPECT_EQ(releaseSlot(first), 0) << "the registry's own reference went with the replacement";
    releaseSlot(second);
    releaseSlot(project);
    releaseSlot(m);
}

TEST_F(ProjectExports, AfterCleanupTheExportsAnswerFalseAndHeldObjectsCanStillBeReleased)
{
    void* m = makeManager();
    ASSERT_TRUE(setManager(m));
    void* project = nullptr;
    ASSERT_TRUE(create("ORBX_Project_CreateDataProject", kDataProject, &project));
    void* factory = nullptr;
    ASSERT_TRUE(create("ORBX_Project_CreateAudioProjectFactory", kFactory, &factory));

    dll.call<void>("ORBX_Cleanup");
    void* out = kUntouched;
    EXPECT_FALSE(create("ORBX_Project_CreateDataProject", kDataProject, &out));
    EXPECT_FALSE(create("ORBX_Project_CreateDataProjectFactory", kFactory, &out));
    EXPECT_EQ(out, kUntouched);
    EXPECT_EQ(multiFactory(), nullptr);

    // The project, the factory and the host's reference still reach a live manager object.
    EXPECT_EQ(takeNarrow(callSlot<void*>(project, 4)), "project.datadisc");
    EXPECT_EQ(releaseSlot(project), 0);
    EXPECT_EQ(releaseSlot(factory), 0);
    EXPECT_EQ(countOf(m), 1) << "only the host's reference is left";
    EXPECT_EQ(releaseSlot(m), 0);
}

} // namespace
