/*
 * Keeps a session's header fields and track entries in one owned record, which the getters read
 * and the setters write in place. SetTrackCount is the one method that swaps the record for
 * another, so it comes before the entries are filled and makes older pointers into the record
 * stale. The size, shift and validity methods compute from the same record and cache nothing.
 */
#include "image/CSessionDesc_Impl.h"

#include <algorithm>
#include <cstring>

namespace orbx {

CSessionDesc_Impl::CSessionDesc_Impl() : layout_(MakeDefaultLayout(0)) {}

// layout must not be null, since it is dereferenced here; the caller keeps its own record.
CSessionDesc_Impl::CSessionDesc_Impl(const SessionLayout* layout) : layout_(CopyLayout(*layout)) {}

CSessionDesc_Impl::CSessionDesc_Impl(ISessionDescriptor& other) : layout_(MakeDefaultLayout(0))
{
    // Sizing comes first because the loop below writes into entries that must already exist. A
    // negative count gives a record without tracks, and the loop does not run.
    std::int32_t count = other.GetTrackCount();
    SetTrackCount(count < 0 ? 0u : static_cast<std::uint32_t>(count));
    layout_->blockSize = other.GetBlockSize();
    layout_->readMode = other.GetReadMode();
    layout_->leadInInfo = other.GetLeadInInfo();
    layout_->leadInLength = other.GetLeadInLength();
    for (std::int32_t i = 0; i < count; ++i) {
        // The reference stays good for the whole pass because nothing in the loop replaces the
        // record.
        SessionTrackEntry& t = track(i);
        t.number = other.GetTrackNumber(i);
        t.trackMode = other.GetTrackMode(i);
        t.start = other.GetTrackStart(i);
        t.length = other.GetTrackLength(i);
        t.pregap = other.GetPregap(i);
        t.sectorFormat = other.GetSectorFormat(i);
        t.control = other.GetControl(i);
    }
}

std::int32_t CSessionDesc_Impl::GetTrackCount() { return layout_->trackCount; }
std::int32_t CSessionDesc_Impl::GetReadMode() { return layout_->readMode; }
std::int32_t CSessionDesc_Impl::GetBlockSize() { return layout_->blockSize; }
std::int32_t CSessionDesc_Impl::GetLeadInInfo() { return layout_->leadInInfo; }
std::int32_t CSessionDesc_Impl::GetLeadInLength() { return layout_->leadInLength; }
// The lead-out getters answer these constants whatever was passed to the lead-out setters.
std::int32_t CSessionDesc_Impl::GetLeadOutInfo() { return -2; }
std::int32_t CSessionDesc_Impl::GetLeadOutLength() { return 0; }
std::int32_t CSessionDesc_Impl::GetTrackNumber(std::int32_t i) { return track(i).number; }
std::int32_t CSessionDesc_Impl::GetControl(std::int32_t i) { return track(i).control; }
std::int32_t CSessionDesc_Impl::GetTrackMode(std::int32_t i) { return track(i).trackMode; }
std::int32_t CSessionDesc_Impl::GetTrackStart(std::int32_t i) { return track(i).start; }
std::int32_t CSessionDesc_Impl::GetTrackLength(std::int32_t i) { return track(i).length; }
std::int32_t CSessionDesc_Impl::GetPregap(std::int32_t i) { return track(i).pregap; }
std::int32_t CSessionDesc_Impl::GetSectorFormat(std::int32_t i) { return track(i).sectorFormat; }
// Only the bit of value 4 is tested here, while IsDataTrack also wants the bit of value 8 clear.
// Control 0 is audio, 4 is data, and 12 is neither, so one answer is not the negation of the
// other.
bool CSessionDesc_Impl::IsAudioTrack(std::int32_t i) { return (track(i).control & 4) == 0; }
bool CSessionDesc_Impl::IsDataTrack(std::int32_t i) { return (track(i).control & 12) == 4; }

SessionLayout* CSessionDesc_Impl::GetLayout() { return layout_.get(); }

SessionLayout* CSessionDesc_Impl::SetTrackCount(std::uint32_t n)
{
    // The new record is built completely before it replaces the old one, because the header and
    // the kept entries are copied from the old one.
    SessionLayoutPtr fresh = MakeDefaultLayout(n);
    std::uint32_t old = layout_->trackCount <= 0 ? 0u : static_cast<std::uint32_t>(layout_->trackCount);
    // Going from 3 tracks to 5 keeps three entries and leaves the last two at their defaults;
    // going from 5 to 2 keeps the first two.
    std::uint32_t kept = std::min(n, old);
    std::memcpy(fresh.get(), layout_.get(), kSessionLayoutHeaderBytes);
    if (kept > 0)
        std::memcpy(fresh->tracks(), layout_->tracks(), std::size_t(kept) * kSessionTrackEntryBytes);
    // Set after the header copy, so that the old record's count cannot remain in the new one.
    fresh->trackCount = static_cast<std::int32_t>(n);
    layout_ = std::move(fresh);
    return layout_.get();
}

// The orbx:: prefix selects the free function; without it the method would call itself.
std::uint32_t CSessionDesc_Impl::GetLayoutSize(std::uint32_t n) { return orbx::GetLayoutSize(n); }

std::int32_t CSessionDesc_Impl::GetTotalBlocks()
{
    std::int32_t count = layout_->trackCount;
    if (count <= 0)
        return layout_->leadInLength;
    // Only the first and last tracks are read, so whatever lies between them is counted through
    // their positions. With lead-in 0, first pregap 150, first start 0, last start 1000 and last
    // length 500 the result is 0 + 150 + (1000 + 500 - 0) = 1650.
    const SessionTrackEntry& first = track(0);
    const SessionTrackEntry& last = track(count - 1);
    // Summed wide; the count is a 32-bit word like the record's own.
    std::int64_t total = std::int64_t(layout_->leadInLength) + first.pregap + (std::int64_t(last.start) + last.length - first.start);
    return static_cast<std::int32_t>(total);
}

// Every start moves by the same amount while lengths and pregaps stay, so the distances between
// tracks and the result of GetTotalBlocks do not change.
void CSessionDesc_Impl::ShiftTrackStarts(std::int32_t delta)
{
    for (std::int32_t i = 0; i < layout_->trackCount; ++i)
        track(i).start += delta;
}

bool CSessionDesc_Impl::IsValidRawLayout()
{
    if (layout_->blockSize != 2352 && layout_->blockSize != 2448)
        return false;
    std::int32_t count = layout_->trackCount;
    if (count <= 0)
        return false;
    // Computed in 64 bits so the subtraction cannot wrap. Start 0 with pregap 150 gives -150 and
    // passes; pregap 151 fails.
    if (std::int64_t(track(0).start) - track(0).pregap < -150)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        const SessionTrackEntry& t = track(i);
        if (t.length == 0 || t.pregap < 0)
            return false;
        if (i > 0) {
            const SessionTrackEntry& prev = track(i - 1);
            // The previous track must end exactly where this track's pregap begins. A track at 0
            // of length 1000 fits a next start of 1150 with pregap 150, as both sides are 1000; a
            // next start of 1151 fails.
            if (std::int64_t(prev.start) + prev.length != std::int64_t(t.start) - t.pregap)
                return false;
        }
    }
    return true;
}

std::int32_t CSessionDesc_Impl::SetReadMode(std::int32_t v) { return layout_->readMode = v; }
std::int32_t CSessionDesc_Impl::SetBlockSize(std::int32_t v) { return layout_->blockSize = v; }
std::int32_t CSessionDesc_Impl::SetLeadInInfo(std::int32_t v) { return layout_->leadInInfo = v; }
std::int32_t CSessionDesc_Impl::SetLeadInLength(std::int32_t v) { return layout_->leadInLength = v; }
void CSessionDesc_Impl::SetLeadOutInfo(std::int32_t) {}
void CSessionDesc_Impl::SetLeadOutLength(std::int32_t) {}
// The indexed setters write to an existing entry, so SetTrackCount must have made it first. They
// return the stored value, except SetTrackLength, which returns nothing.
std::int32_t CSessionDesc_Impl::SetTrackNumber(std::uint32_t i, std::int32_t v) { return layout_->track(i).number = v; }
std::int32_t CSessionDesc_Impl::SetControl(std::uint32_t i, std::int32_t v) { return layout_->track(i).control = v; }
std::int32_t CSessionDesc_Impl::SetTrackMode(std::uint32_t i, std::int32_t v) { return layout_->track(i).trackMode = v; }
std::int32_t CSessionDesc_Impl::SetTrackStart(std::uint32_t i, std::int32_t v) { return layout_->track(i).start = v; }
void CSessionDesc_Impl::SetTrackLength(std::uint32_t i, std::int32_t v) { layout_->track(i).length = v; }
std::int32_t CSessionDesc_Impl::SetPregap(std::uint32_t i, std::int32_t v) { return layout_->track(i).pregap = v; }
std::int32_t CSessionDesc_Impl::SetSectorFormat(std::uint32_t i, std::int32_t v) { return layout_->track(i).sectorFormat = v; }

} // namespace orbx
