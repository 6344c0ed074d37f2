#pragma once
// The entry object of the ISO 9660 code, over a manager and a file-system flags word that
// it hands to every volume it makes or attaches.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystem.h"

namespace orbx {


class CISOFilesystem final : public CInterface_Impl<IFilesystem, iid::Filesystem> {
public:
    CISOFilesystem(IManager* manager, std::uint32_t flags) : manager_(manager), flags_(flags) {}

    IVolume* AttachVolume(IReadStream* stream, IStatusDevice* status) override;                 // slot 3
    IVolume* AttachTrackVolume(ITrack* area, IStatusDevice* status) override;                   // slot 4
    IVolume* CreateTrackVolume(ITrack* area, IStatusDevice* status) override;                   // slot 5
    IVolume* CreateVolume(IStatusDevice* status) override;                                      // slot 6
    void DeletingDestructor(std::uint32_t flags) override;                                      // slot 7
    INameConverterFactory* CreateLevel1NameConverterFactory() override;                         // slot 8
    INameConverterFactory* CreateLevel2NameConverterFactory() override;                         // slot 9
    INameConverterFactory* CreateRomeoNameConverterFactory() override;                          // slot 10
    INameConverterFactory* CreateJolietNameConverterFactory() override;                         // slot 11
    INameConverterFactory* CreateJolietRestrictedNameConverterFactory() override;               // slot 12
    INameConverterFactory* CreateNullNameConverterFactory() override;                           // slot 13
    INameConverterFactory* CreateUDFRestrictedNameConverterFactory() override;                  // slot 14

    // The manager with a reference for the caller.
    IManager* GetManager();
    std::uint32_t flags() const { return flags_; }

    // The volume that begins at the stream's byte 0, the stream standing for the disc from
    // startAddress on.
    IVolume* AttachVolumeAt(IReadStream* stream, std::uint32_t startAddress, IStatusDevice* status);

private:
    INameConverterFactory* makeFactory(int kind);

    Ref<IManager> manager_;
    const std::uint32_t flags_;
};

} // namespace orbx
