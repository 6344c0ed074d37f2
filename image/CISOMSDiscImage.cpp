/*
 * Builds a one-track data session from an ISO volume. Build finds the track's place on the target
 * disc, sets the volume's sectors and alignment before building it, and then lays gap, volume and
 * zero padding end to end as the session's stream. A second chain without the gap feeds the
 * verifier, and a descriptor with the same lengths goes with the session data into AddSession.
 * Release tells the owner when a single reference is left.
 */
#include "image/CISOMSDiscImage.h"

#include "disc/SectorFormat.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/DataDiscTarget.h"
#include "image/IDataDiscImageOwner.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace orbx {

namespace {

constexpr std::uint32_t kBlockSize = 2048;
constexpr std::uint32_t kSessionAlignment = 16;
constexpr std::uint64_t kCDPaddingBase = 150;
constexpr std::uint64_t kMinTrackBlocks = 304;

// For example, 17 with a multiple of 16 gives 32, and 32 stays 32. The multiple must not be zero.
std::uint64_t roundUp(std::uint64_t value, std::uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

} // namespace

CISOMSDiscImage::CISOMSDiscImage(IDataDiscImageOwner* owner, CISOVolume* volume, ICDR* target)
    : owner_(owner), volume_(volume), target_(target)
{
}

CISOMSDiscImage::~CISOMSDiscImage()
{
    // Without the creator nobody else will drop the volume's build.
    if (!owner_ && volume_)
        volume_->Unbuild();
}

std::int32_t CISOMSDiscImage::Release()
{
    const std::int32_t left = CSessionedDiscImage_Impl::Release();
    // The count is tested first: at zero the object may already be destroyed, and owner_ must not
    // be read then. The count is also returned from a local, so nothing of the object is touched
    // after the owner's call.
    if (left == 1 && owner_)
        owner_->OnImageReleased(this);
    return left;
}

std::uint64_t CISOMSDiscImage::PaddingBlocks(std::uint64_t volumeBlocks, std::uint64_t paddingBase)
{
    // Makes volume plus padding a multiple of 16, with at least paddingBase + 1 blocks of padding.
    // For 1000 blocks and a base of 150, 1150 % 16 is 14, so the padding is 152 and the track has
    // 1152 blocks. With base 0, a volume of 1024 blocks still gets 16.
    std::uint64_t padding = paddingBase + 16 - (paddingBase + volumeBlocks) % 16;
    // A short volume is filled up to the minimum instead: 100 blocks with base 150 would get 156,
    // which makes 256, so the padding becomes 204. The minimum is itself a multiple of 16, so the
    // alignment holds.
    if (volumeBlocks + padding < kMinTrackBlocks)
        padding = kMinTrackBlocks - volumeBlocks;
    return padding;
}

bool CISOMSDiscImage::Build()
{
    if (!volume_)
        return false;
    std::uint32_t alignment = kSessionAlignment;
    const std::uint32_t udf = volume_->GetUDFRevision();
    const std::uint64_t paddingBase = udf ? 0 : kCDPaddingBase;
    DataDiscTrackPlace place;
    if (target_ && !FindDataDiscTrackPlace(target_.get(), alignment, place))
        return false;

    // The volume begins at the track's start: its system area, descriptors and extents all
    // count from there, and the start sector is an offset from it, so the session start is
    // counted once. A volume with UDF raises that offset above its own UDF structures.
    const auto start = std::uint32_t(place.start);
    std::uint32_t dataStart = start;
    if (udf >= kUdfAlignedRevision) {
        alignment = std::max(alignment, kUdfMinAlignment);
        // If the alignment were 32, a track start of 48 would give 64 here, and the volume would
        // get a start sector of 16.
        dataStart = std::uint32_t(roundUp(start, alignment));
    }
    volume_->SetBaseSector(start);
    volume_->SetStartSector(std::int32_t(dataStart - start));
    volume_->SetAlignment(alignment);
    if (!volume_->Build(0)) {
        // Dropping the volume keeps the destructor from calling Unbuild on a failed build, and
        // makes a further Build answer false at once.
        volume_.reset();
        return false;
    }

    IManager* manager = volume_->manager();
    Ref<IReadStream> content = Ref<IReadStream>::adopt(volume_->GetContentStream());
    if (!content)
        return false;
    // A partly filled last block counts as a whole one: 4097 bytes make 3 blocks.
    const std::uint64_t volumeBlocks = (content->GetSize() + kBlockSize - 1) / kBlockSize;
    const std::uint64_t padding = PaddingBlocks(volumeBlocks, paddingBase);

    auto zeros = [&](std::uint64_t blocks) {
        return Ref<IBlockReadStream>::adopt(manager->CreateNullBlockStream(kBlockSize, blocks, nullptr));
    };
    auto volumeBlocksOf = [&] {
        return Ref<IBlockReadStream>::adopt(manager->CreateNormal2BlockStream(content.get(), kBlockSize, nullptr));
    };
    // One missing part makes the whole chain null, so the single test of session and track further
    // down covers all the streams made here.
    auto concat = [&](std::initializer_list<IBlockReadStream*> parts) {
        for (IBlockReadStream* p : parts)
            if (!p)
                return Ref<IBlockReadStream>();
        std::vector<IBlockReadStream*> raw(parts);
        return Ref<IBlockReadStream>::adopt(
            manager->CreateConcatBlockReadStream(raw.data(), std::uint32_t(raw.size()), nullptr));
    };
    // The gap goes only into the session's chain; the verifier's chain begins with the volume, at
    // place.start.
    Ref<IBlockReadStream> gap = zeros(std::uint64_t(place.gap)), volume = volumeBlocksOf(), tail = zeros(padding);
    Ref<IBlockReadStream> session = concat({gap.get(), volume.get(), tail.get()});
    // The verifier reads the track from its start through streams of its own, so that it
    // may run while the session's are still held.
    Ref<IBlockReadStream> checkedVolume = volumeBlocksOf(), checkedTail = zeros(padding);
    Ref<IBlockReadStream> track = concat({checkedVolume.get(), checkedTail.get()});
    if (!session || !track)
        return false;

    Ref<CSessionDesc_Impl> descriptor = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl());
    descriptor->SetTrackCount(1);
    descriptor->SetReadMode(read_mode::UserData);
    descriptor->SetBlockSize(std::int32_t(kBlockSize));
    descriptor->SetLeadInLength(0);
    descriptor->SetTrackMode(0, place.mode);
    descriptor->SetControl(0, 4);
    // Counts volume and padding but not the gap, which is given as the pregap. It must agree with
    // the streams above, which use the same two numbers.
    descriptor->SetTrackLength(0, std::int32_t(volumeBlocks + padding));
    descriptor->SetPregap(0, std::int32_t(place.gap));
    descriptor->SetTrackStart(0, std::int32_t(place.start));
    descriptor->SetTrackNumber(0, 1);
    descriptor->SetSectorFormat(0, sector_format::Mode1);

    Ref<ISessionData> data = Ref<ISessionData>::adopt(new CSessionData_Impl(descriptor.get(), session.get()));
    // The first block of the track stream is the one at place.start, so the verifier's start and
    // its data line up.
    Ref<IDiscImageVerifier> verifier = Ref<IDiscImageVerifier>::adopt(
        new CDiscImageVerifier_Impl(place.start, track.get(), read_mode::UserData, 1.0, nullptr));
    AddSession(data.get(), verifier.get());
    return true;
}

} // namespace orbx
