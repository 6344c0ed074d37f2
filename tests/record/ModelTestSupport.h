#pragma once
// What the model tests share: a structure of plain track rows to hand to CanRecord and
// LayOutStructure, disc information built from reply fields through the library's own
// information object, the values of the boxed lists, and slot calls through the raw vtable.
#include "orbx/Ref.h"
#include "orbx/ICDInfo.h"
#include "orbx/ISessionTrackModel.h"
#include "trackmodel/SessionTrackModelFactories.h"

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <vector>

namespace modeltest {

using ModelRef = orbx::Ref<orbx::ISessionTrackModel>;

// One track of a structure; sessions are numbered from 0 and follow each other.
struct Row {
    std::int32_t session;
    std::int32_t mode;
    std::int64_t pregap;
    std::int64_t start;
    std::int64_t length;
    std::int64_t postgap = 0;
};

// An ISessionTrackStructure over rows, on the stack; its count is not used.
class RowStructure final : public orbx::ISessionTrackStructure {
public:
    RowStructure(std::initializer_list<Row> rows, bool closed = false, std::int32_t discType = 1);

    std::int32_t AddRef() override { return 2; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    void* CreateCopy(std::int32_t) override { return nullptr; }
    std::int32_t GetDiscType() override { return discType_; }
    std::int32_t GetTrackCount() override { return std::int32_t(rows_.size()); }
    std::int64_t GetTrackPregap(std::int32_t t) override { return rows_[t].pregap; }
    std::int64_t GetTrackStart(std::int32_t t) override { return rows_[t].start; }
    std::int64_t GetTrackLength(std::int32_t t) override { return rows_[t].length; }
    std::int64_t GetTrackPostgap(std::int32_t t) override { return rows_[t].postgap; }
    std::int64_t GetTrackEnd(std::int32_t t) override { return rows_[t].start + rows_[t].length + rows_[t].postgap; }
    std::int32_t GetTrackType(std::int32_t t) override { return rows_[t].mode; }
    std::int32_t GetTrackControl(std::int32_t t) override { return rows_[t].mode == 3 ? 0 : 4; }
    std::int32_t GetTrackNumber(std::int32_t t) override { return t + 1; }
    std::int32_t GetTrackSession(std::int32_t t) override { return rows_[t].session; }
    std::int32_t GetTrackIndexInSession(std::int32_t t) override { return t - first_[rows_[t].session]; }
    std::int64_t GetTrackGapConstant(std::int32_t) override { return 0; }
    orbx::IEnum* EnumListA(std::int32_t) override { return nullptr; }
    bool HasListA(std::int32_t) override { return false; }
    std::int32_t GetSessionCount() override { return std::int32_t(first_.size()); }
    std::int32_t GetSessionTrackCount(std::int32_t s) override;
    std::int32_t GetDiscTrackIndex(std::int32_t s, std::int32_t i) override { return first_[s] + i; }
    std::int64_t GetSessionLength(std::int32_t) override { return 0; }
    std::int64_t GetSessionStart(std::int32_t) override { return 0; }
    std::int64_t GetSessionLeadIn(std::int32_t) override { return 0; }
    std::int64_t GetSessionLeadOut(std::int32_t) override { return 0; }
    std::int32_t GetNumberForIndex(std::int32_t index) override { return index + 1; }
    orbx::IEnum* EnumReadModes(std::int32_t) override { return nullptr; }
    bool HasReadMode(std::int32_t) override { return false; }
    bool IsFinalized() override { return closed_; }
    bool IsEmpty() override { return rows_.empty(); }
    std::int32_t GetModelValue() override { return 0; }
    std::int64_t GetCapacity() override { return 0; }
    std::int64_t GetTotalSize() override { return 0; }

private:
    std::vector<Row> rows_;
    std::vector<std::int32_t> first_;
    bool closed_;
    std::int32_t discType_;
};

// The fields of one TRACK INFORMATION reply that the loaders read.
struct Reply {
    std::int32_t number;
    std::int32_t session;
    std::uint32_t start;
    std::uint32_t size;
    std::int32_t control = 4;
    std::int32_t dataMode = 1;
    std::uint32_t nextWritable = 0xFFFFFFFF;
    bool blank = false;
};

struct Disc {
    std::int32_t discType;
    std::int32_t status;  // 0 empty, 1 incomplete, 2 complete
    std::int32_t sessions;
    std::int32_t lastTrack;
    std::vector<Reply> replies;
    std::uint32_t freeBlocks = 0;
    std::uint64_t lastAddress = 0;
    // The 64-bit capacity where it is not the free count: the largest format of an erasable
    // disc other than DVD-RW, which the drive layer reads for such a disc once it holds data.
    std::int64_t formattedBlocks = -1;
};

// The 34-byte replies laid out as a drive sends them, in the library's information object.
orbx::Ref<orbx::ICDInfo> makeInfo(const Disc& disc);

// The model that the factory loads from the disc; fails the test when there is none.
ModelRef load(const Disc& disc);
ModelRef blank(std::int32_t discType);

// The values of a list of boxed 32-bit (129) or 64-bit (131) constants; the list released.
std::vector<std::int64_t> values(orbx::IEnum* list, bool wide);

// One row per track of a model: start, pregap, length, postgap, session, number, mode.
struct TrackView {
    std::int64_t start, pregap, length, postgap;
    std::int32_t session, number, mode;
    bool operator==(const TrackView&) const = default;
};
std::vector<TrackView> tracksOf(orbx::ISessionTrackModel* model);
struct SessionView {
    std::int64_t leadIn, leadOut;
    std::int32_t firstTrack, trackCount;
    bool operator==(const SessionView&) const = default;
};
std::vector<SessionView> sessionsOf(orbx::ISessionTrackModel* model);

// Slot n of an object called as a host built by another compiler calls it.
template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

// gtest prints rows that differ.
std::ostream& operator<<(std::ostream& os, const TrackView& t);
std::ostream& operator<<(std::ostream& os, const SessionView& s);

} // namespace modeltest
