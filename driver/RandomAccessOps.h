#pragma once
// The random-access operations that DVD-RAM, DVD+RW, BD-RE and restricted-overwrite DVD-RW
// share: flush, verify, the flush-only track close, and the erasing of overwritable discs by
// formatting, by overwriting the disc's start with an empty volume, or both.
#include <cstdint>
#include <vector>

#include "driver/DriverContext.h"
#include "driver/ProgressRelay.h"

namespace orbx {
class IEnum;
class IInterface;
} // namespace orbx
struct RACaps;

// The recorder's cache flush.
bool FlushRATrackRecorder(MediaObject* object);
// The flush: a failed one leaves data of the area unwritten, so the close fails with it.
bool CloseRATrackFlush(MediaObject* object, std::int32_t area);
// VERIFY(10) of blocks from lba, comparing the first blocks x blockSize bytes of the transfer
// buffer with the disc.
bool VerifyMMC10(MediaObject* object, std::uint32_t lba, std::uint32_t blocks, std::uint32_t blockSize);

// Formats the area with the table's first entry of kind 0 (a full format), or of another kind
// (quick, or when there is no full one); entries continuing an earlier format are never taken.
// With closeSession the format has the first half of the progress and the session close the
// second.
bool EraseByFormatting(MediaObject* object, bool quick, MediaProgress progress, void* argument, bool closeSession);
// Writes the empty volume from block 0, never past the area's end, then closes track and
// session (70 and 30 per cent of the progress). An empty disc is left as it is.
bool EraseByOverwriting(MediaObject* object, bool quick, MediaProgress progress, void* argument);
// Quick: overwriting alone. Full: formatting (90 per cent), then overwriting.
bool EraseOverwritableDisc(MediaObject* object, bool quick, MediaProgress progress, void* argument);
// EraseByFormatting without and with the session close.
bool EraseByFormattingOnly(MediaObject* object, bool quick, MediaProgress progress, void* argument);
bool EraseByFormattingAndClose(MediaObject* object, bool quick, MediaProgress progress, void* argument);

// The enumeration "EnumFormats" returns: it adopts the one reference each entry carries, so
// that it holds the only ones. Null when it cannot be made (the entries are then released).
orbx::IEnum* EnumerateFormats(std::vector<orbx::IInterface*> entries);
// The "Caps_Write", "Caps_Read", "Caps_WriteAndVerify" and "Caps_Verify" properties over what
// the drive said, and "Caps_FlushAfterWriteBeforeRead" (0 when absent).
void ApplyRACapsProperties(MediaObject* object, RACaps* caps);
