#pragma once
// The read-only view of the sessions and tracks of a disc or an image that the whole
// library shares. t is a track index from 0 over all tracks of all sessions in disc order,
// s a session index from 0, i the index of a track within its session. Callers keep the
// indexes within the counts that GetTrackCount, GetSessionCount and GetSessionTrackCount
// give; what an index outside them answers is each implementation's to say.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IEnum;

class ISessionTrackStructure : public IInterface {
public:
    // An independent snapshot queried for interfaceNumber, with the one reference of that
    // query; null when the copy does not answer the number (it is then destroyed).
    virtual void* CreateCopy(std::int32_t interfaceNumber) = 0;            // slot 3
    virtual std::int32_t GetDiscType() = 0;                                 // slot 4
    virtual std::int32_t GetTrackCount() = 0;                               // slot 5
    // Blocks of the pregap in front of the track's start.
    virtual std::int64_t GetTrackPregap(std::int32_t t) = 0;                // slot 6
    // The track's first block (index 1).
    virtual std::int64_t GetTrackStart(std::int32_t t) = 0;                 // slot 7
    virtual std::int64_t GetTrackLength(std::int32_t t) = 0;                // slot 8
    virtual std::int64_t GetTrackPostgap(std::int32_t t) = 0;               // slot 9
    // The first block behind the track: start + length + post-gap, from the three getters.
    virtual std::int64_t GetTrackEnd(std::int32_t t) = 0;                   // slot 10
    // 1 mode-1 data, 2 mode-2 data, 3 audio, 4 raw data of unknown kind.
    virtual std::int32_t GetTrackType(std::int32_t t) = 0;                  // slot 11
    // The control nibble: bit 2 set for data, clear for audio.
    virtual std::int32_t GetTrackControl(std::int32_t t) = 0;               // slot 12
    virtual std::int32_t GetTrackNumber(std::int32_t t) = 0;                // slot 13
    virtual std::int32_t GetTrackSession(std::int32_t t) = 0;               // slot 14
    virtual std::int32_t GetTrackIndexInSession(std::int32_t t) = 0;        // slot 15
    // Blocks fixed per medium that every track costs beyond its data (152 on CD).
    virtual std::int64_t GetTrackGapConstant(std::int32_t t) = 0;           // slot 16
    // A list of integers that the models keep, as boxed 32-bit constants.
    virtual IEnum* EnumListA(std::int32_t unused) = 0;                      // slot 17
    virtual bool HasListA(std::int32_t value) = 0;                          // slot 18
    virtual std::int32_t GetSessionCount() = 0;                             // slot 19
    virtual std::int32_t GetSessionTrackCount(std::int32_t s) = 0;          // slot 20
    // The disc-wide index of track i of session s.
    virtual std::int32_t GetDiscTrackIndex(std::int32_t s, std::int32_t i) = 0;  // slot 21
    // Blocks from the session's start to its end, lead-in and lead-out included.
    virtual std::int64_t GetSessionLength(std::int32_t s) = 0;              // slot 22
    virtual std::int64_t GetSessionStart(std::int32_t s) = 0;               // slot 23
    // Blocks of lead-in in front of the session's first pregap.
    virtual std::int64_t GetSessionLeadIn(std::int32_t s) = 0;              // slot 24
    virtual std::int64_t GetSessionLeadOut(std::int32_t s) = 0;             // slot 25
    // The number shown for a track or session index: index + 1.
    virtual std::int32_t GetNumberForIndex(std::int32_t index) = 0;         // slot 26
    // The read modes that the medium offers, as boxed 32-bit constants.
    virtual IEnum* EnumReadModes(std::int32_t unused) = 0;                  // slot 27
    virtual bool HasReadMode(std::int32_t readMode) = 0;                    // slot 28
    // No session can be added.
    virtual bool IsFinalized() = 0;                                         // slot 29
    // No sessions.
    virtual bool IsEmpty() = 0;                                             // slot 30
    virtual std::int32_t GetModelValue() = 0;                               // slot 31
    // The medium's capacity in blocks.
    virtual std::int64_t GetCapacity() = 0;                                 // slot 32
    // Blocks from the first session's start to the last session's end; 0 without sessions.
    virtual std::int64_t GetTotalSize() = 0;                                // slot 33
    // No destructor slot: the session/track model goes on at slot 34 with its own
    // operations, and each implementation puts its destructor behind what it answers.

protected:
    ~ISessionTrackStructure() = default;
};

} // namespace orbx
