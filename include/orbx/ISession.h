#pragma once
// One session of a disc (interface 4): a session the disc already holds, read through its
// tracks, or one being prepared for writing, whose tracks are created, moved and removed or
// whose content is set at once. Addresses and lengths are in blocks.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IBlockReadStream;
class ICDR;
class IReadStream;
class IString;
class ITrack;
struct SessionLayout;

class ISession : public IInterface {
public:
    // The disc that owns the session, with a reference.
    virtual ICDR* GetDisc() = 0;                                                          // slot 3
    // Read from the disc; such a session refuses every change.
    virtual bool IsRecorded() = 0;                                                        // slot 4
    // 1 for the first session of the disc.
    virtual std::int32_t GetNumber() = 0;                                                 // slot 5
    virtual std::int32_t GetTrackCount() = 0;                                             // slot 6
    // 0 <= index < GetTrackCount(), not checked; with a reference.
    virtual ITrack* GetTrack(std::int32_t index) = 0;                                     // slot 7
    // The first track with that number, with a reference, or null.
    virtual ITrack* GetTrackByNumber(std::int32_t number) = 0;                            // slot 8
    virtual IReadStream* CreateReadStream(std::int32_t readMode) = 0;                     // slot 9
    virtual IBlockReadStream* CreateBlockReadStream(std::int32_t readMode) = 0;           // slot 10
    virtual IReadStream* CreateAlternateReadStream(std::int32_t kind) = 0;                // slot 11
    virtual IBlockReadStream* CreateAlternateBlockReadStream(std::int32_t kind) = 0;      // slot 12
    // 0 to 3.
    virtual std::int32_t GetSubChannelMode() = 0;                                         // slot 13
    virtual std::int32_t GetSectorFormatBlockSize(std::int32_t sectorFormat) = 0;         // slot 14
    virtual std::int32_t GetReadModeBlockSize(std::int32_t readMode) = 0;                 // slot 15
    // The session's own record, valid until the session is laid out again.
    virtual const SessionLayout* GetLayout() = 0;                                         // slot 16
    // The first block of the session's program area.
    virtual std::int64_t GetStart() = 0;                                                  // slot 17
    virtual std::int64_t GetLength() = 0;                                                 // slot 18
    virtual IString* GetLocator(std::int32_t sectorFormat) = 0;                           // slot 19
    virtual IInterface* CreateTrack(std::int32_t trackType, std::int32_t interfaceNumber) = 0;  // slot 20
    virtual bool MoveTrackBeforeTrack(ITrack* track, ITrack* before) = 0;                 // slot 21
    // Consumes the caller's reference to the track.
    virtual bool RemoveTrack(ITrack* track) = 0;                                          // slot 22
    virtual bool SetRawStream(IReadStream* stream) = 0;                                   // slot 23
    virtual bool SetSubChannelMode(std::int32_t mode) = 0;                                // slot 24
    virtual bool SetContent(IReadStream* data, const SessionLayout* layout) = 0;          // slot 25
    virtual bool SetBlockContent(IBlockReadStream* data, const SessionLayout* layout) = 0;  // slot 26
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                             // slot 27

protected:
    ~ISession() = default;
};

} // namespace orbx
