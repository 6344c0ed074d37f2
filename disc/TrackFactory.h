#pragma once
// How the disc object and its sessions make and steer track objects. The track class lives
// behind CreateTrackObject; the session and the disc reach it only through ITrackInternal.
#include "orbx/ITrack.h"

#include <cstdint>

namespace orbx {

class ICDInfo;
class ICDR;
class IManager;
class ISessionTrackStructure;

// The class operations of a track object behind its ITrack slots, which its session and disc
// call on the tracks they hold.
class ITrackInternal : public ITrack {
public:
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                            // slot 32
    // The same as GetTrackType.
    virtual std::int32_t GetStructureTrackType() = 0;                                     // slot 33
    // False on a recorded track.
    virtual bool SetBlockSize(std::int64_t bytes) = 0;                                    // slot 34
    // A track made for writing adds itself to the rebuilt structure and takes its new index.
    virtual void Relayout(ICDInfo* info) = 0;                                             // slot 35
    // The raw view's operation: false with the last error where the disc cannot be laid out
    // again with the new format.
    virtual bool SetSectorFormat(std::int32_t sectorFormat, bool checkSectorType) = 0;   // slot 36
    // Throws what the disc's re-layout throws, so that the refresh can leave the disc
    // detached and the drive's CreateDisc report it.
    virtual bool DetectSectorFormat() = 0;                                                // slot 37
    // The track's index in the structure after a re-layout; rebuilds the streams.
    virtual bool SetIndex(std::int32_t index) = 0;                                        // slot 38
    // The session or the disc drops the track: it forgets both (it holds no reference to
    // them), and from then on answers false or null where it would have asked them.
    virtual void Disown() = 0;                                                            // slot 39
    // The forms of SetPregap, SetSectorFormat and AttachDataEx for the session and the disc,
    // which call them inside operations of their own: a re-layout of the disc that fails
    // throws out of these, so that the operation can undo its step and fail as a whole. The
    // interface slots answer false with the last error instead and never throw to a host.
    virtual bool SetPregapOrThrow(std::int64_t blocks) = 0;                                  // slot 40
    virtual bool SetSectorFormatOrThrow(std::int32_t sectorFormat, bool checkSectorType) = 0;  // slot 41
    virtual bool AttachDataOrThrow(IReadStream* data) = 0;                                    // slot 42

protected:
    ~ITrackInternal() = default;
};

// A track object for track index of the structure, in that session of that disc, with one
// reference for the caller. forWriting: a track made in a session being prepared; otherwise
// a track the disc holds. Disc and session are kept without a reference: they outlive the
// track or Disown it first. Null when it cannot be made.
ITrackInternal* CreateTrackObject(IManager* manager, ICDR* disc, ISession* session, ISessionTrackStructure* structure,
                                  std::int32_t index, bool forWriting);

} // namespace orbx
