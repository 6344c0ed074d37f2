/*
 * Keeps a disc layout as two flat lists, where a session owns a run of tracks given by its first
 * index and count, and computes positions and sizes from them on request. Derived models decide
 * the gaps and lengths in their append methods; the record helpers here keep indexes and counts in
 * step. LayOutStructure drives those appends to reproduce another structure, using snapshot and
 * restore to take back trials. The capacity rule relies on the tracks being loaded first, because
 * it can add their total size.
 */
#include "trackmodel/CSessionTrackModelBase.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "core/DiscType.h"
#include "orbx/ICDInfo.h"
#include "orbx/IBuildOptionsFilter.h"
#include "orbx/IOptionsFilter.h"
#include "orbx/OptionKey.h"
#include "options/OptionsFactories.h"
#include "trackmodel/DiscInformationReplies.h"

#include <new>
#include <utility>

namespace orbx {

// Wraps a number as an interface object so that it can be handed out through an enumerator of
// interfaces. The destructor is private, so the object must live on the heap and end through
// DeletingDestructor.
class CSessionTrackModelBase::CConstInt32 final : public CInterface_Impl<IConstInt32, iid::ConstInt32> {
public:
    explicit CConstInt32(std::int32_t value) : value_(value) {}
    std::int32_t GetValue() override { return value_; }                      // slot 3
    void DeletingDestructor(std::uint32_t flags) override                    // slot 4
    {
        // With the flag set the memory is freed too; without it the object is only destroyed in
        // place and its storage remains the caller's concern.
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~CConstInt32();
    }

private:
    ~CConstInt32() override = default;
    const std::int32_t value_;
};

// The 64-bit counterpart, used for capacities; the same rules of destruction apply.
class CSessionTrackModelBase::CConstInt64 final : public CInterface_Impl<IConstInt64, iid::ConstInt64> {
public:
    explicit CConstInt64(std::int64_t value) : value_(value) {}
    std::int64_t GetValue() override { return value_; }                      // slot 3
    void DeletingDestructor(std::uint32_t flags) override                    // slot 4
    {
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~CConstInt64();
    }

private:
    ~CConstInt64() override = default;
    const std::int64_t value_;
};

namespace {

// One enumerator over boxes of the values; null when memory runs out.
template <class Box, class T> IEnum* enumBoxes(const std::vector<T>& values)
{
    std::vector<IInterface*> boxes;
    try {
        // With the room reserved, push_back cannot throw, so a box just created is never lost
        // between its creation and its entry in the list.
        boxes.reserve(values.size());
        for (T v : values) {
            Box* box = new Box(v);
            boxes.push_back(box);
        }
        auto* e = new CEnumInterfaceCollHolder<std::vector<IInterface*>>(std::move(boxes));
        return e;
    } catch (const std::bad_alloc&) {
        // If creating a box or allocating the enumerator fails, the list still holds the boxes
        // made so far, and they are released here.
        for (IInterface* box : boxes)
            box->Release();
        return nullptr;
    }
}

} // namespace

CSessionTrackModelBase::CSessionTrackModelBase(std::int32_t type, std::vector<std::int32_t> modes,
                                               std::int64_t overhead)
{
    discType = type;
    readModes = std::move(modes);
    trackOverhead = overhead;
}

bool CSessionTrackModelBase::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::SessionTrackModel ||
        interfaceNumber == iid::SessionTrackStructure) {
        *out = static_cast<ISessionTrackModel*>(this);
        // The caller receives a reference of its own and has to release it.
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

void* CSessionTrackModelBase::CreateCopy(std::int32_t interfaceNumber)
{
    // The virtual call makes the blank of the same concrete class, so the copy keeps its medium's
    // append rules.
    CSessionTrackModelBase* clone = newBlankOfClass();
    if (!clone)
        return nullptr;
    void* out = nullptr;
    try {
        CopyStateTo(clone);
        clone->QueryInterface(interfaceNumber, &out);
    } catch (const std::bad_alloc&) {
        out = nullptr;
    }
    // Drops the reference held since creation. If QueryInterface succeeded, the caller's reference
    // keeps the clone alive; after a failed copy or an unknown interface number nothing else holds
    // it and the result is null.
    clone->Release();
    return out;
}

std::int64_t CSessionTrackModelBase::GetTrackEnd(std::int32_t t)
{
    return GetTrackStart(t) + GetTrackLength(t) + GetTrackPostgap(t);
}

std::int32_t CSessionTrackModelBase::GetTrackIndexInSession(std::int32_t t)
{
    return t - sessions[tracks[t].session].firstTrack;
}

std::int64_t CSessionTrackModelBase::GetSessionLength(std::int32_t s)
{
    const SessionEntry& e = sessions[s];
    if (e.trackCount <= 0)
        return 0;
    const TrackEntry& first = tracks[e.firstTrack];
    const TrackEntry& last = tracks[e.firstTrack + e.trackCount - 1];
    // With lead-in 100, a first track at 116 with pregap 16, a last track ending at 1000 and
    // lead-out 50, this gives 100 + (1000 - 100) + 50 = 1050.
    return e.leadIn + (last.end() - (first.start - first.pregap)) + e.leadOut;
}

std::int64_t CSessionTrackModelBase::GetSessionStart(std::int32_t s)
{
    const SessionEntry& e = sessions[s];
    if (e.trackCount > 0) {
        const TrackEntry& first = tracks[e.firstTrack];
        // Walks back from the first track over its pregap and the lead-in: 116 - 16 - 100 = 0.
        return first.start - first.pregap - e.leadIn;
    }
    // An empty session starts where the last session with tracks before it ends.
    for (std::int32_t k = s - 1; k >= 0; --k)
        if (sessions[k].trackCount > 0)
            return GetSessionStart(k) + GetSessionLength(k);
    return 0;
}

std::int64_t CSessionTrackModelBase::GetTotalSize()
{
    if (sessions.empty())
        return 0;
    // The end of the last session is the size of the layout, gaps included. A trailing empty
    // session adds nothing: it has length 0 and starts where the last used session ends.
    const std::int32_t last = GetSessionCount() - 1;
    return GetSessionStart(last) + GetSessionLength(last);
}

void CSessionTrackModelBase::Clear()
{
    // Only the layout and its marks are reset; disc type, capacity and read modes survive.
    sessions.clear();
    tracks.clear();
    currentSession = -1;
    closed = false;
}

IOptionsFilter* CSessionTrackModelBase::CreateSessionOptionsFilter(std::int32_t s)
{
    IBuildOptionsFilter* builder = CreateBuildOptionsFilter();
    if (!builder)
        return nullptr;
    builder->Begin();
    const std::int32_t mode = sessions[s].writeMode;
    // A mode of -1 leaves the filter without a write mode entry; another value is passed as the
    // whole range, which pins it.
    if (mode != -1)
        builder->SetRange(static_cast<std::int32_t>(OptionKey::WriteMode), mode, mode, mode);
    builder->Finish();
    IOptionsFilter* filter = builder->GetFilter();
    builder->Release();
    return filter;
}

bool CSessionTrackModelBase::SetDefaultWriteMode(std::int32_t writeMode)
{
    // Takes effect for sessions added later, as AddSessionRecord copies it into the new entry;
    // existing sessions keep theirs.
    defaultWriteMode = writeMode;
    return true;
}

std::int64_t CSessionTrackModelBase::GetRemainingCapacity()
{
    std::int64_t left = capacity;
    // An open disc still has to be closed, so that cost is held back. With capacity 10000, a
    // reserve of 16 and a total of 4000, 5984 blocks remain; once closed, 6000.
    if (!closed)
        left -= GetClosingReserve();
    return left - GetTotalSize();
}

std::int64_t CSessionTrackModelBase::GetUsableCapacity()
{
    return rewritable ? capacity : GetRemainingCapacity();
}

IEnum* CSessionTrackModelBase::EnumCapacities(std::int64_t limit)
{
    // enumBoxes handles its own allocation failures; this guards the building of the capacity
    // list.
    try {
        return enumBoxes<CConstInt64>(capacityList(limit));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

IEnum* CSessionTrackModelBase::enumInt32(const std::vector<std::int32_t>& values)
{
    return enumBoxes<CConstInt32>(values);
}

bool CSessionTrackModelBase::contains(const std::vector<std::int32_t>& list, std::int32_t value)
{
    for (std::int32_t v : list)
        if (v == value)
            return true;
    return false;
}

void CSessionTrackModelBase::CopyStateTo(CSessionTrackModelBase* target)
{
    // Has to come first, since it resets the closed mark that is copied below. Copying the lists
    // can throw bad_alloc, which CreateCopy catches.
    target->Clear();
    target->discType = discType;
    target->capacity = capacity;
    target->hiddenFirstTrack = hiddenFirstTrack;
    target->closed = closed;
    target->sessions = sessions;
    target->tracks = tracks;
    target->constantGaps = constantGaps;
    target->trackOverhead = trackOverhead;
    target->readModes = readModes;
    target->extraModes = extraModes;
    target->erasable = erasable;
    target->rewritable = rewritable;
}

// Remembers list sizes instead of the lists, plus the last session, because an append through
// AppendTrackRecord changes no older entry than that one's track count.
CSessionTrackModelBase::Snapshot CSessionTrackModelBase::snapshot() const
{
    Snapshot s{};
    s.capacity = capacity;
    s.closed = closed;
    s.defaultWriteMode = defaultWriteMode;
    s.currentSession = currentSession;
    s.hiddenFirstTrack = hiddenFirstTrack;
    s.trackCount = tracks.size();
    s.sessionCount = sessions.size();
    if (!sessions.empty())
        s.lastSession = sessions.back();
    return s;
}

void CSessionTrackModelBase::restore(const Snapshot& s)
{
    capacity = s.capacity;
    closed = s.closed;
    defaultWriteMode = s.defaultWriteMode;
    currentSession = s.currentSession;
    hiddenFirstTrack = s.hiddenFirstTrack;
    // Cuts off what was appended since. This is valid only if nothing was inserted in the middle
    // or removed in between, as the lists must still begin with the entries counted by the
    // snapshot.
    tracks.erase(tracks.begin() + std::ptrdiff_t(s.trackCount), tracks.end());
    sessions.erase(sessions.begin() + std::ptrdiff_t(s.sessionCount), sessions.end());
    // From 2 sessions and 5 tracks, a trial session and track make 3 and 6. After cutting back,
    // the last entry is the second session again and gets its old track count.
    if (!sessions.empty())
        sessions.back() = s.lastSession;
}

std::int32_t CSessionTrackModelBase::AddSessionRecord()
{
    SessionEntry e;
    e.writeMode = defaultWriteMode;
    // The new session's run begins behind the previous one, even if that is empty: first track 3
    // with 2 tracks gives 5.
    if (!sessions.empty())
        e.firstTrack = sessions.back().firstTrack + sessions.back().trackCount;
    sessions.push_back(e);
    return GetSessionCount() - 1;
}

std::int32_t CSessionTrackModelBase::InsertTrackRecord(std::int32_t s)
{
    // The place right behind the session's last track, so the track joins the end of its session
    // and not of the disc. It must be worked out before the count is raised.
    const std::int32_t p = sessions[s].firstTrack + sessions[s].trackCount;
    TrackEntry e;
    e.session = s;
    tracks.insert(tracks.begin() + p, e);
    // The new track and those behind it are renumbered in sequence from the number before; a
    // caller that needs the drive's own number sets it afterwards.
    for (std::size_t i = std::size_t(p); i < tracks.size(); ++i)
        tracks[i].number = i == 0 ? 1 : tracks[i - 1].number + 1;
    ++sessions[s].trackCount;
    // Every later session starts at or behind the insertion point, an empty one there too.
    for (std::size_t k = std::size_t(s) + 1; k < sessions.size(); ++k)
        if (sessions[k].firstTrack >= p)
            ++sessions[k].firstTrack;
    return p;
}

std::int32_t CSessionTrackModelBase::AppendTrackRecord()
{
    TrackEntry e;
    // Needs at least one session, and leaves number, start and length for the caller to fill in.
    e.session = GetSessionCount() - 1;
    tracks.push_back(e);
    // Raised only after the push has succeeded, so a failed allocation leaves count and list in
    // agreement.
    ++sessions.back().trackCount;
    return GetTrackCount() - 1;
}

void CSessionTrackModelBase::RemoveTrackRecord(std::int32_t t)
{
    // Runs before the erase, while the track's session can still be read. With runs 0-1 and 2,
    // removing track 1 cuts the first session to one track and moves the second's first track to
    // 1. A session left without tracks stays in the list.
    for (std::size_t k = std::size_t(tracks[t].session); k < sessions.size(); ++k) {
        SessionEntry& e = sessions[k];
        if (e.firstTrack > t)
            --e.firstTrack;
        else if (t < e.firstTrack + e.trackCount)
            --e.trackCount;
    }
    tracks.erase(tracks.begin() + t);
}

void CSessionTrackModelBase::RemoveEmptySessions()
{
    // One pass: a disc may report thousands of sessions. Every track's session index goes
    // down by the number of erased sessions before it.
    std::vector<std::int32_t> erasedBefore(sessions.size());
    // For track counts 2, 0, 1 the third session moves to index 1 and its tracks' session index
    // drops by 1. The write position never passes the read position, so no unread entry is
    // overwritten. First-track indexes stay valid, as the erased sessions owned no tracks.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < sessions.size(); ++k) {
        erasedBefore[k] = std::int32_t(k - kept);
        if (sessions[k].trackCount != 0)
            sessions[kept++] = sessions[k];
    }
    sessions.resize(kept);
    for (TrackEntry& t : tracks)
        if (t.session >= 0 && std::size_t(t.session) < erasedBefore.size())
            t.session -= erasedBefore[t.session];
}

std::int64_t CSessionTrackModelBase::startAfter(const TrackEntry& previous, std::int64_t pregap) const
{
    // The last session is taken as the one receiving the new track, so it must be added before
    // this is called.
    const std::int32_t last = static_cast<std::int32_t>(sessions.size()) - 1;
    if (previous.session == last)
        return previous.end() + pregap;
    // With the previous track ending at 1000, lead-in 100, lead-out 50 and pregap 16, the start is
    // 1166; within one session it would be 1016.
    return previous.end() + sessions[last].leadIn + sessions[previous.session].leadOut + pregap;
}

void CSessionTrackModelBase::applyCapacityRule(ICDInfo* info)
{
    const DiscInformationReply d = DiscInformationReply::parse(info->GetDiscInformation());
    // The 64-bit capacity: on erasable media other than DVD-RW the largest formatted size,
    // since a formatted DVD+RW reads as complete and its free blocks are then 0; on every
    // other medium the free blocks themselves.
    const std::int64_t free = static_cast<std::uint32_t>(info->GetCapacity64());
    const OverwriteClass kind = GetDiscTypeOverwriteClass(discType, d.status == 0);
    // Here the free blocks leave out what is written, so the loaded layout is added back: 1000000
    // free and a total of 1295104 give 2295104. In the other cases the reported figure is taken as
    // the whole capacity.
    if (info->GetTrackCount() != 0 && (kind == OverwriteClass::Sequential || kind == OverwriteClass::ReadOnly))
        capacity = free + GetTotalSize();
    else
        capacity = free;
}

} // namespace orbx

namespace orbx {

// Every track is appended by the medium's own rules, then corrected so that the next track
// of the structure starts where the structure puts it: the track is stretched by what the
// medium would place too early, and on media that honour pregaps a late track gets a
// shorter pregap. A track is tried up to four times, each try from the snapshot taken
// before it; the snapshots undo appends only, so each costs the same however many tracks
// the model holds.
bool CSessionTrackModelBase::LayOutStructure(ISessionTrackStructure* structure)
{
    // The model must be empty because the indexes of the structure's tracks and sessions are
    // matched against a layout built from zero.
    if (!CanRecord(structure) || !IsEmpty())
        return false;
    const CSessionTrackState entry = state();
    // An append that the medium refuses after CanRecord accepted the structure: the model
    // goes back to how it came in rather than being read at index -1.
    auto refuse = [&] {
        state() = entry;
        return false;
    };
    try {
        const bool pregapControl = SupportsPregapControl();
        const std::int32_t trackTotal = structure->GetTrackCount();
        const std::int32_t sessionTotal = structure->GetSessionCount();
        for (std::int32_t s = 0; s < sessionTotal; ++s) {
            if (AppendSession() < 0)
                return refuse();
            const std::int32_t count = structure->GetSessionTrackCount(s);
            if (count <= 0)
                continue;
            std::int64_t nextPregap = structure->GetTrackPregap(structure->GetDiscTrackIndex(s, 0));
            // Without pregap control a non-zero request becomes -1, which leaves the gap to the
            // medium; an explicit 0 is passed on.
            if (!pregapControl && nextPregap != 0)
                nextPregap = -1;
            for (std::int32_t i = 0; i < count; ++i) {
                const std::int32_t t = structure->GetDiscTrackIndex(s, i);
                const std::int64_t length = structure->GetTrackLength(t);
                const std::int32_t mode = structure->GetTrackType(t);
                const std::int64_t wantedStart = structure->GetTrackStart(t);
                // Taken after the session was opened, so going back to it removes tracks and trial
                // sessions but keeps the current session.
                const Snapshot a = snapshot();
                // Tracks of mode 3 take their pregap from the structure; others use the value
                // settled while the previous track was being fitted.
                std::int64_t pg = mode == 3 ? structure->GetTrackPregap(t) : nextPregap;
                std::int64_t pp = -1;

                std::int32_t n = AppendTrack(length, mode, pg, -1);
                if (n < 0)
                    return refuse();
                // The first track has no predecessor to stretch, so if it lands too early the
                // medium's own pregap is tried instead.
                if (t == 0 && GetTrackStart(n) < wantedStart) {
                    restore(a);
                    pg = -1;
                    if ((n = AppendTrack(length, mode, -1, -1)) < 0)
                        return refuse();
                }
                // The postgap is requested explicitly only when the medium's own choice differs
                // from the structure's.
                if (GetTrackPostgap(n) != structure->GetTrackPostgap(t)) {
                    restore(a);
                    pp = structure->GetTrackPostgap(t);
                    if ((n = AppendTrack(length, mode, pg, pp)) < 0)
                        return refuse();
                }
                std::int64_t stretched = GetTrackLength(n);

                if (t + 1 < trackTotal) {
                    const std::int32_t next = t + 1;
                    // The trial track needs its session open so that the gap between sessions
                    // enters its start. The session is taken back with the trial, and the outer
                    // loop appends it again.
                    if (structure->GetTrackSession(next) != structure->GetTrackSession(t))
                        AppendSession();
                    const Snapshot b = snapshot();
                    const std::int32_t nextMode = structure->GetTrackType(next);
                    const std::int64_t nextLength = structure->GetTrackLength(next);
                    nextPregap = nextMode == 3 ? structure->GetTrackPregap(next) : -1;
                    std::int32_t trial = AppendTrack(nextLength, nextMode, nextPregap, -1);
                    if (trial < 0)
                        return refuse();
                    // A wanted start of 1000 and a trial start of 984 give 16, which is added to
                    // this track's length. A negative value means the next track would come too
                    // late.
                    std::int64_t d = structure->GetTrackStart(next) - GetTrackStart(trial);
                    if (d > 0) {
                        stretched += d;
                    } else if (d < 0 && pregapControl) {
                        restore(b);
                        // Dropping the pregap pulls the next track forward. If it then lands at
                        // 990 instead of 1000, the missing 10 blocks go into this track's length.
                        if ((trial = AppendTrack(nextLength, nextMode, 0, -1)) < 0)
                            return refuse();
                        d = structure->GetTrackStart(next) - GetTrackStart(trial);
                        if (d > 0)
                            stretched += d;
                        // Carried into the next round so that the track is placed as it was tried.
                        // If it opens a session, the pregap is read from the structure again.
                        nextPregap = 0;
                    }
                    // Removes both the trial and this track, since the length can only be changed
                    // by appending the track anew.
                    restore(a);
                    if ((n = AppendTrack(stretched, mode, pg, pp)) < 0)
                        return refuse();
                }

                const std::int64_t placed = GetTrackStart(n);
                const std::int64_t pregap = GetTrackPregap(n);
                // A shorter pregap pulls a late track back, but never below no pregap.
                if (placed > wantedStart && pregapControl && pregap >= 0 && pregap - (placed - wantedStart) >= 0) {
                    // Placed at 1010 instead of 1000 with pregap 16, the track is appended again
                    // with pregap 6.
                    restore(a);
                    if ((n = AppendTrack(stretched, mode, pregap - (placed - wantedStart), pp)) < 0)
                        return refuse();
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return refuse();
    }
    // Reached only when the whole structure has been laid out, as each refusal returns earlier.
    if (structure->IsFinalized())
        Close();
    return true;
}

} // namespace orbx
