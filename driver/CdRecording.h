#pragma once
// Track-at-once and session-at-once recording of the CD write tables: the write options, the
// start and end of a session written at once (a cue sheet for MMC drives, the drive class's
// own disc-at-once for the older ones), the start and end of a track-at-once write, the
// opening and closing of tracks, the free capacity and the first writable address. The blocks
// themselves go through "Write".
//
// MMC drives are set up through the write parameters page 0x05: byte 2 BUFE (bit 6), test
// write (bit 4) and write type (low nibble: 1 track-at-once, 2 session-at-once); byte 3 the
// multi-session bits (7-6: 00 no next session, 11 a next one allowed) and the track mode (low
// nibble); byte 4 the data block type; byte 8 the session format; bytes 10-13 the packet size;
// bytes 14-15 the audio pause length. The older drives through the drive class's write
// parameters (speed code, test write, block length, track mode, underrun protection and the
// track fields placed in its class-specific bytes: see kTrackNumberByte and its neighbours).
//
// The session of "BeginSAO", "EndSAO" and "EndTAO" is an orbx::ISession, the track of
// "OpenTrack" and "CloseTrack" an orbx::ITrack, and the disc of "SetWriteOptions" an
// orbx::ICDR; each is asked for its interface, and an object that does not answer fails the
// operation.
#include <cstdint>

#include "driver/DriverContext.h"

// Where the older drive classes' write parameters carry the fields of a track that the block
// has no name for: indices into WriteParameters::vendorBytes.
namespace legacy_track {
constexpr int kAudioTrackByte = 0;   // 1 for an audio track (write mode 4)
constexpr int kTrackNumberByte = 5;  // the number of the track being opened
constexpr int kClearedByte = 7;      // cleared when a track is opened
} // namespace legacy_track

// "SetWriteOptions": the write parameters and speed through SetupWriteParameters with the
// flags (setBufe, resetPage, streamingSpeed, performanceSpeed) of each variant.
bool SetWriteOptionsPlain(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);
bool SetWriteOptionsBufe(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);
bool SetWriteOptionsStreaming(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);
bool SetWriteOptionsReset(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);
bool SetWriteOptionsStreamingPerformance(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);
// The older drives: test write and speed code in the drive class's parameters; the Bufe form
// also sets underrun protection when the capabilities page offers it.
bool SetWriteOptionsLegacy(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);
bool SetWriteOptionsLegacyBufe(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);

// The speed code of the older drive classes for a speed factor: 1 0, 2 1, 4 2, even 6 to 80
// themselves, anything else 99 (the drive's maximum).
std::int32_t LegacySpeedCode(std::int32_t factor);

// "BeginTAO": page 0x05 with write type 1 and an audio pause of 150 blocks. The Opc form then
// calibrates the laser when the drive asks for it.
bool BeginTAOPage(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginTAOPageOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);

// "OpenTrack": reserved is set to 0 and firstWriteAddress receives the track's first
// writable address. The disc is closed after the track's session only when final is set and
// the disc is to be finalized.
bool OpenTrackMMC(MediaObject* object, orbx::IInterface* track, const WriteOptions* options, bool final,
                  std::uint32_t* reserved, std::uint32_t* firstWriteAddress);
bool OpenTrackLegacy(MediaObject* object, orbx::IInterface* track, const WriteOptions* options, bool final,
                     std::uint32_t* reserved, std::uint32_t* firstWriteAddress);

// "CloseTrack": the recorder's cache flushed for the track (the last argument tells whether
// it is the last of its session); the Wait form then waits for the disc information.
bool CloseTrackFlush(MediaObject* object, orbx::IInterface* track, const WriteOptions* options, bool lastSession,
                     std::uint32_t status, std::uint32_t lastTrack);
bool CloseTrackFlushWait(MediaObject* object, orbx::IInterface* track, const WriteOptions* options,
                         bool lastSession, std::uint32_t status, std::uint32_t lastTrack);

// "EndTAO" of the MMC tables: CLOSE SESSION and its wait.
bool EndTAOCloseSession(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
// "EndTAO" of the older drives: fixation of the session, closing the disc when it is to be
// finalized and no session follows. True only when the drive took the fixation.
bool EndTAOLegacy(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);

// "GetCapacity": free blocks. The MMC form works the count out from the disc information when
// the drive class gives 0, with page 0x05 set for track-at-once while it asks and put back
// afterwards.
std::int32_t GetCapacityMMC(MediaObject* object);
std::int32_t GetCapacityResetPage(MediaObject* object);
std::int32_t GetCapacityLegacy(MediaObject* object);

// "GetFirstWriteAddress": the drive class's first writable address for the track; false when
// it has none.
bool GetFirstWriteAddressCD(MediaObject* object, std::int32_t trackType, std::int32_t sectorType,
                            std::int32_t trackNumber, std::uint32_t* address);

// "BeginSAO" of the MMC tables: page 0x05 for session-at-once, then the cue sheet of the
// session sent with SEND CUE SHEET and kept for "Write". The options' readMode must be 0, 2
// (whole sectors) or 4 (user data); any other fails before the drive is touched. The forms
// differ in the lead-in's control, the lead-in and lead-out data forms (0xFF: by the first
// and last track), stripping the caller's sectors to their payload, and laser calibration.
bool BeginSAOCue(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginSAOCueNoControl(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginSAOCueLeadIn41(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginSAOCueAutoForms(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginSAOCueStripped(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginSAOCueForcedOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginSAOCueThenOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);

// "BeginSAO" of the older drives: the drive class's disc-at-once from the session's track
// list, with the cue sheet kept for "Write" and the first 150 blocks (the pregap the drive
// makes itself) skipped. The Raw form has "Write" complete raw sectors itself.
bool BeginSAOLegacy(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginSAOLegacyRaw(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
// "EndSAO" of the CD tables: the drive class ends its disc-at-once write of the session.
bool EndSAOTrackList(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
