// Session descriptors: the record's defaults, resizing, the block count and the raw-layout
// test, read through the interface and through its raw slots.
#include "SlotCall.h"

#include "orbx/Ref.h"
#include "image/CSessionDesc_Impl.h"
#include "tavu/CException.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using orbx::CSessionDesc_Impl;
using orbx::Ref;
using orbx::SessionLayout;

namespace {

using Words = std::array<std::int32_t, 7>;

// Reads one track's seven words through the getters, in the order in which a track entry is
// stored, so a result can be compared directly with the raw words: {4, 150, 600, 600, 0, 4, 2} is
// mode, pregap, start, length, sector format, control and track number.
Words trackWords(orbx::ISessionDescriptor& d, int i)
{
    return {d.GetTrackMode(i), d.GetPregap(i), d.GetTrackStart(i), d.GetTrackLength(i),
            d.GetSectorFormat(i), d.GetControl(i), d.GetTrackNumber(i)};
}

Ref<CSessionDesc_Impl> fresh() { return Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl()); }

TEST(SessionDescriptor, NewHasNoTrackAndTheRawDefaults)
{
    auto d = fresh();
    EXPECT_EQ(d->GetTrackCount(), 0);
    EXPECT_EQ(d->GetBlockSize(), 2352);
    EXPECT_EQ(d->GetReadMode(), 0);
    EXPECT_EQ(d->GetLeadInLength(), 0);
    EXPECT_EQ(d->GetLeadInInfo(), 0);
    // A record without tracks still has room for one entry: 5 header words and 7 track words, 12 *
    // 4 = 48 bytes.
    EXPECT_EQ(d->GetLayoutSize(0), 48u);
    EXPECT_EQ(d->GetTotalBlocks(), 0);
    // The lead-in counts towards the total even when there is no track to follow it.
    d->SetLeadInLength(75);
    EXPECT_EQ(d->GetTotalBlocks(), 75);
}

TEST(SessionDescriptor, LayoutSizeGrowsByOneEntryPerTrackPastTheFirst)
{
    auto d = fresh();
    // From one track on, the size is 48 + 28 * (n - 1): 76 bytes for two tracks and 2792 for 99.
    // Zero tracks take the same 48 bytes as one.
    for (auto [n, bytes] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 48}, {1, 48}, {2, 76}, {99, 48 + 28 * 98}})
        EXPECT_EQ(d->GetLayoutSize(n), bytes) << n;
    // The largest track count is the last whose size fits 32 bits. The remainder here is 11, so
    // that size is 0xFFFFFFFF - 11 = 4294967284 bytes. One more track would need another 28 bytes
    // and wrap, so making such a layout has to throw.
    EXPECT_EQ(orbx::GetLayoutSize(orbx::kMaxSessionLayoutTracks), 0xFFFFFFFFu - (0xFFFFFFFFu - 48u) % 28u);
    EXPECT_THROW(orbx::MakeDefaultLayout(orbx::kMaxSessionLayoutTracks + 1), tavu::CException);
}

TEST(SessionDescriptor, TwoDefaultTracksFollowEachOther)
{
    auto d = fresh();
    SessionLayout* layout = d->SetTrackCount(2);
    EXPECT_EQ(layout, d->GetLayout());
    // The record as the other subsystems see it: packed words, header then entries.
    const auto* words = reinterpret_cast<const std::int32_t*>(layout);
    // The header words are read mode, block size, the two lead-in words and the track count, which
    // is the last word before the entries.
    EXPECT_EQ((std::vector<std::int32_t>(words, words + 5)), (std::vector<std::int32_t>{0, 2352, 0, 0, 2}));
    EXPECT_EQ((std::vector<std::int32_t>(words + 5, words + 12)), (std::vector<std::int32_t>{4, 150, 0, 600, 0, 4, 1}));
    // The second start is the first start plus the first length, 0 + 600. The second entry's own
    // pregap of 150 does not move it.
    EXPECT_EQ((std::vector<std::int32_t>(words + 12, words + 19)), (std::vector<std::int32_t>{4, 150, 600, 600, 0, 4, 2}));
    EXPECT_EQ(trackWords(*d, 1), (Words{4, 150, 600, 600, 0, 4, 2}));
    // 150 + 600 + 600: the first pregap counts, while the second adds nothing because its track
    // starts where the first one ends.
    EXPECT_EQ(d->GetTotalBlocks(), 1350);
}

TEST(SessionDescriptor, ResizingKeepsTheHeaderAndFirstTracksAndRestoresDefaults)
{
    auto d = fresh();
    d->SetTrackCount(2);
    d->SetReadMode(4);
    d->SetBlockSize(2048);
    d->SetLeadInLength(11);
    d->SetLeadInInfo(2);
    d->SetTrackMode(0, 1);
    d->SetSectorFormat(0, 8);
    d->SetTrackLength(1, 77);
    d->SetControl(1, 0);
    // Shrinking drops the second entry with its length of 77 and control of 0. Growing again must
    // give defaults there, not the old values, while track 0 keeps its edited mode and sector
    // format.
    d->SetTrackCount(1);
    EXPECT_EQ(d->GetTrackCount(), 1);
    EXPECT_EQ(trackWords(*d, 0), (Words{1, 150, 0, 600, 8, 4, 1}));
    d->SetTrackCount(3);
    EXPECT_EQ(trackWords(*d, 0), (Words{1, 150, 0, 600, 8, 4, 1}));
    EXPECT_EQ(trackWords(*d, 1), (Words{4, 150, 600, 600, 0, 4, 2}));
    // The new third track follows the second: 600 + 600 = 1200.
    EXPECT_EQ(trackWords(*d, 2), (Words{4, 150, 1200, 600, 0, 4, 3}));
    EXPECT_EQ(d->GetReadMode(), 4);
    EXPECT_EQ(d->GetBlockSize(), 2048);
    EXPECT_EQ(d->GetLeadInLength(), 11);
    EXPECT_EQ(d->GetLeadInInfo(), 2);
    EXPECT_EQ(d->GetTotalBlocks(), 11 + 150 + 1800);
}

TEST(SessionDescriptor, LeadOutPairIsNotStored)
{
    auto d = fresh();
    // Both setters accept a value and drop it; the getters go on answering the fixed pair -2 and
    // 0.
    d->SetLeadOutInfo(7);
    d->SetLeadOutLength(6750);
    EXPECT_EQ(d->GetLeadOutInfo(), -2);
    EXPECT_EQ(d->GetLeadOutLength(), 0);
}

TEST(SessionDescriptor, ControlNibbleNamesAudioAndData)
{
    struct Case { std::int32_t control; bool audio; bool data; };
    auto d = fresh();
    d->SetTrackCount(1);
    // Bit 4 marks data and its absence audio, with bit 8 alone (8) still audio. With both bits set
    // (12) a track is neither, so one answer cannot be derived by negating the other.
    for (Case c : {Case{0, true, false}, Case{8, true, false}, Case{4, false, true}, Case{5, false, true},
                   Case{12, false, false}, Case{6, false, true}}) {
        d->SetControl(0, c.control);
        EXPECT_EQ(d->IsAudioTrack(0), c.audio) << c.control;
        EXPECT_EQ(d->IsDataTrack(0), c.data) << c.control;
    }
}

TEST(SessionDescriptor, ShiftMovesEveryStartAndNotTheBlockCount)
{
    auto d = fresh();
    d->SetTrackCount(3);
    // The starts 0, 600 and 1200 become -600, 0 and 600; negative starts are kept as they are. The
    // count stays at 1950 because it does not depend on where the first track lies.
    d->ShiftTrackStarts(-600);
    EXPECT_EQ(d->GetTrackStart(0), -600);
    EXPECT_EQ(d->GetTrackStart(2), 600);
    EXPECT_EQ(d->GetTotalBlocks(), 150 + 1800);
}

TEST(SessionDescriptor, RawLayoutTest)
{
    struct Case {
        const char* what;
        std::int32_t blockSize, pregap0, start0, length0;
        bool second;  // a second track right behind the first, its pregap 0 unless gap says
        std::int32_t gap;
        bool valid;
    };
    const Case cases[] = {
        {"one raw track at 0", 2352, 150, 0, 1, false, 0, true},
        {"sub-channel blocks", 2448, 150, 0, 1, false, 0, true},
        {"first pregap from -151", 2352, 150, -1, 1, false, 0, false},
        {"user-data blocks", 2048, 150, 0, 1, false, 0, false},
        {"empty track", 2352, 150, 0, 0, false, 0, false},
        {"negative pregap", 2352, -1, 0, 1, false, 0, false},
        {"two tracks meeting", 2352, 150, 0, 1000, true, 150, true},
        {"one block between tracks", 2352, 150, 0, 999, true, 150, false},
    };
    // Each row gets a new descriptor, so no value set for one case can reach the next.
    for (const Case& c : cases) {
        auto d = fresh();
        d->SetTrackCount(c.second ? 2 : 1);
        d->SetBlockSize(c.blockSize);
        d->SetPregap(0, c.pregap0);
        d->SetTrackStart(0, c.start0);
        d->SetTrackLength(0, c.length0);
        if (c.second) {
            d->SetPregap(1, c.gap);
            // The second start is fixed, and the first length decides whether the tracks meet:
            // 1000 + 150 = 1150 fits, while 999 + 150 = 1149 leaves one block that belongs to no
            // track.
            d->SetTrackStart(1, 1150);
        }
        EXPECT_EQ(d->IsValidRawLayout(), c.valid) << c.what;
    }
    // With no track there is nothing to lay out, so the default block size of 2352 alone does not
    // make the layout valid.
    auto none = fresh();
    EXPECT_FALSE(none->IsValidRawLayout());
}

TEST(SessionDescriptor, CopiesFromARecordAndThroughTheGetters)
{
    auto d = fresh();
    d->SetTrackCount(2);
    d->SetReadMode(1);
    d->SetBlockSize(2448);
    d->SetLeadInLength(3);
    d->SetLeadInInfo(1);
    d->SetTrackMode(1, 3);
    d->SetControl(1, 0);
    d->SetTrackNumber(1, 9);
    d->SetPregap(1, 2);
    auto fromRecord = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl(d->GetLayout()));
    // The cast selects the constructor that reads through the interface; a plain *d would match
    // the class's own copy constructor instead.
    auto fromGetters = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl(static_cast<orbx::ISessionDescriptor&>(*d)));
    for (CSessionDesc_Impl* copy : {fromRecord.get(), fromGetters.get()}) {
        ASSERT_EQ(copy->GetTrackCount(), 2);
        // A copy has a record of its own, so changing or resizing one descriptor leaves the
        // other's alone.
        EXPECT_NE(copy->GetLayout(), d->GetLayout());
        EXPECT_EQ(copy->GetReadMode(), 1);
        EXPECT_EQ(copy->GetBlockSize(), 2448);
        EXPECT_EQ(copy->GetLeadInLength(), 3);
        EXPECT_EQ(copy->GetLeadInInfo(), 1);
        EXPECT_EQ(trackWords(*copy, 0), trackWords(*d, 0));
        // Start and length are still the defaults, and the number 9 shows that a track number is
        // stored rather than computed from the index.
        EXPECT_EQ(trackWords(*copy, 1), (Words{3, 2, 600, 600, 0, 0, 9}));
    }
}

TEST(SessionDescriptor, SlotsInTheirOrder)
{
    // The values differ within each group of slots, so two getters swapped in the interface would
    // show up as a wrong number. Callers bound to slot positions depend on this order.
    auto d = fresh();
    d->SetTrackCount(2);
    d->SetReadMode(4);
    d->SetBlockSize(2048);
    d->SetLeadInInfo(3);
    d->SetLeadInLength(5);
    d->SetTrackNumber(1, 21);
    d->SetControl(1, 0);
    d->SetTrackMode(1, 3);
    d->SetTrackStart(1, 700);
    d->SetTrackLength(1, 44);
    d->SetPregap(1, 2);
    d->SetSectorFormat(1, 13);
    orbx::ISessionDescriptor* face = d.get();
    using imagetest::callSlot;
    void* same = nullptr;
    EXPECT_TRUE(callSlot<bool>(face, 2, std::int32_t(82), &same));
    EXPECT_EQ(same, face);
    // Slot 1 gives back the reference taken by the query in slot 2 and returns the count that
    // remains, the one held by d.
    EXPECT_EQ(callSlot<std::int32_t>(face, 1), 1);
    EXPECT_EQ(callSlot<std::int32_t>(face, 3), 2);
    EXPECT_EQ(callSlot<std::int32_t>(face, 4), 4);
    EXPECT_EQ(callSlot<std::int32_t>(face, 5), 2048);
    EXPECT_EQ(callSlot<std::int32_t>(face, 6), 3);
    EXPECT_EQ(callSlot<std::int32_t>(face, 7), 5);
    EXPECT_EQ(callSlot<std::int32_t>(face, 8), -2);
    EXPECT_EQ(callSlot<std::int32_t>(face, 9), 0);
    // Slots 10 to 16 are number, control, mode, start, length, pregap and sector format, which is
    // not the order of the words in the record.
    const std::int32_t expected[] = {21, 0, 3, 700, 44, 2, 13};
    for (int slot = 10; slot <= 16; ++slot)
        EXPECT_EQ(callSlot<std::int32_t>(face, slot, std::int32_t(1)), expected[slot - 10]) << slot;
    // Slot 17 asks for audio and slot 18 for data. Track 1 was given control 0, while track 0
    // still has the default 4.
    EXPECT_TRUE(callSlot<bool>(face, 17, std::int32_t(1)));
    EXPECT_FALSE(callSlot<bool>(face, 18, std::int32_t(1)));
    EXPECT_TRUE(callSlot<bool>(face, 18, std::int32_t(0)));
}

} // namespace
