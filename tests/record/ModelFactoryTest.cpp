// The two model factories: which disc types have a model, the flags each factory gives, and
// the capacity of a loaded model.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace modeltest;

namespace {

TEST(ModelFactory, BlankModelsOfTheWritableTypes)
{
    // Type 3 is a pressed disc, so it has no blank model although a loaded one exists; the other
    // values lie outside the range of 1 to 19.
    for (std::int32_t type : {0, 3, -1, 20, 100})
        EXPECT_EQ(CreateBlankDiscSessionTrackModel(type), nullptr) << type;
    for (std::int32_t type = 1; type < 20; ++type) {
        if (type == 3)
            continue;
        ModelRef m = ModelRef::adopt(CreateBlankDiscSessionTrackModel(type));
        ASSERT_TRUE(m) << type;
        EXPECT_EQ(m->GetDiscType(), type);
        EXPECT_TRUE(m->IsEmpty());
        EXPECT_FALSE(m->IsFinalized()) << type;
        void* out = nullptr;
        // A successful query adds a reference, which the Release below gives back. The 1 it
        // returns is the factory's reference, which m adopted and will release itself.
        ASSERT_TRUE(m->QueryInterface(128, &out));
        EXPECT_EQ(m->Release(), 1) << "one reference from the factory";
    }
    RowStructure oneTrack{{0, 1, 0, 0, 1000}};
    RowStructure twoTracks{{0, 1, 0, 0, 1008}, {0, 1, 16, 1024, 1000}};
    // This type takes a structure of one track but refuses a second one, even where the positions
    // fit: 1008 + 16 = 1024.
    ModelRef rom = blank(13);
    EXPECT_TRUE(rom->CanRecord(&oneTrack));
    EXPECT_FALSE(rom->CanRecord(&twoTracks));
}

struct FlagCase {
    std::int32_t type;
    bool blankFlags, loadedFlags;
};

TEST(ModelFactory, CDRWAndDVDRWTakeOppositeFlags)
{
    // Type 2 has the flags when loaded and lacks them when blank, type 7 the other way round, and
    // types 1 and 5 lack them in both.
    for (const FlagCase& c : {FlagCase{2, false, true}, FlagCase{7, true, false}, FlagCase{1, false, false},
                              FlagCase{5, false, false}}) {
        ModelRef fresh = blank(c.type);
        EXPECT_EQ(fresh->IsErasable(), c.blankFlags) << c.type;
        EXPECT_EQ(fresh->IsRewritable(), c.blankFlags) << c.type;
        ModelRef written = load({c.type, 2, 1, 1, {{1, 1, 0, 30000}}, 300000});
        ASSERT_TRUE(written);
        EXPECT_EQ(written->IsErasable(), c.loadedFlags) << c.type;
        EXPECT_EQ(written->IsRewritable(), c.loadedFlags) << c.type;
    }
}

TEST(ModelFactory, LoadedModelsOfEveryType)
{
    // Types 0 and 3 are included here, unlike in the blank factory. The last address 29999 is the
    // last block of the 30000-block track.
    for (std::int32_t type = 0; type < 20; ++type) {
        ModelRef m = load({type, 2, 1, 1, {{1, 1, 0, 30000}}, 300000, 29999});
        ASSERT_TRUE(m) << type;
        EXPECT_EQ(m->GetDiscType(), type);
        EXPECT_EQ(m->GetTrackCount(), 1) << type;
    }
    // Status 1 means incomplete, so the finalized state checked below cannot come from the status
    // byte.
    ModelRef rom = load({3, 1, 1, 1, {{1, 1, 0, 30000}}});
    ASSERT_TRUE(rom);
    EXPECT_TRUE(rom->IsFinalized());  // a pressed disc whatever its status says
    for (std::int32_t type : {-1, 20}) {
        Disc unknown{type, 2, 1, 1, {{1, 1, 0, 30000}}};
        // The temporary information object lives until the end of the full expression, which
        // covers the factory call.
        EXPECT_EQ(CreateDiscSessionTrackModel(makeInfo(unknown).get()), nullptr) << type;
        EXPECT_EQ(CreateDiscSessionTrackModelFwd(makeInfo(unknown).get()), nullptr) << type;
    }
    ModelRef forwarded = ModelRef::adopt(CreateDiscSessionTrackModelFwd(makeInfo({6, 2, 1, 1, {{1, 1, 0, 1008}}}).get()));
    ASSERT_TRUE(forwarded);
    EXPECT_EQ(forwarded->GetTrackLength(0), 1008);
}

TEST(ModelFactory, CapacityRuleAcrossTheFamilies)
{
    struct Case {
        const char* what;
        Disc disc;
        std::int64_t capacity;
    };
    // In the first row the capacity is 2000000 + 1008, the free blocks plus the written track,
    // without the gap up to 3056. In the last row the free count has its top bit set, so widening
    // it as a signed number would give -16.
    const Case cases[] = {
        {"DVD+R: free blocks and what is written", {6, 1, 2, 2, {{1, 1, 0, 1008}, {2, 2, 3056, 0}}, 2000000}, 2001008},
        {"DVD+RW: the free count whatever it holds", {8, 2, 1, 1, {{1, 1, 0, 1000}}, 2295104}, 2295104},
        // A formatted DVD+RW reads as complete, and a complete disc has no free blocks.
        {"formatted DVD+RW: its format's size", {8, 2, 1, 1, {{1, 1, 0, 2295104}}, 0, 0, 2295104}, 2295104},
        {"BD-R without replies: the free count", {14, 2, 1, 1, {}, 12219392}, 12219392},
        {"BD-R free count of 32 bits, unsigned", {14, 0, 1, 1, {{1, 1, 0, 0}}, 0xFFFFFFF0u}, 0xFFFFFFF0ll},
    };
    for (const Case& c : cases) {
        ModelRef m = load(c.disc);
        // A missing model has already been reported by load, so the loop just moves on to the next
        // case.
        if (m) {
            EXPECT_EQ(m->GetCapacity(), c.capacity) << c.what;
        }
    }
}

} // namespace
