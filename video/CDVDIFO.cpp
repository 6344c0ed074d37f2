#include "video/CDVDIFO.h"

#include "orbx/MessageId.h"
#include "orbx/IReadStream.h"
#include "video/DVDVideoDiagnostics.h"

#include <algorithm>
#include <cstring>

namespace orbx {

namespace {

// Padding is read in pieces of this size, so that a large file named like an IFO costs
// no more memory than a small one.
constexpr std::uint32_t kPaddingPiece = 64 * 1024;

std::int32_t sectorsOf(std::uint64_t bytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>((bytes + 2047) >> 11));
}

} // namespace

void CDVDVideoFolderLayout::CDVDIFO::Clear()
{
    parsed_ = false;
    bupPresent_ = false;
    error_ = 0;
    streamSectors_ = 0;
    structureSectors_ = 0;
    ClearMenuVOB();
}

void CDVDVideoFolderLayout::CDVDIFO::SetMenuVOB(std::int32_t sectors)
{
    menuVOBSectors_ = sectors;
    menuVOBPresent_ = true;
}

void CDVDVideoFolderLayout::CDVDIFO::ClearMenuVOB()
{
    menuVOBSectors_ = 0;
    menuVOBPresent_ = false;
}

void CDVDVideoFolderLayout::CDVDIFO::SetTitleVOB(std::int32_t part, std::int32_t sectors)
{
    const std::size_t index = static_cast<std::size_t>(part) - 1;
    if (index >= titleVOBSectors_.size()) {
        if (sectors == 0)
            return;
        titleVOBSectors_.resize(index + 1, 0);
    }
    titleVOBSectors_[index] = sectors;
    while (!titleVOBSectors_.empty() && titleVOBSectors_.back() == 0)
        titleVOBSectors_.pop_back();
}

bool CDVDVideoFolderLayout::CDVDIFO::fail(std::int32_t error, const char* text)
{
    error_ = error;
    dvdVideoError(sink_, text);
    return false;
}

bool CDVDVideoFolderLayout::CDVDIFO::readHeader(IReadStream* stream, Sector& header)
{
    parsed_ = false;
    error_ = 0;
    if (!stream || !stream->ReadExact(header, kSectorSize))
        return fail(MessageId::DvdVideoIoError, "could not read stream");
    return true;
}

bool CDVDVideoFolderLayout::CDVDIFO::checkTag(tavu::ByteReader& header, const char* tag)
{
    char read[kTagLength];
    if (!header.bytesAt(0, read, kTagLength) || std::memcmp(read, tag, kTagLength) != 0)
        return fail(MessageId::DvdVideoSyntaxError, "incorrect file type");
    return true;
}

bool CDVDVideoFolderLayout::CDVDIFO::checkSizes(IReadStream* stream, tavu::ByteReader& header)
{
    const std::uint32_t structure = header.u32BEAt(kLastSectorOfIFO) + 1;
    structureSectors_ = static_cast<std::int32_t>(structure);
    streamSectors_ = sectorsOf(stream->GetSize());
    dvdVideoTrace(sink_, "ifo struct size", structureSectors_);
    dvdVideoTrace(sink_, "ifo stream size", streamSectors_);
    if (structure > kMaxStructureSectors)
        return fail(MessageId::DvdVideoSyntaxError, "ifo size not correct");
    if (streamSectors_ < structureSectors_)
        return fail(MessageId::DvdVideoSyntaxError, "ifo size not correct (filesize < structsize)");
    if (streamSectors_ > structureSectors_) {
        dvdVideoTrace(sink_, "ifo stream size not correct (size/streamsize), checking possible zero padding",
                      structureSectors_, streamSectors_);
        if (!HasZeroPadding(stream, structureSectors_)) {
            error_ = MessageId::DvdVideoIfoSizeMismatch;
            dvdVideoError(sink_, "ifo stream size not correct (size/streamsize)", structureSectors_, streamSectors_);
            return false;
        }
        dvdVideoTrace(sink_, "ifo stream size not correct - stream has zero padding");
    }
    return true;
}

bool CDVDVideoFolderLayout::CDVDIFO::readSetSizeAndMenuStart(tavu::ByteReader& header)
{
    setSize_ = static_cast<std::int32_t>(header.u32BEAt(kLastSectorOfSet) + 1);
    menuVOBStart_ = static_cast<std::int32_t>(header.u32BEAt(kMenuVOBStart));
    if (menuVOBStart_ != 0 && (menuVOBStart_ < streamSectors_ || menuVOBStart_ > setSize_))
        return fail(MessageId::DvdVideoSyntaxError, "start sector of menu vob incorrect");
    dvdVideoTrace(sink_, "menu vob start", menuVOBStart_);
    return true;
}

bool CDVDVideoFolderLayout::CDVDIFO::skipForward(IReadStream* stream, std::uint64_t n)
{
    while (n) {
        const std::uint32_t step = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, 0x40000000u));
        if (!stream->Skip(step))
            return false;
        n -= step;
    }
    return true;
}

bool CDVDVideoFolderLayout::CDVDIFO::HasZeroPadding(IReadStream* stream, std::int32_t structureSectors)
{
    const std::uint64_t size = stream->GetSize();
    const std::uint64_t offset = std::uint64_t(static_cast<std::uint32_t>(structureSectors)) * kSectorSize;
    if (size < offset)
        return true;
    const std::uint64_t position = stream->GetPosition();
    bool zeros = position <= offset ? skipForward(stream, offset - position)
                                    : stream->Rewind() && skipForward(stream, offset);
    if (zeros) {
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(size - offset, kPaddingPiece)));
        for (std::uint64_t left = size - offset; zeros && left;) {
            const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kPaddingPiece));
            zeros = stream->Read(piece.data(), n) == n &&
                    std::all_of(piece.begin(), piece.begin() + n, [](std::uint8_t b) { return b == 0; });
            left -= n;
        }
        zeros = zeros && stream->IsEOF() && !stream->HasFailed();
    }
    stream->Rewind();
    skipForward(stream, position);
    return zeros;
}

} // namespace orbx
