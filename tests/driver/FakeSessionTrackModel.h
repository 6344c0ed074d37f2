/*
 * Answers the session/track interface from plain public fields. A test fills the flags, the
 * capacities and the sessions, and the getters hand those values back unchanged. Track getters
 * take a disc-wide index, which is looked up in a list joined from the sessions' tracks, while
 * session getters index the sessions directly. GetDiscTrackIndex leads from the second numbering
 * to the first. Nothing is cached, so a field changed between two calls shows in the next answer.
 * Indexes go unchecked and must stay below the reported counts.
 */
#pragma once
// A session/track model of the test's own: the values the disc-status report reads, set
// directly, so that each case can give what no real medium gives (a negative remaining
// capacity, a total of 0). The layout operations answer "nothing" and are never called.
#include <cstdint>
#include <vector>

#include "orbx/ISessionTrackModel.h"

namespace drivertest {

class FakeSessionTrackModel final : public orbx::ISessionTrackModel {
public:
    struct Track {
        std::int32_t number = 1;
        // Start, length and postgap together give GetTrackEnd. The pregap is reported by its own
        // getter and never enters that sum.
        std::int64_t pregap = 150, start = 0, length = 0, postgap = 0;
        std::int32_t control = 4, type = 1;
    };
    struct Session {
        std::int64_t leadIn = 0, leadOut = 0;
        std::vector<Track> tracks;
    };

    std::int32_t discType = 0;
    bool finalized = false, empty = false, erasable = false, rewritable = false;
    std::int64_t remaining = 0, usable = 0, capacity = 0;
    std::vector<Session> sessions;

    // The count is a constant, so Release never deletes. The creator owns the object and has to
    // keep it alive while anything still holds the pointer.
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    // The pointer is nulled before the refusal, so a caller that tests the pointer instead of the
    // result sees no interface either. out itself must not be null.
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    void* CreateCopy(std::int32_t) override { return nullptr; }
    std::int32_t GetDiscType() override { return discType; }
    // Counts over all sessions: sessions with 2 and 1 tracks give 3.
    std::int32_t GetTrackCount() override { return static_cast<std::int32_t>(all().size()); }
    // t is zero-based across the disc. With sessions of 2 and 1 tracks, t = 2 is the first track
    // of the second session. all() returns a temporary, so the field is copied out before the list
    // goes.
    std::int64_t GetTrackPregap(std::int32_t t) override { return all()[t].pregap; }
    std::int64_t GetTrackStart(std::int32_t t) override { return all()[t].start; }
    std::int64_t GetTrackLength(std::int32_t t) override { return all()[t].length; }
    std::int64_t GetTrackPostgap(std::int32_t t) override { return all()[t].postgap; }
    // The end is exclusive: start 100, length 50 and postgap 2 give 152, the first block after the
    // track.
    std::int64_t GetTrackEnd(std::int32_t t) override { return GetTrackStart(t) + GetTrackLength(t) + GetTrackPostgap(t); }
    std::int32_t GetTrackType(std::int32_t t) override { return all()[t].type; }
    std::int32_t GetTrackControl(std::int32_t t) override { return all()[t].control; }
    // The number is whatever the test stored and defaults to 1 in every Track, so tracks that need
    // distinct numbers must be given them. GetNumberForIndex computes index + 1 and does not look
    // here.
    std::int32_t GetTrackNumber(std::int32_t t) override { return all()[t].number; }
    // A constant, whatever sessions holds. Code that needs the real session of a track cannot be
    // exercised through this getter.
    std::int32_t GetTrackSession(std::int32_t) override { return 0; }
    std::int32_t GetTrackIndexInSession(std::int32_t) override { return 0; }
    std::int64_t GetTrackGapConstant(std::int32_t) override { return 0; }
    orbx::IEnum* EnumListA(std::int32_t) override { return nullptr; }
    bool HasListA(std::int32_t) override { return false; }
    std::int32_t GetSessionCount() override { return static_cast<std::int32_t>(sessions.size()); }
    std::int32_t GetSessionTrackCount(std::int32_t s) override
    {
        return static_cast<std::int32_t>(sessions[s].tracks.size());
    }
    // Turns a position within session s into the disc-wide index the track getters take, by adding
    // the track counts of the sessions before it. With sessions of 2 and 3 tracks, s = 1 and i = 1
    // give 3.
    std::int32_t GetDiscTrackIndex(std::int32_t s, std::int32_t i) override
    {
        std::int32_t index = i;
        for (std::int32_t k = 0; k < s; ++k)
            index += GetSessionTrackCount(k);
        return index;
    }
    std::int64_t GetSessionLength(std::int32_t) override { return 0; }
    std::int64_t GetSessionStart(std::int32_t) override { return 0; }
    std::int64_t GetSessionLeadIn(std::int32_t s) override { return sessions[s].leadIn; }
    std::int64_t GetSessionLeadOut(std::int32_t s) override { return sessions[s].leadOut; }
    std::int32_t GetNumberForIndex(std::int32_t index) override { return index + 1; }
    orbx::IEnum* EnumReadModes(std::int32_t) override { return nullptr; }
    bool HasReadMode(std::int32_t) override { return false; }
    bool IsFinalized() override { return finalized; }
    bool IsEmpty() override { return empty; }
    std::int32_t GetModelValue() override { return 0; }
    std::int64_t GetCapacity() override { return capacity; }
    std::int64_t GetTotalSize() override { return 0; }
    void Clear() override {}
    bool CanRecord(orbx::ISessionTrackStructure*) override { return false; }
    void SetCurrentSession(std::int32_t) override {}
    std::int32_t GetCurrentSession() override { return -1; }
    orbx::IOptionsFilter* CreateSessionOptionsFilter(std::int32_t) override { return nullptr; }
    bool SetDefaultWriteMode(std::int32_t) override { return true; }
    bool LayOutStructure(orbx::ISessionTrackStructure*) override { return false; }
    std::int32_t AppendSession() override { return -1; }
    std::int32_t AppendTrack(std::int64_t, std::int32_t, std::int64_t, std::int64_t) override { return -1; }
    void Close() override {}
    bool IsTrackModeSupported(std::int32_t) override { return false; }
    orbx::IEnum* EnumTrackModes() override { return nullptr; }
    bool SupportsPregapControl() override { return false; }
    bool HasConstantGaps() override { return false; }
    bool IsErasable() override { return erasable; }
    bool IsRewritable() override { return rewritable; }
    std::int64_t GetSpaceForNextTrack(std::int64_t) override { return -1; }
    std::int64_t GetClosingReserve() override { return 0; }
    // Passed through without clamping or comparison with usable or capacity, so a negative value
    // reaches the reader as it was set.
    std::int64_t GetRemainingCapacity() override { return remaining; }
    std::int64_t GetUsableCapacity() override { return usable; }
    std::int32_t GetMaxTrackCount() override { return 99; }
    std::int32_t GetMaxSessionCount() override { return 99; }
    std::int32_t GetMaxTracksPerSession() override { return 99; }
    // Changes what GetCapacity returns and nothing else. remaining and usable do not follow.
    void SetCapacity(std::int64_t blocks) override { capacity = blocks; }
    orbx::IEnum* EnumCapacities(std::int64_t) override { return nullptr; }

private:
    // Joins the tracks session by session, the same order that GetDiscTrackIndex counts in.
    // Changing one without the other would make the indexes point at the wrong tracks.
    std::vector<Track> all() const
    {
        std::vector<Track> tracks;
        for (const Session& s : sessions)
            tracks.insert(tracks.end(), s.tracks.begin(), s.tracks.end());
        return tracks;
    }
};

} // namespace drivertest
