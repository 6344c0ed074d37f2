#pragma once
// The parsers of the elementary-stream headers inside one PES packet. Each gets the packet
// from its start code on (length includes the six-byte head) and the running state of its
// stream; CBitReader::EOS escapes when the packet is shorter than its fields.
#include "fs/svcdmpeg/CPacketInfo.h"
#include "fs/svcdmpeg/CStreamState.h"

#include <cstdint>

namespace svcdmpeg {

// ISO 11172-2 / ISO 13818-2 sequence, sequence extension, GOP and picture headers.
void ParseVideoHeaders(CPacketInfo* rec, const std::uint8_t* packet, std::int32_t length,
                       CStreamState* state);
// ISO 11172-3 / ISO 13818-3 frame headers.
void ParseMPEGAudioHeaders(CPacketInfo* rec, const std::uint8_t* packet, std::int32_t length,
                           CStreamState* state);
// ATSC A/52 sync frames in a private-stream-1 packet.
void ParseAC3Headers(CPacketInfo* rec, const std::uint8_t* packet, std::int32_t length,
                     CStreamState* state);
// The audio header of a DVD LPCM private-stream-1 packet.
void ParseLPCMHeader(CPacketInfo* rec, const std::uint8_t* packet, std::int32_t length,
                     CStreamState* state);

} // namespace svcdmpeg
