// The project family's URL registry as a host reaches it through orbx.dll: the library's
// formats it lists, how it scores a sheet, and images and projects loaded and saved by URL.
#include "ImageFileSupport.h"
#include "tests/core/OrbxDll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;
using orbxtest::takeNarrow;

namespace {

// Calls the library through its exported functions and then by slot number on untyped object
// pointers, without using its C++ classes. The fixture creates a manager, makes it the project
// family's own and obtains the URL registry; its helpers wrap strings, URLs, loading and saving.
// The tests list and score formats, then send images and projects through files and back. Slot
// numbers and argument types have to agree with the library's interfaces, as the compiler can't
// check them here. These constants are the interface numbers passed along to say which kind of
// object is wanted.
constexpr std::int32_t kMultiURLSerializer = 72;
constexpr std::int32_t kFileFormat = 70;
constexpr std::int32_t kProject = 53;
constexpr std::int32_t kSessionedDiscImage = 85;
constexpr std::int32_t kFragmentedDiscImage = 158;
constexpr std::int32_t kDiscImageProject = 113;

class UrlRegistryDll : public ::testing::Test {
protected:
    // The order matters: the manager must exist before it can be set, and it is set before the
    // registry is asked for. Each ASSERT ends the set-up at the first failure, and the test body
    // then doesn't run.
    void SetUp() override
    {
        ASSERT_TRUE(dll.loaded());
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t{1}, &manager));
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_SetManager", manager));
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalMultiURLSerializer", kMultiURLSerializer, &registry));
    }
    void TearDown() override
    {
        // Runs even when the set-up failed, hence the null checks. Strings and registry are
        // released before the manager that made or served them.
        for (void* s : strings)
            releaseSlot(s);
        if (registry)
            releaseSlot(registry);
        if (manager)
            releaseSlot(manager);
    }

    void* text(const std::string& s)
    {
        // The fixture keeps the reference until TearDown, so a test can write text(...) directly
        // as an argument and has nothing to release.
        strings.push_back(callSlot<void*>(manager, 26, s.c_str(), std::int32_t{-1}));  // CreateString
        return strings.back();
    }
    std::string urlOf(const std::wstring& path)
    {
        // The path string is needed only for the conversion, so it is released at once and doesn't
        // join the list kept for TearDown.
        void* p = callSlot<void*>(manager, 42, path.c_str(), std::int32_t{-1});  // CreateStringW
        const std::string url = takeNarrow(callSlot<void*>(manager, 60, p));     // PathToFileUrl
        releaseSlot(p);
        return url;
    }
    // GetLoadFormats (slot 4): the names of the formats listed.
    std::vector<std::string> loadFormats(std::int32_t n)
    {
        // The number narrows the list to formats that can load that kind of object; 0 lists them
        // all. A null enumerator gives an empty list.
        void* e = callSlot<void*>(registry, 4, n);
        std::vector<std::string> names;
        while (e && callSlot<bool>(e, 4)) {          // HasMore
            void* f = callSlot<void*>(e, 6, kFileFormat);  // Next
            // Name and extension are joined into one string, so a single comparison covers both as
            // well as the order.
            names.push_back(takeNarrow(callSlot<void*>(f, 3)) + " " + extension(f));
            releaseSlot(f);
        }
        if (e)
            releaseSlot(e);
        return names;
    }
    std::string extension(void* format)
    {
        void* e = callSlot<void*>(format, 5);  // GetExtensions
        // Takes only the first extension the format offers. The string is a reference of its own,
        // so the enumerator can be released before it is read.
        void* s = callSlot<void*>(e, 6, std::int32_t{10});
        releaseSlot(e);
        return takeNarrow(s);
    }
    void* load(const std::string& url, std::int32_t n)
    {
        // The result is null when no object of the wanted kind comes out; otherwise the caller
        // holds a reference and has to release it.
        return callSlot<void*>(registry, 8, text(url), n, static_cast<void*>(nullptr), static_cast<void*>(nullptr));
    }
    bool save(void* object, const std::string& url, const char* id)
    {
        // The format is picked by its id, separately from the URL, so the caller has to keep the
        // id and the file's ending in step.
        return callSlot<bool>(registry, 9, object, text(url), text(id), static_cast<void*>(nullptr));
    }

    OrbxDll dll;
    void* manager = nullptr;
    void* registry = nullptr;
    std::vector<void*> strings;
};

TEST_F(UrlRegistryDll, ListsTheLibrarysFormatsInRegistrationOrder)
{
    // The registry lists the formats of all its members by name.
    EXPECT_EQ(loadFormats(0), (std::vector<std::string>{"CUE/BIN .cue", "ISO .iso", "Vortanix Disc-Image .vordisc",
                                                        "Vortanix Project .vorprj"}));
    EXPECT_EQ(loadFormats(kFragmentedDiscImage), (std::vector<std::string>{"Vortanix Disc-Image .vordisc"}));
    EXPECT_EQ(loadFormats(kProject), (std::vector<std::string>{"Vortanix Project .vorprj"}));
    // The upper-case ending still gets the full 1.0, so the score doesn't depend on the case of
    // the letters.
    EXPECT_EQ(callSlot<double>(registry, 6, text("file:///C:/images/Disc.CUE"), static_cast<void*>(nullptr)), 1.0);
    EXPECT_EQ(callSlot<double>(registry, 6, text("file:///C:/images/disc.img"), static_cast<void*>(nullptr)), 0.9);
}

TEST_F(UrlRegistryDll, ImagesAndProjectsLoadAndSaveByUrl)
{
    const char* dir = ORBX_TESTDATA_DIR "/libcdio/cdda.cue";
    std::wstring sheet = L"Z:" + std::wstring(dir, dir + std::strlen(dir));
    for (wchar_t& c : sheet)
        if (c == L'/')
            c = L'\\';
    void* image = load(urlOf(sheet), kSessionedDiscImage);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(image, 7), 1);  // GetSessionCount
    // The sheet that has just loaded as a sessioned image must give null when another kind is
    // asked for: the number passed takes part in the choice. With null there is nothing to
    // release.
    EXPECT_EQ(load(urlOf(sheet), kFragmentedDiscImage), nullptr);

    const std::wstring stem = imagefiletest::pathOf(L"dll_registry");
    ASSERT_TRUE(save(image, urlOf(stem + L".vordisc"), "fileformat.discimage.orbx"));
    // Reading the saved file back through the registry shows that it holds a usable image, which
    // the true from save alone wouldn't.
    void* reloaded = load(urlOf(stem + L".vordisc"), kSessionedDiscImage);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(reloaded, 7), 1);
    releaseSlot(reloaded);
    releaseSlot(image);

    void* project = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateDataProject", kProject, &project));
    ASSERT_TRUE(save(project, urlOf(stem + L".vorprj"), "fileformat.project.orbx"));
    // Released before loading, so the project that comes back is built from the file while the
    // first one is already given up.
    releaseSlot(project);
    void* loaded = load(urlOf(stem + L".vorprj"), kProject);
    ASSERT_NE(loaded, nullptr);
    releaseSlot(loaded);
    DeleteFileW((stem + L".vordisc").c_str());
    DeleteFileW((stem + L".vorprj").c_str());
}

// The image format a disc-image project names is kept by its id; read back, the project
// names the registry's format of that id again, for each format the library has.
TEST_F(UrlRegistryDll, AProjectKeepsTheImageFormatItNames)
{
    const std::wstring stem = imagefiletest::pathOf(L"dll_image_format");
    // All rounds save to the same file, and each id differs from the one before, so a project left
    // over from the previous round would fail the comparison.
    for (const char* id : {"fileformat.discimage.iso", "fileformat.discimage.cuebin", "fileformat.discimage.orbx"}) {
        SCOPED_TRACE(id);
        void* format = callSlot<void*>(registry, 5, text(id));  // FindFormat
        ASSERT_NE(format, nullptr);
        void* project = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateDiscImageProject", kDiscImageProject, &project));
        void* component = callSlot<void*>(project, 12);  // GetDiscImageComponent
        ASSERT_NE(component, nullptr);
        callSlot<void>(component, 9, format);  // SetImageFormat
        // Component and format are both released before the save, so the project has to hold on to
        // the format by itself for the id to reach the file.
        releaseSlot(component);
        releaseSlot(format);
        ASSERT_TRUE(save(project, urlOf(stem + L".vorprj"), "fileformat.project.orbx"));
        releaseSlot(project);

        void* loaded = load(urlOf(stem + L".vorprj"), kDiscImageProject);
        ASSERT_NE(loaded, nullptr);
        void* back = callSlot<void*>(loaded, 12);
        ASSERT_NE(back, nullptr);
        void* backFormat = callSlot<void*>(back, 11);  // GetImageFormat
        ASSERT_NE(backFormat, nullptr);
        // Compares ids and not pointers, since the id is what the file keeps and the format object
        // is looked up anew on loading.
        EXPECT_EQ(takeNarrow(callSlot<void*>(backFormat, 4)), id);  // GetId
        releaseSlot(backFormat);
        releaseSlot(back);
        releaseSlot(loaded);
    }
    DeleteFileW((stem + L".vorprj").c_str());
}

} // namespace
