#include "driver/DiscFilesystemAccess.h"

#include <cstring>

#include "core/IManager.h"
#include "core/IStatusDevice.h"
#include "core/IString.h"
#include "core/InterfaceNumbers.h"
#include "core/Library.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"

namespace {

constexpr std::uint32_t kIsoLevel1 = 1;
constexpr const char kEmptyMediaLabel[] = "EMPTY MEDIA";
constexpr std::size_t kVolumeIdentifierOffset = 40;
constexpr std::size_t kVolumeIdentifierBytes = 32;

} // namespace

DiscFilesystemAccess::DiscFilesystemAccess() : manager_(orbx::driveStackManager())
{
    if (!manager_)
        return;
    status_ = orbx::queryAs<orbx::IStatusDevice>(manager_.get(), orbx::iid::StatusDevice);
    filesystem_ = orbx::Ref<orbx::IFilesystem>::adopt(new orbx::CISOFilesystem(manager_.get(), kIsoLevel1));
    volume_ = orbx::Ref<orbx::IVolume>::adopt(filesystem_->CreateVolume(status_.get()));
    if (!volume_)
        return;
    if (auto volume = orbx::queryAs<orbx::CISOVolume>(volume_.get(), orbx::kCISOVolumeIdentity))
        volume->SetEmptyMediaLabel();
}

bool DiscFilesystemAccess::open()
{
    if (!volume_ || !volume_->Build(0))
        return false;
    // Readers of the disc take its label from the primary descriptor's volume identifier,
    // where the level-1 names would turn the space into an underscore: it goes there as it
    // stands, into the laid-out descriptor that the image stream reads.
    auto volume = orbx::queryAs<orbx::CISOVolume>(volume_.get(), orbx::kCISOVolumeIdentity);
    if (!volume || !volume->GetPrimaryDescriptor())
        return false;
    auto* identifier = const_cast<std::uint8_t*>(volume->GetPrimaryDescriptor()) + kVolumeIdentifierOffset;
    std::memset(identifier, ' ', kVolumeIdentifierBytes);
    std::memcpy(identifier, kEmptyMediaLabel, sizeof kEmptyMediaLabel - 1);
    auto image = orbx::Ref<orbx::IReadStream>::adopt(volume_->GetContentStream());
    if (!image)
        return false;
    const std::uint64_t size = image->GetSize();
    const std::uint64_t minimum = std::uint64_t(kMinimumBlocks) * kBlockBytes;
    auto padding =
        orbx::Ref<orbx::IReadStream>::adopt(manager_->CreateNullStream(size < minimum ? minimum - size : 0, status_.get()));
    if (!padding)
        return false;
    orbx::IReadStream* parts[2] = {image.get(), padding.get()};
    stream_ = orbx::Ref<orbx::IReadStream>::adopt(manager_->CreateConcatReadStream(parts, 2, status_.get()));
    if (!stream_)
        return false;
    blocks_ = static_cast<std::uint32_t>(stream_->GetSize() / kBlockBytes);
    return true;
}

bool DiscFilesystemAccess::isAtEnd() { return !stream_ || stream_->IsEOF(); }

std::uint32_t DiscFilesystemAccess::readBlocks(void* buffer, std::uint32_t n)
{
    if (!stream_ || !buffer)
        return 0;
    return stream_->Read(buffer, n * kBlockBytes) / kBlockBytes;
}
