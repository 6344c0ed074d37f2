#pragma once
// Reading one pack of an MPEG program stream into its packet record: from a buffer with the
// sector-structure checks of video CDs (ParsePack), or straight from a stream without them
// (ReadPack).
#include "fs/svcdmpeg/CPacketInfo.h"

#include <cstdint>
#include <vector>

namespace orbx {
class IReadStream;
}

namespace svcdmpeg {

class CStreamTable;

// The user data of a form-2 sector: the size of a video-CD pack.
constexpr std::int32_t SectorPackSize = 2324;

enum ParseCode : std::uint32_t {
    ParseComplete = 0,   // a whole pack
    ParseToEnd = 1,      // the pack runs to the end of the data held
    ParseIncomplete = 2, // more data needed
    ParseNothing = 3,    // nothing usable in the data
};

enum ParseMask : std::uint32_t {
    ParseVideo = 1,
    ParseMPEGAudio = 2,
    ParseSystemHeaders = 4,
    ParseAll = 7,
};

struct PackParseResult {
    std::uint64_t packetOffset;
    std::uint32_t packetLength;
    std::uint32_t code;
};

// Fills rec from the pack found in data (whose first byte lies at fileOffset in the file).
// The record is reset first; a system header info it held is freed.
void ParsePack(CPacketInfo* rec, PackParseResult* out, const std::uint8_t* data,
               std::int32_t length, std::uint64_t fileOffset, CStreamTable* table,
               std::uint32_t parseMask);

// ISO 11172-1 2.4.3.2 / ISO 13818-1 2.5.3.5 system header at data (its start code), of
// length bytes at most; records it in rec and clears the flags its layout rules out.
void ParseSystemHeader(CPacketInfo* rec, const std::uint8_t* data, std::int32_t length);

// The next pack from the stream's position, searching start codes only before limit; no
// sector or mux-rate checks. buffer is working space that grows as packets need.
void ReadPack(CPacketInfo* rec, orbx::IReadStream* stream, std::uint64_t limit,
              std::vector<std::uint8_t>& buffer, CStreamTable* table);

} // namespace svcdmpeg
