#pragma once
// Names of the message ids that the library's own code reports; the message table holds
// all of them.
#include <cstdint>

namespace orbx::MessageId {

inline constexpr std::int32_t First = -126;  // sentinel
// A command the drive refused (OPCODE) with its sense (SENSEKEY, ASC, ASCQ), told before the
// failure of the step that sent it ("Formatting failed", "Mode select failed", an erase).
inline constexpr std::int32_t DriveCommandFailed = -125;
// A simulated write refused before the drive is used: the drive has no test write for the
// disc type (DT) and would record the disc for real.
inline constexpr std::int32_t SimulationNotPossible = -124;
// A project whose folders nest deeper than its file's chunks can.
inline constexpr std::int32_t ProjectFoldersTooDeep = -123;
// A CUE sheet the reader does not take, with the line (LINE, 0 for the whole sheet) and
// what is wrong there (TEXT).
inline constexpr std::int32_t CueSheetRefused = -122;
// A verification with nothing to compare: not a pass.
inline constexpr std::int32_t VerifyNothingToCompare = -121;
inline constexpr std::int32_t MemoryAllocationFailed = -120;
// The checks of a data disc's VIDEO_TS folder: errors -106 to -103, warnings -102 to -95.
inline constexpr std::int32_t DvdVideoNotComplete = -106;
inline constexpr std::int32_t DvdVideoBupMissing = -105;
inline constexpr std::int32_t DvdVideoVobMissing = -104;
inline constexpr std::int32_t DvdVideoIoError = -103;
inline constexpr std::int32_t DvdVideoSyntaxError = -102;
inline constexpr std::int32_t DvdVideoInvalidIfoData = -101;
inline constexpr std::int32_t DvdVideoBupStartSectorMismatch = -100;
inline constexpr std::int32_t DvdVideoVmgSize = -99;
inline constexpr std::int32_t DvdVideoIfoStartSectorZero = -98;
inline constexpr std::int32_t DvdVideoIfoSizeMismatch = -97;
inline constexpr std::int32_t DvdVideo32kOffset = -96;
inline constexpr std::int32_t DvdVideoTitleSetStartMismatch = -95;
inline constexpr std::int32_t WriteFailed = -43;
inline constexpr std::int32_t BufferTooSmall = -24;
inline constexpr std::int32_t FileIoError = -19;
inline constexpr std::int32_t Unknown = -1;
inline constexpr std::int32_t NoError = 0;
inline constexpr std::int32_t PlainMessage = 59;
// A warning of the volume build, not an error: the ISO 9660 tree holds a folder below the
// eighth level, which stays where it is; FOLDER names the first such folder.
inline constexpr std::int32_t IsoFolderTooDeep = 81;
inline constexpr std::int32_t Last = 82;  // sentinel

} // namespace orbx::MessageId
