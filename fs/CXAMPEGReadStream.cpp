/*
 * Turns a source read pack by pack into form 2 sectors whose subheaders depend on the pack inside.
 * One pack at a time is buffered in sector_; hasPacket_ and offset_ tell whether it is current and
 * how much of it was handed out. Whichever of ReadSubheader and ReadUserData finds no pack fetches
 * the next one, and serving the last of the 2324 bytes releases it.
 */
#include "fs/CXAMPEGReadStream.h"

#include "fs/svcdmpeg/CPacketInfo.h"

#include <algorithm>
#include <cstring>

namespace orbx {

namespace {

constexpr std::uint32_t kReaderUserValue = 4;

} // namespace

CXAMPEGReadStream::CXAMPEGReadStream(IReadStream* source, std::uint64_t userDataSize, std::uint32_t xaFlags,
                                     std::uint8_t fileNumber)
    : CXABaseReadStream(source, xaFlags, fileNumber), sector_(kXAForm2UserBytes), userDataSize_(userDataSize)
{
    reader_.Open(source, std::int32_t(kXAForm2UserBytes), kReaderUserValue, nullptr);
}

bool CXAMPEGReadStream::fetchPacket()
{
    svcdmpeg::CPacketInfo info;
    if (!reader_.ReadPacket(&info))
        return false;
    kind_ = info.kind;
    // An empty pack that carries a system header is labelled as video instead of falling to the
    // default case of ReadSubheader.
    if (kind_ == svcdmpeg::KindEmpty && info.systemHeader)
        kind_ = svcdmpeg::KindVideo;
    streamIndex_ = info.streamNumber;
    // Clamps the length to the range 0 to 2324 before copying. A 2048-byte pack is followed by 276
    // zeros, so nothing of the previous pack remains.
    const std::uint32_t n = std::min<std::uint32_t>(std::uint32_t(std::max(reader_.currentPacketLength(), 0)),
                                                    kXAForm2UserBytes);
    std::memcpy(sector_.data(), reader_.currentPacket(), n);
    std::memset(sector_.data() + n, 0, kXAForm2UserBytes - n);
    hasPacket_ = true;
    offset_ = 0;
    return true;
}

std::uint32_t CXAMPEGReadStream::ReadSubheader(std::uint8_t* buffer, std::uint32_t remaining)
{
    if (!hasPacket_ && !fetchPacket()) {
        failed_ = true;
        return 0;
    }
    std::uint8_t s[kXASubheaderBytes];
    std::memcpy(s, subheader_, kXASubheaderBytes);
    // The 8 bytes hold the same four fields twice, so both halves get equal changes. s is a copy,
    // which keeps subheader_ unmarked for the next sector.
    for (std::size_t half : {0u, 4u}) {
        std::uint8_t& channel = s[half + 1];
        std::uint8_t& submode = s[half + 2];
        std::uint8_t& coding = s[half + 3];
        switch (kind_) {
        case svcdmpeg::KindAudio:
            // MPEGCoding wins when both flags are set. In this branch stream 0 goes to channel 1
            // and other streams to channel 2.
            if (flags_ & xaflags::MPEGCoding) {
                coding = 0x7F, submode |= xasubmode::Audio, channel = streamIndex_ == 0 ? 1 : 2;
            } else if (flags_ & xaflags::MPEGAsVideo) {
                submode |= xasubmode::Video, channel = 1, coding = 0x80;
            } else {
                submode |= xasubmode::Audio, channel = streamIndex_ == 0 ? 1 : 2;
            }
            break;
        case svcdmpeg::KindVideo:
        case svcdmpeg::KindPrivate1:
            submode |= xasubmode::Video, channel = 1;
            if (flags_ & xaflags::MPEGCoding)
                coding = 0x0F;
            else if (flags_ & xaflags::MPEGAsVideo)
                coding = 0x80;
            break;
        default:
            channel = 0, coding = (flags_ & xaflags::MPEGAsVideo) ? 0x80 : 0;
            break;
        }
    }
    finishSubheader(s);
    return copySubheader(s, buffer, remaining);
}

std::uint32_t CXAMPEGReadStream::ReadUserData(std::uint8_t* buffer, std::uint32_t remaining)
{
    if (!hasPacket_ && !fetchPacket()) {
        failed_ = true;
        return 0;
    }
    const std::uint32_t k = std::min(remaining, kXAForm2UserBytes - offset_);
    std::memcpy(buffer, sector_.data() + offset_, k);
    offset_ += k;
    if (offset_ == kXAForm2UserBytes)
        hasPacket_ = false, offset_ = 0;
    return k;
}

// A packet is consumed as a whole, so skipping reads.
bool CXAMPEGReadStream::Skip(std::uint32_t length)
{
    std::vector<std::uint8_t> scratch(std::min<std::uint32_t>(length, 64 * 1024));
    std::uint32_t done = 0;
    if (position_ + length > GetSize())
        return false;
    while (done < length) {
        // 150000 bytes go as 65536, 65536 and 18928; a length of 0 never enters the loop.
        const std::uint32_t k = std::min<std::uint32_t>(length - done, std::uint32_t(scratch.size()));
        if (!ReadExact(scratch.data(), k))
            return false;
        done += k;
    }
    return true;
}

bool CXAMPEGReadStream::Rewind()
{
    hasPacket_ = false;
    offset_ = 0;
    // position_ and failed_ are reset only once the reader is back at its start; the buffered pack
    // is dropped either way.
    if (!reader_.Rewind()) {
        failed_ = true;
        return false;
    }
    position_ = 0;
    failed_ = false;
    return true;
}

} // namespace orbx
