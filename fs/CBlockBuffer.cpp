/*
 * Keeps a range of blocks as slices in an ordered map; a slice is either one block with its own
 * bytes or a run of blocks read from a source or as zeros. Operations that change a range first
 * cut the slices at its two ends and then work on whole slices. setState mirrors the Written and
 * Free slices into two index maps, which share the descriptors and serve Allocate and the
 * enumerators. The slices lie side by side without gaps, so the first and the last give the
 * buffer's bounds. Sources are plain pointers and must outlive the slices that use them.
 */
#include "fs/CBlockBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fs {

namespace {

// The constructor cuts its range by this bound, which keeps first + count from wrapping round.
constexpr std::uint64_t kLastBlock = 0x7FFFFFFFFFFFFFFF;

enum class SliceKind : std::uint8_t { Data = 1, Reference = 2 };

// kAnyOwner is a wildcard only as the wanted owner; a slice owned by kAnyOwner is not found under
// any other owner.
bool matches(BlockOwner wanted, BlockOwner owner)
{
    return wanted == kAnyOwner || wanted == owner;
}

} // namespace

// A data slice is allocated with room for one block right behind the descriptor.
struct CBlockBuffer::SSliceValue {
    SliceKind kind;
    // Once the slice is in the maps, change this through setState, or written_ and free_ no longer
    // agree with it.
    std::uint16_t state;
    BlockOwner owner;
    IBlockSource* source;      // reference slice: null reads zeros
    std::uint64_t sourceStart; // reference slice: the source block of the slice's first block

    // Only slices made by newDataSlice have memory behind the descriptor.
    unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
    // Matches the raw operator new of the makers; the plain members need no destructor.
    static void destroy(SSliceValue* v) { ::operator delete(v); }
};

// Walks one of the maps in block order and keeps the slices of the owner asked for, and, over
// the whole slice map, only those whose state shares a bit with the mask.
class CBlockBuffer::CEnum final : public IBlockBuffer::IEnum {
public:
    CEnum(SliceMap& map, BlockOwner owner, std::uint32_t mask, bool checkMask)
        : map_(map), owner_(owner), mask_(mask), checkMask_(checkMask)
    {
        Reset();
    }

    // The getters read the current entry unchecked, so call them only while IsValid is true.
    std::uint64_t GetFirst() override { return it_->first.first; }
    std::uint64_t GetCount() override { return it_->first.last - it_->first.first + 1; }
    // The cast keeps the sign: a state with bit 15 set comes out negative.
    int GetState() override { return static_cast<std::int16_t>(it_->second->state); }
    BlockOwner GetOwner() override { return it_->second->owner; }
    bool IsValid() override { return it_ != map_.end(); }

    bool Reset() override
    {
        it_ = map_.begin();
        settle();
        return IsValid();
    }

    bool Next() override
    {
        if (it_ != map_.end()) {
            ++it_;
            settle();
        }
        return IsValid();
    }

private:
    // Stays where it is if the current slice already fits, so Reset and Next can both call it
    // after placing the iterator.
    void settle()
    {
        while (it_ != map_.end() &&
               (!matches(owner_, it_->second->owner) || (checkMask_ && !(it_->second->state & mask_))))
            ++it_;
    }

    // This is the buffer's live map, not a copy. Inserts leave the iterator intact, but a change
    // that removes the current slice from this map, such as setState clearing its Free bit, makes
    // it invalid until Reset.
    SliceMap& map_;
    BlockOwner owner_;
    std::uint32_t mask_;
    bool checkMask_;
    SliceMap::iterator it_;
};

CBlockBuffer::CBlockBuffer(std::uint64_t blockSize, std::uint64_t first, std::uint64_t count, std::uint32_t state)
    : blockSize_(blockSize)
{
    // An end past the largest block, wrapped round or not, is cut there.
    if (first > kLastBlock)
        count = 0;
    else if (count > kLastBlock - first)
        count = kLastBlock - first;
    enter(first, count, state);
}

CBlockBuffer::~CBlockBuffer()
{
    clear();
}

void CBlockBuffer::clear()
{
    // slices_ alone owns the descriptors; the two index maps hold the same pointers and are merely
    // emptied.
    for (auto& [key, value] : slices_)
        SSliceValue::destroy(value);
    slices_.clear();
    written_.clear();
    free_.clear();
}

void CBlockBuffer::enter(std::uint64_t first, std::uint64_t count, std::uint32_t state)
{
    if (count == 0)
        return;
    // One reference slice without a source covers the whole range, so a new buffer reads as zeros
    // and costs one descriptor whatever its size. It starts with state 0, so that setState sees
    // the change and files it in the index maps.
    auto it = slices_.emplace(SSliceKey{first, first + count - 1}, newReferenceSlice(kAnyOwner, nullptr, 0)).first;
    setState(it, state);
}

void CBlockBuffer::Reset(std::uint64_t first, std::uint64_t count, std::uint32_t state)
{
    // Frees all slices, so pointers from GetBlockPointer and open enumerators end here.
    clear();
    enter(first, count, state);
}

CBlockBuffer::SSliceValue* CBlockBuffer::newDataSlice(BlockOwner owner)
{
    void* raw = ::operator new(sizeof(SSliceValue) + blockSize_);
    // Claimed has no index map, so the state can be set here without setState.
    auto* v = new (raw) SSliceValue{SliceKind::Data, block_state::Claimed, owner, nullptr, 0};
    std::memset(v->data(), 0, blockSize_);
    return v;
}

CBlockBuffer::SSliceValue* CBlockBuffer::newReferenceSlice(BlockOwner owner, IBlockSource* source,
                                                           std::uint64_t sourceStart)
{
    void* raw = ::operator new(sizeof(SSliceValue));
    return new (raw) SSliceValue{SliceKind::Reference, 0, owner, source, sourceStart};
}

std::uint64_t CBlockBuffer::GetFirstBlock()
{
    return slices_.empty() ? 0 : slices_.begin()->first.first;
}

std::uint64_t CBlockBuffer::GetEndBlock()
{
    return slices_.empty() ? 0 : slices_.rbegin()->first.last + 1;
}

std::uint64_t CBlockBuffer::GetBlockCount()
{
    return GetEndBlock() - GetFirstBlock();
}

bool CBlockBuffer::inside(std::uint64_t first, std::uint64_t count)
{
    std::uint64_t begin = GetFirstBlock(), end = GetEndBlock();
    // The subtraction avoids an overflow that first + count could have. With blocks 0 to 99, first
    // 90 and count 20 compare 20 with 10 and fail. A count of 0 is never inside.
    return count != 0 && first >= begin && first <= end && count <= end - first;
}

void CBlockBuffer::setState(SliceMap::iterator it, std::uint32_t state)
{
    SSliceValue* v = it->second;
    // Only bits that differ touch the maps: going from Free to Written removes the slice from
    // free_ and adds it to written_, and repeating a state does nothing.
    std::uint32_t changed = v->state ^ state;
    if (changed & block_state::Written) {
        if (state & block_state::Written)
            written_.emplace(it->first, v);
        else
            written_.erase(it->first);
    }
    if (changed & block_state::Free) {
        if (state & block_state::Free)
            free_.emplace(it->first, v);
        else
            free_.erase(it->first);
    }
    v->state = static_cast<std::uint16_t>(state);
}

// Cuts the slice holding block in two so that a slice starts at block. Only reference slices
// span more than one block, so only they are ever cut; the second part reads on where the
// first stopped.
void CBlockBuffer::cutAt(std::uint64_t block)
{
    // Lookups by a one-block key rely on overlapping keys comparing as equal, so find gives the
    // slice that holds the block.
    auto it = slices_.find(SSliceKey{block, block});
    if (it == slices_.end() || it->first.first == block)
        return;
    const SSliceKey whole = it->first;
    SSliceValue* front = it->second;
    // Cutting blocks 10-19, read from source block 100, at 14 leaves 10-13 from 100 and gives
    // 14-19 from 104.
    SSliceValue* back = newReferenceSlice(front->owner, front->source,
                                          front->source ? front->sourceStart + (block - whole.first) : 0);
    back->state = front->state;
    const SSliceKey head{whole.first, block - 1}, tail{block, whole.last};
    auto rekey = [&](SliceMap& map) {
        // The old entry must be out of the map before the tail goes in, because its key overlaps
        // the tail. Extracting the node lets the key shrink without a new descriptor for the front
        // part.
        auto node = map.extract(whole);
        node.key() = head;
        map.insert(std::move(node));
        map.emplace(tail, back);
    };
    rekey(slices_);
    // The index maps use the same keys as slices_, so they must be cut in the same way.
    if (front->state & block_state::Written)
        rekey(written_);
    if (front->state & block_state::Free)
        rekey(free_);
}

CBlockBuffer::SRange CBlockBuffer::rangeOf(std::uint64_t first, std::uint64_t count)
{
    // Needs slices that already begin at first and right behind the range, as split leaves them. A
    // range up to the buffer's end stops at end().
    std::uint64_t end = first + count;
    return {slices_.find(SSliceKey{first, first}),
            end >= GetEndBlock() ? slices_.end() : slices_.find(SSliceKey{end, end})};
}

CBlockBuffer::SRange CBlockBuffer::split(std::uint64_t first, std::uint64_t count)
{
    cutAt(first);
    // A range that reaches the buffer's end has no block behind it to cut at.
    if (first + count < GetEndBlock())
        cutAt(first + count);
    // Looked up only after both cuts, as each cut may replace entries.
    return rangeOf(first, count);
}

void CBlockBuffer::SplitRange(std::uint64_t first, std::uint64_t count)
{
    if (inside(first, count))
        split(first, count);
}

// Every block of the range gets bytes of its own; a reference is dropped, not copied, so the
// new blocks read as zeros.
CBlockBuffer::SRange CBlockBuffer::materialize(std::uint64_t first, std::uint64_t count)
{
    SRange range = split(first, count);
    for (auto it = range.begin; it != range.end;) {
        if (it->second->kind == SliceKind::Data) {
            ++it;
            continue;
        }
        const SSliceKey key = it->first;
        SSliceValue* old = it->second;
        // Takes the old descriptor out of the index maps before it is freed; otherwise they would
        // keep a dangling pointer.
        setState(it, 0);
        it = slices_.erase(it);
        // Blocks 4-6 become three slices, each Claimed and with the old owner; the old state is
        // not carried over. The check for the last block comes before b is raised.
        for (std::uint64_t b = key.first;; ++b) {
            slices_.emplace_hint(it, SSliceKey{b, b}, newDataSlice(old->owner));
            if (b == key.last)
                break;
        }
        SSliceValue::destroy(old);
    }
    // The first entry of the range may have been erased above, so the iterators are looked up
    // afresh.
    return rangeOf(first, count);
}

void CBlockBuffer::claim(std::uint64_t first, std::uint64_t count, BlockOwner owner, std::uint32_t state)
{
    // Written blocks need bytes of their own. For other states a split is enough, and a long run
    // stays one slice.
    SRange range = (state & block_state::Written) ? materialize(first, count) : split(first, count);
    for (auto it = range.begin; it != range.end; ++it) {
        setState(it, state);
        it->second->owner = owner;
    }
}

void CBlockBuffer::ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count)
{
    // A range that is not wholly inside reads nothing and leaves the buffer as it was.
    if (!inside(first, count))
        return;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint64_t current = first;
    for (auto it = slices_.find(SSliceKey{first, first}); count > 0; ++it) {
        SSliceValue* v = it->second;
        if (v->kind == SliceKind::Data) {
            std::memcpy(out, v->data(), blockSize_);
            out += blockSize_;
            ++current;
            --count;
            continue;
        }
        // Takes the rest of the slice or of the request, whichever is shorter. With slice 10-19
        // from source block 100, reading 20 blocks from 15 takes 5 here, starting at source block
        // 105.
        std::uint64_t n = std::min(count, it->first.last - current + 1);
        if (v->source)
            v->source->ReadBlocks(v->sourceStart + (current - it->first.first), out, n);
        else
            std::memset(out, 0, n * blockSize_);
        out += n * blockSize_;
        current += n;
        count -= n;
    }
}

void CBlockBuffer::WriteBlocks(std::uint64_t first, const void* data, std::uint64_t count)
{
    if (!inside(first, count))
        return;
    const auto* in = static_cast<const unsigned char*>(data);
    SRange range = materialize(first, count);
    // After materialize each slice of the range is exactly one data block, so slice and input
    // advance together.
    for (auto it = range.begin; it != range.end; ++it, in += blockSize_) {
        // Sets the state to Written alone, dropping other bits.
        setState(it, block_state::Written);
        std::memcpy(it->second->data(), in, blockSize_);
    }
}

void CBlockBuffer::MaterializeBlocks(std::uint64_t first, std::uint64_t count)
{
    if (inside(first, count))
        materialize(first, count);
}

void* CBlockBuffer::GetBlockPointer(std::uint64_t block)
{
    auto it = slices_.find(SSliceKey{block, block});
    if (it == slices_.end() || it->second->kind != SliceKind::Data)
        return nullptr;
    SSliceValue* v = it->second;
    if (v->state & block_state::Written)
        return v->data();
    if (v->state & block_state::Claimed) {
        // Handing out the pointer counts as a write, since changes made through it cannot be seen
        // here. The pointer lasts until MapBlocks replaces the slice or the buffer is reset or
        // destroyed.
        setState(it, block_state::Written);
        return v->data();
    }
    return nullptr;
}

int CBlockBuffer::GetBlockState(std::uint64_t block)
{
    auto it = slices_.find(SSliceKey{block, block});
    // A block outside the buffer gives 0, the same as a slice without any state bits.
    return it == slices_.end() ? 0 : static_cast<std::int16_t>(it->second->state);
}

bool CBlockBuffer::Reserve(std::uint64_t first, std::uint64_t count, BlockOwner owner, std::uint32_t state)
{
    if (count == 0)
        return true;
    if (!inside(first, count))
        return false;
    SRange range = split(first, count);
    // All slices are checked before any is claimed, so a refusal changes no state or owner; the
    // cuts remain but read the same. The state must be exactly Free, with no other bit.
    for (auto it = range.begin; it != range.end; ++it)
        if (it->second->state != block_state::Free)
            return false;
    claim(first, count, owner, state);
    return true;
}

std::uint64_t CBlockBuffer::Allocate(std::uint64_t count, BlockOwner owner, std::uint32_t state,
                                     std::uint64_t lowest, std::uint64_t limit)
{
    if (count == 0)
        return kNoBlock;
    // Free slices that end before lowest cannot hold the start; a run that reaches into
    // lowest from further down is cut to lowest anyway.
    auto it = lowest == kNoBlock ? free_.begin() : free_.lower_bound(SSliceKey{lowest, lowest});
    // First fit over runs: adjoining free slices are added up whatever their owners. Free slices
    // 10-13 and 14-19 form a run of 10, so a count of 8 is placed at 10.
    bool inRun = false;
    std::uint64_t runFirst = 0, runEnd = 0, start = kNoBlock;
    for (; it != free_.end(); ++it) {
        const SSliceKey& key = it->first;
        if (limit != kNoBlock && key.first >= limit)
            break;
        if (inRun && key.first == runEnd) {
            runEnd = key.last + 1;
        } else {
            runFirst = key.first;
            runEnd = key.last + 1;
            inRun = true;
        }
        if (runEnd - runFirst < count)
            continue;
        // The run is cut to the bounds and measured again. Run 10-29 with lowest 15 and limit 22
        // leaves 7 blocks, too few for a count of 8, so the search goes on. Testing that the end
        // lies above the start first keeps the unsigned difference from wrapping.
        std::uint64_t candidateStart = lowest != kNoBlock ? std::max(runFirst, lowest) : runFirst;
        std::uint64_t candidateEnd = limit != kNoBlock ? std::min(runEnd, limit) : runEnd;
        if (candidateEnd > candidateStart && candidateEnd - candidateStart >= count) {
            start = candidateStart;
            break;
        }
    }
    // Claimed only after the loop, because claiming takes slices out of the map the loop walks.
    if (start != kNoBlock)
        claim(start, count, owner, state);
    return start;
}

std::uint64_t CBlockBuffer::AllocateAndMap(IBlockSource* source, std::uint64_t sourceFirst, std::uint64_t count,
                                           BlockOwner owner, std::uint64_t lowest, std::uint64_t limit)
{
    // The blocks are taken first and given their source second; if no room is found, nothing is
    // mapped.
    std::uint64_t start = Allocate(count, owner, block_state::Mapped, lowest, limit);
    if (start != kNoBlock)
        MapBlocks(source, sourceFirst, start, count, owner, block_state::Mapped);
    return start;
}

void CBlockBuffer::ReleaseBlocks(std::uint64_t first, std::uint64_t count, BlockOwner owner)
{
    if (!inside(first, count))
        return;
    SRange range = split(first, count);
    for (auto it = range.begin; it != range.end; ++it) {
        // Only state and owner change. Bytes and sources stay, so a released block reads as before
        // until it is written or mapped anew.
        setState(it, block_state::Free);
        it->second->owner = owner;
    }
}

void CBlockBuffer::MapBlocks(IBlockSource* source, std::uint64_t sourceFirst, std::uint64_t first,
                             std::uint64_t count, BlockOwner owner, std::uint32_t state)
{
    if (!inside(first, count))
        return;
    SRange range = split(first, count);
    for (auto it = range.begin; it != range.end; ++it) {
        // Each slice continues at its own offset: when block 50 maps to source block 200, a slice
        // that starts at 53 reads from 203.
        std::uint64_t sourceStart = sourceFirst + (it->first.first - first);
        SSliceValue* v = it->second;
        if (v->kind == SliceKind::Data) {
            // The indexes hold the descriptor itself: take it out of them before replacing it.
            setState(it, 0);
            it->second = newReferenceSlice(owner, source, sourceStart);
            SSliceValue::destroy(v);
        } else {
            v->owner = owner;
            v->source = source;
            v->sourceStart = sourceStart;
        }
        // A reference slice still has its old state here, so setState can move it between the
        // index maps.
        setState(it, state);
    }
    // The range may now read on from its neighbours, or they from it.
    if (!source)
        return;
    auto at = slices_.find(SSliceKey{first, first});
    if (at != slices_.begin()) {
        auto before = std::prev(at);
        if (before->first.last + 1 == first)
            at = joinWithNext(before);
    }
    const std::uint64_t last = first + count - 1;
    while (at != slices_.end()) {
        // The old end shows whether a join took place: if the slice did not grow, the loop steps
        // on, else the longer slice is tried again. Leaving the loop comes after the join, so the
        // range's last slice is also offered to its neighbour behind.
        const std::uint64_t end = at->first.last;
        auto joined = joinWithNext(at);
        if (end >= last)
            break;
        at = joined->first.last == end ? std::next(joined) : joined;
    }
}

CBlockBuffer::SliceMap::iterator CBlockBuffer::joinWithNext(SliceMap::iterator it)
{
    if (it == slices_.end())
        return it;
    auto next = std::next(it);
    if (next == slices_.end())
        return it;
    SSliceValue* a = it->second;
    SSliceValue* b = next->second;
    const SSliceKey head = it->first, tail = next->first;
    // Only slices that read on without a seam join: 10-13 from source block 100 and 14-19 from 104
    // of the same source, with equal owner and state. Slices without a source stay apart.
    if (a->kind != SliceKind::Reference || b->kind != SliceKind::Reference || !a->source || a->source != b->source ||
        a->owner != b->owner || a->state != b->state || head.last + 1 != tail.first ||
        a->sourceStart + (head.last - head.first + 1) != b->sourceStart)
        return it;
    const SSliceKey whole{head.first, tail.last};
    auto rejoin = [&](SliceMap& map) {
        // The tail must go first, because the widened key overlaps it and could not be inserted
        // beside it.
        map.erase(tail);
        auto node = map.extract(head);
        node.key() = whole;
        return map.insert(std::move(node)).position;
    };
    // Equal states mean that both slices are in the same index maps, so testing one is enough.
    if (a->state & block_state::Written)
        rejoin(written_);
    if (a->state & block_state::Free)
        rejoin(free_);
    auto joined = rejoin(slices_);
    // Freed only when none of the maps refers to it any more.
    SSliceValue::destroy(b);
    return joined;
}

std::unique_ptr<IBlockBuffer::IEnum> CBlockBuffer::CreateEnum(BlockOwner owner, std::uint32_t stateMask)
{
    // A mask of exactly Written or Free walks the small index and needs no state test. Other masks
    // go through all slices, and a mask of 0 finds none.
    if (stateMask == block_state::Written)
        return std::make_unique<CEnum>(written_, owner, stateMask, false);
    if (stateMask == block_state::Free)
        return std::make_unique<CEnum>(free_, owner, stateMask, false);
    return std::make_unique<CEnum>(slices_, owner, stateMask, true);
}

std::uint64_t CBlockBuffer::FindFirst(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                                      std::uint64_t limit)
{
    // Slices that end before from cannot give a candidate at or after it.
    auto it = from == kNoBlock ? slices_.begin() : slices_.lower_bound(SSliceKey{from, from});
    for (; it != slices_.end(); ++it) {
        SSliceValue* v = it->second;
        if (!(v->state & stateMask) || !matches(owner, v->owner))
            continue;
        std::uint64_t candidate = it->first.first;
        // A slice that reaches across from gives from itself: 10-19 with from 15 gives 15.
        if (from != kNoBlock && from > candidate && from <= it->first.last)
            candidate = from;
        if (limit != kNoBlock && candidate >= limit)
            return kNoBlock;
        if (from == kNoBlock || candidate >= from)
            return candidate;
    }
    return kNoBlock;
}

std::uint64_t CBlockBuffer::FindEnd(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                                    std::uint64_t limit)
{
    // Without this, limit - 1 below would wrap round to the largest number.
    if (limit == 0)
        return kNoBlock;
    // Slices that start at or after limit cannot give a candidate at or below it.
    auto it = limit == kNoBlock ? slices_.end() : slices_.upper_bound(SSliceKey{limit - 1, limit - 1});
    while (it != slices_.begin()) {
        --it;
        SSliceValue* v = it->second;
        if (!(v->state & stateMask) || !matches(owner, v->owner))
            continue;
        // The result is the block behind the match: 10-19 gives 20, or 15 when limit is 15.
        std::uint64_t candidate = it->first.last + 1;
        if (limit != kNoBlock && it->first.first < limit && it->first.last >= limit)
            candidate = limit;
        // The walk goes downwards, so later candidates would only be lower still.
        if (from != kNoBlock && candidate <= from)
            return kNoBlock;
        if (limit == kNoBlock || candidate <= limit)
            return candidate;
    }
    return kNoBlock;
}

std::uint64_t CBlockBuffer::GetSpan(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                                    std::uint64_t limit)
{
    // Measures from the first match to the end of the last, gaps included: matches at 10-11 and
    // 18-19 give 20 - 10 = 10. With no match both are kNoBlock and the result is 0.
    return FindEnd(owner, stateMask, from, limit) - FindFirst(owner, stateMask, from, limit);
}

} // namespace fs
