#include "host/RecordedVolumes.h"

#include "host/OrbxLibrary.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "orbx/SectorFormat.h"
#include "orbx/IBlockReadStream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace host {

namespace {

using orbx::Ref;

constexpr std::int32_t kFilesystemInfo = 8;  // the kind of GetDiscInfo that analyses the disc
constexpr std::uint32_t kVolumeSpace = 4, kMetadataExtent = 5;

constexpr std::uint64_t kBlockBytes = 2048;
constexpr std::uint64_t kFirstDescriptor = 16;
// A descriptor set of a few descriptors; the erase's holds three.
constexpr int kMostDescriptors = 16;
constexpr std::uint8_t kSetTerminator = 255;
constexpr char kEmptyMedia[] = "EMPTY MEDIA";

// Whether the ISO 9660 descriptor set at block 16 is the one an erase writes: its terminator
// carries "EMPTY MEDIA" where an ordinary terminator holds zeros. The library's own detection
// believes nothing else on such a medium.
bool erasedVolume(orbx::ICDR* disc)
{
    Ref<orbx::IBlockReadStream> blocks =
        Ref<orbx::IBlockReadStream>::adopt(disc->CreateDiscReadStream(orbx::sector_format::Mode1));
    if (!blocks || blocks->GetBlockSize() != kBlockBytes || !blocks->Skip(kFirstDescriptor))
        return false;
    std::array<std::uint8_t, kBlockBytes> block{};
    for (int i = 0; i < kMostDescriptors; ++i) {
        if (blocks->Read(block.data(), 1) != kBlockBytes || std::memcmp(&block[1], "CD001", 5) != 0)
            return false;
        if (block[0] == kSetTerminator)
            return std::memcmp(&block[8], kEmptyMedia, sizeof kEmptyMedia - 1) == 0;
    }
    return false;
}

} // namespace

RecordedVolumes::RecordedVolumes(orbx::ICDR* disc)
{
    if (!disc)
        return;
    Ref<orbx::IInterface> made =
        Ref<orbx::IInterface>::adopt(disc->GetDiscInfo(kFilesystemInfo, orbx::iid::FilesystemDiscInfo));
    Ref<orbx::IFilesystemDiscInfo> info =
        orbx::queryAs<orbx::IFilesystemDiscInfo>(made.get(), orbx::iid::FilesystemDiscInfo);
    if (!info)
        return;
    bool volume = false;
    std::uint64_t end = 0;
    for (std::uint32_t i = 0; i < info->GetRegionCount(); ++i) {
        const std::uint32_t kind = info->GetRegionKind(i);
        volume = volume || kind == kVolumeSpace || kind == kMetadataExtent;
        end = std::max(end, info->GetRegionEnd(i));
    }
    if (volume && !erasedVolume(disc))
        end_ = end;
}

bool writtenInPlace(const OrbxLibrary& library, std::int32_t discType)
{
    using TypeFn = bool (*)(std::int32_t);
    auto rewritable = library.exported<TypeFn>("ORBX_IsDiscTypeRewriteable");
    auto finalisable = library.exported<TypeFn>("ORBX_CanDiscTypeBeFinalized");
    return rewritable && finalisable && rewritable(discType) && !finalisable(discType);
}

} // namespace host
