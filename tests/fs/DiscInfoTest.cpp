// The file-system detection over a small disc made of an image file: its data as 2048-byte
// blocks and whether it is blank are all the analysis asks of a disc.
#include "DescriptorPatching.h"
#include "EnumeratorSupport.h"
#include "FsTestSupport.h"

#include "tests/support/CDRStub.h"

#include "orbx/IEnum.h"
#include "fs/CFilesystemDiscInfo.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/DiscInfoFile.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "fs/udf/DescriptorTag.h"
#include "orbx/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orbx;
using fstest::refreshTag;
using Bytes = std::vector<std::uint8_t>;
using Region = CFilesystemDiscInfo::Region;

namespace {

// Stands in for a disc: it answers with the bytes and the blank flag it was given and leaves the
// rest to CDRStub. The flag is separate from the bytes, so a test sets blankness itself instead of
// having it worked out from the data.
class ImageDisc final : public orbxtest::CDRStub {
public:
    ImageDisc(Bytes bytes, bool blank) : bytes_(std::move(bytes)), blank_(blank) {}
    IBlockReadStream* CreateDiscReadStream(std::int32_t format) override
    {
        ++streamsMade;
        if (format != 8)
            return nullptr;
        // The temporary Ref to the memory stream ends with this statement, so the block stream has
        // to hold its source itself. The caller owns the returned stream.
        return fstest::manager()->CreateNormal2BlockStream(fstest::memoryStream(bytes_).get(), 2048, nullptr);
    }
    bool IsHeuristicallyBlank() override { return blank_; }
    // The object was made with new in this file, so it is deleted here through its own type. The
    // flags argument is not needed for that.
    void DeletingDestructor(std::uint32_t) override { delete this; }

    int streamsMade = 0;

private:
    Bytes bytes_;
    bool blank_;
};

// The test's reference to the disc ends on return while the info lives on. What the tests ask for
// later must come from what Analyze stored or from objects it still holds.
Ref<CFilesystemDiscInfo> analyze(Bytes bytes, bool blank = false)
{
    Ref<CFilesystemDiscInfo> info = Ref<CFilesystemDiscInfo>::adopt(new CFilesystemDiscInfo(fstest::manager(), nullptr));
    Ref<ImageDisc> disc = Ref<ImageDisc>::adopt(new ImageDisc(std::move(bytes), blank));
    info->Analyze(disc.get());
    return info;
}

// Collects the names in the enumerator's order, which the comparisons depend on. A null enumerator
// gives an empty list, the same as one without entries.
std::vector<std::string> names(CFilesystemDiscInfo* info)
{
    std::vector<std::string> out;
    Ref<IEnum> e = Ref<IEnum>::adopt(info->GetFilesystemNames());
    while (e && e->HasMore())
        out.push_back(fstest::take(static_cast<IString*>(e->Next(iid::String))));
    return out;
}

// Copies the regions through the interface methods and checks on the way that the end is
// exclusive: a region at 16 with length 3 ends at 19. The order is kept, because the tests also
// compare region indexes.
std::vector<Region> regions(CFilesystemDiscInfo* info)
{
    std::vector<Region> out;
    for (std::uint32_t i = 0; i < info->GetRegionCount(); ++i) {
        EXPECT_EQ(info->GetRegionEnd(i), info->GetRegionStart(i) + info->GetRegionLength(i));
        out.push_back({info->GetRegionStart(i), info->GetRegionLength(i), info->GetRegionKind(i)});
    }
    return out;
}

const std::vector<std::string> kIsoNames = {"ISO9660-Level 1", "ISO9660-Level 2", "Romeo", "Joliet"};
const std::vector<std::string> kUdfNames = {"UDF 1.02", "UDF 1.50", "UDF 2.00", "UDF 2.01", "UDF 2.50", "UDF 2.60"};

// Takes the first list by value and appends to that copy, so the shared constants stay unchanged.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// GTEST_SKIP returns from the function around it, so this belongs directly in a test body and not
// in a helper that returns a value. Used inside a loop, it ends the whole test and not just that
// round.
#define REQUIRE_FILE(path)                                      \
    if ((path).empty())                                         \
    GTEST_SKIP() << "fixture not made (genisoimage, mkudffs)"

} // namespace

TEST(DiscInfo, RegionsCutWhatTheyOverlapAndNamesAreKeptOnce)
{
    Ref<CFilesystemDiscInfo> info = Ref<CFilesystemDiscInfo>::adopt(new CFilesystemDiscInfo(fstest::manager(), nullptr));
    // A later region takes the blocks it covers from the earlier ones. Blocks 0-99 become 0-39 and
    // 50-99 around the piece at 40. The region at 90 then cuts the second part to 50-89, and the
    // one at 0 moves the start of the first to 5, leaving it 35 blocks.
    info->AddRegion(0, 100, 4);
    info->AddRegion(40, 10, 1);   // inside: splits the volume in two
    info->AddRegion(90, 20, 2);   // over the end
    info->AddRegion(0, 5, 0);     // at the start
    info->AddRegion(60, 0, 3);    // empty: nothing
    EXPECT_EQ(info->Regions(), (std::vector<Region>{{0, 5, 0}, {5, 35, 4}, {40, 10, 1}, {50, 40, 4}, {90, 20, 2}}));
    // The regions so far end at block 110, so 0-199 covers them all and a single one is left.
    info->AddRegion(0, 200, 6);   // over everything
    EXPECT_EQ(info->Regions(), (std::vector<Region>{{0, 200, 6}}));

    // Names are compared without regard to case, and the spelling that came first is the one kept.
    info->AddName("Joliet");
    info->AddName("JOLIET");
    info->AddName("UDF 1.02");
    info->AddName("udf 1.02");
    EXPECT_EQ(names(info.get()), (std::vector<std::string>{"Joliet", "UDF 1.02"}));
    // Only index 0 exists now. An index past the end is answered with fixed values, ~0 for the
    // kind and 0 for the start.
    EXPECT_EQ(info->GetRegionKind(5), ~0u);
    EXPECT_EQ(info->GetRegionStart(5), 0u);
}

TEST(DiscInfo, AnEmptyObjectKnowsNothing)
{
    Ref<CFilesystemDiscInfo> info = Ref<CFilesystemDiscInfo>::adopt(new CFilesystemDiscInfo(fstest::manager(), nullptr));
    // The value for nothing depends on the method: -1 for a region index, since 0 is a valid one,
    // ~0 for the revision and the boot image numbers, and null for objects and the sequence.
    EXPECT_EQ(info->GetRegionCount(), 0u);
    EXPECT_EQ(info->GetRecognitionRegion(), -1);
    EXPECT_EQ(info->GetFirstAnchorRegion(), -1);
    EXPECT_EQ(info->GetSecondAnchorRegion(), -1);
    EXPECT_EQ(info->GetUdfRevision(), ~0u);
    EXPECT_EQ(info->GetBootImageSector(), ~0ull);
    EXPECT_EQ(info->GetBootImageSize(), ~0ull);
    EXPECT_EQ(info->GetDiscInfoFile(), nullptr);
    EXPECT_EQ(info->GetBootImage(), nullptr);
    EXPECT_EQ(info->GetRecognitionSequence(), nullptr);
    void* face = nullptr;
    EXPECT_TRUE(info->QueryInterface(159, &face));
    // A successful QueryInterface hands out a reference, which has to be released here or the
    // object would outlive the test.
    static_cast<IFilesystemDiscInfo*>(face)->Release();
    EXPECT_FALSE(info->QueryInterface(92, &face));
}

TEST(DiscInfo, JolietImageGetsItsRegionsThoughItHoldsNoUdf)
{
    Ref<CFilesystemDiscInfo> info = analyze(fstest::readFile(fstest::libcdioImage("joliet.iso")));
    EXPECT_EQ(names(info.get()), kIsoNames);
    // The regions meet without gaps: 16 and 3 give 19, and 19 and 179 give 198. Index 1 is the
    // recognition region, and its 3 blocks are the sequence size expected below.
    EXPECT_EQ(regions(info.get()), (std::vector<Region>{{0, 16, 0}, {16, 3, 3}, {19, 179, 4}}));
    EXPECT_EQ(info->GetRecognitionRegion(), 1);
    EXPECT_EQ(info->GetRecognitionSequenceSize(), 3 * 2048);
    EXPECT_EQ(info->GetFirstAnchorRegion(), -1);
    EXPECT_EQ(info->GetUdfRevision(), ~0u);
    EXPECT_EQ(info->GetDiscInfoLocation(), 0u);
    EXPECT_EQ(info->GetBootImage(), nullptr);
}

TEST(DiscInfo, BridgeImageGetsEveryNameAndTheUdfRegions)
{
    Ref<CFilesystemDiscInfo> info = analyze(fstest::readFile(fstest::libcdioImage("test-udf1.iso")));
    EXPECT_EQ(names(info.get()), joined(kIsoNames, kUdfNames));
    // udfinfo: recognition 16-21, anchors 256 and 444, partition 38 blocks from 257.
    EXPECT_EQ(regions(info.get()), (std::vector<Region>{{0, 16, 0},
                                                        {16, 6, 3},
                                                        {22, 234, 4},
                                                        {256, 1, 1},
                                                        {257, 38, 4},
                                                        {295, 149, 4},
                                                        {444, 1, 2}}));
    EXPECT_EQ(info->GetRecognitionRegion(), 1);
    EXPECT_EQ(info->GetFirstAnchorRegion(), 3);
    EXPECT_EQ(info->GetSecondAnchorRegion(), 6);
    EXPECT_EQ(info->GetUdfRevision(), 0x0102u);
    EXPECT_EQ(info->GetMainSequenceLocation(), 32u);
    const std::uint8_t* sequence = info->GetRecognitionSequence();
    ASSERT_NE(sequence, nullptr);
    // The copied sequence starts at block 16, so the descriptor at index 4 is block 20 of the
    // image. Its identifier follows the type byte, hence the 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sequence) + 4 * 2048 + 1, 5), "NSR02");
}

TEST(DiscInfo, UdfRevisionsAreBinaryCodedDecimal)
{
    struct Case {
        const char* image;
        std::uint32_t revision;
        bool udfNames;  // a physical or metadata partition
    } cases[] = {
        {"r150.img", 0x0150, true}, {"r200.img", 0x0200, true}, {"hd.img", 0x0201, true},
        {"bdr.img", 0x0250, false},  // a virtual partition
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const std::string path = fstest::udfFixture(c.image);
        REQUIRE_FILE(path);
        Ref<CFilesystemDiscInfo> info = analyze(fstest::readFile(path));
        EXPECT_EQ(info->GetUdfRevision(), c.revision);
        EXPECT_EQ(names(info.get()), c.udfNames ? kUdfNames : std::vector<std::string>{});
        // The anchor is still found, so a missing recognition region does not mean that UDF was
        // missed.
        EXPECT_EQ(info->GetRecognitionRegion(), -1) << "no ISO volume: no sequence copied";
        EXPECT_NE(info->GetFirstAnchorRegion(), -1);
    }
}

TEST(DiscInfo, UdfOnlyImageListsTheSixUdfNames)
{
    Ref<CFilesystemDiscInfo> info = analyze(fstest::readFile(fstest::libcdioImage("udf102.iso")));
    EXPECT_EQ(names(info.get()), kUdfNames);
    EXPECT_EQ(info->GetUdfRevision(), 0x0102u);
    // udfinfo: partition 6 blocks from 593, anchors 256 and 607.
    const std::vector<Region> r = regions(info.get());
    // Kind 6 fills what neither the partition nor an anchor covers: 257 and 336 give 593, where
    // the 6 partition blocks start, and the rest from 599 runs 8 blocks to the anchor at 607. No
    // region of kind 3 appears, unlike in the images with an ISO volume.
    EXPECT_EQ(r, (std::vector<Region>{{0, 16, 0}, {16, 240, 6}, {256, 1, 1}, {257, 336, 6}, {593, 6, 4}, {599, 8, 6},
                                      {607, 1, 2}}));
}

TEST(DiscInfo, BlankDiscListsEveryNameAndNoRegion)
{
    // The second argument makes the disc blank. Every name is then listed although the data holds
    // no file system, so on a blank disc the names do not report what was found.
    Ref<CFilesystemDiscInfo> info = analyze(Bytes(600 * 2048), true);
    EXPECT_EQ(names(info.get()), joined(kIsoNames, kUdfNames));
    EXPECT_EQ(info->GetRegionCount(), 0u);
    EXPECT_EQ(info->GetRecognitionRegion(), -1);
    EXPECT_EQ(info->GetUdfRevision(), ~0u);
}

TEST(DiscInfo, BootableImageGivesTheLoadSectorOfItsBootImage)
{
    const std::string path = fstest::elToritoFixture("table.iso");
    REQUIRE_FILE(path);
    Ref<CFilesystemDiscInfo> info = analyze(fstest::readFile(path));
    // The returned image carries a reference for the caller, so it is adopted and released with
    // the Ref.
    Ref<IElToritoBootImage> image = Ref<IElToritoBootImage>::adopt(info->GetBootImage());
    EXPECT_TRUE(image);
    EXPECT_NE(info->GetBootImageSector(), ~0ull);
    EXPECT_EQ(info->GetBootImageSize(), 4096u) << "the boot-info table's length";
}

namespace {

// A volume built by the library for a disc that is continued: its primary descriptor names
// the sector of its disc-information file.
class ContinuedDisc final : public CInterface_Impl<IFilesystemDiscInfo, iid::FilesystemDiscInfo> {
public:
    // Only the information file and its location carry data in this class. The other methods give
    // empty answers, so the values 0x20 and 0x77 in a built image can be traced back to here.
    std::uint32_t GetRegionCount() override { return 0; }
    std::uint64_t GetRegionStart(std::uint32_t) override { return 0; }
    std::uint64_t GetRegionEnd(std::uint32_t) override { return 0; }
    std::uint64_t GetRegionLength(std::uint32_t) override { return 0; }
    std::uint32_t GetRegionKind(std::uint32_t) override { return 0; }
    std::int32_t GetRecognitionRegion() override { return -1; }
    std::int32_t GetFirstAnchorRegion() override { return -1; }
    std::int32_t GetSecondAnchorRegion() override { return -1; }
    const std::uint8_t* GetRecognitionSequence() override { return nullptr; }
    std::int32_t GetRecognitionSequenceSize() override { return 0; }
    std::uint64_t GetMainSequenceLocation() override { return 0; }
    std::uint32_t GetUdfRevision() override { return ~0u; }
    // Writes a new file on each call and passes it to the caller. The third field of its session
    // is 0, as the file does not hold its own location; that comes from GetDiscInfoLocation.
    IReadStream* GetDiscInfoFile() override { return WriteDiscInfoFile(fstest::manager(), {{0, 0x20, 0}}); }
    std::uint64_t GetDiscInfoLocation() override { return 0x77; }
    IElToritoBootImage* GetBootImage() override { return nullptr; }
    std::uint64_t GetBootImageSector() override { return ~0ull; }
    std::uint64_t GetBootImageSize() override { return ~0ull; }
    IEnum* GetFilesystemNames() override { return nullptr; }
    void DeletingDestructor(std::uint32_t) override { delete this; }
};

} // namespace

TEST(DiscInfo, ContinuedImageGivesItsDiscInformationFile)
{
    Ref<CISOFilesystem> fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), 0x19));
    Ref<IVolume> face = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
    Ref<CISOVolume> v = queryAs<CISOVolume>(face.get(), kCISOVolumeIdentity);
    Ref<IDirectory> root = Ref<IDirectory>::adopt(face->GetRootDirectory());
    const Bytes content(6, 'x');
    // The reference that AddFile returns is adopted only to be released at the end of the
    // statement.
    Ref<IFile>::adopt(root->AddFile(fstest::str("README.TXT").get(), fstest::memoryStream(content).get()));
    Ref<ContinuedDisc> before = Ref<ContinuedDisc>::adopt(new ContinuedDisc);
    // The earlier session is set before Build, because the analysis below can find it only in the
    // image that Build produces.
    v->SetContinuedDiscInfo(before.get());
    ASSERT_TRUE(face->Build(0));
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(face->GetContentStream());
    Bytes image(std::size_t(stream->GetSize()));
    ASSERT_TRUE(stream->Rewind());
    ASSERT_TRUE(stream->ReadExact(image.data(), std::uint32_t(image.size())));

    Ref<CFilesystemDiscInfo> info = analyze(image);
    // Checked before the cast in the next line, where a negative location would turn into a huge
    // unsigned number.
    ASSERT_GT(v->GetDiscInfoLocation(), 0);
    EXPECT_EQ(info->GetDiscInfoLocation(), std::uint64_t(v->GetDiscInfoLocation()));
    Ref<IReadStream> file = Ref<IReadStream>::adopt(info->GetDiscInfoFile());
    ASSERT_TRUE(file);
    std::vector<DiscInfoSession> sessions;
    ASSERT_TRUE(ReadDiscInfoFile(sessions, file.get()));
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].udfSequenceLocation, 0x20);
    // The earlier file stored 0 here, so 0x77 shows that the builder filled in where that file
    // lies.
    EXPECT_EQ(sessions[0].infoFilePosition, 0x77);
    // The volume's own session comes last. Its information file position is 0, as in the earlier
    // file.
    EXPECT_EQ(sessions[1], (DiscInfoSession{v->GetDescriptorCopyStart(), 0, 0}));
    // Each call writes the file anew.
    Ref<IReadStream> again = Ref<IReadStream>::adopt(info->GetDiscInfoFile());
    // Both references are still held, so different addresses prove two objects and not one address
    // used again.
    EXPECT_NE(again.get(), file.get());
}

namespace {

// A volume of the library's own builder over the flags, holding README.TXT, as its bytes;
// continued names the disc information of the sessions before it.
Bytes builtImage(std::uint32_t flags, IFilesystemDiscInfo* continued)
{
    // Uses EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. If
    // no stream comes back, the result is an empty vector after the failure is recorded, and the
    // caller has to allow for that.
    Ref<CISOFilesystem> fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), flags));
    Ref<IVolume> face = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
    Ref<CISOVolume> v = queryAs<CISOVolume>(face.get(), kCISOVolumeIdentity);
    Ref<IDirectory> root = Ref<IDirectory>::adopt(face->GetRootDirectory());
    const Bytes content(6, 'x');
    Ref<IFile>::adopt(root->AddFile(fstest::str("README.TXT").get(), fstest::memoryStream(content).get()));
    if (continued)
        v->SetContinuedDiscInfo(continued);
    EXPECT_TRUE(face->Build(0)) << std::hex << flags;
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(face->GetContentStream());
    Bytes image(std::size_t(stream ? stream->GetSize() : 0));
    if (stream && !image.empty()) {
        EXPECT_TRUE(stream->Rewind());
        EXPECT_TRUE(stream->ReadExact(image.data(), std::uint32_t(image.size())));
    }
    return image;
}

} // namespace

// The revision the detection reads from what the library builds, the metadata-partition
// volumes of 2.50 and 2.60 among them.
TEST(DiscInfo, TheLibrarysOwnUdfVolumesGiveTheirRevision)
{
    const struct {
        // 0x802 and 0x800 are both expected to give revision 2.50, so different flags can lead to
        // the same revision.
        std::uint32_t flags;
        std::uint32_t revision;
    } cases[] = {{0x99, 0x0102}, {0x401, 0x0201}, {0x802, 0x0250}, {0x800, 0x0250}, {0x1001, 0x0260}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        Ref<CFilesystemDiscInfo> info = analyze(builtImage(c.flags, nullptr));
        EXPECT_EQ(info->GetUdfRevision(), c.revision);
        EXPECT_NE(info->GetFirstAnchorRegion(), -1);
    }
}

// A UDF-only continued volume as the builder makes it: the detection finds its disc-
// information file through the UDF primary descriptor, holding the sessions before it and
// its own.
TEST(DiscInfo, AContinuedUdfOnlyBuildGivesItsDiscInformationFile)
{
    // One earlier session serves both builds, which works because it writes a new information file
    // each time it is asked.
    Ref<ContinuedDisc> before = Ref<ContinuedDisc>::adopt(new ContinuedDisc);
    for (std::uint32_t flags : {0x800u, 0x400u}) {
        SCOPED_TRACE(testing::Message() << std::hex << flags);
        const Bytes image = builtImage(flags, before.get());
        // An empty image means that the build or its stream failed, so the test stops here instead
        // of blaming the detection.
        ASSERT_FALSE(image.empty());
        Ref<CFilesystemDiscInfo> info = analyze(image);
        EXPECT_GT(info->GetDiscInfoLocation(), 0u);
        Ref<IReadStream> file = Ref<IReadStream>::adopt(info->GetDiscInfoFile());
        ASSERT_TRUE(file);
        std::vector<DiscInfoSession> sessions;
        ASSERT_TRUE(ReadDiscInfoFile(sessions, file.get()));
        // One session from the earlier file and one for the volume just built.
        ASSERT_EQ(sessions.size(), 2u);
        EXPECT_EQ(sessions[0].udfSequenceLocation, 0x20);
        EXPECT_EQ(sessions[0].infoFilePosition, 0x77);
    }
}

// A UDF-only volume of this library names its disc-information file in the primary volume
// descriptor's implementation use, under the logical volume's implementation identifier.
TEST(DiscInfo, UdfOnlyVolumeOfThisLibraryGivesItsDiscInformationFileByTheUdfTag)
{
    const std::string path = fstest::udfFixture("r150.img");
    REQUIRE_FILE(path);
    Bytes image = fstest::readFile(path);
    // The block where the information file is put below. The image must reach beyond byte 3072000,
    // which is 1500 times 2048, by at least the size of that file. In the tag it appears in hex,
    // as VOR-DIF5DC-.
    constexpr std::size_t kDif = 1500;
    char tag[64] = {};
    ASSERT_TRUE(FormatDifLocation(tag, sizeof tag, kDif));
    bool lvd = false, pvd = false;
    // ECMA-167 3/10.2 Anchor Volume Descriptor Pointer at 256: the main sequence's extent.
    const std::uint8_t* anchor = image.data() + 256 * 2048;
    // The extent's length in bytes is at 16 and its first block at 20, both little-endian. The
    // length is divided by 2048 to get the number of blocks to visit.
    const std::size_t first = anchor[20] | anchor[21] << 8 | anchor[22] << 16;
    const std::size_t count = (anchor[16] | anchor[17] << 8 | anchor[18] << 16) / 2048;
    for (std::size_t b = first; b < first + count; ++b) {
        std::uint8_t* d = image.data() + b * 2048;
        const std::uint16_t id = std::uint16_t(d[0] | d[1] << 8);
        if (id == 6) {  // ECMA-167 3/10.6 Logical Volume Descriptor: implementation regid at 272
            // Clears all 23 identifier bytes first, so that nothing of a longer old identifier
            // remains behind the new one. The flags byte at 272 is left as it is.
            std::memset(d + 273, 0, 23);
            std::memcpy(d + 273, "*VORTANIX", 9);
            // The patch changed bytes under the descriptor's CRC. Without a new CRC and checksum
            // the tag would no longer match its contents.
            refreshTag(d);
            lvd = true;
        } else if (id == 1) {  // 3/10.1 Primary Volume Descriptor: implementation use at 420
            // The zeros also end the tag text, since strlen leaves its terminator out of the copy.
            std::memset(d + 420, 0, 64);
            std::memcpy(d + 420, tag, std::strlen(tag));
            refreshTag(d);
            pvd = true;
        }
    }
    // Both descriptors must have been met and patched, or a failure further down would say nothing
    // about the detection.
    ASSERT_TRUE(lvd && pvd);
    Ref<IReadStream> file = Ref<IReadStream>::adopt(WriteDiscInfoFile(fstest::manager(), {{0, 32, 0}}));
    Bytes written(std::size_t(file->GetSize()));
    // Read without a rewind: the file was just written and nothing has been read from it yet.
    ASSERT_TRUE(file->ReadExact(written.data(), std::uint32_t(written.size())));
    std::memcpy(image.data() + kDif * 2048, written.data(), written.size());

    Ref<CFilesystemDiscInfo> info = analyze(image);
    // The location has made the round trip from 1500 to the hex text in the descriptor and back.
    EXPECT_EQ(info->GetDiscInfoLocation(), kDif);
    Ref<IReadStream> back = Ref<IReadStream>::adopt(info->GetDiscInfoFile());
    std::vector<DiscInfoSession> sessions;
    ASSERT_TRUE(back && ReadDiscInfoFile(sessions, back.get()));
    EXPECT_EQ(sessions, (std::vector<DiscInfoSession>{{0, 32, 0}}));
}

TEST(EnumeratorDamaged, DetectionOfDamagedImagesFindsWhatIsLeft)
{
    for (const char* image : {"malformed.iso", "bad-dir.iso", "malformed2.iso"}) {
        SCOPED_TRACE(image);
        Ref<CFilesystemDiscInfo> info = analyze(fstest::readFile(fstest::libcdioImage(image)));
        // Written as i + 1 < count because the count is unsigned: with no regions, count - 1 would
        // wrap to a huge number. An image that yields no region passes this check.
        for (std::uint32_t i = 0; i + 1 < info->GetRegionCount(); ++i)
            EXPECT_EQ(info->GetRegionEnd(i), info->GetRegionStart(i + 1)) << "regions meet without overlap";
        // The result is dropped on purpose of no comparison; the call walks the whole enumerator,
        // which has to work whatever names were found.
        names(info.get());
    }
    const std::string noAnchors = fstest::enumFixture("no-anchors.iso");
    REQUIRE_FILE(noAnchors);
    Ref<CFilesystemDiscInfo> info = analyze(fstest::readFile(noAnchors));
    EXPECT_EQ(names(info.get()), kIsoNames) << "no UDF without anchors";
    EXPECT_EQ(info->GetUdfRevision(), ~0u);
    EXPECT_EQ(info->GetFirstAnchorRegion(), -1);
    // The six blocks from 16 are still a recognition region, as an ISO volume was found. With no
    // anchors there is no region of kind 1 or 2, and kind 4 runs unbroken from 22 for 423 blocks,
    // up to block 445.
    EXPECT_EQ(regions(info.get()), (std::vector<Region>{{0, 16, 0}, {16, 6, 3}, {22, 423, 4}}));
}
