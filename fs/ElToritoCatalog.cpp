/*
 * Builds and reads the one-block boot catalog and places the boot image on a volume.
 * CreateElToritoCatalog fills a 32-byte validation entry and the boot entry after it;
 * ReadElToritoCatalog checks such a block and turns it back into an image object, a load sector
 * and, when the image carries a boot information table, its size. PlaceElToritoBootImage allocates
 * the image's sectors and yields the sector where the image starts, which is what a catalog names
 * as its load sector.
 */
#include "fs/ElToritoCatalog.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "fs/CBootImageCheck.h"
#include "fs/CElToritoBootImage.h"
#include "fs/CISOVolume.h"
#include "fs/CSectorSpaceAllocator.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orbx {

namespace {

constexpr std::uint32_t kCatalogBytes = 2048;
constexpr char kDefaultId[] = "Vortanix";
constexpr std::uint8_t kBootable = 0x88;
constexpr std::int32_t kHeaderCorrupt = -111, kUnexpectedBlockSize = -112, kNotPatchable = -114;
constexpr std::int32_t kAddingBootImage = 79, kExtractingBootImage = 80;
constexpr std::uint32_t kDescriptorOffset = 16;
constexpr std::uint32_t kBufferBlocks = 256;
constexpr std::uint32_t kHardDiskEmulation = 4;
constexpr std::size_t kMbrBytes = 512, kPartitionTable = 446;

std::uint16_t wordSum(const std::uint8_t* p)
{
    // Adds the 16 little-endian words of a validation entry modulo 65536; a valid entry sums to 0.
    std::uint16_t sum = 0;
    for (int i = 0; i < 32; i += 2)
        sum = std::uint16_t(sum + (p[i] | p[i + 1] << 8));
    return sum;
}

void putLE16(std::uint8_t* p, std::uint32_t v) { p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8); }
void putLE32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

void tellMkisofs(IStatusDevice* status, std::int32_t messageId, bool patched)
{
    reportMessage(status, 0x20, 2, messageId, {{"MKISOFS", PropertyType::Int, patched ? 1u : 0u}});
}

} // namespace

// El Torito 1.0, 2.1 Validation Entry and 2.2 Initial/Default Entry
IReadStream* CreateElToritoCatalog(IManager* manager, IElToritoBootImage* image, std::uint32_t loadSector,
                                   std::uint8_t systemType)
{
    if (!manager || !image)
        return nullptr;
    auto* c = static_cast<std::uint8_t*>(std::calloc(1, kCatalogBytes));
    if (!c)
        return nullptr;
    c[0] = 1;
    c[1] = std::uint8_t(image->GetPlatform());
    Ref<IString> id = Ref<IString>::adopt(image->GetIdString());
    // Copies at most 24 bytes, up to byte 27, so a long id cannot run into the checksum at 28. An
    // id of 24 bytes has no terminator in the entry.
    if (id && id->GetA())
        std::memcpy(c + 4, id->GetA(), std::min<std::size_t>(24, std::strlen(id->GetA())));
    else
        std::memcpy(c + 4, kDefaultId, sizeof kDefaultId);
    c[30] = 0x55;
    c[31] = 0xAA;
    // Written after the entry's other bytes, since the sum covers them, and while its own two
    // bytes are still zero: a sum of 0x1234 stores 0xEDCC, and both add up to 0x10000.
    putLE16(c + 28, std::uint16_t(0x10000 - wordSum(c)));
    c[32] = kBootable;
    c[33] = std::uint8_t(image->GetEmulation());
    putLE16(c + 34, image->GetLoadSegment());
    c[36] = systemType;
    putLE16(c + 38, image->GetSectorCount());
    putLE32(c + 40, loadSector);
    IReadStream* stream = manager->CreateBufferReadStream2(c, kCatalogBytes, 1, nullptr);
    if (!stream)
        std::free(c);
    return stream;
}

// El Torito 1.0, 2.2: the hard-disk image is a disc of its own, whose master boot record
// holds exactly one partition; its partition-table entry gives the system type.
std::uint8_t ElToritoSystemType(IElToritoBootImage* image, IReadStream* imageStream)
{
    if (!image || !imageStream || image->GetEmulation() != kHardDiskEmulation)
        return 0;
    std::uint8_t mbr[kMbrBytes];
    // The second rewind hands the stream back at its start whatever the read gave. read is tested
    // first below because mbr may be unfilled after a failure.
    const bool read = imageStream->Rewind() && imageStream->ReadExact(mbr, kMbrBytes);
    imageStream->Rewind();
    if (!read || mbr[510] != 0x55 || mbr[511] != 0xAA)
        return 0;
    // The type bytes lie at 450, 466, 482 and 498; the first nonzero one wins, and an empty table
    // gives 0.
    for (std::size_t entry = 0; entry < 4; ++entry)
        if (const std::uint8_t type = mbr[kPartitionTable + 16 * entry + 4])
            return type;
    return 0;
}

bool ReadElToritoCatalog(IManager* manager, IStatusDevice* status, IBlockReadStream* disc, std::uint64_t catalogSector,
                         IElToritoBootImage** image, std::uint64_t* loadSector, std::uint64_t* imageSize)
{
    Ref<IStatusDevice> sd = status ? Ref<IStatusDevice>(status) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
    if (!manager || !disc)
        return false;
    if (disc->GetBlockSize() != kCatalogBytes) {
        reportMessage(sd.get(), 0x20, 1, kUnexpectedBlockSize, {});
        return false;
    }
    std::uint8_t c[kCatalogBytes];
    if (!disc->Rewind() || (catalogSector > 0 && !disc->Skip(catalogSector)) || disc->Read(c, 1) != kCatalogBytes)
        return false;
    if (c[30] != 0x55 || c[31] != 0xAA || wordSum(c) != 0 || c[32] != kBootable) {
        reportMessage(sd.get(), 0x20, 1, kHeaderCorrupt, {});
        return false;
    }
    // Bytes 14 01 00 00 give sector 276. The top byte is widened first, because shifting it as an
    // int could reach the sign bit.
    const std::uint32_t rba = c[40] | c[41] << 8 | c[42] << 16 | std::uint32_t(c[43]) << 24;
    if (image) {
        // The 24 bytes of the ID string, without the zeros that pad it.
        const char* text = reinterpret_cast<const char*>(c + 4);
        const std::size_t n = std::find(text, text + 24, '\0') - text;
        Ref<IString> id = Ref<IString>::adopt(manager->CreateString(text, std::int32_t(n)));
        *image = new CElToritoBootImage(id.get(), c[33], c[1], std::uint32_t(c[34] | c[35] << 8),
                                        std::uint32_t(c[38] | c[39] << 8));
    }
    if (loadSector)
        *loadSector = rba;
    if (!disc->Rewind())
        return false;
    Ref<IReadStream> bytes = Ref<IReadStream>::adopt(manager->CreateBlock2NormalReadStream(disc, kBufferBlocks, sd.get()));
    const std::uint64_t start = std::uint64_t(rba) * kCatalogBytes;
    const std::uint64_t total = bytes ? bytes->GetSize() : 0;
    Ref<IReadStream> section;
    // The catalog does not give the image's full length, so the section runs to the end of the
    // disc. Testing start against total keeps the unsigned difference from wrapping.
    if (bytes && start <= total)
        section = Ref<IReadStream>::adopt(manager->CreateSectionedReadStream(bytes.get(), start, total - start, sd.get()));
    // Only looked at: an image without a table is no error.
    CBootImageCheck check(manager, sd.get(), true);
    const bool patched = section && check.CheckBootInfoTable(section.get(), CBootImageCheck::kRequireTable);
    // imageSize is written only when a table was found, so the caller has to preset it.
    if (patched && imageSize)
        *imageSize = check.GetBootFileLength();
    tellMkisofs(sd.get(), kExtractingBootImage, patched);
    return true;
}

bool PlaceElToritoBootImage(CISOVolume* volume, std::int32_t* imageSector)
{
    Ref<IReadStream> image = Ref<IReadStream>::adopt(volume->GetBootImageStream());
    if (!image || !image->Rewind())
        return false;
    IStatusDevice* sd = volume->statusDevice();
    CBootImageCheck check(volume->manager(), sd);
    // An ordinary boot image has no table: it is placed as it is, which is no error.
    const std::uint32_t flags = (volume->GetFlags() & 0x8000)
                                    ? CBootImageCheck::kUseImageSize
                                    : CBootImageCheck::kUseImageSize | CBootImageCheck::kRequireTable |
                                          CBootImageCheck::kTableOptional;
    // Both stay null unless the image is patched, and then point at the two fields that are filled
    // in after the allocation.
    std::uint32_t* sectorField = nullptr;
    std::uint32_t* descriptorField = nullptr;
    Ref<IReadStream> placed;
    if (check.CheckBootInfoTable(image.get(), flags)) {
        tellMkisofs(sd, kAddingBootImage, true);
        placed = Ref<IReadStream>::adopt(check.PatchBootInfoTable(&sectorField, &descriptorField));
        if (!placed)
            return false;
    } else {
        // With kNotPatchable the image is placed unchanged; any other failure ends the call. The
        // check may have moved the stream, hence the rewind.
        if (check.GetFailure() != kNotPatchable || !image->Rewind())
            return false;
        tellMkisofs(sd, kAddingBootImage, false);
        placed = image;
    }
    std::int32_t sector = std::int32_t(volume->GetBaseSector() + volume->GetStartSector());
    if (!volume->GetAllocator()->AllocateAfter(placed.get(), sector, CSectorSpaceAllocator::FileData)) {
        volume->ReportError(-107, 1);
        return false;
    }
    // The image's place is known only now, so the table is completed after the allocation. The
    // descriptor lies 16 sectors after the base: 1016 for base 1000.
    if (sectorField) {
        putLE32(reinterpret_cast<std::uint8_t*>(sectorField), std::uint32_t(sector));
        putLE32(reinterpret_cast<std::uint8_t*>(descriptorField), volume->GetBaseSector() + kDescriptorOffset);
    }
    if (imageSector)
        *imageSector = sector;
    return true;
}

} // namespace orbx
