#pragma once
// The blocks with which the erase of an overwritable disc covers its start: an empty ISO 9660
// volume labelled "EMPTY MEDIA", padded with zeros to 512 blocks (a longer image is used
// whole, cut to whole blocks).
#include <cstdint>

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystem.h"
#include "orbx/IVolume.h"
#include "orbx/IReadStream.h"

class DiscFilesystemAccess {
public:
    static constexpr std::uint32_t kBlockBytes = 2048;
    static constexpr std::uint32_t kMinimumBlocks = 512;

    // Makes the empty volume over the library's manager; a failure shows in open().
    DiscFilesystemAccess();
    DiscFilesystemAccess(const DiscFilesystemAccess&) = delete;
    DiscFilesystemAccess& operator=(const DiscFilesystemAccess&) = delete;

    // Lays the volume out and makes the padded stream; false when either fails.
    bool open();
    bool isAtEnd();
    // The whole blocks one read of n blocks delivered into buffer.
    std::uint32_t readBlocks(void* buffer, std::uint32_t n);
    // The padded image's length in blocks (512 until opened).
    std::uint32_t blocks() const { return blocks_; }

private:
    orbx::Ref<orbx::IManager> manager_;
    orbx::Ref<orbx::IStatusDevice> status_;
    orbx::Ref<orbx::IFilesystem> filesystem_;
    orbx::Ref<orbx::IVolume> volume_;
    orbx::Ref<orbx::IReadStream> stream_;
    std::uint32_t blocks_ = kMinimumBlocks;
};
