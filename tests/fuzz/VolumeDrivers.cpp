// The readers of a disc's file systems above their descriptors: the ISO 9660 and Joliet
// directory cursors, the import of an attached volume's directories, the El Torito boot
// catalog and the options text of a boot image, the UDF partition layout with its sparing
// table, VAT and metadata file, and an existing UDF file entry opened by the writer's file
// node and read as a reader would.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "fs/CElToritoBootImage.h"
#include "fs/ElTorito.h"
#include "fs/CException.h"
#include "fs/CFilesystemCursor.h"
#include "fs/CFilesystemCursorJoliet.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/ElToritoCatalog.h"
#include "orbx/IDirectory.h"
#include "orbx/IElToritoBootImage.h"
#include "orbx/IFile.h"
#include "orbx/INode.h"
#include "fs/CLayoutRegion.h"
#include "fs/udf/CEnumAllocationDescriptors.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/CLayout.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/CFileNode.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/IMetadataFile.h"
#include "fs/udf/UdfVolumeWriter.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <cstring>
#include <string>

namespace fuzz {

namespace {

using orbx::Ref;

Ref<orbx::IReadStream> memory(const Bytes& b)
{
    // The size is narrowed to 32 bits for the stream, so an input must stay below 4 GiB to be seen
    // whole.
    return Ref<orbx::IReadStream>::adopt(manager()->CreateBufferReadStream(b.data(), std::uint32_t(b.size()), nullptr));
}
Ref<orbx::IString> text(const char* s) { return Ref<orbx::IString>::adopt(manager()->CreateString(s, -1)); }
void drop(orbx::IString* s)
{
    // The callers pass a getter's result straight in, so an answer of null is accepted and a
    // returned reference does not leak.
    if (s) s->Release();
}

std::vector<Bytes> isoSeeds()
{
    std::vector<Bytes> seeds;
    for (const char* name : {"libcdio/joliet.iso", "libcdio/copying.iso", "libcdio/multi_extent_8k_joliet.iso",
                             "libcdio/bad-dir.iso", "libcdio/deep-directory.iso"}) {
        // A seed whose data comes back empty is left out, so the list can be shorter than the
        // names above and even empty.
        Bytes b = testData(name);
        if (!b.empty()) seeds.push_back(std::move(b));
    }
    return seeds;
}

// ---- the directory cursors ----------------------------------------------------------

// Every answer of every entry, and the folders below, down to a depth that a walk of a real
// disc reaches; a bounded number of entries keeps one input's time short.
void walk(orbx::IFilesystemCursor* cursor, int depth, int& budget, bool& any)
{
    // The budget is one counter shared by reference with every level of the recursion, so 400
    // bounds the whole tree and not each folder. It is tested before Next(), so a spent budget
    // stops each enclosing level without moving its cursor again.
    while (budget-- > 0 && cursor->Next()) {
        any = true;
        drop(cursor->GetName());
        drop(cursor->GetURI());
        cursor->GetSize();
        orbx::FileTimeValue time{};
        cursor->GetTime(&time, 0);
        void* extents = nullptr;
        // The answer to id 185 is used as IFilesystemObjectExtents and carries its own reference,
        // hence the Release() below. Extents are asked for only after PrepareExtents() succeeds,
        // and at most 64 of them, because a damaged entry may claim a huge count.
        if (cursor->QueryInterface(185, &extents) && extents) {
            auto* e = static_cast<orbx::IFilesystemObjectExtents*>(extents);
            if (e->PrepareExtents())
                for (std::uint64_t i = 0, n = e->GetExtentCount(); i < n && i < 64; ++i) {
                    e->GetExtentOffset(i);
                    e->GetExtentLength(i);
                }
            e->Release();
        }
        // The clone is asked and released while the cursor still stands on the same entry.
        if (orbx::IFilesystemObject* snapshot = cursor->Clone()) {
            drop(snapshot->GetURI());
            snapshot->Release();
        }
        // Children are opened at depths 0, 1 and 2, so at most four levels are listed. Together
        // with the budget this ends the walk of a folder whose extent leads back to its parent.
        if (cursor->IsFolder() && depth < 3) {
            Ref<orbx::IFilesystemCursor> children = Ref<orbx::IFilesystemCursor>::adopt(cursor->OpenChildren());
            if (children) walk(children.get(), depth + 1, budget, any);
        }
    }
}

// Success means that at least one entry was listed in either tree. An image that is refused, holds
// no entries or raises fs::CException gives Clean, and any other exception leaves this function.
Outcome feedIsoCursor(const Bytes& input)
{
    try {
        Ref<orbx::IReadStream> stream = memory(input);
        Ref<orbx::CISOFilesystem> filesystem = Ref<orbx::CISOFilesystem>::adopt(new orbx::CISOFilesystem(manager(), 0x19));
        Ref<orbx::IVolume> face = Ref<orbx::IVolume>::adopt(filesystem->AttachVolumeAt(stream.get(), 0, nullptr));
        Ref<orbx::CISOVolume> volume;
        // The attached volume is asked for its concrete class, because the flags and path lookups
        // used below are called on CISOVolume and not on IVolume.
        if (!face || !face->QueryInterface(orbx::kCISOVolumeIdentity, volume.out())) return Outcome::Clean;
        Ref<orbx::IReadStreamLocatorMap> locators = Ref<orbx::IReadStreamLocatorMap>::adopt(manager()->CreateReadStreamLocatorMap());
        Ref<orbx::IString> prefix = text("embobj:image.iso#flat:slice");
        Ref<orbx::IString> pattern = text("*");
        bool any = false;
        for (bool joliet : {false, true}) {
            std::uint32_t root = 0;
            volume->SetFlags(joliet ? 9 : 1);
            // The flags are set before the lookup, which differs for the two trees. A tree without
            // a root is skipped and does not end the loop, so an image with only one of the two
            // still has that one walked.
            if (joliet ? !volume->LookupJolietPath(L"", &root) : !volume->LookupPath("", &root)) continue;
            Ref<orbx::IString> url = text(joliet ? "embobj:image.iso#fs@0:/joliet" : "embobj:image.iso#fs@0:/iso9660");
            // The cursor is built from raw pointers. Their owners are all declared before the
            // cursor, url inside this loop body included, so they are released after it; keep that
            // order when moving declarations.
            orbx::CFilesystemCursorBase::Where where{filesystem.get(), volume.get(), locators.get(), stream.get(), 2048,
                                                     root, prefix.get(), url.get(), pattern.get(), 0x19};
            // The two branches have different pointer types; casting one to the common interface
            // lets the other convert to it.
            Ref<orbx::IFilesystemCursor> cursor = Ref<orbx::IFilesystemCursor>::adopt(
                joliet ? static_cast<orbx::IFilesystemCursor*>(new orbx::CFilesystemCursorJoliet(where))
                       : new orbx::CFilesystemCursor(where));
            // Each tree gets a fresh budget, so a large primary tree does not use up the entries
            // of the Joliet one.
            int budget = 400;
            walk(cursor.get(), 0, budget, any);
        }
        return any ? Outcome::Success : Outcome::Clean;
    } catch (const fs::CException&) {
        return Outcome::Clean;
    }
}

// ---- the import of an attached volume's directories ---------------------------------

void importTree(orbx::IDirectory* directory, std::uint32_t flags, int depth, int& budget, bool& all)
{
    // The import comes before the enumeration, which lists what it brought in. A failure clears
    // the shared flag and gives up this folder only; the caller goes on with its siblings.
    if (!directory->ImportChildren(flags)) {
        all = false;
        return;
    }
    Ref<orbx::IEnum> children = Ref<orbx::IEnum>::adopt(directory->EnumChildren(3));
    // The budget is tested last, so it is charged only when there is another child. Running out
    // ends the walk without clearing the flag.
    while (children && children->HasMore() && budget-- > 0) {
        Ref<orbx::INode> node = Ref<orbx::INode>::adopt(static_cast<orbx::INode*>(children->Next(orbx::iid::Node)));
        if (!node) break;
        drop(node->GetName());
        node->GetSize();
        Ref<orbx::IDirectory> sub;
        Ref<orbx::IFile> file;
        if (node->QueryInterface(orbx::iid::Directory, sub.out())) {
            // The root is imported at depth 0 and folders below it down to depth 3; deeper ones
            // are asked for name and size only. That limit also ends a loop of folders.
            if (depth < 3) importTree(sub.get(), flags, depth + 1, budget, all);
        } else if (node->QueryInterface(orbx::iid::File, file.out())) {
            // The first block of the file's data, from its old extent.
            Ref<orbx::IReadStream> data = Ref<orbx::IReadStream>::adopt(file->GetSource());
            std::uint8_t block[2048];
            // Only the call matters here: a missing source, a failed Rewind() or a short read does
            // not change the outcome.
            if (data && data->Rewind()) data->Read(block, sizeof block);
        }
    }
}

// Stricter than feedIsoCursor: Success needs every import that was tried, under both sets of
// flags, to succeed. A volume that does not attach or has no root ends the input as Clean at once,
// so the second set is then not tried.
Outcome feedIsoImport(const Bytes& input)
{
    try {
        Ref<orbx::IReadStream> stream = memory(input);
        bool all = true;
        for (std::uint32_t flags : {0x01u, 0x09u}) {
            // A new filesystem for each round, because the flags are given to its constructor;
            // nothing imported in the first round is carried into the second.
            Ref<orbx::CISOFilesystem> filesystem = Ref<orbx::CISOFilesystem>::adopt(new orbx::CISOFilesystem(manager(), flags));
            Ref<orbx::IVolume> volume = Ref<orbx::IVolume>::adopt(filesystem->AttachVolume(stream.get(), nullptr));
            if (!volume) return Outcome::Clean;
            Ref<orbx::IDirectory> root = Ref<orbx::IDirectory>::adopt(volume->GetRootDirectory());
            if (!root) return Outcome::Clean;
            int budget = 400;
            importTree(root.get(), 3, 0, budget, all);
        }
        return all ? Outcome::Success : Outcome::Clean;
    } catch (const fs::CException&) {
        return Outcome::Clean;
    }
}

// ---- the El Torito boot catalog -----------------------------------------------------

void le32(Bytes& b, std::size_t at, std::uint32_t v)
{
    // Writes four bytes, low byte first, without a bounds check: the caller must leave at + 4
    // within the buffer.
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// Descriptors from block 16: a boot record naming the catalog at block 19, the terminator;
// the catalog; a boot image of four blocks from block 20, with or without a boot-info table.
Bytes bootDisc(std::uint8_t platform, std::uint8_t emulation, bool table)
{
    // The buffer starts as zeros and the code relies on it: the boot record's type byte is 0 and
    // is not written, and neither are the unused parts of the catalog.
    Bytes disc(24 * 2048);
    std::uint8_t* record = disc.data() + 16 * 2048;
    std::memcpy(record + 1, "CD001", 5);
    record[6] = 1;
    std::memcpy(record + 7, orbx::kElToritoSystemId, 23);
    // The catalog's block number lies unaligned at byte 71 of the boot record, where feedElTorito
    // reads it back.
    le32(disc, 16 * 2048 + 71, 19);
    std::uint8_t* terminator = disc.data() + 17 * 2048;
    terminator[0] = 255;
    std::memcpy(terminator + 1, "CD001", 5);
    terminator[6] = 1;

    std::uint8_t* c = disc.data() + 19 * 2048;
    c[0] = 1;
    c[1] = platform;
    std::memcpy(c + 4, "ORBX BOOT", 9);
    c[30] = 0x55;
    c[31] = 0xAA;
    // The sixteen little-endian words of the validation entry must add up to 0 modulo 65536. The
    // sum is taken while bytes 28 and 29 are still zero and after all others are set, then its
    // negative goes there. For platform 0 the words add up to 0xE6AA, so 0x1956 is stored as 56
    // 19.
    std::uint16_t sum = 0;
    for (int i = 0; i < 32; i += 2) sum = std::uint16_t(sum + (c[i] | c[i + 1] << 8));
    sum = std::uint16_t(-sum);
    c[28] = std::uint8_t(sum);
    c[29] = std::uint8_t(sum >> 8);
    // The default entry: 0x88 marks it bootable, then the emulation kind. The count at byte 38 is
    // in 512-byte sectors, so 4 stands for one 2048-byte block, and byte 40 holds the image's
    // block.
    c[32] = 0x88;
    c[33] = emulation;
    c[38] = 4;
    le32(disc, 19 * 2048 + 40, 20);

    const std::size_t image = 20 * 2048;
    // The pattern starts at byte 64, which leaves the place of the boot-info table zero when none
    // is asked for and keeps the table out of its own checksum.
    for (std::size_t i = 64; i < 4 * 2048; ++i) disc[image + i] = std::uint8_t(i * 13);
    if (table) {
        std::uint32_t words = 0;
        // The table's checksum adds the image's little-endian words from byte 64 to the end,
        // modulo 2^32. The top byte is widened to unsigned before its shift, since a value of 0x80
        // or more would reach the sign bit of an int.
        for (std::size_t i = 64; i < 4 * 2048; i += 4)
            words += disc[image + i] | disc[image + i + 1] << 8 | disc[image + i + 2] << 16 |
                     std::uint32_t(disc[image + i + 3]) << 24;
        le32(disc, image + 8, 16);
        le32(disc, image + 12, 20);
        le32(disc, image + 16, 4 * 2048);
        le32(disc, image + 20, words);
    }
    return disc;
}

std::vector<Bytes> elToritoSeeds() { return {bootDisc(0, 0, true), bootDisc(0xEF, 0, false), bootDisc(0, 2, false)}; }

Outcome feedElTorito(const Bytes& input)
{
    // The catalog's block as the boot record among the descriptors names it.
    std::uint64_t catalog = 0;
    // Only whole blocks from 16 to 31 are looked at, so byte 74 of each is inside the input. The
    // first boot record wins, and its system identifier is not compared, so a damaged one still
    // leads to the catalog reader.
    for (std::size_t block = 16; (block + 1) * 2048 <= input.size() && block < 32; ++block) {
        const std::uint8_t* d = input.data() + block * 2048;
        if (d[0] == 0 && std::memcmp(d + 1, "CD001", 5) == 0) {
            // Bytes 13 00 00 00 (hex) give block 19. The last byte is widened to 64 bits first, so
            // a set top bit is not spread over the upper half. Without a boot record the number
            // stays 0 and block 0 is read as the catalog.
            catalog = d[71] | d[72] << 8 | d[73] << 16 | std::uint64_t(d[74]) << 24;
            break;
        }
        if (d[0] == 255) break;
    }
    Ref<orbx::IReadStream> bytes = memory(input);
    Ref<orbx::IBlockReadStream> disc =
        Ref<orbx::IBlockReadStream>::adopt(manager()->CreateNormal2BlockStream(bytes.get(), 2048, nullptr));
    if (!disc) return Outcome::Clean;
    orbx::IElToritoBootImage* image = nullptr;
    std::uint64_t loadSector = 0, imageSize = 0;
    const bool read = orbx::ReadElToritoCatalog(manager(), nullptr, disc.get(), catalog, &image, &loadSector, &imageSize);
    // The image is released whatever the reader returned, so one handed out before a failure is
    // not leaked.
    if (image) image->Release();
    return read ? Outcome::Success : Outcome::Clean;
}

// The boot image's options text as a host or a project gives it, formatted back and made
// into a catalog.
std::vector<Bytes> bootOptionsSeeds()
{
    std::vector<Bytes> seeds;
    // The seeds leave out the terminating zero, so mutations work on the text alone;
    // feedBootOptions passes the length with the bytes.
    for (const char* text : {"bootimage.raw:efi;harddisk;1;0", "bootimage.raw:x86;;noemulation;4;1984;;extra",
                             "bootimage.raw:x86;floppy144;1;0;BOOT ID", "bootimage.raw:mac;noemulation;65535;4294967295"})
        seeds.emplace_back(text, text + std::strlen(text));
    return seeds;
}

Outcome feedBootOptions(const Bytes& input)
{
    Ref<orbx::IString> options = Ref<orbx::IString>::adopt(
        manager()->CreateString(reinterpret_cast<const char*>(input.data()), std::int32_t(input.size())));
    // Parsing alone decides the outcome. What the parser accepts is then pushed through the
    // formatter and the catalog builder, whose results are dropped.
    Ref<orbx::CElToritoBootImage> image = Ref<orbx::CElToritoBootImage>::adopt(orbx::ParseElToritoBootOptions(options.get()));
    if (!image) return Outcome::Clean;
    drop(orbx::FormatElToritoBootOptions(manager(), image.get()));
    Ref<orbx::IReadStream> catalog = Ref<orbx::IReadStream>::adopt(orbx::CreateElToritoCatalog(manager(), image.get(), 30));
    std::uint8_t block[2048];
    if (catalog) catalog->Read(block, sizeof block);
    return Outcome::Success;
}

// ---- the UDF partition layout -------------------------------------------------------

constexpr std::uint64_t kUdfBlock = 2048;

// Presents the input as a block device. It keeps a reference, so the bytes must outlive it, and a
// partial block at the end is not counted: 33000 bytes make 16 blocks.
class Medium final : public fs::IBlockSource {
public:
    explicit Medium(const Bytes& bytes) : bytes_(bytes) {}
    std::uint64_t GetFirstBlock() override { return 0; }
    std::uint64_t GetBlockCount() override { return bytes_.size() / kUdfBlock; }
    std::uint64_t GetBlockSize() override { return kUdfBlock; }
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override
    {
        // The second test subtracts so that first + count cannot wrap for huge numbers. With 16
        // blocks, first 14 and count 3 is refused because 3 > 2. The exception is the kind the
        // feeders treat as a clean refusal.
        if (first > GetBlockCount() || count > GetBlockCount() - first) throw fs::CException();
        std::memcpy(buffer, bytes_.data() + first * kUdfBlock, count * kUdfBlock);
    }

private:
    const Bytes& bytes_;
};

// The metadata file of the layout: the allocation descriptors of the (extended) file entry
// in block 0 of the medium, as its ICB tag's flags name their kind.
class MetadataFile final : public fs::udf::IMetadataFile {
public:
    // Borrows a whole 2048-byte block; feedUdfLayout checks the input's size before it builds one.
    explicit MetadataFile(const std::uint8_t* entry) : entry_(entry) {}
    fs::udf::CEnumExtents* GetAllocationDescriptors(fs::udf::CPartitionSourceSet& sources) override
    {
        const bool extended = (entry_[0] | entry_[1] << 8) == 266;
        // The descriptors follow the fixed part and the extended attributes, whose lengths are the
        // last two words of the fixed part: bytes 168 and 172 of a file entry, 208 and 212 of an
        // extended one.
        const std::uint32_t fixed = extended ? 216 : 176;
        const std::uint32_t eaLength = le32(entry_ + fixed - 8);
        const std::uint32_t adLength = le32(entry_ + fixed - 4);
        // This keeps the start of the descriptors inside the block. Their own length goes on as
        // read, together with the block size, so that the enumeration itself meets a damaged one.
        if (eaLength > kUdfBlock - fixed) throw fs::CException();
        return fs::udf::CreateAllocationDescriptorEnum((entry_[34] | entry_[35] << 8) & 7, entry_, fixed + eaLength,
                                                       adLength, kUdfBlock, 0, 0, &sources);
    }
    // The object lives on the feeder's stack, so releasing it must not delete it.
    void Release() override {}

private:
    static std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
    const std::uint8_t* entry_;
};

// Blocks of a medium of 16 blocks: 0 the metadata file's entry, 1-2 the sparing table, 3 an
// allocation extent descriptor, 4-9 data, 10-15 the VAT.
Bytes udfMedium(std::uint16_t entryTag, std::uint16_t adType, bool continued)
{
    Bytes m(16 * kUdfBlock);
    const std::uint32_t fixed = entryTag == 266 ? 216 : 176;
    m[0] = std::uint8_t(entryTag);
    m[1] = std::uint8_t(entryTag >> 8);
    m[34] = std::uint8_t(adType);
    Bytes ads;
    auto ad = [&](std::uint32_t length, std::uint32_t block, std::uint32_t type = 0) {
        // Sizes of the short, long and extended allocation descriptors, the kinds 0, 1 and 2 of
        // the ICB flags.
        const std::size_t size = adType == 0 ? 8 : adType == 1 ? 16 : 20;
        Bytes d(size);
        // The extent's type takes the top two bits of the length: type 3 with 2048 bytes is stored
        // as 0xC0000800.
        le32(d, 0, length | type << 30);
        if (adType == 2) {
            le32(d, 4, length);
            le32(d, 12, block);
        } else {
            le32(d, 4, block);
        }
        return d;
    };
    auto add = [&](const Bytes& d) { ads.insert(ads.end(), d.begin(), d.end()); };
    add(ad(2 * kUdfBlock, 4));
    if (continued) {
        // Type 3 says that more descriptors follow in block 3. Here the file is blocks 4-5, 6-8
        // and 1948 bytes of block 9; without continuation it is blocks 4-5 and 6-9.
        add(ad(kUdfBlock, 3, 3));
        Bytes more;
        for (const Bytes& d : {ad(3 * kUdfBlock, 6), ad(kUdfBlock - 100, 9)}) more.insert(more.end(), d.begin(), d.end());
        // ECMA-167 4/14.5 allocation extent descriptor: tag 258, L_AD, the descriptors.
        std::uint8_t* aed = m.data() + 3 * kUdfBlock;
        aed[0] = 2;
        aed[1] = 1;
        aed[2] = 2;
        aed[10] = 8;
        aed[12] = 3;
        // One byte is enough: two descriptors take at most 40 bytes. This length lies in the eight
        // bytes the CRC covers, so it has to be set before the CRC is taken.
        aed[20] = std::uint8_t(more.size());
        std::memcpy(aed + 24, more.data(), more.size());
        const std::uint32_t crc = fs::udf::CalcDescriptorCrc(aed + 16, 8);
        aed[8] = std::uint8_t(crc);
        aed[9] = std::uint8_t(crc >> 8);
        // The tag's checksum adds its sixteen bytes except byte 4, where it is stored. It covers
        // the CRC too, so it comes last.
        std::uint8_t sum = 0;
        for (int i = 0; i < 16; ++i)
            if (i != 4) sum = std::uint8_t(sum + aed[i]);
        aed[4] = sum;
    } else {
        add(ad(4 * kUdfBlock, 6));
    }
    le32(m, fixed - 4, std::uint32_t(ads.size()));
    std::memcpy(m.data() + fixed, ads.data(), ads.size());

    // UDF 2.2.12 sparing table: two relocated packets.
    std::uint8_t* table = m.data() + kUdfBlock;
    table[48] = 2;
    // Each entry is an original packet's first block and its replacement: 0 goes to 200 and 32 to
    // 232. Both replacements lie past the medium's 16 blocks.
    for (std::uint32_t k = 0; k < 2; ++k) {
        le32(m, kUdfBlock + 56 + 8 * k, k * 32);
        le32(m, kUdfBlock + 60 + 8 * k, 200 + k * 32);
    }
    // UDF 2.00 VAT: the 152-byte header, then entries for 100 virtual blocks.
    const std::size_t vat = 10 * kUdfBlock;
    m[vat] = 152;
    // Virtual block k is block 4 + k for the first 50, so 8 is block 12, while 12 and above lead
    // off the medium; the other 50 are marked unused.
    for (std::uint32_t k = 0; k < 100; ++k) le32(m, vat + 152 + 4 * k, k < 50 ? 4 + k : 0xFFFFFFFF);
    return m;
}

std::vector<Bytes> udfLayoutSeeds()
{
    return {udfMedium(261, 0, false), udfMedium(266, 1, true), udfMedium(261, 2, false), udfMedium(261, 0, true)};
}

// Every run of the enumeration, and the blocks of the first few read through the source.
bool runs(fs::udf::CLayout::EnumPtr e, fs::IBlockSource* source, std::uint64_t partitionBlocks)
{
    // False means only that the layout gave no enumeration; an empty one counts as true.
    if (!e) return false;
    int n = 0;
    for (; e->IsValid() && n < 256; e->Next(), ++n) e->GetEnd();
    if (source) {
        Bytes buffer(4 * kUdfBlock);
        // The start at 31 makes a read of four blocks cross the end of a 32-block packet. With 64
        // blocks the starts are 0, 1, 31 and 60; with 16 the one at 31 is skipped.
        for (std::uint64_t first : {0ull, 1ull, 31ull, partitionBlocks - 4})
            if (first + 4 <= partitionBlocks) source->ReadBlocks(first, buffer.data(), 4);
    }
    return true;
}

Outcome feedUdfLayout(const Bytes& input)
{
    // The tables are cut out at fixed blocks, so all 16 must be there. A longer input enlarges the
    // medium and the VAT, which runs to the end.
    if (input.size() < 16 * kUdfBlock) return Outcome::Clean;
    try {
        Medium medium(input);
        const std::uint64_t blocks = medium.GetBlockCount();
        fs::udf::CLayout layout(kUdfBlock, 0, blocks);
        layout.AddPhysicalPartition(0, 0, blocks, kUdfBlock, -1);
        // The source set is made before the other partitions because AddMetadataPartition needs
        // it; it refers to the same layout, so both must stay alive to the end of the block.
        fs::udf::CPartitionSourceSet sources(&medium, &layout, 0);
        layout.AddSparablePartition(1, 0, blocks, kUdfBlock, -1, 32,
                                    Bytes(input.begin() + kUdfBlock, input.begin() + 3 * kUdfBlock));
        const Bytes vat(input.begin() + 10 * kUdfBlock, input.end());
        layout.AddVirtualPartition(2, 0, blocks, kUdfBlock, 0, vat, vat.size());
        MetadataFile metadata(input.data());
        layout.AddMetadataPartition(3, 0, blocks, kUdfBlock, 0, &metadata, sources);

        bool any = false;
        for (std::int32_t p = 1; p <= 3; ++p) {
            // A damaged table may give a partition an enormous length, so at most 2^20 blocks are
            // enumerated.
            const std::uint64_t length = std::min<std::uint64_t>(layout.GetPartitionLength(p), 1u << 20);
            any |= runs(layout.CreateEnum(p, 0, length), nullptr, 0);
            runs(layout.CreateEnum(p, 30, 40), nullptr, 0);
            // Neither 5 nor 6145 is a multiple of the block size, so the byte enumeration has to
            // deal with partial blocks.
            runs(layout.CreateByteEnum(p, 5, 3 * kUdfBlock + 1), nullptr, 0);
            try {
                runs(layout.CreateEnum(p, 0, 1), sources.GetSource(p), std::min<std::uint64_t>(length, 64));
            } catch (const fs::CException&) {
                // A partition block that maps outside the medium; the other partitions go on.
            }
        }
        // A file of the metadata entry's descriptors resolved through the layout.
        std::unique_ptr<fs::udf::CEnumExtents, void (*)(fs::udf::CEnumExtents*)> ads(
            metadata.GetAllocationDescriptors(sources), [](fs::udf::CEnumExtents* e) {
                if (e) e->Release();
            });
        if (ads) {
            if (fs::udf::CEnumExtentsVector* resolved = layout.ResolveExtents(*ads)) {
                any = true;
                resolved->Release();
            }
        }
        // A long allocation descriptor: 0x1000 bytes at block 8 of partition 2, the virtual one.
        // With the seeds' VAT that is blocks 12 and 13 of the medium.
        std::uint8_t longAd[16] = {0, 0x10, 0, 0, 8, 0, 0, 0, 2, 0};
        runs(layout.CreateLongAdEnum(longAd), nullptr, 0);
        return any ? Outcome::Success : Outcome::Clean;
    } catch (const fs::CException&) {
        return Outcome::Clean;
    }
}

// ---- an existing UDF file entry opened by the writer's file node ----------------------

// The writer's volume: the physical partition from sector 100, the file partition (2) from
// its block 20; the reader's layout sees partition 2 from sector 100, as a later session would.
struct WriterVolume {
    // Members are initialised in the order they are declared, and each region is made from one
    // above it, so the order must stay. The source set is declared last and so destroyed before
    // the layout and the volume it refers to.
    fs::CLayoutRegion volume{"VOLUME", 2048};
    fs::CLayoutRegion* physical = volume.AddWindowedChild("PHYSICAL", 0, 100, fs::kNoBlock);
    fs::CLayoutRegion* directory = physical->AddWindowedChild("DIRECTORY", 0, 10, 10);
    fs::CLayoutRegion* files = physical->AddWindowedChild("FILES", 0, 20, fs::kNoBlock);
    fs::udf::UdfVolumeWriter writer;
    fs::udf::CLayout layout{2048, 0, 1 << 22};
    std::unique_ptr<fs::udf::CPartitionSourceSet> sources;

    explicit WriterVolume(std::uint16_t revision)
    {
        writer.revision = revision;
        writer.partitionStart = 100;
        writer.SetRegions(&volume, physical, directory, files);
        layout.AddPhysicalPartition(0, 100, 1 << 21, 2048, -1);
        // Partition 2 covers the same sectors as partition 0 under a second number, so its block
        // 20 is sector 120, where the writer's file region begins.
        layout.AddPhysicalPartition(2, 100, 1 << 21, 2048, -1);
        sources = std::make_unique<fs::udf::CPartitionSourceSet>(volume.GetBuffer(), &layout, 0);
    }
};

// One block for the entry and seven for data; the largest seed, 9000 bytes, needs five.
constexpr std::uint64_t kNodeBlocks = 8;

// The entry block and the blocks after it, as the writer left a file of its own.
Bytes writtenFile(std::uint16_t revision, std::uint32_t flags, std::size_t bytes)
{
    WriterVolume v(revision);
    fs::udf::CFileNode node(&v.writer);
    // The entry's own block is taken first, so the file's data is allocated after it.
    const std::uint64_t at = v.writer.AllocatePartitionBlocks(2, 2048).block;
    node.Open(2, at, flags);
    Bytes data(bytes);
    // k * 7 repeats every 256 bytes, so the block number is added to tell blocks apart: block 0
    // starts with 0 and block 1 with 1.
    for (std::size_t k = 0; k < bytes; ++k) data[k] = std::uint8_t(k * 7 + k / 2048);
    node.Write(data.data(), data.size());
    node.Commit();
    // The callbacks run after the commit and before the copy, since a copy taken earlier could
    // miss what they still write.
    v.volume.RunCallbacks();
    fs::IBlockBuffer* store = v.files->GetBuffer();
    store->MaterializeBlocks(at, kNodeBlocks);
    Bytes out(kNodeBlocks * 2048);
    for (std::uint64_t k = 0; k < kNodeBlocks; ++k)
        std::memcpy(out.data() + k * 2048, store->GetBlockPointer(at + k), 2048);
    return out;
}

std::vector<Bytes> fileNodeSeeds()
{
    // Two files with their data in blocks, one for each revision, and one of 300 bytes embedded in
    // its entry.
    return {writtenFile(0x150, fs::udf::CFileNode::Create, 7000), writtenFile(0x200, fs::udf::CFileNode::Create, 9000),
            writtenFile(0x150, fs::udf::CFileNode::Create | fs::udf::CFileNode::Embedded, 300)};
}

Outcome feedFileNode(const Bytes& input)
{
    if (input.size() < 2048) return Outcome::Clean;
    try {
        // The volume's revision follows the entry's tag: 266 takes 0x200, and any other id, a
        // damaged one included, takes 0x150.
        WriterVolume v((input[0] | input[1] << 8) == 266 ? 0x200 : 0x150);
        // The same first allocation on a new volume as in writtenFile, so a seed's entry returns
        // to the block it was written for and its extents still point at the blocks copied after
        // it.
        const std::uint64_t at = v.writer.AllocatePartitionBlocks(2, 2048).block;
        fs::IBlockBuffer* store = v.files->GetBuffer();
        store->MaterializeBlocks(at, kNodeBlocks);
        // Whole blocks only: a shorter input leaves the later blocks as they were materialised,
        // and bytes past the eighth block are ignored.
        for (std::uint64_t k = 0; k < kNodeBlocks && (k + 1) * 2048 <= input.size(); ++k)
            std::memcpy(store->GetBlockPointer(at + k), input.data() + k * 2048, 2048);
        fs::udf::CFileNode node(&v.writer);
        node.Open(2, at, fs::udf::CFileNode::Keep);
        node.GetInformationLength();
        node.GetBlockCount();
        std::unique_ptr<fs::udf::CEnumAllocationDescriptors, void (*)(fs::udf::CEnumAllocationDescriptors*)> ads(
            node.EnumAllocationDescriptors(v.sources.get()), [](fs::udf::CEnumAllocationDescriptors* e) {
                if (e) e->Release();
            });
        // The number of descriptors comes from the input, so the loop stops at 1024.
        for (int n = 0; ads && ads->HasCurrent() && n < 1024; ads->MoveNext(), ++n) ads->LengthBytes();
        const std::vector<std::uint8_t> data = node.ReadData(*v.sources);
        return Outcome::Success;
    } catch (const fs::CException&) {
        return Outcome::Clean;
    }
}

} // namespace

const Driver kUdfFileNodeDriver{"udf-file-node", fileNodeSeeds, feedFileNode};
const Driver kIsoCursorDriver{"iso-cursor", isoSeeds, feedIsoCursor};
const Driver kIsoImportDriver{"iso-import", isoSeeds, feedIsoImport};
// The same seeds and feeder as above, with isoLayout added to supply fields for the
// structure-aware mutator; drivers without a fourth value have no such layout.
const Driver kIsoCursorFieldsDriver{"iso-cursor-fields", isoSeeds, feedIsoCursor, isoLayout};
const Driver kIsoImportFieldsDriver{"iso-import-fields", isoSeeds, feedIsoImport, isoLayout};
const Driver kElToritoDriver{"el-torito", elToritoSeeds, feedElTorito};
const Driver kBootOptionsDriver{"boot-options", bootOptionsSeeds, feedBootOptions};
const Driver kUdfLayoutDriver{"udf-layout", udfLayoutSeeds, feedUdfLayout};

} // namespace fuzz
