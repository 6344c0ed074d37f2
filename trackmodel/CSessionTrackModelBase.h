#pragma once
// What every session/track model does the same way: the structure getters over its records,
// the geometry of sessions, the record operations that the families and loaders build on,
// clone and copy, the session options filter and the boxed lists. The families supply the
// medium's rules: how sessions and tracks are appended, what can be recorded, the space and
// reserve, the limits and the capacity list.
#include "core/CInterface_Impl.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IConstInt32.h"
#include "trackmodel/CSessionTrackState.h"
#include "orbx/IConstInt64.h"
#include "orbx/ISessionTrackModel.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace orbx {

class ICDInfo;

class CSessionTrackModelBase : public CInterface_Impl<ISessionTrackModel, iid::SessionTrackModel>,
                               protected CSessionTrackState {
public:
    class CConstInt32;
    class CConstInt64;

    // 0, 128 and 130, all with the model itself.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    // A model of the same class built as for a blank disc, then given this one's state.
    void* CreateCopy(std::int32_t interfaceNumber) override;                // slot 3
    std::int32_t GetDiscType() override { return discType; }               // slot 4
    std::int32_t GetTrackCount() override { return static_cast<std::int32_t>(tracks.size()); }  // slot 5
    std::int64_t GetTrackPregap(std::int32_t t) override { return tracks[t].pregap; }    // slot 6
    std::int64_t GetTrackStart(std::int32_t t) override { return tracks[t].start; }      // slot 7
    std::int64_t GetTrackLength(std::int32_t t) override { return tracks[t].length; }    // slot 8
    std::int64_t GetTrackPostgap(std::int32_t t) override { return tracks[t].postgap; }  // slot 9
    std::int64_t GetTrackEnd(std::int32_t t) override;                      // slot 10
    // The track mode: 1 Mode 1, 2 Mode 2, 3 audio, 0 other.
    std::int32_t GetTrackType(std::int32_t t) override { return tracks[t].trackMode; }   // slot 11
    std::int32_t GetTrackControl(std::int32_t t) override { return tracks[t].control; }  // slot 12
    std::int32_t GetTrackNumber(std::int32_t t) override { return tracks[t].number; }    // slot 13
    std::int32_t GetTrackSession(std::int32_t t) override { return tracks[t].session; }  // slot 14
    std::int32_t GetTrackIndexInSession(std::int32_t t) override;           // slot 15
    // The medium's per-track overhead, whatever the track.
    std::int64_t GetTrackGapConstant(std::int32_t) override { return trackOverhead; }    // slot 16
    // The extra modes: empty on every model.
    IEnum* EnumListA(std::int32_t) override { return enumInt32(extraModes); }           // slot 17
    bool HasListA(std::int32_t value) override { return contains(extraModes, value); }  // slot 18
    std::int32_t GetSessionCount() override { return static_cast<std::int32_t>(sessions.size()); }  // slot 19
    std::int32_t GetSessionTrackCount(std::int32_t s) override { return sessions[s].trackCount; }  // slot 20
    std::int32_t GetDiscTrackIndex(std::int32_t s, std::int32_t i) override { return sessions[s].firstTrack + i; }  // slot 21
    // The session's size: lead-in, its tracks from the first pregap, lead-out; 0 when empty.
    std::int64_t GetSessionLength(std::int32_t s) override;                 // slot 22
    std::int64_t GetSessionStart(std::int32_t s) override;                  // slot 23
    std::int64_t GetSessionLeadIn(std::int32_t s) override { return sessions[s].leadIn; }    // slot 24
    std::int64_t GetSessionLeadOut(std::int32_t s) override { return sessions[s].leadOut; }  // slot 25
    std::int32_t GetNumberForIndex(std::int32_t index) override { return index + 1; }       // slot 26
    IEnum* EnumReadModes(std::int32_t) override { return enumInt32(readModes); }          // slot 27
    bool HasReadMode(std::int32_t mode) override { return contains(readModes, mode); }     // slot 28
    bool IsFinalized() override { return closed; }                          // slot 29
    bool IsEmpty() override { return sessions.empty(); }                    // slot 30
    // Whether the first pregap of a CD became a track numbered 0.
    std::int32_t GetModelValue() override { return hiddenFirstTrack; }      // slot 31
    std::int64_t GetCapacity() override { return capacity; }                // slot 32
    // The recorded end: start + size of the last session, 0 without sessions.
    std::int64_t GetTotalSize() override;                                    // slot 33

    void Clear() override;                                                   // slot 34
    void SetCurrentSession(std::int32_t s) override { currentSession = s; }  // slot 36
    std::int32_t GetCurrentSession() override { return currentSession; }    // slot 37
    IOptionsFilter* CreateSessionOptionsFilter(std::int32_t s) override;     // slot 38
    bool SetDefaultWriteMode(std::int32_t writeMode) override;              // slot 39
    bool LayOutStructure(ISessionTrackStructure* structure) override;        // slot 40
    void Close() override { closed = true; }                                 // slot 43
    // Only Mode 1 unless the family says otherwise.
    bool IsTrackModeSupported(std::int32_t trackMode) override { return trackMode == 1; }  // slot 44
    IEnum* EnumTrackModes() override { return enumInt32({1}); }            // slot 45
    bool SupportsPregapControl() override { return false; }                 // slot 46
    bool HasConstantGaps() override { return constantGaps; }                // slot 47
    bool IsErasable() override { return erasable; }                         // slot 48
    bool IsRewritable() override { return rewritable; }                     // slot 49
    std::int64_t GetRemainingCapacity() override;                           // slot 52
    std::int64_t GetUsableCapacity() override;                              // slot 53
    void SetCapacity(std::int64_t blocks) override { capacity = blocks; }   // slot 57
    IEnum* EnumCapacities(std::int64_t limit) override;                     // slot 58

    // Clears the target, then gives it this model's disc type, capacity, hidden-track flag,
    // closed flag, sessions, tracks, lists and flags; the target keeps its default write
    // mode and its family's own parameters.
    virtual void CopyStateTo(CSessionTrackModelBase* target);

    // The erasable and rewritable flags, which the factories set per disc type.
    void setFlags(bool isErasable, bool isRewritable)
    {
        erasable = isErasable;
        rewritable = isRewritable;
    }

protected:
    CSessionTrackModelBase(std::int32_t type, std::vector<std::int32_t> modes, std::int64_t overhead);
    ~CSessionTrackModelBase() override = default;

    // A new model of the concrete class as it comes for a blank disc (read-only media
    // closed), with one reference; null without memory.
    virtual CSessionTrackModelBase* newBlankOfClass() = 0;
    // The medium's standard capacities under the limit, ascending.
    virtual std::vector<std::int64_t> capacityList(std::int64_t limit) = 0;

    // Appends an empty session with the default write mode behind the last one.
    std::int32_t AddSessionRecord();
    // Inserts a zeroed track at the end of session s, renumbers it and every following track,
    // and moves the later sessions (and an empty one at the insertion point) one on.
    std::int32_t InsertTrackRecord(std::int32_t s);
    // Appends a zeroed track to the last session, which must exist.
    std::int32_t AppendTrackRecord();
    // Takes track t out of the records; numbers stay.
    void RemoveTrackRecord(std::int32_t t);
    // Erases every session without a track, from the last one back.
    void RemoveEmptySessions();

    // The end of the last track, which the next track of the same session follows.
    std::int64_t recordedEnd() { return GetTotalSize(); }
    // What the loading frame of the DVD, BD and HD DVD media does its own way per medium.
    struct FrameRules {
        // Replies of blank tracks are skipped and every track gets control 4.
        bool constantGaps = false;
        // A pressed disc: always closed and with a session, every reply taken and not held
        // against the last track number, a placeholder track when there are no replies.
        bool pressed = false;
    };
    // The first steps of loading a disc of those media: sessions and tracks from the
    // replies, pregaps from the gaps between tracks, empty sessions dropped. The family then
    // splits the gaps at session boundaries and calls finishLoad.
    void loadFrame(ICDInfo* info, FrameRules rules);
    // The first session's lead-in and the last one's lead-out go, and the capacity rule.
    void finishLoad(ICDInfo* info);

    // Ends every loader: the free blocks of the disc information (their low 32 bits,
    // unsigned), plus the recorded end for a written sequential or read-only disc.
    void applyCapacityRule(ICDInfo* info);

    // Where a later track goes when the previous track ends the session before it.
    std::int64_t startAfter(const TrackEntry& previous, std::int64_t pregap) const;

    CSessionTrackState& state() { return *this; }

    // A snapshot of the state for undoing appends: AppendSession and AppendTrack add records
    // at the end and change no record but the last session's, so the counts, that session
    // and the scalar fields bring the whole state back at a constant cost.
    struct Snapshot {
        std::int64_t capacity;
        bool closed;
        std::int32_t defaultWriteMode, currentSession, hiddenFirstTrack;
        std::size_t trackCount, sessionCount;
        SessionEntry lastSession;
    };
    Snapshot snapshot() const;
    // Only after appends since the snapshot was taken.
    void restore(const Snapshot& s);

    static bool contains(const std::vector<std::int32_t>& list, std::int32_t value);
    static IEnum* enumInt32(const std::vector<std::int32_t>& values);
};

} // namespace orbx
