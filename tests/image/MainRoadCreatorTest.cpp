// The main road from a host's tree to a medium, through orbx.dll alone: the host makes a data
// project, walks its source tree itself into folders and files (file URLs, sizes read from
// the sources), names the label and the file systems, adds the data-disc creator's factory
// to the creator registry and takes the one-session image the creator makes, once with the
// default UDF revision and once with 2.01. When ORBX_MAINROAD_CREATOR_OUT names a folder the
// media go there for isoinfo, osirrox, 7zz and udfinfo to judge on Linux.
#include "tests/core/OrbxDll.h"

#include "core/IManager.h"
#include "core/IString.h"
#include "core/InterfaceNumbers.h"
#include "core/Ref.h"
#include "image/IDataDiscImageCreator.h"
#include "image/IDiscImageCreatorFactory.h"
#include "image/IMultiDiscImageCreatorFactory.h"
#include "image/ISessionData.h"
#include "image/ISessionedDiscImage.h"
#include "image/IUDFSettings.h"
#include "project/IDataComponent.h"
#include "project/IDataComponentFile.h"
#include "project/IDataComponentFolder.h"
#include "project/IDataProject.h"
#include "project/IProject.h"
#include "stream/IBlockReadStream.h"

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
        const std::vector<unsigned char> udf102 = host.medium(creator.get());
        ASSERT_FALSE(udf102.empty());
        save(udf102, "udf102.iso");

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

} // namespace
