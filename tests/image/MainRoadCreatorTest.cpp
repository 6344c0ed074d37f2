// The main road from a host's tree to a medium, through orbx.dll alone: the host makes a data
// project, walks its source tree itself into folders and files (file URLs, sizes read from
// the sources), names the label and the file systems, adds the data-disc creator's factory
// to the creator registry and takes the one-session image the creator makes, once with the
// default UDF revision and once with 2.01; the library's writer saves the first as an ISO file.
// When ORBX_MAINROAD_CREATOR_OUT names a folder the media and the file go there for isoinfo,
// osirrox, 7zz, udfinfo and cmp to judge on Linux. The same host, with the library's writer,
// then writes a virtual DVD+RW and rewrites it in place (MainRoadInPlacePair).
#include "tests/core/EnumerationFixture.h"
#include "tests/core/OrbxDll.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IFileFormat.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IFilesystemCopy.h"
#include "orbx/IDataDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/IMultisessionDiscImageCreator.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IUDFSettings.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataProject.h"
#include "orbx/IOptions.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"
#include "orbx/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace orbx;

namespace {

std::filesystem::path windowsPath(const std::string& linuxPath)
{
    std::string p = "Z:" + linuxPath;
    std::replace(p.begin(), p.end(), '/', '\\');
    return std::filesystem::path(p);
}

class MainRoadHost {
public:
    explicit MainRoadHost(const orbxtest::OrbxDll& dll) : dll_(dll)
    {
        void* m = nullptr;
        EXPECT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(iid::Manager), &m));
        manager_ = Ref<IManager>::adopt(static_cast<IManager*>(m));
        EXPECT_TRUE(dll.call<bool>("ORBX_Project_SetManager", manager_.get()));
    }

    Ref<IString> wide(const std::wstring& s) { return Ref<IString>::adopt(manager_->CreateStringW(s.c_str(), -1)); }
    Ref<IString> narrow(const char* s) { return Ref<IString>::adopt(manager_->CreateString(s, -1)); }
    Ref<IString> urlOf(const std::filesystem::path& p)
    {
        return Ref<IString>::adopt(manager_->PathToFileUrl(wide(p.wstring()).get()));
    }

    // The tree below dir, entered as the host's own walk would.
    void enter(IDataComponentFolder* folder, const std::filesystem::path& dir)
    {
        std::vector<std::filesystem::directory_entry> entries(std::filesystem::directory_iterator(dir), {});
        std::sort(entries.begin(), entries.end());
        for (const auto& e : entries) {
            Ref<IString> name = wide(e.path().filename().wstring());
            if (e.is_directory()) {
                Ref<IDataComponentFolder> sub = Ref<IDataComponentFolder>::adopt(
                    folder->CreateFolder(name.get(), name.get(), urlOf(e.path()).get()));
                ASSERT_TRUE(sub) << e.path();
                enter(sub.get(), e.path());
            } else {
                Ref<IDataComponentFile> file = Ref<IDataComponentFile>::adopt(
                    folder->CreateFile(name.get(), name.get(), urlOf(e.path()).get(), -1, nullptr));
                ASSERT_TRUE(file) << e.path();
            }
        }
    }

    Ref<IDataProject> project(const std::filesystem::path& tree)
    {
        void* p = nullptr;
        EXPECT_TRUE(dll_.call<bool>("ORBX_Project_CreateDataProject", std::int32_t(iid::DataProject), &p));
        Ref<IDataProject> project = Ref<IDataProject>::adopt(static_cast<IDataProject*>(p));
        if (!project)
            return project;
        Ref<IDataComponent> data = Ref<IDataComponent>::adopt(project->GetDataComponent());
        data->SetLabel(narrow("MAINROAD").get());
        for (const char* fs : {"ISO9660", "Joliet", "UDF"})
            data->AddFilesystem(narrow(fs).get());
        Ref<IDataComponentFolder> root = Ref<IDataComponentFolder>::adopt(data->GetRootFolder());
        enter(root.get(), tree);
        return project;
    }

    Ref<IDiscImageCreator> creator(IProject* project)
    {
        if (!factory_) {
            factory_ = Ref<IDiscImageCreatorFactory>::adopt(
                dll_.call<IDiscImageCreatorFactory*>("ORBX_CreateMSISODiscImageCreatorFactory"));
            void* r = nullptr;
            EXPECT_TRUE(dll_.call<bool>("ORBX_Project_GetGlobalDiscImageCreatorFactory",
                                        std::int32_t(iid::MultiDiscImageCreatorFactory), &r));
            registry_ = Ref<IMultiDiscImageCreatorFactory>::adopt(static_cast<IMultiDiscImageCreatorFactory*>(r));
            if (!registry_ || !factory_)
                return {};
            registry_->AddFactory(factory_.get());
        }
        return Ref<IDiscImageCreator>::adopt(registry_->Create(project, nullptr));
    }

    // The bytes of the image's one session.
    std::vector<unsigned char> medium(IDiscImageCreator* creator)
    {
        Ref<IDiscImage> image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
        Ref<ISessionedDiscImage> sessioned = queryAs<ISessionedDiscImage>(image.get(), iid::SessionedDiscImage);
        if (!sessioned || sessioned->GetSessionCount() != 1)
            return {};
        Ref<ISessionData> data = Ref<ISessionData>::adopt(sessioned->GetSessionData(0));
        Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(data->GetStream());
        std::vector<unsigned char> out(std::size_t(stream->GetBlockCount()) * stream->GetBlockSize());
        std::size_t at = 0;
        while (at < out.size()) {
            const std::uint64_t blocks = std::min<std::uint64_t>(256, (out.size() - at) / stream->GetBlockSize());
            const std::uint64_t got = stream->Read(out.data() + at, blocks);
            if (got == 0 || stream->HasFailed())
                return {};
            at += std::size_t(got);
        }
        return out;
    }

    // The image file that the library's writer saves of the creator's image in the ISO format
    // (at path, without its extension) and reloads; its bytes, copied before the writer, which
    // deletes a file of its own when it goes.
    std::vector<unsigned char> isoFile(IDiscImageCreator* creator, const std::filesystem::path& path)
    {
        void* made = nullptr;
        if (!dll_.call<bool>("ORBX_Project_CreateOptions", std::int32_t(iid::Options), &made))
            return {};
        Ref<IOptions> options = Ref<IOptions>::adopt(static_cast<IOptions*>(made));
        options->SetValue(keyNumber(OptionKey::WriteImageFile), 1);
        made = nullptr;
        if (!dll_.call<bool>("ORBX_Project_CreateSessionedDiscImageWriter", std::int32_t(iid::DiscImageWriter), &made))
            return {};
        Ref<IDiscImageWriter> writer = Ref<IDiscImageWriter>::adopt(static_cast<IDiscImageWriter*>(made));
        Ref<IURLSerializer> serializer = Ref<IURLSerializer>::adopt(writer->GetURLSerializer());
        Ref<IFileFormat> iso = Ref<IFileFormat>::adopt(serializer->FindFormat(narrow("fileformat.discimage.iso").get()));
        if (!iso || !writer->SetCreator(creator))
            return {};
        writer->SetOptions(options.get());
        writer->SetImageFileURL(urlOf(path).get());
        writer->SetImageFileFormat(iso.get());
        if (!writer->CreateImage() || !writer->ShouldWriteImageFile() || !writer->WriteImageFile())
            return {};
        std::filesystem::path written = path;
        written += ".iso";
        std::vector<unsigned char> bytes;
        {
            std::ifstream in(written, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        writer.reset();
        EXPECT_FALSE(std::filesystem::exists(written)) << "the writer's own file goes with it";
        return bytes;
    }

    // A disc object of the enumerated drive at index t, read now.
    Ref<ICDR> disc(std::int32_t t)
    {
        if (manager_->GetDriveCount() == 0) {
            std::uint32_t elapsed = 0;
            manager_->EnumerateDevices(&elapsed, nullptr, nullptr);
        }
        Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(manager_->GetDrive(t));
        Ref<ICDReader> reader = drive ? queryAs<ICDReader>(drive.get(), iid::CDReader) : Ref<ICDReader>();
        EXPECT_TRUE(reader) << "drive " << t << " of " << manager_->GetDriveCount();
        std::int32_t error = -1;
        Ref<ICDR> disc = reader ? Ref<ICDR>::adopt(reader->CreateDisc(0, &error)) : Ref<ICDR>();
        EXPECT_EQ(error, 0) << "drive " << t;
        return disc;
    }

    // The library's writer puts the creator's image onto the disc (written in place: no eject);
    // writeMode, when not -1, is the host's choice of write mode.
    bool writeDisc(IDiscImageCreator* creator, ICDR* disc, std::int32_t writeMode = -1)
    {
        void* made = nullptr;
        if (!dll_.call<bool>("ORBX_Project_CreateOptions", std::int32_t(iid::Options), &made))
            return false;
        Ref<IOptions> options = Ref<IOptions>::adopt(static_cast<IOptions*>(made));
        options->SetValue(keyNumber(OptionKey::WriteDisc), 1);
        options->SetValue(keyNumber(OptionKey::EjectAfterWrite), 0);
        if (writeMode >= 0)
            options->SetValue(keyNumber(OptionKey::WriteMode), writeMode);
        made = nullptr;
        if (!dll_.call<bool>("ORBX_Project_CreateSessionedDiscImageWriter", std::int32_t(iid::DiscImageWriter), &made))
            return false;
        Ref<IDiscImageWriter> writer = Ref<IDiscImageWriter>::adopt(static_cast<IDiscImageWriter*>(made));
        if (!writer->SetCreator(creator) || !writer->SetTarget(disc, 0))
            return false;
        writer->SetOptions(options.get());
        return writer->CreateImage() && writer->ShouldWriteDisc() && writer->WriteDisc();
    }

    // A data project holding what the disc's file systems hold (tree, label, file-system names).
    Ref<IDataProject> continuing(ICDR* disc)
    {
        void* p = nullptr;
        EXPECT_TRUE(dll_.call<bool>("ORBX_Project_CreateDataProject", std::int32_t(iid::DataProject), &p));
        Ref<IDataProject> project = Ref<IDataProject>::adopt(static_cast<IDataProject*>(p));
        Ref<IFilesystemCopy> copy = Ref<IFilesystemCopy>::adopt(
            dll_.call<IFilesystemCopy*>("ORBX_CreateFilesystemCopy", static_cast<void*>(nullptr)));
        if (!project || !copy || !copy->SetSource(disc) ||
            !copy->SetProject(queryAs<IProject>(project.get(), iid::Project).get()) ||
            !copy->Copy(CopyTree | CopyLabel | CopyFilesystems))
            return {};
        return project;
    }

    ~MainRoadHost()
    {
        if (registry_ && factory_)
            registry_->RemoveFactory(factory_.get());
    }

private:
    const orbxtest::OrbxDll& dll_;
    Ref<IManager> manager_;
    Ref<IDiscImageCreatorFactory> factory_;
    Ref<IMultiDiscImageCreatorFactory> registry_;
};

void save(const std::vector<unsigned char>& bytes, const char* name)
{
    const char* folder = std::getenv("ORBX_MAINROAD_CREATOR_OUT");
    if (!folder)
        return;
    std::ofstream file(windowsPath(std::string(folder) + "/" + name), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << name;
}

TEST(MainRoadCreator, AHostsTreeBecomesTheMediumThroughTheDll)
{
    if (std::string(ORBX_MAINROAD_ISO).empty())
        GTEST_SKIP() << "genisoimage was not found when the build was configured: no source tree";
    const std::filesystem::path tree = windowsPath(std::filesystem::path(ORBX_MAINROAD_ISO).parent_path().string() + "/tree");
    ASSERT_TRUE(std::filesystem::is_directory(tree)) << tree;

    orbxtest::OrbxDll dll;
    ASSERT_TRUE(dll.loaded());
    {
        MainRoadHost host(dll);
        Ref<IDataProject> data = host.project(tree);
        Ref<IProject> project = queryAs<IProject>(data.get(), iid::Project);
        ASSERT_TRUE(project);
        Ref<IDiscImageCreator> creator = host.creator(project.get());
        ASSERT_TRUE(creator) << "the registry found the data-disc creator";
        ASSERT_TRUE(queryAs<IDataDiscImageCreator>(creator.get(), iid::DataDiscImageCreator));
        // Held, so that the writer below saves this build: a new one stamps its UDF descriptors
        // with the time it is made.
        Ref<IDiscImage> held = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
        const std::vector<unsigned char> udf102 = host.medium(creator.get());
        ASSERT_FALSE(udf102.empty());
        save(udf102, "udf102.iso");
        // The writer saves the same image as an ISO file and continues with the file's image.
        const char* folder = std::getenv("ORBX_MAINROAD_CREATOR_OUT");
        const std::vector<unsigned char> file =
            host.isoFile(creator.get(), folder ? windowsPath(std::string(folder) + "/written")
                                               : std::filesystem::temp_directory_path() / "mainroad-written");
        ASSERT_FALSE(file.empty());
        save(file, "image-file.iso");

        // Another creator of the same project, with UDF 2.01 selected.
        Ref<IDataDiscImageCreator> second = queryAs<IDataDiscImageCreator>(host.creator(project.get()).get(),
                                                                           iid::DataDiscImageCreator);
        ASSERT_TRUE(second);
        Ref<IUDFSettings> udf = Ref<IUDFSettings>::adopt(second->GetUDFSettings());
        ASSERT_TRUE(udf->SetRevision(0x201));
        ASSERT_TRUE(second->SetUDFSettings(udf.get()));
        const std::vector<unsigned char> udf201 = host.medium(second.get());
        ASSERT_FALSE(udf201.empty());
        save(udf201, "udf201.iso");
    }
}

// A DVD+RW written in place twice through orbx.dll and a virtual drive of vor_spti.dll: first
// the whole source tree as a fresh disc, then, continuing that disc, its "docs" folder alone:
// the creator keeps the file systems the disc holds and lays the new volume out behind the
// areas of the old one, in an image of fragments that the writer puts in place over the old
// volume's descriptors. ORBX_MAINROAD_INPLACE_OUT names the folder of the backing file; the
// medium after each write is copied there for the ISO tools to judge on Linux.
TEST(MainRoadInPlacePair, ADvdPlusRwIsWrittenAndThenRewrittenInPlace)
{
    const char* out = std::getenv("ORBX_MAINROAD_INPLACE_OUT");
    if (!out || std::string(ORBX_MAINROAD_ISO).empty())
        GTEST_SKIP() << "run by the in-place pair, which sets ORBX_MAINROAD_INPLACE_OUT";
    const std::filesystem::path tree = windowsPath(std::filesystem::path(ORBX_MAINROAD_ISO).parent_path().string() + "/tree");
    ASSERT_TRUE(std::filesystem::is_directory(tree)) << tree;
    const std::filesystem::path folder = windowsPath(out);
    const std::filesystem::path medium = folder / "dvdplusrw.img";
    constexpr std::uint64_t kCapacity = 16384;
    {
        std::ofstream fill(medium, std::ios::binary | std::ios::trunc);
        fill << std::string(kCapacity * 2048, '\xA5');
    }
    enumtest::ScenarioFolder scenario;
    enumtest::MachineSettings settings;
    scenario.use(enumtest::scenario({"Vendor=EMUDRV\nProduct=VIRTUAL RW\nRevision=1.00\nMaxTransfer=65536\n"
                                     "Medium=DVD+RW\nImmediatePolls=2\nFormatted=1\nStatus=complete\nCapacity=" +
                                     std::to_string(kCapacity) + "\nImage=" + medium.string() + "\n"}));
    orbxtest::OrbxDll dll;
    ASSERT_TRUE(dll.loaded());
    {
        MainRoadHost host(dll);
        Ref<IDataProject> first = host.project(tree);
        Ref<IDiscImageCreator> fresh = host.creator(queryAs<IProject>(first.get(), iid::Project).get());
        ASSERT_TRUE(fresh);
        Ref<ICDR> disc = host.disc(0);
        ASSERT_TRUE(disc);
        ASSERT_TRUE(host.writeDisc(fresh.get(), disc.get()));
        ASSERT_TRUE(CopyFileW(medium.c_str(), (folder / "written.img").c_str(), FALSE));

        Ref<IDataProject> second = host.project(tree / "docs");
        Ref<IDiscImageCreator> continuing = host.creator(queryAs<IProject>(second.get(), iid::Project).get());
        Ref<IMultisessionDiscImageCreator> multisession =
            queryAs<IMultisessionDiscImageCreator>(continuing.get(), iid::MultisessionDiscImageCreator);
        ASSERT_TRUE(multisession);
        disc = host.disc(0);
        ASSERT_TRUE(disc);
        ASSERT_TRUE(multisession->SetSource(disc.get())) << "the disc holds the file systems asked for";
        EXPECT_GT(multisession->GetSessionStartInBytes(), 0) << "behind the old volume's areas";
        Ref<IDiscImage> image = Ref<IDiscImage>::adopt(continuing->CreateDiscImage());
        ASSERT_TRUE(queryAs<IFragmentedDiscImage>(image.get(), iid::FragmentedDiscImage)) << "written in place";
        ASSERT_TRUE(host.writeDisc(continuing.get(), disc.get()));
        ASSERT_TRUE(CopyFileW(medium.c_str(), (folder / "rewritten.img").c_str(), FALSE));
    }
}

// Two sessions through orbx.dll on an appendable write-once medium of a virtual drive: the
// first project holds the tree's "docs" folder and is written leaving the disc open; the second
// takes the first session's tree from the disc through the file-system copy, adds the folder
// "Ünïcödé" and the file of several mebibytes, has the disc as its source and is written behind
// the first session. ORBX_MAINROAD_MULTISESSION_OUT names the folder of the backing files; the
// drives are saved there as a scenario, whose tracks tell the Linux half where each session
// lies, to put the image file's sessions at their block addresses for the ISO tools.
TEST(MainRoadMultisessionPair, ASecondProjectContinuesEachAppendableDisc)
{
    const char* out = std::getenv("ORBX_MAINROAD_MULTISESSION_OUT");
    if (!out || std::string(ORBX_MAINROAD_ISO).empty())
        GTEST_SKIP() << "run by the multisession pair, which sets ORBX_MAINROAD_MULTISESSION_OUT";
    const std::filesystem::path tree = windowsPath(std::filesystem::path(ORBX_MAINROAD_ISO).parent_path().string() + "/tree");
    ASSERT_TRUE(std::filesystem::is_directory(tree)) << tree;
    const std::filesystem::path folder = windowsPath(out);
    struct Medium {
        const char* medium;
        const char* file;
    };
    const Medium media[] = {{"CD-R", "cdr.img"}, {"DVD+R", "dvdplusr.img"}, {"DVD+R-DL", "dvdplusrdl.img"}, {"BD-R", "bdr.img"}};
    std::vector<std::string> targets;
    for (const Medium& m : media) {
        std::filesystem::remove(folder / m.file);
        targets.push_back(std::string("Vendor=EMUDRV\nProduct=VIRTUAL RW\nRevision=1.00\nMaxTransfer=65536\n") +
                          "Medium=" + m.medium + "\nImmediatePolls=2\nStatus=blank\nImage=" + (folder / m.file).string() +
                          "\n");
    }
    enumtest::ScenarioFolder scenario;
    enumtest::MachineSettings settings;
    scenario.use(enumtest::scenario(targets));
    orbxtest::OrbxDll dll;
    ASSERT_TRUE(dll.loaded());
    {
        MainRoadHost host(dll);
        for (std::int32_t t = 0; t < std::int32_t(std::size(media)); ++t) {
            SCOPED_TRACE(media[t].medium);
            Ref<IDataProject> first = host.project(tree / "docs");
            Ref<IDiscImageCreator> fresh = host.creator(queryAs<IProject>(first.get(), iid::Project).get());
            ASSERT_TRUE(fresh);
            Ref<ICDR> disc = host.disc(t);
            ASSERT_TRUE(disc);
            ASSERT_TRUE(host.writeDisc(fresh.get(), disc.get(), 0)) << "session at once, left open";

            disc = host.disc(t);
            ASSERT_TRUE(disc);
            ASSERT_FALSE(disc->IsFinalized());
            ASSERT_EQ(disc->GetSessionCount(), 1);
            Ref<IDataProject> second = host.continuing(disc.get());
            ASSERT_TRUE(second) << "the first session's tree copied from the disc";
            Ref<IDataComponent> data = Ref<IDataComponent>::adopt(second->GetDataComponent());
            Ref<IDataComponentFolder> root = Ref<IDataComponentFolder>::adopt(data->GetRootFolder());
            Ref<IString> name = host.wide(L"\u00dcn\u00efc\u00f6d\u00e9");
            Ref<IDataComponentFolder> added = Ref<IDataComponentFolder>::adopt(
                root->CreateFolder(name.get(), name.get(), host.urlOf(tree / name->GetW()).get()));
            ASSERT_TRUE(added);
            host.enter(added.get(), tree / name->GetW());
            name = host.wide(L"several mebibytes of numbers.txt");
            ASSERT_TRUE(Ref<IDataComponentFile>::adopt(
                root->CreateFile(name.get(), name.get(), host.urlOf(tree / name->GetW()).get(), -1, nullptr)));

            Ref<IDiscImageCreator> continuing = host.creator(queryAs<IProject>(second.get(), iid::Project).get());
            Ref<IMultisessionDiscImageCreator> multisession =
                queryAs<IMultisessionDiscImageCreator>(continuing.get(), iid::MultisessionDiscImageCreator);
            ASSERT_TRUE(multisession);
            ASSERT_TRUE(multisession->SetSource(disc.get()));
            EXPECT_EQ(multisession->GetSessionStartInBytes(), (disc->GetCapacity() - disc->GetFreeBlocks()) * 2048);
            ASSERT_TRUE(host.writeDisc(continuing.get(), disc.get(), 0));
            disc = host.disc(t);
            ASSERT_TRUE(disc);
            EXPECT_EQ(disc->GetSessionCount(), 2);
        }
    }
    enumtest::Module module;
    ASSERT_TRUE(module.get<int(__cdecl*)(const char*)>("VorSpti_SaveScenario")((folder / "media.ini").string().c_str()));
}

} // namespace
