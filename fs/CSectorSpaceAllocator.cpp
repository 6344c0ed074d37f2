/*
 * Hands out sector ranges from a sorted list of free extents and keeps what was handed out as
 * records sorted by start sector. A request ends in place, which picks an extent, lets carve cut
 * the range out of the free list and only then adds the record. Init must run first, because
 * without a free extent every allocation is refused. Compose turns the records into one joined
 * stream and empties the lists, so further allocation needs another Init.
 */
#include "fs/CSectorSpaceAllocator.h"

#include <algorithm>
#include <limits>

namespace orbx {

namespace {

constexpr std::int32_t kNone = -1;
constexpr std::int64_t kMaxSector = std::numeric_limits<std::int32_t>::max();

} // namespace

CSectorSpaceAllocator::CSectorSpaceAllocator(IManager* manager, IStatusDevice* status)
    : manager_(manager), status_(status)
{
}

void CSectorSpaceAllocator::Init(std::int32_t blockSize, std::int32_t areaStart, std::int32_t length)
{
    Reset();
    blockSize_ = blockSize;
    areaStart_ = areaStart;
    free_.push_back({areaStart, length});
}

void CSectorSpaceAllocator::Reset()
{
    records_.clear();
    free_.clear();
    firstPlace_.clear();
    composed_.reset();
}

// Keeps the lowest start when one item is placed more than once, whatever the order of the calls:
// placed at 40 and then at 12, it is found at 12. The raw pointer is a usable key because the
// record holds a reference on the item, and records and map are cleared together.
void CSectorSpaceAllocator::noteItem(const IReadStream* item, std::int32_t start)
{
    if (!item)
        return;
    const auto [it, added] = firstPlace_.try_emplace(item, start);
    if (!added && start < it->second)
        it->second = start;
}

bool CSectorSpaceAllocator::sectorsOf(IReadStream* item, std::int32_t& sectors) const
{
    if (!item || blockSize_ <= 0)
        return false;
    // Rounds up to whole sectors: with blocks of 2048 bytes, 4096 bytes need 2 sectors and 4097
    // need 3.
    std::uint64_t n = (item->GetSize() + blockSize_ - 1) / blockSize_;
    if (n > std::uint64_t(kMaxSector))
        return false;
    sectors = static_cast<std::int32_t>(n);
    return true;
}

// First fit for sectors with a lower bound: an open-ended extent takes anything (from the
// bound + 1 when it starts below it); a bounded one below the bound only when the item ends
// strictly before the extent does.
bool CSectorSpaceAllocator::findFit(std::int32_t sectors, std::int32_t bound, SPlace& place) const
{
    for (std::size_t i = 0; i < free_.size(); ++i) {
        const SExtent& e = free_[i];
        if (e.length == kNone) {
            place = {i, e.start >= bound ? e.start : bound + 1};
            return true;
        }
        if (e.length < sectors)
            continue;
        if (e.start > bound) {
            place = {i, e.start};
            return true;
        }
        // With free sectors 10 to 19 and bound 12, an item of 7 sectors is placed at 12, since 12
        // + 7 = 19 is below the end 20; one of 8 would reach the end and goes on to the next
        // extent.
        if (std::int64_t(bound) + sectors < std::int64_t(e.start) + e.length) {
            place = {i, bound};
            return true;
        }
    }
    return false;
}

// The first extent that ends after sector (an open-ended one counts as ending at its start),
// or free_.size() when none does.
std::size_t CSectorSpaceAllocator::extentFor(std::int32_t sector) const
{
    for (std::size_t i = 0; i < free_.size(); ++i) {
        const SExtent& e = free_[i];
        std::int64_t end = std::int64_t(e.start) + (e.length == kNone ? 0 : e.length);
        if (end > sector)
            return i;
    }
    return free_.size();
}

bool CSectorSpaceAllocator::carve(std::size_t extent, std::int32_t sector, std::int32_t sectors)
{
    // extentFor answers past the last extent for a sector inside the open-ended tail, so that
    // answer is turned back into the tail here. When the list has no such tail, the sector lies
    // beyond the area.
    if (extent >= free_.size()) {
        if (free_.empty() || free_.back().length != kNone)
            return false;
        extent = free_.size() - 1;
    }
    // A copy, because the insertions below can move the vector's storage.
    const SExtent e = free_[extent];
    const std::int64_t after = std::int64_t(sector) + sectors;
    if (e.start > sector || after > kMaxSector)
        return false;
    // The remainder behind the range goes in first, after the extent, so the index of the front
    // part stays valid. Taking 4 sectors at 15 from start 10, length 20 inserts start 19, length
    // 11 and then shortens the front to 5.
    if (e.length == kNone) {
        free_.push_back({static_cast<std::int32_t>(after), kNone});
    } else {
        const std::int64_t end = std::int64_t(e.start) + e.length;
        if (after > end)
            return false;
        if (after < end)
            free_.insert(free_.begin() + extent + 1,
                         {static_cast<std::int32_t>(after), static_cast<std::int32_t>(end - after)});
    }
    // Without a front part the extent goes away, as one of length 0 would otherwise stay in the
    // list.
    if (sector == e.start)
        free_.erase(free_.begin() + extent);
    else
        free_[extent].length = sector - e.start;
    return true;
}

bool CSectorSpaceAllocator::place(IReadStream* item, std::int32_t sectors, std::int32_t wanted,
                                  std::int32_t bound, std::int32_t kind, std::int32_t& sector)
{
    if (free_.empty())
        return false;
    SPlace where{};
    if (wanted != kNone)
        where = {extentFor(wanted), wanted};
    else if (!findFit(sectors, bound, where))
        return false;
    if (where.sector < 0 || !carve(where.extent, where.sector, sectors))
        return false;
    // Keeps the records sorted by start, which SetItem's binary search, Compose's walk and the use
    // of the last record as the end in GetTotalBytes depend on.
    auto at = std::upper_bound(records_.begin(), records_.end(), where.sector,
                               [](std::int32_t s, const SRecord& r) { return s < r.start; });
    records_.insert(at, SRecord{Ref<IReadStream>(item), where.sector, sectors, kind});
    noteItem(item, where.sector);
    sector = where.sector;
    return true;
}

bool CSectorSpaceAllocator::placeItem(IReadStream* item, std::int32_t wanted, std::int32_t bound,
                                      std::int32_t kind, std::int32_t& sector)
{
    std::int32_t sectors = 0;
    if (free_.empty() || !sectorsOf(item, sectors))
        return false;
    // An empty item succeeds without a record even when a fixed sector was asked for; with no
    // bound the answer is 0.
    if (sectors == 0) {
        sector = bound + 1;
        return true;
    }
    return place(item, sectors, wanted, bound, kind, sector);
}

bool CSectorSpaceAllocator::AllocateAt(IReadStream* item, std::int32_t sector, std::int32_t kind)
{
    std::int32_t placed = 0;
    return placeItem(item, sector, kNone, kind, placed);
}

bool CSectorSpaceAllocator::Allocate(IReadStream* item, std::int32_t& sector, std::int32_t kind)
{
    return placeItem(item, kNone, kNone, kind, sector);
}

bool CSectorSpaceAllocator::AllocateAfter(IReadStream* item, std::int32_t& sector, std::int32_t kind)
{
    return placeItem(item, kNone, sector, kind, sector);
}

bool CSectorSpaceAllocator::Reserve(std::int32_t sector, std::int32_t length, std::int32_t kind)
{
    if (length < 0)
        return false;
    if (length == 0)
        return !free_.empty();
    std::int32_t placed = 0;
    return place(nullptr, length, sector, kNone, kind, placed);
}

bool CSectorSpaceAllocator::SetItem(IReadStream* item, std::int32_t sector)
{
    // Ranges are disjoint, so at most one record starts at a given sector. The record keeps its
    // reserved length even if the item is shorter; Compose fills the rest.
    auto it = std::lower_bound(records_.begin(), records_.end(), sector,
                               [](const SRecord& r, std::int32_t s) { return r.start < s; });
    std::int32_t sectors = 0;
    if (it == records_.end() || it->start != sector || it->item || !sectorsOf(item, sectors) ||
        sectors > it->length)
        return false;
    it->item = Ref<IReadStream>(item);
    noteItem(item, sector);
    return true;
}

bool CSectorSpaceAllocator::Probe(std::int32_t length, std::int32_t& sector) const
{
    SPlace where{};
    if (free_.empty() || !findFit(length, sector, where))
        return false;
    sector = where.sector;
    return true;
}

bool CSectorSpaceAllocator::Compose(Filler filler, void* context)
{
    const std::int64_t blockSize = blockSize_;
    std::vector<Ref<IReadStream>> parts;
    auto fill = [&](std::int64_t first, std::int64_t length) {
        if (length <= 0)
            return true;
        Ref<IReadStream> part = Ref<IReadStream>::adopt(
            filler ? filler(context, first, length, blockSize) : manager_->CreateNullStream(length, status_.get()));
        // A filler of another length would move everything after it.
        if (!part || part->GetSize() != std::uint64_t(length))
            return false;
        parts.push_back(std::move(part));
        return true;
    };
    // end counts bytes, not sectors, so the filler also covers the unused tail of an item's last
    // sector. With blocks of 2048, 3000 bytes at sector 10 end at byte 23480, and a next record at
    // sector 13 (byte 26624) gets 3144 bytes of filler before it.
    std::int64_t end = std::int64_t(areaStart_) * blockSize;
    for (const SRecord& r : records_) {
        std::int64_t start = std::int64_t(r.start) * blockSize;
        if (!fill(end, start - end))
            return false;
        // A reservation without an item leaves end at its start, so its sectors become part of the
        // next filler.
        end = start;
        if (r.item) {
            parts.push_back(r.item);
            end += static_cast<std::int64_t>(r.item->GetSize());
        }
    }
    // The last record is filled out to its whole sectors, a reservation to its length.
    if (!records_.empty()) {
        const SRecord& last = records_.back();
        if (!fill(end, (std::int64_t(last.start) + last.length) * blockSize - end))
            return false;
    }
    std::vector<IReadStream*> raw;
    raw.reserve(parts.size());
    for (const auto& p : parts)
        raw.push_back(p.get());
    Ref<IReadStream> joined = Ref<IReadStream>::adopt(
        raw.empty() ? manager_->CreateNullStream(0, status_.get())
                    : manager_->CreateConcatReadStream(raw.data(), static_cast<std::uint32_t>(raw.size()),
                                                       status_.get()));
    if (!joined)
        return false;
    composed_ = std::move(joined);
    records_.clear();
    free_.clear();
    firstPlace_.clear();
    return true;
}

std::int64_t CSectorSpaceAllocator::GetTotalBytes()
{
    const std::int64_t blockSize = blockSize_;
    if (composed_) {
        std::int64_t size = static_cast<std::int64_t>(composed_->GetSize());
        // 5000 bytes in blocks of 2048 count as 6144; the test keeps a block size of 0 from being
        // a divisor.
        return blockSize > 0 ? (size + blockSize - 1) / blockSize * blockSize : size;
    }
    if (records_.empty())
        return 0;
    const SRecord& last = records_.back();
    return (std::int64_t(last.start) + last.length) * blockSize;
}

IReadStream* CSectorSpaceAllocator::GetComposedStream()
{
    if (composed_)
        composed_->AddRef();
    return composed_.get();
}

bool CSectorSpaceAllocator::FindItem(const IReadStream* item, std::int32_t& sector) const
{
    const auto it = item ? firstPlace_.find(item) : firstPlace_.end();
    if (it == firstPlace_.end())
        return false;
    sector = it->second;
    return true;
}

} // namespace orbx
