// The copy, dump and disc-image projects as a host runs them through orbx.dll over
// vor_spti.dll's virtual drives: the creator comes from the library's creator registry, the
// library's writer records its image. A virtual CD-ROM holds the main road's genisoimage
// image (src.iso); it is copied onto a blank CD-R, copied within its own drive through an
// image file after the medium was changed for a blank CD-R, and dumped into an ISO file and
// into the library's own image file, which a disc-image project then writes onto a blank
// DVD+R, as it writes src.iso itself. On Linux cmp finds src.iso at the start of each medium
// and of the ISO file, and the ISO tools find the source tree in them (CMakeLists.txt).
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IEnum.h"
#include "orbx/IFeedback.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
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
#include "orbx/ISourceDiscImageCreator.h"
#include "orbx/IDiscImageComponent.h"
#include "orbx/IDiscImageProject.h"
#include "orbx/IOptions.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using orbx::Ref;

constexpr std::uint64_t kBlock = 2048;

using orbxtest::windowsPath;

using orbxtest::readFile;

// The drives, targets 0 up, and the backing file each one starts with.
enum Target { kCdRom, kCdR, kDvdPlusR, kDvdPlusRAfterDump, kOwnDrive, kTargetCount };
struct Drive {
    const char* medium;
    const char* file;
    bool holdsSource;
};
constexpr Drive kDrives[kTargetCount] = {
    {"Medium=CD-ROM\nStatus=complete\n", "cdrom.img", true},
    {"Medium=CD-R\nStatus=blank\n", "copy-cdr.img", false},
    {"Medium=DVD+R\nStatus=blank\n", "loaded-dvdplusr.img", false},
    {"Medium=DVD+R\nStatus=blank\n", "dump-reloaded.img", false},
    {"Medium=CD-ROM\nStatus=complete\n", "own-drive-source.img", true},
};

class CopyThroughTheDllPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        const char* out = std::getenv("ORBX_COPY_PAIR_OUT");
        if (!out || std::string(ORBX_MAINROAD_ISO).empty())
            GTEST_SKIP() << "run by the copy pairs, which set ORBX_COPY_PAIR_OUT";
        folder = windowsPath(out);
        sourcePath = windowsPath(ORBX_MAINROAD_ISO);
        source = readFile(sourcePath);
        ASSERT_FALSE(source.empty());
        ASSERT_EQ(source.size() % kBlock, 0u);
        for (const Drive& d : kDrives) {
            DeleteFileA(file(d.file).c_str());
            if (d.holdsSource) {
                ASSERT_TRUE(CopyFileA(sourcePath.c_str(), file(d.file).c_str(), FALSE));
            }
        }
        DeleteFileA(file("own-drive-cdr.img").c_str());
        DeleteFileA(file("dump.iso").c_str());
        scenario.use(scenarioText(false));

        ASSERT_NO_FATAL_FAILURE(createManager(&errors));
        ASSERT_NO_FATAL_FAILURE(enumerate(kTargetCount));

        ASSERT_NO_FATAL_FAILURE(globalSerializer(serializer));
        void* found = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalDiscImageCreatorFactory",
                                   orbx::iid::MultiDiscImageCreatorFactory, &found));
        registry = Ref<orbx::IDiscImageCreatorFactory>::adopt(static_cast<orbx::IDiscImageCreatorFactory*>(found));
    }
    void TearDown() override
    {
        registry.reset();
        serializer.reset();
        HostOnVirtualDrives::TearDown();
    }

    std::string file(const std::string& name) const { return folder + "\\" + name; }
    // With the changed medium, the source drive holds a blank CD-R of a file of its own.
    std::string scenarioText(bool ownDriveChanged) const
    {
        std::vector<std::string> targets;
        for (int t = 0; t < kTargetCount; ++t) {
            const bool changed = ownDriveChanged && t == kOwnDrive;
            targets.push_back(orbxtest::kVirtualWriter + "ImmediatePolls=2\n" +
                              (changed ? "Medium=CD-R\nStatus=blank\n" : kDrives[t].medium) +
                              "Image=" + file(changed ? "own-drive-cdr.img" : kDrives[t].file) + "\n");
        }
        return enumtest::scenario(targets);
    }

    Ref<orbx::IProject> project(const char* maker)
    {
        void* made = nullptr;
        EXPECT_TRUE(dll.call<bool>(maker, orbx::iid::Project, &made)) << maker;
        return Ref<orbx::IProject>::adopt(static_cast<orbx::IProject*>(made));
    }
    // The registry's creator for the project, with the source disc when it takes one.
    Ref<orbx::IDiscImageCreator> creatorFor(orbx::IProject* p, orbx::ICDR* source = nullptr)
    {
        auto c = Ref<orbx::IDiscImageCreator>::adopt(registry->Create(p, nullptr));
        EXPECT_TRUE(c);
        if (c && source) {
            auto s = orbx::queryAs<orbx::ISourceDiscImageCreator>(c.get(), orbx::iid::SourceDiscImageCreator);
            EXPECT_TRUE(s && s->SetSource(source));
        }
        return c;
    }
    // A disc-image project naming the file, and its creator.
    Ref<orbx::IDiscImageCreator> loadingCreator(const std::string& path)
    {
        Ref<orbx::IProject> p = project("ORBX_Project_CreateDiscImageProject");
        auto imageProject = orbx::queryAs<orbx::IDiscImageProject>(p.get(), orbx::iid::DiscImageProject);
        EXPECT_TRUE(imageProject);
        if (!imageProject)
            return {};
        auto component = Ref<orbx::IDiscImageComponent>::adopt(imageProject->GetDiscImageComponent());
        component->SetImageURL(url(path).get());
        return creatorFor(p.get());
    }
    Ref<orbx::IOptions> discWrite()
    {
        return options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::Verify, 1}, {orbx::OptionKey::EjectAfterWrite, 0}});
    }
    // The writer writes the creator's image onto the disc in the drive and verifies it.
    void writeOnto(orbx::IDiscImageCreator* creator, std::int32_t t)
    {
        errors.ids.clear();
        Ref<orbx::ICDR> target = disc(t);
        ASSERT_TRUE(creator->CheckTarget(target.get())) << "last error " << lastError();
        auto w = writer(creator, discWrite().get(), target.get());
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->WriteDisc());
        EXPECT_TRUE(w->Verify(disc(t).get()));
        EXPECT_TRUE(errors.ids.empty()) << "first error " << errors.ids.front();
    }
    // The writer puts the creator's image into a file of that format; the copy that it keeps
    // goes to keep (the writer deletes its own file when it goes).
    void writeFile(orbx::IDiscImageCreator* creator, const char* formatId, const std::string& keep)
    {
        auto w = writer(creator, options({{orbx::OptionKey::WriteImageFile, 1}}).get(), nullptr);
        ASSERT_TRUE(w);
        auto format = Ref<orbx::IFileFormat>::adopt(serializer->FindFormat(text(formatId).get()));
        ASSERT_TRUE(format) << formatId;
        w->SetImageFileURL(url(file("written")).get());
        w->SetImageFileFormat(format.get());
        auto chosen = Ref<orbx::IString>::adopt(w->GetImageFileURL());
        std::string written(chosen->GetA());
        written = file(written.substr(written.rfind('/') + 1));
        ASSERT_TRUE(w->ShouldWriteImageFile());
        ASSERT_TRUE(w->WriteImageFile());
        ASSERT_TRUE(CopyFileA(written.c_str(), file(keep).c_str(), FALSE));
    }
    std::int32_t lastError() { return dll.call<std::int32_t>("ORBX_GetLastError"); }

    static constexpr const char* kIsoFormat = "fileformat.discimage.iso";
    static constexpr const char* kOwnFormat = "fileformat.discimage.orbx";

    orbxtest::ErrorIds errors;  // the error messages the host sees
    Ref<orbx::IURLSerializer> serializer;
    Ref<orbx::IDiscImageCreatorFactory> registry;
    std::string folder, sourcePath;
    std::vector<char> source;
};

TEST_F(CopyThroughTheDllPair, TheCdRomIsCopiedOntoABlankCdR)
{
    Ref<orbx::ICDR> cdrom = disc(kCdRom);
    auto creator = creatorFor(project("ORBX_Project_CreateCopyProject").get(), cdrom.get());
    ASSERT_TRUE(creator);
    EXPECT_GE(creator->GetImageSizeInBlocks(), std::int64_t(source.size() / kBlock));
    Ref<orbx::ICDR> cdr = disc(kCdR);
    EXPECT_FALSE(creator->NeedsImageFile(cdr.get())) << "another drive";
    writeOnto(creator.get(), kCdR);
}

TEST_F(CopyThroughTheDllPair, ACopyWithinOneDriveGoesThroughAnImageFile)
{
    Ref<orbx::ICDR> cdrom = disc(kOwnDrive);
    auto creator = creatorFor(project("ORBX_Project_CreateCopyProject").get(), cdrom.get());
    ASSERT_TRUE(creator);
    ASSERT_TRUE(creator->NeedsImageFile(disc(kOwnDrive).get()));
    writeFile(creator.get(), kOwnFormat, "own-drive.vordisc");
    creator.reset();
    cdrom.reset();

    // The host changes the medium: the drive now holds a blank CD-R.
    const std::string changed = scenario.write("changed.ini", scenarioText(true));
    ASSERT_TRUE(enumtest::Module{}.load(changed));
    auto reloaded = loadingCreator(file("own-drive.vordisc"));
    ASSERT_TRUE(reloaded);
    writeOnto(reloaded.get(), kOwnDrive);
}

TEST_F(CopyThroughTheDllPair, TheCdRomIsDumpedIntoAnIsoFileAndIntoTheOwnImageFile)
{
    Ref<orbx::ICDR> cdrom = disc(kCdRom);
    auto creator = creatorFor(project("ORBX_Project_CreateDumpDiscImageProject").get(), cdrom.get());
    ASSERT_TRUE(creator);
    EXPECT_FALSE(creator->CheckTarget(disc(kCdR).get())) << "a dump goes to no disc";
    writeFile(creator.get(), kIsoFormat, "dump.iso");
    EXPECT_EQ(readFile(file("dump.iso")), source);
    writeFile(creator.get(), kOwnFormat, "dump.vordisc");

    // The own file, named by a disc-image project, goes onto a blank DVD+R.
    auto reloaded = loadingCreator(file("dump.vordisc"));
    ASSERT_TRUE(reloaded);
    writeOnto(reloaded.get(), kDvdPlusRAfterDump);
}

TEST_F(CopyThroughTheDllPair, ADiscImageProjectNamingTheIsoGoesOntoABlankDvdPlusR)
{
    auto creator = loadingCreator(sourcePath);
    ASSERT_TRUE(creator);
    // The ISO reader hands out raw 2352-byte sectors: the track and its pregap in them.
    EXPECT_EQ(creator->GetImageSizeInBytes(), (std::int64_t(source.size() / kBlock) + 150) * 2352);
    EXPECT_EQ(creator->GetImageSizeInBlocks(), std::int64_t(source.size() / kBlock));
    writeOnto(creator.get(), kDvdPlusR);
}

} // namespace
