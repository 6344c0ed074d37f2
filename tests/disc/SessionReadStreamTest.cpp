// A session record over its data stream read as one block stream in a target format: the
// lead-in piece, zero blocks in front of every track whatever the source holds there, and
// each track converted by its type.
#include "DiscTestSupport.h"

#include "disc/SectorConversion.h"
#include "disc/SessionReadStream.h"
#include "driver/SessionLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace orbx;
using namespace disctest;

namespace {

struct TrackSpec {
    std::int32_t type, pregap, start, length;
};

SessionLayoutPtr record(ReadMode mode, std::int32_t leadIn, std::initializer_list<TrackSpec> tracks)
{
    SessionLayoutPtr layout = MakeDefaultLayout(static_cast<std::uint32_t>(tracks.size()));
    layout->readMode = mode;
    layout->blockSize = GetReadModeBlockSize(mode);
    layout->leadInLength = leadIn;
    std::uint32_t i = 0;
    for (const TrackSpec& t : tracks) {
        SessionTrackEntry& e = layout->track(i++);
        e = {t.type, t.pregap, t.start, t.length, 0, t.type == 3 ? 0 : 4, std::int32_t(i)};
    }
    return layout;
}

bool zeroBlocks(const Bytes& bytes, std::size_t first, std::size_t count, std::size_t size)
{
    return std::all_of(bytes.begin() + std::ptrdiff_t(first * size), bytes.begin() + std::ptrdiff_t((first + count) * size),
                       [](unsigned char c) { return c == 0; });
}

// Blocks [first, first + count) of out are blocks [from, from + count) of the raw source,
// cut to the bytes at offset for size bytes.
bool sameBlocks(const Bytes& out, std::size_t first, std::size_t count, std::size_t outSize, const Bytes& source,
                std::size_t from, std::size_t sourceSize, std::size_t offset)
{
    for (std::size_t b = 0; b < count; ++b)
        if (std::memcmp(out.data() + (first + b) * outSize, source.data() + (from + b) * sourceSize + offset,
                        outSize) != 0)
            return false;
    return true;
}

// Two lead-in blocks, the first pregap of 150 blocks, a mode-1 track of 20 blocks, a gap of
// 150 blocks and a second mode-1 track of 10; every source block holds data.
class TwoTracks : public ::testing::Test {
protected:
    SessionLayoutPtr layout = record(0, 2, {{1, 150, 0, 20}, {1, 150, 170, 10}});
    Bytes raw = patternBlocks(2 + 150 + 20 + 150 + 10, 2352);
    Ref<IBlockReadStream> source = blocksOver(raw, 2352);
};

TEST_F(TwoTracks, GapsReadAsZerosAndTracksAsUserData)
{
    auto session = Ref<IBlockReadStream>::adopt(CreateSessionReadStream(source.get(), layout.get(), 8, nullptr));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->GetBlockSize(), 2048u);
    EXPECT_EQ(session->GetBlockCount(), 332u);
    const Bytes out = readAll(session.get(), 64);
    ASSERT_EQ(out.size(), 332u * 2048);
    EXPECT_TRUE(zeroBlocks(out, 0, 2, 2048));      // lead-in: raw data of unknown kind
    EXPECT_TRUE(zeroBlocks(out, 2, 150, 2048));    // the first pregap, though the source holds data
    EXPECT_TRUE(sameBlocks(out, 152, 20, 2048, raw, 152, 2352, 16));
    EXPECT_TRUE(zeroBlocks(out, 172, 150, 2048));  // exactly the 150 blocks between the tracks
    EXPECT_FALSE(zeroBlocks(out, 171, 1, 2048));
    EXPECT_FALSE(zeroBlocks(out, 322, 1, 2048));
    EXPECT_TRUE(sameBlocks(out, 322, 10, 2048, raw, 322, 2352, 16));
    session.reset();
    EXPECT_EQ(countOf(source.get()), 1);
}

TEST_F(TwoTracks, RawTargetKeepsTheLeadInAndTheTracks)
{
    auto session = Ref<IBlockReadStream>::adopt(CreateSessionReadStream(source.get(), layout.get(), 0, nullptr));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->GetBlockSize(), 2352u);
    const Bytes out = readAll(session.get(), 26);
    ASSERT_EQ(out.size(), raw.size());
    EXPECT_TRUE(sameBlocks(out, 0, 2, 2352, raw, 0, 2352, 0));
    EXPECT_TRUE(zeroBlocks(out, 2, 150, 2352));
    EXPECT_TRUE(sameBlocks(out, 152, 20, 2352, raw, 152, 2352, 0));
    EXPECT_TRUE(zeroBlocks(out, 172, 150, 2352));
    EXPECT_TRUE(sameBlocks(out, 322, 10, 2352, raw, 322, 2352, 0));
}

// Records rebuilt from image files carry no block size.
TEST_F(TwoTracks, RecordWithoutABlockSizeReadsTheSourcesBlocks)
{
    layout->blockSize = 0;
    auto session = Ref<IBlockReadStream>::adopt(CreateSessionReadStream(source.get(), layout.get(), 8, nullptr));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->GetSizeInBytes(), 332u * 2048);
    const Bytes out = readAll(session.get(), 64);
    ASSERT_EQ(out.size(), 332u * 2048);
    EXPECT_TRUE(sameBlocks(out, 152, 20, 2048, raw, 152, 2352, 16));
    EXPECT_TRUE(sameBlocks(out, 322, 10, 2048, raw, 322, 2352, 16));
}

TEST(SessionReadStream, AudioAskedForAsModeOneIsZeros)
{
    // A CD's first pregap at -150: source block 0 is address -150.
    auto layout = record(0, 0, {{3, 150, 0, 30}, {1, 0, 30, 12}});
    const Bytes raw = patternBlocks(150 + 30 + 12, 2352);
    auto source = blocksOver(raw, 2352);
    auto session = Ref<IBlockReadStream>::adopt(CreateSessionReadStream(source.get(), layout.get(), 8, nullptr));
    ASSERT_TRUE(session);
    const Bytes out = readAll(session.get());
    ASSERT_EQ(out.size(), (150u + 30 + 12) * 2048);
    EXPECT_TRUE(zeroBlocks(out, 0, 180, 2048));
    EXPECT_TRUE(sameBlocks(out, 180, 12, 2048, raw, 180, 2352, 16));

    auto piece = blocksOver(raw, 2352);
    EXPECT_EQ(ConvertSessionAreaStream(piece.get(), 0, 3, 8, false, nullptr), nullptr);
}

TEST(SessionReadStream, UserDataSessionsBecomeRawSectors)
{
    auto layout = record(4, 1, {{1, 2, 100, 5}});
    const Bytes user = patternBlocks(1 + 2 + 5, 2048);
    auto source = blocksOver(user, 2048);
    auto session = Ref<IBlockReadStream>::adopt(CreateSessionReadStream(source.get(), layout.get(), 0, nullptr));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->GetBlockCount(), 8u);
    const Bytes out = readAll(session.get());
    ASSERT_EQ(out.size(), 8u * 2352);
    for (std::size_t b : {0u, 3u, 7u}) {
        const unsigned char* sector = out.data() + b * 2352;
        EXPECT_TRUE(std::all_of(sector, sector + 16, [](unsigned char c) { return c == 0; })) << b;
        EXPECT_EQ(std::memcmp(sector + 16, user.data() + b * 2048, 2048), 0) << b;
    }
    EXPECT_TRUE(zeroBlocks(out, 1, 2, 2352));
}

TEST(SessionReadStream, NoTracksGiveAnEmptyStream)
{
    auto layout = MakeDefaultLayout(0);
    const Bytes raw = patternBlocks(4, 2352);
    auto source = blocksOver(raw, 2352);
    auto session = Ref<IBlockReadStream>::adopt(CreateSessionReadStream(source.get(), layout.get(), 8, nullptr));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->GetBlockCount(), 0u);
    EXPECT_EQ(session->GetSizeInBytes(), 0u);
}

TEST(SessionReadStream, TracksThatOverlapAreRefused)
{
    auto layout = record(0, 0, {{1, 150, 0, 300}, {1, 0, 200, 50}});
    const Bytes raw = patternBlocks(500, 2352);
    auto source = blocksOver(raw, 2352);
    EXPECT_EQ(CreateSessionReadStream(source.get(), layout.get(), 8, nullptr), nullptr);
    EXPECT_EQ(CreateSessionReadStream(nullptr, layout.get(), 8, nullptr), nullptr);
    EXPECT_EQ(CreateSessionReadStream(source.get(), nullptr, 8, nullptr), nullptr);
    EXPECT_EQ(countOf(source.get()), 1);
}

} // namespace
