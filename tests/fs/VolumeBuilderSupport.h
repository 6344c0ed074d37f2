#pragma once
// What the volume builder's tests share: a status device that keeps the messages, a data
// project whose tree the builder mirrors into volumes that the test hands out one after the
// other, a flags provider that reads the component's file-system names, and stream
// creators attached to files.
#include <windows.h>

#include "FsTestSupport.h"

#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IProperties.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFile.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/CISOVolumeBuilder.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "project/CDataDiscProject.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataComponentLink.h"
#include "orbx/IElToritoComponent.h"
#include "orbx/IProjectParams.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fstest {

class MessageLog final : public orbx::CInterface_Impl<orbx::IStatusDevice, orbx::iid::StatusDevice> {
public:
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties* parameters) override;
    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    orbx::IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}
    std::int32_t count(std::int32_t id) const;

    // A message as it came, with the file and Windows error it named (-1: none).
    struct Seen {
        std::int32_t id;
        std::wstring file;
        bool named;
        std::int32_t windowsError;
    };
    // The first message of that id, or null.
    const Seen* first(std::int32_t id) const;

    std::vector<std::int32_t> messages;
    std::vector<Seen> seen;
};

// A creator attached to a file: a null stream of that many bytes, or the bytes themselves.
class StreamCreator final : public orbx::CInterface_Impl<orbx::IReadStreamCreator, orbx::iid::ReadStreamCreator> {
public:
    explicit StreamCreator(std::uint64_t nullBytes) : nullBytes_(nullBytes) {}
    explicit StreamCreator(std::string bytes) : bytes_(std::move(bytes)), memory_(true) {}
    orbx::IReadStream* CreateReadStream(orbx::IString*, orbx::IStatusDevice*) override;
    orbx::IReadStream* CreateReadStreamFromLocator(orbx::IReadStreamLocator*, orbx::IStatusDevice*) override
    {
        return nullptr;
    }

private:
    std::uint64_t nullBytes_ = 0;
    std::string bytes_;
    bool memory_ = false;
};

// The flags a creator's provider would compose: level 2 names, Joliet (0x18) when the
// component lists "Joliet"; -1 when refuse is set.
struct BuilderWorld {
    BuilderWorld();
    ~BuilderWorld();
    BuilderWorld(const BuilderWorld&) = delete;

    // A new empty volume that the provider hands out from now on.
    orbx::CISOVolume* newVolume();
    void attach() { builder->SetDataComponent(component.get()); }

    orbx::Ref<orbx::IDataComponentFolder> folder(orbx::IDataComponentFolder* in, const char* name,
                                                 const char* discName);
    // A file whose data comes from its attached creator.
    orbx::Ref<orbx::IDataComponentFile> file(orbx::IDataComponentFolder* in, const char* name, const char* discName,
                                             orbx::IReadStreamCreator* creator, std::int64_t size = -1,
                                             const char* source = "null:");
    orbx::Ref<orbx::IDataComponentLink> link(orbx::IDataComponentFolder* in, const char* name, const char* discName,
                                             const char* source);
    // The volume's node at a "/"-separated path of disc names, null when absent.
    orbx::Ref<orbx::INode> at(const std::string& path);
    std::vector<std::string> childNames(orbx::IDirectory* directory);

    orbx::Ref<MessageLog> status = orbx::Ref<MessageLog>::adopt(new MessageLog);
    orbx::Ref<orbx::CISOFilesystem> filesystem;
    orbx::Ref<orbx::CISOVolume> volume;
    orbx::Ref<orbx::CDataDiscProject> project;
    orbx::Ref<orbx::IDataComponent> component;
    orbx::Ref<orbx::IDataComponentFolder> root;
    orbx::Ref<orbx::CISOVolumeBuilder> builder;
    std::vector<bool> flagsAsked;  // the large-files argument of each flags request
    bool refuse = false;
    std::int32_t provided = 0;
};

} // namespace fstest
