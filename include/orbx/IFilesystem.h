#pragma once
// The entry object of the ISO 9660 code: makes new volumes, attaches volumes that already
// exist in a stream or on a recorded track, and hands out the name-converter factories.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class INameConverterFactory;
class IReadStream;
class IStatusDevice;
class ITrack;
class IVolume;

class IFilesystem : public IInterface {
public:
    // The ISO 9660 volume that begins at byte 0 of the stream, or null.
    virtual IVolume* AttachVolume(IReadStream* stream, IStatusDevice* status) = 0;    // slot 3
    // The volume recorded on the track, or null for a track without recorded data.
    virtual IVolume* AttachTrackVolume(ITrack* area, IStatusDevice* status) = 0;      // slot 4
    // A new empty volume at the track's start, or null for a track with recorded data.
    virtual IVolume* CreateTrackVolume(ITrack* area, IStatusDevice* status) = 0;      // slot 5
    virtual IVolume* CreateVolume(IStatusDevice* status) = 0;                         // slot 6
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                         // slot 7
    virtual INameConverterFactory* CreateLevel1NameConverterFactory() = 0;            // slot 8
    virtual INameConverterFactory* CreateLevel2NameConverterFactory() = 0;            // slot 9
    virtual INameConverterFactory* CreateRomeoNameConverterFactory() = 0;             // slot 10
    virtual INameConverterFactory* CreateJolietNameConverterFactory() = 0;            // slot 11
    virtual INameConverterFactory* CreateJolietRestrictedNameConverterFactory() = 0;  // slot 12
    virtual INameConverterFactory* CreateNullNameConverterFactory() = 0;              // slot 13
    virtual INameConverterFactory* CreateUDFRestrictedNameConverterFactory() = 0;     // slot 14

protected:
    ~IFilesystem() = default;
};

} // namespace orbx
