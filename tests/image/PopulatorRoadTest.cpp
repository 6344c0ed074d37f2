// The main road of a data disc filled from file systems, through orbx.dll alone: the host
// makes a data project and fills it with the folder populator from a folder of its own, or
// with the file-system copy from a disc in a virtual drive (fsc.iso); the data-disc creator
// makes the image and the library's writer puts it into an ISO file and onto a blank virtual
// DVD+R and CD-R. On Linux the ISO tools find the source tree in each, cmp finds the ISO file
// at the start of each medium, and the copy's boot image equals the source's (CMakeLists.txt).
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IFeedback.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IFileFormat.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IFilesystemCopy.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataProject.h"
#include "orbx/IFolderPopulator.h"
#include "orbx/IOptions.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using orbx::Ref;

using orbxtest::windowsPath;

// Targets 0 up: the blank media of the populated project, the disc to copy, the blank media
// of the copy.
struct Target {
    const char* medium;
    const char* file;
};
constexpr Target kTargets[] = {
    {"DVD+R", "populated-dvdplusr.img"}, {"CD-R", "populated-cdr.img"}, {"DVD-ROM", "fsc-source.img"},
    {"DVD+R", "copied-dvdplusr.img"},    {"CD-R", "copied-cdr.img"},
};
constexpr int kSourceDisc = 2;

class PopulatorRoadPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        const char* out = std::getenv("ORBX_POPULATOR_ROAD_OUT");
        const char* tree = std::getenv("ORBX_POPULATE_TREE");
        if (!out || !tree || std::string(ORBX_COPY_SOURCES).empty())
            GTEST_SKIP() << "run by the populator road's pairs, which set ORBX_POPULATOR_ROAD_OUT";
        folder = windowsPath(out);
        treePath = windowsPath(tree);
        std::vector<std::string> targets;
        for (const Target& t : kTargets) {
            const std::string path = folder + "\\" + t.file;
            std::string drive =
                orbxtest::kVirtualWriter + "Medium=" + t.medium + "\nImmediatePolls=2\nImage=" + path + "\n";
            if (std::string(t.medium) == "DVD-ROM") {
                // The drive module may still hold the copy an earlier test made: it is the same.
                if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
                    ASSERT_TRUE(CopyFileA(windowsPath(std::string(ORBX_COPY_SOURCES) + "/fsc.iso").c_str(), path.c_str(),
                                          FALSE));
                }
            } else {
                DeleteFileA(path.c_str());
                drive += "Status=blank\n";
            }
            targets.push_back(drive);
        }
        useTargets(targets);
        ASSERT_NO_FATAL_FAILURE(createManager(&errors));
        ASSERT_NO_FATAL_FAILURE(enumerate(std::size(kTargets)));

        factory = Ref<orbx::IDiscImageCreatorFactory>::adopt(
            dll.call<orbx::IDiscImageCreatorFactory*>("ORBX_CreateMSISODiscImageCreatorFactory"));
        void* r = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalDiscImageCreatorFactory",
                                   std::int32_t(orbx::iid::MultiDiscImageCreatorFactory), &r));
        registry = Ref<orbx::IMultiDiscImageCreatorFactory>::adopt(static_cast<orbx::IMultiDiscImageCreatorFactory*>(r));
        ASSERT_TRUE(factory && registry);
        registry->AddFactory(factory.get());
        ASSERT_NO_FATAL_FAILURE(globalSerializer(serializer));
    }
    void TearDown() override
    {
        if (registry && factory)
            registry->RemoveFactory(factory.get());
        serializer.reset();
        registry.reset();
        factory.reset();
        HostOnVirtualDrives::TearDown();
    }

    Ref<orbx::IProject> dataProject(orbx::IDataComponent** data)
    {
        void* p = nullptr;
        EXPECT_TRUE(dll.call<bool>("ORBX_Project_CreateDataProject", std::int32_t(orbx::iid::DataProject), &p));
        auto project = Ref<orbx::IDataProject>::adopt(static_cast<orbx::IDataProject*>(p));
        if (!project)
            return {};
        *data = project->GetDataComponent();
        return orbx::queryAs<orbx::IProject>(project.get(), orbx::iid::Project);
    }
    // The project's image into name.iso and onto the blank media of targets first and first + 1;
    // the volume builder's report that a boot image carries no boot-information table
    // (-114) is no failure of the write when tolerated.
    void writeEverywhere(orbx::IProject* project, const std::string& name, int first, bool bootReportTolerated = false)
    {
        auto creator = Ref<orbx::IDiscImageCreator>::adopt(registry->Create(project, nullptr));
        ASSERT_TRUE(creator) << "the registry found the data-disc creator";
        {
            auto w = writer(creator.get(), options({{orbx::OptionKey::WriteImageFile, 1}}).get(), nullptr);
            ASSERT_TRUE(w);
            auto format = Ref<orbx::IFileFormat>::adopt(serializer->FindFormat(text("fileformat.discimage.iso").get()));
            ASSERT_TRUE(format);
            w->SetImageFileURL(url(folder + "\\" + name + "-written").get());
            w->SetImageFileFormat(format.get());
            ASSERT_TRUE(w->WriteImageFile());
            // The writer deletes a file of its own when it goes: the pair judges a copy.
            ASSERT_TRUE(CopyFileA((folder + "\\" + name + "-written.iso").c_str(), (folder + "\\" + name + ".iso").c_str(),
                                  FALSE));
        }
        for (int t = first; t < first + 2; ++t) {
            SCOPED_TRACE(kTargets[t].file);
            errors.ids.clear();
            auto target = disc(t);
            ASSERT_TRUE(target);
            auto w = writer(creator.get(),
                            options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::Verify, 1},
                                     {orbx::OptionKey::EjectAfterWrite, 0}})
                                .get(),
                            target.get());
            ASSERT_TRUE(w);
            ASSERT_TRUE(w->WriteDisc());
            EXPECT_TRUE(w->Verify(disc(t).get()));
            if (bootReportTolerated)
                errors.ids.erase(std::remove(errors.ids.begin(), errors.ids.end(), -114), errors.ids.end());
            EXPECT_TRUE(errors.ids.empty()) << "first error " << errors.ids.front();
        }
    }

    orbxtest::ErrorIds errors;
    Ref<orbx::IDiscImageCreatorFactory> factory;
    Ref<orbx::IMultiDiscImageCreatorFactory> registry;
    Ref<orbx::IURLSerializer> serializer;
    std::string folder;
    std::string treePath;
};

TEST_F(PopulatorRoadPair, AHostsFolderThroughThePopulatorOntoEachMedium)
{
    orbx::IDataComponent* raw = nullptr;
    Ref<orbx::IProject> project = dataProject(&raw);
    Ref<orbx::IDataComponent> data = Ref<orbx::IDataComponent>::adopt(raw);
    ASSERT_TRUE(project && data);
    data->SetLabel(text("POPULATED").get());
    for (const char* fs : {"ISO9660", "Joliet", "UDF"})
        data->AddFilesystem(text(fs).get());

    void* made = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateFolderPopulator", static_cast<void*>(nullptr),
                               std::int32_t(orbx::iid::FolderPopulator), &made));
    auto populator = Ref<orbx::IFolderPopulator>::adopt(static_cast<orbx::IFolderPopulator*>(made));
    auto root = Ref<orbx::IDataComponentFolder>::adopt(data->GetRootFolder());
    const std::string pattern = std::string(url(treePath)->GetA()) + "/*";
    ASSERT_TRUE(populator->PopulateFromURI(root.get(), text(pattern).get(), nullptr, orbx::PopulateRecursive)) << pattern;
    writeEverywhere(project.get(), "populated", 0);
}

TEST_F(PopulatorRoadPair, TheFilesystemCopyOfADiscOntoEachMedium)
{
    orbx::IDataComponent* raw = nullptr;
    Ref<orbx::IProject> project = dataProject(&raw);
    Ref<orbx::IDataComponent> data = Ref<orbx::IDataComponent>::adopt(raw);
    ASSERT_TRUE(project && data);
    auto copy = Ref<orbx::IFilesystemCopy>::adopt(dll.call<orbx::IFilesystemCopy*>("ORBX_CreateFilesystemCopy",
                                                                                  static_cast<void*>(nullptr)));
    ASSERT_TRUE(copy);
    auto source = disc(kSourceDisc);
    ASSERT_TRUE(source);
    ASSERT_TRUE(copy->CheckSource(source.get()));
    ASSERT_TRUE(copy->SetSource(source.get()));
    ASSERT_TRUE(copy->SetProject(project.get()));
    ASSERT_TRUE(copy->Copy(orbx::CopyTree | orbx::CopyBootImage | orbx::CopyLabel | orbx::CopyFilesystems));
    writeEverywhere(project.get(), "copied", 3, true);
}

} // namespace
