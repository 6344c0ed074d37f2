#pragma once
// The sector space of one volume while it is laid out: it hands out sectors to items (read
// streams whose size gives the sectors they need) and to reservations, and at the end joins
// everything placed, with filler in every gap, into one read stream of the whole area.
//
// First fit over a sorted list of free extents; the last one may be open-ended (length -1).
// Every operation that fails leaves both lists as they were.
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "orbx/IReadStream.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orbx {

class CSectorSpaceAllocator {
public:
    // What a record holds, as the volume build uses it.
    enum Kind : std::int32_t { FileData = 0, Structures = 1, ReservedSpace = 2 };

    // Makes a filler of exactly length bytes for the gap that starts at byte first.
    using Filler = IReadStream* (*)(void* context, std::int64_t first, std::int64_t length, std::int64_t blockSize);

    CSectorSpaceAllocator(IManager* manager, IStatusDevice* status);

    // Reset, then one free extent (areaStart, length); length -1 is open-ended.
    void Init(std::int32_t blockSize, std::int32_t areaStart, std::int32_t length);
    void Reset();

    // The item at sector, or by first fit when sector is -1.
    bool AllocateAt(IReadStream* item, std::int32_t sector, std::int32_t kind);
    bool Allocate(IReadStream* item, std::int32_t& sector, std::int32_t kind);
    // First fit with sector as lower bound; the chosen sector comes back in it. An item of
    // no bytes takes no sector: it is not recorded and the answer is the bound + 1.
    bool AllocateAfter(IReadStream* item, std::int32_t& sector, std::int32_t kind);
    // Takes length sectors at sector (or by first fit for -1) without an item.
    bool Reserve(std::int32_t sector, std::int32_t length, std::int32_t kind);
    // Gives the reservation that starts at sector its item. False, nothing changed, when no
    // reservation starts there or the item needs more sectors than were reserved.
    bool SetItem(IReadStream* item, std::int32_t sector);
    // The sector a first fit with that lower bound would choose, without taking it.
    bool Probe(std::int32_t length, std::int32_t& sector) const;
    // Where the item was placed already (files that share one data stream, as copies do,
    // share its sectors); false when it is not recorded.
    bool FindItem(const IReadStream* item, std::int32_t& sector) const;

    std::int32_t GetAllocationCount() const { return static_cast<std::int32_t>(records_.size()); }
    std::int32_t GetAllocationStart(std::int32_t i) const { return records_[i].start; }
    std::int32_t GetAllocationLength(std::int32_t i) const { return records_[i].length; }
    std::int32_t GetAllocationKind(std::int32_t i) const { return records_[i].kind; }
    bool IsReservation(std::int32_t i) const { return !records_[i].item; }
    std::int32_t GetFreeExtentCount() const { return static_cast<std::int32_t>(free_.size()); }
    std::int32_t GetFreeExtentStart(std::int32_t i) const { return free_[i].start; }
    std::int32_t GetFreeExtentLength(std::int32_t i) const { return free_[i].length; }

    // Joins the records from the area start on, each gap filled by the filler (or zeros
    // without one), into the composed stream, and empties both lists. False, nothing
    // changed, when a filler or the join cannot be made.
    bool Compose(Filler filler, void* context);
    // The composed stream's size in whole sectors; before Compose the end of the last record.
    std::int64_t GetTotalBytes();
    // With a reference, or null before Compose.
    IReadStream* GetComposedStream();

private:
    struct SRecord {
        Ref<IReadStream> item;  // null for a reservation
        std::int32_t start;
        std::int32_t length;
        std::int32_t kind;
    };
    struct SExtent {
        std::int32_t start;
        std::int32_t length;  // -1: open-ended
    };
    struct SPlace {
        std::size_t extent;  // may be free_.size(): past the last
        std::int32_t sector;
    };

    bool sectorsOf(IReadStream* item, std::int32_t& sectors) const;
    bool findFit(std::int32_t sectors, std::int32_t bound, SPlace& place) const;
    std::size_t extentFor(std::int32_t sector) const;
    bool carve(std::size_t extent, std::int32_t sector, std::int32_t sectors);
    bool place(IReadStream* item, std::int32_t sectors, std::int32_t wanted, std::int32_t bound,
               std::int32_t kind, std::int32_t& sector);
    bool placeItem(IReadStream* item, std::int32_t wanted, std::int32_t bound, std::int32_t kind,
                   std::int32_t& sector);
    void noteItem(const IReadStream* item, std::int32_t start);

    Ref<IManager> manager_;
    Ref<IStatusDevice> status_;
    std::int32_t blockSize_ = 0;
    std::int32_t areaStart_ = 0;
    std::vector<SRecord> records_;
    std::vector<SExtent> free_;
    // The first sector of each item's first record: a build asks for every file whether its
    // data lies somewhere already, and a scan of the records made that quadratic.
    std::unordered_map<const IReadStream*, std::int32_t> firstPlace_;
    Ref<IReadStream> composed_;
};

} // namespace orbx
