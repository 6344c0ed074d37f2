// The block probes of the quick file-system detection over small streams in memory: what each
// answers for the descriptors it looks for, for data without them, for streams too short or
// failing, and which blocks it reads.
#include "disc/QuickFilesystemProbes.h"

#include "orbx/IBlockReadStream.h"
#include "tavu/IMemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace orbx;
using namespace orbx::quickfs;
using namespace orbx::quick_fs_state;
using Bytes = std::vector<std::uint8_t>;

// A stream over blocks in memory that counts the blocks read and can fail from a chosen block on.
class MemoryBlocks final : public IBlockReadStream {
public:
    // blockSize must not be zero, since the block count divides by it. It need not divide the size
    // of the data: the last block may be partial.
    MemoryBlocks(Bytes bytes, std::uint64_t blockSize) : bytes_(std::move(bytes)), blockSize_(blockSize) {}
    // The tests keep streams as local variables, so the count is a constant and Release never
    // deletes.
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    void* QuerySource(std::int32_t) override { return nullptr; }
    std::uint64_t GetBlockSize() override { return blockSize_; }
    // Rounds up, so a partial last block counts: 2049 bytes in blocks of 2048 give 2.
    std::uint64_t GetBlockCount() override { return (bytes_.size() + blockSize_ - 1) / blockSize_; }
    std::uint64_t GetSizeInBytes() override { return bytes_.size(); }
    // A refused rewind leaves position and failure flag as they were. A granted one clears the
    // flag but not failFrom, so a stream set to fail at block 0 fails again on the next read.
    bool Rewind() override
    {
        if (!rewinds)
            return false;
        position_ = 0;
        failed_ = false;
        return true;
    }
    // Takes a number of blocks but returns a number of bytes. Running into the end of the data
    // gives a short count with HasFailed() still false; reaching failFrom gives a short count with
    // HasFailed() true, and the blocks copied before it still count.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override
    {
        std::uint64_t delivered = 0;
        for (; blocks > 0 && position_ < GetBlockCount(); --blocks) {
            if (position_ >= failFrom) {
                failed_ = true;
                break;
            }
            const std::uint64_t at = position_ * blockSize_;
            // The last block may hold fewer bytes than blockSize_; copying a full block there
            // would read past the vector.
            const std::uint64_t n = std::min<std::uint64_t>(blockSize_, bytes_.size() - at);
            std::memcpy(static_cast<std::uint8_t*>(buffer) + delivered, bytes_.data() + at, n);
            delivered += n;
            // Only blocks really delivered are noted. Skipped and failed ones stay out, which lets
            // a test tell a skip to block 16 from reading up to it.
            readBlocks.push_back(position_++);
        }
        return delivered;
    }
    bool Skip(std::uint64_t blocks) override
    {
        // Compared with what is left instead of adding to the position, so a huge count cannot
        // overflow. The subtraction cannot wrap, because neither Read nor Skip moves the position
        // past the block count. A refused skip moves nothing.
        if (blocks > GetBlockCount() - position_)
            return false;
        position_ += blocks;
        return true;
    }
    bool IsEOF() override { return position_ >= GetBlockCount(); }
    bool HasFailed() override { return failed_; }
    bool IsReadable() override { return true; }
    std::uint64_t GetPosition() override { return position_; }
    std::uint64_t GetPositionInBytes() override { return position_ * blockSize_; }
    std::uint64_t GetReadGranularity() override { return kNoReadGranularity; }

    bool rewinds = true;
    // The largest 64-bit number, which no position reaches, so by default no read fails.
    std::uint64_t failFrom = ~std::uint64_t(0);
    std::vector<std::uint64_t> readBlocks;

private:
    Bytes bytes_;
    std::uint64_t blockSize_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

constexpr std::size_t kBlock = 2048;

// The image as the test builds it: blocks of zeros, with descriptors put at chosen blocks.
class Image {
public:
    explicit Image(std::size_t blocks) : bytes(blocks * kBlock) {}
    // Does no range check: block must be below the count given to the constructor.
    std::uint8_t* at(std::size_t block) { return bytes.data() + block * kBlock; }
    // Writes the common head of an ISO 9660 volume descriptor: type in byte 0, "CD001" in bytes 1
    // to 5, version 1 in byte 6. It returns the image, so calls can be chained, and leaves the
    // other bytes of the block as they are.
    Image& volumeDescriptor(std::size_t block, std::uint8_t type)
    {
        at(block)[0] = type;
        std::memcpy(at(block) + 1, "CD001", 5);
        at(block)[6] = 1;
        return *this;
    }
    // Type 255 ends the descriptor set. The text goes to byte 8 without its closing null; the
    // zeros already in the block end it.
    Image& terminator(std::size_t block, const char* text = nullptr)
    {
        volumeDescriptor(block, 255);
        if (text)
            std::memcpy(at(block) + 8, text, std::strlen(text));
        return *this;
    }
    // The escape sequence at byte 88 is what marks a supplementary descriptor as Joliet: 0x25
    // 0x2F, then 0x40, 0x43 or 0x45 for level 1, 2 or 3. Level and type are parameters so that a
    // test can spoil either one alone.
    Image& joliet(std::size_t block, std::uint8_t level = 0x45, std::uint8_t type = 2)
    {
        volumeDescriptor(block, type);
        const std::uint8_t escape[3] = {0x25, 0x2F, level};
        std::memcpy(at(block) + 88, escape, 3);
        return *this;
    }
    // An anchor volume descriptor pointer with a sound tag; then each damage given.
    Image& anchor(std::size_t block, std::uint16_t tagId = 2, std::uint16_t crcLength = 496)
    {
        // The order of the steps matters: the CRC covers bytes from 16 on, so the two extents are
        // written before it, and the checksum covers the CRC's own bytes 8 and 9, so it is sealed
        // last.
        std::uint8_t* a = at(block);
        a[0] = std::uint8_t(tagId);
        a[1] = std::uint8_t(tagId >> 8);
        a[2] = 2;  // descriptor version
        // The tag's own block number, low byte first: block 256 is stored as 0x00, 0x01.
        a[12] = std::uint8_t(block);
        a[13] = std::uint8_t(block >> 8);
        a[16] = 0x00;  // main volume descriptor sequence: 32 KiB at block 32
        a[17] = 0x80;
        a[20] = 32;
        a[24] = 0x00;  // reserve sequence at block 48
        a[25] = 0x80;
        a[28] = 48;
        a[10] = std::uint8_t(crcLength);
        a[11] = std::uint8_t(crcLength >> 8);
        // The clamp keeps the sum inside the block for whatever length a test asks for. The usual
        // 496 bytes together with the 16 of the tag make exactly 512; 497 still gets a correct
        // CRC, so only its length can be the reason to reject it.
        const std::uint16_t crc = descriptorCrc(a + 16, std::min<std::size_t>(crcLength, kBlock - 16));
        a[8] = std::uint8_t(crc);
        a[9] = std::uint8_t(crc >> 8);
        sealChecksum(block);
        return *this;
    }
    // The tag checksum is the sum, modulo 256, of the tag's 16 bytes without byte 4, which holds
    // the checksum itself. Call it again after changing any of the others if the tag is to stay
    // sound.
    void sealChecksum(std::size_t block)
    {
        std::uint8_t* a = at(block);
        std::uint8_t sum = 0;
        for (int i = 0; i < 16; ++i)
            if (i != 4)
                sum = std::uint8_t(sum + a[i]);
        a[4] = sum;
    }
    Bytes bytes;
};

// Eight blocks whose first starts with a jump instruction and an OEM name. The 0x55 0xAA at bytes
// 510 and 511 is optional, so that a test can show the name alone is not enough.
Bytes fatBootSector(bool signature)
{
    Bytes b(8 * kBlock);
    const std::uint8_t jump[3] = {0xEB, 0x3C, 0x90};
    std::memcpy(b.data(), jump, 3);
    std::memcpy(b.data() + 3, "MSWIN4.0", 8);
    if (signature) {
        b[510] = 0x55;
        b[511] = 0xAA;
    }
    return b;
}

class Probes : public ::testing::Test {
protected:
    tavu::P<tavu::IMemoryManager> memory = tavu::createMemoryManager();
};

TEST(QuickFilesystemMerge, EveryPairOfStateAndResult)
{
    struct Case {
        std::int32_t state, result, merged;
    };
    // Error and Present simply give way to the new result. Missing gives way only to Present or
    // Unknown, and Unknown only to Present. The order of merging therefore counts: Missing then
    // Present gives Present, while Present then Missing gives Missing.
    const Case cases[] = {
        {Error, Error, Error},     {Error, Missing, Missing},   {Error, Present, Present},   {Error, Unknown, Unknown},
        {Missing, Error, Missing}, {Missing, Missing, Missing}, {Missing, Present, Present}, {Missing, Unknown, Unknown},
        {Present, Error, Error},   {Present, Missing, Missing}, {Present, Present, Present}, {Present, Unknown, Unknown},
        {Unknown, Error, Unknown}, {Unknown, Missing, Unknown}, {Unknown, Present, Present}, {Unknown, Unknown, Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergeState(c.state, c.result), c.merged) << "state " << c.state << " result " << c.result;
}

TEST(QuickFilesystemMerge, DescriptorCrcIsTheStandardsCrc16)
{
    const std::uint8_t example[3] = {0x70, 0x6A, 0x77};
    EXPECT_EQ(descriptorCrc(example, 3), 0x3299);
    // 0x31C3 is the well-known check value of the CRC with polynomial 0x1021 and start value 0.
    // The start value also explains the result 0 for no bytes, which an anchor with a CRC length
    // of 0 relies on.
    EXPECT_EQ(descriptorCrc(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0x31C3);
    EXPECT_EQ(descriptorCrc(example, 0), 0);
}

TEST_F(Probes, Iso9660)
{
    struct Case {
        const char* what;
        Bytes image;
        std::int32_t state;
        bool emptyMedia;
    };
    Bytes data(40 * kBlock, 0);
    // One byte that is not zero in block 16 separates unknown data from an empty disc: an all-zero
    // block there answers Missing, this one Unknown.
    data[16 * kBlock + 100] = 7;
    // The terminator's text overrules a primary descriptor already seen: with "Empty Media" in
    // block 18 the answer is Missing with emptyMedia set, although block 16 alone would give
    // Present. The text is matched without regard to case, and any other text changes nothing.
    const Case cases[] = {
        {"zeros", Image(40).bytes, Missing, false},
        {"primary then terminator", Image(40).volumeDescriptor(16, 1).terminator(17).bytes, Present, false},
        {"primary, then an empty-media terminator in any case",
         Image(40).volumeDescriptor(16, 1).joliet(17).terminator(18, "Empty Media").bytes, Missing, true},
        {"the first descriptor an empty-media terminator", Image(40).terminator(16, "EMPTY MEDIA").bytes, Missing,
         true},
        {"a terminator with another text", Image(40).volumeDescriptor(16, 1).terminator(17, "EMPTY DISC").bytes,
         Present, false},
        {"data without a descriptor", data, Unknown, false},
        {"a supplementary descriptor first", Image(40).joliet(16).terminator(17).bytes, Unknown, false},
        {"shorter than 16 blocks", Image(12).bytes, Missing, false},
    };
    for (const Case& c : cases) {
        MemoryBlocks stream(c.image, kBlock);
        const IsoResult r = probeIso9660(stream, *memory);
        EXPECT_EQ(r.state, c.state) << c.what;
        EXPECT_EQ(r.emptyMedia, c.emptyMedia) << c.what;
    }
}

TEST_F(Probes, Iso9660ReadsTheSetUpToItsTerminatorAndAtMostSeventeenBlocks)
{
    MemoryBlocks toTerminator(Image(60).volumeDescriptor(16, 1).joliet(17).terminator(18).bytes, kBlock);
    probeIso9660(toTerminator, *memory);
    // The first read is block 16, so the blocks before it are skipped, and nothing is read behind
    // the terminator.
    EXPECT_EQ(toTerminator.readBlocks, (std::vector<std::uint64_t>{16, 17, 18}));

    Image endless(60);
    // Descriptors up to the end of the image and no terminator, so only the probe's own limit can
    // stop it: 17 blocks from 16 on end with block 32.
    for (std::size_t b = 16; b < 60; ++b)
        endless.volumeDescriptor(b, b == 16 ? 1 : 2);
    MemoryBlocks unterminated(endless.bytes, kBlock);
    EXPECT_EQ(probeIso9660(unterminated, *memory).state, Present);
    ASSERT_EQ(unterminated.readBlocks.size(), 17u);
    EXPECT_EQ(unterminated.readBlocks.back(), 32u);
}

TEST_F(Probes, Joliet)
{
    struct Case {
        const char* what;
        Bytes image;
        std::int32_t state;
    };
    // The search starts at block 17 and covers ten blocks, 17 to 26, so a descriptor at 16 or 27
    // is not found. Other descriptors in between, such as the boot record, are passed over, but a
    // terminator ends the search. Both the type and the escape sequence have to match.
    const Case cases[] = {
        {"level 3 at block 17", Image(40).volumeDescriptor(16, 1).joliet(17).terminator(18).bytes, Present},
        {"level 1 behind a boot record", Image(40).volumeDescriptor(16, 1).volumeDescriptor(17, 0).joliet(18, 0x40).bytes,
         Present},
        {"level 2", Image(40).joliet(17, 0x43).bytes, Present},
        {"another escape", Image(40).joliet(17, 0x41).bytes, Missing},
        {"the escape in a primary descriptor", Image(40).joliet(17, 0x45, 1).bytes, Missing},
        {"a terminator before it", Image(40).volumeDescriptor(16, 1).terminator(17).joliet(18).bytes, Missing},
        {"beyond the ten blocks read", Image(40).joliet(27).bytes, Missing},
        {"only at block 16", Image(40).joliet(16).bytes, Missing},
        {"shorter than 17 blocks", Image(17).bytes, Missing},
    };
    for (const Case& c : cases) {
        MemoryBlocks stream(c.image, kBlock);
        EXPECT_EQ(probeJoliet(stream, *memory), c.state) << c.what;
    }
}

TEST_F(Probes, UdfAnchor)
{
    struct Case {
        const char* what;
        Bytes image;
        std::int32_t block;
        std::int32_t state;
    };
    Image badChecksum(300);
    // Flipping one bit after sealing makes the stored sum wrong whatever its value was.
    badChecksum.anchor(256).at(256)[4] ^= 1;
    Image badCrc(300);
    // Byte 40 lies behind the 16 bytes the checksum covers, so the CRC alone has to notice the
    // change.
    badCrc.anchor(256).at(256)[40] = 9;  // inside the CRC's range, checksum still sound
    // A block with data that is not a sound anchor answers Unknown; zeros, or an address outside
    // the image, answer Missing. The last address is one counted back from the end: 256 blocks
    // before the end of a 100-block image is -156.
    const Case cases[] = {
        {"a sound anchor", Image(300).anchor(256).bytes, 256, Present},
        {"a sound anchor covering no bytes", Image(300).anchor(256, 2, 0).bytes, 256, Present},
        {"the checksum broken", badChecksum.bytes, 256, Unknown},
        {"a CRC length past 512 bytes", Image(300).anchor(256, 2, 497).bytes, 256, Unknown},
        {"the CRC broken", badCrc.bytes, 256, Unknown},
        {"a sound tag of another descriptor", Image(300).anchor(256, 1).bytes, 256, Unknown},
        {"zeros", Image(300).bytes, 256, Missing},
        {"past the end", Image(300).anchor(256).bytes, 300, Missing},
        {"a negative address", Image(100).bytes, 100 - 256, Missing},
    };
    for (const Case& c : cases) {
        MemoryBlocks stream(c.image, kBlock);
        EXPECT_EQ(probeUdfAnchor(stream, *memory, c.block), c.state) << c.what;
    }
}

TEST_F(Probes, BlockZero)
{
    struct Case {
        const char* what;
        Bytes image;
        std::int32_t fat, other;
    };
    Bytes data(4 * kBlock);
    // Only the last byte of block 0 is set, so a probe that looked at less than the whole block
    // would take it for zeros.
    data[kBlock - 1] = 1;
    const Case cases[] = {
        {"a FAT boot sector", fatBootSector(true), Present, Unknown},
        {"the OEM name without the signature", fatBootSector(false), Unknown, Unknown},
        {"data", data, Unknown, Unknown},
        {"zeros", Image(4).bytes, Missing, Missing},
    };
    for (const Case& c : cases) {
        // Both probes share one stream, so the second answer is right only if the probe goes back
        // to block 0 first.
        MemoryBlocks stream(c.image, kBlock);
        EXPECT_EQ(probeBlockZero(stream, *memory, quick_fs_kind::Fat), c.fat) << c.what;
        EXPECT_EQ(probeBlockZero(stream, *memory, quick_fs_kind::OtherData), c.other) << c.what;
    }
}

TEST_F(Probes, SmallBlocksAreNotReadForUdfOrBlockZero)
{
    Bytes bytes = fatBootSector(true);
    // Blocks of 256 bytes are too small for the 512 bytes of an anchor or a boot sector with its
    // signature. The answer is Missing, not Error, and the empty read list shows it is given
    // before any block is read.
    MemoryBlocks stream(bytes, 256);
    EXPECT_EQ(probeUdfAnchor(stream, *memory, 256), Missing);
    EXPECT_EQ(probeBlockZero(stream, *memory, quick_fs_kind::Fat), Missing);
    EXPECT_EQ(probeBlockZero(stream, *memory, quick_fs_kind::OtherData), Missing);
    EXPECT_TRUE(stream.readBlocks.empty());
}

TEST_F(Probes, AStreamThatFailsGivesAnError)
{
    // Holds valid descriptors for ISO 9660, Joliet and UDF, so a probe that overlooked the failure
    // would answer something other than Error.
    const Bytes image = Image(300).volumeDescriptor(16, 1).joliet(17).anchor(256).bytes;
    for (bool rewinds : {false, true}) {
        MemoryBlocks stream(image, kBlock);
        stream.rewinds = rewinds;
        // Each pass has a single cause of failure: either the rewind is refused while reads would
        // work, or the rewind works and the very first block fails.
        stream.failFrom = rewinds ? 0 : ~std::uint64_t(0);
        const char* what = rewinds ? "failing reads" : "no rewind";
        EXPECT_EQ(probeIso9660(stream, *memory).state, Error) << what;
        EXPECT_EQ(probeJoliet(stream, *memory), Error) << what;
        EXPECT_EQ(probeUdfAnchor(stream, *memory, 256), Error) << what;
        EXPECT_EQ(probeBlockZero(stream, *memory, quick_fs_kind::Fat), Error) << what;
        EXPECT_EQ(probeBlockZero(stream, *memory, quick_fs_kind::OtherData), Error) << what;
    }
}

} // namespace
