/*
 * Keeps copied session records in disc order and computes its answers from them on request, with
 * no stored totals. Track questions go through findTrack, which turns a disc-wide index into an
 * entry of one record. Session starts and lengths go through sessionExtent, which walks from the
 * first record to the one asked for. The order in which records are added is therefore the order
 * of the sessions, and Clear must come before a new layout is entered.
 */
#include "disc/CSessionDescriptor2STStruct.h"

#include <new>

namespace orbx {

namespace {

// Start and pregap keep their sign: a first track at 0 with a pregap of 150 puts the session's
// start at -150.
std::int64_t startOf(const SessionTrackEntry& e) { return e.start; }
std::int64_t pregapOf(const SessionTrackEntry& e) { return e.pregap; }
// Lengths and lead-ins count blocks: the words are read as unsigned.
std::int64_t lengthOf(const SessionTrackEntry& e) { return static_cast<std::uint32_t>(e.length); }
std::int64_t endOf(const SessionTrackEntry& e) { return startOf(e) + lengthOf(e); }

} // namespace

CSessionDescriptor2STStruct::CSessionDescriptor2STStruct(std::int32_t discType) : discType_(discType) {}

std::int32_t CSessionDescriptor2STStruct::Release()
{
    if (--count_ > 0)
        return count_;
    // The object and its count are gone after this call, so the result is a plain 0 and not the
    // field.
    DeletingDestructor(static_cast<std::uint32_t>(DestroyFlags::Free));
    return 0;
}

bool CSessionDescriptor2STStruct::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::SessionTrackStructure) {
        *out = static_cast<ISessionTrackStructure*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

std::int32_t CSessionDescriptor2STStruct::AddSessionLayout(const SessionLayout* layout)
{
    if (!layout)
        return -1;
    records_.push_back(CopyLayout(*layout));
    return static_cast<std::int32_t>(records_.size() - 1);
}

void CSessionDescriptor2STStruct::Clear()
{
    records_.clear();
    finalized_ = false;
    value_ = 0;
}

// The copy takes the disc type and the records only. Its finalized flag starts clear and its value
// at 0, whatever this object holds.
void* CSessionDescriptor2STStruct::CreateCopy(std::int32_t interfaceNumber)
{
    // Hosts call this slot: running out of memory gives null, nothing is thrown at them.
    auto* copy = new (std::nothrow) CSessionDescriptor2STStruct(discType_);
    if (!copy)
        return nullptr;
    try {
        for (const auto& record : records_)
            copy->AddSessionLayout(record.get());
    } catch (...) {
        // The copy still has just its first reference, so this frees it with the records added so
        // far.
        copy->Release();
        return nullptr;
    }
    void* out = nullptr;
    // The query adds the caller's reference and the Release below drops the first one. For an
    // unknown interface nothing was added, so that Release destroys the copy and null is returned.
    copy->QueryInterface(interfaceNumber, &out);
    copy->Release();
    return out;
}

std::int32_t CSessionDescriptor2STStruct::tracksOf(std::size_t s) const
{
    std::int32_t n = records_[s]->trackCount;
    return n > 0 ? n : 0;
}

const SessionTrackEntry* CSessionDescriptor2STStruct::findTrack(std::int32_t t, std::int32_t* session,
                                                                std::int32_t* indexInSession) const
{
    if (t < 0)
        return nullptr;
    // With sessions of 3 and 2 tracks, t = 4 is not below 3 and becomes 1, which is below 2:
    // session 1, index 1. A session without tracks is passed over. When nothing is found the
    // outputs are left as they were, which the index lookups rely on.
    for (std::size_t s = 0; s < records_.size(); ++s) {
        std::int32_t n = tracksOf(s);
        if (t < n) {
            if (session)
                *session = static_cast<std::int32_t>(s);
            if (indexInSession)
                *indexInSession = t;
            return &records_[s]->track(static_cast<std::uint32_t>(t));
        }
        t -= n;
    }
    return nullptr;
}

std::int32_t CSessionDescriptor2STStruct::GetTrackCount()
{
    std::int32_t count = 0;
    for (std::size_t s = 0; s < records_.size(); ++s)
        count += tracksOf(s);
    return count;
}

std::int64_t CSessionDescriptor2STStruct::GetTrackPregap(std::int32_t t)
{
    const SessionTrackEntry* e = findTrack(t);
    return e ? pregapOf(*e) : 0;
}

std::int64_t CSessionDescriptor2STStruct::GetTrackStart(std::int32_t t)
{
    const SessionTrackEntry* e = findTrack(t);
    return e ? startOf(*e) : 0;
}

std::int64_t CSessionDescriptor2STStruct::GetTrackLength(std::int32_t t)
{
    const SessionTrackEntry* e = findTrack(t);
    return e ? lengthOf(*e) : 0;
}

std::int64_t CSessionDescriptor2STStruct::GetTrackEnd(std::int32_t t)
{
    // The end is the block after the last one: start 1000 and length 300 give 1300.
    return GetTrackStart(t) + GetTrackLength(t) + GetTrackPostgap(t);
}

std::int32_t CSessionDescriptor2STStruct::GetTrackType(std::int32_t t)
{
    const SessionTrackEntry* e = findTrack(t);
    return e ? e->trackMode : 0;
}

std::int32_t CSessionDescriptor2STStruct::GetTrackControl(std::int32_t t)
{
    const SessionTrackEntry* e = findTrack(t);
    return e ? e->control : 0;
}

std::int32_t CSessionDescriptor2STStruct::GetTrackNumber(std::int32_t t)
{
    const SessionTrackEntry* e = findTrack(t);
    return e ? e->number : 0;
}

std::int32_t CSessionDescriptor2STStruct::GetTrackSession(std::int32_t t)
{
    // Preset because findTrack does not write it for an index outside the tracks.
    std::int32_t session = -1;
    findTrack(t, &session);
    return session;
}

std::int32_t CSessionDescriptor2STStruct::GetTrackIndexInSession(std::int32_t t)
{
    std::int32_t index = -1;
    findTrack(t, nullptr, &index);
    return index;
}

std::int32_t CSessionDescriptor2STStruct::GetSessionCount()
{
    return static_cast<std::int32_t>(records_.size());
}

std::int32_t CSessionDescriptor2STStruct::GetSessionTrackCount(std::int32_t s)
{
    return hasSession(s) ? tracksOf(std::size_t(s)) : 0;
}

std::int32_t CSessionDescriptor2STStruct::GetDiscTrackIndex(std::int32_t s, std::int32_t i)
{
    if (!hasSession(s) || i < 0 || i >= tracksOf(std::size_t(s)))
        return -1;
    // The reverse of findTrack: with 3 tracks in session 0, track 1 of session 1 has the disc-wide
    // index 4.
    std::int32_t index = i;
    for (std::int32_t k = 0; k < s; ++k)
        index += tracksOf(std::size_t(k));
    return index;
}

void CSessionDescriptor2STStruct::sessionExtent(std::int32_t s, std::int64_t* start, std::int64_t* length) const
{
    *start = 0;
    *length = 0;
    // Finds the first track of the disc even when the leading sessions have none. Without any
    // track both outputs stay 0.
    const SessionTrackEntry* first = findTrack(0);
    if (!first)
        return;
    // A session ends at the end of its last track; the next one starts there.
    std::int64_t at = startOf(*first) - pregapOf(*first);
    // The loop has no end test of its own, so s must be a valid session; the callers check that
    // first.
    for (std::int32_t k = 0;; ++k) {
        std::int32_t n = tracksOf(std::size_t(k));
        // Say the first track starts at 150 with a pregap of 150, so the walk begins at 0. If
        // session 0's last track ends at 1500, its size is 1500 and session 1 starts there; if
        // that one ends at 9000, its size is 7500. Space between the two counts to the later
        // session. A session without tracks has size 0 and does not move the next.
        std::int64_t size = n > 0 ? endOf(records_[std::size_t(k)]->track(std::uint32_t(n - 1))) - at : 0;
        if (k == s) {
            *start = at;
            *length = size;
            return;
        }
        at += size;
    }
}

std::int64_t CSessionDescriptor2STStruct::GetSessionLength(std::int32_t s)
{
    if (!hasSession(s))
        return 0;
    std::int64_t start = 0, length = 0;
    sessionExtent(s, &start, &length);
    return length;
}

std::int64_t CSessionDescriptor2STStruct::GetSessionStart(std::int32_t s)
{
    if (!hasSession(s))
        return 0;
    std::int64_t start = 0, length = 0;
    sessionExtent(s, &start, &length);
    return start;
}

std::int64_t CSessionDescriptor2STStruct::GetSessionLeadIn(std::int32_t s)
{
    return hasSession(s) ? std::int64_t(static_cast<std::uint32_t>(records_[std::size_t(s)]->leadInLength)) : 0;
}

std::int64_t CSessionDescriptor2STStruct::GetTotalSize()
{
    if (records_.empty())
        return 0;
    // Measured from the first session's start to the last one's end: sessions at 0 and 1500, the
    // second 7500 long, give 9000. With a single session both calls answer the same and the result
    // is its length.
    std::int64_t firstStart = 0, firstLength = 0, lastStart = 0, lastLength = 0;
    sessionExtent(0, &firstStart, &firstLength);
    sessionExtent(GetSessionCount() - 1, &lastStart, &lastLength);
    return lastStart - firstStart + lastLength;
}

void CSessionDescriptor2STStruct::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CSessionDescriptor2STStruct();
}

} // namespace orbx
