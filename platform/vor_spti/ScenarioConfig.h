#pragma once
// The settings of a scenario as read from (and written back to) its INI file.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/vor_spti/AspiLayouts.h"
#include "platform/vor_spti/CdRomObject.h"
#include "platform/vor_spti/MediumProfile.h"
#include "platform/vor_spti/VorSptiTestApi.h"

namespace vor_spti {

enum class DiscStatus : uint8_t { Blank = 0, Appendable = 1, Complete = 2 };

enum class TrackState : uint8_t {
  Invisible,  // open at the end of the disc, grows as it is written
  Reserved,   // fixed size, written from its start
  Complete,
};

struct TrackConfig {
  int session = 1;
  int64_t start = 0;
  uint32_t size = 0;     // blocks; for an invisible track the blocks left on the disc
  uint32_t written = 0;  // blocks recorded from start
  TrackState state = TrackState::Complete;
  bool audio = false;
  uint8_t mode = 1;           // data tracks: sector mode 1 or 2
  uint8_t form = 0;           // mode 2: 0 formless, or every sector of form 1 or form 2
  uint16_t blockSize = 2048;  // bytes per block in the image: the user data (2048 mode 1 and
                              // form 1, 2324 form 2, 2336 formless mode 2), or 2352 whole sectors
  uint64_t imageOffset = 0;
  bool operator==(const TrackConfig&) const = default;
};

// Where layer 0 of a dual-layer disc ends, as SEND DISC STRUCTURE sets it: the layer boundary
// (format 20h, the layer-0 capacity) and the shifted middle area start (format 21h, DVD-R DL).
// 0: the disc's own, half its capacity. Init Status is reported once the host set the value.
struct LayerSettings {
  uint32_t boundary = 0;
  bool boundarySet = false;
  uint32_t middleAreaStart = 0;
  bool middleAreaSet = false;
  bool operator==(const LayerSettings&) const = default;
};

// Blocks first..last (inclusive) that no read gets back: a defect of the disc itself.
struct BlockRange {
  int64_t first = 0;
  int64_t last = 0;
};

struct MediumConfig {
  const MediumProfile* profile = nullptr;  // null: no medium in the drive
  DiscStatus status = DiscStatus::Blank;
  bool lastSessionOpen = false;
  bool formatted = false;  // overwrite media only
  uint32_t capacity = 0;
  std::string imagePath;  // absolute
  std::vector<TrackConfig> tracks;
  LayerSettings layers;
  // Read-only identification of the medium. cdTextPath names a file of 18-byte CD-Text packs
  // (absolute; empty: none), read whole at load into cdTextPacks; an empty manufacturer or
  // media type id leaves the structures' own defaults, an empty BCA the one the medium has
  // without it (DVD: none recorded).
  std::string cdTextPath;
  std::vector<uint8_t> cdTextPacks;
  std::string manufacturer;
  std::string mediaTypeId;
  std::vector<uint8_t> bca;
  std::vector<BlockRange> unreadable;  // every read covering one fails 03/11/00
  // Blocks that read back with the first byte of their user data inverted, the image as it
  // was written: a sector changed on the disc after the write.
  std::vector<BlockRange> readFlip;
};

// The command set a target answers: the multimedia commands, or one of the vendor sets of
// older recorders on top of them (VendorCommandSet.h).
enum class CommandSet : uint8_t { Mmc, Philips, Ims, Jvc, Teac, Sony, Yamaha, Ro1420, Mp6200a, Mp6200s, Panasonic, Plasmon };

struct WriteModeRule {
  int writeType = -1;      // -1: any
  int dataBlockType = -1;  // -1: any
};

struct DriveConfig {
  std::string vendor = "EMUDRV";
  std::string product = "VIRTUAL DVD-RW";
  std::string revision = "1.00";
  uint8_t deviceType = 5;
  std::vector<uint16_t> profiles;  // supported profiles; empty: the medium's own
  std::vector<uint16_t> features;  // feature codes offered; empty: derived from profiles
  std::vector<uint8_t> page2A, page05, page1D;  // whole pages; empty: defaults
  char driveLetter = 0;
  bool acceptOversizedRead = true;
  bool blockDescriptors10 = true;  // MODE SENSE(10) without DBD returns the block descriptor
  bool strictModeSelect = false;   // MODE SELECT with a mode data length other than 0: 05/26/00
  int immediatePolls = 1;
  std::vector<WriteModeRule> refusedWriteModes;
  CommandSet commandSet = CommandSet::Mmc;
  std::map<uint8_t, std::vector<uint8_t>> vendorReplies;  // data-in opcode: reply bytes
  std::map<uint8_t, std::vector<uint8_t>> vendorPages;    // page code: whole page
  MediumConfig medium;
  // The medium's recorded state is kept beside its image and outlives the process.
  bool persist = false;
  // Faults armed in this order when the drive is made; they describe one run, so a saved
  // scenario leaves them out.
  std::vector<FaultSpec> faults;
  // The text file that the drive's commands are written to (absolute; empty: none). Like the
  // faults it belongs to one run and is not saved.
  std::string commandLogPath;
};

struct AdapterConfig {
  std::string identifier = "VOR_SPTI";
  uint32_t maxTransfer = 65536;
  int reportedTargets = -1;  // HA_Unique byte 3 as the inquiry reports it; -1: the target count
  std::vector<std::optional<DriveConfig>> targets;  // empty slot: nothing at that target id
};

struct ScenarioConfig {
  std::vector<AdapterConfig> adapters;
  // The system CD-ROM objects: -1 gives one per drive; settings[i] changes object i.
  int cdRomCount = -1;
  std::vector<CdRomSettings> cdRoms;
  // The texts of GetInitLogXml and GetInitLog; unset: the module describes its start.
  std::optional<std::string> initLogXml;
  std::optional<std::string> initLog;
  // The status byte GetASPI32SupportInfo gives (SS_COMP; 0xE1 an old manager, say).
  uint8_t supportStatus = kAspiSupportReady;
};

}  // namespace vor_spti
