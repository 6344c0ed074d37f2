#pragma once
// What the drive stack reads from the sense data of a failed command, and the names and
// message codes made from it.
#include <cstdint>
#include <string>

struct SenseInfo {
    std::int32_t key = 0;
    std::int32_t asc = 0;
    std::int32_t ascq = 0;
    // The sense-key-specific progress indication 0..65535, -1 when the data carry none.
    std::int32_t progress = -1;
};

enum class SenseLayout : std::uint8_t { Fixed, Descriptor, Unknown };

// By the response code (byte 0 without its valid bit): 0x70/0x71 fixed, 0x72/0x73 descriptor.
SenseLayout SenseLayoutOf(const std::uint8_t* sense);
// Fixed: key byte 2, ASC 12, ASCQ 13, progress from bytes 16-17 when SKSV (byte 15 bit 7) is
// set. Descriptor: key byte 1, ASC 2, ASCQ 3, no progress. Any other layout: all 0.
SenseInfo DecodeSense(const std::uint8_t* sense, std::uint32_t length);

// UNIT ATTENTION of a reset or power-on (29/xx) or of a medium that may have changed (28/00):
// what a drive reports once to the first command after the event, without carrying it out.
bool IsResetOrMediumChange(const SenseInfo& sense);
// NOT READY while the drive becomes ready or is busy with a long operation (04/01, 04/04-09):
// it takes the command once it is done.
bool IsBusyNotReady(const SenseInfo& sense);

// "NO SENSE" ... "ABORTED COMMAND" for 0 to 11, "VOLUME OVERFLOW" 13, "MISCOMPARE" 14,
// "UNKNOWN" for 12, 15 and every other value.
const char* SenseKeyName(std::int32_t key);

// The disc-in-drive message code of the sense (the key is not looked at): 0 none, -89 no disc,
// -90 becoming ready, -91 an error.
std::int32_t SenseToDiscState(const SenseInfo* sense);

// "%02X " per byte, a line feed after every bytesPerLine bytes and after the last; an empty
// range (or 0 bytes a line) gives the empty text.
std::string FormatHexDumpText(const std::uint8_t* data, std::uint32_t length, std::uint32_t bytesPerLine);
