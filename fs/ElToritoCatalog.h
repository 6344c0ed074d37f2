#pragma once
// The El Torito boot catalog: the one written for a volume (a validation entry and the
// default entry) and the reader of an existing disc's catalog.
#include <cstdint>

namespace orbx {

class CISOVolume;
class IBlockReadStream;
class IElToritoBootImage;
class IManager;
class IReadStream;
class IStatusDevice;

// The 2048-byte catalog of image, loaded from loadSector, its default entry naming
// systemType; null when memory runs out.
IReadStream* CreateElToritoCatalog(IManager* manager, IElToritoBootImage* image, std::uint32_t loadSector,
                                   std::uint8_t systemType = 0);

// The system type a default entry names: for hard-disk emulation the type of the partition
// in the master boot record that starts the image, else 0 (also for an image without a
// partition table). Reads the image's first sector and rewinds it.
std::uint8_t ElToritoSystemType(IElToritoBootImage* image, IReadStream* imageStream);

// Reads the catalog at catalogSector of a disc of 2048-byte blocks (-112 otherwise): -111
// when its validation entry or boot indicator is wrong. On success the image, its load
// sector and, when the image carries a valid boot-info table, the table's length (else
// the out value is left alone) come back, and message 80 tells whether it had a table.
bool ReadElToritoCatalog(IManager* manager, IStatusDevice* status, IBlockReadStream* disc, std::uint64_t catalogSector,
                         IElToritoBootImage** image, std::uint64_t* loadSector, std::uint64_t* imageSize);

// Places the volume's boot image in its sector space: patched when it carries a valid
// boot-info table (message 79 with 1; the table names the volume's base sector + 16 as
// the primary descriptor's), else as it is (79 with 0). imageSector: where it went. False
// when the image cannot be read, fails its check other than for its table, or finds no room.
bool PlaceElToritoBootImage(CISOVolume* volume, std::int32_t* imageSector);

} // namespace orbx
