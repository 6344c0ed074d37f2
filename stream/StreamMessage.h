#pragma once
// The message ids that the streams report, with the two leading numbers each is sent with,
// and the reports that several stream classes share.
#include "orbx/IProperties.h"
#include "core/MessageReport.h"

#include <cstdint>

namespace orbx {

class IStatusDevice;
class IString;

namespace StreamMessage {

inline constexpr std::int32_t FileIoError = -19;        // FILENAME, LASTERROR
inline constexpr std::int32_t PastTheEnd = -21;         // more than the stream length
inline constexpr std::int32_t NotEnoughData = -27;      // a short read
inline constexpr std::int32_t ChildFailed = -64;        // backup-on-error: the primary failed
inline constexpr std::int32_t UnexpectedBlockSize = -112;  // parts of a concatenation differ
inline constexpr std::int32_t BackupActivated = 42;
inline constexpr std::int32_t SlowRead = 44;            // FILENAME, SECONDS, LENGTH
inline constexpr std::int32_t StreamChopped = 54;

} // namespace StreamMessage

// -19 with FILENAME and LASTERROR, leading numbers 20, 1.
inline void reportFileError(IStatusDevice* sd, IString* file, std::uint32_t windowsError)
{
    reportMessage(sd, 20, 1, StreamMessage::FileIoError,
                  {{"FILENAME", PropertyType::Interface,
                    static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(file))},
                   {"LASTERROR", PropertyType::Int, windowsError}});
}

// -21 without parameters, leading numbers 21, 1.
inline void reportPastTheEnd(IStatusDevice* sd)
{
    reportMessage(sd, 21, 1, StreamMessage::PastTheEnd, {});
}

// A notice or error of the backup-on-error stream, leading numbers 21, 2.
inline void reportBackupMessage(IStatusDevice* sd, std::int32_t id)
{
    reportMessage(sd, 21, 2, id, {});
}

} // namespace orbx
