#pragma once
// One session of CD-DA tracks made from an audio component: its descriptor and a block
// stream that holds, per track, the pregap as zero blocks and then the track's blocks from
// the CD-audio chain. Building only joins streams: no track is decoded before its blocks are
// read.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/IBlockReadStream.h"

#include <cstdint>

namespace orbx {

class IAudioComponent;
class IStatusDevice;

class CAudioCDSession final : public CInterface_Impl<ISessionData, iid::SessionData> {
public:
    CAudioCDSession() = default;

    ISessionDescriptor* GetDescriptor() override { return Ref<ISessionDescriptor>(descriptor_).detach(); }  // slot 3
    IBlockReadStream* GetStream() override { return Ref<IBlockReadStream>(stream_).detach(); }              // slot 4

    // Replaces descriptor and stream with those of the component's segments (1 to 99).
    // statusDevice receives the streams' messages; the tracks' progress goes, as steps of
    // one job, to currentStatusDevice (null: statusDevice). Bit 0 of creationFlags makes a
    // read error of a track fail the read. firstAddress is the address of the first pregap's
    // first block. False, with nothing kept, when a part cannot be made.
    bool Build(IAudioComponent* component, IStatusDevice* statusDevice, IStatusDevice* currentStatusDevice,
               std::uint32_t creationFlags, double defaultPause, std::int32_t firstAddress);

private:
    ~CAudioCDSession() override = default;

    Ref<ISessionDescriptor> descriptor_;
    Ref<IBlockReadStream> stream_;
};

} // namespace orbx
