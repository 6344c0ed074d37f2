#pragma once
// The sessions and tracks of a disc or an image answered from one session record per
// session, in disc order. The disc object fills one at every re-layout; the loading image
// creator fills one to ask the blank-disc models whether an image fits.
//
// Every session starts where the session before it ends (the first at its first track's
// pregap); a record's lead-in blocks are reported but do not move the start. There are no
// post-gaps and no lead-outs. An index outside the counts reads nothing: the track and
// session getters answer 0 for it, the index lookups -1.
#include "orbx/InterfaceNumbers.h"
#include "driver/SessionLayout.h"
#include "orbx/ISessionTrackStructure.h"

#include <vector>

namespace orbx {

// Its own reference count rather than CInterface_Impl's: the structure interface has no
// destructor slot, and this class keeps its destructor at slot 34, right behind it.
class CSessionDescriptor2STStruct final : public ISessionTrackStructure {
public:
    // No records, not finalized, value 0; count 1.
    explicit CSessionDescriptor2STStruct(std::int32_t discType);
    CSessionDescriptor2STStruct(const CSessionDescriptor2STStruct&) = delete;
    CSessionDescriptor2STStruct& operator=(const CSessionDescriptor2STStruct&) = delete;

    // Appends a copy of the record (its header and trackCount entries) as the next session
    // and returns that session's index; -1 for a null record.
    std::int32_t AddSessionLayout(const SessionLayout* layout);
    // Drops every record, clears the finalized flag and the value; the disc type stays.
    void Clear();
    void SetFlag(bool finalized) { finalized_ = finalized; }
    // What GetCapacity answers.
    void SetInt64Value(std::int64_t value) { value_ = value; }

    std::int32_t AddRef() override { return ++count_; }                    // slot 0
    std::int32_t Release() override;                                        // slot 1
    // 0 and 130.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    void* CreateCopy(std::int32_t interfaceNumber) override;               // slot 3
    std::int32_t GetDiscType() override { return discType_; }              // slot 4
    std::int32_t GetTrackCount() override;                                  // slot 5
    std::int64_t GetTrackPregap(std::int32_t t) override;                   // slot 6
    std::int64_t GetTrackStart(std::int32_t t) override;                    // slot 7
    std::int64_t GetTrackLength(std::int32_t t) override;                   // slot 8
    std::int64_t GetTrackPostgap(std::int32_t) override { return 0; }      // slot 9
    std::int64_t GetTrackEnd(std::int32_t t) override;                      // slot 10
    std::int32_t GetTrackType(std::int32_t t) override;                     // slot 11
    std::int32_t GetTrackControl(std::int32_t t) override;                  // slot 12
    std::int32_t GetTrackNumber(std::int32_t t) override;                   // slot 13
    std::int32_t GetTrackSession(std::int32_t t) override;                  // slot 14
    std::int32_t GetTrackIndexInSession(std::int32_t t) override;           // slot 15
    std::int64_t GetTrackGapConstant(std::int32_t) override { return kTrackGapConstant; }  // slot 16
    IEnum* EnumListA(std::int32_t) override { return nullptr; }            // slot 17
    bool HasListA(std::int32_t) override { return false; }                 // slot 18
    std::int32_t GetSessionCount() override;                                // slot 19
    std::int32_t GetSessionTrackCount(std::int32_t s) override;             // slot 20
    std::int32_t GetDiscTrackIndex(std::int32_t s, std::int32_t i) override;  // slot 21
    std::int64_t GetSessionLength(std::int32_t s) override;                 // slot 22
    std::int64_t GetSessionStart(std::int32_t s) override;                  // slot 23
    std::int64_t GetSessionLeadIn(std::int32_t s) override;                 // slot 24
    std::int64_t GetSessionLeadOut(std::int32_t) override { return 0; }    // slot 25
    std::int32_t GetNumberForIndex(std::int32_t index) override { return index + 1; }  // slot 26
    IEnum* EnumReadModes(std::int32_t) override { return nullptr; }        // slot 27
    bool HasReadMode(std::int32_t) override { return false; }              // slot 28
    bool IsFinalized() override { return finalized_; }                     // slot 29
    bool IsEmpty() override { return records_.empty(); }                   // slot 30
    std::int32_t GetModelValue() override { return 0; }                    // slot 31
    std::int64_t GetCapacity() override { return value_; }                 // slot 32
    std::int64_t GetTotalSize() override;                                   // slot 33
    virtual void DeletingDestructor(std::uint32_t flags);                   // slot 34

private:
    // The CD models' per-track constant; records carry none of their own.
    static constexpr std::int64_t kTrackGapConstant = 152;

    ~CSessionDescriptor2STStruct() = default;

    // The entry of disc-wide track t, or null when t is outside the tracks; session and
    // in-session index go to the outputs when they are not null.
    const SessionTrackEntry* findTrack(std::int32_t t, std::int32_t* session = nullptr,
                                       std::int32_t* indexInSession = nullptr) const;
    // Tracks of record s (a negative count as none); s must be in range.
    std::int32_t tracksOf(std::size_t s) const;
    bool hasSession(std::int32_t s) const { return s >= 0 && std::size_t(s) < records_.size(); }
    // Start and length of session s, in range, walked from the first session.
    void sessionExtent(std::int32_t s, std::int64_t* start, std::int64_t* length) const;

    std::int32_t count_ = 1;
    const std::int32_t discType_;
    bool finalized_ = false;
    std::int64_t value_ = 0;
    std::vector<SessionLayoutPtr> records_;
};

} // namespace orbx
