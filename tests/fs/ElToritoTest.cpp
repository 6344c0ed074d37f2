// El Torito: the options text, the catalog written and read, the boot-info table's check and
// patch, and the placing of a volume's boot image.
#include "FsTestStreams.h"
#include "FsTestSupport.h"

#include "core/CInterface_Impl.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "fs/CBootImageCheck.h"
#include "fs/CElToritoBootImage.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/CSectorSpaceAllocator.h"
#include "fs/ElToritoCatalog.h"
#include "orbx/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace orbx;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The top byte is widened before its shift, since 0xDE << 24 does not fit a signed int. The bytes
// EF BE AD DE give 0xDEADBEEF.
std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
void putLE32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Tests pass temporaries such as Bytes(64, 0xAB) and read the stream later, so the stream has to
// hold its own bytes.
Ref<IReadStream> over(const Bytes& b) { return Ref<IReadStream>::adopt(new fstest::BytesReadStream(b)); }

// Reads from the start whatever the current position is, and leaves the stream at its end. A
// failed read is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the caller then gets the buffer anyway.
Bytes readAll(IReadStream* s)
{
    Bytes out(std::size_t(s->GetSize()));
    s->Rewind();
    EXPECT_TRUE(out.empty() || s->ReadExact(out.data(), std::uint32_t(out.size())));
    return out;
}

// Records each message with its MKISOFS parameter (-1 without).
class RecordingStatus final : public CInterface_Impl<IStatusDevice, iid::StatusDevice> {
public:
    // The defaulted comparison lets a test match a whole vector of messages at once, and so the
    // count and order as well as the contents.
    struct Sent {
        std::int32_t id;
        std::int32_t mkisofs;
        bool operator==(const Sent&) const = default;
    };
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    // Nothing is filtered, so a sender that asks first still delivers its message to the record.
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t id, IProperties* p) override
    {
        std::int32_t v = 0;
        const bool has = p && p->GetIntA("MKISOFS", &v);
        std::int32_t w = 0;
        // The parameter has to be there under both spellings or under neither. Only presence is
        // compared; the recorded value comes from the plain name.
        EXPECT_EQ(has, p && p->GetIntA("%_MKISOFS%", &w));
        sent.push_back({id, has ? std::int32_t(v) : -1});
    }
    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    std::vector<Sent> sent;
};

// An image of size bytes with a filled boot-info table (length, checksum).
Bytes imageWithTable(std::size_t size, std::uint32_t storedLength)
{
    // The vector starts zeroed, so bytes 0 to 63 stay zero apart from the two fields written
    // below. That keeps the reserved part, 24 to 63, valid.
    Bytes b(size);
    for (std::size_t i = 64; i < size; ++i)
        b[i] = std::uint8_t(i * 13 + 5);
    std::uint32_t sum = 0;
    // The checksum adds little-endian 32-bit words from offset 64 and wraps at 32 bits. A short
    // last word is padded with zeros: 5001 bytes leave 4937 after the header, which is 1234 words
    // and one byte, 0xED, added as 0x000000ED.
    for (std::size_t at = 64; at < size; at += 4) {
        std::uint8_t w[4] = {};
        for (std::size_t k = 0; k < 4 && at + k < size; ++k)
            w[k] = b[at + k];
        sum += le32(w);
    }
    // The stored length may differ from the real one on purpose. The sum still covers all size
    // bytes, so a false length gives a table that contradicts itself.
    putLE32(&b[16], storedLength);
    putLE32(&b[20], sum);
    return b;
}

// Both fields are overwritten after the table is built, so the image differs from a valid one only
// in its length and checksum.
Bytes placeholderImage(std::size_t size)
{
    Bytes b = imageWithTable(size, 0);
    putLE32(&b[16], 0xDEADBEEF);
    putLE32(&b[20], 0xDEADBEEF);
    return b;
}

std::string text(std::int32_t id) { return fstest::take(fstest::manager()->GetMessageText(id)); }

std::string etDir() { return ORBX_FS_ELTORITO_DIR; }

// The disc's catalog sector, from its boot record among the descriptors.
std::uint64_t catalogSectorOf(const Bytes& iso)
{
    // Volume descriptors start at sector 16, byte 32768, one per 2048-byte sector. Type 0 is a
    // boot record, whose bytes 71 to 74 hold the catalog's sector; type 255 ends the set. The
    // bound admits only whole sectors, and the result is 0 when no boot record turns up.
    for (std::size_t block = 16; (block + 1) * 2048 <= iso.size(); ++block) {
        const std::uint8_t* d = iso.data() + block * 2048;
        if (d[0] == 0 && std::memcmp(d + 1, "CD001", 5) == 0)
            return le32(d + 71);
        if (d[0] == 255)
            break;
    }
    return 0;
}

struct Found {
    bool ok = false;
    Ref<IElToritoBootImage> image;
    std::uint64_t rba = 0, size = 0;
    std::vector<RecordingStatus::Sent> sent;
};

// Runs the reader with a fresh status device and gathers its results, so that tests can compare
// them after the streams are gone. The last error is left for the caller to look at, and must be
// read before the next call clears it.
Found readCatalog(const Bytes& iso, std::uint32_t blockSize = 2048)
{
    Found f;
    Ref<RecordingStatus> status = Ref<RecordingStatus>::adopt(new RecordingStatus);
    Ref<IReadStream> bytes = over(iso);
    Ref<IBlockReadStream> disc =
        Ref<IBlockReadStream>::adopt(fstest::manager()->CreateNormal2BlockStream(bytes.get(), blockSize, nullptr));
    IElToritoBootImage* image = nullptr;
    // Cleared first, so that a value seen afterwards comes from this read and not from an earlier
    // test.
    ORBX_SetLastError(0, nullptr);
    f.ok = ReadElToritoCatalog(fstest::manager(), status.get(), disc.get(), catalogSectorOf(iso), &image, &f.rba,
                               &f.size);
    // The reader hands out a raw pointer; adopting it makes Found release that reference. It stays
    // null if the reader set nothing.
    f.image = Ref<IElToritoBootImage>::adopt(image);
    f.sent = status->sent;
    return f;
}

} // namespace

// Parsing and formatting are checked against each other. The formatted text ends in ';' even where
// the parsed text did not, so a round trip need not give back the same string.
TEST(ElTorito, OptionsText)
{
    Ref<CElToritoBootImage> efi =
        Ref<CElToritoBootImage>::adopt(ParseElToritoBootOptions(fstest::str("bootimage.raw:efi;harddisk;1;0").get()));
    ASSERT_TRUE(efi);
    EXPECT_EQ(efi->GetPlatform(), 0xEFu);
    EXPECT_EQ(efi->GetEmulation(), 4u);
    EXPECT_EQ(efi->GetSectorCount(), 1u);
    EXPECT_EQ(efi->GetLoadSegment(), 0u);
    EXPECT_EQ(efi->GetIdString(), nullptr);
    EXPECT_EQ(fstest::take(FormatElToritoBootOptions(fstest::manager(), efi.get())), "bootimage.raw:efi;harddisk;1;0;");
    // Byte 1 of the catalog is the platform in the validation entry, so this shows that the parsed
    // value reaches the disc.
    const Bytes catalog = readAll(Ref<IReadStream>::adopt(CreateElToritoCatalog(fstest::manager(), efi.get(), 30)).get());
    EXPECT_EQ(catalog[1], 0xEF);

    Ref<CElToritoBootImage> x86 = Ref<CElToritoBootImage>::adopt(
        ParseElToritoBootOptions(fstest::str("bootimage.raw:x86;;noemulation;4;1984;;extra").get()));
    ASSERT_TRUE(x86) << "runs of ';' count as one, fields after the fourth are ignored";
    EXPECT_EQ(fstest::take(FormatElToritoBootOptions(fstest::manager(), x86.get())),
              "bootimage.raw:x86;noemulation;4;1984;");
    // Each string breaks one rule: a missing fourth field, a platform in the wrong case, a wrong
    // prefix, an emulation in the wrong case, a count that is no number, and no text at all.
    for (const char* bad : {"bootimage.raw:x86;noemulation;4", "bootimage.raw:X86;noemulation;4;0",
                            "bootimage:x86;noemulation;4;0", "bootimage.raw:x86;NoEmulation;4;0",
                            "bootimage.raw:x86;noemulation;four;0", ""})
        EXPECT_EQ(ParseElToritoBootOptions(fstest::str(bad).get()), nullptr) << bad;
    EXPECT_EQ(ParseElToritoBootOptions(nullptr), nullptr);

    // Emulation 9 has no name, so formatting gives null rather than a text that could not be
    // parsed again.
    Ref<CElToritoBootImage> odd = Ref<CElToritoBootImage>::adopt(new CElToritoBootImage(nullptr, 9, 0, 0, 1));
    EXPECT_EQ(FormatElToritoBootOptions(fstest::manager(), odd.get()), nullptr);
    // Platforms and emulations are numbered separately: 2 is "mac" in one and "144disk" in the
    // other.
    EXPECT_STREQ(ElToritoPlatformName(2), "mac");
    EXPECT_STREQ(ElToritoEmulationName(2), "144disk");
    EXPECT_EQ(ElToritoPlatformName(3), nullptr);
}

TEST(ElTorito, CatalogOfOneDefaultEntry)
{
    // The last two arguments are the load segment and the sector count, found again at bytes 34
    // and 38 of the catalog.
    Ref<CElToritoBootImage> image = Ref<CElToritoBootImage>::adopt(new CElToritoBootImage(nullptr, 0, 0, 0x7C0, 4));
    const Bytes c = readAll(Ref<IReadStream>::adopt(CreateElToritoCatalog(fstest::manager(), image.get(), 1234)).get());
    ASSERT_EQ(c.size(), 2048u);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c[4]), 8), "Vortanix");
    EXPECT_EQ(c[12], 0);
    EXPECT_EQ(c[30], 0x55);
    EXPECT_EQ(c[31], 0xAA);
    // The default entry follows the 32-byte validation entry, and 0x88 marks it bootable.
    EXPECT_EQ(c[32], 0x88);
    EXPECT_EQ(c[34] | c[35] << 8, 0x7C0);
    EXPECT_EQ(c[38] | c[39] << 8, 4);
    EXPECT_EQ(le32(&c[40]), 1234u);
    // The sixteen little-endian words of the validation entry must add up to zero modulo 65536.
    // The cast back to 16 bits drops the carry at each step.
    std::uint16_t sum = 0;
    for (int i = 0; i < 32; i += 2)
        sum = std::uint16_t(sum + (c[i] | c[i + 1] << 8));
    EXPECT_EQ(sum, 0);
    // The default entry's last used field is the sector number at 40 to 43. Everything after it
    // must be zero, so no further entries follow.
    EXPECT_EQ(Bytes(c.begin() + 44, c.end()), Bytes(2048 - 44, 0));
    EXPECT_EQ(c[36], 0) << "no system type by default";
    const Bytes typed =
        readAll(Ref<IReadStream>::adopt(CreateElToritoCatalog(fstest::manager(), image.get(), 1234, 0x0C)).get());
    EXPECT_EQ(typed[36], 0x0C);

    // The ID field holds 24 bytes. This name has 30 characters and is cut after "TWENT", with no
    // room left for a terminator.
    Ref<CElToritoBootImage> named = Ref<CElToritoBootImage>::adopt(
        new CElToritoBootImage(fstest::str("A NAME LONGER THAN TWENTY-FOUR").get(), 0, 1, 0, 1));
    const Bytes n = readAll(Ref<IReadStream>::adopt(CreateElToritoCatalog(fstest::manager(), named.get(), 1)).get());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&n[4]), 24), "A NAME LONGER THAN TWENT");
}

TEST(ElTorito, SystemTypeOfAHardDiskImageFromItsPartitionTable)
{
    // Builds a boot sector with one partition type set. The table starts at 446 with 16 bytes an
    // entry and the type at byte 4 of each, so entry 3 puts its type at 498.
    auto mbr = [](std::size_t entry, std::uint8_t type, bool signature) {
        Bytes b(2048, 0);
        b[446 + 16 * entry + 4] = type;
        if (signature)
            b[510] = 0x55, b[511] = 0xAA;
        return b;
    };
    // A type is expected only for emulation 4 with a signed, complete boot sector. In the
    // last-entry case the three before it are empty, so the search has to go past them. Everything
    // else gives 0, the short image included.
    struct Case {
        const char* what;
        std::uint32_t emulation;
        Bytes image;
        std::uint8_t type;
    } cases[] = {
        {"first entry", 4, mbr(0, 0x0C, true), 0x0C},
        {"last entry", 4, mbr(3, 0x83, true), 0x83},
        {"no boot signature", 4, mbr(0, 0x0C, false), 0},
        {"no partition", 4, mbr(0, 0, true), 0},
        {"shorter than a sector", 4, Bytes(300, 0), 0},
        {"floppy emulation", 2, mbr(0, 0x0C, true), 0},
        {"no emulation", 0, mbr(0, 0x0C, true), 0},
    };
    for (const Case& c : cases) {
        Ref<CElToritoBootImage> image = Ref<CElToritoBootImage>::adopt(new CElToritoBootImage(nullptr, c.emulation, 0, 0, 1));
        Ref<IReadStream> s = over(c.image);
        EXPECT_EQ(ElToritoSystemType(image.get(), s.get()), c.type) << c.what;
        // Checked for the refused images too, because the same stream is read again when the image
        // is placed.
        EXPECT_EQ(s->GetPosition(), 0u) << c.what << ": the image is left at its start";
    }
}

TEST(ElTorito, BootInfoTableCheck)
{
    EXPECT_EQ(text(-113), "The size of the bootimage is too small.");
    EXPECT_EQ(text(-114), "Boot-image is meant to be patched by with the MkISOFs method.");
    EXPECT_EQ(text(-115), "Known bootimage size required using a mkisofs bootimage.");
    EXPECT_EQ(text(-111), "The header of the bootimage is corrupt.");
    EXPECT_EQ(text(-112), "The blocksize of a stream wasn't expected.");

    // A table is demanded only with flag 2; all-zero images pass with 0 or 1. Adding 1 turns the
    // answer for a placeholder from -115 into -114. The wrong-checksum image claims 4000 bytes,
    // which is in range, but its sum was taken over 5000, so only the sum can give it away.
    struct Case {
        const char* what;
        Bytes image;
        std::uint32_t flags;
        std::int32_t error;  // 0: passes
    } cases[] = {
        {"63 bytes", Bytes(63), 0, -113},
        {"63 bytes", Bytes(63), 1, -113},
        {"63 bytes", Bytes(63), 2, -113},
        {"63 bytes", Bytes(63), 3, -113},
        {"64 bytes", Bytes(64), 0, 0},
        {"64 bytes", Bytes(64), 1, 0},
        {"placeholder", placeholderImage(5000), 2, -115},
        {"placeholder", placeholderImage(5000), 3, -114},
        {"valid table", imageWithTable(5001, 5001), 2, 0},
        {"valid table, its size", imageWithTable(5001, 5001), 3, 0},
        {"length past the image", imageWithTable(5000, 6000), 2, -114},
        {"length below the table", imageWithTable(5000, 10), 2, -114},
        {"wrong checksum", imageWithTable(5000, 4000), 2, -114},
    };
    // Byte 30 lies in the reserved part, before the summed bytes. Length and checksum therefore
    // still hold, and only the test of the reserved bytes can refuse this image.
    Bytes reserved = imageWithTable(5000, 5000);
    reserved[30] = 1;
    for (const Case& c : cases) {
        Ref<IReadStream> s = over(c.image);
        CBootImageCheck check(fstest::manager(), nullptr);
        // A check that passes is expected to leave 0, so the code from the previous case must not
        // linger.
        ORBX_SetLastError(0, nullptr);
        EXPECT_EQ(check.CheckBootInfoTable(s.get(), c.flags), c.error == 0) << c.what << " flags " << c.flags;
        EXPECT_EQ(ORBX_GetLastError(), c.error) << c.what << " flags " << c.flags;
    }
    CBootImageCheck check(fstest::manager(), nullptr);
    EXPECT_FALSE(check.CheckBootInfoTable(over(reserved).get(), 2)) << "reserved bytes neither zero nor DEADBEEF";
    // Quiet checks say nothing.
    CBootImageCheck quiet(fstest::manager(), nullptr, true);
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(quiet.CheckBootInfoTable(over(placeholderImage(5000)).get(), 2));
    EXPECT_EQ(ORBX_GetLastError(), 0);
    // Where a table is optional its absence is told, not reported; other failures still are.
    Ref<RecordingStatus> status = Ref<RecordingStatus>::adopt(new RecordingStatus);
    CBootImageCheck optional(fstest::manager(), status.get());
    ORBX_SetLastError(0, nullptr);
    // Flags 6 are 2, which demands a table, and 4, which makes it optional. A bad checksum counts
    // as no table: GetFailure tells -114, while the last error and the status device stay
    // untouched.
    EXPECT_FALSE(optional.CheckBootInfoTable(over(imageWithTable(5000, 4000)).get(), 6));
    EXPECT_EQ(optional.GetFailure(), -114);
    EXPECT_EQ(ORBX_GetLastError(), 0);
    EXPECT_TRUE(status->sent.empty());
    EXPECT_FALSE(optional.CheckBootInfoTable(over(Bytes(63)).get(), 6));
    EXPECT_EQ(optional.GetFailure(), -113);
    EXPECT_EQ(ORBX_GetLastError(), -113);
    EXPECT_EQ(status->sent, (std::vector<RecordingStatus::Sent>{{-113, -1}}));
    // The same object has just failed twice, so this also shows that a passing check resets the
    // failure to 0.
    EXPECT_TRUE(optional.CheckBootInfoTable(over(imageWithTable(5001, 5001)).get(), 6));
    EXPECT_EQ(optional.GetFailure(), 0);

    // 64 bytes patched: length 64, checksum 0, the sector fields filled afterwards.
    CBootImageCheck small(fstest::manager(), nullptr);
    // Filled with 0xAB so that the zeros found at 24 to 63 can only come from the patch.
    Ref<IReadStream> s64 = over(Bytes(64, 0xAB));
    // The check has to come first: PatchBootInfoTable takes no stream and works on the one checked
    // last.
    ASSERT_TRUE(small.CheckBootInfoTable(s64.get(), 1));
    // The sector numbers are known only after the image is placed, so the patch hands out pointers
    // to those two fields. Writes through them show up when the stream is read, so keep the
    // checker and the stream alive until both are filled.
    std::uint32_t *sector = nullptr, *descriptor = nullptr;
    Ref<IReadStream> patched = Ref<IReadStream>::adopt(small.PatchBootInfoTable(&sector, &descriptor));
    ASSERT_TRUE(patched && sector && descriptor);
    *sector = 77, *descriptor = 16;
    const Bytes p = readAll(patched.get());
    ASSERT_EQ(p.size(), 64u);
    EXPECT_EQ(le32(&p[8]), 16u);
    EXPECT_EQ(le32(&p[12]), 77u);
    EXPECT_EQ(le32(&p[16]), 64u);
    // No bytes follow the 64-byte header, so the sum is empty.
    EXPECT_EQ(le32(&p[20]), 0u);
    EXPECT_EQ(Bytes(p.begin() + 24, p.end()), Bytes(40, 0));
}

TEST(ElTorito, AVolumesBootImageIsPlacedPatchedOrAsItIs)
{
    struct Case {
        Bytes image;
        bool patched;
    } cases[] = {{imageWithTable(3000, 3000), true}, {placeholderImage(3000), false}};
    for (const Case& c : cases) {
        Ref<RecordingStatus> status = Ref<RecordingStatus>::adopt(new RecordingStatus);
        Ref<CISOFilesystem> fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), 0x01));
        Ref<IVolume> face = Ref<IVolume>::adopt(fs->CreateVolume(status.get()));
        void* p = nullptr;
        // QueryInterface adds a reference, which is given back at once. From then on v is valid
        // only as long as face holds the volume.
        face->QueryInterface(kCISOVolumeIdentity, &p);
        CISOVolume* v = static_cast<CISOVolume*>(p);
        v->Release();
        // Volume and allocator must get the same base sector: the first gives the descriptor's
        // number, the second the image's.
        v->SetBaseSector(1000);
        v->GetAllocator()->Init(2048, 1000, -1);
        Ref<IReadStream> image = over(c.image);
        ASSERT_TRUE(static_cast<IXAVolume*>(v)->SetBootImageStream(image.get()));
        std::int32_t sector = -1;
        ORBX_SetLastError(0, nullptr);
        ASSERT_TRUE(PlaceElToritoBootImage(v, &sector));
        EXPECT_GE(sector, 1000 + 257);
        // An image without a table is placed as it is: no error is left behind.
        EXPECT_EQ(status->sent, (std::vector<RecordingStatus::Sent>{{79, c.patched ? 1 : 0}}));
        EXPECT_EQ(ORBX_GetLastError(), 0);
        // The image takes a single allocation, so nothing else shares the space at this point.
        ASSERT_EQ(v->GetAllocator()->GetAllocationCount(), 1);
        // What the sector space holds for the image.
        CSectorSpaceAllocator* space = v->GetAllocator();
        // The space must be composed before its stream is asked for.
        ASSERT_TRUE(space->Compose(nullptr, nullptr));
        Ref<IReadStream> all = Ref<IReadStream>::adopt(space->GetComposedStream());
        const Bytes bytes = readAll(all.get());
        // The sector is absolute, but the composed stream begins at the base. Sector 1257 would be
        // byte 257 * 2048 = 526336.
        const std::size_t at = std::size_t(sector - 1000) * 2048;
        ASSERT_GE(bytes.size(), at + 3000);
        const Bytes placed(bytes.begin() + at, bytes.begin() + at + 3000);
        if (c.patched) {
            EXPECT_EQ(le32(&placed[8]), 1016u) << "the base sector + 16";
            EXPECT_EQ(le32(&placed[12]), std::uint32_t(sector));
            // Only the two sector fields change. Length and checksum were right already, and the
            // sum starts at 64, so writing bytes 8 to 15 does not alter it.
            EXPECT_EQ(Bytes(placed.begin() + 16, placed.end()), Bytes(c.image.begin() + 16, c.image.end()));
        } else {
            // Even the 0xDEADBEEF markers must survive, which shows that a refused check leaves
            // the image alone.
            EXPECT_EQ(placed, c.image);
        }
    }
}

TEST(ElTorito, CatalogReaderRefusals)
{
    if (etDir().empty())
        GTEST_SKIP() << "no genisoimage";
    Bytes iso = fstest::readFile(etDir() + "/table.iso");
    ASSERT_FALSE(iso.empty());
    // The untouched disc has to be read first, so that the refusals below can be put down to the
    // one thing changed in each.
    const Found f = readCatalog(iso);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(fstest::take(f.image->GetIdString()), "") << "the zeros that pad the ID string are cut";
    Found other = readCatalog(iso, 2352);
    EXPECT_FALSE(other.ok);
    EXPECT_EQ(ORBX_GetLastError(), -112);
    Bytes broken = iso;
    // Clears the 0x88 that marks the default entry bootable. The validation entry and its checksum
    // cover only the 32 bytes before it and stay correct, so the refusal comes from the entry
    // itself.
    broken[catalogSectorOf(iso) * 2048 + 32] = 0;
    const Found b = readCatalog(broken);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(ORBX_GetLastError(), -111);
    EXPECT_EQ(b.sent, (std::vector<RecordingStatus::Sent>{{-111, -1}}));
}

// The Wine half of a pair: what the catalog reader found in images genisoimage made, one
// "key value" line each, for dumpet -i to judge.
TEST(ElToritoPair, WritesWhatTheCatalogReaderFound)
{
    // Asserted rather than skipped, since the other half of the pair needs the files written here.
    ASSERT_FALSE(etDir().empty());
    for (const char* name : {"table", "plain"}) {
        const Found f = readCatalog(fstest::readFile(etDir() + "/" + name + ".iso"));
        ASSERT_TRUE(f.ok) << name;
        // Must stop the test here, as the lines below index the first message.
        ASSERT_EQ(f.sent.size(), 1u) << name;
        EXPECT_EQ(f.sent[0].id, 80);
        EXPECT_EQ(ORBX_GetLastError(), 0) << "an image without a table is no error";
        // Binary mode keeps each line end a single byte on Windows as well, so the files read the
        // same on both sides.
        std::ofstream out(etDir() + "/" + name + ".found", std::ios::binary);
        out << "platform " << f.image->GetPlatform() << "\n"
            << "emulation " << f.image->GetEmulation() << "\n"
            << "count " << f.image->GetSectorCount() << "\n"
            << "segment " << f.image->GetLoadSegment() << "\n"
            << "rba " << f.rba << "\n"
            << "size " << f.size << "\n"
            << "mkisofs " << f.sent[0].mkisofs << "\n";
    }
}
