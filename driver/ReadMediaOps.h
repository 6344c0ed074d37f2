#pragma once
// The media operations that many tables share and those with which the CD tables read: the
// transfer limit, the reader capabilities and read speed, the sector reader "Read", the answers
// of the slots a table fills only so that callers need not test them, and CD audio playback.
// Every operation takes the media object of its disc type first and never throws.
#include <cstdint>

#include "driver/DriverContext.h"
#include "driver/ReadRequest.h"

// The largest transfer in bytes: the integer property "MaxTransferLength" of the media object
// when it has one, else the smaller of "Caps_MaxTransferLength" and the adapter's limit for the
// disc type, stored as that property for later calls. Never above the transfer buffer.
std::uint32_t QueryMaxTransferLength(MediaObject* object);

// "GetReaderCaps" of the CD tables: defaults, feature 0x1E, the capabilities page and the
// "Caps_*" overrides. Always true.
bool GetReaderCapsCD(MediaObject* object, ReaderCaps* caps);
// Drives without the capabilities page: fixed answers and the integer "Caps_*" overrides.
bool GetReaderCapsScsi(MediaObject* object, ReaderCaps* caps);
// "GetReaderCaps" of the DVD tables: DVD-ROM's 1x rate, the page's maximum read speed or
// "Caps_ReadMaxSpeed", and the nearest DVD read-speed list. Always true.
bool GetReaderCapsDVD(MediaObject* object, ReaderCaps* caps);
// The BD and HD DVD tables: whether the drive lists the read profile, the category's 1x rate
// and the "Caps_*" overrides; no speed list. Always true.
bool GetBdHdReaderCaps(MediaObject* object, int profile, ReaderCaps* caps);
bool GetReaderCapsBD(MediaObject* object, ReaderCaps* caps);     // profile 0x40, BD-ROM
bool GetReaderCapsHdDvd(MediaObject* object, ReaderCaps* caps);  // profile 0x50, HD DVD-ROM
// Clears the record; true.
bool EmptyReaderCaps(MediaObject* object, ReaderCaps* caps);
// "GetWriterCaps" of the read-only tables: clears the record; true.
bool EmptyWriterCaps(MediaObject* object, WriterCaps* caps);

// SET CD SPEED with the read speed of the factor (0: the drive's maximum).
bool SetReadOptionsCD(MediaObject* object, const ReadOptions* options);
// The DVD, BD and HD DVD tables: SET CD SPEED (0xFFFF both ways for the maximum), the
// streaming form when the drive refuses it.
bool SetReadOptionsDVD(MediaObject* object, const ReadOptions* options);
// SET STREAMING with the drive's read performance nearest the wanted speed (else the page's
// maximum over the disc), SET CD SPEED when that is refused; false only when that fails too.
bool SetReadOptionsStreaming(MediaObject* object, const ReadOptions* options);
// The reader drive class's own speed setting (99 for the maximum).
bool SetReadOptionsScsi(MediaObject* object, const ReadOptions* options);

// "Read": from request->lba as many whole sectors as the destination, the request and one
// transfer allow (at least one), copied to the destination. bytesPerSector always receives
// ReadCdBytesPerBlock; with no destination and no sector-type check nothing is sent. On
// failure bytesRead is 0 and what was read may already stand in the destination.
// ReadMMC sends READ(10) for plain Mode 1, the others READ CD only; the Sized forms are the
// DVD, BD and HD DVD tables' (the same routine).
bool ReadMMC(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
             std::uint32_t* bytesRead, std::uint32_t* bytesPerSector);
bool ReadMMCReadCDOnly(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
                       std::uint32_t* bytesRead, std::uint32_t* bytesPerSector);
bool ReadMMCSized(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
                  std::uint32_t* bytesRead, std::uint32_t* bytesPerSector);
bool ReadMMCReadCDOnlySized(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
                            std::uint32_t* bytesRead, std::uint32_t* bytesPerSector);
// The start every "Read" shares: bytesRead cleared, bytesPerSector set and reported. Returns
// the context to read through, or null when the call ends here with `answer` as its result
// (true for a size query, which sends nothing).
DriverContext* BeginSectorRead(MediaObject* object, const void* destination, const ReadRequest* request,
                               std::uint32_t* bytesRead, std::uint32_t* bytesPerSectorOut,
                               std::uint32_t& bytesPerSector, bool& answer);
// The SCSI-2 reader: through the reader drive class, waiting for the drive before each try.
bool ReadScsi(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
              std::uint32_t* bytesRead, std::uint32_t* bytesPerSector);

// TEST UNIT READY on the reader at once, again at once, after a quarter and after a half of
// timeoutMs; false after three quarters. Sleeps through the library's sleep.
bool WaitReaderReady(DriverContext* context, std::uint32_t timeoutMs);
// The request's sectors through the reader drive class's block size and read operations.
bool ReadThroughReaderClass(DriverContext* context, const ReadRequest* request);
// 0 failed or unclassifiable, 1 mixed, 2 every sector Form 1 with data, 3 every sector Form 2.
std::int32_t ClassifyMode2Sectors(DriverContext* context, const ReadRequest* request);
std::int32_t CountDifferingBits(std::uint32_t a, std::uint32_t b);

// "EnumFormats" of the sequential and read tables: an enumeration of no formats.
orbx::IEnum* NoFormats(MediaObject* object, std::int32_t area);
// "GetRACaps" of the generic read-only table: nothing at all; true.
bool EmptyRACaps(MediaObject* object, RACaps* caps);
// "GetRACaps" of the sequential tables: read only.
bool SequentialRACaps(MediaObject* object, RACaps* caps);
// "ReadTrackState" of the sequential tables: the area is a track number, looked up in the
// disc structure. Always true.
bool ReadTrackStateFromTrackInfo(MediaObject* object, std::int32_t area, TrackState* state);
// Clears the record and answers false.
bool NoMediaBCAInfo(MediaObject* object, MediaBCARecord* record);

// PLAY AUDIO(10), and with address and length 0 to stop; PAUSE/RESUME.
bool PlayAudio(MediaObject* object, std::uint32_t lba, std::uint32_t length);
bool StopAudio(MediaObject* object);
bool PauseResumeAudio(MediaObject* object, bool resume);
