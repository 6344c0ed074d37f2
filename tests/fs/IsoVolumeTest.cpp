/*
 * Checks volumes from two sides: new ones, whose descriptors, size estimate and setters are
 * examined directly, and attached ones, which are read from an image. Images come either from
 * SyntheticVolume, which builds a minimal one in memory, or from files that attachFile loads. Both
 * go through AttachVolume with flags that decide, among other things, whether the Joliet
 * descriptor is used. Tests work with the public IVolume and use impl to reach the class behind
 * it. SyntheticVolume must get its descriptors before attach, which writes the terminator after
 * the last one.
 */
#include <windows.h>

#include "FsTestSupport.h"

#include "orbx/ITrack.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/CNameConverterFactory.h"
#include "fs/ElTorito.h"
#include "orbx/IDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace orbx;

namespace {

constexpr std::size_t kBlock = 2048;

Ref<CISOFilesystem> filesystem(std::uint32_t flags)
{
    return Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), flags));
}

// Returns null for a null volume or one of another class. The query's reference is released before
// returning, so the result is borrowed and valid only while the caller's Ref holds the volume.
CISOVolume* impl(IVolume* volume)
{
    void* p = nullptr;
    if (!volume || !volume->QueryInterface(kCISOVolumeIdentity, &p))
        return nullptr;
    static_cast<CISOVolume*>(p)->Release();
    return static_cast<CISOVolume*>(p);
}

Ref<IVolume> newVolume(std::uint32_t flags)
{
    // The reference to the file-system object ends with this statement, so the volume has to work
    // without the caller keeping that object.
    return Ref<IVolume>::adopt(filesystem(flags)->CreateVolume(nullptr));
}

// An area of a disc as the file-system object sees it: a start, whether it holds data, and
// the data.
class FakeArea final : public ITrack {
public:
    // The areas live on the stack of a test: the count starts at 1 for the test itself, and
    // Release counts down without deleting. data is borrowed and may be null, which stands for an
    // area without a stream.
    FakeArea(std::int64_t start, bool recorded, IReadStream* data) : start_(start), recorded_(recorded), data_(data) {}
    std::int32_t AddRef() override { return ++count_; }
    std::int32_t Release() override { return --count_; }
    bool QueryInterface(std::int32_t, void** out) override { *out = nullptr; return false; }
    bool IsReserved3() override { return false; }
    bool IsReserved4() override { return false; }
    std::int32_t GetReserved5() override { return 0; }
    std::int32_t GetTrackNumber() override { return 1; }
    void GetLengthMSF(std::uint32_t*, std::uint32_t*, std::uint32_t*) override {}
    std::int64_t GetLength() override { return 0; }
    void GetStartMSF(std::uint32_t*, std::uint32_t*, std::uint32_t*) override {}
    std::int64_t GetStart() override { return start_; }
    std::int32_t GetTrackType() override { return 0; }
    bool IsAudio() override { return false; }
    bool IsData() override { return true; }
    bool IsReserved14() override { return false; }
    bool IsRecorded() override { return recorded_; }
    // Adds a reference for the caller, who owns what is returned. Without it, the caller's release
    // would use up the reference held by the test.
    IReadStream* GetReadStream() override
    {
        if (data_)
            data_->AddRef();
        return data_;
    }
    IBlockReadStream* GetBlockReadStream() override { return nullptr; }
    std::int64_t GetBlockSize() override { return 2048; }
    std::int64_t GetReserved19() override { return 0; }
    std::int64_t GetPregap() override { return 0; }
    std::int32_t GetControl() override { return 4; }
    ICDRom* GetDisc() override { return nullptr; }
    ISession* GetSession() override { return nullptr; }
    std::int32_t GetSectorFormat() override { return 8; }
    bool SetPregap(std::int64_t) override { return false; }
    bool CanSetPregap(std::int64_t) override { return false; }
    bool SetReadErrorMode(std::int32_t) override { return true; }
    std::int32_t GetNativeSectorFormat() override { return 8; }
    IString* GetLocator() override { return nullptr; }
    IString* GetLocatorInFormat(std::int32_t) override { return nullptr; }
    bool RebuildStreams() override { return false; }

private:
    std::int32_t count_ = 1;
    std::int64_t start_;
    bool recorded_;
    IReadStream* data_;
};

// Writes only the little-endian half of a field that ISO 9660 stores in both byte orders; 25
// becomes 19 00 00 00 in hex.
void putLE(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// A volume of 25 blocks: the primary at 16, the descriptors a test adds at 17 on, the
// terminator after them, one-record path tables at 23 (L) and 24 (M).
struct SyntheticVolume {
    // The blocks start out as zeros, so a field not set here reads as 0, the root directory record
    // included. The vector is never resized, which keeps the pointers from block and descriptor
    // valid.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(25 * kBlock);
    // The next free descriptor block. The path table starts at 23, so at most five descriptors
    // fit: blocks 17 to 21, with the terminator at 22.
    std::size_t next = 17;

    SyntheticVolume()
    {
        std::uint8_t* p = descriptor(16, 1);
        std::memset(p + 40, ' ', 32);
        // Volume size in blocks, path table size in bytes and the block of the L table. The one
        // record takes 10 bytes: 8 fixed, 1 for the identifier and 1 of padding.
        putLE(p + 80, 25);
        putLE(p + 132, 10);
        putLE(p + 140, 23);
        // The block of the M table is a big-endian number at 148 to 151, so a small value goes in
        // the last byte.
        p[151] = 24;
        // A root record: identifier length 1 and parent number 1. The parent is a 16-bit number at
        // byte 6, so its low byte is at 6 in the L table and at 7 in the M table.
        bytes[23 * kBlock] = 1, bytes[23 * kBlock + 6] = 1;
        bytes[24 * kBlock] = 1, bytes[24 * kBlock + 7] = 1;
    }
    std::uint8_t* block(std::size_t n) { return bytes.data() + n * kBlock; }
    std::uint8_t* descriptor(std::size_t at, std::uint8_t type)
    {
        std::uint8_t* p = block(at);
        p[0] = type;
        std::memcpy(p + 1, "CD001", 5);
        p[6] = 1;
        return p;
    }
    std::uint8_t* primary() { return block(16); }
    // A Joliet descriptor with a UCS-2 identifier.
    std::uint8_t* addJoliet(const char* id)
    {
        std::uint8_t* p = descriptor(next++, 2);
        // The escape sequence that marks a supplementary descriptor as Joliet; type 2 alone does
        // not.
        p[88] = 0x25, p[89] = 0x2F, p[90] = 0x45;
        // UCS-2 is big-endian here: the character goes in the odd byte and the even one stays 0.
        // "J" becomes 00 4A, followed by 15 spaces of 00 20; an id of more than 16 characters is
        // cut.
        for (int c = 0; c < 16; ++c)
            p[41 + 2 * c] = c < int(std::strlen(id)) ? std::uint8_t(id[c]) : ' ';
        return p;
    }
    // Takes the next block like addJoliet, so the order of the calls is the order of the
    // descriptors on the volume.
    void addBootRecord()
    {
        std::uint8_t* p = descriptor(next++, 0);
        std::memcpy(p + 7, kElToritoSystemId, sizeof kElToritoSystemId - 1);
    }
    Ref<IVolume> attach(std::uint32_t flags)
    {
        // next is not moved on, so a second attach writes the terminator to the same block and one
        // image can be attached with different flags.
        descriptor(next, 255);
        stream_ = fstest::memoryStream(bytes);
        return Ref<IVolume>::adopt(filesystem(flags)->AttachVolume(stream_.get(), nullptr));
    }

private:
    Ref<IReadStream> stream_;
};

// The value after "key: " in isoinfo's description.
std::string isoinfoField(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    // Only a line that starts with the key counts. "Volume id: DISC" gives "DISC"; a file that
    // cannot be opened or a key that is not found gives an empty string.
    while (std::getline(in, line))
        if (line.rfind(key + ": ", 0) == 0)
            return line.substr(key.size() + 2);
    return {};
}

std::string labelDir() { return ORBX_FS_LABEL_DIR; }

// Members are destroyed in reverse order, so the volume goes first, then the stream it reads from,
// then the bytes. Keep this order when adding members.
struct AttachedFile {
    std::vector<std::uint8_t> bytes;
    Ref<IReadStream> stream;
    Ref<IVolume> volume;
};

AttachedFile attachFile(const std::string& path, std::uint32_t flags)
{
    AttachedFile f;
    f.bytes = fstest::readFile(path);
    f.stream = fstest::memoryStream(f.bytes);
    f.volume = Ref<IVolume>::adopt(filesystem(flags)->AttachVolume(f.stream.get(), nullptr));
    return f;
}

} // namespace

TEST(IsoVolume, NewVolumeDescriptors)
{
    Ref<IVolume> plain = newVolume(0x01);
    ASSERT_TRUE(plain);
    const std::uint8_t* pvd = impl(plain.get())->GetPrimaryDescriptor();
    EXPECT_EQ(pvd[0], 1);
    EXPECT_EQ(0, std::memcmp(pvd + 1, "CD001", 5));
    EXPECT_EQ(pvd[6], 1);
    // Both byte orders side by side: 1 is 01 00 then 00 01, and 2048 (0x0800) is 00 08 then 08 00.
    const std::uint8_t setSize[] = {1, 0, 0, 1}, blockSize[] = {0, 8, 8, 0};
    EXPECT_EQ(0, std::memcmp(pvd + 120, setSize, 4));
    EXPECT_EQ(0, std::memcmp(pvd + 124, setSize, 4));
    EXPECT_EQ(0, std::memcmp(pvd + 128, blockSize, 4));
    EXPECT_EQ(pvd[188], 1);
    EXPECT_EQ(pvd[881], 1);
    // Each date field has 17 bytes: 16 ASCII digits and a binary zone offset. The offset is no
    // digit, so the loop stops before it.
    for (std::size_t date : {813u, 830u, 864u})
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_TRUE(pvd[date + i] >= '0' && pvd[date + i] <= '9') << date << "+" << i;
    for (std::size_t i = 0; i < 17; ++i)
        EXPECT_EQ(pvd[847 + i], 0) << "expiration date stays zero";
    EXPECT_EQ(pvd[8], 0);
    EXPECT_EQ(pvd[1024], 0);
    // The Joliet descriptor is prepared even though the flags lack 0x08.
    EXPECT_EQ(impl(plain.get())->GetJolietDescriptor()[0], 2);

    const std::uint8_t* term = impl(plain.get())->GetTerminatorDescriptor();
    const std::uint8_t wantTerm[] = {0xFF, 'C', 'D', '0', '0', '1', 1};
    EXPECT_EQ(0, std::memcmp(term, wantTerm, 7));
    const std::uint8_t* boot = impl(plain.get())->GetBootRecordDescriptor();
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot[0], 0);
    EXPECT_EQ(0, std::memcmp(boot + 7, kElToritoSystemId, sizeof kElToritoSystemId - 1));
    EXPECT_EQ(boot[30], 0);

    // The pointer fetched earlier sees the new label, so the getter hands out the volume's own
    // buffer and not a copy.
    impl(plain.get())->SetEmptyMediaLabel();
    EXPECT_EQ(0, std::memcmp(term + 8, "EMPTY MEDIA", 11));

    Ref<IVolume> xa = newVolume(0x21);
    for (const std::uint8_t* d : {impl(xa.get())->GetPrimaryDescriptor(), impl(xa.get())->GetJolietDescriptor()}) {
        EXPECT_EQ(0, std::memcmp(d + 8, "CD-RTOS CD-BRIDGE", 17));
        // The text is followed by a zero and not by the spaces that usually fill this field.
        EXPECT_EQ(d[25], 0);
        EXPECT_EQ(0, std::memcmp(d + 1024, "CD-XA001\0", 9));
    }
}

// 0, 27 and 34 are answered by every volume here, and with the same pointer. 35 needs flag 0x80
// and 117 needs 0x20, which is why 0xA1 has both.
TEST(IsoVolume, QueryInterfaceGivesTheTablesItsFlagsSelect)
{
    Ref<IVolume> plain = newVolume(0x01);
    void* a = nullptr;
    void* b = nullptr;
    void* z = nullptr;
    ASSERT_TRUE(plain->QueryInterface(27, &a));
    ASSERT_TRUE(plain->QueryInterface(34, &b));
    ASSERT_TRUE(plain->QueryInterface(0, &z));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, z);
    EXPECT_EQ(a, plain.get());
    // Gives back the references of the three queries above. All three pointers equal plain, so
    // they can be released through it.
    for (int i = 0; i < 3; ++i)
        plain->Release();
    void* p = reinterpret_cast<void*>(1);
    EXPECT_FALSE(plain->QueryInterface(35, &p));
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(plain->QueryInterface(117, &p));
    EXPECT_FALSE(plain->QueryInterface(28, &p));

    Ref<IVolume> both = newVolume(0xA1);
    void* udf = nullptr;
    void* xa = nullptr;
    ASSERT_TRUE(both->QueryInterface(35, &udf));
    ASSERT_TRUE(both->QueryInterface(117, &xa));
    EXPECT_EQ(xa, both.get());
    // Every IVolume slot behaves alike through the UDF table.
    IUDFVolume* u = static_cast<IUDFVolume*>(udf);
    EXPECT_EQ(u->EstimateSize(0, 0), both->EstimateSize(0, 0));
    EXPECT_EQ(u->GetUDFLabelEncoding(), 16u);
    u->SetUDFLabelEncoding(8);
    EXPECT_EQ(u->GetUDFLabelEncoding(), 8u);
    EXPECT_EQ(u->IsLocked(), false);
    u->Release();
    static_cast<IXAVolume*>(xa)->Release();
}

// Flags and the numbers of extra entries and directories go in, bytes come out. In whole sectors
// the first two cases are 52 and 56, so two entries and a directory cost four sectors here.
TEST(IsoVolume, EstimateSizeFollowsFlagsAndExtraEntries)
{
    struct Case {
        std::uint32_t flags;
        std::int32_t entries, directories;
        std::int64_t bytes;
    } cases[] = {
        {0x01, 0, 0, 106'496},    // 32768 + (1 + 32 + 3) sectors
        {0x01, 2, 1, 114'688},    // S = 2 x 46 + 132, T = 1 x 46, N = 39
        {0x81, 0, 0, 1'296'384},  // N = 33 + 3 + 4 + 32 + 257, then the UDF floor and tail
        {0x801, 0, 0, 1'298'432}, // 2.50 adds 2 x 32 + 4 bytes before the floor
    };
    for (const Case& c : cases)
        EXPECT_EQ(newVolume(c.flags)->EstimateSize(c.entries, c.directories), c.bytes) << std::hex << c.flags;

    Ref<IVolume> v = newVolume(0x01);
    // Set directly, because the estimate adds this counter as it stands and no file has to be
    // created for it.
    impl(v.get())->fileBytes = 4096;
    EXPECT_EQ(v->EstimateSize(0, 0), 106'496 + 4096);
}

TEST(IsoVolume, SettersRefuseWhileLocked)
{
    Ref<IVolume> v = newVolume(0x01);
    CISOVolume* vol = impl(v.get());
    EXPECT_EQ(fstest::take(v->GetLabel()), "");
    EXPECT_FALSE(vol->IsBuilt());
    EXPECT_TRUE(v->SetLabel(fstest::str("MINE").get()));
    EXPECT_EQ(fstest::take(v->GetLabel()), "MINE");
    vol->SetBaseSector(300);
    EXPECT_EQ(vol->GetBaseSector(), 300u);
    FakeArea blank(1234, false, nullptr), recorded(99, true, nullptr);
    // An area that already holds data cannot be the base of a new volume. The blank one can, and
    // its start of 1234 replaces the 300 set before.
    EXPECT_FALSE(v->SetBaseFromArea(&recorded));
    EXPECT_TRUE(v->SetBaseFromArea(&blank));
    EXPECT_EQ(vol->GetBaseSector(), 1234u);
    EXPECT_TRUE(v->IsBaseOfArea(&blank));
    EXPECT_FALSE(v->IsBaseOfArea(&recorded));
    // There is no content before a build, and Unbuild on a volume that was never built still
    // succeeds.
    EXPECT_EQ(v->GetContentStream(), nullptr);
    EXPECT_TRUE(v->Unbuild());

    SyntheticVolume image;
    Ref<IVolume> attached = image.attach(0x01);
    ASSERT_TRUE(attached);
    EXPECT_TRUE(attached->IsLocked());
    EXPECT_FALSE(attached->SetLabel(fstest::str("X").get()));
    // SetBaseSector returns nothing, so the refusal shows only in the value, which stays 0.
    impl(attached.get())->SetBaseSector(7);
    EXPECT_EQ(impl(attached.get())->GetBaseSector(), 0u);
    EXPECT_TRUE(attached->Unbuild());
    EXPECT_TRUE(attached->IsLocked()) << "an attached volume stays locked";
    // Starts as a non-null value to show that the call writes null: it succeeds, but an attached
    // volume has no build result to hand over.
    void* result = reinterpret_cast<void*>(1);
    EXPECT_TRUE(impl(attached.get())->TakeBuildResult(&result));
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(attached->IsLocked());
}

// Some cases set several bits to show which one decides: 0x10 with 0x08 gives the restricted
// Joliet names, and 0x02 with 0x04 gives Level2 although 0x04 alone gives Romeo. 0x80 has none of
// these bits and falls back to Level1.
TEST(IsoVolume, NameConverterFactoryFollowsTheFlags)
{
    struct Case {
        std::uint32_t flags;
        NameConverterKind kind;
    } cases[] = {
        {0x19, NameConverterKind::JolietRestricted}, {0x09, NameConverterKind::Joliet},
        {0x03, NameConverterKind::Level1},           {0x06, NameConverterKind::Level2},
        {0x04, NameConverterKind::Romeo},            {0x80, NameConverterKind::Level1},
    };
    for (const Case& c : cases) {
        Ref<INameConverterFactory> f = Ref<INameConverterFactory>::adopt(newVolume(c.flags)->CreateNameConverterFactory());
        ASSERT_TRUE(f) << c.flags;
        EXPECT_EQ(static_cast<CNameConverterFactory*>(f.get())->kind(), c.kind) << std::hex << c.flags;
    }
}

TEST(IsoVolume, TrackVolumesNeedTheRightKindOfArea)
{
    Ref<CISOFilesystem> fs = filesystem(0x01);
    SyntheticVolume image;
    // The terminator is written by hand, since attach is not used here: the area supplies the
    // stream.
    image.descriptor(image.next, 255);
    Ref<IReadStream> data = fstest::memoryStream(image.bytes);
    // Path tables are addressed on the disc: an area at 100 finds them at 123 and 124.
    putLE(image.primary() + 140, 123);
    image.primary()[151] = 124;
    // The three kinds of area: recorded with data, blank, and recorded without a stream. Attaching
    // takes only the first, creating takes the blank one and refuses the recorded one.
    FakeArea recorded(100, true, data.get()), blank(500, false, nullptr), empty(100, true, nullptr);

    Ref<IVolume> attached = Ref<IVolume>::adopt(fs->AttachTrackVolume(&recorded, nullptr));
    ASSERT_TRUE(attached);
    EXPECT_EQ(impl(attached.get())->GetBaseSector(), 100u);
    EXPECT_TRUE(impl(attached.get())->IsAttached());
    EXPECT_EQ(fs->AttachTrackVolume(&blank, nullptr), nullptr);
    EXPECT_EQ(fs->AttachTrackVolume(&empty, nullptr), nullptr);

    Ref<IVolume> created = Ref<IVolume>::adopt(fs->CreateTrackVolume(&blank, nullptr));
    ASSERT_TRUE(created);
    EXPECT_EQ(impl(created.get())->GetBaseSector(), 500u);
    EXPECT_FALSE(created->IsLocked());
    EXPECT_FALSE(impl(created.get())->IsAttached());
    EXPECT_EQ(fs->CreateTrackVolume(&recorded, nullptr), nullptr);

    Ref<IVolume> plain = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
    ASSERT_TRUE(plain);
    EXPECT_EQ(impl(plain.get())->GetBaseSector(), 0u);
    EXPECT_EQ(Ref<IFilesystem>::adopt(impl(plain.get())->GetFilesystem()).get(), static_cast<IFilesystem*>(fs.get()));
}

TEST(IsoVolume, AttachedSyntheticVolumes)
{
    {
        SyntheticVolume image;
        // The volume size comes from the descriptor and not from the 25 blocks of the stream.
        // 3,000,000 x 2048 is more than 32 bits can hold, so the product must be formed in 64
        // bits.
        putLE(image.primary() + 80, 3'000'000);
        Ref<IVolume> v = image.attach(0x01);
        ASSERT_TRUE(v);
        EXPECT_EQ(impl(v.get())->GetVolumeBytes(), 6'144'000'000ll);
        EXPECT_EQ(fstest::take(v->GetLabel()), "") << "32 spaces";
        Ref<IDirectory> root = Ref<IDirectory>::adopt(v->GetRootDirectory());
        ASSERT_TRUE(root);
        EXPECT_FALSE(root->ImportChildren(3)) << "a root record of length 0 names nothing to read";
    }
    {
        SyntheticVolume image;
        std::memcpy(image.primary() + 40, "DISC", 4);
        image.primary()[44] = 0;  // zeros are cut like spaces
        image.addBootRecord();
        image.addJoliet("JOLIET");
        Ref<IVolume> v = image.attach(0x19);
        EXPECT_EQ(fstest::take(v->GetLabel()), "JOLIET");
        EXPECT_NE(impl(v.get())->GetBootRecordDescriptor(), nullptr);
        EXPECT_TRUE(impl(v.get())->HasJoliet());
        // The same image without 0x08 is named by its primary descriptor, although the Joliet one
        // is still there.
        EXPECT_EQ(fstest::take(image.attach(0x01)->GetLabel()), "DISC");
    }
    {
        // The walk stops at the Joliet descriptor: a boot record after it is not seen.
        SyntheticVolume image;
        image.addJoliet("J");
        image.addBootRecord();
        Ref<IVolume> v = image.attach(0x19);
        EXPECT_EQ(impl(v.get())->GetBootRecordDescriptor(), nullptr);
    }
    {
        // With 0x08 but no Joliet descriptor the primary names the volume.
        SyntheticVolume image;
        std::memcpy(image.primary() + 40, "PRIMARY", 7);
        Ref<IVolume> v = image.attach(0x19);
        EXPECT_EQ(fstest::take(v->GetLabel()), "PRIMARY");
        EXPECT_FALSE(impl(v.get())->HasJoliet());
    }
}

TEST(IsoVolume, AttachedGenisoimageLabels)
{
    if (labelDir().empty())
        GTEST_SKIP() << "no genisoimage";
    AttachedFile disc = attachFile(labelDir() + "/disc.iso", 0x01);
    ASSERT_TRUE(disc.volume);
    EXPECT_EQ(fstest::take(disc.volume->GetLabel()), "DISC");
    const std::string blocks = isoinfoField(labelDir() + "/disc.txt", "Volume size is");
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(impl(disc.volume.get())->GetVolumeBytes(), std::stoll(blocks) * 2048);
    // For an attached volume the estimate is simply the size of the image, without the sums used
    // for new volumes.
    EXPECT_EQ(disc.volume->EstimateSize(0, 0), std::int64_t(disc.bytes.size())) << "the content stream's size";

    // The identifier field has 32 bytes. In Joliet that is 16 characters, so the label ends at P;
    // in the primary descriptor all 21 fit.
    AttachedFile joliet = attachFile(labelDir() + "/long.iso", 0x19);
    EXPECT_EQ(fstest::take(joliet.volume->GetLabel()), "ABCDEFGHIJKLMNOP");
    AttachedFile primary = attachFile(labelDir() + "/long.iso", 0x01);
    EXPECT_EQ(fstest::take(primary.volume->GetLabel()), "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(fstest::take(primary.volume->GetLabel()), isoinfoField(labelDir() + "/long.txt", "Volume id"));
}

TEST(IsoVolume, AttachedJolietImageNamesDatesAndPaths)
{
    const std::string path = std::string(ORBX_TESTDATA_DIR) + "/libcdio/joliet.iso";
    AttachedFile iso = attachFile(path, 0x19);
    ASSERT_TRUE(iso.volume);
    CISOVolume* v = impl(iso.volume.get());
    const std::string label = fstest::take(iso.volume->GetLabel());
    if (!labelDir().empty()) {
        EXPECT_EQ(label, isoinfoField(labelDir() + "/joliet.txt", "Volume id"));
    }
    EXPECT_EQ(label, "K3b data project");
    EXPECT_EQ(fstest::take(attachFile(path, 0x01).volume->GetLabel()), label);

    // 7zz lists "Created = 2004-10-22 22:44:59" in UTC; the descriptor says 18:44:59 at -4 h.
    const ZonedTime created = v->GetCreationTime();
    EXPECT_EQ(created.offset, -4 * 3'600'000'000'000ll);
    SYSTEMTIME st{};
    FILETIME ft{};
    // utc counts nanoseconds and FILETIME counts steps of 100 ns. Dividing is enough, so both
    // count from the same start, 1601. The zone offset is not added, because utc already is the
    // UTC time.
    const std::uint64_t ticks = std::uint64_t(created.utc) / 100;
    ft.dwLowDateTime = DWORD(ticks), ft.dwHighDateTime = DWORD(ticks >> 32);
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, 2004);
    EXPECT_EQ(st.wMonth, 10);
    EXPECT_EQ(st.wDay, 22);
    EXPECT_EQ(st.wHour, 22);
    EXPECT_EQ(st.wMinute, 44);
    EXPECT_EQ(st.wSecond, 59);

    // Extents as isoinfo -l and -J -l list the directories.
    std::uint32_t extent = 0;
    // Names are compared without case, and an empty path means the root directory.
    EXPECT_TRUE(v->LookupPath("LIBCDIO/TEST", &extent));
    EXPECT_EQ(extent, 30u);
    EXPECT_TRUE(v->LookupPath("libcdio", &extent));
    EXPECT_EQ(extent, 29u);
    EXPECT_TRUE(v->LookupPath("", &extent));
    EXPECT_EQ(extent, 28u);
    // The whole name has to match: a shorter one is not found, nor is a name below a directory
    // that has no such child.
    EXPECT_FALSE(v->LookupPath("LIBCDIO/TES", &extent));
    EXPECT_FALSE(v->LookupPath("LIBCDIO/TEST/X", &extent));
    EXPECT_FALSE(v->LookupPath("NOPE", &extent));
    // Joliet has directories of its own, so the same path leads to extent 33 here and to 30 in the
    // primary tree.
    EXPECT_TRUE(v->LookupJolietPath(L"libcdio/test", &extent));
    EXPECT_EQ(extent, 33u);
    EXPECT_TRUE(v->LookupJolietPath(L"LIBCDIO/TEST", &extent)) << "ASCII letters compare without case";
    EXPECT_EQ(extent, 33u);
    EXPECT_FALSE(v->LookupJolietPath(L"libcdio/tes", &extent));
    // The Joliet table is read at the call, wherever the content stream stands.
    EXPECT_TRUE(v->LookupJolietPath(L"libcdio", &extent));
    EXPECT_TRUE(v->LookupJolietPath(L"libcdio/test", &extent));
    EXPECT_EQ(extent, 33u);
}
