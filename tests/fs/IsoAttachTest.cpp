#include "FsTestSupport.h"

#include "fs/CISOFilesystem.h"
#include "orbx/FilesystemExports.h"
#include "fs/ISORecords.h"
#include "fs/ISOVolumeParts.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orbx;

namespace {

constexpr std::size_t kBlock = 2048;

// An image of whole blocks with ECMA-119 volume descriptors written where a test puts them.
class Image {
public:
    explicit Image(std::size_t blocks) : bytes_(blocks * kBlock) {}

    std::uint8_t* block(std::size_t n) { return bytes_.data() + n * kBlock; }

    void descriptor(std::size_t at, std::uint8_t type)
    {
        std::uint8_t* b = block(at);
        b[0] = type;
        std::memcpy(b + 1, "CD001", 5);
        b[6] = 1;
    }
    // A primary descriptor whose path tables lie at lBlock and mBlock; mark tells two apart.
    void primary(std::size_t at, std::uint32_t tableSize, std::uint32_t lBlock, std::uint32_t mBlock, char mark)
    {
        descriptor(at, 1);
        std::uint8_t* b = block(at);
        b[40] = std::uint8_t(mark);
        putLE(b + 132, tableSize);
        putLE(b + 140, lBlock);
        b[148] = std::uint8_t(mBlock >> 24);
        b[149] = std::uint8_t(mBlock >> 16);
        b[150] = std::uint8_t(mBlock >> 8);
        b[151] = std::uint8_t(mBlock);
    }
    // One path table record of the root: identifier length 1, extent, parent 1, id 0, pad.
    void rootPathRecord(std::size_t at, std::uint32_t extent)
    {
        std::uint8_t* b = block(at);
        b[0] = 1;
        putLE(b + 2, extent);
        b[6] = 1;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    static void putLE(std::uint8_t* p, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = std::uint8_t(v >> (8 * i));
    }
    std::vector<std::uint8_t> bytes_;
};

// Blocks 16-19 descriptors (two primaries, a supplementary and a boot record), 20 and 21
// terminators, 22 and 23 the L and M path tables.
Image twoPrimaries(std::uint32_t startAddress = 0)
{
    Image image(25);
    image.primary(16, 10, startAddress + 22, startAddress + 23, 'A');
    image.descriptor(17, 2);
    image.primary(18, 10, startAddress + 22, startAddress + 23, 'B');
    image.descriptor(19, 0);
    image.descriptor(20, 255);
    image.descriptor(21, 255);
    image.rootPathRecord(22, startAddress + 24);
    image.rootPathRecord(23, startAddress + 24);
    return image;
}

TEST(IsoAttach, ReadsDescriptorsUpToTheLastTerminatorAndTakesTheLastPrimary)
{
    Image image = twoPrimaries();
    Ref<IReadStream> stream = fstest::memoryStream(image.bytes());
    AttachedVolumeParts parts;
    ASSERT_TRUE(ReadAttachedVolumeParts(stream.get(), 0, parts));
    ASSERT_EQ(parts.descriptors.size(), 4u);
    EXPECT_EQ(parts.primary, 2u);
    EXPECT_EQ(parts.descriptors[parts.primary][40], 'B');
    ASSERT_EQ(parts.pathTable.size(), 1u);
    EXPECT_EQ(parts.pathTable[0].size(), 10u);
    EXPECT_EQ(parts.pathTable[0][2], 24);

    Ref<IReadStream> again = fstest::memoryStream(image.bytes());
    std::vector<IsoRecord> descriptors;
    ASSERT_TRUE(SkipToBlock(again.get(), 16));
    ASSERT_TRUE(ReadVolumeDescriptors(again.get(), descriptors));
    EXPECT_EQ(again->GetPosition(), 22u * kBlock) << "after the second terminator";
}

TEST(IsoAttach, BlocksAreRelativeToTheStartAddress)
{
    Image image = twoPrimaries(1000);
    AttachedVolumeParts parts;
    EXPECT_TRUE(ReadAttachedVolumeParts(fstest::memoryStream(image.bytes()).get(), 1000, parts));
    // Tables that would lie before the volume's start cannot be there.
    EXPECT_FALSE(ReadAttachedVolumeParts(fstest::memoryStream(image.bytes()).get(), 2000, parts));
}

TEST(IsoAttach, DamagedVolumesFailTheAttach)
{
    struct Case {
        const char* name;
        Image image;
    };
    std::vector<Case> cases;
    cases.push_back({"exactly 16 blocks", Image(16)});
    {
        Image noPrimary = twoPrimaries();
        noPrimary.descriptor(16, 2);
        noPrimary.descriptor(18, 2);
        cases.push_back({"no primary descriptor", noPrimary});
    }
    {
        Image unreadableM = twoPrimaries();
        unreadableM.primary(18, 10, 22, 900, 'B');
        cases.push_back({"M path table past the end", unreadableM});
    }
    {
        Image hugeTable = twoPrimaries();
        hugeTable.primary(18, 0x7FFFFFF0, 22, 23, 'B');
        cases.push_back({"path table larger than the stream", hugeTable});
    }
    {
        Image recordPastTable = twoPrimaries();
        recordPastTable.primary(18, 12, 22, 23, 'B');
        recordPastTable.block(22)[0] = 9;  // 9 + 1 + 8 bytes in a 12-byte table
        cases.push_back({"path record past the table", recordPastTable});
    }
    {
        Image noTerminator(16 + 120);
        for (std::size_t b = 16; b < 16 + 120; ++b)
            noTerminator.descriptor(b, 1);
        cases.push_back({"no terminator within 100 blocks", noTerminator});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttachedVolumeParts parts;
        EXPECT_FALSE(ReadAttachedVolumeParts(fstest::memoryStream(c.image.bytes()).get(), 0, parts));
        EXPECT_TRUE(parts.descriptors.empty());
        Ref<CISOFilesystem> fs =
            Ref<CISOFilesystem>::adopt(static_cast<CISOFilesystem*>(ORBX_CreateIsoFilesystem(fstest::manager(), 0x19)));
        EXPECT_EQ(fs->AttachVolume(fstest::memoryStream(c.image.bytes()).get(), nullptr), nullptr);
    }
}

TEST(IsoAttach, RealImagesAttachOrFailCleanly)
{
    const std::string dir = std::string(ORBX_TESTDATA_DIR) + "/libcdio/";
    struct Case {
        const char* file;
        bool attaches;
    } cases[] = {{"joliet.iso", true}, {"copying.iso", true}, {"malformed.iso", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::uint8_t> bytes = fstest::readFile(dir + c.file);
        ASSERT_FALSE(bytes.empty()) << "test data missing";
        AttachedVolumeParts parts;
        EXPECT_EQ(ReadAttachedVolumeParts(fstest::memoryStream(bytes).get(), 0, parts), c.attaches);
        if (c.attaches) {
            EXPECT_EQ(parts.descriptors[parts.primary][0], 1);
            EXPECT_FALSE(parts.pathTable.empty());
        }
    }
}

} // namespace
