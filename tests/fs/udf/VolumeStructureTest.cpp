/*
 * Checks the steps that come before a UDF volume is opened: finding the anchors, reading the
 * recognition sequence and fetching the volume descriptor sequence. The first tests run them on
 * real images. The later ones use SyntheticSession, which builds valid blocks in memory and lets a
 * test damage them or make chosen reads fail. Its SetUp places no anchor, so a test that needs one
 * calls anchor() itself. The fill bytes of the two descriptor sequences differ, which shows
 * whether the main or the reserve one was returned.
 */
#include "../FsTestStreams.h"
#include "orbx/Ref.h"
#include "fs/CFilesystemCorrupt.h"
#include "fs/CReadStream2BlockSource.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/VolumeStructure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace fs::udf;
using fs::kNoBlock;
using fstest::Bytes;

namespace {

constexpr std::uint64_t kBs = 2048;

// An image file of the shared test data read as 2048-byte blocks, as the readers read discs.
class ImageSource {
public:
    // A missing file leaves size at 0 and is caught by REQUIRE_IMAGE. The size has to be taken
    // before the bytes are moved into the stream.
    explicit ImageSource(const std::string& name)
    {
        Bytes bytes = fstest::testDataFile("libcdio/" + name);
        size = bytes.size();
        stream = orbx::Ref<orbx::IReadStream>::adopt(new fstest::BytesReadStream(std::move(bytes)));
        source = std::make_unique<fs::CReadStream2BlockSource>(stream.get(), kBs, nullptr);
    }
    std::uint64_t blocks() const { return size / kBs; }

    std::size_t size = 0;
    // Source is built on the raw stream pointer, so stream is declared before it and outlives it.
    orbx::Ref<orbx::IReadStream> stream;
    std::unique_ptr<fs::CReadStream2BlockSource> source;
};

// Returns from the test body through GTEST_SKIP. The path is joined at compile time, so
// ORBX_TESTDATA_DIR must be a string literal.
#define REQUIRE_IMAGE(image)                                                  \
    if ((image).size == 0)                                                    \
        GTEST_SKIP() << "test data missing: " ORBX_TESTDATA_DIR "/libcdio/"

TEST(UdfImages, AnchorsStandWhereUdfinfoFindsThem)
{
    struct Case {
        const char* name;
        std::uint64_t at256, atEnd;
    } cases[] = {{"test-udf1.iso", 256, 444}, {"udf102.iso", 256, 607}};
    for (const Case& c : cases) {
        ImageSource image(c.name);
        REQUIRE_IMAGE(image);
        std::uint64_t a = 0, b = 0;
        FindAnchors(*image.source, 0, image.blocks(), a, b);
        EXPECT_EQ(a, c.at256) << c.name;
        EXPECT_EQ(b, c.atEnd) << c.name;
    }
}

TEST(UdfImages, RecognitionSequenceRunsToTheEndOfTheExtendedArea)
{
    ImageSource image("test-udf1.iso");
    REQUIRE_IMAGE(image);
    Bytes vrs;
    ASSERT_TRUE(ReadVolumeRecognitionSequence(*image.source, 0, vrs));
    // Six blocks of 2048 bytes, from the first ISO 9660 descriptor to the TEA01 block, which is
    // included. Byte 0 of a block is its type, so the identifier is compared from byte 1.
    ASSERT_EQ(vrs.size(), 6 * kBs);
    EXPECT_EQ(0, std::memcmp(vrs.data() + 1, "CD001", 5));
    EXPECT_EQ(0, std::memcmp(vrs.data() + 5 * kBs + 1, "TEA01", 5));

    // A plain ISO 9660 image: up to the set terminator.
    ImageSource iso("copying.iso");
    REQUIRE_IMAGE(iso);
    ASSERT_TRUE(ReadVolumeRecognitionSequence(*iso.source, 0, vrs));
    // Guards the subtraction below, which would wrap around for an empty result.
    ASSERT_GE(vrs.size(), kBs);
    EXPECT_EQ(vrs[vrs.size() - kBs], 255);
    EXPECT_EQ(0, std::memcmp(vrs.data() + vrs.size() - kBs + 1, "CD001", 5));
}

TEST(UdfImages, MainSequenceIsFoundWalkedAndChecked)
{
    ImageSource image("test-udf1.iso");
    REQUIRE_IMAGE(image);
    Bytes anchor;
    std::uint64_t location = 0;
    Bytes seq = ReadMainVolumeDescriptorSequence(*image.source, 0, image.blocks(), anchor, location);
    ASSERT_EQ(location, 32u);
    ASSERT_EQ(seq.size(), 16 * kBs);
    EXPECT_EQ(GetTagIdentifier(anchor.data(), 512), tag_id::AnchorVolumePointer);
    int descriptors = 0;
    std::uint16_t last = 0;
    // The buffer holds all 16 blocks of the extent, but the walk stops at the terminating
    // descriptor. That is why the last identifier seen must be Terminating, whatever follows in
    // the buffer.
    for (const std::uint8_t* d = seq.data(); d; d = GetNextDescriptor(d, seq.data() + seq.size(), kBs)) {
        EXPECT_TRUE(CheckDescriptorTag(d, static_cast<std::int32_t>(kBs))) << descriptors;
        last = GetTagIdentifier(d, static_cast<std::int32_t>(kBs));
        ++descriptors;
    }
    EXPECT_EQ(last, tag_id::Terminating);
    EXPECT_GT(descriptors, 3);

    ImageSource iso("copying.iso");
    REQUIRE_IMAGE(iso);
    // A disc without UDF recognition gives an empty sequence and no exception.
    EXPECT_TRUE(ReadMainVolumeDescriptorSequence(*iso.source, 0, iso.blocks(), anchor, location).empty());
}

// A session of 600 blocks made block by block: a recognition sequence, descriptor sequences
// at 32 (main) and 48 (reserve), anchors where a case puts them.
class SyntheticSession : public ::testing::Test {
protected:
    static constexpr std::uint64_t kBlocks = 600;

    // The blocks start as zeros, which form neither a valid tag nor a recognition structure.
    fstest::MemoryBlockSource source{Bytes(kBlocks * kBs, 0), kBs};

    void SetUp() override
    {
        for (auto [b, id] : {std::pair{16, "BEA01"}, std::pair{17, "NSR02"}, std::pair{18, "TEA01"}})
            structure(b, id);
        sequence(32, 0x10);
        sequence(48, 0x20);
    }

    void structure(std::uint64_t b, const char* id)
    {
        std::uint8_t* p = source.block(b);
        std::memset(p, 0, kBs);
        p[0] = 0;
        std::memcpy(p + 1, id, 5);
        p[6] = 1;
    }

    // Seals block b, so its body must be filled first. The order matters inside too: the CRC
    // covers the body from byte 16, and the checksum comes last because it sums the other 15 bytes
    // of the tag, CRC and location included, modulo 256.
    void tag(std::uint64_t b, std::uint16_t id, std::uint16_t crcLength)
    {
        std::uint8_t* d = source.block(b);
        d[0] = static_cast<std::uint8_t>(id);
        d[1] = static_cast<std::uint8_t>(id >> 8);
        d[2] = 2;
        std::uint32_t crc = CalcDescriptorCrc(d + 16, crcLength);
        d[8] = static_cast<std::uint8_t>(crc);
        d[9] = static_cast<std::uint8_t>(crc >> 8);
        d[10] = static_cast<std::uint8_t>(crcLength);
        d[11] = static_cast<std::uint8_t>(crcLength >> 8);
        std::memcpy(d + 12, &b, 4);
        std::uint8_t sum = 0;
        for (int i = 0; i < 16; ++i)
            if (i != 4)
                sum = static_cast<std::uint8_t>(sum + d[i]);
        d[4] = sum;
    }

    // A primary volume descriptor marked by its fill byte, then a terminating descriptor.
    void sequence(std::uint64_t at, std::uint8_t mark)
    {
        // 496 bytes are what remains of a 512-byte descriptor behind its 16-byte tag.
        std::memset(source.block(at) + 16, mark, 496);
        tag(at, tag_id::PrimaryVolume, 496);
        tag(at + 1, tag_id::Terminating, 496);
    }

    // Writes length and block of the main extent, then of the reserve extent, and seals the block
    // afterwards. Calling it again for the same block replaces the earlier anchor.
    void anchor(std::uint64_t b, std::uint32_t mainLength = 16 * kBs, std::uint32_t mainAt = 32,
                std::uint32_t reserveLength = 16 * kBs, std::uint32_t reserveAt = 48)
    {
        std::uint8_t* d = source.block(b);
        std::memcpy(d + 16, &mainLength, 4);
        std::memcpy(d + 20, &mainAt, 4);
        std::memcpy(d + 24, &reserveLength, 4);
        std::memcpy(d + 28, &reserveAt, 4);
        tag(b, tag_id::AnchorVolumePointer, 496);
    }

    Bytes readSequence(std::uint64_t& location)
    {
        Bytes anchorBlock;
        return ReadMainVolumeDescriptorSequence(source, 0, kBlocks, anchorBlock, location);
    }
};

TEST_F(SyntheticSession, AnAnchorOnlyAtLengthMinus256IsFoundByBothSearches)
{
    anchor(kBlocks - 256);
    std::uint64_t a = 0, b = 0;
    FindAnchors(source, 0, kBlocks, a, b);
    EXPECT_EQ(a, kNoBlock);
    // 600 - 256 = 344. Block 256 holds no anchor, so the first result is kNoBlock.
    EXPECT_EQ(b, kBlocks - 256);
    std::uint64_t location = 0;
    EXPECT_EQ(readSequence(location).size(), 16 * kBs);
    EXPECT_EQ(location, 32u);
}

TEST_F(SyntheticSession, TheEndAnchorAtMinus256IsReadOnlyWhenTheLastBlockHasNone)
{
    anchor(256);
    anchor(kBlocks - 1);
    anchor(kBlocks - 256);
    std::uint64_t a = 0, b = 0;
    FindAnchors(source, 0, kBlocks, a, b);
    EXPECT_EQ(a, 256u);
    EXPECT_EQ(b, kBlocks - 1);
    // An anchor that fails its check is none; a read error counts as none too.
    source.block(kBlocks - 1)[100] ^= 1;
    source.failing.insert(256);
    FindAnchors(source, 0, kBlocks, a, b);
    EXPECT_EQ(a, kNoBlock);
    EXPECT_EQ(b, kBlocks - 256);
}

TEST_F(SyntheticSession, AReadErrorAtOneAnchorLocationMovesOnToTheNext)
{
    anchor(256);
    anchor(kBlocks - 1);
    source.failing.insert(256);
    std::uint64_t location = 0;
    EXPECT_EQ(readSequence(location).size(), 16 * kBs);
    EXPECT_EQ(location, 32u);
}

TEST_F(SyntheticSession, MissingAnchorsAreCorruptAndAnUnreadableLastLocationIsAReadError)
{
    std::uint64_t location = 0;
    EXPECT_THROW(readSequence(location), fs::CFilesystemCorrupt);
    // Block 344 is the last place tried. If it can't be read, an anchor might still be there, so
    // the volume must not be called corrupt.
    source.failing.insert(kBlocks - 256);
    try {
        readSequence(location);
        ADD_FAILURE() << "no anchor could be read";
    } catch (const fs::CFilesystemCorrupt&) {
        ADD_FAILURE() << "a read error is not a corrupt volume";
    } catch (const fs::CException&) {
    }
}

TEST_F(SyntheticSession, AnUnreadableMainSequenceFallsBackToTheReserve)
{
    struct Case {
        const char* what;
        std::uint32_t mainLength, mainAt;
        bool failMain;
        std::uint64_t expected;
    } cases[] = {
        {"readable", 16 * kBs, 32, false, 32},
        {"read error", 16 * kBs, 32, true, 48},
        {"outside the source", 0xFFFFF800u, 32, false, 48},
        {"starting outside the source", 16 * kBs, 0xFFFFFF00u, false, 48},
        {"shorter than a block", 100, 32, false, 48},
    };
    for (const Case& c : cases) {
        // Without this the read error of one case would carry over into the next.
        source.failing.clear();
        anchor(256, c.mainLength, c.mainAt);
        if (c.failMain)
            source.failing.insert(40);
        std::uint64_t location = 0;
        Bytes seq = readSequence(location);
        ASSERT_EQ(seq.size(), 16 * kBs) << c.what;
        EXPECT_EQ(location, c.expected) << c.what;
        // Byte 16 is the first one behind the tag and carries the mark from SetUp, 0x10 for main
        // and 0x20 for reserve.
        EXPECT_EQ(seq[16], c.expected == 32 ? 0x10 : 0x20) << c.what;
    }
    // Neither extent readable: no sequence.
    anchor(256, 16 * kBs, 32, 16 * kBs, 0xFFFFFF00u);
    source.failing.insert(33);
    // An arbitrary start value, there to show that a failed search leaves location untouched.
    std::uint64_t location = 7;
    EXPECT_TRUE(readSequence(location).empty());
    EXPECT_EQ(location, 7u);
}

TEST_F(SyntheticSession, RecognitionAfterTheExtendedAreaIsNoUdf)
{
    // A valid anchor is present, so the empty result can only come from the recognition sequence.
    anchor(256);
    structure(17, "TEA01");
    structure(18, "NSR02");
    std::uint64_t location = 0;
    EXPECT_TRUE(readSequence(location).empty());
    Bytes vrs;
    ASSERT_TRUE(ReadVolumeRecognitionSequence(source, 0, vrs));
    // Reading stops after TEA01 in block 17. Blocks 16 and 17 are returned, and the NSR02 behind
    // them goes unseen.
    EXPECT_EQ(vrs.size(), 2 * kBs);
}

TEST_F(SyntheticSession, RecognitionWithoutTerminatorOrExtendedAreaEndIsNone)
{
    // Overwrites the TEA01 block, so only zeros follow and nothing ends the sequence.
    structure(18, "NSR03");
    Bytes vrs;
    EXPECT_FALSE(ReadVolumeRecognitionSequence(source, 0, vrs));
    // A session that starts at the end of the source has nothing to read, and this too is answered
    // with false and no exception.
    EXPECT_FALSE(ReadVolumeRecognitionSequence(source, kBlocks, vrs));
}

} // namespace
