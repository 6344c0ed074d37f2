#pragma once
// Cursors over an ISO 9660 image held in memory, as the enumerator makes them: the image is
// the container, the volume stream its section from the session's offset on.
#include "FsTestSupport.h"

#include "fs/CFilesystemCursor.h"
#include "fs/CFilesystemCursorJoliet.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <memory>
#include <string>
#include <vector>

namespace fstest {

class IsoImage {
public:
    // Null volume() when the image holds no volume at the offset.
    IsoImage(std::vector<std::uint8_t> bytes, std::uint64_t offset = 0);

    orbx::CISOVolume* volume() const { return volume_.get(); }
    // The cursor over the directory at the path of the hierarchy ("" the root); null when
    // the lookup fails.
    orbx::Ref<orbx::IFilesystemCursor> cursor(bool joliet, const std::string& pattern, const std::string& path = "");
    // A cursor over the directory at an absolute block, as the lookups would hand it.
    orbx::Ref<orbx::IFilesystemCursor> cursorAt(bool joliet, std::uint64_t block, const std::string& pattern);
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t offset_;
    orbx::Ref<orbx::IReadStream> container_;
    orbx::Ref<orbx::IReadStream> volumeStream_;
    orbx::Ref<orbx::CISOFilesystem> filesystem_;
    orbx::Ref<orbx::CISOVolume> volume_;
    orbx::Ref<orbx::IReadStreamLocatorMap> locators_;
};

// ECMA-119 9.1 directory record with the identifier given as bytes.
std::vector<std::uint8_t> DirectoryRecord(const std::string& identifier, std::uint32_t extent, std::uint32_t size,
                                          std::uint8_t flags);
// An image of one volume whose root directory (at block 20) is the given blocks, each
// padded to 2048 bytes; the "." record's data length is the directory's size.
std::vector<std::uint8_t> ImageWithRoot(const std::vector<std::vector<std::uint8_t>>& rootBlocks);
constexpr std::uint32_t kRootBlock = 20;

// Every name that Next gives, in order.
std::vector<std::string> ListNames(orbx::IFilesystemCursor* cursor);

} // namespace fstest
