#pragma once
// The layout rules of one medium over the sessions and tracks it holds: where the next track
// may start, which gaps, lead-ins and lead-outs sit between tracks and sessions, how much
// room is left and which capacities the medium comes in. Addresses and lengths count the
// medium's blocks (CD sectors; 2048-byte blocks elsewhere); on CD address 0 is the first
// track's first user block and the 150 blocks before it are that track's pregap.
//
// Index arguments must lie within the counts; the models do not check them. A model has a
// plain reference count and no lock: one thread uses it at a time.
#include "orbx/ISessionTrackStructure.h"

#include <cstdint>

namespace orbx {

class IEnum;
class IOptionsFilter;

class ISessionTrackModel : public ISessionTrackStructure {
public:
    // Drops every session and track, forgets the current session and reopens the disc; the
    // disc type, capacity, lists and flags stay.
    virtual void Clear() = 0;                                                // slot 34
    // Whether the medium can take the structure's sessions and tracks as they lie.
    virtual bool CanRecord(ISessionTrackStructure* structure) = 0;           // slot 35
    virtual void SetCurrentSession(std::int32_t s) = 0;                      // slot 36
    // -1 when none was set.
    virtual std::int32_t GetCurrentSession() = 0;                            // slot 37
    // A new filter that pins the write mode (key 5) to the one recorded for session s, or
    // an empty filter when the session's mode is not fixed; one reference, null without
    // memory.
    virtual IOptionsFilter* CreateSessionOptionsFilter(std::int32_t s) = 0;  // slot 38
    // The write mode that every later new session starts with; always true.
    virtual bool SetDefaultWriteMode(std::int32_t writeMode) = 0;            // slot 39
    // Rebuilds the structure's sessions and tracks on this empty model by the medium's own
    // rules. False, the model unchanged, when the medium cannot take the structure or the
    // model is not empty.
    virtual bool LayOutStructure(ISessionTrackStructure* structure) = 0;     // slot 40
    // The index of a new empty session, or -1 when the medium takes no further one.
    virtual std::int32_t AppendSession() = 0;                                // slot 41
    // Adds a track to the last session and answers its index, or -1 when the medium refuses
    // it (the model unchanged). -1 in pregap or postgap asks for the medium's default.
    virtual std::int32_t AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
                                     std::int64_t postgap) = 0;              // slot 42
    // Marks the disc as taking no further session.
    virtual void Close() = 0;                                                // slot 43
    // trackMode: 1 Mode 1 data, 2 Mode 2 data, 3 audio.
    virtual bool IsTrackModeSupported(std::int32_t trackMode) = 0;           // slot 44
    // Boxed 32-bit track modes, one reference; null without memory.
    virtual IEnum* EnumTrackModes() = 0;                                     // slot 45
    // Whether requested pregaps are honoured (else the medium sets its own gaps).
    virtual bool SupportsPregapControl() = 0;                                // slot 46
    virtual bool HasConstantGaps() = 0;                                      // slot 47
    virtual bool IsErasable() = 0;                                           // slot 48
    virtual bool IsRewritable() = 0;                                         // slot 49
    // Blocks left for one more track with that pregap (-1: the default), or -1 when less
    // than the medium's smallest track remains.
    virtual std::int64_t GetSpaceForNextTrack(std::int64_t pregap) = 0;      // slot 50
    // Blocks that closing the last session still needs.
    virtual std::int64_t GetClosingReserve() = 0;                            // slot 51
    // Capacity less the recorded end and, while the disc is open, the closing reserve; may
    // be negative.
    virtual std::int64_t GetRemainingCapacity() = 0;                         // slot 52
    // The capacity on rewritable models, else the remaining capacity.
    virtual std::int64_t GetUsableCapacity() = 0;                            // slot 53
    virtual std::int32_t GetMaxTrackCount() = 0;                             // slot 54
    virtual std::int32_t GetMaxSessionCount() = 0;                           // slot 55
    virtual std::int32_t GetMaxTracksPerSession() = 0;                       // slot 56
    virtual void SetCapacity(std::int64_t blocks) = 0;                       // slot 57
    // The medium's standard capacities in blocks, ascending, as boxed 64-bit constants; limit
    // is an upper bound where the medium applies one, 0 or below for none. One reference;
    // null without memory.
    virtual IEnum* EnumCapacities(std::int64_t limit) = 0;                   // slot 58

protected:
    ~ISessionTrackModel() = default;
};

} // namespace orbx
