#include "host/UdfPrimaryVolume.h"

#include "host/OrbxLibrary.h"

#include "orbx/IManager.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace host {

namespace {

using orbx::Ref;

constexpr std::uint64_t kBlockBytes = 2048;
constexpr std::uint64_t kAnchorBlock = 256;
// The descriptors of a main sequence that are looked at before its primary descriptor is
// given up for missing: a sequence holds a few, in an extent of at least 16 blocks.
constexpr std::uint64_t kMostSequenceBlocks = 64;
// A stream skips at most this much at a time.
constexpr std::uint32_t kSkipStep = 1u << 30;

constexpr std::uint16_t kPrimaryVolumeTag = 1, kAnchorTag = 2, kTerminatingTag = 8;
constexpr std::size_t kTagBytes = 16;
// ECMA-167 3/10.2 Anchor Volume Descriptor Pointer: the main sequence's extent.
constexpr std::size_t kMainExtentLength = 16, kMainExtentLocation = 20;
// ECMA-167 3/10.1 Primary Volume Descriptor: the volume identifier.
constexpr std::size_t kVolumeIdentifier = 24, kVolumeIdentifierBytes = 32;

using Block = std::array<std::uint8_t, kBlockBytes>;

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

// ECMA-167 3/7.2 Descriptor Tag: the identifier, when the tag's checksum holds.
std::uint16_t tagOf(const Block& block)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < kTagBytes; ++i)
        if (i != 4)
            sum = std::uint8_t(sum + block[i]);
    return sum == block[4] ? std::uint16_t(block[0] | block[1] << 8) : 0;
}

// ECMA-167 1/7.2.12 d-string: the compression (8 or 16) in the first byte, the count of bytes
// used, that byte included, in the last. Empty for any other form.
std::wstring decodeDString(const std::uint8_t* field, std::size_t length)
{
    const std::size_t used = field[length - 1];
    if (used < 2 || used > length - 1)
        return {};
    const std::uint8_t compression = field[0];
    std::wstring text;
    if (compression == 8) {
        for (std::size_t i = 1; i < used; ++i)
            text += wchar_t(field[i]);
    } else if (compression == 16 && (used - 1) % 2 == 0) {
        for (std::size_t i = 1; i + 1 < used; i += 2)
            text += wchar_t(field[i] << 8 | field[i + 1]);
    }
    return text;
}

class Blocks {
public:
    explicit Blocks(Ref<orbx::IReadStream> bytes) : bytes_(std::move(bytes)) {}

    // The block at a byte address; false when the stream does not hold it whole.
    bool read(std::uint64_t at, Block& block) const
    {
        if (!bytes_ || !bytes_->Rewind())
            return false;
        for (std::uint64_t left = at; left > 0;) {
            const auto step = std::uint32_t(std::min<std::uint64_t>(left, kSkipStep));
            if (!bytes_->Skip(step))
                return false;
            left -= step;
        }
        return bytes_->ReadExact(block.data(), std::uint32_t(block.size()));
    }

private:
    Ref<orbx::IReadStream> bytes_;
};

} // namespace

UdfPrimaryVolume::UdfPrimaryVolume(const OrbxLibrary& library, const std::string& base)
{
    static constexpr char kScheme[] = "embobj:", kVolume[] = "#fs@";
    const std::size_t at = base.rfind(kVolume);
    if (base.rfind(kScheme, 0) != 0 || at == std::string::npos || at < sizeof kScheme - 1)
        return;
    const std::string container = base.substr(sizeof kScheme - 1, at - (sizeof kScheme - 1));
    const std::uint64_t offset = std::strtoull(base.c_str() + at + sizeof kVolume - 1, nullptr, 10);
    Ref<orbx::IReadStreamCreator> streams =
        orbx::queryAs<orbx::IReadStreamCreator>(library.manager(), orbx::iid::ReadStreamCreator);
    if (!streams)
        return;
    const Blocks blocks(
        Ref<orbx::IReadStream>::adopt(streams->CreateReadStream(library.text(container).get(), nullptr)));

    // The anchor stands at block 256 of the volume; the sequence's address, as every address
    // of the volume space, counts from the medium's first block.
    Block block{};
    if (offset > ~0ull - kAnchorBlock * kBlockBytes || !blocks.read(offset + kAnchorBlock * kBlockBytes, block)
        || tagOf(block) != kAnchorTag)
        return;
    const std::uint64_t first = le32(&block[kMainExtentLocation]);
    const std::uint64_t count =
        std::min<std::uint64_t>(le32(&block[kMainExtentLength]) / kBlockBytes, kMostSequenceBlocks);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!blocks.read((first + i) * kBlockBytes, block))
            return;
        const std::uint16_t tag = tagOf(block);
        if (tag == 0 || tag == kTerminatingTag)
            return;
        if (tag == kPrimaryVolumeTag) {
            identifier_ = decodeDString(&block[kVolumeIdentifier], kVolumeIdentifierBytes);
            return;
        }
    }
}

} // namespace host
