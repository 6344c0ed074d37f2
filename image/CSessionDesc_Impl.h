#pragma once
// A session descriptor that owns one SessionLayout record. Creators make one, size it with
// SetTrackCount and fill it through the setters; after that it is only read. No lock: one
// thread builds it, readers only read.
#include "core/CInterface_Impl.h"
#include "orbx/ISessionDescriptor.h"
#include "driver/SessionLayout.h"

namespace orbx {

class CSessionDesc_Impl : public CInterface_Impl<ISessionDescriptor, iid::SessionDescriptor> {
public:
    // No track; the header defaults of MakeDefaultLayout.
    CSessionDesc_Impl();
    // A copy of the header and the record's trackCount entries.
    explicit CSessionDesc_Impl(const SessionLayout* layout);
    // A copy made through the getters; the lead-out pair is not copied.
    explicit CSessionDesc_Impl(ISessionDescriptor& other);

    std::int32_t GetTrackCount() override;
    std::int32_t GetReadMode() override;
    std::int32_t GetBlockSize() override;
    std::int32_t GetLeadInInfo() override;
    std::int32_t GetLeadInLength() override;
    std::int32_t GetLeadOutInfo() override;
    std::int32_t GetLeadOutLength() override;
    std::int32_t GetTrackNumber(std::int32_t i) override;
    std::int32_t GetControl(std::int32_t i) override;
    std::int32_t GetTrackMode(std::int32_t i) override;
    std::int32_t GetTrackStart(std::int32_t i) override;
    std::int32_t GetTrackLength(std::int32_t i) override;
    std::int32_t GetPregap(std::int32_t i) override;
    std::int32_t GetSectorFormat(std::int32_t i) override;
    bool IsAudioTrack(std::int32_t i) override;
    bool IsDataTrack(std::int32_t i) override;

    // The object keeps the record; the pointer is good until the next SetTrackCount.
    virtual SessionLayout* GetLayout();
    // A default record of n tracks that keeps the old header and the first min(n, old count)
    // entries; earlier GetLayout pointers go stale.
    virtual SessionLayout* SetTrackCount(std::uint32_t n);
    virtual std::uint32_t GetLayoutSize(std::uint32_t n);
    // Blocks of the session's data stream: leadInLength without tracks, else
    // leadInLength + pregap[0] + (start[last] + length[last] - start[0]).
    virtual std::int32_t GetTotalBlocks();
    virtual void ShiftTrackStarts(std::int32_t delta);
    // A contiguous raw layout: block size 2352 or 2448, at least one track, the first pregap
    // not before -150, every length nonzero and pregap not negative, no block between tracks.
    virtual bool IsValidRawLayout();
    virtual std::int32_t SetReadMode(std::int32_t v);
    virtual std::int32_t SetBlockSize(std::int32_t v);
    virtual std::int32_t SetLeadInInfo(std::int32_t v);
    virtual std::int32_t SetLeadInLength(std::int32_t v);
    // The lead-out pair is not stored: these do nothing.
    virtual void SetLeadOutInfo(std::int32_t v);
    virtual void SetLeadOutLength(std::int32_t v);
    virtual std::int32_t SetTrackNumber(std::uint32_t i, std::int32_t v);
    virtual std::int32_t SetControl(std::uint32_t i, std::int32_t v);
    virtual std::int32_t SetTrackMode(std::uint32_t i, std::int32_t v);
    virtual std::int32_t SetTrackStart(std::uint32_t i, std::int32_t v);
    virtual void SetTrackLength(std::uint32_t i, std::int32_t v);
    virtual std::int32_t SetPregap(std::uint32_t i, std::int32_t v);
    virtual std::int32_t SetSectorFormat(std::uint32_t i, std::int32_t v);

private:
    SessionTrackEntry& track(std::int32_t i) { return layout_->track(static_cast<std::uint32_t>(i)); }

    SessionLayoutPtr layout_;
};

} // namespace orbx
