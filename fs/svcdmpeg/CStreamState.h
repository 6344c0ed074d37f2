#pragma once
// The running state of one elementary stream during a pass: its last packets and the windows
// and runs that let the header parsers find and trust frame headers across packets.
#include <cstdint>

namespace svcdmpeg {

class CPacketInfo;

struct CStreamState {
    CPacketInfo* last = nullptr;
    CPacketInfo* previous = nullptr;
    std::int32_t packetCount = 0;
    // MPEG audio: good frame headers in a row, the last four bytes seen (oldest highest).
    std::int32_t mpegRun = 0;
    std::uint32_t mpegWindow = 0;
    // AC-3: good sync frames in a row, the last eight bytes seen.
    std::int32_t ac3Run = 0;
    std::uint64_t ac3Window = 0;
    // LPCM: consistent packets in a row.
    std::int32_t lpcmRun = 0;
};

} // namespace svcdmpeg
