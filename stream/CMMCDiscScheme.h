#pragma once
// Whole discs as streams: "mmcdisc:/" host adapter "/" target "/" LUN "/" sector mode opens
// the disc in the drive at that SCSI address, in the blocks of that mode ("mode1",
// "mode2", "mode2form1", "mode2form2", "audio"; any other name gives raw 2352-byte
// sectors). Reading a disc's layout is slow, so the scheme keeps the disc object of each
// address: reused without a command while its last check lies at most 15000 ms back,
// asked whether the disc changed after that, and forgotten on Clear, which the library's
// disc-cache list calls when a writer has changed the disc in a drive.
#include "core/CMultiInterface_Impl.h"
#include "orbx/IBlockReadStreamCreator.h"
#include "orbx/IDiscCache.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/Ref.h"
#include "tavu/win32/CriticalSection.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace orbx {

class ICDR;
class IManager;

class CMMCDiscScheme final
    : public CMultiInterface_Impl<IReadStreamCreator, IBlockReadStreamCreator, IDiscCache> {
public:
    static constexpr std::uint32_t kMaxAgeMs = 15000;

    // The manager is not referenced: it owns the scheme, and tells it through Detach when
    // it goes.
    explicit CMMCDiscScheme(IManager* manager);

    // The block stream over a one-block buffer. Null as CreateBlockReadStream.
    IReadStream* CreateReadStream(IString* url, IStatusDevice* sd) override;                       // slot 3
    IReadStream* CreateReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd) override;  // slot 4

    // The whole disc from sector 0 in the mode's blocks. Null for another scheme, a URL
    // without the mode field, an address that matches no drive and a disc that cannot be
    // read. The status device is not handed to the disc.
    IBlockReadStream* CreateBlockReadStream(IString* url, IStatusDevice* sd) override;             // slot 3
    IBlockReadStream* CreateBlockReadStreamFromLocator(IReadStreamLocator* locator,
                                                       IStatusDevice* sd) override;                // slot 4

    // Forgets the disc of that address; the next request reads it again.
    void Clear(std::int32_t hostAdapter, std::int32_t target, std::int32_t lun) override;     // slot 3

    // The disc object of the drive at that address, with a reference; null when no drive
    // has that address or its disc cannot be read. Runs the manager's device enumeration
    // once when the manager knows no reading drive yet.
    ICDR* GetDisc(std::int32_t hostAdapter, std::int32_t target, std::int32_t lun);

    // How many addresses hold a disc now: at most one per drive, whatever was asked before.
    std::size_t GetCachedDiscCount();

    // The manager is going away: every cached disc is released, and from now on the
    // scheme makes nothing. The library's disc-cache list keeps the object until unload.
    void Detach();

private:
    struct Address {
        std::int32_t hostAdapter, target, lun;
        auto operator<=>(const Address&) const = default;
    };
    struct Entry {
        Ref<ICDR> disc;
        std::uint32_t checked = 0;  // the millisecond timer at the last check
    };

    void* face(std::int32_t interfaceNumber) override;
    // The disc of the first reading drive at the address, read with flags 0.
    Ref<ICDR> discFromDrives(const Address& address);
    // Stores the disc as the address's entry, or drops the entry when there is none; what the
    // entry held goes to dropped, to be released after the lock.
    void remember(const Address& address, const Ref<ICDR>& disc, std::uint32_t now, std::vector<Ref<ICDR>>& dropped);

    // Guards the cache, the flag and the manager pointer: Clear comes from writers' threads
    // while streams are made on the callers'. Re-entrant, as a disc released on Clear may
    // close its drive, which clears the caches again; objects are released only after it
    // is left.
    tavu::win32::CriticalSection lock_;
    // Keyed by the whole address, so that no two addresses share an entry; only addresses
    // whose drive gave a disc have one, so the map holds at most one entry per drive.
    std::map<Address, Entry> cache_;
    bool enumerated_ = false;
    IManager* manager_;
};

} // namespace orbx
