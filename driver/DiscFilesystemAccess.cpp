#include "driver/DiscFilesystemAccess.h"

#include <cstring>

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "core/Library.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"

namespace {

constexpr std::uint32_t kIsoLevel1 = 1;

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
