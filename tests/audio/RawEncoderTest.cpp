// The raw encoder: its slots, the frame block stream it builds after the source's Prepare,
// reading and skipping through it, and the manager's byte adapter over it delivering the
// source's bytes in order.
#include "AudioTestSupport.h"
#include "FakeSoundStream.h"

#include "audio/AudioManager.h"
#include "audio/CRawEncoder_Impl.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/IReadStream.h"

#include "tavu/IMemoryManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orbx;
using audiotest::FakeSoundStream;
using audiotest::Piece;

namespace {

using CBlocks = CRawEncoder_Impl::CBlockReadStream_Impl;

// The library's manager, set for the audio side for the test's life.
class RawEncoderChain : public ::testing::Test {
protected:
    // A fatal failure in here makes gtest skip the test body but still run TearDown.
    void SetUp() override
    {
        void* made = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(1, &made));
        manager = static_cast<IManager*>(made);
        SetAudioManager(manager);
    }
    void TearDown() override
    {
        // The audio side lets go of the manager before its reference is released, so it is not
        // left pointing at a freed object. manager is still null when creation failed, hence the
        // check.
        SetAudioManager(nullptr);
        if (manager)
            manager->Release();
        ORBX_Cleanup();
    }
    IManager* manager = nullptr;
};

// 31 is odd, so the values repeat only after 256 bytes and a lost or swapped byte shows in a
// comparison. The seed sets neighbouring pieces apart: seed 1 gives 1, 32, 63 and seed 2 gives 2,
// 33, 64.
std::vector<std::uint8_t> pattern(std::size_t n, int seed)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = std::uint8_t(i * 31 + seed);
    return bytes;
}

// Runs Prepare before the format is read, as the encoder does. CD audio gives a block of 2
// channels * 2 bytes = 4. The caller owns the returned reference, and source must outlive it.
CBlocks* blocksOver(FakeSoundStream& source)
{
    source.Prepare(nullptr, nullptr);
    const SoundFormat f = source.format;
    return new CBlocks(&source, f.channels * f.bytesPerSample, tavu::createMemoryManager());
}

TEST(RawEncoder, Slots)
{
    auto* encoder = new CRawEncoder_Impl;
    EXPECT_STREQ(audiotest::callThis<const char*>(encoder, 4), "RAWENCODER");
    EXPECT_EQ(audiotest::callThis<const char*>(encoder, 5, std::int32_t(0)), nullptr);
    EXPECT_EQ(audiotest::callThis<std::int32_t>(encoder, 6), 0);
    void* out = nullptr;
    ASSERT_TRUE(encoder->QueryInterface(iid::Encoder, &out));
    encoder->Release();
    EXPECT_FALSE(encoder->QueryInterface(iid::Filter, &out));
    audiotest::callThis<void>(encoder, 7, std::uint32_t(1));
}

TEST_F(RawEncoderChain, EncodePreparesTheSourceFirstAndFailsWithIt)
{
    auto* encoder = new CRawEncoder_Impl;
    FakeSoundStream source;
    source.size = 705600;
    source.prepareAnswer = false;
    EXPECT_EQ(encoder->Encode(&source, nullptr, nullptr), nullptr);
    EXPECT_EQ(source.prepares, 1);
    EXPECT_EQ(source.count, 1);

    source.prepareAnswer = true;
    // 2 channels * 0 bytes make a frame of 0 bytes, by which no size can be divided, so Encode
    // answers null although Prepare succeeded.
    source.format = {2, 0, 44100};
    EXPECT_EQ(encoder->Encode(&source, nullptr, nullptr), nullptr) << "no frame size";
    EXPECT_EQ(source.count, 1);

    source.format = kCDAudioFormat;
    IReadStream* bytes = encoder->Encode(&source, nullptr, nullptr);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->GetSize(), 705600u);
    EXPECT_EQ(source.count, 2) << "the adapter's block stream holds the source";
    // Release answering 0 ends the adapter and with it the block stream, which takes the source
    // from 2 references back to 1.
    EXPECT_EQ(bytes->Release(), 0);
    EXPECT_EQ(source.count, 1);
    encoder->Release();
}

TEST_F(RawEncoderChain, TheAdapterDeliversTheSourcesBytesInOrder)
{
    FakeSoundStream source;
    // Pieces of odd lengths and one larger than the adapter's 256 blocks.
    std::vector<std::uint8_t> expected;
    int seed = 0;
    // The sizes add up to 5614 bytes. The first piece ends in mid-frame, and the pieces meet the
    // 4-byte frames again only after 6 + 4096 + 10 = 4112. The last 2 bytes are half a frame and
    // must arrive too.
    for (std::size_t n : {6u, 4096u, 10u, 1500u, 2u}) {
        source.pieces.push_back({kCDAudioFormat, pattern(n, ++seed)});
        expected.insert(expected.end(), source.pieces.back().bytes.begin(), source.pieces.back().bytes.end());
    }
    source.size = expected.size();
    auto* encoder = new CRawEncoder_Impl;
    IReadStream* bytes = encoder->Encode(&source, nullptr, nullptr);
    encoder->Release();
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->GetSize(), expected.size());
    // The 64 spare bytes leave room for a read that delivers too much, which the comparison would
    // then show.
    std::vector<std::uint8_t> got(expected.size() + 64);
    std::uint32_t n = bytes->Read(got.data(), std::uint32_t(got.size()));
    got.resize(n);
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(bytes->HasFailed());
    bytes->Release();
}

TEST(RawEncoderBlocks, FramesOfTheSourceFormatCountedFromItsSize)
{
    struct Case {
        SoundFormat format;
        std::uint64_t size;
        std::uint64_t blockSize;
        std::uint64_t count;
    } cases[] = {
        {kCDAudioFormat, 705600, 4, 176400},
        {kCDAudioFormat, 10, 4, 2},
        {{1, 3, 32000}, 3000, 3, 1000},
    };
    // Ten bytes hold 10 / 4 = 2 whole frames, yet the size in bytes stays 10: it is the source's
    // own size, not count * block size.
    for (const Case& c : cases) {
        FakeSoundStream source;
        source.format = c.format;
        source.size = c.size;
        CBlocks* blocks = blocksOver(source);
        EXPECT_EQ(blocks->GetBlockSize(), c.blockSize);
        EXPECT_EQ(blocks->GetBlockCount(), c.count);
        EXPECT_EQ(blocks->GetSizeInBytes(), c.size);
        EXPECT_EQ(blocks->GetReadGranularity(), kNoReadGranularity);
        EXPECT_EQ(blocks->QuerySource(0), nullptr);
        void* out = nullptr;
        ASSERT_TRUE(blocks->QueryInterface(iid::BlockReadStream, &out));
        blocks->Release();
        // Destroys the stream directly, in place of a last Release; the source's count shows that
        // the destructor gives up its reference.
        audiotest::callThis<void>(blocks, 16, std::uint32_t(1));
        EXPECT_EQ(source.count, 1) << "slot 16 is the destructor";
    }
}

TEST(RawEncoderBlocks, ReadLoopsTheSourceAndCountsWholeFrames)
{
    FakeSoundStream source;
    source.pieces = {{kCDAudioFormat, pattern(6, 1)}, {kCDAudioFormat, pattern(4, 2)}};
    source.size = 10;
    CBlocks* blocks = blocksOver(source);
    std::uint8_t buffer[12] = {};
    // Three blocks ask for 12 bytes. The source gives 6, is asked for the remaining 6, gives 4 and
    // is at its end. Of these 10 bytes, 10 / 4 = 2 frames count, so the byte position is 8.
    EXPECT_EQ(blocks->Read(buffer, 3), 10u) << "up to the end; the partial frame is delivered";
    EXPECT_EQ(source.readSizes, (std::vector<std::uint32_t>{12, 6}));
    EXPECT_EQ(blocks->GetPosition(), 2u) << "but not counted";
    EXPECT_EQ(blocks->GetPositionInBytes(), 8u);
    EXPECT_TRUE(blocks->IsEOF());
    ASSERT_TRUE(blocks->Rewind());
    EXPECT_EQ(blocks->GetPosition(), 0u);
    blocks->Release();
}

TEST(RawEncoderBlocks, AFailingReadFailsUntilARewind)
{
    FakeSoundStream source;
    source.pieces = {{kCDAudioFormat, pattern(8, 1)}, {kCDAudioFormat, pattern(8, 2)}};
    source.failReadAt = 2;
    CBlocks* blocks = blocksOver(source);
    std::uint8_t buffer[16];
    EXPECT_EQ(blocks->Read(buffer, 4), 0u) << "the first piece is not handed out either";
    EXPECT_TRUE(blocks->HasFailed());
    // Clearing the source's flag alone tells the two failure states apart: the block stream's own
    // goes only with a Rewind that the source accepts.
    source.failed = false;
    EXPECT_TRUE(blocks->HasFailed()) << "the block stream stays failed";
    source.rewindAnswer = false;
    EXPECT_FALSE(blocks->Rewind());
    EXPECT_TRUE(blocks->HasFailed());
    source.rewindAnswer = true;
    EXPECT_TRUE(blocks->Rewind());
    EXPECT_FALSE(blocks->HasFailed());
    EXPECT_EQ(blocks->Read(buffer, 4), 16u);
    blocks->Release();
}

TEST(RawEncoderBlocks, SkipReadsTenBlocksAtATime)
{
    FakeSoundStream source;
    source.pieces = {{kCDAudioFormat, pattern(400, 1)}};
    CBlocks* blocks = blocksOver(source);
    // 25 blocks go as 10, 10 and 5, which is 40, 40 and 20 bytes.
    EXPECT_TRUE(blocks->Skip(25));
    EXPECT_EQ(source.readSizes, (std::vector<std::uint32_t>{40, 40, 20}));
    EXPECT_EQ(blocks->GetPosition(), 25u);
    blocks->Release();

    FakeSoundStream shortOne;
    shortOne.pieces = {{kCDAudioFormat, pattern(52, 1)}};
    blocks = blocksOver(shortOne);
    // 52 bytes are 13 frames: the first read takes 10, the second gets 12 of its 40 bytes, or 3
    // frames. The position counts them although the skip fails.
    EXPECT_FALSE(blocks->Skip(25)) << "a short read ends the skip";
    EXPECT_EQ(shortOne.readSizes, (std::vector<std::uint32_t>{40, 40}));
    EXPECT_EQ(blocks->GetPosition(), 13u);
    blocks->Release();
}

} // namespace
