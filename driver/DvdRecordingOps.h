#pragma once
// The recording operations of the sequential DVD tables (DVD-R, DVD-R DL, DVD-RW, DVD+R and
// DVD+R DL) that stand on single commands: the writer capabilities, the free and the ADIP
// capacity, the first writable address, the disc's own identification from its ADIP, and
// where layer 0 of a dual-layer disc ends. Every operation takes the media object of its disc
// type first and never throws.
#include <cstdint>

#include "driver/DriverContext.h"

struct WriterCaps;
struct MediaManufacturerRecord;
struct MediaBCARecord;

// "GetWriterCaps" of DVD-R and DVD-RW: feature 2Fh, then the "Caps_*" properties; always true.
bool GetWriterCapsDvdMinusR(MediaObject* object, WriterCaps* caps);
// Of DVD-R DL: written when feature 2Fh names a dual-layer mode or the drive has the
// layer-jump profile; no track-at-once by default.
bool GetWriterCapsDvdMinusRDl(MediaObject* object, WriterCaps* caps);
// Of DVD-RW in restricted overwrite: feature 2Fh's DVD-RW bit, "Caps_WriteMaxSpeedKBS", and
// neither track-at-once nor a following disc-at-once session by default.
bool GetWriterCapsDvdMinusRwRo(MediaObject* object, WriterCaps* caps);
// DVD+R (feature 2Bh) and, with dualLayer, DVD+R DL (feature 3Bh).
bool GetDvdPlusWriterCaps(MediaObject* object, WriterCaps* caps, bool dualLayer);
bool GetWriterCapsDvdPlusR(MediaObject* object, WriterCaps* caps);
bool GetWriterCapsDvdPlusRDl(MediaObject* object, WriterCaps* caps);
// DVD+RW (feature 2Ah): written at random, quickly erased; no track-at-once by default.
bool GetWriterCapsDvdPlusRw(MediaObject* object, WriterCaps* caps);

// "GetCapacity": the free blocks of the last track (the invisible one when that fails), else
// the lead-out less the last recorded block; 0 for a closed disc and for every failure.
std::int32_t GetFreeCapacity(MediaObject* object);
// "GetCapacity" from the ADIP: the data zone's end less its start, plus one; 0 on failure.
std::int32_t GetAdipCapacity(MediaObject* object);
// "GetFirstWriteAddress": the track's next writable address, 0 when it has none.
bool GetNextWritableAddress(MediaObject* object, std::int32_t trackType, std::int32_t sectorType,
                            std::int32_t track, std::uint32_t* address);
// "ReadMediaManufacturerInfo" of the DVD+R family from the ADIP (the physical format
// information when the ADIP cannot be read).
bool ReadAdipManufacturerInfo(MediaObject* object, MediaManufacturerRecord* record);

// "ReadMediaManufacturerInfo" of the DVD-R family: the maker from the pre-recorded lead-in
// information, the free capacity; the physical format information's when that cannot be read.
bool ReadPreRecordedManufacturerInfo(MediaObject* object, MediaManufacturerRecord* record);
// "ReadMediaBCAInfo" of the DVD tables: 64 bytes of burst cutting area behind the 4-byte
// header, asked as the BD form of the structure; false, the record cleared, for a shorter one.
bool ReadMediaBCAInfoDVD(MediaObject* object, MediaBCARecord* record);

// The shifted middle area start a dual-layer DVD-R gets for a session of sessionBlocks
// written at once, from the free blocks and the current start: layer 0 takes half the
// session (or layerBreak's low 32 bits when it is not 0), and when the current start leaves
// less than itself beyond it, the excess first. In whole ECC blocks; with minimum, never
// below 0x80000.
std::uint32_t DvdMinusRDlLayerBreak(std::uint64_t sessionBlocks, std::uint64_t layerBreak, std::uint32_t freeBlocks,
                                    std::uint32_t currentStart, bool minimum);
// Reads the current start, computes the break and sends it unless the drive reports the
// middle area set already (Init Status). Nothing is sent when either read fails: a break
// computed without the drive's answer would be fixed on the disc for good.
bool SetDvdMinusRDlLayerBreak(MediaObject* object, std::uint64_t sessionBlocks, std::uint64_t layerBreak,
                              bool minimum);
// The layer boundary a dual-layer DVD+R gets for a session written at once: half the session
// or layerBreak, in whole ECC blocks; with forceMinimum raised to the read compatibility
// address of the invisible track (0x80000 when the drive gives none).
std::uint32_t DvdPlusLayerTarget(DriverContext* context, std::uint64_t sessionBlocks, std::uint64_t layerBreak,
                                 bool forceMinimum);
// SEND DISC STRUCTURE 20h with lba as layer 0's capacity, the other bytes as read; false
// without a send when the boundary cannot be read or is fixed (Init Status).
bool SetDvdPlusLayerBoundary(DriverContext* context, std::uint32_t lba);
